#include "program_setup.h"

#include <QApplication>

#include "texts/interface_texts.h"
#include "toolkit.h"
#include "widgets/program_logo.h"

void SetUpProgram() {
    // The caption of message boxes only: Qt would append an application
    // display name to every window title, so none is set.
    toolkit::SetApplicationTitle(QStringLiteral("Kelmora"));
    QGuiApplication::setDesktopFileName(QLatin1String(kDesktopEntryId));
    QApplication::setWindowIcon(ProgramIcon());
    // The program ends when the splash window closes, not when the main
    // window (the last one shown) does.
    QApplication::setQuitOnLastWindowClosed(false);
}

void UseQtTranslationOf(const QString& languageCode) {
    toolkit::SetQtTranslation(QString::fromLatin1(InterfaceTextsFor(languageCode).qtTranslation));
}

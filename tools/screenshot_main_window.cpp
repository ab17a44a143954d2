// Takes a picture of the main window after a real search, without a display:
//
//   kelmora_screenshot SETTINGS_FILE DIRECTORY MASK OUTPUT.png
//
// It runs in a temporary working directory holding a copy of SETTINGS_FILE,
// searches DIRECTORY for MASK by clicking Start, selects the first result and
// saves the window as drawn.

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>

#include "directory_edit.h"
#include "kelmora_application.h"
#include "program_logo.h"
#include "result_list_box.h"
#include "u_global.h"
#include "u_menu.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    KelmoraApplication app(argc, argv);
    KelmoraApplication::setApplicationDisplayName(QStringLiteral("Kelmora"));
    KelmoraApplication::setWindowIcon(ProgrammIcon());
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE DIRECTORY MASK OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QString settings = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString directory = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    const QString mask = QString::fromLocal8Bit(argv[3]);
    const QString output = QFileInfo(QString::fromLocal8Bit(argv[4])).absoluteFilePath();

    const QTemporaryDir workingDirectory;
    if (!workingDirectory.isValid() ||
        !QFile::copy(settings, workingDirectory.filePath(QString::fromLatin1(kIniName))) ||
        !QDir::setCurrent(workingDirectory.path())) {
        std::fprintf(stderr, "cannot prepare a working directory with %s\n", argv[1]);
        return 1;
    }
    IniLesen();
    if (IniMissing || IniFehler) return 1;

    const auto form = CreateForm<TF_Menu>();
    form->show();
    if (!QTest::qWaitForWindowActive(form.get())) return 1;
    form->DirEdit->SetText(QDir::toNativeSeparators(directory));
    form->Edt_Maske->setText(mask);
    form->Edt_Maske->setFocus();
    QTest::keyClick(form->Edt_Maske, Qt::Key_Return);
    QTest::mouseClick(form->Btn_Start, Qt::LeftButton);
    if (form->LB_Ergebnisse->Count() > 1) form->LB_Ergebnisse->SetItemIndex(0);
    form->LB_Ergebnisse->setFocus();
    QTest::qWait(200);

    QDir().mkpath(QFileInfo(output).absolutePath());
    if (!form->grab().save(output, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", argv[4]);
        return 1;
    }
    std::printf("%s: %d lines\n", argv[4], form->LB_Ergebnisse->Count());
    return 0;
}

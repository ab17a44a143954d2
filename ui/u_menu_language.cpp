// The language items of the Hilfe menu. The choice takes effect at the next
// start, when the interface texts are read from the section it names; until
// then only the help text follows it.

#include <QAction>

#include "ini_datei.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "u_menu.h"

namespace {

// A file that cannot be written throws out of here: the caller's guard
// reports it, and the marks and `Sprache` keep what was set before.
void SpracheSpeichern() {
    IniDatei ini(QString::fromLatin1(kIniName));
    ini.WriteString(QStringLiteral("Language"), QStringLiteral("Language"), Einstellungen.Sprache);
}

}  // namespace

void TF_Menu::Men_DeutschClick() {
    Men_Deutsch->setChecked(true);
    Men_English->setChecked(false);
    Einstellungen.Sprache = QStringLiteral("DEU");
    SpracheSpeichern();
    Meldung(true, QStringLiteral("Zur Änderung der Sprache muss"),
            QStringLiteral("das Programm neu gestartet werden!"), QString());
}

void TF_Menu::Men_EnglishClick() {
    Men_Deutsch->setChecked(false);
    Men_English->setChecked(true);
    Einstellungen.Sprache = QStringLiteral("ENG");
    SpracheSpeichern();
    Meldung(true, QStringLiteral("To change the language,"),
            QStringLiteral("the program must be restarted!"), QString());
}

#include "texts/interface_texts.h"

namespace {

constexpr InterfaceTexts kDeutsch{
    .sprache = "DEU",
    .barrierefrei = {"Verzeichnis", "Verzeichnis wählen", "Gefundene Dateien",
                     "Eingabetaste zeigt die Datei im Dateimanager, Strg+Eingabetaste öffnet "
                     "sie, Strg+C kopiert ihren Pfad, die Menütaste öffnet das Kontextmenü",
                     "Datei-Info", "Anzahl und Größe", "Suchdauer", "Zeitformat"},
    .hilfe =
        {
            "Das Programm erlaubt die Suche nach Dateien in Verzeichnissen der Wahl.",
            " ",
            "Das Startverzeichnis wird über den Directory-Dialog gewählt oder von Hand "
            "eingegeben.",
            " ",
            "Die Suche erfolgt unter Einschluss von Unterverzeichnissen zum gewählten "
            "Verzeichnis oder",
            "nur in dem gewählten Verzeichnis.",
            " ",
            "Die Suchmaske erlaubt das Suchen von Dateien nach den bekannten Konventionen "
            "(z.B. *.exe).",
            " ",
            "Die Suche kann jederzeit abgebrochen werden.",
            " ",
            "Löschen löscht die Liste, ansonsten kann eine erneute Suche gestartet werden und die "
            "Ergebnisse",
            "erscheinen nach einer Leerzeile unter der vorherigen Suche.",
            " ",
            "In der Fusszeile unten links erscheint die Zahl der gefundenen Dateien, sowie die "
            "Gesamtgröße.",
            "Rechts unten wird die vergangene Zeit angezeigt. Das dient auch dem Hinweis auf eine "
            "noch nicht",
            "abgeschlossene Suche. Am Ende der Suche erfolgt ein kurzer Signalton.",
        },
    .neustart = {"Zur Änderung der Sprache muss", "das Programm neu gestartet werden!"},
    .ergebnisMenue =
        {
            "\u00D6ffnen",
            "Im Dateimanager zeigen",
            "Pfad kopieren",
            "Namen kopieren",
            "Ordnerpfad kopieren",
            "Liste speichern unter\u2026",
            "Liste speichern unter",
            "kelmora-liste.txt",
            "Die Datei gibt es nicht mehr:",
            "Die Liste konnte nicht gespeichert werden:",
            "\u00D6ffnen mit\u2026",
            "In den Papierkorb verschieben",
            "Datei kopieren",
            "Eigenschaften",
            "Liste mit Details speichern\u2026",
            "Liste mit Details speichern",
            "kelmora-liste.csv",
            "Die Datei konnte nicht in den Papierkorb verschoben werden:",
            "Kein Dateimanager zeigt die Eigenschaften von:",
            "\u00D6ffnen mit",
            "Alle Anwendungen zeigen",
            "Die Anwendung konnte nicht gestartet werden:",
            "Der Ordner antwortet noch nicht; die Liste wird gespeichert, sobald er antwortet, "
            "und das Ergebnis gemeldet:",
            "Die Liste ist gespeichert:",
            "%1 (%2) \u00F6ffnen mit:",
            "Dieser Pfad antwortet noch nicht; der Dialog geht weiter, sobald er antwortet:",
        },
    .dateiWartet = "Die Datei antwortet noch nicht; die Angaben folgen, sobald sie antwortet.",
    .searchEnded = {"Suche beendet", "1 Datei, %1, in %2", "%1 Dateien, %2, in %3", "Anzeigen"},
};

constexpr InterfaceTexts kEnglish{
    .sprache = "ENG",
    .barrierefrei = {"Directory", "Choose directory", "Files found",
                     "Enter shows the file in the file manager, Ctrl+Enter opens it, Ctrl+C "
                     "copies its path, the Menu key opens the context menu",
                     "File info", "Count and size", "Search time", "Time format"},
    .hilfe =
        {
            "The program allows you to search for files in directories of your choice.",
            " ",
            "The starting directory is selected via the directory dialog or entered manually.",
            " ",
            "The search is carried out including subdirectories of the selected directory",
            "or only in the selected directory.",
            " ",
            "The search mask allows you to search for files according to the known conventions "
            "(e.g. *.exe).",
            " ",
            "The search can be canceled at any time.",
            " ",
            "Delete clears the list, otherwise a new search can be started",
            "and the results appear after a blank line below the previous search.",
            " ",
            "The number of files found and the total size appear in the footer at the bottom "
            "left.",
            "The elapsed time is displayed at the bottom right. This also serves as an indication "
            "of a search",
            "that has not yet been completed. At the end of the search there is a short signal "
            "tone.",
        },
    .neustart = {"To change the language,", "the program must be restarted!"},
    .ergebnisMenue =
        {
            "Open",
            "Show in file manager",
            "Copy path",
            "Copy name",
            "Copy folder path",
            "Save list as\u2026",
            "Save list as",
            "kelmora-list.txt",
            "The file no longer exists:",
            "The list could not be saved:",
            "Open with\u2026",
            "Move to Trash",
            "Copy file",
            "Properties",
            "Save list with details\u2026",
            "Save list with details",
            "kelmora-list.csv",
            "The file could not be moved to the trash:",
            "No file manager shows the properties of:",
            "Open with",
            "Show all applications",
            "The application could not be started:",
            "The folder does not answer yet; the list is saved as soon as it does, and the "
            "outcome reported:",
            "The list has been saved:",
            "Open %1 (%2) with:",
            "This path does not answer yet; the dialog goes on as soon as it does:",
        },
    .dateiWartet = "The file does not answer yet; its details follow as soon as it does.",
    .searchEnded = {"Search finished", "1 file, %1, in %2", "%1 files, %2, in %3", "Show"},
};

}  // namespace

std::optional<Language> LanguageOf(const QString& sprache) {
    if (sprache == QLatin1String(kDeutsch.sprache)) return Language::Deutsch;
    if (sprache == QLatin1String(kEnglish.sprache)) return Language::English;
    return std::nullopt;
}

const InterfaceTexts& TextsOf(Language language) {
    return language == Language::Deutsch ? kDeutsch : kEnglish;
}

const InterfaceTexts& InterfaceTextsFor(const QString& sprache) {
    return TextsOf(LanguageOf(sprache).value_or(Language::English));
}

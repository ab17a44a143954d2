// The German interface texts.

#include "texts/interface_texts.h"

// Supplies the constant table of German interface texts, first in the list that Languages returns
// and so first in the menu. It is reached only by the exact code DEU: for "deu" or "DEU" with a
// trailing blank, LanguageOf returns null and InterfaceTextsFor falls back to the English table.
// As the shared header does not declare this object, the extern line is what gives the const
// definition external linkage, so that the declaration in interface_texts.cpp can refer to it. The
// table is never changed at run time, so callers can keep pointers into it.
extern const InterfaceTexts kGermanTexts;

const InterfaceTexts kGermanTexts{
    .languageCode = "DEU",
    .qtTranslation = "qtbase_de",
    .menuCaption = "Deutsch",
    .menuItemName = "Men_Deutsch",
    .accessible =
        {
            .directory = "Verzeichnis",
            .chooseDirectory = "Verzeichnis wählen",
            .results = "Gefundene Dateien",
            .resultsHint =
                "Eingabetaste zeigt die Datei im Dateimanager, Strg+Eingabetaste öffnet sie, "
                "Strg+C kopiert ihren Pfad, die Menütaste öffnet das Kontextmenü",
            .fileInfo = "Datei-Info",
            .countSize = "Anzahl und Größe",
            .time = "Suchdauer",
            .timeText = "Zeitformat",
        },
    .help =
        {
            "Das Programm erlaubt die Suche nach Dateien in Verzeichnissen der Wahl.",
            " ",
            "Das Startverzeichnis wird über den Directory-Dialog gewählt oder von Hand eingegeben.",
            " ",
            "Die Suche erfolgt unter Einschluss von Unterverzeichnissen zum gewählten Verzeichnis "
            "oder",
            "nur in dem gewählten Verzeichnis.",
            " ",
            "Die Suchmaske erlaubt das Suchen von Dateien nach den bekannten Konventionen (z.B. "
            "*.exe).",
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
    .restart = {"Zur Änderung der Sprache muss", "das Programm neu gestartet werden!"},
    .resultMenu =
        {
            .open = "\u00D6ffnen",
            .showInFileManager = "Im Dateimanager zeigen",
            .copyPath = "Pfad kopieren",
            .copyName = "Namen kopieren",
            .copyFolder = "Ordnerpfad kopieren",
            .saveList = "Liste speichern unter\u2026",
            .saveTitle = "Liste speichern unter",
            .saveFileName = "kelmora-liste.txt",
            .fileMissing = "Die Datei gibt es nicht mehr:",
            .saveFailed = "Die Liste konnte nicht gespeichert werden:",
            .openWith = "\u00D6ffnen mit\u2026",
            .moveToTrash = "In den Papierkorb verschieben",
            .copyFile = "Datei kopieren",
            .properties = "Eigenschaften",
            .saveDetails = "Liste mit Details speichern\u2026",
            .saveDetailsTitle = "Liste mit Details speichern",
            .saveDetailsFileName = "kelmora-liste.csv",
            .trashFailed = "Die Datei konnte nicht in den Papierkorb verschoben werden:",
            .noProperties = "Kein Dateimanager zeigt die Eigenschaften von:",
            .openWithTitle = "\u00D6ffnen mit",
            .openWithAll = "Alle Anwendungen zeigen",
            .openWithNone = "Die Anwendung konnte nicht gestartet werden:",
            .saveWaits = "Der Ordner antwortet noch nicht; die Liste wird gespeichert, sobald er "
                         "antwortet, und das Ergebnis gemeldet:",
            .saveDone = "Die Liste ist gespeichert:",
            .openWithFile = "%1 (%2) \u00F6ffnen mit:",
            .dialogWaits =
                "Dieser Pfad antwortet noch nicht; der Dialog geht weiter, sobald er antwortet:",
        },
    .fileWaits = "Die Datei antwortet noch nicht; die Angaben folgen, sobald sie antwortet.",
    .searchEnded =
        {
            .summary = "Suche beendet",
            .oneFile = "1 Datei, %1, in %2",
            .files = "%1 Dateien, %2, in %3",
            .show = "Anzeigen",
        },
    .openFailure =
        {
            .heading = "Konnte nicht ge\u00F6ffnet werden:",
            .notStarted = "Das Programm xdg-open lie\u00DF sich nicht starten.",
            .failed = "xdg-open endete mit Status %1: f\u00FCr diese Art Datei ist kein Programm "
                      "eingerichtet, oder es lie\u00DF sich nicht starten.",
            .noProgram = "F\u00FCr Dateien des Typs %1 ist kein Programm eingerichtet.",
            .noFolderOpener = "F\u00FCr Ordner ist kein Dateimanager eingerichtet.",
            .noFileManager = "Es ist kein Dateimanager f\u00FCr Ordner eingerichtet (Ordner "
                             "w\u00FCrden in Kelmora selbst ge\u00F6ffnet).",
        },
};

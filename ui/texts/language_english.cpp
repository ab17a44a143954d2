// The English interface texts.

#include "texts/interface_texts.h"

// Supplies the constant table of English interface texts, which LanguageOf finds under the exact
// code ENG and InterfaceTextsFor also returns for every code that names no language. The extern
// declaration has to precede the definition: a const object at namespace scope otherwise has
// internal linkage, and the reference to it in interface_texts.cpp would not link. The fields hold
// only string literals, singly or in nested structs and arrays, so the table is ready before
// dynamic initialisation starts and pointers taken from it stay valid for the whole run.
extern const InterfaceTexts kEnglishTexts;

// The designated initialisers must keep the order in which the structs declare their fields; a
// field left out compiles and becomes a null pointer. Adjacent literals join into one string, so
// the commas alone separate the help lines: a lost comma merges two of them and leaves the last of
// the 17 entries null. The numbered markers must keep their meaning, since the header fixes what
// each one stands for: with 3, 12 KB and /tmp the plural search text reads "3 files, 12 KB, in
// /tmp". Texts ending in a colon are continued by the caller, mostly with a line break and a path.
const InterfaceTexts kEnglishTexts{
    .languageCode = "ENG",
    .qtTranslation = "",
    .menuCaption = "English",
    .menuItemName = "Men_English",
    .accessible =
        {
            .directory = "Directory",
            .chooseDirectory = "Choose directory",
            .results = "Files found",
            .resultsHint = "Enter shows the file in the file manager, Ctrl+Enter opens it, "
                           "Ctrl+C copies its path, the Menu key opens the context menu",
            .fileInfo = "File info",
            .countSize = "Count and size",
            .time = "Search time",
            .timeText = "Time format",
        },
    .help =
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
            "The number of files found and the total size appear in the footer at the bottom left.",
            "The elapsed time is displayed at the bottom right. This also serves as an indication "
            "of a search",
            "that has not yet been completed. At the end of the search there is a short signal "
            "tone.",
        },
    .restart = {"To change the language,", "the program must be restarted!"},
    .resultMenu =
        {
            .open = "Open",
            .showInFileManager = "Show in file manager",
            .copyPath = "Copy path",
            .copyName = "Copy name",
            .copyFolder = "Copy folder path",
            .saveList = "Save list as\u2026",
            .saveTitle = "Save list as",
            .saveFileName = "kelmora-list.txt",
            .fileMissing = "The file no longer exists:",
            .saveFailed = "The list could not be saved:",
            .openWith = "Open with\u2026",
            .moveToTrash = "Move to Trash",
            .copyFile = "Copy file",
            .properties = "Properties",
            .saveDetails = "Save list with details\u2026",
            .saveDetailsTitle = "Save list with details",
            .saveDetailsFileName = "kelmora-list.csv",
            .trashFailed = "The file could not be moved to the trash:",
            .noProperties = "No file manager shows the properties of:",
            .openWithTitle = "Open with",
            .openWithAll = "Show all applications",
            .openWithNone = "The application could not be started:",
            .saveWaits = "The folder does not answer yet; the list is saved as soon as it does, "
                         "and the outcome reported:",
            .saveDone = "The list has been saved:",
            .openWithFile = "Open %1 (%2) with:",
            .dialogWaits = "This path does not answer yet; the dialog goes on as soon as it does:",
        },
    .fileWaits = "The file does not answer yet; its details follow as soon as it does.",
    .searchEnded =
        {
            .summary = "Search finished",
            .oneFile = "1 file, %1, in %2",
            .files = "%1 files, %2, in %3",
            .show = "Show",
        },
    .openFailure =
        {
            .heading = "Could not be opened:",
            .notStarted = "The program xdg-open could not be started.",
            .failed = "xdg-open ended with status %1: no program is set up for this kind of file, "
                      "or it could not be started.",
            .noProgram = "No program is set up to open files of type %1.",
            .noFolderOpener = "No file manager is set up to open folders.",
            .noFileManager =
                "No file manager is set up for folders (they would open in Kelmora itself).",
        },
};

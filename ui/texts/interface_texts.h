#pragma once

// The languages of the interface, each one table of the texts the program
// writes itself: its code in the settings file, Qt's translation of Qt's own
// texts, its item in the Hilfe menu, the accessible names, the help text, the
// message after a choice of language, the results list's context menu, the
// report of a failed open and the notification at a search's end. The
// captions of windows, menus, buttons and labels come from the settings file
// instead (IDText). Each table is filled by field name in a file of its own
// (language_*.cpp); interface_texts.cpp lists them.

#include <QString>
#include <array>
#include <span>

struct AccessibleTexts {
    const char* directory;
    const char* chooseDirectory;
    const char* results;
    const char* resultsHint;
    const char* fileInfo;
    const char* countSize;
    const char* time;
    const char* timeText;
};

struct ResultMenuTexts {
    const char* open;
    const char* showInFileManager;
    const char* copyPath;
    const char* copyName;
    const char* copyFolder;
    const char* saveList;
    const char* saveTitle;     // title of the save dialog
    const char* saveFileName;  // the name the save dialog proposes
    const char* fileMissing;   // followed by a line break and the path
    const char* saveFailed;    // followed by a line break, the path and the reason
    const char* openWith;
    const char* moveToTrash;
    const char* copyFile;
    const char* properties;
    const char* saveDetails;
    const char* saveDetailsTitle;     // title of the save dialog for the details
    const char* saveDetailsFileName;  // the name that dialog proposes
    const char* trashFailed;          // followed by a line break, the path and the reason
    const char* noProperties;         // followed by a line break and the path
    const char* openWithTitle;        // title of the dialog that chooses an application
    const char* openWithAll;          // its check box that lists every application
    const char* openWithNone;         // no application could be started: the reason follows
    // The save's folder did not answer at once: followed by a line break and
    // the file; the save goes on and is reported when it ends.
    const char* saveWaits;
    const char* saveDone;      // such a save has ended: followed by a line break and the file
    const char* openWithFile;  // that dialog's heading: %1 the file's name, %2 its type
    // A path typed into the save dialog or the directory chooser has not
    // answered yet: followed by a line break and the path.
    const char* dialogWaits;
};

// The desktop notification when a long search ends while the window is in
// the background.
struct SearchEndedTexts {
    const char* summary;
    const char* oneFile;  // %1 the size, %2 the folder
    const char* files;    // %1 the count, %2 the size, %3 the folder
    const char* show;     // the action that brings the window to the front
};

// What the user is told when a file or folder handed to the desktop could not
// be shown or opened (desktop/open_failure.h).
struct OpenFailureTexts {
    const char* heading;  // followed by a line break and the path
    const char* notStarted;
    const char* failed;     // %1 is the status
    const char* noProgram;  // %1 is the type
    const char* noFolderOpener;
    const char* noFileManager;
};

struct InterfaceTexts {
    const char* languageCode;  // the language's code in the settings file
    // Qt's translation of its own texts (the buttons and labels of the
    // directory chooser and of message boxes) in Qt's translations folder;
    // empty where Qt's own English is this language.
    const char* qtTranslation;
    const char* menuCaption;   // the language's item in the Hilfe menu, in its own words
    const char* menuItemName;  // that item's object name
    AccessibleTexts accessible;
    // The help window's seventeen lines; a separator line holds one blank.
    std::array<const char*, 17> help;
    // The two lines shown once this language is chosen, in this language.
    std::array<const char*, 2> restart;
    ResultMenuTexts resultMenu;
    // The information pane's note while the selected file does not answer
    // (a mount that hangs), below what is known without it.
    const char* fileWaits;
    SearchEndedTexts searchEnded;
    OpenFailureTexts openFailure;
};

// Every language, in the order of its item in the Hilfe menu.
std::span<const InterfaceTexts* const> Languages();

// The language whose code is `languageCode`, compared exactly (case and blanks
// count); none for any other code. The windows ask here whenever they pick
// texts or marks by `Sprache`.
const InterfaceTexts* LanguageOf(const QString& languageCode);

// The texts shown under `languageCode` where every code needs some: English for
// every code that names no language.
const InterfaceTexts& InterfaceTextsFor(const QString& languageCode);

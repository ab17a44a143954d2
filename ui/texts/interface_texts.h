#pragma once

// The texts the program writes itself in the interface's two languages: the
// accessible names, the help text, the message after a choice of language,
// the results list's context menu and the notification at a search's end. The captions of windows,
// menus, buttons and labels come from the settings file instead (IDText).

#include <QString>
#include <array>
#include <optional>

enum class Language { Deutsch, English };

struct AccessibleTexts {
    const char* verzeichnis;
    const char* verzeichnisWaehlen;
    const char* ergebnisse;
    const char* ergebnisseHinweis;
    const char* dateiInfo;
    const char* zahlSize;
    const char* zeit;
    const char* zeitText;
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

struct InterfaceTexts {
    const char* sprache;  // the language's code in the settings file
    AccessibleTexts barrierefrei;
    // The help window's seventeen lines; a separator line holds one blank.
    std::array<const char*, 17> hilfe;
    // The two lines shown once this language is chosen, in this language.
    std::array<const char*, 2> neustart;
    ResultMenuTexts ergebnisMenue;
    // The information pane's note while the selected file does not answer
    // (a mount that hangs), below what is known without it.
    const char* dateiWartet;
    SearchEndedTexts searchEnded;
};

// The language a code names: "DEU" German, "ENG" English, compared exactly
// (case and blanks count); any other code names neither. The windows ask
// here whenever they pick texts or marks by `Sprache`.
std::optional<Language> LanguageOf(const QString& sprache);

const InterfaceTexts& TextsOf(Language language);

// The texts shown under `sprache` where every code needs some: the English
// ones for every code that does not name German.
const InterfaceTexts& InterfaceTextsFor(const QString& sprache);

#pragma once

// The texts of the results list's context menu and of what its items report,
// one set per language of the interface.

#include <QString>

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
};

// The German texts for "DEU", the English ones for every other language.
const ResultMenuTexts& ResultMenuTextsFor(const QString& sprache);

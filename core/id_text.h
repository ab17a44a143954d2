#pragma once

// The numbers of the interface texts IDText[1] .. IDText[20] (u_global.h),
// which are the keys ID1 .. ID20 of the settings file's language section: each
// named by what the text is, with where it is shown.

namespace IdText {
enum Number : int {
    MenuFile = 1,            // the menu Men_Datei
    MenuView = 2,            // the menu Men_Ansicht
    HelpTitle = 3,           // the help window's title
    Exit = 4,                // the item Men_Ende
    Sort = 5,                // the item Men_Sort
    FileInfo = 6,            // the item Men_DateiInfo
    Help = 7,                // the menu Men_HilfeUeber and its item Men_Hilfe
    About = 8,               // the item Men_Ueber and the about window's title
    WithSubdirectories = 9,  // the check box ChkB_Rekursiv
    Clear = 10,              // the button Btn_ListeDel
    SearchMask = 11,         // the label Lbl_Maske
    TimeLegend = 12,         // Pan_ZeitText, the legend of the elapsed-time format
    FilesWord = 13,          // the word between count and size in Pan_ZahlSize
    Back = 14,               // Btn_Zurueck of the help and the about window
    Licence = 15,            // the about window's licence label Lbl_Lizenz
    // 16 .. 20 are loaded and shown nowhere.
    Count = 20,
};
}  // namespace IdText

#pragma once

// The numbers of the interface texts IDText[1] .. IDText[20] (u_global.h),
// which are the keys ID1 .. ID20 of the settings file's language section: each
// named by what the text is, with where it is shown.

namespace IdText {
enum Nummer : int {
    MenuDatei = 1,               // the menu Men_Datei
    MenuAnsicht = 2,             // the menu Men_Ansicht
    HilfeTitel = 3,              // the help window's title
    Ende = 4,                    // the item Men_Ende
    Sortieren = 5,               // the item Men_Sort
    DateiInfo = 6,               // the item Men_DateiInfo
    Hilfe = 7,                   // the menu Men_HilfeUeber and its item Men_Hilfe
    Ueber = 8,                   // the item Men_Ueber and the about window's title
    MitUnterverzeichnissen = 9,  // the check box ChkB_Rekursiv
    Loeschen = 10,               // the button Btn_ListeDel
    Suchmaske = 11,              // the label Lbl_Maske
    ZeitLegende = 12,            // Pan_ZeitText, the legend of the elapsed-time format
    DateienWort = 13,            // the word between count and size in Pan_ZahlSize
    Zurueck = 14,                // Btn_Zurueck of the help and the about window
    Lizenz = 15,                 // the about window's licence label Lbl_Lizenz
    // 16 .. 20 are loaded and shown nowhere.
    Anzahl = 20,
};
}  // namespace IdText

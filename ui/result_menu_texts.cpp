/*
 * Keeps one constant table of menu texts per language and picks one by its code, falling back to
 * English.
 */
#include "result_menu_texts.h"

#include <iterator>

namespace {

// Filled by position: the strings must follow the field order of ResultMenuTexts, as a swapped
// pair would still compile.
constexpr ResultMenuTexts kEnglish{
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
};

constexpr ResultMenuTexts kDeutsch{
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
};

struct Language {
    const char* sprache;
    const ResultMenuTexts* texts;
};

constexpr Language kLanguages[] = {{"DEU", &kDeutsch}, {"ENG", &kEnglish}};

}  // namespace

// The match is case-sensitive, so "deu" gets English; the reference stays valid for the whole
// program.
const ResultMenuTexts& ResultMenuTextsFor(const QString& sprache) {
    for (const Language& language : kLanguages) {
        if (sprache == QLatin1String(language.sprache)) return *language.texts;
    }
    return kEnglish;
}

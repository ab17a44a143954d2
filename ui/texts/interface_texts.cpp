#include "texts/interface_texts.h"

#include <array>

// Each in its own file, language_*.cpp.
extern const InterfaceTexts kGermanTexts;
extern const InterfaceTexts kEnglishTexts;

namespace {

// The order of the items in the Hilfe menu.
constexpr std::array kLanguages{&kGermanTexts, &kEnglishTexts};

}  // namespace

std::span<const InterfaceTexts* const> Languages() { return kLanguages; }

const InterfaceTexts* LanguageOf(const QString& sprache) {
    for (const InterfaceTexts* language : kLanguages) {
        if (sprache == QLatin1String(language->sprache)) return language;
    }
    return nullptr;
}

const InterfaceTexts& InterfaceTextsFor(const QString& sprache) {
    const InterfaceTexts* language = LanguageOf(sprache);
    return language ? *language : kEnglishTexts;
}

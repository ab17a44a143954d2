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

const InterfaceTexts* LanguageOf(const QString& languageCode) {
    for (const InterfaceTexts* language : kLanguages) {
        if (languageCode == QLatin1String(language->languageCode)) return language;
    }
    return nullptr;
}

const InterfaceTexts& InterfaceTextsFor(const QString& languageCode) {
    const InterfaceTexts* language = LanguageOf(languageCode);
    return language ? *language : kEnglishTexts;
}

// The language items of the Hilfe menu, one per language's table. The choice
// takes effect at the next start, when the interface texts are read from the
// section it names; until then only the help text follows it.

#include <QAction>
#include <QMenu>

#include "main_window/u_menu.h"
#include "settings_schema.h"
#include "texts/interface_texts.h"
#include "toolkit_routines.h"
#include "u_global.h"

void TF_Menu::AddLanguageItems() {
    for (const InterfaceTexts* language : Languages()) {
        QAction* item = Men_HilfeUeber->addAction(QString::fromUtf8(language->menuCaption));
        item->setObjectName(QLatin1String(language->menuItemName));
        item->setCheckable(true);
        languageItems_.push_back({item, language});
    }
    Men_Deutsch = Men_HilfeUeber->findChild<QAction*>(QStringLiteral("Men_Deutsch"));
    Men_English = Men_HilfeUeber->findChild<QAction*>(QStringLiteral("Men_English"));
}

std::function<void()> TF_Menu::LanguageHandler(const LanguageItem& item) {
    if (item.item == Men_Deutsch) return [this] { Men_DeutschClick(); };
    if (item.item == Men_English) return [this] { Men_EnglishClick(); };
    return [this, language = item.language] { ChooseLanguage(*language); };
}

void TF_Menu::MarkLanguage(const InterfaceTexts& language) {
    for (const LanguageItem& item : languageItems_) {
        item.item->setChecked(item.language == &language);
    }
}

// Marks the item of `language`, stores its code and says, in that language,
// that it takes a restart; the same again when it is already the current one.
// A file that cannot be written throws out of here before the message: the
// caller's guard reports it, and the marks and `Sprache` keep the new choice.
void TF_Menu::ChooseLanguage(const InterfaceTexts& language) {
    MarkLanguage(language);
    Settings.Sprache = QString::fromLatin1(language.languageCode);
    StoreLanguage(Settings.Sprache);
    Meldung(true, QString::fromUtf8(language.restart[0]), QString::fromUtf8(language.restart[1]),
            QString());
}

void TF_Menu::Men_DeutschClick() { ChooseLanguage(*LanguageOf(QStringLiteral("DEU"))); }

void TF_Menu::Men_EnglishClick() { ChooseLanguage(*LanguageOf(QStringLiteral("ENG"))); }

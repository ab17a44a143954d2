// The language items of the Hilfe menu. The choice takes effect at the next
// start, when the interface texts are read from the section it names; until
// then only the help text follows it.

#include <QAction>

#include "einstellungen_schema.h"
#include "main_window/u_menu.h"
#include "texts/interface_texts.h"
#include "toolkit_routines.h"
#include "u_global.h"

namespace {

// Marks the item of `language`, stores its code and says, in that language,
// that it takes a restart; the same again when it is already the current one.
// A file that cannot be written throws out of here before the message: the
// caller's guard reports it, and the marks and `Sprache` keep the new choice.
void SpracheWaehlen(TF_Menu& form, Language language) {
    const InterfaceTexts& texts = TextsOf(language);
    form.Men_Deutsch->setChecked(language == Language::Deutsch);
    form.Men_English->setChecked(language == Language::English);
    Einstellungen.Sprache = QString::fromLatin1(texts.sprache);
    SpracheSpeichern(Einstellungen.Sprache);
    Meldung(true, QString::fromUtf8(texts.neustart[0]), QString::fromUtf8(texts.neustart[1]),
            QString());
}

}  // namespace

void TF_Menu::Men_DeutschClick() { SpracheWaehlen(*this, Language::Deutsch); }

void TF_Menu::Men_EnglishClick() { SpracheWaehlen(*this, Language::English); }

/*
 * Shows the help window: a read-only memo with the help text in the chosen language and a button
 * that closes it. The constructor builds the widgets with German captions, FormCreate fills in the
 * text and the button's caption from the settings, and FormActivate sets size, position and title
 * before showing the window. The language and captions come from the shared Einstellungen, which
 * must therefore be loaded before FormCreate runs.
 */
#include "u_hilfe.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "program_logo.h"
#include "toolkit.h"
#include "u_global.h"

// A QPointer turns null by itself when the form is destroyed, so test it before use.
QPointer<TF_Hilfe> F_Hilfe;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 370;

// The separator lines hold one blank, not nothing.
const std::array<const char*, 17> kDeutsch = {
    "Das Programm erlaubt die Suche nach Dateien in Verzeichnissen der Wahl.",
    " ",
    "Das Startverzeichnis wird über den Directory-Dialog gewählt oder von Hand eingegeben.",
    " ",
    "Die Suche erfolgt unter Einschluss von Unterverzeichnissen zum gewählten Verzeichnis oder",
    "nur in dem gewählten Verzeichnis.",
    " ",
    "Die Suchmaske erlaubt das Suchen von Dateien nach den bekannten Konventionen (z.B. *.exe).",
    " ",
    "Die Suche kann jederzeit abgebrochen werden.",
    " ",
    "Löschen löscht die Liste, ansonsten kann eine erneute Suche gestartet werden und die "
    "Ergebnisse",
    "erscheinen nach einer Leerzeile unter der vorherigen Suche.",
    " ",
    "In der Fusszeile unten links erscheint die Zahl der gefundenen Dateien, sowie die "
    "Gesamtgröße.",
    "Rechts unten wird die vergangene Zeit angezeigt. Das dient auch dem Hinweis auf eine noch "
    "nicht",
    "abgeschlossene Suche. Am Ende der Suche erfolgt ein kurzer Signalton.",
};

// Needs the same length as kDeutsch, because HilfeText points to either table through one array
// type.
const std::array<const char*, 17> kEnglish = {
    "The program allows you to search for files in directories of your choice.",
    " ",
    "The starting directory is selected via the directory dialog or entered manually.",
    " ",
    "The search is carried out including subdirectories of the selected directory",
    "or only in the selected directory.",
    " ",
    "The search mask allows you to search for files according to the known conventions (e.g. "
    "*.exe).",
    " ",
    "The search can be canceled at any time.",
    " ",
    "Delete clears the list, otherwise a new search can be started",
    "and the results appear after a blank line below the previous search.",
    " ",
    "The number of files found and the total size appear in the footer at the bottom left.",
    "The elapsed time is displayed at the bottom right. This also serves as an indication of a "
    "search",
    "that has not yet been completed. At the end of the search there is a short signal tone.",
};

}  // namespace

TF_Hilfe::TF_Hilfe(QWidget* parent)
    : TForm(parent),
      Btn_Zurueck(new QPushButton(QStringLiteral("Zurück"), Client())),
      Mem_Hilfe(new QPlainTextEdit(Client())) {
    MakeToolWindow();
    setWindowIcon(ProgrammIcon());
    SetCaption(QStringLiteral("Hilfe"));

    Mem_Hilfe->setReadOnly(true);
    Mem_Hilfe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mem_Hilfe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapped in the system's default face the text can grow taller than the
    // memo; a scroll bar that appears only then keeps its last lines in reach.
    Mem_Hilfe->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font = Mem_Hilfe->font();
    // A size in pixels does not follow the screen's font resolution, which suits the fixed window
    // size.
    font.setPixelSize(13);
    font.setFixedPitch(false);
    Mem_Hilfe->setFont(font);

    connect(Btn_Zurueck, &QPushButton::clicked, this, &TF_Hilfe::Btn_ZurueckClick);
}

void TF_Hilfe::FormCreate() {
    HilfeText();
    Btn_Zurueck->setText(Einstellungen.IDText[14]);
}

// Appends without clearing first, so a second call on the same form would repeat the text. A
// language code other than DEU or ENG leaves the memo empty.
void TF_Hilfe::HilfeText() {
    const std::array<const char*, 17>* lines = nullptr;
    if (Einstellungen.Sprache == QLatin1String("DEU")) {
        lines = &kDeutsch;
    } else if (Einstellungen.Sprache == QLatin1String("ENG")) {
        lines = &kEnglish;
    } else {
        return;
    }
    for (const char* line : *lines) Mem_Hilfe->appendPlainText(QString::fromUtf8(line));
    // Appending leaves the view at the end; the text is read from its start.
    Mem_Hilfe->moveCursor(QTextCursor::Start);
}

void TF_Hilfe::FormActivate() {
    SetWidth(kWidth);
    SetHeight(kHeight);
    // Needs the width set above. On a screen 1920 wide, a width of 650 gives 635; at 1365 the half
    // 357.5 rounds to the even 358.
    SetLeft(toolkit::RoundHalfEven((Einstellungen.ScreenWidth - Width()) * 0.5));
    SetTop(toolkit::RoundHalfEven((Einstellungen.ScreenHeight - Height()) * 0.5));
    Btn_Zurueck->setGeometry(Width() - 90, Height() - 40, 75, 25);
    // Reads the button's position, so the button is placed first. At 650 by 370 the button's top
    // is 330 and the memo is 630 by 310, ending 10 pixels above it.
    Mem_Hilfe->setGeometry(10, 10, Width() - 20, Btn_Zurueck->y() - 20);
    SetCaption(Einstellungen.IDText[3]);
    toolkit::ShowWindow(toolkit::SW_SHOW);
}

void TF_Hilfe::Btn_ZurueckClick() {
    toolkit::ShowWindow(toolkit::SW_HIDE);
    Close();
}

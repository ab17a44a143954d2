#include "windows/u_hilfe.h"

#include <QPlainTextEdit>
#include <QPushButton>

#include "id_text.h"
#include "texts/interface_texts.h"
#include "toolkit.h"
#include "u_global.h"
#include "widgets/program_logo.h"

QPointer<TF_Hilfe> F_Hilfe;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 370;

}  // namespace

TF_Hilfe::TF_Hilfe(QWidget* parent)
    : TForm(parent),
      Btn_Zurueck(new QPushButton(QStringLiteral("Zurück"), Client())),
      Mem_Hilfe(new QPlainTextEdit(Client())) {
    MakeToolWindow();
    setWindowIcon(ProgramIcon());
    SetCaption(QStringLiteral("Hilfe"));

    Mem_Hilfe->setReadOnly(true);
    Mem_Hilfe->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Mem_Hilfe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Wrapped in the system's default face the text can grow taller than the
    // memo; a scroll bar that appears only then keeps its last lines in reach.
    Mem_Hilfe->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont font = Mem_Hilfe->font();
    font.setPixelSize(13);
    font.setFixedPitch(false);
    Mem_Hilfe->setFont(font);

    connect(Btn_Zurueck, &QPushButton::clicked, this, &TF_Hilfe::Btn_ZurueckClick);
}

void TF_Hilfe::FormCreate() {
    HilfeText();
    Btn_Zurueck->setText(Settings.IDText[IdText::Back]);
}

void TF_Hilfe::HilfeText() {
    const InterfaceTexts* language = LanguageOf(Settings.Sprache);
    if (!language) return;
    for (const char* line : language->help) {
        Mem_Hilfe->appendPlainText(QString::fromUtf8(line));
    }
    // Appending leaves the view at the end; the text is read from its start.
    Mem_Hilfe->moveCursor(QTextCursor::Start);
}

void TF_Hilfe::FormActivate() {
    SetWidth(kWidth);
    SetHeight(kHeight);
    SetLeft(toolkit::RoundHalfEven((Settings.ScreenWidth - Width()) * 0.5));
    SetTop(toolkit::RoundHalfEven((Settings.ScreenHeight - Height()) * 0.5));
    Btn_Zurueck->setGeometry(Width() - 90, Height() - 40, 75, 25);
    Mem_Hilfe->setGeometry(10, 10, Width() - 20, Btn_Zurueck->y() - 20);
    SetCaption(Settings.IDText[IdText::HelpTitle]);
}

void TF_Hilfe::Btn_ZurueckClick() { Close(); }

#include "u_start.h"

#include <QLabel>
#include <QPalette>
#include <QScopeGuard>
#include <QTimer>

#include "label_font.h"
#include "program_logo.h"
#include "toolkit.h"
#include "u_global.h"
#include "u_menu.h"

TF_Start* F_Start = nullptr;

namespace {

// Plain text: the title comes from the settings file, and markup in it (an
// <img> naming a FIFO or a device) would have Qt load that file.
QLabel* BlueLabel(QWidget* parent, const char* name, int pixelHeight) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setFont(RundeSchrift(pixelHeight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    label->setPalette(palette);
    return label;
}

}  // namespace

TF_Start::TF_Start(QWidget* parent)
    : TForm(parent),
      Lbl_Titel(BlueLabel(Client(), "Lbl_Titel", 85)),
      Lbl_CopyRight(BlueLabel(Client(), "Lbl_CopyRight", 16)),
      Lbl_Version(BlueLabel(Client(), "Lbl_Version", 13)),
      Img_Logo(new QLabel(Client())),
      Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("F_Start"));
    SetCaption(QStringLiteral("Kelmora"));
    setWindowIcon(ProgrammIcon());
    SetWidth(650);
    SetHeight(350);
    MakeToolWindow(false);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 153));
    setPalette(palette);
    setAutoFillBackground(true);

    Lbl_Titel->setGeometry(0, 0, 648, 90);
    Lbl_CopyRight->setGeometry(0, 120, 650, 25);
    Lbl_Version->setGeometry(0, 152, 650, 25);

    Img_Logo->setObjectName(QStringLiteral("Img_Logo"));
    Img_Logo->setScaledContents(true);
    Img_Logo->setPixmap(ProgrammLogo());
    Img_Logo->setGeometry(280, 200, 96, 96);

    // Enabled by design: it counts from the window's creation.
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(3000);
    connect(Timer1, &QTimer::timeout, this,
            [this] { toolkit::RunGuarded([this] { Timer1Timer(); }); });
    Timer1->start();
}

TF_Start::~TF_Start() = default;

void TF_Start::FormCreate() {
    // A timer cannot wait for a negative time; zero or less means no waiting.
    Timer1->setInterval(qMax(Einstellungen.SplashZeit, 0));
    SetWidth(650);
    SetHeight(350);
    SetLeft(toolkit::RoundHalfEven((Einstellungen.ScreenWidth - Width()) * 0.5));
    SetTop(toolkit::RoundHalfEven((Einstellungen.ScreenHeight - Height()) * 0.5));

    Lbl_Titel->setGeometry(0, 0, Width(), 90);
    Lbl_Titel->setText(Einstellungen.ProgTitel);
    Lbl_CopyRight->setGeometry(0, Lbl_Titel->y() + Lbl_Titel->height() + 30, Width(), 25);
    Lbl_CopyRight->setText(Einstellungen.ProgCopyright);
    Lbl_Version->setGeometry(0, Lbl_CopyRight->y() + Lbl_CopyRight->height(), Width(),
                             Lbl_Version->height());
    Lbl_Version->setText(QStringLiteral("Version: ") + Einstellungen.ProgVersion);
}

void TF_Start::Zeigen() {
    if (Einstellungen.SplashZeit > 0) show();
}

void TF_Start::showEvent(QShowEvent* event) {
    TForm::showEvent(event);
    toolkit::RunGuarded([this] { FormShow(); });
}

void TF_Start::FormShow() {
    // Already running since creation; starting it again would restart the count.
    if (!Timer1->isActive()) Timer1->start();
}

void TF_Start::Timer1Timer() { Start(); }

void TF_Start::Start() {
    hide();
    {
        const auto menu = CreateForm<TF_Menu>();
        F_Menu = menu.get();
        const auto leeren = qScopeGuard([] { F_Menu = nullptr; });
        Timer1->stop();
        menu->ShowModal();
    }
    ProgEnde();
}

void TF_Start::ProgEnde() { Close(); }

void TF_Start::FormClose() {
    // The first window: closing it ends the program.
    toolkit::Terminate(0);
}

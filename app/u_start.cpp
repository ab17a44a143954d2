/*
 * Shows the splash window for a set time and runs the main window from the splash timer's handler.
 * The timeout leads to Start, which hides this window, creates the main window and blocks in
 * ShowModal until that closes; ProgEnde and FormClose then end the program. The timer runs whether
 * or not Show makes the window visible, so both cases take the same path.
 */
#include "u_start.h"

#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

#include "main_window/u_menu.h"
#include "toolkit.h"
#include "u_global.h"
#include "widgets/program_logo.h"
#include "windows/logo_window_look.h"

TF_Start* F_Start = nullptr;

TF_Start::TF_Start(QWidget* parent)
    : TForm(parent),
      Lbl_Titel(BlueLabel(Client(), 85, Qt::AlignHCenter)),
      Lbl_CopyRight(BlueLabel(Client(), 16, Qt::AlignHCenter)),
      Lbl_Version(BlueLabel(Client(), 13, Qt::AlignHCenter)),
      Img_Logo(new QLabel(Client())),
      Timer1(new QTimer(this)) {
    setObjectName(QStringLiteral("F_Start"));
    Lbl_Titel->setObjectName(QStringLiteral("Lbl_Titel"));
    Lbl_CopyRight->setObjectName(QStringLiteral("Lbl_CopyRight"));
    Lbl_Version->setObjectName(QStringLiteral("Lbl_Version"));
    SetCaption(QStringLiteral("Kelmora"));
    setWindowIcon(ProgramIcon());
    SetWidth(650);
    SetHeight(350);
    MakeToolWindow(false);

    YellowBackground(*this);

    Lbl_Titel->setGeometry(0, 0, 648, 90);
    Lbl_CopyRight->setGeometry(0, 120, 650, 25);
    Lbl_Version->setGeometry(0, 152, 650, 25);

    Img_Logo->setObjectName(QStringLiteral("Img_Logo"));
    Img_Logo->setScaledContents(true);
    Img_Logo->setPixmap(ProgramLogo());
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
    Timer1->setInterval(qMax(Settings.SplashZeit, 0));
    SetWidth(650);
    SetHeight(350);
    // Centres the window, so the size must be set first: on a 1920 x 1080 screen (1920 - 650) *
    // 0.5 gives left 635 and (1080 - 350) * 0.5 gives top 365.
    SetLeft(toolkit::RoundHalfEven((Settings.ScreenWidth - Width()) * 0.5));
    SetTop(toolkit::RoundHalfEven((Settings.ScreenHeight - Height()) * 0.5));

    Lbl_Titel->setGeometry(0, 0, Width(), 90);
    Lbl_Titel->setText(Settings.ProgTitel);
    Lbl_CopyRight->setGeometry(0, Lbl_Titel->y() + Lbl_Titel->height() + 30, Width(), 25);
    Lbl_CopyRight->setText(Settings.ProgCopyright);
    Lbl_Version->setGeometry(0, Lbl_CopyRight->y() + Lbl_CopyRight->height(), Width(),
                             Lbl_Version->height());
    Lbl_Version->setText(QStringLiteral("Version: ") + Settings.ProgVersion);
}

void TF_Start::Show() {
    if (Settings.SplashZeit > 0) show();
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
        // Declared after `menu`, so it runs first on leaving the block, also by an exception:
        // F_Menu is null before the form is destroyed.
        const auto resetMenu = qScopeGuard([] { F_Menu = nullptr; });
        // The timer repeats. Left running, it would fire again in the event loop of ShowModal and
        // open a second main window.
        Timer1->stop();
        // Queued beforehand because ShowModal blocks; with the form as context, Qt drops the call
        // if the form is gone.
        if (searchAtOnce_) {
            // Runs in the main window's own event loop, once it is shown.
            QTimer::singleShot(0, menu.get(), [form = menu.get()] { form->Btn_Start->click(); });
        }
        menu->ShowModal();
    }
    ProgEnde();
}

void TF_Start::ProgEnde() { Close(); }

void TF_Start::FormClose() {
    // The first window: closing it ends the program.
    toolkit::Terminate(0);
}

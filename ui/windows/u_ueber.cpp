/*
 * Shows a window whose controls are placed by hand in pixels, without Qt layouts. The constructor
 * creates them under Client(), FormCreate copies the texts out of Settings, and FormActivate sizes
 * and centres the window before placing them. Settings must therefore be filled before FormCreate
 * runs.
 */
#include "windows/u_ueber.h"

#include <QLabel>
#include <QPushButton>

#include "id_text.h"
#include "toolkit.h"
#include "u_global.h"
#include "widgets/control_edges.h"
#include "widgets/program_logo.h"
#include "windows/logo_window_look.h"

QPointer<TF_Ueber> F_Ueber;

namespace {

constexpr int kWidth = 650;
constexpr int kHeight = 400;
constexpr int kLogoSize = 96;

}  // namespace

TF_Ueber::TF_Ueber(QWidget* parent)
    : TForm(parent),
      Lbl_Titel(BlueLabel(Client(), 68, Qt::AlignHCenter)),
      Lbl_CopyRight(BlueLabel(Client(), 13, Qt::AlignHCenter)),
      Lbl_Version(BlueLabel(Client(), 13, Qt::AlignHCenter)),
      Lbl_Lizenz(BlueLabel(Client(), 13, Qt::AlignHCenter)),
      Lbl_Web(BlueLabel(Client(), 13, Qt::AlignLeft)),
      Lbl_Contact(BlueLabel(Client(), 13, Qt::AlignLeft)),
      Img_Logo(new QLabel(Client())),
      Btn_Zurueck(new QPushButton(QStringLiteral("Zurück"), Client())) {
    MakeToolWindow();
    setWindowIcon(ProgramIcon());
    // This caption holds only until FormActivate sets the one from Settings.IDText.
    SetCaption(QStringLiteral("Über"));
    YellowBackground(*this);

    Lbl_Contact->setText(QString::fromLatin1(kContactAddress));
    Img_Logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // FormActivate centres the logo by this width: in a window 650 wide, (650 - 96) * 0.5 puts its
    // left edge at 277.
    Img_Logo->setGeometry(0, 0, kLogoSize, kLogoSize);

    connect(Btn_Zurueck, &QPushButton::clicked, this, &TF_Ueber::Btn_ZurueckClick);
}

void TF_Ueber::FormCreate() {
    Lbl_Titel->setText(Settings.ProgTitel);
    Lbl_CopyRight->setText(Settings.ProgCopyright);
    Lbl_Version->setText(QStringLiteral("Version: ") + Settings.ProgVersion);
    Lbl_Web->setText(QString::fromLatin1(kDownloadAddress));
    Lbl_Lizenz->setText(Settings.IDText[IdText::Licence]);
    Btn_Zurueck->setText(Settings.IDText[IdText::Back]);
}

void TF_Ueber::FormActivate() {
    SetWidth(kWidth);
    SetHeight(kHeight);
    const int w = Width();
    const int h = Height();
    SetLeft(toolkit::RoundHalfEven((Settings.ScreenWidth - w) * 0.5));
    SetTop(toolkit::RoundHalfEven((Settings.ScreenHeight - h) * 0.5));

    // Placed from the top down, as each top edge is computed from the control above it.
    Lbl_Titel->setGeometry(0, 0, w, 80);
    Lbl_CopyRight->setGeometry(0, Bottom(Lbl_Titel) + 20, w, 25);
    Lbl_Version->setGeometry(0, Bottom(Lbl_CopyRight), w, 20);
    Lbl_Lizenz->setGeometry(0, Bottom(Lbl_Version) + 20, w, 20);
    Lbl_Web->setGeometry(8, Bottom(Lbl_Lizenz) + 20, w, 20);
    Lbl_Contact->setText(QString::fromLatin1(kContactAddress));
    Lbl_Contact->setGeometry(8, Bottom(Lbl_Web) + 5, 150, 20);
    // The logo is centred by the width it had before this step.
    const int logoLeft = toolkit::RoundHalfEven((w - Img_Logo->width()) * 0.5);
    Img_Logo->setGeometry(logoLeft, Bottom(Lbl_Web) + 30, kLogoSize, kLogoSize);
    // The 96 x 95 artwork already fits the 96 x 96 label, so keeping its aspect ratio leaves its
    // size unchanged.
    Img_Logo->setPixmap(
        ProgramLogo().scaled(Img_Logo->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // Leaves 15 pixels to the right of and below the button: 90 - 75 and 40 - 25.
    Btn_Zurueck->setGeometry(w - 90, h - 40, 75, 25);
    SetCaption(Settings.IDText[IdText::About]);
}

void TF_Ueber::Btn_ZurueckClick() { Close(); }

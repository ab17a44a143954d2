#pragma once

// The about window: title, copyright notice, version, licence text, the two
// built-in addresses and the logo on pale yellow, opened modally from the main
// window's menu.

#include <QPointer>

#include "tform.h"

class QLabel;
class QPushButton;

class TF_Ueber : public TForm {
    Q_OBJECT
  public:
    explicit TF_Ueber(QWidget* parent = nullptr);

    void FormCreate() override;
    void FormActivate() override;
    void Btn_ZurueckClick();

    // All owned by the window through Client().
    QLabel* Lbl_Titel;
    QLabel* Lbl_CopyRight;
    QLabel* Lbl_Version;
    QLabel* Lbl_Lizenz;
    QLabel* Lbl_Web;
    QLabel* Lbl_Contact;
    QLabel* Img_Logo;
    QPushButton* Btn_Zurueck;
};

// The built-in addresses: placeholders under a domain reserved for examples,
// so they lead nowhere. The labels show them as plain text, so a click on
// them does nothing. The contact address is short enough for its 150-pixel
// label.
inline constexpr char kDownloadAddress[] = "https://example.org/kelmora/download";
inline constexpr char kContactAddress[] = "mail@example.org";

// The open about window; empty while none is open. It does not own the
// window: the opener does, and the pointer empties itself when the window is
// freed.
extern QPointer<TF_Ueber> F_Ueber;

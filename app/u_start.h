#pragma once

// The splash window: title, copyright notice, version and logo on pale
// yellow for the configured time; then it hides and runs the main window
// modally, and when that closes it closes itself, which ends the program. It
// is the application's first window for the whole run.

#include "tform.h"

class QLabel;
class QTimer;

class TF_Start : public TForm {
    Q_OBJECT
  public:
    explicit TF_Start(QWidget* parent = nullptr);
    ~TF_Start() override;

    // Shows the splash window. Without a positive display time the main
    // window follows at once and the splash window is never seen.
    void Show();
    // Whether the main window starts a search as soon as it is shown.
    void SetSearchAtOnce(bool atOnce) { searchAtOnce_ = atOnce; }

    void Timer1Timer();
    void Start();
    void ProgEnde();

    QLabel* Lbl_Titel;
    QLabel* Lbl_CopyRight;
    QLabel* Lbl_Version;
    QLabel* Img_Logo;
    QTimer* Timer1;

  protected:
    void FormCreate() override;
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

  private:
    void FormShow();

    bool searchAtOnce_ = false;
};

// The splash window, created by the main sequence; empty before and after.
extern TF_Start* F_Start;

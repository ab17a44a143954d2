#pragma once

// The help window: a fixed text of seventeen lines in the language of
// `Sprache`, opened modally from the main window's menu.

#include <QPointer>

#include "tform.h"

class QPlainTextEdit;
class QPushButton;

class TF_Hilfe : public TForm {
    Q_OBJECT
  public:
    explicit TF_Hilfe(QWidget* parent = nullptr);

    // Appends the help text of `Sprache` (a language's code, compared
    // exactly) to Mem_Hilfe; any other code appends nothing.
    void HilfeText();

    void FormCreate() override;
    void FormActivate() override;
    void Btn_ZurueckClick();

    // Both owned by the window through Client().
    QPushButton* Btn_Zurueck;
    QPlainTextEdit* Mem_Hilfe;
};

// The open help window; empty while none is open. It does not own the window:
// the opener does, and the pointer empties itself when the window is freed.
extern QPointer<TF_Hilfe> F_Hilfe;

#pragma once

// The main window as the window benchmarks use it: the settings loaded from
// the sample kelmora.ini in a fresh working directory, TF_Menu created and
// shown on the offscreen platform, exactly as the program does after its
// splash time. Nothing of the program is replaced or switched.

#include <QTemporaryDir>
#include <memory>

#include "u_menu.h"

class QApplication;

namespace bench {

// Selects the offscreen platform unless one is chosen already; call before
// the QApplication is made.
void UseOffscreenPlatform();

class ShownMainWindow {
  public:
    // Throws std::runtime_error when the settings cannot be loaded.
    ShownMainWindow();
    ~ShownMainWindow();
    ShownMainWindow(const ShownMainWindow&) = delete;
    ShownMainWindow& operator=(const ShownMainWindow&) = delete;

    TF_Menu& Form() { return *form_; }

    // Lets events run until the list's viewport has been painted once more.
    void WaitForListPaint();

  private:
    QTemporaryDir workingDirectory_;
    std::unique_ptr<TF_Menu> form_;
};

}  // namespace bench

#pragma once

// The main window as the window benchmarks use it: the settings loaded from
// the sample kelmora.ini in a fresh working directory, TF_Menu created and
// shown on the offscreen platform, exactly as the program does after its
// splash time. Nothing of the program is replaced or switched.

#include <memory>

#include "temporary_working_directory.h"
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
    ShownMainWindow(const ShownMainWindow&) = delete;
    ShownMainWindow& operator=(const ShownMainWindow&) = delete;

    TF_Menu& Form() { return *form_; }

    // Lets events run until the list's viewport has been painted once more.
    void WaitForListPaint();

  private:
    // Declared first, so it outlives the window and then puts the previous
    // working directory back.
    test_support::TemporaryWorkingDirectory workingDirectory_;
    std::unique_ptr<TF_Menu> form_;
};

}  // namespace bench

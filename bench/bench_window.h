#pragma once

// The main window as the window benchmarks use it: the settings loaded from
// the sample kelmora.ini in a fresh working directory, TF_Menu created and
// shown on the offscreen platform, exactly as the program does after its
// splash time. Nothing of the program is replaced or switched.

#include <QString>
#include <memory>
#include <string>

#include "bench_support.h"
#include "main_window/u_menu.h"
#include "main_window_session.h"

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

    TF_Menu& Form() { return session_.Form(); }

    // Lets events run until the list's viewport has been painted once more.
    void WaitForListPaint();

  private:
    test_support::MainWindowSession session_;
};

// The whole search as the window runs it (TF_Menu::SucheStarten). It ends
// with the signal tone, a fixed wait of 250 ms; the search is timed up to the
// separator line it appends right before the status line and the tone (seen
// as the list model's last row insertion), and, apart, with the tone.
class WindowSearch {
  public:
    explicit WindowSearch(ShownMainWindow& window);

    // One search from a cleared list, as Löschen and then Start would run it.
    void Run(const std::string& dir, const QString& mask, Rounds& search, Rounds& withTone);

    // Processor time of the window's own thread in the last Run, up to the
    // separator line, in ms.
    double LastThreadCpu() const { return lastThreadCpu_; }

  private:
    ShownMainWindow& window_;
    TF_Menu& form_;
    Clock::time_point lastInsertion_;
    double lastInsertionCpu_ = 0;
    double lastInsertionThreadCpu_ = 0;
    double lastThreadCpu_ = 0;
};

}  // namespace bench

#pragma once

// The main window as the program opens it after its splash time, run in a
// fresh working directory that holds the settings file, and driven as a user
// drives it. The window tests, the window benchmarks and the screenshot tools
// share it, so it uses no GoogleTest: each caller reports a failed step its
// own way.
//
//   MainWindowSession window(SampleIni("", "", "3000", "ENG"), QSize(1366, 768));
//   if (!window.ReadSettings() || !window.ShowWindow()) return 1;
//   window.StartSearch(directory, QStringLiteral("*.txt"));
//   const QStringList lines = window.Lines();

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <memory>

#include "temporary_working_directory.h"

class QAbstractButton;
class ResultListBox;
class TF_Menu;

namespace test_support {

// Creates the main window into `form` (a window held there before goes
// first), shows it and waits until it is the active window; false when it
// did not become active in time.
bool ShowMainWindow(std::unique_ptr<TF_Menu>& form);

class MainWindowSession {
  public:
    // kelmora.ini holds exactly `settings`; none is written when it is empty.
    // With a valid `screen` the settings and the window see a screen of that
    // size (toolkit::SetScreenSizeOverride) until the session ends.
    explicit MainWindowSession(const QByteArray& settings = SampleIni("", ""), QSize screen = {});
    ~MainWindowSession();
    MainWindowSession(const MainWindowSession&) = delete;
    MainWindowSession& operator=(const MainWindowSession&) = delete;

    // Reads the settings file as the program does at start (IniLesen); false
    // when it is missing or could not be read or rewritten.
    bool ReadSettings();
    // Creates the main window and shows it, without waiting for it (a
    // window held before goes first).
    void CreateWindow();
    // CreateWindow, then waits until the window is the active one; false
    // when it did not become active in time.
    bool ShowWindow();

    // Puts `directory` into its field and types `mask` into the mask field,
    // finished with Enter; both are then the current ones.
    void Enter(const QString& directory, const QString& mask);
    void Click(QAbstractButton* button);
    // Enter, then a click on Start; the click returns once the search has
    // ended, as the handler runs the whole walk with events let through.
    void StartSearch(const QString& directory, const QString& mask);

    TF_Menu& Form() const { return *form_; }
    ResultListBox& List() const;
    // The lines of the results list, in order.
    QStringList Lines() const;
    const TemporaryWorkingDirectory& WorkingDirectory() const { return cwd_; }

  protected:
    // The screen size given, set while it lives.
    class ScreenSizeOverride {
      public:
        explicit ScreenSizeOverride(QSize size);
        ~ScreenSizeOverride();
        ScreenSizeOverride(const ScreenSizeOverride&) = delete;
        ScreenSizeOverride& operator=(const ScreenSizeOverride&) = delete;

      private:
        bool set_;
    };

    // Declared first, so it outlives the window and then puts the previous
    // working directory back.
    TemporaryWorkingDirectory cwd_;
    // Before the window, which may ask for the screen until it is gone.
    ScreenSizeOverride screen_;
    std::unique_ptr<TF_Menu> form_;
};

}  // namespace test_support

#pragma once

// The operations the windows need from the widget toolkit, one call each, over
// Qt Widgets. Window lifecycle lives in tform.h, the application object (with
// the backstop for exceptions that escape an event handler) in
// kelmora_application.h.

#include <QRect>
#include <QSize>
#include <QString>
#include <functional>

class QMessageBox;

namespace toolkit {

// Lets every queued event run, then returns without waiting.
void ProcessMessages();

// True once the application has been asked to end: by Terminate(), or by a
// quit request that reached the KelmoraApplication (last window closed,
// session end, QCoreApplication::quit()).
bool Terminated();

// Asks the application to end: Terminated() becomes true and every running
// event loop returns (QCoreApplication::exit), so modal windows come back from
// ShowModal and the main loop ends with `exitCode`. Called before the main loop
// runs, KelmoraApplication::exec() returns `exitCode` without starting it.
void Terminate(int exitCode = 0);

// The code Terminate() was given; 0 while not terminated.
int TerminateExitCode();

// The application title, the caption of message boxes. It is never added to
// a window's own title: every window shows exactly the title it sets.
void SetApplicationTitle(const QString& title);
QString ApplicationTitle();

// Qt's own texts (the buttons and labels of the directory chooser and of
// message boxes) from the translation `name` in Qt's translations folder
// ("qtbase_de"); Qt's English for an empty name or one that is not there.
// Replaces the choice made before.
void SetQtTranslation(const QString& name);

// Plain message box: the application title as caption, no icon, one OK
// button, plain text. CR, LF, CR LF and LF CR each become one line break.
// Returns when dismissed.
void MessageBox(const QString& text);

// Size of the primary screen in pixels. Tests may pin it.
QSize ScreenSize();
void SetScreenSizeOverride(QSize size);  // an invalid size removes the override

// The part of the primary screen that windows may cover (the screen without
// its panels and docks), in pixels. With the screen size pinned: all of the
// pinned screen.
QRect AvailableGeometry();

// Nearest integer, a half going to the even neighbour (357.5 -> 358, 358.5 -> 358).
int RoundHalfEven(double value);

// The report of unhandled errors: a dialog with the error text and two
// buttons, "Continue" (QMessageBox::Ok, also Escape) and "End program"
// (QMessageBox::Abort). Ending calls Terminate(kUnhandledErrorExitCode): the
// event loops unwind normally and destructors run. The code ends the loop
// that is running; the program itself then ends through its main window's
// close, with status 0 like every other end of the program.
inline constexpr int kUnhandledErrorExitCode = 1;
void ShowUnhandledError(const QString& text);

// Runs `handler`; an exception that escapes it goes to ShowUnhandledError and
// the handler ends there. What it had done so far stays.
void RunGuarded(const std::function<void()>& handler);

// --- Seams for tests ---------------------------------------------------------

enum class DialogKind { Message, UnhandledError };

// Called with every message box and error dialog after it is fully built and
// right before it runs modally. The box is the real one: the hook may read its
// caption, text, icon and buttons, and dismiss it from inside its loop, e.g.
//   QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::Ok)->click(); });
// tests/support/windows/message_box_catcher.h wraps this. Returns the previous hook;
// an empty hook removes it.
using DialogHook = std::function<void(QMessageBox& box, DialogKind kind)>;
DialogHook SetDialogHook(DialogHook hook);

// Undoes Terminate() (and a quit request) so that the next test starts with a
// live application. Must be called outside any event loop.
void ResetTerminationForTests();

}  // namespace toolkit

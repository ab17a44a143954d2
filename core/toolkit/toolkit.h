#pragma once

// The operations the windows need from the widget toolkit, one call each, over
// Qt Widgets. Window lifecycle lives in tform.h.

#include <QSize>
#include <QString>

#include <exception>
#include <functional>

namespace toolkit {

// Lets every queued event run, then returns without waiting.
void ProcessMessages();

// True once the application has been asked to end.
bool Terminated();

// Asks the application to end: Terminated() becomes true and the event loops
// return.
void Terminate(int exitCode = 0);

// Plain message box: the application title as caption, no icon, one OK
// button. CR, LF, CR LF and LF CR each become one line break. Returns when
// dismissed.
void MessageBox(const QString& text);

// Size of the primary screen in pixels. Tests may pin it.
QSize ScreenSize();
void SetScreenSizeOverride(QSize size);  // an invalid size removes the override

// The program's task-bar entry. This desktop has nothing that stands for it,
// so the last command is only recorded, for tests to read.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOW = 5;
void ShowWindow(int command);
int LastShowWindowCommand();  // -1 before the first call

// Nearest integer, a half going to the even neighbour (357.5 -> 358, 358.5 -> 358).
int RoundHalfEven(double value);

// The report of unhandled errors: a dialog with the error text and the choice
// to continue or to end the program.
void ShowUnhandledError(const QString& text);

// Runs `handler`; an exception that escapes it goes to ShowUnhandledError and
// the handler ends there. What it had done so far stays.
void RunGuarded(const std::function<void()>& handler);

}  // namespace toolkit

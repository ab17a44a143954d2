#pragma once

// SIGTERM, SIGINT and SIGHUP end the program through its event loop instead
// of killing it where it stands. The signal handler only writes the signal's
// number into a socket pair; a notifier on the user-interface thread then
// sets the running search's stop flag and asks the application to end
// (toolkit::Terminate). A rewrite of the settings file that the signal
// interrupted runs to its end first, every window and file is released on
// the normal way out, and no temporary file is left. A second of these
// signals takes its default action at once, for a program stuck in a system
// call. A signal ignored when the program starts (nohup) stays ignored.

#include <QObject>
#include <memory>

class QSocketNotifier;

class TerminationSignal : public QObject {
  public:
    // Needs the application object; one instance at a time. `abbruch` is the
    // stop flag of the search and must outlive the instance.
    explicit TerminationSignal(bool& abbruch);
    ~TerminationSignal() override;
    TerminationSignal(const TerminationSignal&) = delete;
    TerminationSignal& operator=(const TerminationSignal&) = delete;

    // 128 plus the number of the signal that ended the program, as shells
    // report a death by that signal; `normal` when none did.
    int ExitCode(int normal) const;

  private:
    // "Arrived": a signal has come through the pipe; stops the search and
    // ends the program.
    void Arrived();

    bool& abbruch_;
    int readEnd_ = -1;
    int signal_ = 0;
    std::unique_ptr<QSocketNotifier> notifier_;
};

/*
 * Carries asynchronous signals over into ordinary Qt code. The constructor opens a socket pair and
 * only then installs Handler; Handler sends one byte and puts the default actions back; Arrived,
 * run by the notifier from the event loop, records the signal, raises the stop flag and
 * terminates. ExitCode derives the exit status from that record.
 */
#include "termination_signal.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

#include "toolkit.h"

namespace {

constexpr std::array kSignals = {SIGTERM, SIGINT, SIGHUP};

// The writing end for the handler; -1 while no TerminationSignal lives.
volatile sig_atomic_t writeEnd = -1;

void DefaultAction() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int number : kSignals) {
        struct sigaction previous {};
        // An ignored signal stays ignored; only ours go back to the default.
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(number, &standard, nullptr);
        }
    }
}

// Async-signal-safe only: write, sigaction, errno.
void Handler(int number) {
    // The interrupted code may be about to read errno, which write and sigaction can change.
    const int savedErrno = errno;
    const auto byte = static_cast<unsigned char>(number);
    (void)!::write(writeEnd, &byte, 1);
    DefaultAction();
    errno = savedErrno;
}

}  // namespace

TerminationSignal::TerminationSignal(bool& abbruch) : abbruch_(abbruch) {
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pair) != 0) return;
    readEnd_ = pair[0];
    writeEnd = pair[1];
    notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &TerminationSignal::Arrived);

    struct sigaction action {};
    action.sa_handler = Handler;
    sigemptyset(&action.sa_mask);
    // Blocks all three while Handler runs, so a second signal is delivered only after
    // DefaultAction has put the default back.
    for (const int number : kSignals) sigaddset(&action.sa_mask, number);
    // Interrupted system calls (a write of the settings file) carry on.
    action.sa_flags = SA_RESTART;
    for (const int number : kSignals) {
        struct sigaction previous {};
        if (::sigaction(number, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        ::sigaction(number, &action, nullptr);
    }
}

TerminationSignal::~TerminationSignal() {
    DefaultAction();
    // The notifier goes before the descriptor it watches is closed.
    notifier_.reset();
    if (readEnd_ >= 0) {
        ::close(writeEnd);
        ::close(readEnd_);
        writeEnd = -1;
    }
}

int TerminationSignal::ExitCode(int normal) const { return signal_ != 0 ? 128 + signal_ : normal; }

void TerminationSignal::Arrived() {
    unsigned char byte = 0;
    while (::read(readEnd_, &byte, 1) == 1) {
        // The first signal decides the exit code: after SIGTERM (15) it stays 143, whatever bytes
        // follow.
        if (signal_ == 0) signal_ = byte;
    }
    if (signal_ == 0) return;
    abbruch_ = true;
    toolkit::Terminate(ExitCode(0));
}

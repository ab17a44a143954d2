/*
 * Turns the first SIGTERM, SIGINT or SIGHUP into an orderly end through Qt's event loop. The
 * handler writes the signal's number into a socket pair and restores the default actions; the
 * notifier then wakes Angekommen, which sets the stop flag and calls Terminate. The handler finds
 * the writing end through one global, so two instances must not live at once.
 */
#include "signal_ende.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

#include "toolkit.h"

namespace {

constexpr std::array kSignale = {SIGTERM, SIGINT, SIGHUP};

// The writing end for the handler; -1 while no SignalEnde lives.
volatile sig_atomic_t schreibEnde = -1;

void StandardAktion() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (const int nummer : kSignale) {
        struct sigaction bisher {};
        // An ignored signal stays ignored; only ours go back to the default.
        if (::sigaction(nummer, nullptr, &bisher) == 0 && bisher.sa_handler != SIG_IGN) {
            ::sigaction(nummer, &standard, nullptr);
        }
    }
}

// Async-signal-safe only: write, sigaction, errno.
void Handler(int nummer) {
    const int gesichert = errno;
    const auto byte = static_cast<unsigned char>(nummer);
    (void)!::write(schreibEnde, &byte, 1);
    StandardAktion();
    errno = gesichert;
}

}  // namespace

SignalEnde::SignalEnde(bool& abbruch) : abbruch_(abbruch) {
    int paar[2];
    // Non-blocking, so the handler's write cannot hang and the read loop in Angekommen ends once
    // the pair is empty. On failure no handler is installed and the signals keep their present
    // actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, paar) != 0) return;
    lesen_ = paar[0];
    schreibEnde = paar[1];
    notifier_ = std::make_unique<QSocketNotifier>(lesen_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SignalEnde::Angekommen);

    struct sigaction aktion {};
    aktion.sa_handler = Handler;
    sigemptyset(&aktion.sa_mask);
    for (const int nummer : kSignale) sigaddset(&aktion.sa_mask, nummer);
    // Interrupted system calls (a write of the settings file) carry on.
    aktion.sa_flags = SA_RESTART;
    for (const int nummer : kSignale) {
        struct sigaction bisher {};
        if (::sigaction(nummer, nullptr, &bisher) == 0 && bisher.sa_handler == SIG_IGN) continue;
        ::sigaction(nummer, &aktion, nullptr);
    }
}

SignalEnde::~SignalEnde() {
    // Comes first, so that no handler can write to a descriptor closed below.
    StandardAktion();
    notifier_.reset();
    if (lesen_ >= 0) {
        ::close(schreibEnde);
        ::close(lesen_);
        schreibEnde = -1;
    }
}

// SIGINT is 2 and so gives 130; without a signal `normal` passes through.
int SignalEnde::ExitCode(int normal) const { return signal_ != 0 ? 128 + signal_ : normal; }

void SignalEnde::Angekommen() {
    unsigned char byte = 0;
    while (::read(lesen_, &byte, 1) == 1) {
        if (signal_ == 0) signal_ = byte;
    }
    if (signal_ == 0) return;
    abbruch_ = true;
    toolkit::Terminate(ExitCode(0));
}

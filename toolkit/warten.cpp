#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "toolkit.h"
#include "toolkit_routines.h"

namespace {

// QTimer counts in int milliseconds; longer waits take several rounds.
constexpr std::uint64_t kLongestRoundMs = 3'600'000;

// The system's millisecond clock since start: monotonic and 64 bits wide, so
// it neither jumps with the wall clock nor wraps after 49.7 days.
std::uint64_t MillisecondsSinceStart() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// Waits inside an event loop rather than spinning: events run as they arrive
// and the processor sleeps in between. Terminate() and Qt's quit both end
// every running event loop, which ends the wait early.
bool Warten(std::uint32_t millisekunden) {
    if (millisekunden == 0) return true;
    const std::uint64_t end = MillisecondsSinceStart() + millisekunden;
    for (;;) {
        const std::uint64_t now = MillisecondsSinceStart();
        if (now >= end || toolkit::Terminated()) return true;
        QEventLoop loop;
        bool timeUp = false;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
            timeUp = true;
            loop.quit();
        });
        timer.start(std::chrono::milliseconds(std::min(end - now, kLongestRoundMs)));
        loop.exec();
        // Anything else that ends the loop is the application ending.
        if (!timeUp) return true;
    }
}

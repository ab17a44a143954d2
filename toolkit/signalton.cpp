#include <QApplication>
#include <QTimer>
#include <chrono>

#include "platform/tone_output.h"
#include "toolkit_routines.h"

namespace {

// Often enough that a device buffer smaller than the tone never runs dry.
constexpr std::chrono::milliseconds kFeedInterval{10};

}  // namespace

// The device is opened anew for every tone, so one that was missing or busy
// is tried again next time, and none is held between tones.
void Signalton(std::uint16_t frequenz, std::uint32_t dauer) {
    tone_output::ToneOutput tone;
    if (!tone.Start(frequenz, dauer)) {
        QApplication::beep();
        Warten(dauer);
        return;
    }
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, &feeder, [&] {
        if (!tone.Feed()) feeder.stop();
    });
    feeder.start(kFeedInterval);
    Warten(dauer);
    tone.Stop();
}

#include "tone_ways.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/event_tone.h"
#include "platform/tone_output.h"
#include "toolkit.h"
#include "toolkit_routines.h"

namespace {

using Clock = std::chrono::steady_clock;

// Often enough that a device buffer smaller than the tone never runs dry.
constexpr std::chrono::milliseconds kFeedInterval{10};
// How often the wait for the server's first answer looks at it.
constexpr std::uint32_t kAnswerPollMs = 5;

std::uint32_t MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
}

// The server plays the tone's end a little after the time is up; the last
// tone is kept until the next one so that its end is heard, not cut off.
std::shared_ptr<event_tone::EventTone>& LastServerTone() {
    static std::shared_ptr<event_tone::EventTone> last;
    return last;
}

// The device is opened anew for every tone, so one that was missing or busy
// is tried again next time, and none is held between tones.
ToneWay SoundOnDevice(std::uint16_t frequency, std::uint32_t durationMs, const char* device) {
    tone_output::ToneOutput tone;
    if (!tone.Start(frequency, durationMs, device)) {
        QApplication::beep();
        Warten(durationMs);
        return ToneWay::Bell;
    }
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, &feeder, [&] {
        if (!tone.Feed()) feeder.stop();
    });
    feeder.start(kFeedInterval);
    Warten(durationMs);
    tone.Stop();
    return ToneWay::Device;
}

}  // namespace

ToneWay SoundTone(std::uint16_t frequency, std::uint32_t durationMs, const char* device) {
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(durationMs);
    auto tone = std::make_shared<event_tone::EventTone>(frequency, durationMs);
    while (tone->CurrentState() == event_tone::State::Connecting && Clock::now() < end &&
           !toolkit::Terminated()) {
        Warten(std::min(kAnswerPollMs, MillisecondsUntil(end)));
    }
    switch (tone->CurrentState()) {
        case event_tone::State::Playing:
        case event_tone::State::Finished:
            LastServerTone() = tone;
            Warten(MillisecondsUntil(end));
            return ToneWay::SoundServer;
        case event_tone::State::Unavailable:
            return SoundOnDevice(frequency, MillisecondsUntil(end), device);
        case event_tone::State::Connecting:
            break;
    }
    // A tone that comes late belongs to nothing the user sees any more.
    tone.reset();
    QApplication::beep();
    Warten(MillisecondsUntil(end));
    return ToneWay::Bell;
}

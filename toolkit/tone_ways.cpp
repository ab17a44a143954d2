#include "tone_ways.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <memory>

#include "platform/event_sound_switch.h"
#include "platform/event_tone.h"
#include "platform/tone_output.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "xsettings_event_sounds.h"

namespace {

using Clock = std::chrono::steady_clock;
using event_tone::State;

// Often enough that a device buffer smaller than the tone never runs dry.
constexpr std::chrono::milliseconds kFeedInterval{10};
// How often the waits for the server look at the tone.
constexpr std::uint32_t kPollMs = 5;
// How long beyond the tone's own length a server that has taken the stream
// may take to play it out (its buffer, the sink's latency).
constexpr std::chrono::seconds kDrainPatience{1};
// How long the X server gets to tell the desktop's switch; it answers in
// well under a millisecond unless it hangs, and then the tone plays.
constexpr std::chrono::milliseconds kSwitchPatience{50};

std::uint32_t MillisecondsUntil(Clock::time_point end) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<std::uint32_t>(left.count()) : 0;
}

// Waits with events running while the tone is in `state`, at most until `end`.
void WaitWhile(const event_tone::EventTone& tone, State state, Clock::time_point end) {
    while (tone.CurrentState() == state && Clock::now() < end && !toolkit::Terminated()) {
        Warten(std::min(kPollMs, MillisecondsUntil(end)));
    }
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
    const std::chrono::milliseconds duration(durationMs);
    const Clock::time_point end = Clock::now() + duration;
    // GNOME's switch is read by the tone's helper; this one here.
    if (!XSettingsEventSounds(std::min(end, Clock::now() + kSwitchPatience)).value_or(true)) {
        Warten(MillisecondsUntil(end));
        return ToneWay::SwitchedOff;
    }
    auto tone = std::make_unique<event_tone::EventTone>(frequency, durationMs);
    WaitWhile(*tone, State::Connecting, end);
    switch (tone->CurrentState()) {
        case State::Playing:
        case State::Finished:
            // The server took the stream just now: the tone sounds from
            // here, and has been heard when the server has drained it.
            WaitWhile(*tone, State::Playing, Clock::now() + duration + kDrainPatience);
            Warten(MillisecondsUntil(end));
            return ToneWay::SoundServer;
        case State::Unavailable:
            return SoundOnDevice(frequency, MillisecondsUntil(end), device);
        case State::SwitchedOff:
            Warten(MillisecondsUntil(end));
            return ToneWay::SwitchedOff;
        case State::ServerStuck:
            // No helper read the switch; the one that waits has readied GLib.
            if (!event_sound_switch::GnomeEventSoundsOn()) {
                Warten(MillisecondsUntil(end));
                return ToneWay::SwitchedOff;
            }
            break;
        case State::Connecting:
            break;
    }
    // A tone that comes late belongs to nothing the user sees any more; its
    // helper is left to end by itself.
    tone.reset();
    QApplication::beep();
    Warten(MillisecondsUntil(end));
    return ToneWay::Bell;
}

#pragma once

// Plays a sine tone as an event sound through the desktop's sound server
// (PulseAudio, or PipeWire through its PulseAudio service), with the media
// role "event", so that the desktop's volume and mute for system sounds
// apply. Everything that talks to the server runs on a helper thread of the
// object's own: a server that is slow or does not answer never holds the
// caller, and destroying the object ends the helper at once, whatever the
// server does.

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

struct pa_mainloop;

namespace event_tone {

enum class State {
    Connecting,   // no answer from the server yet
    Playing,      // the server took the stream; the tone sounds
    Finished,     // the whole tone has been played
    Unavailable,  // no server, or it refused the stream: use another way
};

class EventTone {
  public:
    // Starts the tone on the helper thread and returns at once.
    EventTone(std::uint16_t frequency, std::uint32_t durationMs);
    // Cuts the tone off if it still sounds and ends the helper.
    ~EventTone();
    EventTone(const EventTone&) = delete;
    EventTone& operator=(const EventTone&) = delete;

    State CurrentState() const { return state_.load(std::memory_order_acquire); }

  private:
    void Run(std::uint16_t frequency, std::uint32_t durationMs);

    struct LoopFree {
        void operator()(pa_mainloop* loop) const;
    };

    std::atomic<State> state_{State::Connecting};
    std::atomic<bool> stopRequested_{false};
    // Run by the helper; this side only wakes it.
    std::unique_ptr<pa_mainloop, LoopFree> loop_;
    std::thread helper_;
};

}  // namespace event_tone

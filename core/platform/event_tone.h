#pragma once

// Plays a sine tone as an event sound through the desktop's sound server
// (PulseAudio, or PipeWire through its PulseAudio service), with the media
// role "event", so that the desktop's volume and mute for system sounds
// apply; not at all where GNOME has event sounds switched off (read by the
// helper, as GLib's first use takes a while). Everything that talks to the
// server runs on a helper thread of the tone's own, which the owner never
// joins: the server's name lookup and connection may wait on the network for
// as long as the resolver likes (the sound library's resolver thread is
// joined when the connection is torn down). Destroying the tone asks the
// helper to end and leaves it; a helper left before its tone was played is
// "stuck" until it ends, and while one is, no new tone tries the server, so
// at most one helper waits on it.

#include <atomic>
#include <cstdint>
#include <memory>

namespace event_tone {

enum class State {
    Connecting,   // no answer from the server yet
    Playing,      // the server took the stream; the tone sounds
    Finished,     // the whole tone has been played (the stream is drained)
    Unavailable,  // no server, or it refused the stream: use another way
    ServerStuck,  // an earlier tone's helper still waits on the server: it was
                  // not tried again; do not use a way that may lead to it
    SwitchedOff,  // GNOME's switch for event sounds is off: nothing is played
};

class EventTone {
  public:
    // Starts the tone on the helper thread and returns at once.
    EventTone(std::uint16_t frequency, std::uint32_t durationMs);
    // Asks the helper to cut the tone off and end, and leaves it to do so.
    ~EventTone();
    EventTone(const EventTone&) = delete;
    EventTone& operator=(const EventTone&) = delete;

    State CurrentState() const;

    // Helpers left before their tones were played that have not ended yet
    // (at most one).
    static int StuckHelpers();

    // What the tone and its helper share; the helper keeps it alive for as
    // long as it runs, so the tone may go first.
    struct Shared;

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace event_tone

#pragma once

// The ways the signal tone can sound, best first: as an event sound through
// the desktop's sound server (its system-sound volume and mute apply), on
// the sound device directly where no server runs, else the system bell. A
// desktop whose switch for event sounds is off gets silence of the tone's
// length.

#include <cstdint>

enum class ToneWay { SoundServer, Device, Bell, SwitchedOff };

// Sounds a tone of `frequency` Hz for `durationMs` ms the best way there is
// and returns once it has been heard, with events running meanwhile; `device`
// is the ALSA device of the second way. The server plays the tone later than
// this call by its connection time and its buffer: the call returns when the
// server has played it all (at most a second more than the tone's length
// after the server took it). A server that does not answer within the
// tone's time is given up for this tone and costs no more than that: the
// device might lead to the same server, so the bell sounds instead; and as
// long as the helper that waits on it has not ended, later tones do not try
// that server again.
ToneWay SoundTone(std::uint16_t frequency, std::uint32_t durationMs, const char* device);

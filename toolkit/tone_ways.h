#pragma once

// The ways the signal tone can sound, best first: as an event sound through
// the desktop's sound server (its system-sound volume and mute apply), on
// the sound device directly where no server runs, else the system bell.

#include <cstdint>

enum class ToneWay { SoundServer, Device, Bell };

// Sounds a tone of `frequency` Hz for `durationMs` ms the best way there is
// and returns after that time with events running meanwhile; `device` is
// the ALSA device of the second way. A server that does not answer within
// the tone's time is given up for this tone and costs no more than that:
// the device might lead to the same server, so the bell sounds instead.
ToneWay SoundTone(std::uint16_t frequency, std::uint32_t durationMs, const char* device);

/*
 * Passes the tone to SoundTone, with the default device as fallback.
 */
#include "platform/tone_output.h"
#include "tone_ways.h"
#include "toolkit_routines.h"

void Signalton(std::uint16_t frequenz, std::uint32_t dauer) {
    SoundTone(frequenz, dauer, tone_output::kDefaultDevice);
}

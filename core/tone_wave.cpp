/*
 * Computes a sine tone frame by frame, with next_ carrying the position from one Fill to the next,
 * so consecutive buffers join without a jump.
 */
#include "tone_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// At 44100 Hz, 1000 ms give 44100 frames and a fade of 220. Half the total caps the fade, so the
// ramps of a very short tone do not overlap.
ToneWave::ToneWave(std::uint32_t frequency, std::uint32_t durationMs, std::uint32_t sampleRate)
    : frequency_(2ULL * frequency < sampleRate ? frequency : 0),
      sampleRate_(sampleRate),
      total_(static_cast<std::uint64_t>(durationMs) * sampleRate / 1000),
      fade_(std::min<std::uint64_t>(static_cast<std::uint64_t>(kFadeMs) * sampleRate / 1000,
                                    total_ / 2)) {}

std::size_t ToneWave::Fill(std::span<std::int16_t> out) {
    const auto count =
        static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), RemainingFrames()));
    for (std::size_t i = 0; i < count; ++i, ++next_) {
        double value = 0.0;
        if (frequency_ > 0) {
            // Whole cycles dropped in integers keep the phase exact however
            // far into a long tone the frame lies.
            const std::uint64_t phase = frequency_ * next_ % sampleRate_;
            value = std::sin(2.0 * std::numbers::pi * static_cast<double>(phase) / sampleRate_);
        }
        out[i] =
            static_cast<std::int16_t>(std::lround(value * Envelope(next_) * kAmplitude * 32767.0));
    }
    return count;
}

// Raised-cosine ramps at both ends, flat in between.
double ToneWave::Envelope(std::uint64_t frame) const {
    // Needs frame < total_, which Fill's count ensures; otherwise the unsigned subtraction would
    // wrap.
    const std::uint64_t fromEnd = total_ - 1 - frame;
    const std::uint64_t edge = std::min(frame, fromEnd);
    if (edge >= fade_) return 1.0;
    return 0.5 - 0.5 * std::cos(std::numbers::pi * static_cast<double>(edge) / fade_);
}

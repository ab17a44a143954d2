#pragma once

// The samples of a sine tone, produced piece by piece so that a tone of any
// length needs only a small buffer: mono, signed 16-bit. The first and last
// few milliseconds fade in and out, so the tone starts and stops without a
// click.

#include <cstddef>
#include <cstdint>
#include <span>

class ToneWave {
  public:
    // A tone at or above half the sample rate cannot be represented and is
    // silence of the same length; so is 0 Hz. A rate of 0 gives no frames.
    ToneWave(std::uint32_t frequency, std::uint32_t durationMs, std::uint32_t sampleRate);

    std::uint64_t TotalFrames() const { return total_; }
    std::uint64_t RemainingFrames() const { return total_ - next_; }

    // Writes the next samples into `out` and returns how many; 0 at the end.
    std::size_t Fill(std::span<std::int16_t> out);

    static constexpr double kAmplitude = 0.4;  // of full scale
    static constexpr std::uint32_t kFadeMs = 5;

  private:
    double Envelope(std::uint64_t frame) const;

    std::uint32_t frequency_;
    std::uint32_t sampleRate_;
    std::uint64_t total_;
    std::uint64_t fade_;
    std::uint64_t next_ = 0;
};

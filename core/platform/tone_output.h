#pragma once

// Plays a sine tone on the desktop's sound output. The tone is written to the
// device piece by piece from the user-interface thread (Feed), so nothing
// blocks and no thread is needed; the device is held only while a tone
// sounds and a failed or busy device is simply tried again at the next tone.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "tone_wave.h"

namespace tone_output {

inline constexpr char kDefaultDevice[] = "default";

class ToneOutput {
  public:
    ToneOutput();
    ~ToneOutput();
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    // Opens the playback device (without waiting for a busy one) and starts
    // a tone of `frequency` Hz lasting `durationMs`. False, with nothing held
    // open, when the device is missing, busy or refuses the format.
    bool Start(std::uint16_t frequency, std::uint32_t durationMs,
               const char* device = kDefaultDevice);

    // Hands the device as much of the rest of the tone as it takes now; true
    // while some of the tone is still to be written. Call it every few
    // milliseconds while the tone sounds.
    bool Feed();

    // Ends the tone at once, dropping what has not been heard, and releases
    // the device. Nothing happens when no tone sounds.
    void Stop();

    bool Playing() const { return device_ != nullptr; }
    unsigned SampleRate() const { return sampleRate_; }
    // Frames the device has taken so far.
    std::uint64_t FramesWritten() const { return framesWritten_; }

  private:
    struct Device;
    struct DeviceCloser {
        void operator()(Device* device) const;
    };

    std::unique_ptr<Device, DeviceCloser> device_;
    std::optional<ToneWave> wave_;
    unsigned sampleRate_ = 0;
    unsigned channels_ = 0;
    std::vector<std::int16_t> chunk_;  // interleaved frames not yet taken
    std::size_t chunkOffset_ = 0;      // in samples
    std::uint64_t framesWritten_ = 0;
};

}  // namespace tone_output

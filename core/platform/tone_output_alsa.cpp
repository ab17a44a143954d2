// The tone output over ALSA's "default" PCM, which on a desktop leads to
// PipeWire or PulseAudio and elsewhere to dmix or the card itself.

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "tone_output.h"

namespace tone_output {
namespace {

constexpr unsigned kPreferredRate = 48000;
constexpr unsigned kPeriodUs = 20000;
// The device buffer holds the whole of a short tone, so that a long-running
// event handler during the tone cannot starve it; longer tones are fed.
constexpr unsigned kMinBufferUs = 100000;
constexpr unsigned kMaxBufferUs = 1000000;
constexpr std::size_t kMaxChunkFrames = 8192;
// A device that takes everything at once (the null device, a stuck one) must
// not keep one Feed writing a tone of hours.
constexpr int kMaxWritesPerFeed = 8;

// ALSA reports every failure on stderr by default; a missing or busy device
// is an expected state here and falls back to the system bell quietly.
void SilentErrorHandler(const char*, int, const char*, int, const char*, ...) {}

void SilenceAlsaErrors() {
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(&SilentErrorHandler); });
}

bool SetHardwareParams(snd_pcm_t* pcm, std::uint32_t durationMs, unsigned& rate,
                       unsigned& channels) {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    if (snd_pcm_hw_params_any(pcm, hw) < 0) return false;
    if (snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0) return false;
    if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0) return false;
    channels = 1;
    if (snd_pcm_hw_params_set_channels_near(pcm, hw, &channels) < 0 || channels == 0) return false;
    rate = kPreferredRate;
    if (snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr) < 0 || rate == 0) return false;
    const std::uint64_t wantedUs = static_cast<std::uint64_t>(durationMs) * 1000 + 50000;
    unsigned bufferUs =
        static_cast<unsigned>(std::clamp<std::uint64_t>(wantedUs, kMinBufferUs, kMaxBufferUs));
    unsigned periodUs = kPeriodUs;
    // Near values are wishes; whatever the device grants works.
    snd_pcm_hw_params_set_buffer_time_near(pcm, hw, &bufferUs, nullptr);
    snd_pcm_hw_params_set_period_time_near(pcm, hw, &periodUs, nullptr);
    return snd_pcm_hw_params(pcm, hw) >= 0;
}

// Playback starts with the first frame written instead of when the buffer
// is full, which a tone shorter than the buffer would never reach.
bool SetSoftwareParams(snd_pcm_t* pcm) {
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    if (snd_pcm_sw_params_current(pcm, sw) < 0) return false;
    if (snd_pcm_sw_params_set_start_threshold(pcm, sw, 1) < 0) return false;
    return snd_pcm_sw_params(pcm, sw) >= 0;
}

}  // namespace

struct ToneOutput::Device {
    snd_pcm_t* pcm = nullptr;
};

void ToneOutput::DeviceCloser::operator()(Device* device) const {
    snd_pcm_drop(device->pcm);
    snd_pcm_close(device->pcm);
    delete device;
}

ToneOutput::ToneOutput() = default;

ToneOutput::~ToneOutput() { Stop(); }

bool ToneOutput::Start(std::uint16_t frequency, std::uint32_t durationMs, const char* device) {
    Stop();
    SilenceAlsaErrors();
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    std::unique_ptr<Device, DeviceCloser> opened(new Device{pcm});
    unsigned rate = 0;
    unsigned channels = 0;
    if (!SetHardwareParams(pcm, durationMs, rate, channels) || !SetSoftwareParams(pcm)) {
        return false;
    }
    device_ = std::move(opened);
    sampleRate_ = rate;
    channels_ = channels;
    wave_.emplace(frequency, durationMs, rate);
    chunk_.clear();
    chunkOffset_ = 0;
    framesWritten_ = 0;
    Feed();
    return device_ != nullptr;
}

bool ToneOutput::Feed() {
    if (!device_) return false;
    snd_pcm_t* pcm = device_->pcm;
    for (int round = 0; round < kMaxWritesPerFeed; ++round) {
        if (chunkOffset_ == chunk_.size()) {
            if (wave_->RemainingFrames() == 0) return false;
            snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
            if (room < 0) {
                if (snd_pcm_recover(pcm, static_cast<int>(room), 1) < 0) {
                    Stop();
                    return false;
                }
                room = snd_pcm_avail_update(pcm);
            }
            if (room <= 0) return true;
            std::vector<std::int16_t> mono(
                std::min<std::size_t>(static_cast<std::size_t>(room), kMaxChunkFrames));
            mono.resize(wave_->Fill(mono));
            chunk_.resize(mono.size() * channels_);
            for (std::size_t frame = 0; frame < mono.size(); ++frame) {
                std::fill_n(chunk_.begin() + static_cast<std::ptrdiff_t>(frame * channels_),
                            channels_, mono[frame]);
            }
            chunkOffset_ = 0;
        }
        const auto frames =
            static_cast<snd_pcm_uframes_t>((chunk_.size() - chunkOffset_) / channels_);
        const snd_pcm_sframes_t written = snd_pcm_writei(pcm, chunk_.data() + chunkOffset_, frames);
        if (written == -EAGAIN) return true;
        if (written < 0) {
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0) {
                Stop();
                return false;
            }
            continue;
        }
        chunkOffset_ += static_cast<std::size_t>(written) * channels_;
        framesWritten_ += static_cast<std::uint64_t>(written);
        if (static_cast<snd_pcm_uframes_t>(written) < frames) return true;
    }
    return chunkOffset_ < chunk_.size() || wave_->RemainingFrames() > 0;
}

void ToneOutput::Stop() {
    device_.reset();
    wave_.reset();
    chunk_.clear();
    chunkOffset_ = 0;
}

}  // namespace tone_output

// The event tone over the PulseAudio client library, which PipeWire's
// PulseAudio service answers as well. The helper thread runs a main loop of
// its own and does everything through callbacks, so it only ever waits in
// poll(), which the owner can wake.

#include <pulse/context.h>
#include <pulse/mainloop.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>

#include "event_sound_switch.h"
#include "event_tone.h"
#include "tone_wave.h"

namespace event_tone {
namespace {

constexpr std::uint32_t kSampleRate = 48000;
// A small target buffer lets the tone start as soon as the stream stands.
constexpr pa_usec_t kBufferUs = 100'000;
// Time the server gets beyond the tone itself to connect and drain; a server
// that takes longer is left.
constexpr std::chrono::seconds kGrace{3};

struct ProplistFree {
    void operator()(pa_proplist* list) const { pa_proplist_free(list); }
};
struct ContextClose {
    void operator()(pa_context* context) const {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
};
struct StreamClose {
    void operator()(pa_stream* stream) const {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
    }
};
using Proplist = std::unique_ptr<pa_proplist, ProplistFree>;

// What the callbacks share; lives on the helper's stack for one tone.
struct Session {
    std::atomic<State>& state;
    ToneWave wave;
    std::unique_ptr<pa_context, ContextClose> context;
    std::unique_ptr<pa_stream, StreamClose> stream;
    bool draining = false;
    bool done = false;

    void Give(State reached) {
        state.store(reached, std::memory_order_release);
        if (reached != State::Playing) done = true;
    }
    // A failure before the tone sounded sends the caller to another way;
    // one while it sounds only ends it. The first outcome stands.
    void Fail() {
        if (done) return;
        Give(state.load(std::memory_order_acquire) == State::Connecting ? State::Unavailable
                                                                        : State::Finished);
    }
};

void OnDrained(pa_stream*, int, void* data) { static_cast<Session*>(data)->Give(State::Finished); }

void OnWritable(pa_stream* stream, std::size_t bytes, void* data) {
    auto& session = *static_cast<Session*>(data);
    if (session.draining) return;
    while (bytes >= sizeof(std::int16_t) && session.wave.RemainingFrames() > 0) {
        void* buffer = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &buffer, &size) < 0 || size < sizeof(std::int16_t)) {
            session.Fail();
            return;
        }
        const std::size_t frames = session.wave.Fill(
            std::span(static_cast<std::int16_t*>(buffer), size / sizeof(std::int16_t)));
        if (pa_stream_write(stream, buffer, frames * sizeof(std::int16_t), nullptr, 0,
                            PA_SEEK_RELATIVE) < 0) {
            session.Fail();
            return;
        }
        bytes -= std::min(bytes, frames * sizeof(std::int16_t));
    }
    if (session.wave.RemainingFrames() == 0) {
        session.draining = true;
        pa_operation* drain = pa_stream_drain(stream, &OnDrained, data);
        if (drain == nullptr) {
            session.Give(State::Finished);
            return;
        }
        pa_operation_unref(drain);
    }
}

void OnStreamState(pa_stream* stream, void* data) {
    auto& session = *static_cast<Session*>(data);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            session.Give(State::Playing);
            // A tone of no length has nothing to wait for.
            OnWritable(stream, pa_stream_writable_size(stream), data);
            break;
        case PA_STREAM_FAILED:
        case PA_STREAM_TERMINATED:
            session.Fail();
            break;
        default:
            break;
    }
}

void StartStream(Session& session) {
    const pa_sample_spec format{PA_SAMPLE_S16NE, kSampleRate, 1};
    Proplist props(pa_proplist_new());
    pa_proplist_sets(props.get(), PA_PROP_MEDIA_ROLE, "event");
    pa_proplist_sets(props.get(), PA_PROP_MEDIA_NAME, "Signal tone");
    session.stream.reset(pa_stream_new_with_proplist(session.context.get(), "Signal tone", &format,
                                                     nullptr, props.get()));
    if (!session.stream) {
        session.Fail();
        return;
    }
    pa_stream* stream = session.stream.get();
    pa_stream_set_state_callback(stream, &OnStreamState, &session);
    pa_stream_set_write_callback(stream, &OnWritable, &session);
    const auto target = static_cast<std::uint32_t>(pa_usec_to_bytes(kBufferUs, &format));
    const pa_buffer_attr buffer{static_cast<std::uint32_t>(-1), target,
                                static_cast<std::uint32_t>(-1), static_cast<std::uint32_t>(-1),
                                static_cast<std::uint32_t>(-1)};
    if (pa_stream_connect_playback(stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr,
                                   nullptr) < 0) {
        session.Fail();
    }
}

void OnContextState(pa_context* context, void* data) {
    auto& session = *static_cast<Session*>(data);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            StartStream(session);
            break;
        case PA_CONTEXT_FAILED:
        case PA_CONTEXT_TERMINATED:
            session.Fail();
            break;
        default:
            break;
    }
}

struct LoopFree {
    void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};

// Helpers whose tone was destroyed before they ended.
std::atomic<int> stuckHelpers{0};

}  // namespace

struct EventTone::Shared {
    std::atomic<State> state{State::Connecting};
    std::atomic<bool> stopRequested{false};
    // Set before the helper starts; run by the helper, only woken by the tone.
    std::unique_ptr<pa_mainloop, LoopFree> loop;
    // Orders the tone's leaving against the helper's end, so that a helper
    // is counted as stuck exactly while it outlives its tone.
    std::mutex mutex;
    bool ended = true;  // no helper runs (any more)
    bool abandoned = false;
};

namespace {

void Run(EventTone::Shared& shared, std::uint16_t frequency, std::uint32_t durationMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(durationMs) + kGrace;
    if (!event_sound_switch::GnomeEventSoundsOn()) {
        shared.state.store(State::SwitchedOff, std::memory_order_release);
        return;
    }
    pa_mainloop* loop = shared.loop.get();
    Session session{shared.state, ToneWave(frequency, durationMs, kSampleRate), nullptr, nullptr};
    {
        Proplist props(pa_proplist_new());
        pa_proplist_sets(props.get(), PA_PROP_APPLICATION_NAME, "Kelmora");
        pa_proplist_sets(props.get(), PA_PROP_APPLICATION_ID, "org.example.Kelmora");
        pa_proplist_sets(props.get(), PA_PROP_APPLICATION_ICON_NAME, "org.example.Kelmora");
        session.context.reset(
            pa_context_new_with_proplist(pa_mainloop_get_api(loop), "Kelmora", props.get()));
    }
    if (!session.context) {
        session.Fail();
        return;
    }
    pa_context_set_state_callback(session.context.get(), &OnContextState, &session);
    // Never start a server of our own: a desktop without one uses the device.
    if (pa_context_connect(session.context.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        session.Fail();
        return;
    }
    while (!session.done && !shared.stopRequested) {
        const auto left =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        // In steps that fit poll()'s timeout however long the tone is.
        const auto step = std::min<std::chrono::microseconds>(left, std::chrono::seconds(1));
        if (pa_mainloop_prepare(loop, static_cast<int>(step.count())) < 0 ||
            pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0) {
            break;
        }
    }
    // Stopped, or the server took too long: nothing more will come of it.
    if (!session.done) session.Fail();
    // The callbacks must not outlive the session they point to.
    if (session.stream) {
        pa_stream_set_state_callback(session.stream.get(), nullptr, nullptr);
        pa_stream_set_write_callback(session.stream.get(), nullptr, nullptr);
    }
    pa_context_set_state_callback(session.context.get(), nullptr, nullptr);
    // Leaving, the session disconnects, which waits for the library's name
    // lookup to end: this may take as long as the resolver's timeouts.
}

void HelperEnded(EventTone::Shared& shared) {
    const std::lock_guard lock(shared.mutex);
    shared.ended = true;
    if (shared.abandoned) stuckHelpers.fetch_sub(1, std::memory_order_relaxed);
}

}  // namespace

EventTone::EventTone(std::uint16_t frequency, std::uint32_t durationMs)
    : shared_(std::make_shared<Shared>()) {
    if (stuckHelpers.load(std::memory_order_relaxed) > 0) {
        shared_->state = State::ServerStuck;
        return;
    }
    shared_->loop.reset(pa_mainloop_new());
    if (!shared_->loop) {
        shared_->state = State::Unavailable;
        return;
    }
    shared_->ended = false;
    try {
        std::thread([shared = shared_, frequency, durationMs] {
            Run(*shared, frequency, durationMs);
            HelperEnded(*shared);
        }).detach();
    } catch (const std::system_error&) {
        shared_->ended = true;
        shared_->state = State::Unavailable;
    }
}

EventTone::~EventTone() {
    shared_->stopRequested = true;
    const std::lock_guard lock(shared_->mutex);
    if (shared_->ended) return;
    pa_mainloop_wakeup(shared_->loop.get());
    // A helper whose tone has been played only lets go of a connection that
    // stands; any other may still wait on the network.
    if (shared_->state.load(std::memory_order_acquire) == State::Finished) return;
    shared_->abandoned = true;
    stuckHelpers.fetch_add(1, std::memory_order_relaxed);
}

State EventTone::CurrentState() const { return shared_->state.load(std::memory_order_acquire); }

int EventTone::StuckHelpers() { return stuckHelpers.load(std::memory_order_relaxed); }

}  // namespace event_tone

#include "file_details_gatherer.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

struct FileDetailsGatherer::Channel {
    std::mutex mutex;
    std::condition_variable answered;
    // Null once the gatherer is gone: nothing more is delivered.
    FileDetailsGatherer* owner = nullptr;
    std::uint64_t latest = 0;  // the request that counts; older ones are dropped
    bool pending = false;      // `latest` is neither returned nor delivered
    struct Request {
        std::uint64_t number;
        QByteArray line;
    };
    std::optional<Request> next;            // not yet taken by a helper
    std::optional<GatheredDetails> answer;  // of `latest`, not yet taken
    int helpers = 0;
};

namespace {

GatheredDetails GatherCatching(const QByteArray& line) {
    GatheredDetails gathered;
    try {
        gathered.details = GatherFileDetails(line);
    } catch (...) {
        gathered.error = std::current_exception();
    }
    return gathered;
}

}  // namespace

// Takes requests until none is left, then ends.
void FileDetailsGatherer::Serve(const std::shared_ptr<Channel>& channel) {
    std::unique_lock lock(channel->mutex);
    while (channel->next) {
        Channel::Request request = std::move(*channel->next);
        channel->next.reset();
        lock.unlock();
        GatheredDetails gathered = GatherCatching(request.line);
        lock.lock();
        if (request.number != channel->latest || !channel->pending) continue;
        channel->answer = std::move(gathered);
        channel->answered.notify_all();
        if (FileDetailsGatherer* owner = channel->owner) {
            // Posted under the lock: the owner cannot be destroyed meanwhile,
            // and its destruction drops what is still queued for it.
            QMetaObject::invokeMethod(
                owner, [owner] { owner->Deliver(); }, Qt::QueuedConnection);
        }
    }
    --channel->helpers;
}

FileDetailsGatherer::FileDetailsGatherer(std::function<void(GatheredDetails)> deliver,
                                         QObject* parent)
    : QObject(parent), channel_(std::make_shared<Channel>()), deliver_(std::move(deliver)) {
    channel_->owner = this;
}

FileDetailsGatherer::~FileDetailsGatherer() {
    const std::lock_guard lock(channel_->mutex);
    channel_->owner = nullptr;
    channel_->next.reset();
    channel_->pending = false;
}

std::optional<GatheredDetails> FileDetailsGatherer::Gather(const QByteArray& resultLine,
                                                           std::chrono::milliseconds patience) {
    Channel& channel = *channel_;
    std::unique_lock lock(channel.mutex);
    const std::uint64_t number = ++channel.latest;
    channel.pending = true;
    channel.answer.reset();
    channel.next = Channel::Request{number, resultLine};
    // Every helper may be waiting for a file that does not answer: a new one
    // takes the request, up to the bound.
    if (channel.helpers < kMaxHelpers) {
        try {
            std::thread([channel = channel_] { Serve(channel); }).detach();
            ++channel.helpers;
        } catch (const std::system_error&) {
            // No thread to be had: gathered here, as a last resort, unless a
            // helper will take it.
            if (channel.helpers == 0) {
                channel.next.reset();
                channel.pending = false;
                lock.unlock();
                return GatherCatching(resultLine);
            }
        }
    }
    channel.answered.wait_for(lock, patience, [&] { return channel.answer.has_value(); });
    if (!channel.answer) return std::nullopt;
    channel.pending = false;
    return std::exchange(channel.answer, std::nullopt);
}

void FileDetailsGatherer::Supersede() {
    const std::lock_guard lock(channel_->mutex);
    ++channel_->latest;
    channel_->next.reset();
    channel_->answer.reset();
    channel_->pending = false;
}

bool FileDetailsGatherer::Pending() const {
    const std::lock_guard lock(channel_->mutex);
    return channel_->pending;
}

void FileDetailsGatherer::Deliver() {
    std::optional<GatheredDetails> answer;
    {
        const std::lock_guard lock(channel_->mutex);
        if (!channel_->pending || !channel_->answer) return;
        channel_->pending = false;
        answer = std::exchange(channel_->answer, std::nullopt);
    }
    deliver_(std::move(*answer));
}

#pragma once

// Asking the file system from a detached thread, so that a path on a mount
// that does not answer (a hung network share) never holds the thread that
// asks: the thread is never joined, and a question still in the kernel keeps
// only its own small state alive, not the asker, nor the end of the process.

#include <QObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

namespace off_thread {

// Runs `question` on a detached thread and `answer` with its result on the
// thread of `context`: at once when the result is there within `patience`
// (a path that answers behaves as if asked here), else later, through the
// event loop, and not at all when `context` is destroyed first. Without a
// thread to be had, both run here at once.
template <class T>
void Ask(QObject* context, std::chrono::milliseconds patience, std::function<T()> question,
         std::function<void(T)> answer);

// Runs `question` on a detached thread and waits for its result at most
// `limit`; an answer later than 15 ms has `whileWaiting` run about every
// 10 ms meanwhile (one in time comes as if asked here); nothing when the limit
// passes first (the question goes on alone, its result is dropped). Without
// a thread to be had, nothing either.
template <class T>
std::optional<T> AskWithin(std::function<T()> question, std::chrono::milliseconds limit,
                           const std::function<void()>& whileWaiting);

// ---------------------------------------------------------------------------

namespace detail {

// Lives on the asker's side as a child of the context; its destruction tells
// the thread that nobody waits for the answer any more.
class Mailbox : public QObject {
  public:
    struct Line {
        std::mutex mutex;
        std::condition_variable answered;
        Mailbox* box = nullptr;
        bool askerWaits = true;  // the asker takes the result itself
    };
    explicit Mailbox(QObject* context) : QObject(context), line_(std::make_shared<Line>()) {
        line_->box = this;
    }
    ~Mailbox() override {
        const std::lock_guard lock(line_->mutex);
        line_->box = nullptr;
    }
    const std::shared_ptr<Line>& GetLine() const { return line_; }

  private:
    std::shared_ptr<Line> line_;
};

}  // namespace detail

template <class T>
void Ask(QObject* context, std::chrono::milliseconds patience, std::function<T()> question,
         std::function<void(T)> answer) {
    auto* box = new detail::Mailbox(context);
    const std::shared_ptr<detail::Mailbox::Line> line = box->GetLine();
    const auto result = std::make_shared<std::optional<T>>();  // guarded by line->mutex
    try {
        std::thread([line, result, question, answer]() mutable {
            T value = question();
            const std::lock_guard lock(line->mutex);
            *result = std::move(value);
            if (line->askerWaits) {
                line->answered.notify_all();
                return;
            }
            detail::Mailbox* target = line->box;
            if (target == nullptr) return;
            // Posted under the lock: the box cannot go meanwhile, and its
            // destruction drops what is still queued for it.
            QMetaObject::invokeMethod(
                target,
                [target, result, answer = std::move(answer)] {
                    target->deleteLater();
                    answer(std::move(**result));
                },
                Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error&) {
        delete box;
        answer(question());
        return;
    }
    std::unique_lock lock(line->mutex);
    line->answered.wait_for(lock, patience, [&] { return result->has_value(); });
    line->askerWaits = false;
    if (!result->has_value()) return;
    T value = std::move(**result);
    lock.unlock();
    delete box;
    answer(std::move(value));
}

template <class T>
std::optional<T> AskWithin(std::function<T()> question, std::chrono::milliseconds limit,
                           const std::function<void()>& whileWaiting) {
    struct Slot {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<T> result;
    };
    const auto slot = std::make_shared<Slot>();
    try {
        std::thread([slot, question = std::move(question)] {
            T result = question();
            const std::lock_guard lock(slot->mutex);
            slot->result = std::move(result);
            slot->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + limit;
    std::unique_lock lock(slot->mutex);
    while (!slot->result) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return std::nullopt;
        slot->answered.wait_for(lock, std::min<std::chrono::steady_clock::duration>(
                                          end - now, std::chrono::milliseconds(10)));
        const bool late = std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(15);
        if (slot->result || !whileWaiting || !late) continue;
        lock.unlock();
        whileWaiting();
        lock.lock();
    }
    return std::move(slot->result);
}

}  // namespace off_thread

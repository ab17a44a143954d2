#pragma once

// The one way the window asks a file system anything (a stat, an open, a
// listing, a trash, a write). A file system may stop answering (a network
// share whose server went away), and a thread that asked it then waits in the
// kernel until it answers; so no question is asked on the window's thread.
//
// Every mount has two lanes of helpers, each with at most kHelpersPerMount
// at once: one looks up the names below the mount on the way to a
// question's place, the other asks the questions whose place the mount
// holds. A path is followed one name at a time from "/", as the kernel
// follows it (links, "//", "/./" and ".." included), and each name is looked
// up on the lookup lane of the mount it is looked up in; the question then
// runs on the question lane of the mount where the path ends (where a failed
// lookup stopped: it meets the same failure). So a mount that does not
// answer holds at most 2 * kHelpersPerMount helpers, its own, however the
// path that reaches it is spelled, and never a helper that a question or a
// lookup on any other mount needs. The one exception is a race: a mount
// that stops answering after its names were looked up for a question that
// ends on another mount (the question's own call looks them up again) holds
// that question's helper. Work for a lane whose helpers all wait queues
// there; helpers are detached and never joined, so a helper stuck in the
// kernel holds only the shared state of its question, never the asker, its
// destruction or the end of the process. A helper ends when its lane has
// nothing more to do.
//
// The asker owns a QuestionSlot: one kind of question whose newer ask
// supersedes the older one. An answer that comes within the patience runs
// before Ask returns, as if asked on the asker's thread; a later one comes
// through the asker's event loop.

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace fs_questions {

// A disk that answers does so in well under this, even cold for one inode,
// so within it the answer is shown at once; it stays below what a user sees
// as a pause, and below the 20 ms events may wait during a search, as a
// question is often asked inside one such round.
inline constexpr std::chrono::milliseconds kPatience{15};
// How often a caller that must wait for an answer lets events run meanwhile:
// often enough that the window keeps drawing and taking input.
inline constexpr std::chrono::milliseconds kSlice{10};
// A question still unanswered after this is worth telling the user about in
// words (a folder on a share whose server went away): a disk that is merely
// slow, or a machine under load, answers well within it, and a message box
// for those would only be in the way. Until then the asker shows that it waits.
inline constexpr std::chrono::milliseconds kNotice{500};
// The helpers one lane of a mount has at most, however much waits there.
inline constexpr int kHelpersPerMount = 4;

// Helpers now running for the mount that `path`'s text names (both lanes),
// and in all.
int HelpersOf(const QByteArray& path);
int HelperCount();

namespace detail {

// What a slot's asks share with the helpers; guarded by `mutex`.
struct Line {
    std::mutex mutex;
    std::condition_variable answered;
    QObject* owner = nullptr;  // null once the slot is gone
    std::uint64_t latest = 0;  // the ask that counts; older ones are dropped
    bool waiting = false;      // `latest` is neither answered nor superseded
    bool askerWaits = false;   // the asker is inside Ask, within its patience

    bool Current(std::uint64_t number) const { return waiting && number == latest; }
};

// Sends ask `number` of `line` on its way to `path`'s place, where `job`
// runs; a job of the same line still queued in a lane is replaced, and an
// ask superseded on the way goes no further. False when no helper could be
// started and none runs for the first lane: then the caller runs the job
// itself.
bool Submit(const QByteArray& path, const std::shared_ptr<Line>& line, std::uint64_t number,
            std::function<void()> job);

}  // namespace detail

class QuestionSlot : public QObject {
  public:
    explicit QuestionSlot(QObject* parent = nullptr);
    ~QuestionSlot() override;
    QuestionSlot(const QuestionSlot&) = delete;
    QuestionSlot& operator=(const QuestionSlot&) = delete;

    // Runs `question` on a helper of the mount where `path` ends (found by
    // looking its names up, each on its own mount's lookup lane). Answered within `patience`:
    // `answer` runs before Ask returns true. Otherwise Ask returns false at once and `answer` runs
    // later on this slot's thread through its event loop, unless a newer Ask, Drop() or the slot's
    // destruction came first. Without a thread to be had the question is answered here.
    template <class T>
    bool Ask(const QByteArray& path, std::function<T()> question, std::function<void(T)> answer,
             std::chrono::milliseconds patience = kPatience);

    // An ask is neither answered nor superseded.
    bool Waiting() const;
    // The waiting ask, if any, is never answered.
    void Drop();

  private:
    std::shared_ptr<detail::Line> line_;
};

template <class T>
bool QuestionSlot::Ask(const QByteArray& path, std::function<T()> question,
                       std::function<void(T)> answer, std::chrono::milliseconds patience) {
    const std::shared_ptr<detail::Line> line = line_;
    const auto result = std::make_shared<std::optional<T>>();  // guarded by line->mutex
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(line->mutex);
        number = ++line->latest;
        line->waiting = true;
        line->askerWaits = true;
    }
    auto job = [line, number, result, question, answer] {
        {
            // A question superseded while it was queued is not asked at all.
            const std::lock_guard lock(line->mutex);
            if (!line->Current(number)) return;
        }
        T value = question();
        const std::lock_guard lock(line->mutex);
        if (!line->Current(number)) return;
        *result = std::move(value);
        if (line->askerWaits) {
            line->answered.notify_all();
            return;
        }
        if (line->owner == nullptr) return;
        // Posted under the lock: the slot cannot be destroyed meanwhile, and
        // its destruction drops what is still queued for it.
        QMetaObject::invokeMethod(
            line->owner,
            [line, number, result, answer] {
                std::optional<T> value;
                {
                    const std::lock_guard lock(line->mutex);
                    if (!line->Current(number) || !result->has_value()) return;
                    line->waiting = false;
                    value = std::exchange(*result, std::nullopt);
                }
                answer(std::move(*value));
            },
            Qt::QueuedConnection);
    };
    if (!detail::Submit(path, line, number, std::move(job))) {
        {
            const std::lock_guard lock(line->mutex);
            line->waiting = false;
            line->askerWaits = false;
        }
        answer(question());
        return true;
    }
    std::optional<T> value;
    {
        std::unique_lock lock(line->mutex);
        line->answered.wait_for(lock, patience, [&] { return result->has_value(); });
        line->askerWaits = false;
        if (!result->has_value()) return false;
        line->waiting = false;
        value = std::exchange(*result, std::nullopt);
    }
    answer(std::move(*value));
    return true;
}

}  // namespace fs_questions

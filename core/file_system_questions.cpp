#include "file_system_questions.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <deque>
#include <map>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/path_walk.h"
#include "platform/working_directory.h"

namespace fs_questions {

namespace {

// A mount point as /proc/self/mountinfo writes it: space, tab, newline and
// backslash as octal escapes.
QByteArray Unescaped(const QByteArray& field) {
    QByteArray text;
    text.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' &&
            field[i + 1] <= '3') {
            text +=
                char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// The process's mount points, read again only when the kernel marks the
// table changed (poll on mountinfo reports POLLPRI then). Reading it asks the
// kernel alone, never a mounted file system.
class MountTable {
  public:
    // The mount point that holds the absolute path `path`: the longest
    // mount point that is `path` or a folder above it.
    // `asRead`: from the table as last read, without asking the kernel
    // whether it changed (between the steps of one walk).
    QByteArray MountOf(const QByteArray& path, bool asRead = false) {
        if (!asRead) Refresh();
        QByteArray best = "/";
        for (const QByteArray& point : points_) {
            if (point.size() <= best.size() || !path.startsWith(point)) continue;
            if (path.size() == point.size() || path[point.size()] == '/') best = point;
        }
        return best;
    }

    ~MountTable() {
        if (fd_ >= 0) ::close(fd_);
    }

  private:
    void Refresh() {
        if (fd_ < 0) {
            fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
            if (fd_ < 0) return;
        } else {
            pollfd changed{fd_, POLLPRI, 0};
            if (::poll(&changed, 1, 0) <= 0 || (changed.revents & (POLLPRI | POLLERR)) == 0) return;
        }
        QByteArray text;
        char buffer[16384];
        ::lseek(fd_, 0, SEEK_SET);
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) text.append(buffer, got);
        points_.clear();
        for (const QByteArray& row : text.split('\n')) {
            // id parent major:minor root mount-point ...
            const QList<QByteArray> fields = row.split(' ');
            if (fields.size() > 4) points_.push_back(Unescaped(fields[4]));
        }
    }

    int fd_ = -1;
    std::vector<QByteArray> points_;
};

struct Job {
    std::shared_ptr<detail::Line> line;
    std::uint64_t number = 0;  // the ask of `line` it serves
    std::function<void()> run;
};

// A mount's two kinds of work, each with helpers of its own: the lookups of
// the names below it on the way to a question's place, and the questions
// whose place it holds. A question that takes long (a trash, a save) thus
// never holds up the way through its mount to another one.
enum class Work { kLookup, kQuestion };

struct Lane {
    std::deque<Job> queue;
    int helpers = 0;
};

// Shared by every helper; never destroyed, so a helper that returns from the
// kernel after the end of main still finds it.
struct Registry {
    std::mutex mutex;
    MountTable mounts;
    std::map<std::pair<QByteArray, Work>, Lane> lanes;  // by mount point and work
    int helpers = 0;
};

Registry& TheRegistry() {
    static auto* registry = new Registry;
    return *registry;
}

QByteArray Absolute(const QByteArray& path) {
    if (path.startsWith('/')) return TidyPath(path);
    return TidyPath(WorkingDirectoryBytes() + '/' + path);
}

using LaneKey = std::pair<QByteArray, Work>;

// The lane the calling helper serves now; null on any other thread.
thread_local LaneKey* tServed = nullptr;

// Takes the lane's jobs until none is left, then ends. A job may move the
// helper to another lane (MoveHelper); it then goes on with that one's.
void Serve(LaneKey key) {
    tServed = &key;
    Registry& registry = TheRegistry();
    std::unique_lock lock(registry.mutex);
    for (;;) {
        Lane& lane = registry.lanes[key];
        if (lane.queue.empty()) {
            --lane.helpers;
            --registry.helpers;
            if (lane.helpers == 0) registry.lanes.erase(key);
            tServed = nullptr;
            return;
        }
        Job job = std::move(lane.queue.front());
        lane.queue.pop_front();
        lock.unlock();
        job.run();
        job = {};  // the question's state goes before the lock is taken again
        lock.lock();
    }
}

// Queues `job` for ask `number` of `line` in the lane of `work` of the mount
// that holds the absolute, link-free `place`, and starts a helper when the
// lane has fewer than kHelpersPerMount. A job of the line already queued
// there serves an ask superseded by one of the two (asks of one line may be
// on their way side by side): only the newer stays. False when no helper
// could be started and none runs for the lane.
bool Enqueue(const QByteArray& place, Work work, const std::shared_ptr<detail::Line>& line,
             std::uint64_t number, std::function<void()> job) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const LaneKey key(registry.mounts.MountOf(place), work);
    Lane& lane = registry.lanes[key];
    bool replaced = false;
    for (Job& queued : lane.queue) {
        if (queued.line != line) continue;
        if (queued.number > number) return true;
        queued = Job{line, number, std::move(job)};
        replaced = true;
        break;
    }
    if (!replaced) lane.queue.push_back(Job{line, number, std::move(job)});
    if (lane.helpers >= kHelpersPerMount) return true;
    try {
        std::thread([key] { Serve(key); }).detach();
    } catch (const std::system_error&) {
        if (lane.helpers > 0) return true;  // a running helper takes it
        std::erase_if(lane.queue, [&](const Job& queued) { return queued.line == line; });
        if (lane.queue.empty()) registry.lanes.erase(key);
        return false;
    }
    ++lane.helpers;
    ++registry.helpers;
    return true;
}

// Moves the calling helper to the lane of `work` of the mount that holds
// `place` when that lane has room and the one it leaves has nothing queued:
// a walk then goes on without a new thread, and every lane still counts
// exactly the helpers that serve it.
bool MoveHelper(const QByteArray& place, Work work) {
    if (tServed == nullptr) return false;
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const LaneKey to(registry.mounts.MountOf(place), work);
    if (to == *tServed) return true;
    const auto from = registry.lanes.find(*tServed);
    if (from == registry.lanes.end() || !from->second.queue.empty()) return false;
    const auto target = registry.lanes.find(to);
    if (target != registry.lanes.end() && target->second.helpers >= kHelpersPerMount) return false;
    if (--from->second.helpers == 0) registry.lanes.erase(from);
    ++registry.lanes[to].helpers;
    *tServed = to;
    return true;
}

QByteArray MountOf(const QByteArray& place, bool asRead = false) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    return registry.mounts.MountOf(place, asRead);
}

// One ask on its way to the place its path names.
struct Way {
    std::shared_ptr<detail::Line> line;
    std::uint64_t number = 0;
    PathWalk walk;
    std::function<void()> job;

    bool Superseded() const {
        const std::lock_guard lock(line->mutex);
        return !line->Current(number);
    }
};

// Runs on a lookup helper of the mount of `way`'s Real(): looks names up
// there until the walk enters another mount, whose lookup lane takes the
// rest, or ends, when the question goes to the mount of the place reached
// (where a failed walk stopped: the question then meets the same answer).
// The helper itself moves on with the walk where it can; without a helper
// to be had the walk goes on here.
void Walk(const std::shared_ptr<Way>& way) {
    QByteArray mount = MountOf(way->walk.Real());
    for (;;) {
        if (way->Superseded()) return;  // not asked at all
        if (way->walk.Done()) {
            if (MoveHelper(way->walk.Real(), Work::kQuestion) ||
                !Enqueue(way->walk.Real(), Work::kQuestion, way->line, way->number, way->job)) {
                way->job();
            }
            return;
        }
        way->walk.Step();
        QByteArray reached = MountOf(way->walk.Real(), true);
        // A walk that ends on a mount point has nothing to look up there.
        if (reached == mount || way->walk.Done()) continue;
        mount = std::move(reached);
        if (MoveHelper(way->walk.Real(), Work::kLookup)) continue;
        if (Enqueue(way->walk.Real(), Work::kLookup, way->line, way->number,
                    [way] { Walk(way); })) {
            return;
        }
    }
}

}  // namespace

int HelpersOf(const QByteArray& path) {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    const QByteArray mount = registry.mounts.MountOf(Absolute(path));
    int helpers = 0;
    for (const Work work : {Work::kLookup, Work::kQuestion}) {
        const auto lane = registry.lanes.find({mount, work});
        if (lane != registry.lanes.end()) helpers += lane->second.helpers;
    }
    return helpers;
}

int HelperCount() {
    Registry& registry = TheRegistry();
    const std::lock_guard lock(registry.mutex);
    return registry.helpers;
}

namespace detail {

bool Submit(const QByteArray& path, const std::shared_ptr<Line>& line, std::uint64_t number,
            std::function<void()> job) {
    auto way = std::make_shared<Way>(Way{line, number, PathWalk(Absolute(path)), std::move(job)});
    return Enqueue("/", Work::kLookup, line, number, [way] { Walk(way); });
}

}  // namespace detail

QuestionSlot::QuestionSlot(QObject* parent)
    : QObject(parent), line_(std::make_shared<detail::Line>()) {
    line_->owner = this;
}

QuestionSlot::~QuestionSlot() {
    const std::lock_guard lock(line_->mutex);
    line_->owner = nullptr;
    line_->waiting = false;
}

bool QuestionSlot::Waiting() const {
    const std::lock_guard lock(line_->mutex);
    return line_->waiting;
}

void QuestionSlot::Drop() {
    const std::lock_guard lock(line_->mutex);
    line_->waiting = false;
}

}  // namespace fs_questions

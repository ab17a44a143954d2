// The one way the window asks a file system: an answer within the patience
// comes at once, a late one through the event loop and only for the newest
// ask of a live slot; and a mount that stops answering holds at most its own
// lane's helpers, never the asker nor a question on another mount (the fault
// was a pane whose four shared helpers all waited on a dead share, so that a
// local file showed "does not answer" until the share came back).

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "file_system_questions.h"
#include "latency_mount.h"
#include "read_gate.h"

namespace {

using fs_questions::QuestionSlot;
using test_support::LatencyMount;
using test_support::LatencyOptions;
using Gate = test_support::ReadGate;

class FileSystemQuestionsTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        QFile file(dir_.filePath("local.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
        local_ = QFile::encodeName(file.fileName());
    }

    // The size of `path` as a question asks it.
    static std::function<qint64()> SizeOf(const QByteArray& path) {
        return [path] {
            struct stat info {};
            return ::stat(path.constData(), &info) == 0 ? qint64(info.st_size) : qint64(-1);
        };
    }

    QTemporaryDir dir_;
    QByteArray local_;
};

TEST_F(FileSystemQuestionsTest, AnAnswerWithinThePatienceComesBeforeAskReturns) {
    QuestionSlot slot;
    std::optional<qint64> size;
    EXPECT_TRUE(slot.Ask<qint64>(
        local_, SizeOf(local_), [&](qint64 got) { size = got; }, std::chrono::seconds(10)));
    EXPECT_EQ(size, 5);
    EXPECT_FALSE(slot.Waiting());
}

// A late answer comes through the event loop, once; a newer ask or Drop()
// supersedes a waiting one, and a destroyed slot gets nothing.
TEST_F(FileSystemQuestionsTest, ALateAnswerComesOnceForTheNewestAskOfALiveSlot) {
    auto gate = std::make_shared<Gate>();
    std::vector<int> answers;
    auto held = [gate](int value) {
        return std::function<int()>([gate, value] {
            gate->Pass();
            return value;
        });
    };
    auto record = [&](int value) { answers.push_back(value); };

    QuestionSlot late;
    EXPECT_FALSE(late.Ask<int>(local_, held(1), record, std::chrono::milliseconds(0)));
    QuestionSlot superseded;
    EXPECT_FALSE(superseded.Ask<int>(local_, held(2), record, std::chrono::milliseconds(0)));
    QuestionSlot dropped;
    EXPECT_FALSE(dropped.Ask<int>(local_, held(4), record, std::chrono::milliseconds(0)));
    auto destroyed = std::make_unique<QuestionSlot>();
    EXPECT_FALSE(destroyed->Ask<int>(local_, held(5), record, std::chrono::milliseconds(0)));
    ASSERT_TRUE(gate->WaitForWaiting(4));
    EXPECT_TRUE(late.Waiting());

    // The local mount's four helpers wait at the gate: the newer question
    // goes to another mount.
    EXPECT_TRUE(superseded.Ask<int>(
        "/proc/version", [] { return 3; }, record, std::chrono::seconds(10)));
    dropped.Drop();
    EXPECT_FALSE(dropped.Waiting());
    destroyed.reset();

    EXPECT_EQ(answers, std::vector<int>({3}));  // nothing late without the event loop
    gate->Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !late.Waiting(); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([] { return fs_questions::HelperCount() == 0; }, 10000));
    QCoreApplication::processEvents();
    EXPECT_EQ(answers, std::vector<int>({3, 1}));
}

// Ten slots ask on a mount that does not answer: its lane holds four
// helpers, the rest queue, and a question on another mount is answered at
// once by a helper of its own.
void ExpectADeadLaneHoldsOnlyItself(const QByteArray& dead, const QByteArray& local,
                                    const std::function<qint64()>& deadQuestion) {
    const int before = fs_questions::HelperCount();
    std::vector<std::unique_ptr<QuestionSlot>> slots;
    for (int i = 0; i < 10; ++i) {
        slots.push_back(std::make_unique<QuestionSlot>());
        EXPECT_FALSE(slots.back()->Ask<qint64>(dead, deadQuestion, [](qint64) {}));
    }
    // The helpers that looked the way up to the dead mount end soon after.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return fs_questions::HelpersOf(dead) == fs_questions::kHelpersPerMount &&
                   fs_questions::HelperCount() - before == fs_questions::kHelpersPerMount;
        },
        10000));

    for (int round = 0; round < 3; ++round) {
        QuestionSlot slot;
        std::optional<qint64> size;
        EXPECT_TRUE(slot.Ask<qint64>(
            local, [local] { return qint64(QFile(QFile::decodeName(local)).size()); },
            [&](qint64 got) { size = got; }, std::chrono::seconds(10)));
        EXPECT_EQ(size, 5);
    }
    EXPECT_EQ(fs_questions::HelpersOf(dead), fs_questions::kHelpersPerMount);
    for (const auto& slot : slots) EXPECT_TRUE(slot->Waiting());
}

TEST_F(FileSystemQuestionsTest, BlockingQuestionsHoldOnlyTheirOwnMountsLane) {
    // /proc is a mount of its own on every Linux system; the questions on it
    // wait at the gate instead of in the kernel.
    const QByteArray dead = "/proc/self/status";
    auto gate = std::make_shared<Gate>();
    ExpectADeadLaneHoldsOnlyItself(dead, local_, [gate] {
        gate->Pass();
        return qint64(0);
    });
    gate->Open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs_questions::HelpersOf(dead) == 0; }, 10000));
}

TEST_F(FileSystemQuestionsTest, AHungMountHoldsOnlyItsOwnLane) {
    if (const std::string why = LatencyMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    ASSERT_TRUE(QDir(source.path()).mkpath(QStringLiteral("share")));
    LatencyOptions options;
    options.holdEverything = true;
    LatencyMount mount(QFile::encodeName(source.path()).toStdString(), options);
    mount.Hold();
    const QByteArray dead = QByteArray::fromStdString(mount.Path()) + "/share/file.txt";
    ExpectADeadLaneHoldsOnlyItself(dead, local_, SizeOf(dead));
    EXPECT_TRUE(mount.WaitUntilHoldReached(std::chrono::seconds(10)));
    mount.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs_questions::HelpersOf(dead) == 0; }, 10000));
}

// However a path reaches a hung mount (a link, a chain of them, a relative
// one, "//", "/./", ".." or a link into the mount's depth), its questions
// wait on that mount's own helpers: a local file and a listing of /etc, as
// the folder completion asks it, are answered meanwhile, and the mount holds
// no more helpers than its two lanes have. (The fault: such a path was
// counted to the root file system by its text, and six of its questions
// took the root's helpers.)
TEST_F(FileSystemQuestionsTest, AHungMountReachedAnyWayHoldsOnlyItsOwnHelpers) {
    if (const std::string why = LatencyMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
    QTemporaryDir source;
    ASSERT_TRUE(source.isValid());
    ASSERT_TRUE(QDir(source.path()).mkpath(QStringLiteral("share/deep")));
    LatencyOptions options;
    options.holdEverything = true;
    LatencyMount mount(QFile::encodeName(source.path()).toStdString(), options);
    const QByteArray hung = QByteArray::fromStdString(mount.Path());
    const QByteArray att = QFile::encodeName(dir_.path());
    const auto link = [&](const QByteArray& target, const char* name) {
        ASSERT_EQ(::symlink(target.constData(), (att + '/' + name).constData()), 0) << name;
    };
    link(hung, "lnk");
    link(QFile::encodeName(QDir(dir_.path()).relativeFilePath(QFile::decodeName(hung))), "rel");
    link("lnk", "chain");
    link(hung + "/share/deep", "deeper");
    ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("sub")));
    const qsizetype cut = hung.lastIndexOf('/');
    const QByteArray spellings[] = {
        att + "/lnk/share/file.txt",
        att + "/rel/share/file.txt",
        att + "/chain/share/file.txt",
        att + "/deeper/file.txt",
        att + "/sub/../lnk/share",
        hung.left(cut) + "//" + hung.mid(cut + 1) + "/share/file.txt",
        hung.left(cut) + "/./" + hung.mid(cut + 1) + "/",
    };

    const int before = fs_questions::HelperCount();
    mount.Hold();
    std::vector<std::unique_ptr<QuestionSlot>> slots;
    for (const QByteArray& dead : spellings) {
        SCOPED_TRACE(dead.constData());
        for (int i = 0; i < 6; ++i) {
            slots.push_back(std::make_unique<QuestionSlot>());
            EXPECT_FALSE(slots.back()->Ask<qint64>(dead, SizeOf(dead), [](qint64) {}));
        }
        QuestionSlot local;
        std::optional<qint64> size;
        EXPECT_TRUE(local.Ask<qint64>(
            local_, SizeOf(local_), [&](qint64 got) { size = got; }, std::chrono::seconds(5)));
        EXPECT_EQ(size, 5);
        QuestionSlot completion;
        QStringList folders;
        EXPECT_TRUE(completion.Ask<QStringList>(
            "/etc/",
            [] {
                return QDir(QStringLiteral("/etc/")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            },
            [&](QStringList got) { folders = std::move(got); }, std::chrono::seconds(5)));
        EXPECT_FALSE(folders.isEmpty());
    }
    EXPECT_TRUE(mount.WaitUntilHoldReached(std::chrono::seconds(10)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fs_questions::HelperCount() - before <= 2 * fs_questions::kHelpersPerMount; },
        10000));
    for (const auto& slot : slots) EXPECT_TRUE(slot->Waiting());
    // Gone before the mount answers: their questions end without answers
    // (late answers are the other tests' matter).
    slots.clear();
    mount.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fs_questions::HelperCount() == before; }, 10000));
}

}  // namespace

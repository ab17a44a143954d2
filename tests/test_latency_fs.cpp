// The latency file system that tests and benchmarks use as a slow or hung
// mount: it shows the source unchanged, makes every lookup wait, holds one
// directory's listing until released while other reads go on, and leaves
// nothing behind when it is taken down, even with a read still held.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "latency_mount.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::LatencyMount;
using test_support::LatencyOptions;

// Relative path -> "type size" (or the link target), without following links.
std::map<std::string, std::string> Listing(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        const fs::file_status status = entry.symlink_status();
        std::string what;
        if (fs::is_symlink(status)) {
            what = "link " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_directory(status)) {
            what = "dir";
        } else {
            what = "file " + std::to_string(fs::file_size(entry.path()));
        }
        entries[fs::relative(entry.path(), root).string()] = what;
    }
    return entries;
}

void WriteFile(const fs::path& path, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << std::string(size, 'x');
}

// A temporary directory removed by std::filesystem, which keeps names that
// are not UTF-8 as bytes (QTemporaryDir cannot remove those).
class ScratchDirectory {
  public:
    ScratchDirectory() {
        std::string pattern = fs::temp_directory_path() / "kelmora-latency-source-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

class LatencyFsTest : public testing::Test {
  protected:
    void SetUp() override {
        if (const std::string why = LatencyMount::Unavailable(); !why.empty()) GTEST_SKIP() << why;
        ASSERT_FALSE(source_.Path().empty());
        WriteFile(Source() / "a/held/one.txt", 10);
        WriteFile(Source() / "a/held/two.TXT", 0);
        WriteFile(Source() / "a/other/three", 4096);
        WriteFile(Source() / "b/c/d/deep.txt", 777);
        WriteFile(Source() / "caf\xE9.dat", 3);  // not UTF-8
        fs::create_directory_symlink("../a", Source() / "b/up");
    }

    const fs::path& Source() const { return source_.Path(); }

    // False with the reason in `skipReason` when the mount is refused here.
    bool Mount(const LatencyOptions& options) {
        try {
            mount = std::make_unique<LatencyMount>(Source().string(), options);
            return true;
        } catch (const test_support::LatencyFsUnavailable& error) {
            skipReason = error.what();
            return false;
        }
    }

    ScratchDirectory source_;
    std::unique_ptr<LatencyMount> mount;
    std::string skipReason;
};

TEST_F(LatencyFsTest, ShowsTheSourceUnchanged) {
    if (!Mount({1, {}})) GTEST_SKIP() << skipReason;
    EXPECT_EQ(Listing(mount->Path()), Listing(Source()));
    std::ifstream in(fs::path(mount->Path()) / "b/c/d/deep.txt");
    std::ostringstream content;
    content << in.rdbuf();
    EXPECT_EQ(content.str(), std::string(777, 'x'));
    // Read-only: nothing in the source can be changed through it.
    EXPECT_FALSE(std::ofstream(fs::path(mount->Path()) / "new.txt").is_open());
}

TEST_F(LatencyFsTest, EveryLookupWaitsAgain) {
    // Guards against the kernel caching entries or attributes: then only the
    // first of many lookups of one path would wait.
    if (!Mount({5, {}})) GTEST_SKIP() << skipReason;
    const std::string path = mount->Path() + "/a/other/three";
    struct stat st {};
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 20; ++i) ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20 * 5ms);
    EXPECT_EQ(st.st_size, 4096);
}

TEST_F(LatencyFsTest, HeldDirectoryBlocksUntilReleasedWhileOthersAreRead) {
    if (!Mount({1, "a/held"})) GTEST_SKIP() << skipReason;
    mount->Hold();
    std::atomic<int> listed{-1};
    std::thread reader([&] {
        const auto entries = fs::directory_iterator(fs::path(mount->Path()) / "a/held");
        listed = static_cast<int>(std::distance(fs::begin(entries), fs::end(entries)));
    });
    ASSERT_TRUE(mount->WaitUntilHoldReached(20s));
    EXPECT_EQ(Listing(fs::path(mount->Path()) / "a/other").size(), 1u);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(listed, -1);
    mount->Release();
    reader.join();
    EXPECT_EQ(listed, 2);

    // Released, the directory lists at once; a new hold starts unreached.
    EXPECT_EQ(Listing(fs::path(mount->Path()) / "a/held").size(), 2u);
    mount->Hold();
    EXPECT_FALSE(mount->HoldReached());
    mount->Release();
}

// The share whose server went away: a lookup, an open of a file and a
// listing all wait until released, then answer as the source does.
TEST_F(LatencyFsTest, HoldingEverythingHoldsEveryKindOfRequest) {
    LatencyOptions options{0, {}};
    options.holdEverything = true;
    if (!Mount(options)) GTEST_SKIP() << skipReason;
    const fs::path root = mount->Path();
    mount->Hold();
    std::atomic<int> answered{0};
    std::vector<std::thread> requests;
    requests.emplace_back([&] {
        struct stat st {};
        if (::stat((root / "b/c/d/deep.txt").c_str(), &st) == 0 && st.st_size == 777) ++answered;
    });
    requests.emplace_back([&] {
        if (std::ifstream(root / "a/other/three").is_open()) ++answered;
    });
    requests.emplace_back([&] {
        if (Listing(root / "a/held").size() == 2) ++answered;
    });
    ASSERT_TRUE(mount->WaitUntilHoldReached(20s));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(answered, 0);
    mount->Release();
    for (std::thread& request : requests) request.join();
    EXPECT_EQ(answered, 3);
}

TEST_F(LatencyFsTest, TakenDownWithAReadStillHeld) {
    if (!Mount({1, "a/held"})) GTEST_SKIP() << skipReason;
    const std::string mountPoint = mount->Path();
    const pid_t daemon = mount->DaemonPid();
    mount->Hold();
    std::atomic<bool> readerDone{false};
    std::thread reader([&] {
        std::error_code error;
        fs::directory_iterator(fs::path(mountPoint) / "a/held", error);
        readerDone = true;
    });
    ASSERT_TRUE(mount->WaitUntilHoldReached(20s));

    mount.reset();
    reader.join();  // the held read fails once the daemon is gone
    EXPECT_TRUE(readerDone);
    EXPECT_EQ(::kill(daemon, 0), -1);
    EXPECT_FALSE(fs::exists(mountPoint));
    std::ifstream mounts("/proc/self/mountinfo");
    std::ostringstream table;
    table << mounts.rdbuf();
    EXPECT_EQ(table.str().find(mountPoint), std::string::npos);
}

}  // namespace

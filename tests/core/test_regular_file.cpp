// Opening only a regular file, the one way the settings file, the saved list's
// in-place write, the version reader and the preview open what they read or
// write: what is opened, what is only named, and what fails with which error.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <string>

#include "platform/regular_file.h"

namespace {

class RegularFileTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        dir_ = UniqueFd(::open(QFile::encodeName(folder_.path()).constData(),
                               O_PATH | O_DIRECTORY | O_CLOEXEC));
        ASSERT_TRUE(dir_.valid());
        ASSERT_EQ(::mkdirat(dir_.get(), "folder", 0755), 0);
        ASSERT_EQ(::mkfifoat(dir_.get(), "pipe", 0644), 0);
        ASSERT_EQ(::symlinkat("text", dir_.get(), "link"), 0);
        ASSERT_EQ(::symlinkat("gone", dir_.get(), "dangling"), 0);
        QFile text(folder_.filePath(QStringLiteral("text")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("eleven byte") == 11);
    }

    QTemporaryDir folder_;
    UniqueFd dir_;
};

TEST_F(RegularFileTest, OpensOnlyARegularFileAndNamesWhatElseItFound) {
    using regular_file::Options;
    struct Case {
        const char* name;
        Options options;
        bool opened;
        int error;
        mode_t type;  // S_IFMT bits of the status; 0 when the entry was not found
    } const cases[] = {
        {"text", {}, true, 0, S_IFREG},
        {"text", {.access = O_WRONLY}, true, 0, S_IFREG},
        // Neither waits for a writer or a reader: the pipe is only named.
        {"pipe", {}, false, 0, S_IFIFO},
        {"pipe", {.access = O_WRONLY}, false, 0, S_IFIFO},
        {"folder", {}, false, 0, S_IFDIR},
        {"/dev/null", {}, false, 0, S_IFCHR},
        {"link", {}, true, 0, S_IFREG},
        {"link", {.access = O_WRONLY, .followLink = false}, false, ELOOP, 0},
        {"dangling", {}, false, ENOENT, 0},
        {"missing", {}, false, ENOENT, 0},
        {"text/below", {}, false, ENOTDIR, 0},
        {"/proc/self/status", {}, true, 0, S_IFREG},
        {"/proc/self/status", {.refusePseudoFiles = true}, false, 0, S_IFREG},
        {"text", {.refusePseudoFiles = true}, true, 0, S_IFREG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.options.access == O_WRONLY ? " for writing" : "") +
                     (c.options.followLink ? "" : ", no link followed") +
                     (c.options.refusePseudoFiles ? ", no pseudo files" : ""));
        const regular_file::Opened got = regular_file::Open(dir_.get(), c.name, c.options);
        EXPECT_EQ(got.opened(), c.opened);
        EXPECT_EQ(got.error, c.error);
        if (c.type != 0) {
            EXPECT_EQ(got.status.st_mode & S_IFMT, c.type);
        }
    }
}

TEST_F(RegularFileTest, TheDescriptorReadsOrWritesTheFileWithItsStatus) {
    const regular_file::Opened reading = regular_file::Open(dir_.get(), "link");
    ASSERT_TRUE(reading.opened());
    EXPECT_EQ(reading.status.st_size, 11);
    char bytes[16] = {};
    EXPECT_EQ(::read(reading.fd.get(), bytes, sizeof bytes), 11);
    EXPECT_STREQ(bytes, "eleven byte");

    const regular_file::Opened writing =
        regular_file::Open(dir_.get(), "text", {.access = O_WRONLY, .followLink = false});
    ASSERT_TRUE(writing.opened());
    EXPECT_EQ(::pwrite(writing.fd.get(), "E", 1, 0), 1);
    EXPECT_EQ(::pread(reading.fd.get(), bytes, 6, 0), 6);
    EXPECT_EQ(std::string(bytes, 6), "Eleven");
}

}  // namespace

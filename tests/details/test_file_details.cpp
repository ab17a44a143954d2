// The details of a result line without any window: what the gathering keeps
// for each kind of file and where an error stops it, the text preview's
// limits, and the attribute word.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <climits>
#include <cstdint>
#include <exception>
#include <optional>
#include <ostream>
#include <string>

#include "child_process.h"
#include "file_attribute.h"
#include "file_details.h"
#include "platform/file_info.h"
#include "platform/path_at.h"
#include "text_preview.h"

namespace {

// Real files are made in a temporary directory, the code under test is called on their paths, and
// what it returns is compared field by field. The gathering runs from a table of cases, which also
// fixes how it reports errors: a failing preview comes back inside the FileDetails and is not
// thrown. Other tests call ReadPreviewLines, AttributeWord and FileAttribute directly, to check a
// limit, a permission or a bit on its own. The last test builds a tree too deep for one path and
// has to take it apart itself.
class FileDetailsTest : public testing::Test {
  protected:
    // Only joins the path and creates nothing, so it also serves for missing files and for FIFOs
    // made later.
    QByteArray PathOf(const QByteArray& name) const {
        return QFile::encodeName(dir_.path()) + '/' + name;
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value. After a failed
    // open the write to -1 fails too, so the test is marked failed twice but keeps running.
    QByteArray Create(const QByteArray& name, const QByteArray& content) {
        const QByteArray path = PathOf(name);
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0) << path.constData();
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
        return path;
    }

    // GoogleTest makes a new fixture for each test, so tests can use the same file names without
    // meeting each other's files.
    QTemporaryDir dir_;
};

struct GatherCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and made of
    // characters GoogleTest accepts there.
    const char* title;
    QByteArray name;
    std::optional<QByteArray> content;  // no file at all when empty
    PreviewKind preview;
    QStringList previewLines;
    FileDetails::Stop stop;
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the case as
// raw bytes.
void PrintTo(const GatherCase& c, std::ostream* out) { *out << c.title; }

// WithParamInterface and not TestWithParam, which would bring in a second testing::Test base
// beside the one of the fixture.
class GatherFileDetailsTest : public testing::WithParamInterface<GatherCase>,
                              public FileDetailsTest {};

// A missing text file must not throw out of the gathering: the pane still has
// to show the lines before the error, and only then raise it.
TEST_P(GatherFileDetailsTest, KeepsWhatThePaneShows) {
    const GatherCase& c = GetParam();
    const QByteArray line = c.content ? Create(c.name, *c.content) : PathOf(c.name);

    const FileDetails details = GatherFileDetails(line);
    EXPECT_EQ(details.name, QString::fromUtf8(c.name));
    EXPECT_EQ(details.directory, dir_.path() + '/');
    EXPECT_EQ(details.times.size(), c.content ? 3 : 0);
    if (!c.content) {
        // The error text takes the place of the attribute word; it does not by itself set `error`
        // or `stop`.
        EXPECT_EQ(details.attribute, "Error reading attributes of " + QFile::decodeName(line));
    }
    EXPECT_EQ(details.preview, c.preview);
    EXPECT_EQ(details.previewLines, c.previewLines);
    EXPECT_EQ(details.stop, c.stop);
    // `error` and `stop` go together: gone.dat has an attribute error text but Stop::None and no
    // exception, gone.txt has InPreview and one.
    EXPECT_EQ(bool(details.error), c.stop != FileDetails::Stop::None);
    if (details.error) {
        // An exception_ptr does not show its type; rethrowing it is the way to check that it holds
        // a PreviewError.
        EXPECT_THROW(std::rethrow_exception(details.error), PreviewError);
    }
}

// a.txt and a.TXT differ in the case of the extension and get different previews, so the match is
// case-sensitive.
INSTANTIATE_TEST_SUITE_P(
    Cases, GatherFileDetailsTest,
    testing::Values(GatherCase{"TextFile",
                               "a.txt",
                               "one\ntwo",
                               PreviewKind::TextLines,
                               {"one", "two"},
                               FileDetails::Stop::None},
                    GatherCase{"CapitalTxt",
                               "a.TXT",
                               "one\n",
                               PreviewKind::VersionStrings,
                               {},
                               FileDetails::Stop::None},
                    GatherCase{
                        "Pdf", "a.pdf", "%PDF", PreviewKind::Note, {}, FileDetails::Stop::None},
                    GatherCase{"MissingTextFile",
                               "gone.txt",
                               std::nullopt,
                               PreviewKind::TextLines,
                               {},
                               FileDetails::Stop::InPreview},
                    GatherCase{"MissingOtherFile",
                               "gone.dat",
                               std::nullopt,
                               PreviewKind::VersionStrings,
                               {},
                               FileDetails::Stop::None}),
    [](const testing::TestParamInfo<GatherCase>& info) { return std::string(info.param.title); });

// A preview must never hang on a FIFO or load a whole huge file.
TEST_F(FileDetailsTest, PreviewReadsRegularFilesAndAtMostOneMebibyte) {
    QStringList lines;
    const auto collect = [&lines](const QString& l) { lines << l; };

    // Without any line end the text up to the limit is still handed over, as one cut line.
    ASSERT_TRUE(
        ReadPreviewLines(Create("huge.txt", QByteArray(3 * kPreviewMaxBytes, 'a')), collect));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].size(), kPreviewMaxBytes);

    lines.clear();
    ASSERT_TRUE(ReadPreviewLines(
        Create("cut.txt", "short\r" + QByteArray(2 * kPreviewMaxBytes, 'b')), collect));
    ASSERT_EQ(lines.size(), 2);
    // The limit counts from the start of the file, not per line: "short" and its CR take 6 bytes,
    // the second line gets the rest. A lone CR ends a line.
    EXPECT_EQ(lines[1].size(), kPreviewMaxBytes - 6);

    const QByteArray fifo = PathOf("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    lines.clear();
    // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever. False
    // means nothing was read, and the empty list below shows that the callback was not called.
    EXPECT_FALSE(ReadPreviewLines(fifo, collect));
    EXPECT_FALSE(ReadPreviewLines(QFile::encodeName(dir_.path()), collect));
    EXPECT_EQ(lines, QStringList());
}

TEST_F(FileDetailsTest, UnreadableTextFileIsAccessDenied) {
    const QByteArray line = Create("secret.txt", "x\n");
    ASSERT_EQ(::chmod(line.constData(), 0), 0);
    // QTemporaryDir gives access to the owner alone. Opened up, the directory can be passed by
    // others, and the refusal comes from the file's own mode 0.
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    const int code = test_support::RunInChild(
        [&line] {
            // The result tells the outcomes apart: 0 for the expected text, 2 for a PreviewError
            // with another text, 1 when nothing was thrown.
            try {
                static_cast<void>(ReadPreviewLines(line, [](const QString&) {}));
            } catch (const PreviewError& error) {
                return std::string(error.what()) == "Access denied" ? 0 : 2;
            }
            return 1;
        },
        true);
    EXPECT_EQ(code, 0);
}

// The test order is not the order of the bit values: 0x31 has 0x20, 0x10 and 0x01 set and gives
// "Directory", so 0x10 is tested after 0x20. 0x40 has no word.
TEST(AttributeWord, LastSetBitInTestOrderWins) {
    const struct {
        std::uint32_t bits;
        const char* word;
    } cases[] = {
        {0x00, ""},
        {0x01, "ReadOnly"},
        {0x03, "Hidden"},
        {0x07, "System File"},
        {0x0F, "Disk Label"},
        {0x21, "Archive File"},
        {0x22, "Archive File"},
        {0x10, "Directory"},
        {0x31, "Directory"},
        {0x3F, "Directory"},
        {0x40, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AttributeWord(c.bits), c.word) << c.bits;
}

TEST_F(FileDetailsTest, AttributeWordOfRealEntries) {
    const QByteArray readOnly = Create("ro.dat", "x");
    ASSERT_EQ(::chmod(readOnly.constData(), 0444), 0);
    EXPECT_EQ(FileAttribute(readOnly), "ReadOnly");
    EXPECT_EQ(FileAttribute(Create(".hidden", "x")), "Hidden");
    EXPECT_EQ(FileAttribute(QFile::encodeName(dir_.path())), "Directory");
    EXPECT_EQ(FileAttribute(Create("plain.dat", "x")), "");
    const QByteArray fifo = PathOf("fifo.dat");
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    EXPECT_EQ(FileAttribute(fifo), "System File");
}

// A file deeper than PATH_MAX, found and sized by the walker, raised the
// unhandled-error box "File name too long" when selected, and Open said it no
// longer existed. It is read the way the walker reaches it: size, times,
// attribute and preview as for any file, and it exists.
TEST_F(FileDetailsTest, FileDeeperThanPathMaxIsReadLikeAnyOther) {
    const QByteArray level(200, 'd');
    QByteArray path = QFile::encodeName(dir_.path());
    int dir = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dir, 0);
    // Goes down one name at a time from an open directory, since a call with the whole path would
    // fail with ENAMETOOLONG. Each level adds 201 bytes, about 41 levels where PATH_MAX is 4096.
    while (path.size() < 2 * PATH_MAX) {
        ASSERT_EQ(::mkdirat(dir, level.constData(), 0755), 0);
        const int next = ::openat(dir, level.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(dir);
        ASSERT_GE(next, 0);
        dir = next;
        path += '/' + level;
    }
    const int file = ::openat(dir, "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ::close(dir);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, "first\nsecond\n", 13), 13);
    ::close(file);
    path += "/deep.txt";

    const FileDetails details = GatherFileDetails(path);
    EXPECT_EQ(details.stop, FileDetails::Stop::None);
    EXPECT_EQ(details.name, "deep.txt");
    EXPECT_EQ(details.sizeText, "13 B");
    EXPECT_EQ(details.times.size(), 3);
    EXPECT_EQ(details.attribute, "");
    EXPECT_EQ(details.preview, PreviewKind::TextLines);
    EXPECT_EQ(details.previewLines, QStringList({"first", "second"}));
    EXPECT_TRUE(file_info::Exists(path));
    // Guards against an answer of "exists" for every path that is too long.
    EXPECT_FALSE(file_info::Exists(path + "-gone"));

    // QTemporaryDir cannot remove a tree that deep: taken apart from below.
    for (QByteArray rest = path; rest.size() > QFile::encodeName(dir_.path()).size();) {
        const PathAt at(rest);
        ASSERT_TRUE(at.ok());
        // The first round removes the file, the later ones the directories, each empty by then.
        // The loop ends at the temporary directory, which QTemporaryDir removes.
        ASSERT_EQ(::unlinkat(at.dir(), at.name(), rest.endsWith(level) ? AT_REMOVEDIR : 0), 0);
        rest.truncate(rest.lastIndexOf('/'));
    }
}

}  // namespace

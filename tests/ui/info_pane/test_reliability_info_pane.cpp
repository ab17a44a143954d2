// The information pane for entries that could block, flood or loop it: FIFOs
// and devices (never opened, so nothing waits), a sparse 5 GB text file
// without line ends (read only up to the preview's cap), a PE image whose
// resource directory points back at itself, and /proc files that report
// size 0. Every pane is built in a forked child under an alarm, so a hang
// fails the test instead of stalling the suite.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <functional>

#include "child_process.h"
#include "file_details.h"
#include "info_pane/info_pane.h"
#include "info_pane/rich_memo.h"
#include "pe_builder.h"
#include "platform/unique_fd.h"
#include "text_preview.h"

namespace {

const QString kNoPreview = QStringLiteral("Vorschau nicht verfügbar");

// What a pane built for one line showed, or the preview error it raised.
struct Shown {
    QStringList lines;
    QString error;
};

Shown ShowPane(const QByteArray& line) {
    QTextEdit edit;
    RichMemo::Configure(&edit);
    RichMemo pane(&edit);
    Shown shown;
    try {
        ShowFileDetails(pane, GatherFileDetails(line));
    } catch (const PreviewError& error) {
        shown.error = QString::fromUtf8(error.what());
    }
    for (QTextBlock block = edit.document()->begin(); block.isValid(); block = block.next()) {
        shown.lines << block.text();
    }
    return shown;
}

// Runs `check` on the pane in a child killed after 30 s; 0 when it holds.
int PaneInChild(const QByteArray& line, const std::function<int(const Shown&)>& check) {
    return test_support::RunInChild([&] {
        ::alarm(30);
        return check(ShowPane(line));
    });
}

bool EndsWithEmptyVersionLines(const QStringList& lines) {
    if (lines.size() < 12 || lines.back() != kNoPreview) return false;
    // Each version line is its label alone, which ends in a blank.
    for (qsizetype i = lines.size() - 12; i < lines.size() - 2; ++i) {
        if (!lines[i].endsWith(u' ')) return false;
    }
    return lines[lines.size() - 2].isEmpty();
}

// The attribute line, an empty line and the note.
bool EndsWithNoPreview(const QStringList& lines) {
    return lines.size() >= 3 && lines[lines.size() - 3].startsWith(u"File Attribute:") &&
           lines[lines.size() - 2].isEmpty() && lines.back() == kNoPreview;
}

class ReliabilityInfoPane : public testing::Test {
  protected:
    QByteArray Path(const char* name) const { return QFile::encodeName(dir_.path()) + '/' + name; }

    QTemporaryDir dir_;
};

// A FIFO or a device named like a text file: the preview does not open it and
// shows the note instead; named like an image, its version lines stay empty.
// Opening either FIFO for reading would wait for a writer for ever.
TEST_F(ReliabilityInfoPane, FifoAndDeviceAreNeverOpened) {
    ASSERT_EQ(::mkfifo(Path("pipe.txt").constData(), 0644), 0);
    ASSERT_EQ(::mkfifo(Path("pipe.exe").constData(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", Path("zero.txt").constData()), 0);
    ASSERT_EQ(::symlink("/dev/zero", Path("zero.dll").constData()), 0);

    for (const char* name : {"pipe.txt", "zero.txt"}) {
        EXPECT_EQ(PaneInChild(Path(name),
                              [](const Shown& shown) {
                                  if (!shown.error.isEmpty()) return 1;
                                  return EndsWithNoPreview(shown.lines) ? 0 : 2;
                              }),
                  0)
            << name << ": 1: error, 2: no note after the attribute line, -1: blocked and killed";
    }
    for (const QByteArray& line : {Path("pipe.exe"), Path("zero.dll"), QByteArray("/dev/zero")}) {
        EXPECT_EQ(PaneInChild(line,
                              [](const Shown& shown) {
                                  if (!shown.error.isEmpty()) return 1;
                                  return EndsWithEmptyVersionLines(shown.lines) ? 0 : 2;
                              }),
                  0)
            << line.constData() << ": 1: error, 2: version lines, -1: blocked and killed";
    }
}

// 5 GB of holes and no line end: one line, cut at the preview's cap.
TEST_F(ReliabilityInfoPane, SparseFiveGigabyteTextWithoutLineEnds) {
    {
        const UniqueFd file(::open(Path("huge.txt").constData(), O_WRONLY | O_CREAT, 0644));
        ASSERT_EQ(::ftruncate(file.get(), off_t{5} * 1024 * 1024 * 1024), 0);
    }
    EXPECT_EQ(PaneInChild(Path("huge.txt"),
                          [](const Shown& shown) {
                              if (!shown.error.isEmpty()) return 1;
                              if (!shown.lines.contains(QStringLiteral("Größe:            5 GB"))) {
                                  return 2;
                              }
                              return shown.lines.last().size() == kPreviewMaxBytes ? 0 : 3;
                          }),
              0)
        << "1: error, 2: size line, 3: preview line not cut at the cap, -1: killed";
}

// Each level of the resource directory (type, name, language) pointed back
// at the root or at itself: no version strings, no loop.
TEST_F(ReliabilityInfoPane, ResourceDirectoryPointingAtItself) {
    pe_builder::VersionBlockContent resource;
    resource.translations = {0x04B00409};
    resource.tables = {{QStringLiteral("040904B0"), {{QStringLiteral("CompanyName"), "Kelmora"}}}};
    const auto image =
        pe_builder::BuildImage(pe_builder::VersionBlock(resource), pe_builder::Format::Pe32);
    const qsizetype root = image.resourceRoot;
    // Directory offsets relative to the resource root: type 0, name 0x20,
    // language 0x38; the entries that lead down sit at +0x1C, +0x34, +0x4C.
    const struct {
        const char* name;
        qsizetype entry;
        std::uint32_t target;
    } loops[] = {{"type.exe", 0x1C, 0x80000000},
                 {"name.exe", 0x34, 0x80000020},
                 {"language.exe", 0x4C, 0x80000038}};
    for (const auto& loop : loops) {
        QByteArray bytes = image.bytes;
        pe_builder::PutU32(bytes, root + loop.entry, loop.target);
        ASSERT_TRUE(pe_builder::WriteFile(QFile::decodeName(Path(loop.name)), bytes));
        EXPECT_EQ(
            PaneInChild(Path(loop.name),
                        [](const Shown& shown) {
                            if (!shown.error.isEmpty()) return 1;
                            if (shown.lines.contains(QStringLiteral("Company Name:     Kelmora"))) {
                                return 2;
                            }
                            return EndsWithEmptyVersionLines(shown.lines) ? 0 : 3;
                        }),
            0)
            << loop.name << ": 1: error, 2: read through the loop, 3: lines, -1: killed";
    }
}

// A /proc file says it has 0 bytes but has content: the size line says 0 B.
// Named like a text file (through a link), a file of a pseudo file system is
// never read: reading /proc/kmsg would take the kernel's messages away, or
// wait for one.
TEST_F(ReliabilityInfoPane, PseudoFilesAreNeverRead) {
    EXPECT_EQ(PaneInChild("/proc/self/status",
                          [](const Shown& shown) {
                              if (!shown.error.isEmpty()) return 1;
                              if (!shown.lines.contains(QStringLiteral("Größe:            0 B"))) {
                                  return 2;
                              }
                              return EndsWithEmptyVersionLines(shown.lines) ? 0 : 3;
                          }),
              0)
        << "1: error, 2: size line, 3: version lines";

    for (const char* target : {"/proc/self/status", "/proc/kmsg", "/sys/kernel/uevent_seqnum",
                               "/sys/fs/cgroup/cgroup.procs"}) {
        if (::access(target, F_OK) != 0) continue;
        const QByteArray link = Path("pseudo.txt");
        ::unlink(link.constData());
        ASSERT_EQ(::symlink(target, link.constData()), 0);
        EXPECT_EQ(PaneInChild(link,
                              [](const Shown& shown) {
                                  if (!shown.error.isEmpty()) return 1;
                                  return EndsWithNoPreview(shown.lines) ? 0 : 2;
                              }),
                  0)
            << target << ": 1: error, 2: read instead of the note, -1: blocked and killed";
    }
}

}  // namespace

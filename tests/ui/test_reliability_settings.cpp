// The settings file when it is damaged, huge or odd at start, and when it is
// changed under the running program. At start the outcome is the usual start
// (texts that are not there are empty, a splash time that is no whole number
// in the 32-bit range is 3000) or, for a file that cannot be decoded, the
// report and no window; the file is never lost, and a second start leaves it
// byte for byte as the first did. While the program runs, a rewrite that
// fails is reported in the error dialog, leaves the file as it was, and the
// same action works again once the cause is gone.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include "child_process.h"  // kNobody
#include "ini_datei.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "results_list/result_list_box.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"

namespace {

using test_support::BeispielIni;
using test_support::TemporaryWorkingDirectory;

const QByteArray kVersionLine = "Version=1.0.0 Build 27 / 64-Bit\r\n";

QByteArray Utf16LE(const QByteArray& ascii) {
    QByteArray bytes;
    for (const char c : ascii) bytes.append(c).append('\0');
    return bytes;
}

QByteArray Utf16BE(const QByteArray& ascii) {
    QByteArray bytes;
    for (const char c : ascii) bytes.append('\0').append(c);
    return bytes;
}

// A file in the rewritten form with the version line added at the end of
// its [Init] section, which is where a start puts it.
QByteArray WithVersion(QByteArray file) {
    const qsizetype init = file.indexOf("[Init]\r\n");
    const qsizetype next = file.indexOf("\r\n\r\n[", init);
    return file.insert(next < 0 ? file.size() : next + 2, kVersionLine);
}

QByteArray Garbage(bool withZeroBytes) {
    // Fixed pseudo-random bytes, CR and LF included; a text header keeps
    // them from starting with a byte-order mark.
    QByteArray bytes = "garbage ";
    std::uint32_t state = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        state = state * 1103515245 + 12345;
        const auto byte = static_cast<char>(state >> 23);
        bytes.append(byte != '\0' || withZeroBytes ? byte : '\1');
    }
    return bytes + "\n[Init]\nTitel=Kelmora\n";
}

// A settings file as `iconv -t UTF-16LE` (or UTF-32) makes it: no mark.
const QByteArray kAsciiIni =
    "[Init]\r\nTitel=Kelmora\r\nSC=1500\r\n\r\n[Language]\r\nLanguage=ENG\r\n\r\n"
    "[ENG]\r\nID1=File\r\n";

QByteArray Utf32(const QByteArray& ascii, bool littleEndian) {
    QByteArray bytes;
    for (const char c : ascii) {
        bytes.append(littleEndian ? QByteArray(1, c) + QByteArray(3, '\0')
                                  : QByteArray(3, '\0') + QByteArray(1, c));
    }
    return bytes;
}

QByteArray FiftyMegabytes() {
    QByteArray file = "[Init]\r\nTitel=Kelmora\r\nSC=1500\r\n\r\n[Big]\r\n";
    const QByteArray filler(100, 'v');
    for (int i = 0; file.size() < 50 * 1024 * 1024; ++i) {
        file += "key" + QByteArray::number(i) + "=" + filler + "\r\n";
    }
    return file + "\r\n[Language]\r\nLanguage=ENG\r\n\r\n[ENG]\r\nID1=File\r\n";
}

QByteArray HundredThousandSections() {
    QByteArray file = "[Init]\r\nTitel=Kelmora\r\n";
    for (int i = 0; i < 100000; ++i) file += "\r\n[S" + QByteArray::number(i) + "]\r\nk=v\r\n";
    return file + "\r\n[Language]\r\nLanguage=ENG\r\n\r\n[ENG]\r\nID1=File\r\n";
}

QByteArray WithSc(const char* value) { return "[Init]\r\nSC=" + QByteArray(value) + "\r\n"; }

struct StartCase {
    const char* name;
    std::function<QByteArray()> content;
    // The file after the start; nothing: only re-read and compared with a
    // second start.
    std::function<std::optional<QByteArray>(const QByteArray&)> after;
    bool unusable = false;  // reported, IniFehler, no window
    std::int32_t splashZeit = 3000;
    QString titel = {};
    QString id1 = {};
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

std::optional<QByteArray> Unchanged(const QByteArray& before) { return before; }

const StartCase kStartCases[] = {
    {"Empty", [] { return QByteArray(); },
     [](const QByteArray&) -> std::optional<QByteArray> { return "[Init]\r\n" + kVersionLine; }},
    {"Utf8ByteOrderMarkOnly", [] { return QByteArray("\xEF\xBB\xBF"); },
     [](const QByteArray& b) -> std::optional<QByteArray> {
         return b + "[Init]\r\n" + kVersionLine;
     }},
    {"Utf16LEByteOrderMarkOnly", [] { return QByteArray("\xFF\xFE"); },
     [](const QByteArray& b) -> std::optional<QByteArray> {
         return b + Utf16LE("[Init]\r\n" + kVersionLine);
     }},
    {"Utf16BEByteOrderMarkOnly", [] { return QByteArray("\xFE\xFF"); },
     [](const QByteArray& b) -> std::optional<QByteArray> {
         return b + Utf16BE("[Init]\r\n" + kVersionLine);
     }},
    {"BinaryGarbage", [] { return Garbage(false); },
     [](const QByteArray&) { return std::optional<QByteArray>(); }, false, 3000, "Kelmora"},
    // UTF-16 without a mark was read as UTF-8 and its rewrite trimmed the
    // zero bytes next to the line ends: the byte order was lost for good.
    // It is recognised by its zero bytes now and kept without a mark; text
    // with zero bytes that is no UTF-16 is refused and left as it is.
    {"Utf16LEWithoutMark", [] { return Utf16LE(kAsciiIni); },
     [](const QByteArray&) -> std::optional<QByteArray> { return Utf16LE(WithVersion(kAsciiIni)); },
     false, 1500, "Kelmora", "File"},
    {"Utf16BEWithoutMark", [] { return Utf16BE(kAsciiIni); },
     [](const QByteArray&) -> std::optional<QByteArray> { return Utf16BE(WithVersion(kAsciiIni)); },
     false, 1500, "Kelmora", "File"},
    {"Utf32LEWithoutMark", [] { return Utf32(kAsciiIni, true); }, Unchanged, true},
    {"Utf32BEWithoutMark", [] { return Utf32(kAsciiIni, false); }, Unchanged, true},
    {"BinaryGarbageWithZeroBytes", [] { return Garbage(true); }, Unchanged, true},
    {"Utf8WithAZeroByte", [] { return QByteArray("[Init]\r\nTitel=Kel\0mora\r\n", 24); }, Unchanged,
     true},
    {"InvalidUtf8", [] { return QByteArray("[Init]\r\nTitel=Kel\xFFmora\xC3\r\n"); },
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 3000,
     QStringLiteral("Kel\uFFFDmora\uFFFD")},
    {"Utf16WithOddByteCount",
     [] { return QByteArray("\xFF\xFE") + Utf16LE("[Init]\r\nTitel=x\r\n") + 'y'; }, Unchanged,
     true},
    {"FiftyMegabytes", FiftyMegabytes,
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 1500,
     "Kelmora", "File"},
    {"HundredThousandSections", HundredThousandSections,
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 3000,
     "Kelmora", "File"},
    {"TenMegabyteLine",
     [] { return "[Init]\r\nTitel=" + QByteArray(10 * 1024 * 1024, 't') + "\r\n"; },
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 3000,
     QString(10 * 1024 * 1024, u't')},
    {"ScBeyondInt32", [] { return WithSc("99999999999"); },
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 3000},
    {"ScNegative", [] { return WithSc("-5"); },
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, -5},
    {"ScExponent", [] { return WithSc("3e3"); },
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 3000},
    {"ScEmpty", [] { return WithSc(""); },
     [](const QByteArray& b) -> std::optional<QByteArray> { return WithVersion(b); }, false, 3000},
};

class BadSettingsAtStart : public testing::TestWithParam<StartCase> {
  protected:
    void SetUp() override {
        Einstellungen = {};
        toolkit::SetScreenSizeOverride(QSize(1920, 1080));
    }
    void TearDown() override {
        toolkit::SetScreenSizeOverride(QSize());
        Einstellungen = {};
    }
};

TEST_P(BadSettingsAtStart, StartsAsDocumentedAndKeepsTheFile) {
    const StartCase& c = GetParam();
    const QByteArray before = c.content();
    TemporaryWorkingDirectory cwd;
    ASSERT_TRUE(cwd.Write(QStringLiteral("kelmora.ini"), before));
    MessageBoxCatcher catcher;

    IniLesen();

    EXPECT_FALSE(Einstellungen.IniMissing);
    EXPECT_EQ(Einstellungen.IniFehler, c.unusable);
    const QByteArray after = cwd.Read(QStringLiteral("kelmora.ini"));
    if (c.unusable) {
        ASSERT_EQ(catcher.MessageTexts().size(), 1);
        EXPECT_TRUE(catcher.MessageTexts()[0].startsWith(
            QStringLiteral("The file kelmora.ini cannot be read: ")));
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_EQ(Einstellungen.SplashZeit, c.splashZeit);
    EXPECT_TRUE(Einstellungen.ProgTitel == c.titel)
        << Einstellungen.ProgTitel.left(80).toStdString();
    EXPECT_EQ(Einstellungen.IDText[1], c.id1);
    if (const auto expected = c.after(before)) {
        EXPECT_TRUE(after == *expected) << "file after the start differs";
    } else {
        const IniDatei reread(QStringLiteral("kelmora.ini"));
        EXPECT_EQ(reread.ReadString(QStringLiteral("Init"), QStringLiteral("Version"), {}),
                  Einstellungen.ProgVersion);
        EXPECT_EQ(reread.ReadString(QStringLiteral("Init"), QStringLiteral("Titel"), {}), c.titel);
    }

    IniLesen();
    EXPECT_FALSE(Einstellungen.IniFehler);
    EXPECT_TRUE(cwd.Read(QStringLiteral("kelmora.ini")) == after) << "second start changed it";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsAtStart, testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Found by fuzzing: a file without a byte-order mark whose first line, once
// its leading blanks and control characters are trimmed, begins with the
// bytes of one. The rewrite must not turn them into a mark: the file would
// then be read as UTF-16 (or lose its first line's meaning) at the next
// start.
TEST(RewriteOfUtf8WithoutMark, FirstLineThatLooksLikeAByteOrderMarkStaysALine) {
    for (const QByteArray& mark :
         {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"), QByteArray("\xFE\xFF")}) {
        TemporaryWorkingDirectory cwd;
        const QByteArray first = mark + "[Stray]";
        ASSERT_TRUE(cwd.Write(QStringLiteral("kelmora.ini"), " " + first + "\n[Init]\nTitel=T\n"));
        IniDatei(QStringLiteral("kelmora.ini"))
            .WriteString(QStringLiteral("Init"), QStringLiteral("SC"), QStringLiteral("1"));
        const QByteArray once = cwd.Read(QStringLiteral("kelmora.ini"));

        IniDatei again(QStringLiteral("kelmora.ini"));
        EXPECT_EQ(again.ReadString(QStringLiteral("Init"), QStringLiteral("Titel"), {}), "T");
        EXPECT_EQ(again.ReadString(QStringLiteral("Init"), QStringLiteral("SC"), {}), "1");
        EXPECT_EQ(again.ReadString(QStringLiteral("Stray"), QStringLiteral("x"), "none"), "none");
        EXPECT_TRUE(once.contains(first + "\r\n[Init]\r\n")) << mark.toHex().constData();
        again.WriteString(QStringLiteral("Init"), QStringLiteral("SC"), QStringLiteral("1"));
        EXPECT_EQ(cwd.Read(QStringLiteral("kelmora.ini")), once) << mark.toHex().constData();
    }
}

// Found by fuzzing: a key beginning with "[" and a value ending in "]" make
// a line that reads back as a section header, so the value is lost. Such a
// write is refused like any other the file could not give back, and the
// file stays as it was.
TEST(WriteThatCouldNotBeReadBack, KeyLineThatWouldReadAsASectionIsRefused) {
    TemporaryWorkingDirectory cwd;
    const QByteArray before = "[Init]\r\nTitel=T\r\n";
    ASSERT_TRUE(cwd.Write(QStringLiteral("kelmora.ini"), before));
    IniDatei ini(QStringLiteral("kelmora.ini"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("Init"), QStringLiteral("[Language]"),
                                 QStringLiteral("[Language]")),
                 std::invalid_argument);
    EXPECT_EQ(cwd.Read(QStringLiteral("kelmora.ini")), before);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Init"), QStringLiteral("Titel"), {}), "T");
}

// --- Changed under the running program -------------------------------------------

enum class Writer { SearchStart, Language };
enum class Change { Deleted, ReadOnly, DiskFull };

struct RunningCase {
    const char* name;
    Writer writer;
    Change change;
};

void PrintTo(const RunningCase& c, std::ostream* os) { *os << c.name; }

class SettingsChangedWhileRunning : public test_support::MainWindowTest,
                                    public testing::WithParamInterface<RunningCase> {
  protected:
    SettingsChangedWhileRunning() : MainWindowTest(BeispielIni()) {}

    void SetUp() override {
        Einstellungen = {};
        ASSERT_TRUE(cwd_.Write(QStringLiteral("root/a.txt"), "abc"));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Enter(cwd_.FilePath(QStringLiteral("root")), QStringLiteral("*.txt"));
    }
    void TearDown() override {
        form_.reset();
        Einstellungen = {};
    }

    // Runs the writer; true when it got as far as its own work (the search's
    // lines, the language's message).
    bool Act(const RunningCase& c) {
        MessageBoxCatcher catcher;
        errors_ = 0;
        if (c.writer == Writer::SearchStart) {
            form_->LB_Ergebnisse->Clear();
            QTest::mouseClick(form_->Btn_Start, Qt::LeftButton);
            // A store that fails is reported in a message, and the search runs.
            EXPECT_TRUE(catcher.ErrorTexts().empty());
            errors_ = catcher.MessageTexts().size();
            if (errors_ > 0) {
                EXPECT_TRUE(catcher.MessageTexts()[0].contains(QStringLiteral("kelmora.ini")));
            }
            return form_->LB_Ergebnisse->Count() == 2;
        }
        form_->Men_English->trigger();
        errors_ = catcher.ErrorTexts().size();
        if (errors_ > 0) {
            EXPECT_TRUE(catcher.ErrorTexts()[0].contains(QStringLiteral("kelmora.ini")));
        }
        return catcher.MessageTexts().size() == 1;
    }

    QByteArray Ini() const { return cwd_.Read(QStringLiteral("kelmora.ini")); }

    qsizetype errors_ = 0;
};

// The failures are injected in this process, not in a forked child: the
// window has painted, and Qt's painting threads do not survive a fork.

// Switches the effective user of a root process to nobody while it lives;
// the real and saved ids stay root's, so the switch back works. Root may
// write any file, so only an unprivileged user meets a read-only one.
class EffectivelyNobody {
  public:
    EffectivelyNobody() {
        if (::getuid() == 0) {
            switched_ =
                ::setegid(test_support::kNobody) == 0 && ::seteuid(test_support::kNobody) == 0;
        }
    }
    ~EffectivelyNobody() {
        if (::getuid() == 0) {
            (void)::seteuid(0);
            (void)::setegid(0);
        }
    }
    bool Ok() const { return ::getuid() != 0 || switched_; }

  private:
    bool switched_ = false;
};

// Lets no file of this process grow beyond 64 bytes while it lives, which
// is a full disk as far as a rewrite can tell.
class FileSizeLimit {
  public:
    FileSizeLimit() : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit small{64, previous_.rlim_max};
        ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    bool Ok() const { return ok_; }

  private:
    void (*previousHandler_)(int);
    rlimit previous_{};
    bool ok_ = false;
};

TEST_P(SettingsChangedWhileRunning, ReportedOldContentKeptStillUsable) {
    const RunningCase& c = GetParam();
    const QByteArray before = Ini();
    const QByteArray iniPath = QFile::encodeName(cwd_.FilePath(QStringLiteral("kelmora.ini")));
    const QByteArray written = c.writer == Writer::Language ? "Language=ENG" : "AktMaske=*.txt";

    if (c.change == Change::Deleted) {
        ASSERT_EQ(::unlink(iniPath.constData()), 0);
        EXPECT_TRUE(Act(c));
        EXPECT_EQ(errors_, 0);
        // Created anew, holding only what was written since.
        EXPECT_TRUE(Ini().contains(written));
        EXPECT_FALSE(Ini().contains("Titel="));
        return;
    }

    if (c.change == Change::ReadOnly) {
        if (::getuid() == 0) {
            ASSERT_EQ(::chmod(QFile::encodeName(cwd_.Path()).constData(), 0777), 0);
            ASSERT_EQ(::chown(iniPath.constData(), test_support::kNobody, test_support::kNobody),
                      0);
        }
        ASSERT_EQ(::chmod(iniPath.constData(), 0444), 0);
        const EffectivelyNobody nobody;
        ASSERT_TRUE(nobody.Ok());
        EXPECT_EQ(Act(c), c.writer == Writer::SearchStart);
        EXPECT_EQ(errors_, 1);
        EXPECT_EQ(Ini(), before);
        // The owner makes it writable again: the same action works.
        ASSERT_EQ(::chmod(iniPath.constData(), 0644), 0);
        EXPECT_TRUE(Act(c));
    } else {
        {
            const FileSizeLimit limit;
            ASSERT_TRUE(limit.Ok());
            EXPECT_EQ(Act(c), c.writer == Writer::SearchStart);
            EXPECT_EQ(errors_, 1);
            EXPECT_EQ(Ini(), before);
        }
        EXPECT_TRUE(Act(c));
    }
    EXPECT_EQ(errors_, 0);
    EXPECT_TRUE(Ini().contains(written));
    EXPECT_TRUE(Ini().contains("Titel="));
}

const RunningCase kRunningCases[] = {
    {"SearchStartAfterDeletion", Writer::SearchStart, Change::Deleted},
    {"SearchStartOnReadOnlyFile", Writer::SearchStart, Change::ReadOnly},
    {"SearchStartOnFullDisk", Writer::SearchStart, Change::DiskFull},
    {"LanguageOnFullDisk", Writer::Language, Change::DiskFull},
};

INSTANTIATE_TEST_SUITE_P(Cases, SettingsChangedWhileRunning, testing::ValuesIn(kRunningCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder with a line break in its name (given on the command line) cannot
// be stored in the settings file. That ended in the unhandled-error dialog and
// no search; now it is reported once, like a full disk, and the search runs.
TEST_F(SettingsChangedWhileRunning, FolderWithALineBreakIsSearchedAndReportedOnce) {
    ASSERT_TRUE(cwd_.Write(QStringLiteral("nl\ndir/a.txt"), "abc"));
    const QByteArray before = Ini();
    Enter(cwd_.FilePath(QStringLiteral("nl\ndir")), QStringLiteral("*.txt"));
    for (const int expectedMessages : {1, 0}) {
        MessageBoxCatcher catcher;
        form_->LB_Ergebnisse->Clear();
        QTest::mouseClick(form_->Btn_Start, Qt::LeftButton);
        EXPECT_TRUE(catcher.ErrorTexts().empty()) << catcher.ErrorTexts().join('|').toStdString();
        ASSERT_EQ(catcher.MessageTexts().size(), expectedMessages);
        if (expectedMessages > 0) {
            EXPECT_TRUE(catcher.MessageTexts()[0].contains(QStringLiteral("kelmora.ini")));
            EXPECT_TRUE(catcher.MessageTexts()[0].contains(QStringLiteral("line breaks")));
        }
        EXPECT_EQ(form_->LB_Ergebnisse->Count(), 2);
        EXPECT_EQ(Ini(), before);
    }
}

// --- A full file system -------------------------------------------------------------

// On a full file system (no free block, or no free inode) the start ended
// with "cannot be written: No space left on device" although the file
// already held this version, and every search start was refused. A rewrite
// that would give the same bytes is not done now, and a search start that
// cannot store directory and mask says so once and searches all the same.
// A real tmpfs, mounted by the test (root only) and filled to the last
// block or inode.
enum class Fill { Blocks, Inodes };

struct FullCase {
    const char* name;
    const char* options;
    Fill fill;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

class FullFileSystem : public testing::TestWithParam<FullCase> {
  protected:
    void SetUp() override {
        Einstellungen = {};
        if (::geteuid() != 0) GTEST_SKIP() << "mounting a tmpfs needs root";
        mountPoint_ = QFile::encodeName(QDir::tempPath()) + "/kelmora-full-XXXXXX";
        ASSERT_NE(::mkdtemp(mountPoint_.data()), nullptr);
        if (::mount("tmpfs", mountPoint_.constData(), "tmpfs", 0, GetParam().options) != 0) {
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        }
        mounted_ = true;
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QFile::decodeName(mountPoint_)));
        ASSERT_TRUE(QDir().mkdir(QStringLiteral("root")));
        ASSERT_TRUE(WriteHere("root/a.txt", "abc"));
        ASSERT_TRUE(WriteHere("kelmora.ini", BeispielIni(mountPoint_ + "/root", "*.txt", "0")));
    }
    void TearDown() override {
        form_.reset();
        if (mounted_) {
            QDir::setCurrent(previous_);
            ::umount2(mountPoint_.constData(), MNT_DETACH);
        }
        if (!mountPoint_.isEmpty()) ::rmdir(mountPoint_.constData());
        Einstellungen = {};
    }

    static bool WriteHere(const char* name, const QByteArray& bytes) {
        QFile file(QString::fromLatin1(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray Ini() {
        QFile file(QStringLiteral("kelmora.ini"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Takes every free block (one file) or every free inode (empty files);
    // true when the file system then refuses more.
    static bool FillUp(Fill fill) {
        if (fill == Fill::Blocks) {
            const int fd = ::open("filler", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const QByteArray chunk(4096, 'f');
            while (::write(fd, chunk.constData(), chunk.size()) > 0) {
            }
            const bool full = errno == ENOSPC;
            ::close(fd);
            return full;
        }
        for (int i = 0; i < 100000; ++i) {
            const int fd = ::open(QByteArray("i" + QByteArray::number(i)).constData(),
                                  O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) return errno == ENOSPC;
            ::close(fd);
        }
        return false;
    }

    void Search(const QString& mask) {
        if (!mask.isEmpty()) {
            form_->Edt_Maske->setFocus();
            form_->Edt_Maske->setText(mask);
            QTest::keyClick(form_->Edt_Maske, Qt::Key_Return);
        }
        QTest::mouseClick(form_->Btn_Start, Qt::LeftButton);
    }

    QByteArray mountPoint_;
    bool mounted_ = false;
    QString previous_;
    std::unique_ptr<TF_Menu> form_;
};

TEST_P(FullFileSystem, StartAndSearchGoOnWithoutRewriting) {
    IniLesen();  // while there is room: the file gets this version
    ASSERT_FALSE(Einstellungen.IniFehler);
    ASSERT_TRUE(FillUp(GetParam().fill));
    const QByteArray before = Ini();

    MessageBoxCatcher catcher;
    Einstellungen = {};
    IniLesen();
    EXPECT_FALSE(Einstellungen.IniFehler);
    EXPECT_TRUE(catcher.Boxes().empty()) << "a start that rewrites nothing reported something";
    EXPECT_FALSE(Einstellungen.ProgVersion.isEmpty());

    ASSERT_TRUE(test_support::ShowMainWindow(form_));
    // Directory and mask as stored: nothing to write, nothing to report.
    Search({});
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_EQ(form_->LB_Ergebnisse->Count(), 2);
    // A new mask cannot be stored: one message, and the search runs.
    Search(QStringLiteral("*.*"));
    ASSERT_EQ(catcher.MessageTexts().size(), 1);
    EXPECT_TRUE(catcher.MessageTexts()[0].contains(QStringLiteral("No space left on device")))
        << catcher.MessageTexts()[0].toStdString();
    EXPECT_EQ(form_->LB_Ergebnisse->Count(), 4);
    // Not reported again while it keeps failing.
    Search(QStringLiteral("a*"));
    EXPECT_EQ(catcher.MessageTexts().size(), 1);
    EXPECT_TRUE(catcher.ErrorTexts().empty());
    EXPECT_EQ(form_->LB_Ergebnisse->Count(), 6);
    EXPECT_EQ(Ini(), before);
}

const FullCase kFullCases[] = {
    {"NoFreeBlock", "size=256k", Fill::Blocks},
    {"NoFreeInode", "size=1m,nr_inodes=32", Fill::Inodes},
};

INSTANTIATE_TEST_SUITE_P(Cases, FullFileSystem, testing::ValuesIn(kFullCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

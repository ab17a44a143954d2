// The settings file changed under the running program: a rewrite that fails
// is reported in the error dialog, leaves the file as it was, and the same
// action works again once the cause is gone; on a full file system the start
// and the search go on without rewriting it.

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
#include <cstring>
#include <memory>

#include "child_process.h"  // kNobody
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "results_list/result_list_box.h"
#include "toolkit_routines.h"
#include "u_global.h"

namespace {

using test_support::SampleIni;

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
    SettingsChangedWhileRunning() : MainWindowTest(SampleIni()) {}

    void SetUp() override {
        Settings = {};
        ASSERT_TRUE(cwd_.Write(QStringLiteral("root/a.txt"), "abc"));
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Enter(cwd_.FilePath(QStringLiteral("root")), QStringLiteral("*.txt"));
    }
    void TearDown() override {
        form_.reset();
        Settings = {};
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
        Settings = {};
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
        ASSERT_TRUE(WriteHere("kelmora.ini", SampleIni(mountPoint_ + "/root", "*.txt", "0")));
    }
    void TearDown() override {
        form_.reset();
        if (mounted_) {
            QDir::setCurrent(previous_);
            ::umount2(mountPoint_.constData(), MNT_DETACH);
        }
        if (!mountPoint_.isEmpty()) ::rmdir(mountPoint_.constData());
        Settings = {};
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
    ASSERT_FALSE(Settings.IniFailed);
    ASSERT_TRUE(FillUp(GetParam().fill));
    const QByteArray before = Ini();

    MessageBoxCatcher catcher;
    Settings = {};
    IniLesen();
    EXPECT_FALSE(Settings.IniFailed);
    EXPECT_TRUE(catcher.Boxes().empty()) << "a start that rewrites nothing reported something";
    EXPECT_FALSE(Settings.ProgVersion.isEmpty());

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

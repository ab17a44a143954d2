// IniLesen end to end in a temporary working directory: the global state it
// fills, the file it leaves behind, and the three ways a start can fail
// (file missing, not readable, not rewritable).

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "child_process.h"
#include "main_window/u_menu.h"
#include "message_box_catcher.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"

using test_support::LimitFileSize;
using test_support::RunInChild;

namespace {

const QString kVersion = QStringLiteral("1.0.0 Build 27 / 64-Bit");
const QString kMissing =
    QStringLiteral("The file: kelmora.ini is missing!\n\nClick to terminate the program.");

// Every test runs in a fresh working directory and puts the old one back;
// settings and search state start and end as at program start.
class IniLesenTest : public testing::Test {
  protected:
    void SetUp() override {
        Settings = {};
        SearchState = {};
        toolkit::SetScreenSizeOverride(QSize(1920, 1080));
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    void TearDown() override {
        QDir::setCurrent(previous_);
        toolkit::SetScreenSizeOverride(QSize());
        Settings = {};
        SearchState = {};
    }

    QString Path(const QString& name = QStringLiteral("kelmora.ini")) const {
        return dir_.filePath(name);
    }
    void WriteIni(const QByteArray& bytes, const QString& name = QStringLiteral("kelmora.ini")) {
        QFile file(Path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray ReadIni(const QString& name = QStringLiteral("kelmora.ini")) const {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    QStringList Entries() const {
        return QDir(dir_.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    void ExpectNothingLoaded() const {
        EXPECT_TRUE(Settings.ProgVersion.isEmpty());
        EXPECT_TRUE(Settings.ProgTitel.isEmpty());
        EXPECT_EQ(Settings.ScreenWidth, 0);
        EXPECT_EQ(Settings.SplashZeit, 0);
        EXPECT_TRUE(Settings.DateiInfo);
    }

    const QString previous_ = QDir::currentPath();
    QTemporaryDir dir_;
    MessageBoxCatcher catcher_;
};

// A hand-edited file: blanks around "=", sections without empty lines
// between them, a comment, an old version and an empty line at the end.
const QByteArray kHandEdited =
    "; Kelmora\n[Init]\n Titel = \"Kelmora \"\nSC = 2500\nVersion=0.9\n[Verz]\n"
    "AktDir=/home/user\nAktMaske=*.txt\n[Language]\nLanguage=ENG\n"
    "[DEU]\nID1=Datei\nID15=Lizenz\n"
    "[ENG]\nID1=File\nID2=View\nID13=files\nID15=Licence\nID20=\n\n";

TEST_F(IniLesenTest, FillsGlobalStateAndLeavesRewrittenFile) {
    WriteIni(kHandEdited);
    IniLesen();

    EXPECT_FALSE(Settings.IniMissing);
    EXPECT_FALSE(Settings.IniFailed);
    EXPECT_EQ(catcher_.Boxes().size(), 0u);
    EXPECT_EQ(Settings.ProgVersion, kVersion);
    EXPECT_EQ(Settings.ProgTitel, "Kelmora ");
    EXPECT_EQ(Settings.ProgCopyright, QStringLiteral("\u00A9 Kelmora developers"));
    EXPECT_EQ(Settings.ScreenWidth, 1920);
    EXPECT_EQ(Settings.ScreenHeight, 1080);
    EXPECT_EQ(Settings.AktDir, "/home/user");
    EXPECT_EQ(Settings.AktMaske, "*.txt");
    EXPECT_EQ(Settings.SplashZeit, 2500);
    EXPECT_EQ(Settings.Sprache, "ENG");
    EXPECT_EQ(Settings.IDText[1], "File");
    EXPECT_EQ(Settings.IDText[2], "View");
    EXPECT_EQ(Settings.IDText[13], "files");
    EXPECT_EQ(Settings.IDText[15], "Licence");
    for (int n : {3, 14, 16, 20}) EXPECT_EQ(Settings.IDText[n], "") << n;
    EXPECT_TRUE(Settings.DateiInfo);
    EXPECT_FALSE(SearchState.Abbruch);

    EXPECT_EQ(ReadIni(),
              "; Kelmora\r\n[Init]\r\nTitel=\"Kelmora \"\r\nSC=2500\r\nVersion=1.0.0 Build 27 / "
              "64-Bit\r\n\r\n[Verz]\r\nAktDir=/home/user\r\nAktMaske=*.txt\r\n\r\n[Language]\r\n"
              "Language=ENG\r\n\r\n[DEU]\r\nID1=Datei\r\nID15=Lizenz\r\n\r\n[ENG]\r\nID1=File\r\n"
              "ID2=View\r\nID13=files\r\nID15=Licence\r\nID20=\r\n");
}

// A language code of the file's own choosing takes its texts from the
// section of that name.
TEST_F(IniLesenTest, UnknownLanguageCodeNamesItsSection) {
    WriteIni("[Language]\nLanguage=Klingon\n[ENG]\nID1=File\n[klingon]\nID1=De'wI'\nID7=QaH\n");
    IniLesen();
    EXPECT_EQ(Settings.Sprache, "Klingon");
    EXPECT_EQ(Settings.IDText[1], "De'wI'");
    EXPECT_EQ(Settings.IDText[7], "QaH");
}

// A file holding only [Init] with SC: the start succeeds, every text is
// empty, and the rewrite adds Version to Init. SC itself decides the splash
// time: anything that is not a whole number in the signed 32-bit range
// gives 3000, a value of 0 or less is kept.
struct ScCase {
    const char* name;
    const char* line;  // the line under [Init]; empty: no SC at all
    std::int32_t splashTime;
};

void PrintTo(const ScCase& c, std::ostream* os) { *os << c.name; }

class IniLesenScTest : public IniLesenTest, public testing::WithParamInterface<ScCase> {};

TEST_P(IniLesenScTest, OnlyInitWithSc) {
    const ScCase& c = GetParam();
    const QByteArray line = QByteArray(c.line) + (*c.line ? "\r\n" : "");
    WriteIni("[Init]\r\n" + line);
    IniLesen();

    EXPECT_FALSE(Settings.IniMissing);
    EXPECT_FALSE(Settings.IniFailed);
    EXPECT_EQ(Settings.SplashZeit, c.splashTime);
    EXPECT_EQ(Settings.ProgTitel, "");
    EXPECT_EQ(Settings.AktDir, "");
    EXPECT_EQ(Settings.AktMaske, "");
    EXPECT_EQ(Settings.Sprache, "");
    for (int n = 1; n <= 20; ++n) EXPECT_EQ(Settings.IDText[n], "") << n;
    EXPECT_EQ(ReadIni(), "[Init]\r\n" + line + "Version=" + kVersion.toUtf8() + "\r\n");
}

const ScCase kScCases[] = {
    {"Plain", "SC=3000", 3000},
    {"Short", "SC=250", 250},
    {"PlusSign", "SC=+250", 250},
    {"LeadingZeros", "SC=007", 7},
    {"Zero", "SC=0", 0},
    {"Negative", "SC=-5", -5},
    {"Int32Max", "SC=2147483647", 2147483647},
    {"Int32Min", "SC=-2147483648", -2147483647 - 1},
    {"Missing", "", 3000},
    {"Empty", "SC=", 3000},
    {"NotANumber", "SC=abc", 3000},
    {"TrailingText", "SC=12ms", 3000},
    {"Fraction", "SC=1.5", 3000},
    {"SignOnly", "SC=-", 3000},
    {"Hex", "SC=0x10", 3000},
    {"QuotedBlanks", "SC=\" 5 \"", 3000},
    {"AboveInt32", "SC=2147483648", 3000},
    {"BelowInt32", "SC=-2147483649", 3000},
    {"FarTooLong", "SC=99999999999999999999999", 3000},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniLesenScTest, testing::ValuesIn(kScCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Missing file: the message, IniMissing, and nothing created --------------

struct MissingCase {
    const char* name;
    void (*prepare)(const QString& dir);
};

void PrintTo(const MissingCase& c, std::ostream* os) { *os << c.name; }

class IniLesenMissingTest : public IniLesenTest, public testing::WithParamInterface<MissingCase> {};

TEST_P(IniLesenMissingTest, ReportsMissingAndCreatesNothing) {
    GetParam().prepare(dir_.path());
    const QStringList before = Entries();

    IniLesen();

    EXPECT_TRUE(Settings.IniMissing);
    EXPECT_FALSE(Settings.IniFailed);
    EXPECT_EQ(catcher_.MessageTexts(), QStringList{kMissing});
    ExpectNothingLoaded();
    EXPECT_EQ(Entries(), before);
    EXPECT_FALSE(QFileInfo(Path()).isFile());
}

void Symlink(const QString& dir, const char* target) {
    ASSERT_EQ(::symlink(target, QFile::encodeName(dir + "/kelmora.ini").constData()), 0);
}

const MissingCase kMissingCases[] = {
    {"NoEntry", [](const QString&) {}},
    {"OnlyUnderOtherName",
     [](const QString& dir) {
         ASSERT_TRUE(QFile(dir + "/Kelmora.ini").open(QIODevice::WriteOnly));
     }},
    {"Directory", [](const QString& dir) { ASSERT_TRUE(QDir(dir).mkdir("kelmora.ini")); }},
    {"DanglingLink", [](const QString& dir) { Symlink(dir, "gone.ini"); }},
    {"LinkToDirectory",
     [](const QString& dir) {
         ASSERT_TRUE(QDir(dir).mkdir("sub"));
         Symlink(dir, "sub");
     }},
    {"LinkLoop", [](const QString& dir) { Symlink(dir, "kelmora.ini"); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniLesenMissingTest, testing::ValuesIn(kMissingCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniLesenTest, LinkToFileIsLoadedAndStaysALink) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("conf"));
    WriteIni("[Init]\nTitel=Linked\n", "conf/real.ini");
    Symlink(dir_.path(), "conf/real.ini");

    IniLesen();

    EXPECT_FALSE(Settings.IniMissing);
    EXPECT_FALSE(Settings.IniFailed);
    EXPECT_EQ(Settings.ProgTitel, "Linked");
    EXPECT_TRUE(QFileInfo(Path()).isSymLink());
    EXPECT_EQ(ReadIni("conf/real.ini"),
              "[Init]\r\nTitel=Linked\r\nVersion=" + kVersion.toUtf8() + "\r\n");
}

// As root, a kelmora.ini that another user had linked to a file not theirs
// (`ln -s /etc/passwd kelmora.ini`) was followed and its target rewritten
// at start. Such a link is refused with the message of a settings file that
// cannot be written; the target stays as it was.
TEST_F(IniLesenTest, LinkOfAnotherUserToAFileNotTheirsIsNotWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to make";
    WriteIni("[Init]\nTitel=Not theirs\n", "victim");
    Symlink(dir_.path(), "victim");
    ASSERT_EQ(::lchown(QFile::encodeName(Path()).constData(), test_support::kNobody,
                       test_support::kNobody),
              0);

    IniLesen();

    EXPECT_TRUE(Settings.IniFailed);
    ASSERT_EQ(catcher_.MessageTexts().size(), 1);
    EXPECT_TRUE(catcher_.MessageTexts()[0].startsWith(
        "The file kelmora.ini cannot be written: It is a symbolic link of another user"))
        << catcher_.MessageTexts()[0].toStdString();
    EXPECT_EQ(ReadIni("victim"), "[Init]\nTitel=Not theirs\n");
}

// --- Present but unusable: reported, IniFailed, file untouched ----------------

// A FIFO is present (no directory) but no file to read; reading it must
// neither hang nor count as missing.
TEST_F(IniLesenTest, FifoIsReportedUnreadable) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path()).constData(), 0644), 0);
    IniLesen();
    EXPECT_TRUE(Settings.IniFailed);
    EXPECT_FALSE(Settings.IniMissing);
    ASSERT_EQ(catcher_.MessageTexts().size(), 1);
    EXPECT_TRUE(catcher_.MessageTexts()[0].startsWith("The file kelmora.ini cannot be read: "))
        << catcher_.MessageTexts()[0].toStdString();
    EXPECT_TRUE(catcher_.MessageTexts()[0].endsWith("\n\nClick to terminate the program."));
    ExpectNothingLoaded();
}

// The other failures need an unprivileged user or a resource limit, so
// IniLesen runs in a child; the child reports by exit code what it saw.
struct FailureCase {
    const char* name;
    mode_t fileMode;
    bool asNobody;
    rlim_t fileSizeLimit;  // RLIM_INFINITY: none
    const char* message;   // the start of the message's first line
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class IniLesenFailureTest : public IniLesenTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(IniLesenFailureTest, ReportedAndFileUntouched) {
    const FailureCase& c = GetParam();
    WriteIni(kHandEdited);
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), c.fileMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);

    const int code = RunInChild(
        [&] {
            if (c.fileSizeLimit != RLIM_INFINITY && !LimitFileSize(c.fileSizeLimit)) return 10;
            IniLesen();
            if (!Settings.IniFailed || Settings.IniMissing) return 1;
            const QStringList texts = catcher_.MessageTexts();
            if (texts.size() != 1) return 2;
            if (!texts[0].startsWith(QString::fromUtf8(c.message))) return 3;
            return texts[0].endsWith("\n\nClick to terminate the program.") ? 0 : 4;
        },
        c.asNobody);

    EXPECT_EQ(code, 0) << "1: flags, 2: no single message, 3: first line, 4: last line";
    ::chmod(QFile::encodeName(Path()).constData(), 0644);
    EXPECT_EQ(ReadIni(), kHandEdited);
    EXPECT_EQ(Entries(), QStringList{"kelmora.ini"});
}

const FailureCase kFailureCases[] = {
    {"NotReadable", 0, true, RLIM_INFINITY,
     "The file kelmora.ini cannot be read: Permission denied"},
    {"NotWritable", 0444, true, RLIM_INFINITY,
     "The file kelmora.ini cannot be written: Permission denied"},
    {"DiskFull", 0644, false, 100, "The file kelmora.ini cannot be written: File too large"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniLesenFailureTest, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

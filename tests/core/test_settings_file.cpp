// The settings file: how lines are read and looked up, the exact form of a
// rewrite, encodings, and what happens to the file on disk when a write
// succeeds or fails.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "replace_counter.h"
#include "settings_file.h"
#include "temporary_working_directory.h"

using namespace std::literals;
using test_support::LimitFileSize;
using test_support::ReplaceCounter;
using test_support::RunInChild;
using test_support::TemporaryWorkingDirectory;

namespace {

QByteArray Bytes(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Printable form of file bytes for failure messages: control and non-ASCII
// bytes as \xNN.
std::string Shown(const QByteArray& bytes) {
    std::string out;
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 32 && b < 127) {
            out += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
    }
    return out;
}

class SettingsFileTest : public testing::Test {
  protected:
    QString Path(const QString& name = QStringLiteral("kelmora.ini")) const {
        return dir_.filePath(name);
    }
    QStringList Entries() const {
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir_;
};

// --- Reading ----------------------------------------------------------------

struct ReadCase {
    const char* name;
    std::string_view file;
    QString section;
    QString key;
    std::optional<QString> expected;  // nothing: the default comes back
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IniReadTest : public SettingsFileTest, public testing::WithParamInterface<ReadCase> {};

TEST_P(IniReadTest, GivesValueOrDefault) {
    const ReadCase& c = GetParam();
    WriteFile(Path(), Bytes(c.file));
    const SettingsFile ini(Path());
    const QString standard = QStringLiteral("<default>");
    EXPECT_EQ(ini.ReadString(c.section, c.key, standard), c.expected.value_or(standard));
}

const ReadCase kReadCases[] = {
    {"CaseOfAtoZIgnored", "[init]\ntitel=X\n", "INIT", "Titel", "X"},
    {"OtherLettersMustMatchExactly", "[\xC3\x84]\nk=1\n", "\u00E4", "k", std::nullopt},
    {"SameNonAsciiLetterMatches", "[\xC3\x84]\nk=1\n", "\u00C4", "K", "1"},
    {"BlanksInBracketsBelongToName", "[ Init ]\nSC=1\n", "Init", "SC", std::nullopt},
    {"BlankedNameFoundAsWritten", "[ Init ]\nSC=1\n", " Init ", "SC", "1"},
    {"FirstSectionWins", "[A]\nk=1\n[a]\nk=2\n", "A", "k", "1"},
    {"LaterDuplicateSectionNotSearched", "[A]\nk=1\n[a]\nj=2\n", "A", "j", std::nullopt},
    {"FirstKeyWins", "[A]\nK=1\nk=2\n", "A", "k", "1"},
    {"EmptySectionNameNeverFound", "[]\nk=v\n", "", "k", std::nullopt},
    {"EmptyKeyNeverFound", "[A]\n=v\n", "A", "", std::nullopt},
    {"SemicolonSectionNeverFound", "[;A]\nk=v\n", ";A", "k", std::nullopt},
    {"CommentIsNoKey", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
    {"LineWithoutEqualsIsNoKey", "[A]\nk\nk=2\n", "A", "k", "2"},
    {"KeyBeforeFirstSectionIsNoKey", "k=1\n[A]\nj=2\n", "A", "k", std::nullopt},
    {"LoneCREndsLine", "[A]\rk=1\r\nj=2\nl=3\r", "A", "k", "1"},
    {"CRLFEndsLine", "[A]\rk=1\r\nj=2\nl=3\r", "A", "j", "2"},
    {"LastLineWithoutEnd", "[A]\rk=1\r\nj=2\nl=3", "A", "l", "3"},
    {"Codes0To32Trimmed", "\x01\t[A]\x1F\n\x0B k \t=\t v \x7F\x02\n", "A", "k", "v \x7F"},
    {"ValueRunsPastFurtherEquals", "[A]\nk = a=b\n", "A", "k", "a=b"},
    {"BlanksAroundEqualsIgnored", "[Init]\n  Titel  =  Kelmora  \n", "Init", "Titel", "Kelmora"},
    {"DoubleQuotesKeepBlanks", "[Init]\nTitel=\" Kelmora \"\n", "Init", "Titel", " Kelmora "},
    {"ApostrophesKeepBlanks", "[Init]\nTitel=' K '\n", "Init", "Titel", " K "},
    {"SingleDoubleQuoteStays", "[Init]\nTitel=\"\n", "Init", "Titel", "\""},
    {"EmptyQuotesGiveEmpty", "[Init]\nTitel=''\n", "Init", "Titel", ""},
    {"MixedQuotesStay", "[Init]\nTitel='a\"\n", "Init", "Titel", "'a\""},
    // A value may begin with U+FEFF (a folder's or a mask's first character):
    // only the file's first bytes can be a byte-order mark.
    {"LeadingZeroWidthNoBreakSpaceStays",
     "[Verz]\nAktDir=\xEF\xBB\xBF"
     "dir\n",
     "Verz", "AktDir", QChar(0xFEFF) + QStringLiteral("dir")},
    {"EmptyValue", "[Init]\nTitel=\n", "Init", "Titel", ""},
    {"Utf8BomIsNoPartOfFirstName", "\xEF\xBB\xBF[Init]\nTitel=\xC3\x84\n", "Init", "Titel",
     "\u00C4"},
    {"EmptyFile", "", "Init", "Titel", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniReadTest, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Writing and the form of a rewrite -----------------------------------------

struct Write {
    QString section;
    QString key;
    QString value;
};

struct WriteCase {
    const char* name;
    std::string_view before;
    std::vector<Write> writes;  // all through one opening
    std::string_view after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteTest : public SettingsFileTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(IniWriteTest, RewritesWholeFile) {
    const WriteCase& c = GetParam();
    WriteFile(Path(), Bytes(c.before));
    SettingsFile ini(Path());
    for (const Write& w : c.writes) ini.WriteString(w.section, w.key, w.value);
    EXPECT_EQ(Shown(ReadFile(Path())), Shown(Bytes(c.after)));
    for (const Write& w : c.writes) {
        EXPECT_EQ(SettingsFile(Path()).ReadString(w.section, w.key, {}), w.value)
            << w.key.toStdString();
    }
}

const WriteCase kWriteCases[] = {
    {"ReplacesFirstKeyOfFirstSection",
     "[A]\nk=1\nk=2\n[a]\nk=3\n",
     {{"A", "k", "9"}},
     "[A]\r\nk=9\r\nk=2\r\n\r\n[a]\r\nk=3\r\n"},
    {"KeepsStoredSpellingOfNames",
     "[init]\ntitel=x\n",
     {{"Init", "Titel", "y"}},
     "[init]\r\ntitel=y\r\n"},
    {"AppendsMissingKeyAtEndOfItsSection",
     "[A]\na=1\n;end of A\n[B]\nb=1\n",
     {{"A", "n", "2"}},
     "[A]\r\na=1\r\n;end of A\r\nn=2\r\n\r\n[B]\r\nb=1\r\n"},
    {"AppendsMissingSectionAtEnd",
     "[A]\na=1\n",
     {{"B", "b", "2"}},
     "[A]\r\na=1\r\n\r\n[B]\r\nb=2\r\n"},
    {"EmptyFileGetsSectionAndKey", "", {{"Init", "Version", "v"}}, "[Init]\r\nVersion=v\r\n"},
    {"BlankedSectionIsAnother",
     "[ Init ]\nSC=1\n",
     {{"Init", "SC", "2"}},
     "[ Init ]\r\nSC=1\r\n\r\n[Init]\r\nSC=2\r\n"},
    {"OnlyInitWithSC",
     "[Init]\nSC=100",
     {{"Init", "Version", "1.0.0 Build 27 / 64-Bit"}},
     "[Init]\r\nSC=100\r\nVersion=1.0.0 Build 27 / 64-Bit\r\n"},
    // Comments and lines that carry no setting stay where they stood; empty
    // lines and blanks go; sections get exactly one empty line between them.
    {"RewriteForm",
     "; head\r\nstray text\n\n[Init]\r  Titel =  \" K \"  \n\n\n;c1\n  no equals here  \n"
     "\t[Verz]\t\nAktDir = /x\n\n\n",
     {{"Init", "SC", "5"}},
     "; head\r\nstray text\r\n[Init]\r\nTitel=\" K \"\r\n;c1\r\nno equals here\r\nSC=5\r\n"
     "\r\n[Verz]\r\nAktDir=/x\r\n"},
    // A hand-edited file in a legacy code page: the untouched lines keep
    // their bytes, the written value is UTF-8.
    {"InvalidUtf8KeptByteForByte",
     "[A]\n\xE4\xF6=\xFC\xFF\n;\xC0\x80 comment\nstray \x80\n[B]\nk=1",
     {{"B", "k", "\u00E4"}},
     "[A]\r\n\xE4\xF6=\xFC\xFF\r\n;\xC0\x80 comment\r\nstray \x80\r\n\r\n[B]\r\nk=\xC3\xA4\r\n"},
    {"Utf8BomKept",
     "\xEF\xBB\xBF[A]\nk=1\n",
     {{"A", "k", "\u00C4"}},
     "\xEF\xBB\xBF[A]\r\nk=\xC3\x84\r\n"},
    {"SeveralWritesThroughOneOpening",
     "[Verz]\nAktDir=/a\n",
     {{"Verz", "AktDir", "/b"}, {"Verz", "AktMaske", "*.txt"}, {"Language", "Language", "ENG"}},
     "[Verz]\r\nAktDir=/b\r\nAktMaske=*.txt\r\n\r\n[Language]\r\nLanguage=ENG\r\n"},
    {"QuotesOfOtherValuesKept",
     "[A]\nq=\"x\"\nk=1\n",
     {{"A", "k", "a = b"}},
     "[A]\r\nq=\"x\"\r\nk=a = b\r\n"},
    {"EmptyValueWritten", "[A]\nk=1\n", {{"A", "k", ""}}, "[A]\r\nk=\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniWriteTest, testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Names and values the file could not give back would corrupt it: a line
// break would plant new lines, a key with "=" or a ";" name could never be
// found again, so every later write would append another copy.
TEST_F(SettingsFileTest, RefusesNamesAndValuesTheFileCannotHold) {
    const QByteArray before = "[A]\r\nk=1\r\n";
    WriteFile(Path(), before);
    SettingsFile ini(Path());
    const Write refused[] = {
        {"", "k", "v"},         {";A", "k", "v"},     {"A", "", "v"},    {"A", ";k", "v"},
        {"A", "k=j", "v"},      {"A", " k", "v"},     {"A", "k\t", "v"}, {"A\n[B]", "k", "v"},
        {"A", "k", "1\r\n[B]"}, {"A", "k", "1\rx=2"},
    };
    for (const Write& w : refused) {
        EXPECT_THROW(ini.WriteString(w.section, w.key, w.value), std::invalid_argument)
            << w.section.toStdString() << "/" << w.key.toStdString();
    }
    EXPECT_EQ(ReadFile(Path()), before);
    EXPECT_EQ(ini.ReadString("A", "k", {}), "1");
}

// --- Encodings ------------------------------------------------------------------

QByteArray Utf16File(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

class IniUtf16Test : public SettingsFileTest, public testing::WithParamInterface<bool> {};

// The file is worked on in 16-bit units: a lone surrogate in a comment (which
// no UTF-8 round trip keeps) survives, and the byte order is kept.
TEST_P(IniUtf16Test, ReadAndRewrittenInSameByteOrder) {
    const bool littleEndian = GetParam();
    const QString loneSurrogate(QChar(0xD800));
    const QString before = QStringLiteral("[Init]\nTitel=\u00C4\u20AC\U0001F600\n;") +
                           loneSurrogate + QStringLiteral("\n[Verz]\nAktDir=/x\n");
    WriteFile(Path(), Utf16File(before, littleEndian));

    SettingsFile ini(Path());
    EXPECT_EQ(ini.ReadString("init", "TITEL", {}), QStringLiteral("\u00C4\u20AC\U0001F600"));
    ini.WriteString("Verz", "AktDir", QStringLiteral("/\u00FC"));

    const QString after = QStringLiteral("[Init]\r\nTitel=\u00C4\u20AC\U0001F600\r\n;") +
                          loneSurrogate + QStringLiteral("\r\n\r\n[Verz]\r\nAktDir=/\u00FC\r\n");
    EXPECT_EQ(Shown(ReadFile(Path())), Shown(Utf16File(after, littleEndian)));
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, IniUtf16Test, testing::Bool(),
                         [](const auto& info) { return info.param ? "LE" : "BE"; });

// UTF-16 without a mark is recognised by its zero bytes and kept without
// one; a write that leaves too few units below U+0100 for that (here long
// values of CJK characters) would make the next start refuse the file, so
// it gets its mark instead and stays readable.
TEST_F(SettingsFileTest, Utf16WithoutMarkGetsItsMarkOnlyWhenItWouldNotBeRecognised) {
    const QString before = QStringLiteral("[A]\r\nk=\u4E2D\u6587\r\n");
    WriteFile(Path(), Utf16File(before, true).mid(2));
    SettingsFile(Path()).WriteString("A", "m", "x");
    const QString once = QStringLiteral("[A]\r\nk=\u4E2D\u6587\r\nm=x\r\n");
    EXPECT_EQ(Shown(ReadFile(Path())), Shown(Utf16File(once, true).mid(2)));

    const QString longText(14, QChar(0x4E2D));
    SettingsFile(Path()).WriteString("A", "m", longText);
    const QString twice = QStringLiteral("[A]\r\nk=\u4E2D\u6587\r\nm=") + longText + "\r\n";
    EXPECT_EQ(Shown(ReadFile(Path())), Shown(Utf16File(twice, true)));
    EXPECT_EQ(SettingsFile(Path()).ReadString("A", "m", {}), longText);
}

TEST_F(SettingsFileTest, Utf16WithOddByteCountIsUnreadable) {
    WriteFile(Path(), Bytes("\xFF\xFE[\0A"sv));
    EXPECT_THROW(SettingsFile{Path()}, SettingsFileError);
}

// --- The file on disk -------------------------------------------------------------

TEST_F(SettingsFileTest, MissingFileReadsEmptyAndFirstWriteCreatesIt) {
    SettingsFile ini(Path());
    EXPECT_EQ(ini.ReadString("Init", "Titel", "d"), "d");
    EXPECT_EQ(Entries(), QStringList());
    ini.WriteString("Verz", "AktDir", "/home");
    EXPECT_EQ(ReadFile(Path()), "[Verz]\r\nAktDir=/home\r\n");
    EXPECT_EQ(Entries(), QStringList{"kelmora.ini"});
}

TEST_F(SettingsFileTest, FileDeletedBetweenWritesHoldsOnlyLaterWrites) {
    WriteFile(Path(), "[Init]\nTitel=K\n[Verz]\nAktDir=/a\n");
    SettingsFile(Path()).WriteString("Verz", "AktDir", "/b");
    ASSERT_TRUE(QFile::remove(Path()));
    SettingsFile(Path()).WriteString("Verz", "AktMaske", "*.c");
    EXPECT_EQ(ReadFile(Path()), "[Verz]\r\nAktMaske=*.c\r\n");
}

TEST_F(SettingsFileTest, SymbolicLinkStaysAndItsTargetIsRewritten) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("real"));
    WriteFile(Path("real/settings.ini"), "[A]\nk=1\n");
    ASSERT_EQ(::symlink("real/settings.ini", QFile::encodeName(Path()).constData()), 0);

    SettingsFile(Path()).WriteString("A", "k", "2");

    EXPECT_EQ(QFile::symLinkTarget(Path()),
              QFileInfo(Path("real/settings.ini")).absoluteFilePath());
    EXPECT_EQ(ReadFile(Path("real/settings.ini")), "[A]\r\nk=2\r\n");
    EXPECT_EQ(Entries(), (QStringList{"kelmora.ini", "real"}));
    EXPECT_EQ(QDir(Path("real")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"});
}

TEST_F(SettingsFileTest, PermissionBitsKept) {
    WriteFile(Path(), "[A]\nk=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0604), 0);
    SettingsFile(Path()).WriteString("A", "k", "2");
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(Path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0604u);
}

// Running once as root took the file from its owner: the replace copied the
// mode but not owner and group. Root may give the new file to the old
// owner, and does.
TEST_F(SettingsFileTest, OwnerAndGroupKeptWhenRootRewrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    WriteFile(Path(), "[A]\nk=1\n");
    const QByteArray path = QFile::encodeName(Path());
    ASSERT_EQ(::chown(path.constData(), test_support::kNobody, test_support::kNobody), 0);
    ASSERT_EQ(::chmod(path.constData(), 04640), 0);

    SettingsFile(Path()).WriteString("A", "k", "2");

    struct stat info {};
    ASSERT_EQ(::stat(path.constData(), &info), 0);
    EXPECT_EQ(ReadFile(Path()), "[A]\r\nk=2\r\n");
    EXPECT_EQ(info.st_uid, test_support::kNobody);
    EXPECT_EQ(info.st_gid, test_support::kNobody);
    EXPECT_EQ(info.st_mode & 07777, 04640u) << "set-id bit lost to the change of owner";
}

// Several keys stored at once (directory and mask at a search start) took
// one full replace each, and a kill between them stored one without the
// other. WriteStrings replaces the file once, with the bytes the single
// writes give one after the other; a write that changes no byte replaces
// nothing (on a full disk it would fail for nothing).
struct MultiWriteCase {
    const char* name;
    std::string_view before;
    Write first;
    Write second;
    int replaces;
};

void PrintTo(const MultiWriteCase& c, std::ostream* os) { *os << c.name; }

class IniMultiWriteTest : public SettingsFileTest,
                          public testing::WithParamInterface<MultiWriteCase> {};

TEST_P(IniMultiWriteTest, OneReplaceWithTheBytesOfTheSingleWrites) {
    const MultiWriteCase& c = GetParam();
    WriteFile(Path("single.ini"), Bytes(c.before));
    SettingsFile single(Path("single.ini"));
    single.WriteString(c.first.section, c.first.key, c.first.value);
    single.WriteString(c.second.section, c.second.key, c.second.value);

    WriteFile(Path(), Bytes(c.before));
    ReplaceCounter counter(dir_.path(), "kelmora.ini");
    ASSERT_TRUE(counter.Ok());
    SettingsFile multi(Path());
    multi.WriteStrings({{c.first.section, c.first.key, c.first.value},
                        {c.second.section, c.second.key, c.second.value}});

    EXPECT_EQ(Shown(ReadFile(Path())), Shown(ReadFile(Path("single.ini"))));
    EXPECT_EQ(counter.Count(), c.replaces);
    EXPECT_EQ(multi.ReadString(c.second.section, c.second.key, "-"), c.second.value);
}

const MultiWriteCase kMultiWriteCases[] = {
    {"BothKeysPresent",
     "[Init]\r\nTitel=K\r\n\r\n[Verz]\r\nAktDir=/a\r\nAktMaske=*.a\r\n",
     {"Verz", "AktDir", "/b"},
     {"Verz", "AktMaske", "*.b"},
     1},
    {"SectionMissing",
     "[Init]\nTitel=K\n",
     {"Verz", "AktDir", "/b"},
     {"Verz", "AktMaske", "*.b"},
     1},
    {"SecondKeyMissingAndDuplicateSection",
     "[verz]\nAktDir=/a\n[Verz]\nAktMaske=*.x\n",
     {"Verz", "AktDir", "/b"},
     {"Verz", "AktMaske", "*.b"},
     1},
    {"SameKeyTwiceLastWins",
     "[Verz]\nAktDir=/a\n",
     {"Verz", "AktDir", "/b"},
     {"verz", "AKTDIR", "/c"},
     1},
    {"Utf16BigEndianWithoutMark",
     "\0[\0V\0e\0r\0z\0]\0\r\0\n\0A\0k\0t\0D\0i\0r\0=\0/\0a\0\r\0\n"sv,
     {"Verz", "AktDir", "/b"},
     {"Verz", "AktMaske", "*.b"},
     1},
    {"Utf8WithMark",
     "\xEF\xBB\xBF[Verz]\nAktDir=/\xC3\xA4\n",
     {"Verz", "AktDir", "/b"},
     {"Verz", "AktMaske", "*.b"},
     1},
    {"NothingChanges",
     "[Verz]\r\nAktDir=/a\r\nAktMaske=*.a\r\n",
     {"Verz", "AktDir", "/a"},
     {"Verz", "AktMaske", "*.a"},
     0},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniMultiWriteTest, testing::ValuesIn(kMultiWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A write that fails half way must leave the old file byte for byte, no
// temporary file behind, and an error that names the file and the reason;
// the opening keeps what it had. Each failure is injected in a child: a file
// size limit (a full disk as far as the writer can tell), or missing
// permissions for an unprivileged user.
struct FailedWriteCase {
    const char* name;
    mode_t dirMode;
    mode_t fileMode;
    bool asNobody;
    rlim_t fileSizeLimit;  // RLIM_INFINITY: none
    const char* reason;
};

void PrintTo(const FailedWriteCase& c, std::ostream* os) { *os << c.name; }

class IniFailedWriteTest : public SettingsFileTest,
                           public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(IniFailedWriteTest, OldFileStaysIdentical) {
    const FailedWriteCase& c = GetParam();
    QByteArray before = "[Init]\n  Titel = Kelmora\n;";
    before += QByteArray(200, 'x') + "\n[Verz]\nAktDir=/a\n";
    WriteFile(Path(), before);
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), c.fileMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), c.dirMode), 0);

    const int code = RunInChild(
        [&] {
            if (c.fileSizeLimit != RLIM_INFINITY && !LimitFileSize(c.fileSizeLimit)) return 10;
            SettingsFile ini(Path());
            try {
                ini.WriteString("Verz", "AktDir", "/b");
            } catch (const SettingsFileError& e) {
                const std::string message = e.what();
                if (message.find(Path().toStdString()) == std::string::npos) return 2;
                if (message.find(c.reason) == std::string::npos) return 3;
                return ini.ReadString("Verz", "AktDir", {}) == "/a" ? 0 : 4;
            }
            return 1;
        },
        c.asNobody);
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0700);

    EXPECT_EQ(code, 0) << "1: no error, 2: file not named, 3: reason missing, 4: opening changed";
    EXPECT_EQ(ReadFile(Path()), before);
    EXPECT_EQ(Entries(), QStringList{"kelmora.ini"});
}

const FailedWriteCase kFailedWriteCases[] = {
    {"DiskFull", 0700, 0644, false, 64, "File too large"},
    {"ReadOnlyFile", 0777, 0444, true, RLIM_INFINITY, "Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Cases, IniFailedWriteTest, testing::ValuesIn(kFailedWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsFileTest, UnreadableFileThrowsWithNameAndReason) {
    WriteFile(Path(), "[A]\nk=1\n");
    ASSERT_EQ(::chmod(QFile::encodeName(Path()).constData(), 0), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir_.path()).constData(), 0755), 0);
    const int code = RunInChild(
        [&] {
            try {
                SettingsFile ini(Path());
            } catch (const SettingsFileError& e) {
                const std::string message = e.what();
                return message.find(Path().toStdString()) != std::string::npos &&
                               message.find("Permission denied") != std::string::npos
                           ? 0
                           : 2;
            }
            return 1;
        },
        true);
    EXPECT_EQ(code, 0);
}

// Neither a directory nor a FIFO is a settings file; reading a FIFO would
// wait for a writer for ever.
TEST_F(SettingsFileTest, DirectoryOrFifoIsUnreadable) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir("kelmora.ini"));
    EXPECT_THROW(SettingsFile{Path()}, SettingsFileError);
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("fifo.ini")).constData(), 0644), 0);
    EXPECT_THROW(SettingsFile{Path("fifo.ini")}, SettingsFileError);
}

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
        SettingsFile(QStringLiteral("kelmora.ini"))
            .WriteString(QStringLiteral("Init"), QStringLiteral("SC"), QStringLiteral("1"));
        const QByteArray once = cwd.Read(QStringLiteral("kelmora.ini"));

        SettingsFile again(QStringLiteral("kelmora.ini"));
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
    SettingsFile ini(QStringLiteral("kelmora.ini"));
    EXPECT_THROW(ini.WriteString(QStringLiteral("Init"), QStringLiteral("[Language]"),
                                 QStringLiteral("[Language]")),
                 std::invalid_argument);
    EXPECT_EQ(cwd.Read(QStringLiteral("kelmora.ini")), before);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Init"), QStringLiteral("Titel"), {}), "T");
}

}  // namespace

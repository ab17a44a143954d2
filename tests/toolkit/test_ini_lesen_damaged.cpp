// IniLesen on a settings file that is damaged, huge or odd at start. The
// outcome is the usual start (texts that are not there are empty, a splash
// time that is no whole number in the 32-bit range is 3000) or, for a file
// that cannot be decoded, the report and no window; the file is never lost,
// and a second start leaves it byte for byte as the first did.

#include <gtest/gtest.h>

#include <QSize>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "message_box_catcher.h"
#include "settings_file.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"

namespace {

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
    bool unusable = false;  // reported, IniFailed, no window
    std::int32_t splashTime = 3000;
    QString title = {};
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
        Settings = {};
        toolkit::SetScreenSizeOverride(QSize(1920, 1080));
    }
    void TearDown() override {
        toolkit::SetScreenSizeOverride(QSize());
        Settings = {};
    }
};

TEST_P(BadSettingsAtStart, StartsAsDocumentedAndKeepsTheFile) {
    const StartCase& c = GetParam();
    const QByteArray before = c.content();
    TemporaryWorkingDirectory cwd;
    ASSERT_TRUE(cwd.Write(QStringLiteral("kelmora.ini"), before));
    MessageBoxCatcher catcher;

    IniLesen();

    EXPECT_FALSE(Settings.IniMissing);
    EXPECT_EQ(Settings.IniFailed, c.unusable);
    const QByteArray after = cwd.Read(QStringLiteral("kelmora.ini"));
    if (c.unusable) {
        ASSERT_EQ(catcher.MessageTexts().size(), 1);
        EXPECT_TRUE(catcher.MessageTexts()[0].startsWith(
            QStringLiteral("The file kelmora.ini cannot be read: ")));
        EXPECT_EQ(after, before);
        return;
    }
    EXPECT_TRUE(catcher.Boxes().empty());
    EXPECT_EQ(Settings.SplashZeit, c.splashTime);
    EXPECT_TRUE(Settings.ProgTitel == c.title) << Settings.ProgTitel.left(80).toStdString();
    EXPECT_EQ(Settings.IDText[1], c.id1);
    if (const auto expected = c.after(before)) {
        EXPECT_TRUE(after == *expected) << "file after the start differs";
    } else {
        const SettingsFile reread(QStringLiteral("kelmora.ini"));
        EXPECT_EQ(reread.ReadString(QStringLiteral("Init"), QStringLiteral("Version"), {}),
                  Settings.ProgVersion);
        EXPECT_EQ(reread.ReadString(QStringLiteral("Init"), QStringLiteral("Titel"), {}), c.title);
    }

    IniLesen();
    EXPECT_FALSE(Settings.IniFailed);
    EXPECT_TRUE(cwd.Read(QStringLiteral("kelmora.ini")) == after) << "second start changed it";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSettingsAtStart, testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

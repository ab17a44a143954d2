// Decoding of the text preview. A zero byte used to end what the pane showed
// (printf 'a\nb\0c\nd\n' showed "a" and "b"), and a UTF-16 file as Windows
// editors save it (with its byte-order mark) showed one character.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <ostream>
#include <string>

#include "text_preview.h"

namespace {

// Each case writes its exact bytes to a temporary file, reads them back through ReadPreviewLines
// and compares the collected lines. The UTF-16 input is built by two helpers that fix the byte
// order themselves, so it is the same on any host, and the table puts the mark in front. The
// expected lines also fix the replacements: U+2400 for a zero character, U+FFFD for what cannot be
// decoded.
struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QStringList lines;
};

void PrintTo(const DecodeCase& decode, std::ostream* out) { *out << decode.name; }

// Low byte first and no mark: U+041A becomes 1A 04. Works unit by unit, so a lone surrogate passes
// through unchanged.
QByteArray Utf16LE(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return bytes;
}

QByteArray Utf16BE(const QString& text) {
    QByteArray bytes;
    for (const QChar c : text)
        bytes.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xFF));
    return bytes;
}

const QByteArray kMarkLE("\xFF\xFE", 2);
const QByteArray kMarkBE("\xFE\xFF", 2);
const QString kNul(QChar(0x2400));
const QString kBad(QChar::ReplacementCharacter);

class PreviewDecoding : public testing::TestWithParam<DecodeCase> {};

TEST_P(PreviewDecoding, ShowsTheLinesOfTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(GetParam().bytes), GetParam().bytes.size());
    // Flushes the buffered bytes; otherwise the read below, which opens the file by its path,
    // could find it empty.
    file.close();

    QStringList lines;
    EXPECT_TRUE(ReadPreviewLines(QFile::encodeName(path), [&](const QString& l) { lines << l; }));
    EXPECT_EQ(lines, GetParam().lines);
}

// Inputs with a zero byte carry an explicit length (8 in the first case), as a plain literal would
// end at the zero. CR LF, CR and LF each end one line. An odd last byte after "a" and a line end
// gives a line of its own with U+FFFD. A mark after the first character is no mark: its two bytes
// are invalid UTF-8 and give one U+FFFD each.
INSTANTIATE_TEST_SUITE_P(
    Cases, PreviewDecoding,
    testing::Values(
        DecodeCase{"ZeroByteInALine", QByteArray("a\nb\0c\nd\n", 8), {"a", "b" + kNul + "c", "d"}},
        DecodeCase{"ZeroBytesOnly", QByteArray(3, '\0'), {kNul + kNul + kNul}},
        DecodeCase{"Utf16LE",
                   kMarkLE + Utf16LE(QString::fromUtf16(u"Grüße\r\nzwei\rdrei\nvier")),
                   {QString::fromUtf16(u"Grüße"), "zwei", "drei", "vier"}},
        DecodeCase{"Utf16BE",
                   kMarkBE + Utf16BE(QString::fromUtf16(u"Grüße\r\nzwei")),
                   {QString::fromUtf16(u"Grüße"), "zwei"}},
        // U+041A has the byte 1A in it, U+0A0D the bytes of a line end.
        DecodeCase{"Utf16UnitsNotBytes",
                   kMarkLE + Utf16LE(QString::fromUtf16(u"\u041A\u0A0D\u0D0A")),
                   {QString::fromUtf16(u"\u041A\u0A0D\u0D0A")}},
        DecodeCase{"Utf16CtrlZEndsTheFile",
                   kMarkBE + Utf16BE(QString::fromUtf16(u"a\nb\u001Ac\nd")),
                   {"a", "b"}},
        DecodeCase{"Utf16ZeroCharacter",
                   kMarkLE + Utf16LE(QString::fromUtf16(u"a\0b", 3)),
                   {"a" + kNul + "b"}},
        DecodeCase{"Utf16SurrogatePairAndLoneHalf",
                   kMarkLE + Utf16LE(QString::fromUtf16(u"\U0001F600\n\xD800x", 5)),
                   {QString::fromUtf16(u"\U0001F600", 2), kBad + "x"}},
        DecodeCase{
            "Utf16OddLastByte", kMarkLE + Utf16LE(QString::fromUtf16(u"a\n")) + 'b', {"a", kBad}},
        DecodeCase{"Utf16MarkOnly", kMarkLE, {}},
        DecodeCase{"MarkNotAtTheStartIsUtf8", "a" + kMarkLE, {"a" + kBad + kBad}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

}  // namespace

// The text preview under arbitrary file contents: at most 11 lines, and
// exactly the lines a plain reference decoding and split give for the first
// kPreviewMaxBytes bytes (UTF-8, or UTF-16 after its mark), so nothing beyond
// the read cap ever shows.
//
// Input: a NUL byte first, in an input whose byte sum is a multiple of 32,
// repeats the rest until the file is larger than the cap (to reach it at all
// within the fuzzer's input sizes; the sum keeps most mutations of such an
// input small, as each large run reads a whole mebibyte). Any other input is
// the file itself. The file is a memfd, opened by its /proc/self/fd path
// like any other path.

#include <sys/mman.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/unique_fd.h"
#include "text_preview.h"

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "text preview finding: %s\n", what);
    std::abort();
}

QByteArray FileContent(const std::uint8_t* data, std::size_t size) {
    QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    unsigned sum = 0;
    for (std::size_t i = 0; i < size; ++i) sum += data[i];
    if (size < 2 || data[0] != 0 || sum % 32 != 0) return content;
    const QByteArray unit = content.mid(1);
    return unit.repeated((kPreviewMaxBytes + 1000) / unit.size() + 1);
}

// A UTF-16 text after its mark, one code unit at a time: a lone last byte
// and every surrogate that is not half of a pair become U+FFFD.
QString ReferenceUtf16(const QByteArray& bytes, bool littleEndian) {
    std::vector<char16_t> units;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes.at(littleEndian ? i : i + 1));
        const auto high = static_cast<unsigned char>(bytes.at(littleEndian ? i + 1 : i));
        units.push_back(static_cast<char16_t>(high * 256 + low));
    }
    if (bytes.size() % 2 == 1) units.push_back(0xFFFD);
    const auto isHigh = [](char16_t u) { return u >= 0xD800 && u <= 0xDBFF; };
    const auto isLow = [](char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
    QString text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        if (isHigh(units[i]) && i + 1 < units.size() && isLow(units[i + 1])) {
            text.append(QChar(units[i])).append(QChar(units[i + 1]));
            ++i;
        } else {
            text.append(isHigh(units[i]) || isLow(units[i]) ? QChar(0xFFFD) : QChar(units[i]));
        }
    }
    return text;
}

// Splits at CR LF, LF and lone CR; the first 11 lines, each zero shown as
// U+2400. A line end as the last characters starts no further line.
template <class Text, class Decode>
std::vector<QString> SplitLines(const Text& text, Decode decode) {
    std::vector<QString> lines;
    qsizetype start = 0;
    while (start < text.size() && lines.size() < kPreviewMaxLines) {
        qsizetype end = start;
        while (end < text.size() && text.at(end) != '\n' && text.at(end) != '\r') ++end;
        lines.push_back(decode(text.mid(start, end - start)).replace(QChar(0), QChar(0x2400)));
        if (end < text.size() && text.at(end) == '\r' && end + 1 < text.size() &&
            text.at(end + 1) == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
}

// Cut at the cap; a UTF-16 mark at the start makes the rest UTF-16, else the
// bytes are UTF-8 (decoded line by line); cut at the first Ctrl-Z.
std::vector<QString> ReferenceLines(QByteArray content) {
    content.truncate(kPreviewMaxBytes);
    const bool littleEndian = content.startsWith("\xFF\xFE");
    if (littleEndian || content.startsWith("\xFE\xFF")) {
        QString text = ReferenceUtf16(content.mid(2), littleEndian);
        const qsizetype ctrlZ = text.indexOf(QChar(0x1A));
        if (ctrlZ >= 0) text.truncate(ctrlZ);
        return SplitLines(text, [](const QString& line) { return line; });
    }
    const qsizetype ctrlZ = content.indexOf('\x1A');
    if (ctrlZ >= 0) content.truncate(ctrlZ);
    return SplitLines(content, [](const QByteArray& line) { return QString::fromUtf8(line); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray content = FileContent(data, size);
    const UniqueFd file(::memfd_create("preview", MFD_CLOEXEC));
    if (!file.valid()) Finding("memfd_create failed");
    for (qsizetype done = 0; done < content.size();) {
        const ssize_t n = ::write(file.get(), content.constData() + done,
                                  static_cast<std::size_t>(content.size() - done));
        if (n <= 0) Finding("cannot fill the file");
        done += n;
    }

    std::vector<QString> lines;
    if (!ReadPreviewLines("/proc/self/fd/" + QByteArray::number(file.get()),
                          [&](const QString& line) { lines.push_back(line); })) {
        Finding("a memfd taken for a file not to read");
    }
    if (lines.size() > kPreviewMaxLines) Finding("more than 11 lines");
    if (lines != ReferenceLines(content)) Finding("lines differ from the reference split");
    return 0;
}

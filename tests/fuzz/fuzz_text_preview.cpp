// The text preview under arbitrary file contents: at most 11 lines, and
// exactly the lines a plain reference split gives for the first
// kPreviewMaxBytes bytes, so nothing beyond the read cap ever shows.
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

// Cut at the cap and at the first Ctrl-Z; split at CR LF, LF and lone CR;
// the first 11 lines. A line end as the last bytes starts no further line.
std::vector<QString> ReferenceLines(QByteArray content) {
    content.truncate(kPreviewMaxBytes);
    const qsizetype ctrlZ = content.indexOf('\x1A');
    if (ctrlZ >= 0) content.truncate(ctrlZ);
    std::vector<QString> lines;
    qsizetype start = 0;
    while (start < content.size() && lines.size() < kPreviewMaxLines) {
        qsizetype end = start;
        while (end < content.size() && content.at(end) != '\n' && content.at(end) != '\r') ++end;
        lines.push_back(QString::fromUtf8(content.mid(start, end - start)));
        if (end < content.size() && content.at(end) == '\r' && end + 1 < content.size() &&
            content.at(end + 1) == '\n') {
            ++end;
        }
        start = end + 1;
    }
    return lines;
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
    ReadPreviewLines("/proc/self/fd/" + QByteArray::number(file.get()),
                     [&](const QString& line) { lines.push_back(line); });
    if (lines.size() > kPreviewMaxLines) Finding("more than 11 lines");
    if (lines != ReferenceLines(content)) Finding("lines differ from the reference split");
    return 0;
}

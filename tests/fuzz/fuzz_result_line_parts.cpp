// Splitting a result line into directory, name and extension, on any bytes:
// directory and name give the line back, the directory ends at the line's
// last "/", the name holds none (":" and "\" are name characters), and the extension is
// what a plain reading of the rule gives.
//
// Input: the line's bytes.

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "result_line_parts.h"

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "result line parts finding: %s\n", what);
    std::abort();
}

bool IsSeparator(char c) { return c == '/'; }

std::string_view View(const QByteArray& bytes) {
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// From the line's last full stop to the end, when no separator follows that
// full stop, it is not the line's first character and it does not follow "/".
std::string_view ReferenceExtension(std::string_view line) {
    const std::size_t dot = line.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    for (std::size_t i = dot + 1; i < line.size(); ++i) {
        if (IsSeparator(line[i])) return {};
    }
    if (line[dot - 1] == '/') return {};
    return line.substr(dot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray line(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const ResultLineParts parts = SplitResultLine(line);

    if (parts.directory + parts.name != line) Finding("directory and name differ from the line");
    if (!parts.directory.isEmpty() && !IsSeparator(parts.directory.back())) {
        Finding("the directory does not end at a separator");
    }
    for (const char c : View(parts.name)) {
        if (IsSeparator(c)) Finding("a separator in the name");
    }
    if (View(parts.extension) != ReferenceExtension(View(line))) {
        Finding("the extension differs from the rule");
    }
    return 0;
}

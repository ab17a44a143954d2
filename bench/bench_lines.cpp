/*
 * Builds pseudo-random result paths in one reused buffer; the fixed seed and the plain % on
 * mt19937 output keep them the same on every run.
 */
#include "bench_lines.h"

namespace bench {
namespace {

constexpr const char* kExtensions[] = {".txt", ".cpp", ".h", ".JPG", ".pdf", ".log", ".dat", ""};

}  // namespace

void ResultLineMaker::AppendWord(int minLength, int maxLength) {
    static constexpr char kLetters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    // Both ends are included: for 4 and 12 the remainder is 0 to 8, so the length is 4 to 12.
    const int length = minLength + static_cast<int>(random_() % (maxLength - minLength + 1));
    for (int i = 0; i < length; ++i) line_ += kLetters[random_() % (sizeof kLetters - 1)];
    // One word in sixteen carries an umlaut, two bytes in UTF-8.
    if (random_() % 16 == 0) line_ += "\xC3\xA4";
}

const std::string& ResultLineMaker::Next() {
    line_ = "/home/user/archive/2024/";
    for (int level = 0; level < 3; ++level) {
        AppendWord(4, 12);
        line_ += '/';
    }
    AppendWord(6, 16);
    line_ += '-';
    // The running number makes every line distinct, whatever the random words are.
    line_ += std::to_string(index_++);
    line_ += kExtensions[random_() % std::size(kExtensions)];
    bytesMade_ += line_.size();
    return line_;
}

}  // namespace bench

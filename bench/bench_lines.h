#pragma once

// Result lines as a long search over a deep tree gives them: full paths of
// about 73 bytes of UTF-8 (a few names with umlauts), the same on every run.
// Made one at a time, so the benchmark holds no copy of them.

#include <cstdint>
#include <random>
#include <string>

namespace bench {

class ResultLineMaker {
  public:
    // The next line; valid until the next call.
    const std::string& Next();
    std::uint64_t BytesMade() const { return bytesMade_; }

  private:
    void AppendWord(int minLength, int maxLength);

    std::mt19937 random_{73};
    std::string line_;
    std::uint64_t bytesMade_ = 0;
    int index_ = 0;
};

}  // namespace bench

#pragma once

// Result lines kept as the native bytes the walker appends, in order; for
// tests that compare what walks found.

#include <string>
#include <string_view>
#include <vector>

#include "result_lines.h"

namespace test_support {

class CollectedLines : public ResultLines {
  public:
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void Clear() override { lines.clear(); }
    void Append(std::string_view nativePath) override { lines.emplace_back(nativePath); }

    std::vector<std::string> lines;
};

}  // namespace test_support

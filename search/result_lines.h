#pragma once

// The list of result lines as the walker sees it. The results list of the main
// window implements it; tests and benchmarks use their own.

#include <string_view>

class ResultLines {
  public:
    virtual ~ResultLines() = default;

    // Lines appended between BeginUpdate and EndUpdate need not be shown before
    // EndUpdate. Calls do not nest.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Clear() = 0;
    // `nativePath` is the file's full path in the file system's own bytes; the
    // line shown decodes it as UTF-8 (U+FFFD for bytes that are not UTF-8), the
    // bytes themselves stay with the line.
    virtual void Append(std::string_view nativePath) = 0;
};

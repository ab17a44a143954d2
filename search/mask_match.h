#pragma once

// Name masks: "*" any run of characters (also none), "?" exactly one character,
// letters without regard to case, every other character for itself. "*.*"
// matches every name. A compiled mask matches a name in time proportional to
// name length x mask length at worst.

#include <QString>

#include <string_view>

class MaskMatcher {
public:
    explicit MaskMatcher(const QString& mask);
    // `name` is a directory entry's name in native bytes (normally UTF-8).
    bool Matches(std::string_view name) const;

private:
    // filled by the implementation
};

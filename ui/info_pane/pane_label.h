#pragma once

// Every labelled line of the information pane starts with a label of exactly
// 18 characters, so that the values line up in the 19th column of the
// fixed-pitch font. The length is checked when compiling.

#include <QString>
#include <cstddef>

template <std::size_t N>
QString PaneLabel(const char16_t (&text)[N]) {
    static_assert(N == 19, "a pane label is 18 characters long");
    return QString::fromUtf16(text, 18);
}

#pragma once

// Trimming as the settings file and the search fields use it.

#include <QString>
#include <string_view>
#include <type_traits>

// `text` without the code units 0 to 32 at either end; nothing inside is
// touched. Units compare as unsigned values: a UTF-8 byte 0xE4 or a UTF-16
// unit above 32 (U+00A0, a surrogate) stays, never counted as a blank.
template <typename Unit>
std::basic_string_view<Unit> Trimmed(std::basic_string_view<Unit> text) {
    auto isEdge = [](Unit unit) { return static_cast<std::make_unsigned_t<Unit>>(unit) <= 32; };
    while (!text.empty() && isEdge(text.front())) text.remove_prefix(1);
    while (!text.empty() && isEdge(text.back())) text.remove_suffix(1);
    return text;
}

// The same on the UTF-16 units of a QString.
QString Trimmed(const QString& text);

#pragma once

// Finds the version resource in a Windows PE image (PE32 or PE32+): resource
// directory, type RT_VERSION, its first name and first language, and the bytes
// the data entry points at. Reads only the headers, the directory entries on
// the way and the resource itself; every offset and length is checked against
// the image, the resource section and the section it maps into.

#include <QByteArray>
#include <optional>

#include "byte_source.h"

namespace pe_image {

// A VS_VERSIONINFO block holds its length in 16 bits, so a version resource
// never needs more than this many bytes.
inline constexpr std::uint32_t kMaxVersionResource = 0xFFFF;

// The version resource's bytes (at most kMaxVersionResource), or std::nullopt
// when the image is no PE image or carries no version resource that lies
// wholly inside it.
std::optional<QByteArray> VersionResource(const ByteSource& image);

}  // namespace pe_image

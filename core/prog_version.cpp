#include "prog_version.h"

#include "kelmora_version.h"
#include "version_resource.h"

QString ProgVersionLesen() {
    using namespace kelmora_version;
    static_assert(major <= 0xFFFF && minor <= 0xFFFF && patch <= 0xFFFF && build <= 0xFFFF,
                  "each part of the file version is a 16-bit number");
    // Packed as the fixed part of a version resource carries it, and read back
    // from there, so the text has the shape other tools show for the file.
    const version_resource::FileVersion own{(major << 16) | minor, (patch << 16) | build};
    return version_resource::BuildText(own);
}

QString ProgVersionText() { return ProgVersionLesen() + QStringLiteral(" / 64-Bit"); }

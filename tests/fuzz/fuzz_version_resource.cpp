// The version reader under arbitrary bytes, taken both as a whole PE image and
// as the version resource itself: no read outside the buffer (the input is
// the fuzzer's own exactly-sized allocation, which AddressSanitizer guards),
// no crash, and no input slow enough to trip the fuzzer's time limit. The ten
// strings the information pane asks for are fetched from whatever is found.

#include <QByteArrayView>
#include <QString>
#include <cstdint>

#include "version_resource.h"

namespace {

constexpr const char16_t* kNames[] = {
    u"CompanyName", u"FileDescription", u"InternalName", u"LegalCopyright",  u"OriginalFilename",
    u"ProductName", u"ProductVersion",  u"FileVersion",  u"LegalTrademarks", u"Comments"};

void Use(const std::optional<version_resource::VersionInfo>& info) {
    if (!info) return;
    if (info->fileVersion) (void)version_resource::BuildText(*info->fileVersion);
    if (const auto* table = version_resource::ChooseTable(*info)) {
        for (const char16_t* name : kNames) (void)table->Value(QStringView(name));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Use(version_resource::ReadFromImage(bytes));
    Use(version_resource::Parse(bytes));
    return 0;
}

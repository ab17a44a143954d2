/*
 * Both functions look the entry up once and leave the size to file_info::CountedSize, so path and
 * directory lookups agree.
 */
#include "datei_laenge.h"

#include "platform/file_info.h"

std::int64_t DateiLaenge(const QByteArray& fileName) {
    const auto entry = file_info::LookUp(fileName);
    return entry ? file_info::CountedSize(*entry) : 0;
}

std::int64_t FileLengthAt(int dirfd, const char* name) {
    const auto entry = file_info::LookUpAt(dirfd, name);
    return entry ? file_info::CountedSize(*entry) : 0;
}

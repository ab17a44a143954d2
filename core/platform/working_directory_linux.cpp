/*
 * Lets getcwd allocate a buffer of the needed length, then copies and frees it.
 */
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/working_directory.h"

QByteArray WorkingDirectoryBytes() {
    const std::unique_ptr<char, decltype(&std::free)> path(::getcwd(nullptr, 0), &std::free);
    return path ? QByteArray(path.get()) : QByteArray();
}

#include "details_csv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>

#include "platform/path_at.h"

namespace {

// The working directory's bytes; empty when it has none (removed).
QByteArray WorkingDirectory() {
    const std::unique_ptr<char, decltype(&std::free)> path(::get_current_dir_name(), &std::free);
    return path ? QByteArray(path.get()) : QByteArray();
}

// `path` absolute: a relative one (the start folder was given relative) is
// taken from the working directory the search ran in, which the program
// never changes; without one it keeps "./" in front. Either way no field
// begins with a character a spreadsheet takes for a formula.
QByteArray Absolute(const QByteArray& path, const QByteArray& workingDirectory) {
    if (path.startsWith('/')) return path;
    if (workingDirectory.isEmpty()) return "./" + path;
    return workingDirectory + (workingDirectory.endsWith('/') ? "" : "/") + path;
}

}  // namespace

QByteArray CsvField(const QByteArray& field) {
    const bool quoted =
        field.contains(',') || field.contains('"') || field.contains('\r') || field.contains('\n');
    if (!quoted) return field;
    QByteArray doubled = field;
    doubled.replace("\"", "\"\"");
    return '"' + doubled + '"';
}

QByteArray LocalIsoTime(long long seconds) {
    const std::time_t moment = std::time_t(seconds);
    std::tm local{};
    if (::localtime_r(&moment, &local) == nullptr) return {};
    char text[64];
    const long offset = local.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    const int length = std::snprintf(
        text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld", local.tm_year + 1900,
        local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
        offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return QByteArray(text, length);
}

QByteArray DetailsCsv(const QList<QByteArray>& paths) {
    const QByteArray workingDirectory = WorkingDirectory();
    QByteArray csv = "path,size,modified\r\n";
    for (const QByteArray& line : paths) {
        const QByteArray path = Absolute(line, workingDirectory);
        csv += CsvField(path);
        // A path deeper than PATH_MAX is reached as the walk reached it.
        const PathAt at(path);
        struct stat info {};
        if (at.ok() && ::fstatat(at.dir(), at.name(), &info, 0) == 0) {
            csv += ',' + QByteArray::number(qint64(info.st_size)) + ',' +
                   LocalIsoTime(info.st_mtim.tv_sec);
        } else {
            csv += ",,";
        }
        csv += "\r\n";
    }
    return csv;
}

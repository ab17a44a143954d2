#include "details_csv.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>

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
    QByteArray csv = "path,size,modified\r\n";
    for (const QByteArray& path : paths) {
        csv += CsvField(path);
        struct stat info {};
        if (::stat(path.constData(), &info) == 0) {
            csv += ',' + QByteArray::number(qint64(info.st_size)) + ',' +
                   LocalIsoTime(info.st_mtim.tv_sec);
        } else {
            csv += ",,";
        }
        csv += "\r\n";
    }
    return csv;
}

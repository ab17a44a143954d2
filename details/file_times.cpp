#include "file_times.h"

#include <QLocale>
#include <optional>
#include <stdexcept>

#include "platform/file_info.h"

namespace {

// The locale's long time form names the time zone ("t" and its longer
// forms); the pane shows local time without it.
QString WithoutZoneName(const QString& format) {
    QString result;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'') quoted = !quoted;
        if (quoted || c != u't') {
            result += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't') ++i;
        // The blank that separated the zone name from its neighbour goes with it.
        if (!result.isEmpty() && result.back().isSpace()) {
            result.chop(1);
        } else if (i + 1 < format.size() && format[i + 1].isSpace()) {
            ++i;
        }
    }
    return result.trimmed();
}

QString TextOf(const std::optional<QDateTime>& moment) {
    return moment ? FileTimeText(*moment) : QString();
}

}  // namespace

QString FileTimeText(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    if (!local.isValid()) throw std::runtime_error("The file time has no local time");
    const QLocale locale = QLocale::system();
    QString date = locale.toString(local.date(), locale.dateFormat(QLocale::ShortFormat));
    const QTime time = local.time();
    if (time.hour() == 0 && time.minute() == 0 && time.second() == 0) return date;
    return date + u' ' +
           locale.toString(time, WithoutZoneName(locale.timeFormat(QLocale::LongFormat)));
}

void ReadFileTimeTexts(const QByteArray& fileName,
                       const std::function<void(const QString&)>& appendText) {
    const auto times = file_info::ReadTimes(fileName);
    if (!times) return;
    appendText(TextOf(times->created));
    appendText(TextOf(times->modified));
    appendText(TextOf(times->accessed));
}

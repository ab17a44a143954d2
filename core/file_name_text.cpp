#include "file_name_text.h"

#include <QStringDecoder>

QString FileNameText(QByteArrayView bytes) {
    if (!bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"))) return QString::fromUtf8(bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

#include "file_name_text.h"

#include <QStringDecoder>

QString FileNameText(QByteArrayView bytes) {
    if (!bytes.startsWith(QByteArrayView("\xEF\xBB\xBF"))) return QString::fromUtf8(bytes);
    // Stateless: a decoder with state keeps a cut-off sequence at the end for
    // input that never comes, and the name would lose its last bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

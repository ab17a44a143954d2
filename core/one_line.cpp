#include "one_line.h"

namespace {

bool BreaksOrHides(QChar c) {
    const char16_t unit = c.unicode();
    if (unit == u'\t') return false;
    return unit < 0x20 || (unit >= 0x7F && unit <= 0x9F) || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

}  // namespace

QString OneLine(QString text) {
    // Most lines have nothing to replace; they are returned without a copy.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (BreaksOrHides(text.at(i))) text[i] = QChar::ReplacementCharacter;
    }
    return text;
}

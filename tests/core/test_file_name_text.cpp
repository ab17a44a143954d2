// FileNameText: file-system bytes as text, as Qt decodes them except that a
// leading U+FEFF stays part of the name.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include "file_name_text.h"

namespace {

TEST(FileNameText, KeepsEveryCharacterOfTheName) {
    struct Case {
        QByteArray bytes;
        QString text;
    };
    for (const Case& c : {
             Case{"", ""},
             Case{"plain.txt", "plain.txt"},
             Case{"\xEF\xBB\xBFx.txt", QChar(0xFEFF) + QStringLiteral("x.txt")},
             Case{"\xEF\xBB\xBF", QString(QChar(0xFEFF))},
             Case{"\xEF\xBB\xBF\xEF\xBB\xBF", QString(2, QChar(0xFEFF))},
             Case{"x\xEF\xBB\xBF", QStringLiteral("x") + QChar(0xFEFF)},
             Case{"caf\xC3\xA9", QString::fromUtf8("caf\u00E9")},
         }) {
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(FileNameText(c.bytes), c.text);
        EXPECT_EQ(QFile::encodeName(c.text), c.bytes);
    }
    // Bytes that do not decode read as Qt reads them; a cut-off mark is no mark.
    for (const QByteArray& bytes :
         {QByteArray("caf\xE9"), QByteArray("\xFF\xEF\xBB\xBF"), QByteArray("\xEF\xBB")}) {
        EXPECT_EQ(FileNameText(bytes), QFile::decodeName(bytes)) << bytes.toHex().toStdString();
    }
    // So they do after a leading U+FEFF, also a cut-off sequence at the end,
    // which would otherwise be lost and the text name another file.
    for (const QByteArray& rest :
         {QByteArray("\xE9"), QByteArray("caf\xE9"), QByteArray("\xEF\xBB"), QByteArray("a\xFFb"),
          QByteArray("\xF0\x9F\x98")}) {
        EXPECT_EQ(FileNameText("\xEF\xBB\xBF" + rest), QChar(0xFEFF) + QFile::decodeName(rest))
            << rest.toHex().toStdString();
    }
}

}  // namespace

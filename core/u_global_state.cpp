// The program-wide settings with their values at program start (IniLesen
// fills them), and the path their start directory stands for.

#include <QFile>
#include <string_view>

#include "getrimmt.h"
#include "u_global.h"

TEinstellungen Einstellungen;

QByteArray VerzeichnisBytes(const QString& text) {
    const QByteArray& geladen = Einstellungen.AktDirBytes;
    if (!geladen.isEmpty() && QFile::decodeName(geladen) == text) return geladen;
    return QFile::encodeName(text);
}

void TakeStartDirectory(const QString& text) {
    QByteArray& bytes = Einstellungen.AktDirBytes;
    // A byte of 0 to 32 reads as the character of that code and every other
    // byte as a character above 32, so both trims remove the same ends.
    if (!bytes.isEmpty() && QFile::decodeName(bytes) == text) {
        const std::string_view rest =
            Getrimmt(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        bytes = QByteArray(rest.data(), static_cast<qsizetype>(rest.size()));
    }
    Einstellungen.AktDir = Getrimmt(text);
}

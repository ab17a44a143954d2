// The program-wide settings with their values at program start (IniLesen
// fills them), and the path their start directory stands for.

#include <QFile>

#include "u_global.h"

TEinstellungen Einstellungen;

QByteArray VerzeichnisBytes(const QString& text) {
    const QByteArray& geladen = Einstellungen.AktDirBytes;
    if (!geladen.isEmpty() && QFile::decodeName(geladen) == text) return geladen;
    return QFile::encodeName(text);
}

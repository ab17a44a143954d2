// The program-wide settings with their values at program start (IniLesen
// fills them), and the path their start directory stands for.

#include <QFile>
#include <string_view>

#include "file_name_text.h"
#include "trimmed.h"
#include "u_global.h"

TSettings Settings;

QByteArray StartDirectoryPath(const QString& text) {
    const QByteArray& loaded = Settings.StartDirectoryBytes;
    if (!loaded.isEmpty() && FileNameText(loaded) == text) return loaded;
    return QFile::encodeName(text);
}

void TakeStartDirectory(const QString& text) {
    QByteArray& bytes = Settings.StartDirectoryBytes;
    // A byte of 0 to 32 reads as the character of that code and every other
    // byte as a character above 32, so both trims remove the same ends.
    if (!bytes.isEmpty() && FileNameText(bytes) == text) {
        const std::string_view rest =
            Trimmed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        bytes = QByteArray(rest.data(), static_cast<qsizetype>(rest.size()));
    }
    Settings.AktDir = Trimmed(text);
}

#pragma once

// Runs a test in a fresh temporary working directory, optionally holding a
// kelmora.ini, and puts the previous working directory back afterwards. The
// settings file is always opened relative to the working directory, so every
// test that touches it needs one of these.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

// A complete settings file as the program expects it (CR LF line ends).
inline QByteArray SampleIni(const QByteArray& startDirectory = "/", const QByteArray& mask = "*.*",
                            const QByteArray& sc = "3000", const QByteArray& languageCode = "DEU") {
    QByteArray text =
        "[Init]\nTitel=Kelmora\nSC=" + sc + "\nVersion=\n\n[Verz]\nAktDir=" + startDirectory +
        "\nAktMaske=" + mask + "\n\n[Language]\nLanguage=" + languageCode +
        "\n\n[DEU]\nID1=Datei\nID2=Ansicht\nID3=Hilfe\nID4=Ende\nID5=Sortieren\n"
        "ID6=Datei-Info\nID7=Hilfe\nID8=Über\nID9=mit Unterverzeichnissen\nID10=Löschen\n"
        "ID11=Suchmaske\nID12=M:S:ZSek\nID13=Dateien\nID14=Zurück\nID15=Lizenz\n"
        "\n[ENG]\nID1=File\nID2=View\nID3=Help\nID4=Exit\nID5=Sort\nID6=File info\nID7=Help\n"
        "ID8=About\nID9=with subdirectories\nID10=Clear\nID11=Search mask\nID12=M:S:TSec\n"
        "ID13=files\nID14=Back\nID15=Licence\n";
    text.replace("\n", "\r\n");
    return text;
}

class TemporaryWorkingDirectory {
  public:
    // With `ini` non-empty, kelmora.ini holds exactly those bytes.
    explicit TemporaryWorkingDirectory(const QByteArray& ini = {})
        : previous_(QDir::currentPath()) {
        if (!ini.isEmpty()) Write(QStringLiteral("kelmora.ini"), ini);
        QDir::setCurrent(dir_.path());
    }
    ~TemporaryWorkingDirectory() { QDir::setCurrent(previous_); }
    TemporaryWorkingDirectory(const TemporaryWorkingDirectory&) = delete;
    TemporaryWorkingDirectory& operator=(const TemporaryWorkingDirectory&) = delete;

    QString Path() const { return dir_.path(); }
    QString FilePath(const QString& name) const { return dir_.filePath(name); }

    // Writes `bytes` into `relativePath`, creating missing directories.
    bool Write(const QString& relativePath, const QByteArray& bytes) const {
        const QString path = dir_.filePath(relativePath);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QByteArray Read(const QString& relativePath) const {
        QFile file(dir_.filePath(relativePath));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

  private:
    QTemporaryDir dir_;
    QString previous_;
};

}  // namespace test_support

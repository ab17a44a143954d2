#include "datei_ersetzen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <system_error>
#include <vector>

namespace {

[[noreturn]] void Fehler(const char* schritt, int fehlerNummer = errno) {
    throw std::system_error(fehlerNummer, std::generic_category(), schritt);
}

QByteArray Verzeichnis(const QByteArray& pfad) {
    const qsizetype schraeg = pfad.lastIndexOf('/');
    if (schraeg < 0) return ".";
    return schraeg == 0 ? QByteArray("/") : pfad.left(schraeg);
}

// The path a chain of symbolic links finally leads to; the path itself when
// it is no link. The final target need not exist.
QByteArray LinkZiel(QByteArray pfad) {
    constexpr int kMaxTiefe = 40;  // the kernel's own limit for a path lookup
    std::vector<char> puffer(PATH_MAX);
    for (int tiefe = 0;; ++tiefe) {
        const ssize_t laenge = ::readlink(pfad.constData(), puffer.data(), puffer.size());
        if (laenge < 0) {
            if (errno == EINVAL || errno == ENOENT) return pfad;
            Fehler("readlink");
        }
        if (static_cast<std::size_t>(laenge) == puffer.size()) Fehler("readlink", ENAMETOOLONG);
        if (tiefe == kMaxTiefe) Fehler("readlink", ELOOP);
        QByteArray ziel(puffer.data(), laenge);
        pfad = ziel.startsWith('/') ? ziel : Verzeichnis(pfad) + '/' + ziel;
    }
}

// Owns the temporary file until it has been renamed into place.
class TempDatei {
  public:
    explicit TempDatei(const QByteArray& ziel) {
        for (int versuch = 0; fd_ < 0; ++versuch) {
            name_ =
                ziel + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || versuch == 100)) Fehler("open");
        }
    }
    ~TempDatei() {
        if (fd_ >= 0) ::close(fd_);
        if (!uebergeben_) ::unlink(name_.constData());
    }
    TempDatei(const TempDatei&) = delete;
    TempDatei& operator=(const TempDatei&) = delete;

    int fd() const { return fd_; }

    void Schliessen() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) Fehler("close");
    }

    void UmbenennenNach(const QByteArray& ziel) {
        if (::rename(name_.constData(), ziel.constData()) != 0) Fehler("rename");
        uebergeben_ = true;
    }

  private:
    QByteArray name_;
    int fd_ = -1;
    bool uebergeben_ = false;
};

void SchreibeGanz(int fd, const QByteArray& inhalt) {
    const char* rest = inhalt.constData();
    qsizetype offen = inhalt.size();
    while (offen > 0) {
        const ssize_t geschrieben = ::write(fd, rest, static_cast<std::size_t>(offen));
        if (geschrieben < 0) {
            if (errno == EINTR) continue;
            Fehler("write");
        }
        rest += geschrieben;
        offen -= geschrieben;
    }
}

// Makes the rename itself durable; a failure here no longer endangers the
// content, so it is not reported.
void VerzeichnisSyncen(const QByteArray& verzeichnis) {
    const int fd = ::open(verzeichnis.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void DateiErsetzen(const QString& dateiName, const QByteArray& inhalt) {
    const QByteArray ziel = LinkZiel(QFile::encodeName(dateiName));
    struct stat alt {};
    const bool vorhanden = ::stat(ziel.constData(), &alt) == 0;
    if (!vorhanden && errno != ENOENT) Fehler("stat");
    // A rename would replace a write-protected file as long as the directory
    // is writable; a protected settings file is left alone instead.
    if (vorhanden && ::faccessat(AT_FDCWD, ziel.constData(), W_OK, AT_EACCESS) != 0) {
        Fehler("access");
    }

    TempDatei temp(ziel);
    if (vorhanden && ::fchmod(temp.fd(), alt.st_mode & 07777) != 0) Fehler("fchmod");
    SchreibeGanz(temp.fd(), inhalt);
    if (::fsync(temp.fd()) != 0) Fehler("fsync");
    temp.Schliessen();
    temp.UmbenennenNach(ziel);
    VerzeichnisSyncen(Verzeichnis(ziel));
}

#include "datei_ersetzen.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/unique_fd.h"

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

constexpr char kTempMarke[] = ".tmp-";

bool GleicheDatei(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when `fd` is still the file at `name` (a cleaner may have removed it
// between its creation and the lock).
bool NochAmPlatz(int fd, const char* name) {
    struct stat offen {};
    struct stat amPlatz {};
    return ::fstat(fd, &offen) == 0 && ::lstat(name, &amPlatz) == 0 && GleicheDatei(offen, amPlatz);
}

// Owns the temporary file until it has been renamed into place. It holds an
// exclusive lock on it from creation on, which ends with the process however
// it ends: a temporary file that nobody holds locked is a leftover
// (TempResteEntfernen).
class TempDatei {
  public:
    explicit TempDatei(const QByteArray& ziel) {
        for (int versuch = 0; fd_ < 0; ++versuch) {
            name_ = ziel + kTempMarke +
                    QByteArray::number(QRandomGenerator::global()->generate64(), 36);
            fd_ = ::open(name_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && (errno != EEXIST || versuch == 100)) Fehler("open");
            if (fd_ < 0) continue;
            // Where the file system has no locks, a cleaner cannot lock the
            // file either and leaves it alone; the rewrite goes on unlocked.
            (void)::flock(fd_, LOCK_EX);
            if (!NochAmPlatz(fd_, name_.constData())) {
                // Taken for a leftover and removed before the lock: a new name.
                ::close(fd_);
                fd_ = -1;
                if (versuch == 100) Fehler("open", EAGAIN);
            }
        }
    }
    ~TempDatei() {
        // Removed while still locked, so that no cleaner takes it meanwhile.
        if (!uebergeben_ && fd_ >= 0) ::unlink(name_.constData());
        if (fd_ >= 0) ::close(fd_);
    }
    TempDatei(const TempDatei&) = delete;
    TempDatei& operator=(const TempDatei&) = delete;

    int fd() const { return fd_; }

    // Renamed while the lock is held; the descriptor (and with it the lock)
    // goes afterwards. A failed close after a successful write and fsync
    // loses nothing.
    void UmbenennenNach(const QByteArray& ziel) {
        if (::rename(name_.constData(), ziel.constData()) != 0) Fehler("rename");
        uebergeben_ = true;
        ::close(fd_);
        fd_ = -1;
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
    if (vorhanden) {
        // Owner and group first: a change of owner clears set-id bits. Only
        // root may give a file away; anyone else keeps at least the group
        // when a member of it, else the file becomes theirs.
        if (::fchown(temp.fd(), alt.st_uid, alt.st_gid) != 0) {
            (void)::fchown(temp.fd(), static_cast<uid_t>(-1), alt.st_gid);
        }
        if (::fchmod(temp.fd(), alt.st_mode & 07777) != 0) Fehler("fchmod");
    }
    SchreibeGanz(temp.fd(), inhalt);
    if (::fsync(temp.fd()) != 0) Fehler("fsync");
    temp.UmbenennenNach(ziel);
    VerzeichnisSyncen(Verzeichnis(ziel));
}

namespace {

// "<name>.tmp-" followed by 1 to 13 digits and lower-case letters: the names
// TempDatei makes (a 64-bit number in base 36).
bool IstTempName(const QByteArray& eintrag, const QByteArray& name) {
    const QByteArray anfang = name + kTempMarke;
    if (!eintrag.startsWith(anfang)) return false;
    const QByteArray rest = eintrag.mid(anfang.size());
    if (rest.isEmpty() || rest.size() > 13) return false;
    return std::all_of(rest.begin(), rest.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Removes the temporary file `eintrag` of directory `verzeichnis` when no
// writer holds its lock: a regular file, opened without following a link,
// locked without waiting, and still the file at that name.
void RestEntfernen(int verzeichnis, const char* eintrag) {
    const UniqueFd datei(
        ::openat(verzeichnis, eintrag, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!datei.valid()) return;
    struct stat offen {};
    struct stat amPlatz {};
    if (::fstat(datei.get(), &offen) == 0 && S_ISREG(offen.st_mode) &&
        ::flock(datei.get(), LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(verzeichnis, eintrag, &amPlatz, AT_SYMLINK_NOFOLLOW) == 0 &&
        GleicheDatei(offen, amPlatz)) {
        ::unlinkat(verzeichnis, eintrag, 0);
    }
}

}  // namespace

void TempResteEntfernen(const QString& dateiName) {
    QByteArray ziel;
    try {
        ziel = LinkZiel(QFile::encodeName(dateiName));
    } catch (const std::system_error&) {
        return;
    }
    const qsizetype schraeg = ziel.lastIndexOf('/');
    const QByteArray name = schraeg < 0 ? ziel : ziel.mid(schraeg + 1);
    const std::unique_ptr<DIR, int (*)(DIR*)> verzeichnis(::opendir(Verzeichnis(ziel).constData()),
                                                          ::closedir);
    if (!verzeichnis) return;
    std::vector<QByteArray> reste;
    while (const dirent* eintrag = ::readdir(verzeichnis.get())) {
        const QByteArray eintragName(eintrag->d_name);
        if (IstTempName(eintragName, name)) reste.push_back(eintragName);
    }
    for (const QByteArray& rest : reste)
        RestEntfernen(::dirfd(verzeichnis.get()), rest.constData());
}

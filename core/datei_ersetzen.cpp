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
#include <string>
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

class ErsetzenKategorie : public std::error_category {
  public:
    const char* name() const noexcept override { return "datei_ersetzen"; }
    std::string message(int grund) const override {
        const char* art = nullptr;
        switch (static_cast<ErsetzenVerweigert>(grund)) {
            case ErsetzenVerweigert::Fifo:
                art = "a named pipe (FIFO)";
                break;
            case ErsetzenVerweigert::ZeichenGeraet:
                art = "a character device";
                break;
            case ErsetzenVerweigert::BlockGeraet:
                art = "a block device";
                break;
            case ErsetzenVerweigert::Socket:
                art = "a socket";
                break;
            case ErsetzenVerweigert::AndereArt:
                art = "no regular file";
                break;
            case ErsetzenVerweigert::FremderLink:
                return "It is a symbolic link of another user to a file that user does not own; "
                       "it is not followed for writing.";
        }
        if (art == nullptr) return "Unknown reason";
        return std::string("It is ") + art + ", not a regular file; it is left as it is.";
    }
};

// Only a regular file is replaced: a rename would remove a device node or a
// pipe (as root, /dev/null itself) and leave a regular file in its place.
void NurNormaleDatei(mode_t art) {
    if (S_ISREG(art)) return;
    if (S_ISDIR(art)) Fehler("rename", EISDIR);  // the system's own "Is a directory"
    ErsetzenVerweigert grund = ErsetzenVerweigert::AndereArt;
    if (S_ISFIFO(art)) grund = ErsetzenVerweigert::Fifo;
    if (S_ISCHR(art)) grund = ErsetzenVerweigert::ZeichenGeraet;
    if (S_ISBLK(art)) grund = ErsetzenVerweigert::BlockGeraet;
    if (S_ISSOCK(art)) grund = ErsetzenVerweigert::Socket;
    throw std::system_error(make_error_code(grund));
}

// The path a chain of symbolic links finally leads to; the path itself when
// it is no link. The final target need not exist. A link another user could
// have planted to make this process write somewhere else (as root: any file)
// is refused: each link must belong to this process's user or to whoever
// owns the final target, the rule the kernel applies to links in sticky
// directories.
QByteArray LinkZiel(QByteArray pfad) {
    constexpr int kMaxTiefe = 40;  // the kernel's own limit for a path lookup
    std::vector<char> puffer(PATH_MAX);
    std::vector<uid_t> linkBesitzer;
    for (int tiefe = 0;; ++tiefe) {
        struct stat info {};
        if (::lstat(pfad.constData(), &info) != 0) {
            if (errno != ENOENT) Fehler("lstat");
            break;
        }
        if (!S_ISLNK(info.st_mode)) break;
        const ssize_t laenge = ::readlink(pfad.constData(), puffer.data(), puffer.size());
        if (laenge < 0) Fehler("readlink");
        if (static_cast<std::size_t>(laenge) == puffer.size()) Fehler("readlink", ENAMETOOLONG);
        if (tiefe == kMaxTiefe) Fehler("readlink", ELOOP);
        linkBesitzer.push_back(info.st_uid);
        QByteArray ziel(puffer.data(), laenge);
        pfad = ziel.startsWith('/') ? ziel : Verzeichnis(pfad) + '/' + ziel;
    }
    const uid_t ich = ::geteuid();
    const bool alleEigen = std::all_of(linkBesitzer.begin(), linkBesitzer.end(),
                                       [ich](uid_t besitzer) { return besitzer == ich; });
    if (alleEigen) return pfad;
    struct stat ziel {};
    if (::stat(pfad.constData(), &ziel) != 0 &&
        (errno != ENOENT || ::stat(Verzeichnis(pfad).constData(), &ziel) != 0)) {
        Fehler("stat");
    }
    for (const uid_t besitzer : linkBesitzer) {
        if (besitzer != ich && besitzer != ziel.st_uid) {
            throw std::system_error(make_error_code(ErsetzenVerweigert::FremderLink));
        }
    }
    return pfad;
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

// The name a temporary file was made for: "<name>.tmp-" followed by 1 to 13
// digits and lower-case letters (TempDatei: a 64-bit number in base 36).
// Empty for any other name.
QByteArray TempFuer(const QByteArray& eintrag) {
    const qsizetype marke = eintrag.lastIndexOf(kTempMarke);
    if (marke <= 0) return {};
    const QByteArray rest = eintrag.mid(marke + qsizetype(sizeof kTempMarke) - 1);
    const bool zahl =
        !rest.isEmpty() && rest.size() <= 13 && std::all_of(rest.begin(), rest.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
        });
    return zahl ? eintrag.left(marke) : QByteArray();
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

// The leftovers in the directory of `ziel` (a final target): those made for
// `ziel` itself, and those made for another name that is still there (a
// killed save of another file). A name of that shape whose file is gone is
// not known to be a leftover and stays.
void ResteEntfernen(const QByteArray& ziel) {
    const qsizetype schraeg = ziel.lastIndexOf('/');
    const QByteArray name = schraeg < 0 ? ziel : ziel.mid(schraeg + 1);
    const std::unique_ptr<DIR, int (*)(DIR*)> verzeichnis(::opendir(Verzeichnis(ziel).constData()),
                                                          ::closedir);
    if (!verzeichnis) return;
    const int fd = ::dirfd(verzeichnis.get());
    std::vector<QByteArray> reste;
    while (const dirent* eintrag = ::readdir(verzeichnis.get())) {
        const QByteArray eintragName(eintrag->d_name);
        const QByteArray fuer = TempFuer(eintragName);
        struct stat info {};
        if (!fuer.isEmpty() &&
            (fuer == name || ::fstatat(fd, fuer.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0)) {
            reste.push_back(eintragName);
        }
    }
    for (const QByteArray& rest : reste) RestEntfernen(fd, rest.constData());
}

// Where the new file cannot get the old one's owner and group: the old file
// is overwritten in place. Room for the whole new content is reserved before
// the first byte changes, so a full disk fails with the old content intact.
void ImPlatzSchreiben(const QByteArray& ziel, const struct stat& alt, const QByteArray& inhalt) {
    const UniqueFd datei(
        ::open(ziel.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!datei.valid()) Fehler("open");
    struct stat offen {};
    if (::fstat(datei.get(), &offen) != 0) Fehler("fstat");
    // Swapped for something else since it was examined: not written.
    if (!GleicheDatei(offen, alt)) Fehler("open", EAGAIN);
    NurNormaleDatei(offen.st_mode);
    const int reserviert = ::posix_fallocate(datei.get(), 0, std::max<off_t>(inhalt.size(), 1));
    if (reserviert != 0 && reserviert != EOPNOTSUPP && reserviert != EINVAL) {
        Fehler("fallocate", reserviert);
    }
    for (qsizetype geschrieben = 0; geschrieben < inhalt.size();) {
        const ssize_t n = ::pwrite(datei.get(), inhalt.constData() + geschrieben,
                                   static_cast<std::size_t>(inhalt.size() - geschrieben),
                                   static_cast<off_t>(geschrieben));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fehler("write");
        geschrieben += n;
    }
    if (::ftruncate(datei.get(), static_cast<off_t>(inhalt.size())) != 0) Fehler("ftruncate");
    if (::fsync(datei.get()) != 0) Fehler("fsync");
}

}  // namespace

std::error_code make_error_code(ErsetzenVerweigert grund) {
    static const ErsetzenKategorie kategorie;
    return {static_cast<int>(grund), kategorie};
}

void DateiErsetzen(const QString& dateiName, const QByteArray& inhalt) {
    const QByteArray ziel = LinkZiel(QFile::encodeName(dateiName));
    struct stat alt {};
    const bool vorhanden = ::stat(ziel.constData(), &alt) == 0;
    if (!vorhanden && errno != ENOENT) Fehler("stat");
    if (vorhanden) NurNormaleDatei(alt.st_mode);
    // A rename would replace a write-protected file as long as the directory
    // is writable; a protected settings file is left alone instead.
    if (vorhanden && ::faccessat(AT_FDCWD, ziel.constData(), W_OK, AT_EACCESS) != 0) {
        Fehler("access");
    }
    ResteEntfernen(ziel);

    {
        TempDatei temp(ziel);
        // Owner and group first: a change of owner clears set-id bits. Only
        // root may give a file away, and others only to a group of theirs;
        // a file that would change hands is written in place instead.
        const bool besitzBleibt = !vorhanden || ::fchown(temp.fd(), alt.st_uid, alt.st_gid) == 0;
        if (besitzBleibt) {
            if (vorhanden && ::fchmod(temp.fd(), alt.st_mode & 07777) != 0) Fehler("fchmod");
            SchreibeGanz(temp.fd(), inhalt);
            if (::fsync(temp.fd()) != 0) Fehler("fsync");
            temp.UmbenennenNach(ziel);
            VerzeichnisSyncen(Verzeichnis(ziel));
            return;
        }
    }
    ImPlatzSchreiben(ziel, alt, inhalt);
}

void TempResteEntfernen(const QString& dateiName) {
    try {
        ResteEntfernen(LinkZiel(QFile::encodeName(dateiName)));
    } catch (const std::system_error&) {
    }
}

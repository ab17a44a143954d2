/*
 * Keeps one settings file in memory: the constructor reads and parses it once, the read methods
 * answer from that content, and the write methods change a copy, save it and only then adopt it.
 * The content is a variant with a byte form and a UTF-16 form, picked by the detected encoding,
 * and std::visit runs the same code on either. Trouble with the file is thrown as IniDateiFehler,
 * an unwritable name or value as std::invalid_argument.
 */
#include "ini_datei.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <optional>
#include <system_error>

#include "datei_ersetzen.h"
#include "platform/regular_file.h"

namespace {

QString LeseFehler(const QString& dateiName, const QString& grund) {
    // The two-argument arg() fills both places in one pass, so a file name that itself contains
    // "%2" is shown as it is; two chained calls would put the reason into the name.
    return QStringLiteral("The file %1 cannot be read: %2").arg(dateiName, grund);
}

QString SchreibFehler(const QString& dateiName, const QString& grund) {
    return QStringLiteral("The file %1 cannot be written: %2").arg(dateiName, grund);
}

// The whole file; nothing when it does not exist. Only a regular file is read:
// a FIFO or a device under the settings name would block or never end.
std::optional<QByteArray> LiesGanz(const QString& dateiName) {
    const regular_file::Opened datei =
        regular_file::Open(AT_FDCWD, QFile::encodeName(dateiName).constData());
    if (datei.error == ENOENT) return std::nullopt;
    if (datei.error != 0) throw IniDateiFehler(LeseFehler(dateiName, qt_error_string(datei.error)));
    // No error but not opened means the name exists and is not a regular file, so the reason has
    // to come from its type.
    if (!datei.opened()) {
        throw IniDateiFehler(LeseFehler(dateiName, S_ISDIR(datei.status.st_mode)
                                                       ? qt_error_string(EISDIR)
                                                       : QStringLiteral("Not a regular file")));
    }
    const int fd = datei.fd.get();
    QByteArray bytes;
    char puffer[65536];
    for (;;) {
        const ssize_t gelesen = ::read(fd, puffer, sizeof puffer);
        if (gelesen == 0) return bytes;
        if (gelesen < 0) {
            // A signal came before any byte was delivered, so the read is simply repeated.
            if (errno == EINTR) continue;
            throw IniDateiFehler(LeseFehler(dateiName, qt_error_string(errno)));
        }
        bytes.append(puffer, static_cast<qsizetype>(gelesen));
    }
}

// Takes off one pair of equal quotes: "a" in double quotes gives a, two quotes alone give an empty
// value, and a value with differing ends stays whole. The size test keeps a single quote
// character, which is its own front and back, from being taken for a pair.
template <typename Unit>
std::basic_string_view<Unit> OhneAnfuehrung(std::basic_string_view<Unit> wert) {
    if (wert.size() >= 2 && wert.front() == wert.back() &&
        (wert.front() == Unit('"') || wert.front() == Unit('\''))) {
        return wert.substr(1, wert.size() - 2);
    }
    return wert;
}

// A zero character would make the file one that is refused when read.
bool EnthaeltZeilenumbruchOderNull(const QString& text) {
    return text.contains(QChar(u'\r')) || text.contains(QChar(u'\n')) ||
           text.contains(QChar(u'\0'));
}

// Refuses names and values that would change the line structure when the file is read back. The
// findable test must come before randFrei, whose front() and back() need a key that is not empty.
void PruefeSchreibbar(const QString& section, const QString& key, const QString& value) {
    auto findbar = [](const QString& name) {
        return !name.isEmpty() && !name.startsWith(QChar(u';'));
    };
    auto randFrei = [](const QString& name) {
        return name.front().unicode() > 32 && name.back().unicode() > 32;
    };
    if (!findbar(section) || !findbar(key)) {
        throw std::invalid_argument("settings names must not be empty or begin with ';'");
    }
    // Reading splits at the first "=" and trims the key: "a=b" written with the value "c" would
    // come back as the key "a" with "b=c", and " a" would come back as "a".
    if (key.contains(QChar(u'=')) || !randFrei(key)) {
        throw std::invalid_argument(
            "a settings key must not contain '=' nor begin or end with a blank or control "
            "character");
    }
    // "[k=v]" would read back as a section header (a line is trimmed of
    // codes 0 to 32 before it is looked at).
    qsizetype ende = value.size();
    while (ende > 0 && value[ende - 1].unicode() <= 32) --ende;
    // The key "[k" with the value "v] " is caught too: ende drops from 3 to 2, and value[1] is
    // "]".
    if (key.startsWith(QChar(u'[')) && ende > 0 && value[ende - 1] == QChar(u']')) {
        throw std::invalid_argument(
            "a settings key beginning with '[' cannot take a value ending in ']'");
    }
    if (EnthaeltZeilenumbruchOderNull(section) || EnthaeltZeilenumbruchOderNull(key) ||
        EnthaeltZeilenumbruchOderNull(value)) {
        throw std::invalid_argument(
            "settings names and values must not contain line breaks or zero characters");
    }
}

}  // namespace

// The message is held as UTF-8 in what(), and Meldung converts it back from UTF-8, so file names
// with any letters survive.
IniDateiFehler::IniDateiFehler(const QString& meldung)
    : std::runtime_error(meldung.toStdString()) {}

QString IniDateiFehler::Meldung() const { return QString::fromStdString(what()); }

IniDatei::IniDatei(const QString& dateiName) : dateiName_(dateiName) {
    dateiBytes_ = LiesGanz(dateiName);
    // A missing file is parsed like an empty one, while dateiBytes_ stays without a value, so that
    // Speichern can tell the two apart.
    const QByteArray bytes = dateiBytes_.value_or(QByteArray());
    kodierung_ = ErkenneKodierung(bytes);
    if (kodierung_ == IniKodierung::Unlesbar) {
        throw IniDateiFehler(LeseFehler(
            dateiName, QStringLiteral("zero bytes in text that is not UTF-16 (UTF-32 or binary "
                                      "data?); save it as UTF-8 or UTF-16")));
    }
    if (IstUtf16(kodierung_)) {
        // Units are pairs of bytes, so the last byte would have no partner. A two-byte mark at the
        // front does not alter whether the count is even.
        if (bytes.size() % 2 != 0) {
            throw IniDateiFehler(
                LeseFehler(dateiName, QStringLiteral("UTF-16 text with an odd number of bytes")));
        }
        inhalt_ = IniInhalt<char16_t>::Parse(DateiEinheiten<char16_t>(bytes, kodierung_));
    } else {
        inhalt_ = IniInhalt<char>::Parse(DateiEinheiten<char>(bytes, kodierung_));
    }
}

QString IniDatei::ReadString(const QString& section, const QString& key,
                             const QString& standard) const {
    return std::visit(
        [&](const auto& inhalt) {
            using Unit = typename std::decay_t<decltype(inhalt)>::Text::value_type;
            // The converted names are temporaries that live until the end of this statement; the
            // view in wert points into inhalt, not into them.
            const auto wert = inhalt.Find(ZuEinheiten<Unit>(section), ZuEinheiten<Unit>(key));
            return wert ? ZuText(OhneAnfuehrung(*wert)) : standard;
        },
        inhalt_);
}

// In the byte form the stored bytes are returned undecoded, so a value that is not valid UTF-8
// arrives unchanged. A missing key gives an empty array, just as an empty value does.
QByteArray IniDatei::ReadBytes(const QString& section, const QString& key) const {
    if (const auto* utf8 = std::get_if<IniInhalt<char>>(&inhalt_)) {
        const auto wert = utf8->Find(ZuEinheiten<char>(section), ZuEinheiten<char>(key));
        if (!wert) return {};
        const std::string_view ohne = OhneAnfuehrung(*wert);
        return QByteArray(ohne.data(), static_cast<qsizetype>(ohne.size()));
    }
    return ReadString(section, key, {}).toUtf8();
}

void IniDatei::WriteString(const QString& section, const QString& key, const QString& value) {
    WriteStrings({{section, key, value}});
}

// Takes effect as a whole: all entries are checked before the first is set, and one save covers
// them all.
void IniDatei::WriteStrings(std::initializer_list<IniWert> werte) {
    // A value given as bytes is checked as those bytes, one character each.
    for (const IniWert& wert : werte) {
        PruefeSchreibbar(wert.section, wert.key,
                         wert.bytes ? QString::fromLatin1(*wert.bytes) : wert.value);
    }
    std::visit(
        [&](auto& inhalt) {
            using Unit = typename std::decay_t<decltype(inhalt)>::Text::value_type;
            // The changes go into a copy because Speichern may throw; inhalt then still matches
            // what was last read or saved.
            auto neu = inhalt;
            for (const IniWert& wert : werte) {
                auto wertEinheiten = ZuEinheiten<Unit>(wert.value);
                if constexpr (std::is_same_v<Unit, char>) {
                    // Bytes are stored as given and take precedence over the text in wert.value;
                    // in the UTF-16 form wert.value is used.
                    if (wert.bytes) wertEinheiten = wert.bytes->toStdString();
                }
                neu.Set(ZuEinheiten<Unit>(wert.section), ZuEinheiten<Unit>(wert.key),
                        wertEinheiten);
            }
            Speichern(Kodiere(neu.Serialize(), kodierung_));
            inhalt = std::move(neu);
        },
        inhalt_);
}

// An optional without a value equals no byte array, so while no file exists the comparison below
// fails and the file is written even if bytes is empty.
void IniDatei::Speichern(const QByteArray& bytes) {
    // The file already holds these bytes: a rewrite would change nothing, and
    // on a full disk it would fail for nothing.
    if (bytes == dateiBytes_) return;
    try {
        DateiErsetzen(dateiName_, bytes);
    } catch (const std::system_error& e) {
        throw IniDateiFehler(SchreibFehler(dateiName_, QString::fromLocal8Bit(e.code().message())));
    }
    // Reached only after a successful replacement, so a failed save leaves the old bytes here and
    // the next attempt is not skipped as unchanged.
    dateiBytes_ = bytes;
    // UTF-16 without a mark may have got one to stay recognisable (Kodiere).
    if (IstUtf16(kodierung_)) kodierung_ = ErkenneKodierung(bytes);
}

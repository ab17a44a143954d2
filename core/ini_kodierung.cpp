#include "ini_kodierung.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

std::string_view Bom(IniKodierung kodierung) {
    switch (kodierung) {
        case IniKodierung::Utf8Bom:
            return kUtf8Bom;
        case IniKodierung::Utf16LE:
            return kUtf16LEBom;
        case IniKodierung::Utf16BE:
            return kUtf16BEBom;
        case IniKodierung::Utf8:
        case IniKodierung::Utf16LEOhneBom:
        case IniKodierung::Utf16BEOhneBom:
        case IniKodierung::Unlesbar:
            break;
    }
    return {};
}

bool IstLE(IniKodierung kodierung) {
    return kodierung == IniKodierung::Utf16LE || kodierung == IniKodierung::Utf16LEOhneBom;
}

std::string_view OhneBom(const QByteArray& bytes, IniKodierung kodierung) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))
        .substr(Bom(kodierung).size());
}

IniKodierung KodierungDesAnfangs(std::string_view anfang) {
    if (anfang.starts_with(kUtf8Bom)) return IniKodierung::Utf8Bom;
    if (anfang.starts_with(kUtf16LEBom)) return IniKodierung::Utf16LE;
    if (anfang.starts_with(kUtf16BEBom)) return IniKodierung::Utf16BE;
    return IniKodierung::Utf8;
}

// Text without a mark that holds zero bytes: UTF-16 in the byte order whose
// high bytes hold most of them, if that reading has no unit U+0000 and at
// least half of its units below U+0100. UTF-32 has U+0000 units; binary data
// and UTF-8 with stray zero bytes have far fewer units below U+0100.
IniKodierung KodierungMitNullbytes(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return IniKodierung::Unlesbar;
    std::size_t hochLE = 0;  // units whose high byte is zero, read little-endian
    std::size_t hochBE = 0;
    std::size_t nullEinheiten = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const bool erstesNull = bytes[i] == '\0';
        const bool zweitesNull = bytes[i + 1] == '\0';
        hochLE += zweitesNull ? 1 : 0;
        hochBE += erstesNull ? 1 : 0;
        nullEinheiten += erstesNull && zweitesNull ? 1 : 0;
    }
    const std::size_t einheiten = bytes.size() / 2;
    if (nullEinheiten > 0 || hochLE == hochBE) return IniKodierung::Unlesbar;
    const bool le = hochLE > hochBE;
    if (2 * (le ? hochLE : hochBE) < einheiten) return IniKodierung::Unlesbar;
    return le ? IniKodierung::Utf16LEOhneBom : IniKodierung::Utf16BEOhneBom;
}

}  // namespace

IniKodierung ErkenneKodierung(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const IniKodierung nachBom = KodierungDesAnfangs(text);
    if (nachBom != IniKodierung::Utf8 || text.find('\0') == std::string_view::npos) {
        return nachBom;
    }
    return KodierungMitNullbytes(text);
}

bool IstUtf16(IniKodierung kodierung) {
    return kodierung == IniKodierung::Utf16LE || kodierung == IniKodierung::Utf16BE ||
           kodierung == IniKodierung::Utf16LEOhneBom || kodierung == IniKodierung::Utf16BEOhneBom;
}

template <>
std::string DateiEinheiten<char>(const QByteArray& bytes, IniKodierung kodierung) {
    return std::string(OhneBom(bytes, kodierung));
}

template <>
std::u16string DateiEinheiten<char16_t>(const QByteArray& bytes, IniKodierung kodierung) {
    const std::string_view rest = OhneBom(bytes, kodierung);
    const bool le = IstLE(kodierung);
    std::u16string text;
    text.reserve(rest.size() / 2);
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
        const auto erstes = static_cast<unsigned char>(rest[i]);
        const auto zweites = static_cast<unsigned char>(rest[i + 1]);
        text.push_back(
            static_cast<char16_t>(le ? erstes | (zweites << 8) : (erstes << 8) | zweites));
    }
    return text;
}

QByteArray Kodiere(std::string_view text, IniKodierung kodierung) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(Bom(kodierung).size() + 2 + text.size()));
    bytes.append(Bom(kodierung).data(), static_cast<qsizetype>(Bom(kodierung).size()));
    // Text without a mark whose first line begins with the bytes of one would
    // be read back in another encoding; an empty line in front, which the
    // reader skips, keeps those bytes part of the line.
    if (kodierung == IniKodierung::Utf8 && KodierungDesAnfangs(text) != IniKodierung::Utf8) {
        bytes.append("\r\n");
    }
    bytes.append(text.data(), static_cast<qsizetype>(text.size()));
    return bytes;
}

namespace {

QByteArray Utf16Bytes(std::u16string_view vorne, std::u16string_view text, IniKodierung kodierung) {
    const bool le = IstLE(kodierung);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(2 + 2 * (vorne.size() + text.size())));
    bytes.append(Bom(kodierung).data(), static_cast<qsizetype>(Bom(kodierung).size()));
    for (std::u16string_view teil : {vorne, text}) {
        for (char16_t einheit : teil) {
            const auto hoch = static_cast<char>(einheit >> 8);
            const auto tief = static_cast<char>(einheit & 0xFF);
            bytes.append(le ? tief : hoch);
            bytes.append(le ? hoch : tief);
        }
    }
    return bytes;
}

}  // namespace

QByteArray Kodiere(std::u16string_view text, IniKodierung kodierung) {
    QByteArray bytes = Utf16Bytes({}, text, kodierung);
    if (Bom(kodierung).empty() && ErkenneKodierung(bytes) != kodierung) {
        // An empty line in front, which the reader skips, covers text that
        // begins like a mark; if the text is still not recognised, its mark
        // makes it so.
        bytes = Utf16Bytes(u"\r\n", text, kodierung);
        if (ErkenneKodierung(bytes) != kodierung) {
            bytes = Utf16Bytes({}, text,
                               IstLE(kodierung) ? IniKodierung::Utf16LE : IniKodierung::Utf16BE);
        }
    }
    return bytes;
}

template <>
std::string ZuEinheiten<char>(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

template <>
std::u16string ZuEinheiten<char16_t>(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

QString ZuText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString ZuText(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

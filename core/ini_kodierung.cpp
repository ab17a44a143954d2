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
            break;
    }
    return {};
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

}  // namespace

IniKodierung ErkenneKodierung(const QByteArray& bytes) {
    return KodierungDesAnfangs(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool IstUtf16(IniKodierung kodierung) {
    return kodierung == IniKodierung::Utf16LE || kodierung == IniKodierung::Utf16BE;
}

template <>
std::string DateiEinheiten<char>(const QByteArray& bytes, IniKodierung kodierung) {
    return std::string(OhneBom(bytes, kodierung));
}

template <>
std::u16string DateiEinheiten<char16_t>(const QByteArray& bytes, IniKodierung kodierung) {
    const std::string_view rest = OhneBom(bytes, kodierung);
    const bool le = kodierung == IniKodierung::Utf16LE;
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

QByteArray Kodiere(std::u16string_view text, IniKodierung kodierung) {
    const bool le = kodierung == IniKodierung::Utf16LE;
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(2 + 2 * text.size()));
    bytes.append(Bom(kodierung).data(), static_cast<qsizetype>(Bom(kodierung).size()));
    for (char16_t einheit : text) {
        const auto hoch = static_cast<char>(einheit >> 8);
        const auto tief = static_cast<char>(einheit & 0xFF);
        bytes.append(le ? tief : hoch);
        bytes.append(le ? hoch : tief);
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

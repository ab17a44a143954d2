#include "ini_encoding.h"

#include "file_name_text.h"

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LEBom = "\xFF\xFE";
constexpr std::string_view kUtf16BEBom = "\xFE\xFF";

std::string_view Bom(IniEncoding encoding) {
    switch (encoding) {
        case IniEncoding::Utf8Bom:
            return kUtf8Bom;
        case IniEncoding::Utf16LE:
            return kUtf16LEBom;
        case IniEncoding::Utf16BE:
            return kUtf16BEBom;
        case IniEncoding::Utf8:
        case IniEncoding::Utf16LENoBom:
        case IniEncoding::Utf16BENoBom:
        case IniEncoding::Unreadable:
            break;
    }
    return {};
}

bool IsLittleEndian(IniEncoding encoding) {
    return encoding == IniEncoding::Utf16LE || encoding == IniEncoding::Utf16LENoBom;
}

std::string_view WithoutBom(const QByteArray& bytes, IniEncoding encoding) {
    return std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size()))
        .substr(Bom(encoding).size());
}

IniEncoding EncodingOfStart(std::string_view begin) {
    if (begin.starts_with(kUtf8Bom)) return IniEncoding::Utf8Bom;
    if (begin.starts_with(kUtf16LEBom)) return IniEncoding::Utf16LE;
    if (begin.starts_with(kUtf16BEBom)) return IniEncoding::Utf16BE;
    return IniEncoding::Utf8;
}

// Text without a mark that holds zero bytes: UTF-16 in the byte order whose
// high bytes hold most of them, if that reading has no unit U+0000 and at
// least half of its units below U+0100. UTF-32 has U+0000 units; binary data
// and UTF-8 with stray zero bytes have far fewer units below U+0100.
IniEncoding EncodingByZeroBytes(std::string_view bytes) {
    if (bytes.size() % 2 != 0) return IniEncoding::Unreadable;
    std::size_t highLE = 0;  // units whose high byte is zero, read little-endian
    std::size_t highBE = 0;
    std::size_t zeroUnits = 0;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        const bool firstZero = bytes[i] == '\0';
        const bool secondZero = bytes[i + 1] == '\0';
        highLE += secondZero ? 1 : 0;
        highBE += firstZero ? 1 : 0;
        zeroUnits += firstZero && secondZero ? 1 : 0;
    }
    const std::size_t units = bytes.size() / 2;
    if (zeroUnits > 0 || highLE == highBE) return IniEncoding::Unreadable;
    const bool le = highLE > highBE;
    if (2 * (le ? highLE : highBE) < units) return IniEncoding::Unreadable;
    return le ? IniEncoding::Utf16LENoBom : IniEncoding::Utf16BENoBom;
}

}  // namespace

IniEncoding DetectEncoding(const QByteArray& bytes) {
    const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const IniEncoding afterBom = EncodingOfStart(text);
    if (afterBom != IniEncoding::Utf8 || text.find('\0') == std::string_view::npos) {
        return afterBom;
    }
    return EncodingByZeroBytes(text);
}

bool IsUtf16(IniEncoding encoding) {
    return encoding == IniEncoding::Utf16LE || encoding == IniEncoding::Utf16BE ||
           encoding == IniEncoding::Utf16LENoBom || encoding == IniEncoding::Utf16BENoBom;
}

template <>
std::string FileUnits<char>(const QByteArray& bytes, IniEncoding encoding) {
    return std::string(WithoutBom(bytes, encoding));
}

template <>
std::u16string FileUnits<char16_t>(const QByteArray& bytes, IniEncoding encoding) {
    const std::string_view rest = WithoutBom(bytes, encoding);
    const bool le = IsLittleEndian(encoding);
    std::u16string text;
    text.reserve(rest.size() / 2);
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
        const auto first = static_cast<unsigned char>(rest[i]);
        const auto second = static_cast<unsigned char>(rest[i + 1]);
        text.push_back(static_cast<char16_t>(le ? first | (second << 8) : (first << 8) | second));
    }
    return text;
}

QByteArray Encode(std::string_view text, IniEncoding encoding) {
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(Bom(encoding).size() + 2 + text.size()));
    bytes.append(Bom(encoding).data(), static_cast<qsizetype>(Bom(encoding).size()));
    // Text without a mark whose first line begins with the bytes of one would
    // be read back in another encoding; an empty line in front, which the
    // reader skips, keeps those bytes part of the line.
    if (encoding == IniEncoding::Utf8 && EncodingOfStart(text) != IniEncoding::Utf8) {
        bytes.append("\r\n");
    }
    bytes.append(text.data(), static_cast<qsizetype>(text.size()));
    return bytes;
}

namespace {

QByteArray Utf16Bytes(std::u16string_view front, std::u16string_view text, IniEncoding encoding) {
    const bool le = IsLittleEndian(encoding);
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(2 + 2 * (front.size() + text.size())));
    bytes.append(Bom(encoding).data(), static_cast<qsizetype>(Bom(encoding).size()));
    for (std::u16string_view part : {front, text}) {
        for (char16_t unit : part) {
            const auto high = static_cast<char>(unit >> 8);
            const auto low = static_cast<char>(unit & 0xFF);
            bytes.append(le ? low : high);
            bytes.append(le ? high : low);
        }
    }
    return bytes;
}

}  // namespace

QByteArray Encode(std::u16string_view text, IniEncoding encoding) {
    QByteArray bytes = Utf16Bytes({}, text, encoding);
    if (Bom(encoding).empty() && DetectEncoding(bytes) != encoding) {
        // An empty line in front, which the reader skips, covers text that
        // begins like a mark; if the text is still not recognised, its mark
        // makes it so.
        bytes = Utf16Bytes(u"\r\n", text, encoding);
        if (DetectEncoding(bytes) != encoding) {
            bytes = Utf16Bytes(
                {}, text, IsLittleEndian(encoding) ? IniEncoding::Utf16LE : IniEncoding::Utf16BE);
        }
    }
    return bytes;
}

template <>
std::string ToUnits<char>(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

template <>
std::u16string ToUnits<char16_t>(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                          static_cast<std::size_t>(text.size()));
}

QString ToText(std::string_view text) {
    return FileNameText(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

QString ToText(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()),
                   static_cast<qsizetype>(text.size()));
}

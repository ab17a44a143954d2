// The settings file under arbitrary bytes: the input is read as a settings
// file, one key is written, and the result is checked against a plain
// reference model of the file (split at every CR and LF, trim, classify):
//  - the rewrite holds exactly the reference lines, the written key set, so
//    every line the write did not touch survives byte for byte;
//  - every value read before the write reads the same after it, except the
//    written key, which reads back as written;
//  - writing the same key again gives the same bytes;
//  - a refused write leaves the file as it was.
// Text with zero bytes that is no UTF-16 must be refused and left as it is.
// The last four bytes of the input also choose the key and the value.
//
// The file lives in a directory on tmpfs (/dev/shm when present), so the real
// read and atomic rewrite run without touching a disk.

#include <stdlib.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "settings_file.h"

namespace {

[[noreturn]] void Finding(const char* what) {
    std::fprintf(stderr, "settings file finding: %s\n", what);
    std::abort();
}

template <typename Unit>
unsigned Code(Unit unit) {
    return static_cast<unsigned>(static_cast<std::make_unsigned_t<Unit>>(unit));
}

// --- The reference model -----------------------------------------------------

template <typename Unit>
struct Model {
    using Text = std::basic_string<Unit>;
    struct Line {
        bool isKey = false;
        Text text;  // the whole trimmed line, or the key of a key line
        Text value;
    };
    struct Section {
        Text name;
        std::vector<Line> lines;
    };
    std::vector<Line> preamble;
    std::vector<Section> sections;
};

template <typename Unit>
std::basic_string<Unit> Trim(std::basic_string<Unit> text) {
    while (!text.empty() && Code(text.back()) <= 32) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && Code(text[start]) <= 32) ++start;
    return text.substr(start);
}

unsigned Fold(unsigned code) { return code >= 'a' && code <= 'z' ? code - 32 : code; }

template <typename Unit>
bool SameName(const std::basic_string<Unit>& a, const std::basic_string<Unit>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Fold(Code(a[i])) != Fold(Code(b[i]))) return false;
    }
    return true;
}

// A CR LF pair gives an empty line between CR and LF, and empty lines are
// dropped: splitting at every CR and every LF alone is the same split.
template <typename Unit>
Model<Unit> ParseModel(const std::basic_string<Unit>& text) {
    Model<Unit> model;
    std::basic_string<Unit> current;
    auto finishLine = [&] {
        const auto line = Trim(current);
        current.clear();
        if (line.empty()) return;
        if (line.size() >= 2 && Code(line.front()) == '[' && Code(line.back()) == ']') {
            model.sections.push_back({line.substr(1, line.size() - 2), {}});
            return;
        }
        auto& lines = model.sections.empty() ? model.preamble : model.sections.back().lines;
        const std::size_t equals = line.find(static_cast<Unit>('='));
        if (model.sections.empty() || Code(line.front()) == ';' || equals == line.npos) {
            lines.push_back({false, line, {}});
        } else {
            lines.push_back({true, Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
        }
    };
    for (const Unit unit : text) {
        if (Code(unit) == 13 || Code(unit) == 10) {
            finishLine();
        } else {
            current.push_back(unit);
        }
    }
    finishLine();
    return model;
}

template <typename Unit>
void SetInModel(Model<Unit>& model, const std::basic_string<Unit>& section,
                const std::basic_string<Unit>& key, const std::basic_string<Unit>& value) {
    for (auto& s : model.sections) {
        if (!SameName(s.name, section)) continue;
        for (auto& line : s.lines) {
            if (line.isKey && SameName(line.text, key)) {
                line.value = value;
                return;
            }
        }
        s.lines.push_back({true, key, value});
        return;
    }
    model.sections.push_back({section, {{true, key, value}}});
}

template <typename Unit>
std::basic_string<Unit> Ascii(std::string_view text) {
    return std::basic_string<Unit>(text.begin(), text.end());
}

template <typename Unit>
std::basic_string<Unit> Render(const Model<Unit>& model) {
    std::basic_string<Unit> out;
    auto lineOut = [&](const typename Model<Unit>::Line& line) {
        out += line.text;
        if (line.isKey) out += Ascii<Unit>("=") + line.value;
        out += Ascii<Unit>("\r\n");
    };
    for (const auto& line : model.preamble) lineOut(line);
    for (std::size_t i = 0; i < model.sections.size(); ++i) {
        if (i > 0) out += Ascii<Unit>("\r\n");
        out += Ascii<Unit>("[") + model.sections[i].name + Ascii<Unit>("]\r\n");
        for (const auto& line : model.sections[i].lines) lineOut(line);
    }
    return out;
}

// --- Bytes, code units and QString ----------------------------------------------

enum class Encoding { Utf8, Utf8Bom, Utf16LE, Utf16BE, Utf16LENoMark, Utf16BENoMark, Unreadable };

bool IsLittleEndian(Encoding encoding) {
    return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16LENoMark;
}

bool IsUtf16(Encoding encoding) {
    return encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE ||
           encoding == Encoding::Utf16LENoMark || encoding == Encoding::Utf16BENoMark;
}

// Without a mark, zero bytes mean UTF-16 in the byte order whose high bytes
// hold more of them, when the count is even, no unit is U+0000 and at least
// half of the units have a zero high byte; any other text with zero bytes
// cannot be read.
Encoding EncodingOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return Encoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE")) return Encoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF")) return Encoding::Utf16BE;
    if (!bytes.contains('\0')) return Encoding::Utf8;
    if (bytes.size() % 2 != 0) return Encoding::Unreadable;
    qsizetype highZeroLE = 0, highZeroBE = 0;
    for (qsizetype i = 0; i < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\0') return Encoding::Unreadable;
        highZeroLE += bytes[i + 1] == '\0';
        highZeroBE += bytes[i] == '\0';
    }
    if (highZeroLE == highZeroBE) return Encoding::Unreadable;
    const bool le = highZeroLE > highZeroBE;
    if (2 * (le ? highZeroLE : highZeroBE) < bytes.size() / 2) return Encoding::Unreadable;
    return le ? Encoding::Utf16LENoMark : Encoding::Utf16BENoMark;
}

qsizetype BomLength(Encoding encoding) {
    switch (encoding) {
        case Encoding::Utf8Bom:
            return 3;
        case Encoding::Utf16LE:
        case Encoding::Utf16BE:
            return 2;
        default:
            return 0;
    }
}

std::string Units8(const QByteArray& bytes, Encoding encoding) {
    return bytes.mid(BomLength(encoding)).toStdString();
}

std::u16string Units16(const QByteArray& bytes, Encoding encoding) {
    std::u16string units;
    for (qsizetype i = BomLength(encoding); i + 1 < bytes.size(); i += 2) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(IsLittleEndian(encoding) ? a | b << 8 : a << 8 | b));
    }
    return units;
}

// Without a mark, text that begins like one gets an empty line in front, so
// that it is not taken for a mark when read back.
QByteArray Encode(const std::string& units, Encoding encoding) {
    const QByteArray text = QByteArray::fromStdString(units);
    if (encoding == Encoding::Utf8Bom) return "\xEF\xBB\xBF" + text;
    return EncodingOf(text) == Encoding::Utf8 ? text : "\r\n" + text;
}

QByteArray Utf16Bytes(const std::u16string& units, bool littleEndian, const char* mark) {
    QByteArray bytes = mark;
    for (const char16_t unit : units) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes.append(littleEndian ? low : high);
        bytes.append(littleEndian ? high : low);
    }
    return bytes;
}

// Without a mark the text must be recognised again: an empty line in front
// where that is enough (text that begins like a mark), its mark otherwise.
QByteArray Encode(const std::u16string& units, Encoding encoding) {
    const bool le = IsLittleEndian(encoding);
    const char* mark = le ? "\xFF\xFE" : "\xFE\xFF";
    if (encoding == Encoding::Utf16LE || encoding == Encoding::Utf16BE) {
        return Utf16Bytes(units, le, mark);
    }
    QByteArray bytes = Utf16Bytes(units, le, "");
    if (EncodingOf(bytes) == encoding) return bytes;
    bytes = Utf16Bytes(u"\r\n" + units, le, "");
    if (EncodingOf(bytes) == encoding) return bytes;
    return Utf16Bytes(units, le, mark);
}

// False when the units have no QString that converts back to them. Each
// leading U+FEFF is a character of the value: fromStdString would take the
// first for a byte-order mark.
bool ToQString(const std::string& units, QString& text) {
    std::string_view rest = units;
    text.clear();
    while (rest.starts_with("\xEF\xBB\xBF")) {
        text += QChar(0xFEFF);
        rest.remove_prefix(3);
    }
    text += QString::fromUtf8(rest.data(), static_cast<qsizetype>(rest.size()));
    return text.toStdString() == units;
}
// Unit for unit: fromStdU16String would take a leading U+FEFF or U+FFFE for
// a byte-order mark.
bool ToQString(const std::u16string& units, QString& text) {
    text =
        QString(reinterpret_cast<const QChar*>(units.data()), static_cast<qsizetype>(units.size()));
    return true;
}
std::string FromQString(const QString& text, const std::string*) { return text.toStdString(); }
std::u16string FromQString(const QString& text, const std::u16string*) {
    return text.toStdU16String();
}

template <typename Unit>
std::basic_string<Unit> Unquoted(std::basic_string<Unit> value) {
    if (value.size() >= 2 && value.front() == value.back() &&
        (Code(value.front()) == '"' || Code(value.front()) == '\'')) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// --- The file on tmpfs -------------------------------------------------------------

class Workspace {
  public:
    Workspace() {
        std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/kelmora-fuzz-ini-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) Finding("no temporary directory");
        dir_ = pattern;
        path_ = QString::fromStdString(dir_ + "/kelmora.ini");
    }
    ~Workspace() {
        QFile::remove(path_);
        ::rmdir(dir_.c_str());
    }
    const QString& Path() const { return path_; }
    void Write(const QByteArray& bytes) const {
        QFile file(path_);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            Finding("cannot write the input file");
        }
    }
    QByteArray Read() const {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) Finding("rewritten file cannot be read");
        return file.readAll();
    }

  private:
    std::string dir_;
    QString path_;
};

// --- One run ---------------------------------------------------------------------

struct Choice {
    unsigned pick = 0, variant = 0, valueAt = 0, valueLength = 0;
};

template <typename Unit>
std::basic_string<Unit> FlipCase(std::basic_string<Unit> text) {
    for (Unit& unit : text) {
        const unsigned c = Code(unit);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) unit = static_cast<Unit>(c ^ 32);
    }
    return text;
}

template <typename Unit>
void Run(const Workspace& workspace, const QByteArray& input, Encoding encoding,
         const std::basic_string<Unit>& units, const Choice& choice) {
    using Text = std::basic_string<Unit>;
    const Text* tag = nullptr;
    Model<Unit> model = ParseModel(units);

    struct Pair {
        Text section, key;
        QString sectionText, keyText;
    };
    std::vector<Pair> pairs;
    for (const auto& s : model.sections) {
        for (const auto& line : s.lines) {
            if (pairs.size() == 200) break;
            Pair pair{s.name, line.text, {}, {}};
            if (line.isKey && ToQString(pair.section, pair.sectionText) &&
                ToQString(pair.key, pair.keyText)) {
                pairs.push_back(pair);
            }
        }
    }

    // The key to write: an existing one (its letters' case flipped on odd
    // variants), a new key in an existing section, a new section, or names
    // cut from the file itself, which the write may refuse.
    const Text slice = units.substr(std::min<std::size_t>(units.size(), choice.valueAt * 8),
                                    choice.valueLength % 48);
    Text section = Ascii<Unit>("Fuzz");
    Text key = Ascii<Unit>("Key");
    const unsigned pick = choice.pick % (pairs.size() + 2);
    if (pick < pairs.size()) {
        section = pairs[pick].section;
        key = pairs[pick].key;
    } else if (pick == pairs.size() && !model.sections.empty()) {
        section = model.sections.back().name;
    }
    if (choice.variant & 1) {
        section = FlipCase(section);
        key = FlipCase(key);
    }
    if (choice.variant & 2) key = slice;
    if (choice.variant & 4) section = slice;
    Text value = (choice.variant & 8) ? Text(units.substr(0, choice.valueLength % 16)) : slice;

    QString sectionText, keyText, valueText;
    if (!ToQString(section, sectionText) || !ToQString(key, keyText) ||
        !ToQString(value, valueText)) {
        return;
    }
    section = FromQString(sectionText, tag);
    key = FromQString(keyText, tag);
    value = FromQString(valueText, tag);

    SettingsFile ini(workspace.Path());
    std::vector<QString> before;
    for (const Pair& p : pairs) before.push_back(ini.ReadString(p.sectionText, p.keyText, "-"));

    try {
        ini.WriteString(sectionText, keyText, valueText);
    } catch (const std::invalid_argument&) {
        if (workspace.Read() != input) Finding("refused write changed the file");
        return;
    }
    const QByteArray written = workspace.Read();
    SetInModel(model, section, key, value);
    if (written != Encode(Render(model), encoding)) Finding("rewrite differs from the reference");

    const SettingsFile again(workspace.Path());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (SameName(pairs[i].section, section) && SameName(pairs[i].key, key)) continue;
        if (again.ReadString(pairs[i].sectionText, pairs[i].keyText, "-") != before[i]) {
            Finding("a value the write did not touch changed");
        }
    }
    Text expected = Unquoted(Trim(value));
    QString expectedText;
    ToQString(expected, expectedText);
    if (again.ReadString(sectionText, keyText, "-") != expectedText) {
        Finding("the written value does not read back");
    }

    SettingsFile third(workspace.Path());
    third.WriteString(sectionText, keyText, valueText);
    if (workspace.Read() != written) Finding("writing the same value again changed the bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Workspace workspace;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Choice choice;
    if (size >= 4) {
        choice = {data[size - 4], data[size - 3], data[size - 2], data[size - 1]};
    }
    workspace.Write(input);

    const Encoding encoding = EncodingOf(input);
    if (encoding == Encoding::Unreadable || (IsUtf16(encoding) && input.size() % 2 != 0)) {
        try {
            SettingsFile ini(workspace.Path());
        } catch (const SettingsFileError&) {
            if (workspace.Read() != input) Finding("a refused file was changed");
            return 0;  // refused, as it must be
        }
        Finding("text with zero bytes that is no UTF-16, or odd UTF-16, was accepted");
    }
    if (IsUtf16(encoding)) {
        Run<char16_t>(workspace, input, encoding, Units16(input, encoding), choice);
    } else {
        Run<char>(workspace, input, encoding, Units8(input, encoding), choice);
    }
    return 0;
}

// Version strings of PE images: table choice, missing strings, the fixed
// part, and damaged or foreign files that must leave the outputs alone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <functional>

#include "pe_builder.h"
#include "prog_version.h"
#include "version_info_lesen.h"
#include "version_resource.h"

namespace {

using pe_builder::Format;

// Builds small PE images in memory, has them read back, and compares the ten version strings that
// come out. The usual path is Build, then Save, then Read, which hands the saved file to
// VersionInfoLesen; a few tests call version_resource directly on the bytes. The order of kNames
// is the order of VersionInfoLesen's output parameters, so index i means the same string in
// kNames, Expected and Outputs. Outputs start from Preset, so an untouched output can be told from
// an emptied one.
constexpr std::array<const char*, 10> kNames = {
    "CompanyName", "FileDescription", "InternalName", "LegalCopyright",  "OriginalFilename",
    "ProductName", "ProductVersion",  "FileVersion",  "LegalTrademarks", "Comments"};

// A table with all ten strings, each value `prefix` + the name.
pe_builder::StringTable FullTable(const QString& name, const QString& prefix) {
    pe_builder::StringTable table{name, {}};
    // The strings keep the order of kNames, so Comments is last; the missing-string test relies on
    // that when it pops the last entry.
    for (const char* key : kNames) table.strings.emplace_back(key, prefix + key);
    return table;
}

using Outputs = std::array<QString, 10>;

// The marker text occurs in no image built here. An output still holding it was not assigned,
// whereas an empty one was assigned an empty text.
Outputs Preset() {
    Outputs outputs;
    outputs.fill(QStringLiteral("as passed in"));
    return outputs;
}

// Counterpart of FullTable: with the same prefix it gives the outputs of a complete read, for
// example "en CompanyName" at index 0 for "en ".
Outputs Expected(const QString& prefix) {
    Outputs outputs;
    for (std::size_t i = 0; i < kNames.size(); ++i) outputs[i] = prefix + kNames[i];
    return outputs;
}

class VersionInfoTest : public ::testing::TestWithParam<Format> {
  protected:
    // A failed write is recorded but does not end the test, and the path is returned either way.
    // The path comes back in the file system's encoding, ready for VersionInfoLesen and truncate.
    QByteArray Save(const QByteArray& bytes, const QString& name = QStringLiteral("image.exe")) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(pe_builder::WriteFile(path, bytes));
        return QFile::encodeName(path);
    }

    pe_builder::Image Build(const pe_builder::VersionBlockContent& resource) {
        return pe_builder::BuildImage(pe_builder::VersionBlock(resource), GetParam());
    }

    // The parameter is a copy that VersionInfoLesen fills through references, so what it leaves
    // alone returns with its starting value.
    static Outputs Read(const QByteArray& path, Outputs outputs = Preset()) {
        auto& o = outputs;
        VersionInfoLesen(path, o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], o[9]);
        return outputs;
    }

    QTemporaryDir dir_;
};

TEST_P(VersionInfoTest, TranslationChoosesItsTableIgnoringCase) {
    for (const char* english : {"040904E4", "040904e4"}) {
        pe_builder::VersionBlockContent resource;
        // A translation holds the language in its low word and the code page in its high word:
        // 0x04E40409 names table 040904E4. The first translation decides, although its table is
        // stored second; taking the first table, or the second translation, would give "de "
        // instead.
        resource.translations = {0x04E40409, 0x04E40407};
        resource.tables = {FullTable("040704E4", "de "), FullTable(english, "en ")};
        EXPECT_EQ(Read(Save(Build(resource).bytes)), Expected("en ")) << english;
    }
}

TEST_P(VersionInfoTest, FirstTableWhenTranslationMatchesNoneOrIsMissing) {
    pe_builder::VersionBlockContent resource;
    resource.tables = {FullTable("040704B0", "de "), FullTable("040904B0", "en ")};
    // This asks for 040904E4. The second table shares the language 0409 but has code page 04B0, so
    // it is no match and the first table is used.
    resource.translations = {0x04E40409};
    EXPECT_EQ(Read(Save(Build(resource).bytes, "none-matches.exe")), Expected("de "));
    resource.translations.clear();
    EXPECT_EQ(Read(Save(Build(resource).bytes, "no-list.exe")), Expected("de "));
}

TEST_P(VersionInfoTest, MissingStringEmptiesOnlyThatOutput) {
    pe_builder::VersionBlockContent resource;
    resource.translations = {0x04B00409};
    resource.tables = {FullTable("040904B0", "")};
    resource.tables[0].strings.pop_back();  // Comments
    Outputs expected = Expected("");
    // Index 9 is Comments. Qt compares a null and an empty QString as equal, so either satisfies
    // the check, but the preset text does not.
    expected[9].clear();
    EXPECT_EQ(Read(Save(Build(resource).bytes)), expected);
}

TEST_P(VersionInfoTest, NamesMatchWithoutRegardToCaseAndTextIsUnicode) {
    pe_builder::VersionBlockContent resource;
    resource.tables = {
        {"040704B0", {{"companyname", QStringLiteral("Müller & Söhne \u20AC")}, {"COMMENTS", ""}}}};
    const Outputs outputs = Read(Save(Build(resource).bytes));
    EXPECT_EQ(outputs[0], QStringLiteral("Müller & Söhne \u20AC"));
    // Comments is present with an empty value and the other names are absent; both cases read as
    // empty.
    for (std::size_t i = 1; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], "") << kNames[i];
}

TEST_P(VersionInfoTest, FixedPartGivesFileVersion) {
    pe_builder::VersionBlockContent resource;
    // Each half holds two 16-bit numbers, high word first: 0x00020003 gives 2 and 3, 0x0004FFFF
    // gives 4 and 65535. The last also shows that the words are taken as unsigned.
    resource.fileVersionMs = 0x00020003;
    resource.fileVersionLs = 0x0004FFFF;
    resource.tables = {FullTable("040904B0", "")};
    const auto info = version_resource::ReadFromImage(Build(resource).bytes);
    ASSERT_TRUE(info && info->fileVersion);
    EXPECT_EQ(version_resource::BuildText(*info->fileVersion), "2.3.4 Build 65535");
}

// A damaged string ends its table there: the strings before it are kept, the
// rest read as empty, and nothing outside the block is read.
TEST_P(VersionInfoTest, DamagedStringEndsOnlyItsTable) {
    using pe_builder::Block;
    // The added one takes in the terminating NUL that utf16() guarantees: "abc" becomes 4 units, 8
    // bytes. The value length 4 given to Block below counts units, not bytes.
    auto utf16 = [](const QString& s) {
        return QByteArray(reinterpret_cast<const char*>(s.utf16()), (s.size() + 1) * 2);
    };
    QByteArray damaged = Block("FileDescription", 4, 1, utf16("abc"), {});
    // The first word of a block is its own length, here raised to 65520 before the block is put
    // into its table.
    pe_builder::PutU16(damaged, 0, 0xFFF0);  // runs past its table
    const QByteArray table =
        Block("040904B0", 0, 1, {}, {Block("CompanyName", 4, 1, utf16("Co."), {}), damaged});
    const QByteArray root =
        Block("VS_VERSION_INFO", 0, 0, {}, {Block("StringFileInfo", 0, 1, {}, {table})});
    Outputs expected = Preset();
    expected.fill("");
    expected[0] = "Co.";
    EXPECT_EQ(Read(Save(pe_builder::BuildImage(root, GetParam()).bytes)), expected);
}

TEST_P(VersionInfoTest, DamagedImagesLeaveOutputsAsPassedIn) {
    pe_builder::VersionBlockContent resource;
    resource.translations = {0x04B00409};
    resource.tables = {FullTable("040904B0", "")};
    const pe_builder::Image good = Build(resource);
    // The undamaged image has to read completely first; otherwise a preset result below could come
    // from something other than the damage.
    ASSERT_EQ(Read(Save(good.bytes, "good.exe")), Expected(""));

    using pe_builder::PutU16;
    using pe_builder::PutU32;
    const qsizetype dirEntry = good.optionalHeader + good.resourceDirectoryEntry;
    // Each entry alters one place. Large values also probe the arithmetic: 0xFFFFFFF0 plus the 24
    // bytes of signature and file header would wrap to 8 in 32 bits. In a resource directory entry
    // the top bit marks a subdirectory, so 0x80000000 leads back to the root at offset 0, while
    // 0x50 without that bit names a data entry.
    const std::vector<std::pair<const char*, std::function<void(QByteArray&)>>> damages = {
        {"no MZ", [](QByteArray& b) { b[0] = 'X'; }},
        {"PE header beyond the end", [](QByteArray& b) { PutU32(b, 0x3C, 0xFFFFFFF0); }},
        {"no PE signature", [](QByteArray& b) { b[0x41] = 'X'; }},
        {"unknown optional magic", [&](QByteArray& b) { PutU16(b, good.optionalHeader, 0x107); }},
        {"no resource directory", [&](QByteArray& b) { PutU32(b, dirEntry, 0); }},
        {"resource area beyond the section",
         [&](QByteArray& b) { PutU32(b, dirEntry, 0x1000 + 0x10000); }},
        {"no sections", [](QByteArray& b) { PutU16(b, 0x46, 0); }},
        {"section table beyond the end", [](QByteArray& b) { PutU16(b, 0x46, 0xFFFF); }},
        {"section data beyond the end",
         [&](QByteArray& b) { PutU32(b, good.sectionTable + 20, 0x7FFFFFF0); }},
        {"type directory counts more entries than it holds",
         [&](QByteArray& b) { PutU16(b, good.resourceRoot + 14, 0xFFFF); }},
        {"no RT_VERSION", [&](QByteArray& b) { PutU32(b, good.versionTypeEntry, 17); }},
        {"RT_VERSION names a data entry",
         [&](QByteArray& b) { PutU32(b, good.versionTypeEntry + 4, 0x50); }},
        {"directory pointing at itself",
         [&](QByteArray& b) { PutU32(b, good.versionTypeEntry + 4, 0x80000000); }},
        {"data entry outside the resource area",
         [&](QByteArray& b) { PutU32(b, good.resourceRoot + 0x4C, 0x7FFFFFF0); }},
        {"data outside every section", [&](QByteArray& b) { PutU32(b, good.dataEntry, 0x90000); }},
        {"data runs past its section",
         [&](QByteArray& b) { PutU32(b, good.dataEntry + 4, 0xFFF0); }},
        {"data of zero length", [&](QByteArray& b) { PutU32(b, good.dataEntry + 4, 0); }},
        {"version block of zero length", [&](QByteArray& b) { PutU16(b, good.versionBlock, 0); }},
        {"version block longer than the resource",
         [&](QByteArray& b) { PutU16(b, good.versionBlock, 0xFFFF); }},
        {"wrong root key", [&](QByteArray& b) { b[good.versionBlock + 6] = 'X'; }},
        {"truncated inside the resource",
         [&](QByteArray& b) { b.truncate(good.versionBlock + 40); }},
        {"truncated inside the headers", [](QByteArray& b) { b.truncate(0x50); }},
    };
    for (const auto& [what, damage] : damages) {
        // A fresh copy for each case, so damages do not add up.
        QByteArray bytes = good.bytes;
        damage(bytes);
        EXPECT_EQ(Read(Save(bytes, "damaged.exe")), Preset()) << what;
    }
}

// Every prefix of an image, and every byte of its resource section set to
// 0x00 and to 0xFF in turn: the reader must neither crash, loop nor read
// outside the buffer.
TEST_P(VersionInfoTest, CutAndCorruptedBuffersAreSafe) {
    pe_builder::VersionBlockContent resource;
    resource.translations = {0x04B00409};
    resource.tables = {FullTable("040904B0", ""), FullTable("040704B0", "")};
    const QByteArray bytes = Build(resource).bytes;
    // Results are ignored here; the test passes if each call returns.
    for (qsizetype size = 0; size < bytes.size(); ++size) {
        const QByteArray cut = bytes.left(size);  // its own allocation, so overreads are real
        version_resource::ReadFromImage(cut);
    }
    for (qsizetype at = 0x200; at < bytes.size(); ++at) {
        for (const char value : {'\x00', '\xFF'}) {
            QByteArray corrupt = bytes;
            corrupt[at] = value;
            // Some changed bytes still leave a readable resource, so the table choice is run on
            // such odd contents too.
            if (const auto info = version_resource::ReadFromImage(corrupt)) {
                version_resource::ChooseTable(*info);
            }
        }
    }
}

// The image sits at the front of a 5 GB sparse file; only what is needed is read.
TEST_P(VersionInfoTest, LargeFileIsReadInPlace) {
    pe_builder::VersionBlockContent resource;
    resource.tables = {FullTable("040904B0", "big ")};
    const QByteArray path = Save(Build(resource).bytes, "large.exe");
    // Growing the file adds a hole that takes up hardly any disk space. The size lies above 4 GiB,
    // so a 32-bit size would wrap to 705,032,704.
    ASSERT_EQ(::truncate(path.constData(), 5'000'000'000), 0);
    EXPECT_EQ(Read(path), Expected("big "));
}

// The generator's names end up in the test names, so they must be unique and free of punctuation.
INSTANTIATE_TEST_SUITE_P(Formats, VersionInfoTest,
                         ::testing::Values(Format::Pe32, Format::Pe32Plus), [](const auto& info) {
                             return info.param == Format::Pe32 ? "Pe32" : "Pe32Plus";
                         });

class NotAnImageTest : public ::testing::Test {
  protected:
    QTemporaryDir dir_;
};

// Foreign entries: nothing is assigned, and a FIFO must not block the call.
TEST_F(NotAnImageTest, OutputsStayAsPassedIn) {
    const QString text = dir_.filePath("readme.txt");
    // The text starts with the two bytes of a real image, so the first check alone cannot reject
    // it.
    ASSERT_TRUE(pe_builder::WriteFile(text, "MZ is not enough\nplain text\n"));
    const QString empty = dir_.filePath("empty.exe");
    ASSERT_TRUE(pe_builder::WriteFile(empty, {}));
    const QString fifo = dir_.filePath("pipe");
    // Opening a FIFO for reading normally waits for a writer, and none exists here; a plain open
    // would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    for (const QString& path :
         {text, empty, fifo, dir_.path(), dir_.filePath("missing.exe"), QString()}) {
        Outputs o = Preset();
        VersionInfoLesen(QFile::encodeName(path), o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7],
                         o[8], o[9]);
        EXPECT_EQ(o, Preset()) << path.toStdString();
    }
}

// The settings schema test expects the same version text in the written file, so a new version
// number changes both.
TEST(ProgVersionTest, BuildVersionAsText) { EXPECT_EQ(ProgVersionLesen(), "1.0.0 Build 27"); }

}  // namespace

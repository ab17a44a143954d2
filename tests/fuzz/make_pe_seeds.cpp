// Writes the seed corpus of the version reader's fuzzer into the directory
// given as the only argument: small PE32 and PE32+ images with a version
// resource, one whose resource directory points at itself, and a bare
// version resource.

#include <QDir>
#include <QString>
#include <cstdio>

#include "pe_builder.h"

namespace {

pe_builder::VersionBlockContent SeedResource() {
    pe_builder::VersionBlockContent resource;
    resource.translations = {0x04B00409, 0x04E40407};
    resource.tables = {
        {QStringLiteral("040904b0"),
         {{QStringLiteral("CompanyName"), QStringLiteral("Kelmora")},
          {QStringLiteral("FileVersion"), QStringLiteral("1.0.0.27")},
          {QStringLiteral("Comments"), QStringLiteral("seed")}}},
        {QStringLiteral("040704E4"), {{QStringLiteral("ProductName"), QStringLiteral("Kelmora")}}}};
    return resource;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pe_seeds DIRECTORY\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    const QByteArray block = pe_builder::VersionBlock(SeedResource());
    auto image32 = pe_builder::BuildImage(block, pe_builder::Format::Pe32);
    const auto image64 = pe_builder::BuildImage(block, pe_builder::Format::Pe32Plus);
    // The RT_VERSION entry leads back to the type directory itself.
    auto loop = image32;
    pe_builder::PutU32(loop.bytes, loop.versionTypeEntry + 4, 0x80000000);

    const bool ok = pe_builder::WriteFile(dir.filePath("pe32.exe"), image32.bytes) &&
                    pe_builder::WriteFile(dir.filePath("pe32plus.dll"), image64.bytes) &&
                    pe_builder::WriteFile(dir.filePath("directory-loop.exe"), loop.bytes) &&
                    pe_builder::WriteFile(dir.filePath("version-block.bin"), block);
    return ok ? 0 : 1;
}

// Writes a small Windows program image with version information, the kind of
// file whose information pane the screenshots show:
//
//   kelmora_make_sample_pe OUTPUT.exe

#include <QCoreApplication>
#include <cstdio>

#include "pe_builder.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.exe\n", argv[0]);
        return 2;
    }
    pe_builder::VersionBlockContent resource;
    resource.fileVersionMs = 0x00020005;
    resource.fileVersionLs = 0x00000003;
    // Language 0x0409 in the low word, code page 0x04B0 in the high word. The table's key names
    // the same pair with the language first, "040904B0", so the two must change together.
    resource.translations = {0x04B00409};
    resource.tables = {
        {QStringLiteral("040904B0"),
         {{QStringLiteral("CompanyName"), QStringLiteral("Example Tools Ltd.")},
          {QStringLiteral("FileDescription"), QStringLiteral("Report generator")},
          {QStringLiteral("InternalName"), QStringLiteral("reportgen")},
          {QStringLiteral("LegalCopyright"), QStringLiteral("(c) 2026 Example Tools")},
          {QStringLiteral("OriginalFilename"), QStringLiteral("reportgen.exe")},
          {QStringLiteral("ProductName"), QStringLiteral("Example Reports")},
          {QStringLiteral("ProductVersion"), QStringLiteral("2.5")},
          {QStringLiteral("FileVersion"), QStringLiteral("2.5.0.3")},
          {QStringLiteral("Comments"), QStringLiteral("Sample image")}}}};
    // The version block is built first and then embedded in the image; Pe32Plus is the 64-bit
    // form.
    const auto image =
        pe_builder::BuildImage(pe_builder::VersionBlock(resource), pe_builder::Format::Pe32Plus);
    // Exit code 1 means the file could not be written, 2 a wrong call.
    if (!pe_builder::WriteFile(QString::fromLocal8Bit(argv[1]), image.bytes)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}

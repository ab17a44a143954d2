// The settings file's schema: what the two stores write is what the load at
// the next start reads back, under the section and key names the file holds.

#include <gtest/gtest.h>

#include "id_text.h"
#include "settings_file.h"
#include "settings_schema.h"
#include "temporary_working_directory.h"
#include "u_global.h"

using test_support::SampleIni;
using test_support::TemporaryWorkingDirectory;

namespace {

TEST(SettingsSchema, StoresAreReadBackByTheLoadOfTheNextStart) {
    Settings = {};
    TemporaryWorkingDirectory cwd(SampleIni());
    StoreStartDirectory(QStringLiteral("/srv/daten"), QStringLiteral("*.txt"));
    StoreLanguage(QStringLiteral("ENG"));

    SettingsFile ini(QString::fromLatin1(kIniName));
    TSettings loaded;
    LoadSettings(ini, loaded);
    EXPECT_EQ(loaded.AktDir, "/srv/daten");
    EXPECT_EQ(loaded.StartDirectoryBytes, "/srv/daten");
    EXPECT_EQ(loaded.AktMaske, "*.txt");
    EXPECT_EQ(loaded.Sprache, "ENG");
    EXPECT_EQ(loaded.ProgTitel, "Kelmora");
    EXPECT_EQ(loaded.SplashZeit, 3000);
    EXPECT_EQ(loaded.IDText[IdText::MenuFile], "File");
    EXPECT_EQ(loaded.IDText[IdText::FilesWord], "files");
    EXPECT_EQ(loaded.IDText[IdText::Licence], "Licence");

    const QByteArray file = cwd.Read(QStringLiteral("kelmora.ini"));
    EXPECT_TRUE(file.contains("[Verz]\r\nAktDir=/srv/daten\r\nAktMaske=*.txt\r\n"))
        << file.constData();
    EXPECT_TRUE(file.contains("[Language]\r\nLanguage=ENG\r\n")) << file.constData();
    EXPECT_TRUE(file.contains("Version=1.0.0 Build 27 / 64-Bit\r\n")) << file.constData();
}

}  // namespace

// The settings file's schema: what the two stores write is what the load at
// the next start reads back, under the section and key names the file holds.

#include <gtest/gtest.h>

#include "id_text.h"
#include "settings_file.h"
#include "settings_schema.h"
#include "temporary_working_directory.h"
#include "u_global.h"

using test_support::BeispielIni;
using test_support::TemporaryWorkingDirectory;

namespace {

TEST(SettingsSchema, StoresAreReadBackByTheLoadOfTheNextStart) {
    Settings = {};
    TemporaryWorkingDirectory cwd(BeispielIni());
    StoreStartDirectory(QStringLiteral("/srv/daten"), QStringLiteral("*.txt"));
    StoreLanguage(QStringLiteral("ENG"));

    SettingsFile ini(QString::fromLatin1(kIniName));
    TSettings geladen;
    LoadSettings(ini, geladen);
    EXPECT_EQ(geladen.AktDir, "/srv/daten");
    EXPECT_EQ(geladen.StartDirectoryBytes, "/srv/daten");
    EXPECT_EQ(geladen.AktMaske, "*.txt");
    EXPECT_EQ(geladen.Sprache, "ENG");
    EXPECT_EQ(geladen.ProgTitel, "Kelmora");
    EXPECT_EQ(geladen.SplashZeit, 3000);
    EXPECT_EQ(geladen.IDText[IdText::MenuFile], "File");
    EXPECT_EQ(geladen.IDText[IdText::FilesWord], "files");
    EXPECT_EQ(geladen.IDText[IdText::Licence], "Licence");

    const QByteArray datei = cwd.Read(QStringLiteral("kelmora.ini"));
    EXPECT_TRUE(datei.contains("[Verz]\r\nAktDir=/srv/daten\r\nAktMaske=*.txt\r\n"))
        << datei.constData();
    EXPECT_TRUE(datei.contains("[Language]\r\nLanguage=ENG\r\n")) << datei.constData();
    EXPECT_TRUE(datei.contains("Version=1.0.0 Build 27 / 64-Bit\r\n")) << datei.constData();
}

}  // namespace

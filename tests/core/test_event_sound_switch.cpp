// GNOME's switch for event sounds, read from a stand-in: a compiled copy of
// the `org.gnome.desktop.sound` schema in a folder of the test's own and the
// key file back end. GLib settles where its schemas and settings are at the
// first use in a process, so every case reads in a child of its own.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdlib>

#include "child_process.h"
#include "platform/event_sound_switch.h"

namespace {

constexpr char kSchemaWithKey[] = R"(<schemalist>
  <schema id="org.gnome.desktop.sound" path="/org/gnome/desktop/sound/">
    <key name="event-sounds" type="b"><default>true</default></key>
    <key name="theme-name" type="s"><default>'freedesktop'</default></key>
  </schema>
</schemalist>
)";
constexpr char kSchemaWithoutKey[] = R"(<schemalist>
  <schema id="org.gnome.desktop.sound" path="/org/gnome/desktop/sound/">
    <key name="theme-name" type="s"><default>'freedesktop'</default></key>
  </schema>
</schemalist>
)";

struct SwitchCase {
    const char* name;
    const char* schema;  // nullptr: not installed
    const char* stored;  // the key file's line for the key, nullptr: nothing stored
    bool on;
};

class GnomeEventSounds : public testing::TestWithParam<SwitchCase> {};

TEST_P(GnomeEventSounds, AreOnUnlessTheInstalledSchemaSaysOff) {
    const SwitchCase& c = GetParam();
    const QString compiler = QStandardPaths::findExecutable(QStringLiteral("glib-compile-schemas"));
    if (compiler.isEmpty()) GTEST_SKIP() << "glib-compile-schemas (libglib2.0-bin) is needed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir root(dir.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("schemas")) && root.mkpath(QStringLiteral("data")) &&
                root.mkpath(QStringLiteral("config/glib-2.0/settings")));
    if (c.schema != nullptr) {
        QFile schema(root.filePath(QStringLiteral("schemas/org.gnome.desktop.sound.gschema.xml")));
        ASSERT_TRUE(schema.open(QIODevice::WriteOnly));
        schema.write(c.schema);
        schema.close();
        ASSERT_EQ(QProcess::execute(compiler, {root.filePath(QStringLiteral("schemas"))}), 0);
    }
    if (c.stored != nullptr) {
        QFile keyfile(root.filePath(QStringLiteral("config/glib-2.0/settings/keyfile")));
        ASSERT_TRUE(keyfile.open(QIODevice::WriteOnly));
        keyfile.write(QByteArray("[org/gnome/desktop/sound]\n") + c.stored + '\n');
    }
    const QByteArray schemas = QFile::encodeName(root.filePath(QStringLiteral("schemas")));
    const QByteArray data = QFile::encodeName(root.filePath(QStringLiteral("data")));
    const QByteArray config = QFile::encodeName(root.filePath(QStringLiteral("config")));
    const int answer = test_support::RunInChild([&] {
        // Only the stand-in's schemas: none of the machine's.
        ::setenv("XDG_DATA_DIRS", data.constData(), 1);
        ::setenv("XDG_DATA_HOME", data.constData(), 1);
        ::setenv("GSETTINGS_SCHEMA_DIR", schemas.constData(), 1);
        ::setenv("XDG_CONFIG_HOME", config.constData(), 1);
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        return event_sound_switch::GnomeEventSoundsOn() ? 1 : 0;
    });
    EXPECT_EQ(answer, c.on ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GnomeEventSounds,
    testing::Values(SwitchCase{"SchemaNotInstalled", nullptr, nullptr, true},
                    SwitchCase{"SchemaWithoutTheKey", kSchemaWithoutKey, "event-sounds=false",
                               true},
                    SwitchCase{"Default", kSchemaWithKey, nullptr, true},
                    SwitchCase{"SwitchedOn", kSchemaWithKey, "event-sounds=true", true},
                    SwitchCase{"SwitchedOff", kSchemaWithKey, "event-sounds=false", false}),
    [](const testing::TestParamInfo<SwitchCase>& info) { return info.param.name; });

}  // namespace

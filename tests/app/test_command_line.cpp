// The command line: kelmora [DIRECTORY [MASK]], --help, --version. The table
// reads argument lists in-process; the real program is then run for what only
// it can show: help and version without a settings file or a display, the
// exit code of a usage error, and the fields of the main window filled from
// the arguments (reported by the window driver plugin) while the settings
// file keeps its directory and mask; with --start the search runs at once
// and stores them, as a click on Start does.

#include <gtest/gtest.h>

#include <QProcess>
#include <vector>

#include "command_line.h"
#include "prog_version.h"
#include "temporary_working_directory.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using test_support::SampleIni;
using test_support::TemporaryWorkingDirectory;

QString Help() { return ParseCommandLine({"kelmora", "--help"}, "/").standardOutput; }

struct Case {
    std::vector<QByteArray> argv;  // after the program's name, as bytes
    int exitCode;                  // -1: the program runs
    std::optional<QString> directory;
    std::optional<QString> mask;
    bool start = false;
};

TEST(CommandLine, ArgumentsTable) {
    const std::vector<Case> cases = {
        {{}, -1, std::nullopt, std::nullopt},
        {{"docs"}, -1, "/work dir/docs", std::nullopt},
        {{"/abs/x/../y/", "*.txt"}, -1, "/abs/y", "*.txt"},
        {{"", "a b?.*"}, -1, "/work dir", "a b?.*"},
        // A mask is trimmed as a typed one is; blanks alone are no mask.
        {{"docs", "   "}, -1, "/work dir/docs", ""},
        {{"docs", "\t *.txt  "}, -1, "/work dir/docs", "*.txt"},
        {{"--", "-odd"}, -1, "/work dir/-odd", std::nullopt},
        {{"with blank/caf\xE9"},
         -1,
         QString::fromUtf8("/work dir/with blank/caf\uFFFD"),
         std::nullopt},
        {{"--start"}, -1, std::nullopt, std::nullopt, true},
        {{"-s", "docs", "*.c"}, -1, "/work dir/docs", "*.c", true},
        {{"docs", "--start"}, -1, "/work dir/docs", std::nullopt, true},
        {{"--", "--start"}, -1, "/work dir/--start", std::nullopt},
        {{"a", "b", "c"}, 2, std::nullopt, std::nullopt},
        {{"--bogus"}, 2, std::nullopt, std::nullopt},
        {{"-x", "docs"}, 2, std::nullopt, std::nullopt},
        {{"--help"}, 0, std::nullopt, std::nullopt},
        {{"-h", "docs"}, 0, std::nullopt, std::nullopt},
        {{"--version"}, 0, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kelmora")};
        QByteArray shown;
        for (const QByteArray& argument : c.argv) {
            argv.push_back(const_cast<char*>(argument.constData()));
            shown += argument + ' ';
        }
        const CommandLine line =
            ParseCommandLine(ArgumentsOf(int(argv.size()), argv.data()), "/work dir");
        SCOPED_TRACE(shown.toStdString());
        EXPECT_EQ(line.run, c.exitCode < 0);
        EXPECT_EQ(line.directory, c.directory);
        EXPECT_EQ(line.mask, c.mask);
        EXPECT_EQ(line.start, c.start);
        if (c.exitCode < 0) continue;
        EXPECT_EQ(line.exitCode, c.exitCode);
        if (c.exitCode == 2) {
            EXPECT_TRUE(line.standardOutput.isEmpty());
            const QStringList lines = line.standardError.split('\n');
            EXPECT_TRUE(lines.at(0).startsWith("kelmora: ")) << lines.at(0).toStdString();
            EXPECT_EQ(lines.mid(1).join('\n'), Help());
        } else {
            EXPECT_TRUE(line.standardError.isEmpty());
            EXPECT_EQ(line.standardOutput,
                      c.argv[0] == "--version" ? "Kelmora " + ProgVersionText() + "\n" : Help());
        }
    }
    EXPECT_TRUE(Help().startsWith("Usage: kelmora [--start] [DIRECTORY [MASK]]\n"));
}

// A directory whose name is not UTF-8 keeps its bytes (its text shows
// replacement characters), made absolute and cleaned byte for byte.
TEST(CommandLine, DirectoryKeepsItsBytes) {
    struct BytesCase {
        std::vector<QByteArray> argv;
        QByteArray bytes;
    };
    const std::vector<BytesCase> cases = {
        {{"caf\xE9"}, "/work dir\xFF/caf\xE9"},
        {{"/abs/x\xFE/../y\xFF/", "*.txt"}, "/abs/y\xFF"},
        {{"--", "-\xE9"}, "/work dir\xFF/-\xE9"},
        {{"plain"}, "/work dir\xFF/plain"},
        // A leading U+FEFF and a cut-off sequence at the end: both stay.
        {{"\xEF\xBB\xBF\xE9"}, "/work dir\xFF/\xEF\xBB\xBF\xE9"},
    };
    for (const BytesCase& c : cases) {
        std::vector<char*> argv{const_cast<char*>("kelmora")};
        for (const QByteArray& argument : c.argv)
            argv.push_back(const_cast<char*>(argument.constData()));
        const CommandLine line = ParseCommandLine(int(argv.size()), argv.data(), "/work dir\xFF");
        SCOPED_TRACE(c.argv.back().toStdString());
        EXPECT_EQ(line.directoryBytes, c.bytes);
        EXPECT_EQ(line.directory, QFile::decodeName(c.bytes));
    }
}

struct ProgramRun {
    int exitCode = -1;
    QString out, err;
};

// The real program in `workingDirectory`, with no display at all unless the
// window driver is asked for.
ProgramRun RunKelmora(const QString& workingDirectory, const QStringList& arguments,
                      bool withWindow = false) {
    QProcess process;
    process.setProgram(QStringLiteral(KELMORA_BINARY));
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        env.remove(QLatin1String(name));
    }
    if (withWindow) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KELMORA_DRIVER_PLUGIN_PATH));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kelmorawindowdriver"));
        env.insert(QStringLiteral("KELMORA_DRIVER_FIELDS"), QStringLiteral("1"));
    }
    process.setProcessEnvironment(env);
    process.start();
    ProgramRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit) run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

TEST(CommandLine, HelpAndVersionNeedNoSettingsFileAndNoDisplay) {
    TemporaryWorkingDirectory cwd;
    ProgramRun run = RunKelmora(cwd.Path(), {"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, Help());
    EXPECT_EQ(run.err, "");

    run = RunKelmora(cwd.Path(), {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "Kelmora " + ProgVersionText() + "\n");

    run = RunKelmora(cwd.Path(), {"--bogus"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kelmora: Unknown option 'bogus'.\n" + Help());
    EXPECT_FALSE(QFile::exists(cwd.FilePath("kelmora.ini")));
}

TEST(CommandLine, DirectoryAndMaskFillTheFieldsAndAreNotStoredAtStart) {
    TemporaryWorkingDirectory cwd(SampleIni("/", "*.*", "0"));
    const QByteArray before = cwd.Read("kelmora.ini");
    struct Fields {
        QStringList arguments;
        QString directory, mask;
    };
    for (const Fields& f :
         {Fields{{}, "/", "*.*"}, Fields{{"sub dir"}, cwd.FilePath("sub dir"), "*.*"},
          Fields{{"/nowhere/x", "*.log"}, "/nowhere/x", "*.log"},
          // Qt's own options are the program's arguments here, not Qt's.
          Fields{{"--", "-platform", "bogus"}, cwd.FilePath("-platform"), "bogus"}}) {
        const ProgramRun run = RunKelmora(cwd.Path(), f.arguments, true);
        EXPECT_EQ(run.exitCode, 0) << f.arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, "main 950x500\ndirectory " + f.directory + "\nmask " + f.mask + "\n");
    }
    // Only the version line is rewritten at start.
    const QByteArray after = cwd.Read("kelmora.ini");
    EXPECT_TRUE(after.contains("\r\nAktDir=/\r\nAktMaske=*.*\r\n"));
    EXPECT_EQ(after.size() - after.indexOf("[Verz]"), before.size() - before.indexOf("[Verz]"));
}

// Help and version that cannot be written (a full disk, a closed output)
// end with a failure and say so, instead of ending as if all was well.
TEST(CommandLine, UnwritableOutputEndsWithAFailureAndAMessage) {
    TemporaryWorkingDirectory cwd;
    for (const char* redirect : {">/dev/full", ">&-"}) {
        for (const char* option : {"--help", "--version"}) {
            QProcess shell;
            shell.setWorkingDirectory(cwd.Path());
            shell.start(
                QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("exec \"$0\" %1 %2").arg(option, redirect),
                 QStringLiteral(KELMORA_BINARY)});
            ASSERT_TRUE(shell.waitForFinished(60000));
            const QString err = QString::fromUtf8(shell.readAllStandardError());
            SCOPED_TRACE(std::string(option) + " " + redirect);
            EXPECT_EQ(shell.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(shell.exitCode(), kOutputFailedExitCode);
            EXPECT_TRUE(err.startsWith("kelmora: cannot write the output: ")) << err.toStdString();
        }
    }
}

}  // namespace

TEST(CommandLine, StartSearchesAtOnceAsAClickOnStart) {
    TemporaryWorkingDirectory cwd(SampleIni("/", "*.*", "0"));
    ASSERT_TRUE(cwd.Write("sub dir/found.log", "x"));
    const ProgramRun run = RunKelmora(cwd.Path(), {"--start", "sub dir", "*.log"}, true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, "main 950x500\ndirectory " + cwd.FilePath("sub dir") + "\nmask *.log\n");
    const QByteArray stored = cwd.Read("kelmora.ini");
    EXPECT_TRUE(stored.contains("\r\nAktDir=" + cwd.FilePath("sub dir").toUtf8() +
                                "\r\nAktMaske=*.log\r\n"))
        << stored.toStdString();
}

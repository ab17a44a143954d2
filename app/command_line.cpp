#include "command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>

#include "u_global.h"

namespace {

constexpr int kUsageExitCode = 2;

const char kHelp[] =
    "Usage: kelmora [--start] [DIRECTORY [MASK]]\n"
    "Finds files by name mask in a directory and, if wanted, its subdirectories.\n"
    "\n"
    "  DIRECTORY      the directory to search, in place of the one in the settings\n"
    "                 file (a relative one is taken from the current directory)\n"
    "  MASK           the name mask, such as *.txt, in place of the one in the\n"
    "                 settings file\n"
    "  -s, --start    start the search as soon as the main window is shown, as a\n"
    "                 click on Start would\n"
    "  -h, --help     show this help and end\n"
    "  -v, --version  show the version and end\n"
    "\n"
    "Directory and mask are written to the settings file when a search starts.\n"
    "The settings file kelmora.ini is read from the current directory;\n"
    "kelmora-launcher starts the program with a settings file of the user's own.\n";

CommandLine Ending(int exitCode, const QString& out, const QString& err) {
    CommandLine line;
    line.run = false;
    line.exitCode = exitCode;
    line.standardOutput = out;
    line.standardError = err;
    return line;
}

CommandLine UsageError(const QString& error) {
    return Ending(kUsageExitCode, {},
                  QStringLiteral("kelmora: ") + error + QLatin1Char('\n') + QLatin1String(kHelp));
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const QString& workingDirectory) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption start(QStringList{QStringLiteral("s"), QStringLiteral("start")});
    parser.addOption(start);
    parser.addOption(help);
    parser.addOption(version);
    if (!parser.parse(arguments)) return UsageError(parser.errorText());
    if (parser.isSet(help)) return Ending(0, QLatin1String(kHelp), {});
    if (parser.isSet(version)) {
        return Ending(0, QStringLiteral("Kelmora ") + ProgVersionText() + QLatin1Char('\n'), {});
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 2) {
        return UsageError(QStringLiteral("too many arguments: at most a directory and a mask"));
    }
    CommandLine line;
    if (!positional.isEmpty()) {
        line.directory = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(positional[0]));
    }
    if (positional.size() == 2) line.mask = positional[1];
    line.start = parser.isSet(start);
    return line;
}

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QFile::decodeName(argv[i]);
    return arguments;
}

void ApplyCommandLine(const CommandLine& commandLine) {
    if (commandLine.directory) Einstellungen.AktDir = *commandLine.directory;
    if (commandLine.mask) Einstellungen.AktMaske = *commandLine.mask;
}

/*
 * Turns the arguments into a CommandLine value that holds either what to override in the settings
 * or the texts and exit code to end with. The byte overload decodes argv, leaves the decisions to
 * the text overload, then finds the raw bytes behind the directory that one chose. Parsing touches
 * neither Settings nor the output streams; the caller picks EndWithoutWindow or ApplyCommandLine
 * by `run`.
 */
#include "command_line.h"

#include <QCommandLineParser>
#include <QDir>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_name_text.h"
#include "prog_version.h"
#include "trimmed.h"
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

// The help goes to standard error here, so a caller reading standard output does not take it for a
// result.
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
    // parse() only reports an error, where process() would print and exit by itself. It precedes
    // the help check, so `--help --bogus` is a usage error with code 2.
    if (!parser.parse(arguments)) return UsageError(parser.errorText());
    // Checked before the arguments are counted: `--help a b c` still returns 0, and help wins over
    // version.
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
        // absoluteFilePath leaves an absolute path alone; cleanPath then resolves dots in the
        // text, without the disk: `../b/` from /home/a becomes /home/b.
        line.directory = QDir::cleanPath(QDir(workingDirectory).absoluteFilePath(positional[0]));
    }
    // Trimmed as a typed mask is: blanks alone are no mask.
    if (positional.size() == 2) line.mask = Trimmed(positional[1]);
    line.start = parser.isSet(start);
    return line;
}

CommandLine ParseCommandLine(int argc, char** argv, const QByteArray& workingDirectory) {
    CommandLine line = ParseCommandLine(ArgumentsOf(argc, argv), FileNameText(workingDirectory));
    if (!line.directory) return line;
    // The argument the directory came from, made absolute and cleaned as its
    // text was, byte for byte ("/" and "." are the same byte in every name).
    for (int i = 1; i < argc; ++i) {
        const QByteArray given(argv[i]);
        const QByteArray absolute = given.startsWith('/') ? given : workingDirectory + '/' + given;
        // Latin-1 maps each byte to one character and back, so cleanPath works on the name without
        // loss; UTF-8 decoding would replace invalid bytes.
        const QByteArray bytes = QDir::cleanPath(QString::fromLatin1(absolute)).toLatin1();
        // Options are compared too, but `--start` becomes /home/a/--start and so does not match
        // /home/a/docs. Without a match directoryBytes stays empty.
        if (FileNameText(bytes) == *line.directory) {
            line.directoryBytes = bytes;
            break;
        }
    }
    return line;
}

QStringList ArgumentsOf(int argc, char** argv) {
    QStringList arguments;
    // argv[0] is kept because QCommandLineParser skips the first entry as the program's name.
    for (int i = 0; i < argc; ++i) arguments << FileNameText(argv[i]);
    return arguments;
}

int EndWithoutWindow(const CommandLine& commandLine) {
    std::fputs(commandLine.standardOutput.toLocal8Bit().constData(), stdout);
    // A help or version text that did not arrive (a full disk, a closed
    // output) is a failure the caller must see, as with any command-line tool.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        const int savedErrno = errno;
        std::fprintf(stderr, "kelmora: cannot write the output: %s\n", std::strerror(savedErrno));
        return kOutputFailedExitCode;
    }
    std::fputs(commandLine.standardError.toLocal8Bit().constData(), stderr);
    return commandLine.exitCode;
}

void ApplyCommandLine(const CommandLine& commandLine) {
    if (commandLine.directory) {
        Settings.AktDir = *commandLine.directory;
        // Assigned even when empty, so bytes of another directory never stay beside the new text.
        Settings.StartDirectoryBytes = commandLine.directoryBytes;
    }
    if (commandLine.mask) Settings.AktMaske = *commandLine.mask;
}

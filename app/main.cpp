// The program's entry: read the command line, load the settings, then run the
// splash window, which runs the main window. Without a settings file only its
// message is shown.

#include <QDir>
#include <QFile>
#include <filesystem>
#include <system_error>

#include "command_line.h"
#include "kelmora_application.h"
#include "main_window/u_menu.h"
#include "program_setup.h"
#include "termination_signal.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "u_start.h"

int main(int argc, char** argv) {
    std::error_code savedErrno;
    const std::string workingDirectory = std::filesystem::current_path(savedErrno).native();
    const CommandLine commandLine =
        ParseCommandLine(argc, argv,
                         savedErrno ? QFile::encodeName(QDir::currentPath())
                                    : QByteArray::fromStdString(workingDirectory));
    if (!commandLine.run) return EndWithoutWindow(commandLine);

    // Qt gets the program's name only: every argument is the program's own,
    // and Qt's options (-platform, -reverse, …) would otherwise act even
    // after "--".
    int qtArgc = 1;
    KelmoraApplication app(qtArgc, argv);
    SetUpProgram();

    const TerminationSignal terminationSignal(SearchState.Abbruch);
    IniLesen();
    if (Settings.IniMissing) return terminationSignal.ExitCode(0);
    if (Settings.IniFailed) return terminationSignal.ExitCode(kIniFailedExitCode);
    ApplyCommandLine(commandLine);
    UseQtTranslationOf(Settings.Sprache);

    const auto start = CreateForm<TF_Start>();
    F_Start = start.get();
    start->SetSearchAtOnce(commandLine.start);
    start->Show();
    const int exitCode = KelmoraApplication::exec();
    F_Start = nullptr;
    return terminationSignal.ExitCode(exitCode);
}

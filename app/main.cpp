// The program's entry: load the settings, then run the splash window, which
// runs the main window. Without a settings file only its message is shown.

#include "kelmora_application.h"
#include "program_setup.h"
#include "toolkit.h"
#include "u_global.h"
#include "u_start.h"

int main(int argc, char** argv) {
    KelmoraApplication app(argc, argv);
    ProgrammEinrichten();

    IniLesen();
    if (IniMissing) return 0;
    if (IniFehler) return kIniFehlerExitCode;
    toolkit::SetQtLanguage(Sprache);

    const auto start = CreateForm<TF_Start>();
    F_Start = start.get();
    start->Zeigen();
    const int exitCode = KelmoraApplication::exec();
    F_Start = nullptr;
    return exitCode;
}

/*
 * Ties Qt's event delivery, loop start and quit events to the toolkit's error guard and
 * termination state.
 */
#include "kelmora_application.h"

#include "toolkit.h"
#include "toolkit_internal.h"

KelmoraApplication::KelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool KelmoraApplication::notify(QObject* receiver, QEvent* event) {
    // Stays false if the handler throws, because the assignment below is then skipped.
    bool handled = false;
    toolkit::RunGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

int KelmoraApplication::exec() {
    if (toolkit::Terminated()) return toolkit::TerminateExitCode();
    return QApplication::exec();
}

bool KelmoraApplication::event(QEvent* event) {
    // Noted first, before QApplication acts on the quit.
    if (event->type() == QEvent::Quit) toolkit::internal::NoteQuitRequest();
    return QApplication::event(event);
}

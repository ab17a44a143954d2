#pragma once

// The application object of the program and of the test binaries.
//
// - An exception that escapes an event handler (a slot, a timer, any event
//   not already wrapped in toolkit::RunGuarded) is caught in notify() and
//   reported through toolkit::ShowUnhandledError; the program goes on.
// - A quit request from Qt (last window closed, session end,
//   QCoreApplication::quit) makes toolkit::Terminated() true.
//
// main() runs the loop with `return app.exec();` on a KelmoraApplication:
// this exec() hides QApplication's so that a Terminate() issued before the
// loop starts (e.g. "End program" in the error dialog of a failing FormCreate)
// ends the program with that code instead of being forgotten.

#include <QApplication>

class KelmoraApplication : public QApplication {
    Q_OBJECT
  public:
    KelmoraApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    static int exec();

  protected:
    bool event(QEvent* event) override;
};

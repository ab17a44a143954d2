#include "toolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTranslator>
#include <cmath>
#include <utility>

#include "toolkit_internal.h"

namespace toolkit {
namespace {

bool terminated = false;
int terminateExitCode = 0;
QSize screenSizeOverride;
DialogHook dialogHook;
QString applicationTitle;
// Owned by the application object; replaced at each choice of language.
QPointer<QTranslator> qtTranslator;

// CR LF and LF CR are one break each, a lone CR or LF too; scanning left to
// right keeps "CR LF CR" at two breaks, which chained replacements would not.
QString NormaliseLineBreaks(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n') {
            result.append(c);
            continue;
        }
        const QChar partner = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < text.size() && text.at(i + 1) == partner) ++i;
        result.append(u'\n');
    }
    return result;
}

// The program's title, `icon` and `text` as plain text with its breaks
// normalised: what every box of the program shares.
void SetUpBox(QMessageBox& box, QMessageBox::Icon icon, const QString& text) {
    box.setWindowTitle(applicationTitle);
    box.setIcon(icon);
    box.setTextFormat(Qt::PlainText);
    box.setText(NormaliseLineBreaks(text));
}

void RunDialog(QMessageBox& box, DialogKind kind) {
    if (dialogHook) dialogHook(box, kind);
    internal::RunModal(box);
}

}  // namespace

namespace internal {

void NoteQuitRequest() { terminated = true; }

int RunModal(QDialog& dialog) {
    const QPointer<QWidget> opener = QApplication::activeWindow();
    const int result = dialog.exec();
    if (opener && opener != &dialog && opener->isVisible() &&
        QApplication::activeWindow() != opener) {
        opener->activateWindow();
    }
    return result;
}

}  // namespace internal

void ProcessMessages() { QCoreApplication::processEvents(); }

bool Terminated() { return terminated; }

void Terminate(int exitCode) {
    terminated = true;
    terminateExitCode = exitCode;
    QCoreApplication::exit(exitCode);
}

int TerminateExitCode() { return terminated ? terminateExitCode : 0; }

void SetApplicationTitle(const QString& title) { applicationTitle = title; }

QString ApplicationTitle() { return applicationTitle; }

void SetQtTranslation(const QString& name) {
    if (qtTranslator) {
        QCoreApplication::removeTranslator(qtTranslator);
        delete qtTranslator;
    }
    if (name.isEmpty()) return;
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(name, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(translator);
        qtTranslator = translator;
    } else {
        // Without the system's translations Qt's texts stay English.
        delete translator;
    }
}

void MessageBox(const QString& text) {
    QMessageBox box;
    SetUpBox(box, QMessageBox::NoIcon, text);
    box.setStandardButtons(QMessageBox::Ok);
    RunDialog(box, DialogKind::Message);
}

QSize ScreenSize() {
    if (screenSizeOverride.isValid()) return screenSizeOverride;
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->size() : QSize(0, 0);
}

void SetScreenSizeOverride(QSize size) { screenSizeOverride = size; }

QRect AvailableGeometry() {
    if (screenSizeOverride.isValid()) return QRect(QPoint(0, 0), screenSizeOverride);
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

int RoundHalfEven(double value) {
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below + 1.0;
    if (fraction < 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) == 0.0)) rounded = below;
    return static_cast<int>(rounded);
}

void ShowUnhandledError(const QString& text) {
    QMessageBox box;
    SetUpBox(box, QMessageBox::Critical, text);
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Abort);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("Continue"));
    box.button(QMessageBox::Abort)->setText(QStringLiteral("End program"));
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    RunDialog(box, DialogKind::UnhandledError);
    // While the application is already ending the box returns unanswered;
    // that needs no second Terminate.
    if (box.clickedButton() == box.button(QMessageBox::Abort)) {
        Terminate(kUnhandledErrorExitCode);
    }
}

void RunGuarded(const std::function<void()>& handler) {
    QString error;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // The dialog runs after the catch block so that the exception object is
    // gone before a nested event loop starts.
    ShowUnhandledError(error.isEmpty() ? QStringLiteral("Unknown error") : error);
}

DialogHook SetDialogHook(DialogHook hook) { return std::exchange(dialogHook, std::move(hook)); }

void ResetTerminationForTests() {
    // QCoreApplication::exit() leaves Qt refusing every new event loop until
    // the main loop has run once more; a main loop that ends at once clears it.
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }
    terminated = false;
    terminateExitCode = 0;
}

}  // namespace toolkit

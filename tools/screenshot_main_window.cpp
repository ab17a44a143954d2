// Takes a picture of the main window after a real search, without a display:
//
//   kelmora_screenshot SETTINGS_FILE DIRECTORY MASK OUTPUT.png [context-menu]
//
// It runs in a temporary working directory holding a copy of SETTINGS_FILE,
// searches DIRECTORY for MASK by clicking Start, selects the first result and
// saves the window as drawn; with "context-menu", with the context menu of
// the second result open over it, as a right click opens it.

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <cstdio>

#include "main_window/u_menu.h"
#include "results_list/result_list_box.h"
#include "screenshot_session.h"

namespace {

// Right-clicks the line, as the platform reports it, and returns the menu
// that opened; `at` is where the click was, on the screen.
QMenu* OpenContextMenu(ResultListBox& list, int row, QPoint& at) {
    // Rows are as wide as the scroll width; the click lands on the text.
    at = QPoint(200, list.visualRect(list.model()->index(row, 0)).center().y());
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
    QApplication::sendEvent(list.viewport(), &request);
    QTest::qWait(200);
    at = list.viewport()->mapToGlobal(at);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// The window as drawn with `popup`, a window of its own, drawn over it at
// `at` (on the screen). Offscreen the window may stand outside the virtual screen, where the
// popup cannot follow, so its own place says nothing.
QPixmap WithPopup(QWidget& window, QWidget& popup, QPoint at) {
    QPixmap picture = window.grab();
    QPainter painter(&picture);
    painter.drawPixmap(at - window.mapToGlobal(QPoint(0, 0)), popup.grab());
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    ScreenshotSession session(argc, argv);
    const bool contextMenu = argc == 6 && qstrcmp(argv[5], "context-menu") == 0;
    if (argc != 5 && !contextMenu) {
        std::fprintf(stderr, "usage: %s SETTINGS_FILE DIRECTORY MASK OUTPUT.png [context-menu]\n",
                     argv[0]);
        return 2;
    }
    const QString directory = AbsoluteArgument(argv[2]);
    const QString mask = QString::fromLocal8Bit(argv[3]);
    const QString output = AbsoluteArgument(argv[4]);
    if (!session.ReadSettingsCopy(argv[1]) || !session.ShowMainWindow()) return 1;

    session.MainWindow().StartSearch(QDir::toNativeSeparators(directory), mask);
    TF_Menu& form = session.MainWindow().Form();
    if (form.LB_Ergebnisse->Count() > 1) form.LB_Ergebnisse->SetItemIndex(0);
    form.LB_Ergebnisse->setFocus();
    QTest::qWait(200);

    if (contextMenu) {
        QPoint at;
        QMenu* menu =
            form.LB_Ergebnisse->Count() > 2 ? OpenContextMenu(*form.LB_Ergebnisse, 1, at) : nullptr;
        if (menu == nullptr) {
            std::fprintf(stderr, "no context menu opened\n");
            return 1;
        }
        QDir().mkpath(QFileInfo(output).absolutePath());
        if (!WithPopup(form, *menu, at).save(output, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(output));
            return 1;
        }
        menu->close();
    } else if (!SavePicture(form, output)) {
        return 1;
    }
    std::printf("%s: %d lines\n", argv[4], form.LB_Ergebnisse->Count());
    return 0;
}

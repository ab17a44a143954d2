#pragma once

// The result list's context menu as a user reaches it with the keyboard:
// waiting for the popup, then arrows down to an item and Return.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLatin1String>
#include <QMenu>
#include <QTest>

namespace test_support {

// The popup menu once it is open, or nullptr when none opens within 5 s.
inline QMenu* OpenedPopupMenu() {
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 5000)) {
        return nullptr;
    }
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Arrows down to the menu's item named `name`, then Return.
inline void ChooseByKeys(QMenu* menu, const char* name) {
    auto* item = menu->findChild<QAction*>(QLatin1String(name));
    ASSERT_NE(item, nullptr) << name;
    for (int step = 0; step < menu->actions().size() && menu->activeAction() != item; ++step) {
        QTest::keyClick(menu, Qt::Key_Down);
    }
    ASSERT_EQ(menu->activeAction(), item) << name;
    QTest::keyClick(menu, Qt::Key_Return);
}

}  // namespace test_support

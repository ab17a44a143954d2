// The main window for screen readers and for the keyboard alone: accessible
// names, the tab order, and a whole search driven by keys.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <memory>
#include <vector>

#include "desktop/file_manager.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "results_list/result_list_box.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "widgets/directory_edit.h"
#include "windows/u_hilfe.h"

// Readable QString values in failure messages.
void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace {

using test_support::MainWindowSession;
using test_support::SampleIni;
using test_support::ShownMainWindow;

// Asks Qt for the name a screen reader would get. An object without an accessibility interface
// gives an empty string, the same as one whose name is empty, so the check for unnamed controls
// catches both.
QString AccessibleName(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// The control a focus widget belongs to: the directory field's inner edit
// stands for the field.
QString ControlName(QWidget* focus) {
    // A named placeholder keeps a lost focus readable in a failed comparison, where an empty name
    // could be any widget without an object name.
    if (!focus) return QStringLiteral("(none)");
    // Only the direct parent is looked at. A further widget between the field and its inner edit
    // would make this report the edit's own object name, and the tab order checks would fail.
    if (auto* dirEdit = qobject_cast<TDirectoryEdit*>(focus->parentWidget())) {
        return dirEdit->objectName();
    }
    return focus->objectName();
}

QString Focused() { return ControlName(QApplication::focusWidget()); }

// The target is looked up at each call, so a key goes to whatever the previous key left focused.
// The steps of a test therefore depend on their order.
void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
}

// Ctrl+A selects the old text and the first typed character replaces it. An empty `text` types
// nothing, so the old content would stay, merely selected.
void ReplaceText(const QString& text) {
    Key(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), text);
}

// What one language must show. The strings are UTF-8 literals and are converted with fromUtf8
// before they are compared.
struct Sprachfall {
    const char* languageCode;
    std::vector<std::pair<const char*, const char*>> names;  // control, accessible name
    std::vector<std::vector<const char*>> menus;             // title, then the items
};

class AccessibleNames : public testing::TestWithParam<Sprachfall> {
  protected:
    // A failed ASSERT here keeps the test body from running, so no window is built on settings
    // that were not read.
    void SetUp() override { ASSERT_TRUE(session_.ReadSettings()); }

    // googletest sets the parameter before it constructs the fixture, so GetParam() can already be
    // used in a member initialiser.
    MainWindowSession session_{SampleIni("/tmp", "*.txt", "3000", GetParam().languageCode),
                               QSize(1366, 768)};
};

// "DirEdit.edit" and "DirEdit.button" are not object names; the test resolves them to the two
// parts of the directory field. Menu items stand in display order without separators. The language
// code becomes the test's name suffix, so it has to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Languages, AccessibleNames,
    testing::Values(Sprachfall{"DEU",
                               {{"Edt_Maske", "Suchmaske"},
                                {"DirEdit", "Verzeichnis"},
                                {"DirEdit.edit", "Verzeichnis"},
                                {"DirEdit.button", "Verzeichnis wählen"},
                                {"LB_Ergebnisse", "Gefundene Dateien"},
                                {"Btn_Start", "Start"},
                                {"Btn_Stop", "Stop"},
                                {"ChkB_Rekursiv", "mit Unterverzeichnissen"},
                                {"Btn_ListeDel", "Löschen"},
                                {"Pan_ZahlSize", "Anzahl und Größe"},
                                {"Pan_Zeit", "Suchdauer: 00:00:00"},
                                {"Pan_ZeitText", "Zeitformat: M:S:ZSek"},
                                {"Mem_Vorschau", "Datei-Info"},
                                {"Lbl_Maske", "Suchmaske"}},
                               {{"Datei", "Ende"},
                                {"Ansicht", "Sortieren", "Datei-Info"},
                                {"Hilfe", "Deutsch", "English", "Hilfe", "Über"}}},
                    Sprachfall{"ENG",
                               {{"Edt_Maske", "Search mask"},
                                {"DirEdit", "Directory"},
                                {"DirEdit.edit", "Directory"},
                                {"DirEdit.button", "Choose directory"},
                                {"LB_Ergebnisse", "Files found"},
                                {"Btn_Start", "Start"},
                                {"Btn_Stop", "Stop"},
                                {"ChkB_Rekursiv", "with subdirectories"},
                                {"Btn_ListeDel", "Clear"},
                                {"Pan_ZahlSize", "Count and size"},
                                {"Pan_Zeit", "Search time: 00:00:00"},
                                {"Pan_ZeitText", "Time format: M:S:TSec"},
                                {"Mem_Vorschau", "File info"},
                                {"Lbl_Maske", "Search mask"}},
                               {{"File", "Exit"},
                                {"View", "Sort", "File info"},
                                {"Help", "Deutsch", "English", "Help", "About"}}}),
    [](const testing::TestParamInfo<Sprachfall>& info) { return info.param.languageCode; });

// Goes from the particular to the general: first the exact names in the table, then a sweep for
// controls without a name, then the menus. A new control missing from the table is still caught by
// the sweep if it is left unnamed.
TEST_P(AccessibleNames, EveryControlIsNamedByItsCaptionOrADescription) {
    const auto form = ShownMainWindow();
    for (const auto& [control, expected] : GetParam().names) {
        const QString name = QString::fromLatin1(control);
        QWidget* widget = nullptr;
        if (name == QLatin1String("DirEdit.edit")) {
            widget = form->DirEdit->Edit();
        } else if (name == QLatin1String("DirEdit.button")) {
            widget = form->DirEdit->Button();
        } else {
            // findChild searches all levels below the client area by object name and gives null
            // when nothing matches, so a renamed control stops the test at the ASSERT below.
            widget = form->Client()->findChild<QWidget*>(name);
        }
        ASSERT_NE(widget, nullptr) << control;
        EXPECT_EQ(AccessibleName(widget), QString::fromUtf8(expected)) << control;
    }

    // Nothing a user can reach or read is left without a name.
    const QList<QWidget*> widgets = form->Client()->findChildren<QWidget*>();
    for (QWidget* widget : widgets) {
        // Labels and buttons count even when they take no focus, since they are there to be read.
        // Other widgets without a focus policy, such as plain containers, need no name.
        const bool readable =
            qobject_cast<QLabel*>(widget) || qobject_cast<QAbstractButton*>(widget);
        if (widget->focusPolicy() == Qt::NoFocus && !readable) continue;
        EXPECT_FALSE(AccessibleName(widget).isEmpty())
            << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }

    // Menus and their items carry their captions; separators are skipped.
    const QList<QAction*> topLevel = form->MainMenu()->actions();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(form->MainMenu());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(topLevel.size(), static_cast<qsizetype>(GetParam().menus.size()));
    // Both counts must equal the table's, because the loop uses one index for the action, the
    // accessible child and the expected row: in German, index 1 has to be "Ansicht" in all three.
    ASSERT_EQ(bar->childCount(), static_cast<int>(GetParam().menus.size()));
    for (std::size_t m = 0; m < GetParam().menus.size(); ++m) {
        const auto& expected = GetParam().menus[m];
        QMenu* menu = topLevel[m]->menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(bar->child(static_cast<int>(m))->text(QAccessible::Name),
                  QString::fromUtf8(expected[0]));
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
        ASSERT_NE(items, nullptr);
        QStringList names;
        // Separators are accessible children too, so `i` is a position in the menu and not in
        // `names`.
        for (int i = 0; i < items->childCount(); ++i) {
            QAccessibleInterface* item = items->child(i);
            if (item->role() != QAccessible::Separator) names << item->text(QAccessible::Name);
        }
        QStringList want;
        // Entry 0 is the menu's title, so the items start at 1: {"Ansicht", "Sortieren",
        // "Datei-Info"} leaves the last two. Comparing whole lists also fails on an extra, missing
        // or moved item.
        for (std::size_t i = 1; i < expected.size(); ++i) want << QString::fromUtf8(expected[i]);
        EXPECT_EQ(names, want) << expected[0];
    }
}

// Gives each test a real directory with one file per mask, while the settings start with a
// directory and a mask that fit neither file. A hit can then only come from what the test typed.
class Keyboard : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(searchDir_.isValid());
        Write("notiz.txt", "Erste Zeile\nZweite Zeile\n");
        Write("bild.log", "log\n");
        ASSERT_TRUE(session_.ReadSettings());
        // Replaces the desktop's folder opener with one that records the URL, so Enter in the list
        // launches nothing and the test can check the folder. The earlier opener is kept for
        // TearDown.
        previousOpener_ =
            file_manager::SetFolderOpener([this](const QUrl& folder) { openedFolders_ << folder; });
    }
    // The recording opener captures `this`, so it must be gone before the fixture is destroyed.
    void TearDown() override { file_manager::SetFolderOpener(previousOpener_); }

    // Returns void because ASSERT_TRUE needs that. A failed ASSERT leaves only this function, and
    // the caller carries on. The QFile destructor flushes and closes the file.
    void Write(const char* name, const QByteArray& content) {
        QFile file(searchDir_.filePath(QLatin1String(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QTemporaryDir searchDir_;
    MainWindowSession session_{SampleIni("/nonexistent", "*.zzz"), QSize(1366, 768)};
    file_manager::FolderOpener previousOpener_;
    QList<QUrl> openedFolders_;
};

TEST_F(Keyboard, TabVisitsTheControlsInTheirOrderAndBackTabReturns) {
    const auto form = ShownMainWindow();
    const QStringList order{QStringLiteral("Edt_Maske"),     QStringLiteral("DirEdit"),
                            QStringLiteral("LB_Ergebnisse"), QStringLiteral("Btn_Start"),
                            QStringLiteral("Btn_Stop"),      QStringLiteral("ChkB_Rekursiv"),
                            QStringLiteral("Btn_ListeDel"),  QStringLiteral("Mem_Vorschau")};
    ASSERT_EQ(Focused(), order.front()) << "the first control has the focus when the window opens";

    QStringList forward{Focused()};
    // As many Tabs as there are controls, so the list ends up one longer than `order`: eight
    // presses give nine names, the last being Edt_Maske again. A control that swallowed Tab would
    // show up twice in a row.
    for (int i = 0; i < order.size(); ++i) {
        Key(Qt::Key_Tab);
        forward << Focused();
    }
    EXPECT_EQ(forward, order + QStringList{order.front()});

    QStringList backward{Focused()};
    for (int i = 0; i < order.size(); ++i) {
        // Qt reports Shift+Tab as Key_Backtab with Shift still held, so both are sent. The focus
        // is back on the first control here, and the first press wraps to Mem_Vorschau.
        Key(Qt::Key_Backtab, Qt::ShiftModifier);
        backward << Focused();
    }
    QStringList reversed(order.rbegin(), order.rend());
    EXPECT_EQ(backward, QStringList{order.front()} + reversed);
}

// One continuous session: each step starts from the focus, settings and results the previous one
// left. The ASSERTs on the focus stop the test where later keys would reach the wrong control.
TEST_F(Keyboard, AWholeSearchRunsFromTheKeyboard) {
    const auto form = ShownMainWindow();
    ASSERT_EQ(Focused(), QStringLiteral("Edt_Maske"));

    // Directory typed into its field.
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), QStringLiteral("DirEdit"));
    ReplaceText(searchDir_.path());
    // No Enter and no wait come before this check: typing alone must already have updated the
    // setting.
    EXPECT_EQ(Settings.AktDir, searchDir_.path());

    // Enter in the mask field finishes its editing and leaves the focus there.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ReplaceText(QStringLiteral("*.log"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Settings.AktMaske, QStringLiteral("*.log"));
    EXPECT_EQ(Focused(), QStringLiteral("Edt_Maske"));

    // F5 starts; a mask typed without Enter counts, as with a click on Start.
    ReplaceText(QStringLiteral("*.txt"));
    Key(Qt::Key_F5);
    // Results arrive while qWaitFor runs the event loop. Only notiz.txt matches, yet two lines are
    // awaited, so the list must hold a further line besides the hit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->LB_Ergebnisse->Count() >= 2; }));
    EXPECT_EQ(Settings.AktMaske, QStringLiteral("*.txt"));
    EXPECT_EQ(form->LB_Ergebnisse->Line(0), searchDir_.filePath(QStringLiteral("notiz.txt")));
    EXPECT_EQ(Focused(), QStringLiteral("Btn_Start"));
    // Before a search this name is the bare description; now the panel's text follows it. Only the
    // start is compared, up to the count: 1 means that bild.log was left out.
    EXPECT_TRUE(AccessibleName(form->Pan_ZahlSize)
                    .startsWith(QStringLiteral("Anzahl und Größe: 1 Dateien ")))
        << AccessibleName(form->Pan_ZahlSize).toStdString();

    // The list: arrow keys select and fill the pane, Enter shows the folder.
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(Focused(), QStringLiteral("LB_Ergebnisse"));
    EXPECT_EQ(form->LB_Ergebnisse->ItemIndex(), -1);
    Key(Qt::Key_Down);
    EXPECT_EQ(form->LB_Ergebnisse->ItemIndex(), 0) << "the first Down selects the first line";
    EXPECT_TRUE(form->Mem_Vorschau->toPlainText().contains(QStringLiteral("notiz.txt")));
    Key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !openedFolders_.isEmpty(); }));
    EXPECT_EQ(openedFolders_.size(), 1);
    // The opener gets the folder that holds the file, with a trailing slash, and not the path of
    // the file.
    EXPECT_EQ(openedFolders_.front().toLocalFile(), searchDir_.path() + QLatin1Char('/'));

    // Escape is Stop, and does not close the window.
    SearchState.Abbruch = false;
    Key(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return SearchState.Abbruch; }));
    EXPECT_TRUE(form->isVisible());
    // SearchState is global and outlives this test, so the stop request is cleared for whatever
    // runs next.
    SearchState.Abbruch = false;
}

// Closes the first visible top-level window of class T once it shows, and
// remembers its title.
template <class T>
class CloseWhenShown {
  public:
    // Must be constructed before the key that opens the window: a modal window keeps that key call
    // from returning. The timer still fires in the window's own event loop and closes it, and the
    // test goes on.
    CloseWhenShown() {
        timer_.setInterval(10);
        // The timer is sender and context at once, so the connection ends with it. It is declared
        // after `titles` and thus destroyed first, so the handler cannot touch a destroyed list.
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* wanted = qobject_cast<T*>(window);
                // A closed window is no longer visible, so later ticks skip it and its title is
                // recorded once per showing.
                if (!wanted || !wanted->isVisible()) continue;
                titles << wanted->windowTitle();
                wanted->close();
            }
        });
        timer_.start();
    }
    QStringList titles;

  private:
    QTimer timer_;
};

// The offscreen platform does not hand the activation back when a modal
// window closes; a desktop does.
void Reactivate(QWidget& window) {
    // Without an active window QApplication::focusWidget() is null, and the next Key() would have
    // no control to go to.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST_F(Keyboard, KeysReachTheChooserTheMenusAndTheEnd) {
    const auto form = ShownMainWindow();

    Key(Qt::Key_Tab);
    {
        CloseWhenShown<QFileDialog> chooser;
        Key(Qt::Key_Down, Qt::AltModifier);
        // Read straight after the key: the call has returned, so the chooser has been opened and
        // closed by now. Comparing the whole list also shows that it appeared exactly once.
        EXPECT_EQ(chooser.titles, QStringList{QStringLiteral("Verzeichnis wählen")});
    }
    Reactivate(*form);

    Key(Qt::Key_F10);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return QApplication::activePopupWidget() == form->Men_Datei; }));
    // Escape closes the menu, a second one leaves the menu bar.
    QTest::keyClick(form->Men_Datei, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    Key(Qt::Key_Escape);
    // F10 took the focus from the directory field, and leaving the menu bar must give it back
    // there, not to the first control.
    EXPECT_EQ(Focused(), QStringLiteral("DirEdit"));

    {
        CloseWhenShown<TF_Hilfe> help;
        Key(Qt::Key_F1);
        EXPECT_EQ(help.titles.size(), 1);
    }
    Reactivate(*form);

    Key(Qt::Key_Q, Qt::ControlModifier);
    // The window may close only once the event loop runs, so its disappearance is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }));
}

}  // namespace

// The main window's controls, texts, layout and activation.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <memory>

#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "results_list/result_list_box.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "widgets/directory_edit.h"

namespace {

using test_support::MainWindowSession;
using test_support::SampleIni;
using test_support::ShownMainWindow;
using test_support::TemporaryWorkingDirectory;

// Shared fixture of the tests below. The settings are read before each test body, and the bodies
// then change the globals Settings and SearchState before they make a window, because creation and
// activation take their values from there. A value set after the window is up would be seen at the
// next activation at the earliest.
class MainWindow : public testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no window is built from
    // settings that were not read.
    void SetUp() override { ASSERT_TRUE(session_.ReadSettings()); }

    // The directory and the mask are the texts that CreationTakesTextsAndStateFromTheSettings
    // expects to find in the two fields.
    MainWindowSession session_{SampleIni("/tmp", "*.txt"), QSize(1920, 1081)};
};

// Finds a control by its object name below the client area and returns its place relative to its
// parent. A name that is not found gives a null rectangle, which equals none of the expected
// bounds, so a renamed control fails its comparison instead of crashing the test.
QRect At(const TF_Menu& form, const char* name) {
    const auto* control = form.Client()->findChild<QWidget*>(QLatin1String(name));
    return control ? control->geometry() : QRect();
}

// One client size with the bounds expected at it. A row may leave controls out: the larger sizes
// list mainly those that move or grow, and what is left out is not checked.
struct Layout {
    int width;
    int height;
    // Left, top, width, height of each control.
    std::vector<std::pair<const char*, QRect>> bounds;
};

// MainWindow already derives from testing::Test, so the parameter comes in through
// WithParamInterface. TestWithParam would bring a second Test base.
class MainWindowLayout : public MainWindow, public testing::WithParamInterface<Layout> {};

// 950 and 1050 put both rounded widths on a half: 693.5 and 237.5 go up to
// the even neighbour, 766.5 and 262.5 go down to it.
INSTANTIATE_TEST_SUITE_P(Sizes, MainWindowLayout,
                         testing::Values(Layout{950,
                                                500,
                                                {{"Pan_ZahlSize", {0, 480, 242, 20}},
                                                 {"Pan_ZeitText", {890, 480, 60, 20}},
                                                 {"Pan_Zeit", {836, 480, 55, 20}},
                                                 {"Btn_Start", {5, 8, 75, 25}},
                                                 {"ChkB_Rekursiv", {93, 8, 150, 25}},
                                                 {"Btn_Stop", {5, 43, 75, 25}},
                                                 {"Btn_ListeDel", {93, 43, 75, 25}},
                                                 {"DirEdit", {188, 43, 400, 25}},
                                                 {"Edt_Maske", {215, 76, 373, 25}},
                                                 {"Lbl_Maske", {140, 76, 70, 25}},
                                                 {"LB_Ergebnisse", {5, 109, 694, 363}},
                                                 {"Mem_Vorschau", {704, 109, 238, 363}}}},
                                         Layout{1200,
                                                700,
                                                {{"Pan_ZahlSize", {0, 680, 242, 20}},
                                                 {"Pan_ZeitText", {1140, 680, 60, 20}},
                                                 {"Pan_Zeit", {1086, 680, 55, 20}},
                                                 {"DirEdit", {188, 43, 400, 25}},
                                                 {"LB_Ergebnisse", {5, 109, 876, 563}},
                                                 {"Mem_Vorschau", {886, 109, 300, 563}}}},
                                         Layout{1050,
                                                600,
                                                {{"Pan_ZahlSize", {0, 580, 242, 20}},
                                                 {"LB_Ergebnisse", {5, 109, 766, 463}},
                                                 {"Mem_Vorschau", {776, 109, 262, 463}}}}));

// Traced for 1200 x 700: the list is 0.73 x 1200 = 876 wide, the pane begins 5 after it at 5 + 876
// + 5 = 886 and is 0.25 x 1200 = 300 wide. Both are 700 - 137 = 563 high. The status panels sit at
// 700 - 20 = 680, and the right one starts at 1200 - 60 = 1140. The buttons and fields above the
// list keep their places at each size.
TEST_P(MainWindowLayout, ControlsFollowTheClientSize) {
    const Layout& layout = GetParam();
    auto form = ShownMainWindow();
    form->SetWidth(layout.width);
    form->SetHeight(layout.height);
    // Lets pending resize and layout events run, so that the geometry read below belongs to the
    // new size.
    QApplication::processEvents();
    // Fatal, because the bounds mean nothing at another client size. The width and height set
    // above are therefore those of the client area, not of the frame.
    ASSERT_EQ(form->Client()->size(), QSize(layout.width, layout.height));
    for (const auto& [name, bounds] : layout.bounds) {
        EXPECT_EQ(At(*form, name), bounds) << name;
    }
    EXPECT_EQ(form->LB_Ergebnisse->ScrollWidth(), 2000);
}

// Two short lines are enough for a scroll range, since the range comes from the fixed scroll width
// and not from the longest line.
TEST_F(MainWindow, ListScrollsOverTheScrollWidth) {
    auto form = ShownMainWindow();
    form->LB_Ergebnisse->Add(QStringLiteral("/a"));
    form->LB_Ergebnisse->Add(QStringLiteral(" "));
    QApplication::processEvents();
    // The viewport is measured rather than the list, as a frame and a vertical scroll bar take
    // their share of the list's width. With 690 visible pixels, for example, the maximum would be
    // 2000 - 690 = 1310.
    const int viewport = form->LB_Ergebnisse->viewport()->width();
    EXPECT_EQ(form->LB_Ergebnisse->horizontalScrollBar()->maximum(), 2000 - viewport);
}

TEST_F(MainWindow, ActivationRestoresSizePlaceAndCheckMarks) {
    // Set before the window is shown, because the first activation already computes the top from
    // it.
    Settings.ScreenHeight = 1081;  // (1081 - 500) / 2 = 290.5, a half: 290
    auto form = ShownMainWindow();
    EXPECT_EQ(form->Width(), 950);
    EXPECT_EQ(form->Height(), 500);
    EXPECT_EQ(form->Left(), 950);
    EXPECT_EQ(form->Top(), 290);
    EXPECT_TRUE(form->Men_DateiInfo->isChecked());
    EXPECT_TRUE(form->Men_Deutsch->isChecked());
    EXPECT_FALSE(form->Men_English->isChecked());

    // The user enlarges and moves the window, unchecks Datei-Info, and
    // another window takes the focus for a while.
    form->SetWidth(1200);
    // Each value set here differs from the one activation restores, so the checks at the end
    // cannot pass on leftovers.
    form->SetHeight(700);
    form->SetLeft(10);
    // setChecked emits toggled but not triggered, unlike the trigger() calls that stand for a
    // user's click on the item.
    form->Men_DateiInfo->setChecked(false);
    form->Men_Sort->setChecked(true);
    {
        // The window really has to lose the activation first, otherwise activating it again would
        // bring no new activation event. The block destroys the other window before that.
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    }
    form->activateWindow();
    // Waiting runs the event loop, so the activation has been handled before the size and marks
    // are compared.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    EXPECT_EQ(form->Width(), 950);
    EXPECT_EQ(form->Height(), 500);
    EXPECT_EQ(form->Left(), 950);
    // The list is back at 694 from the 876 of the enlarged window: the controls followed the
    // restored size.
    EXPECT_EQ(At(*form, "LB_Ergebnisse"), QRect(5, 109, 694, 363));
    EXPECT_TRUE(form->Men_DateiInfo->isChecked());
    EXPECT_FALSE(form->Men_Sort->isChecked());
}

// Left 950 put most of the window off a screen narrower than 950 plus its
// width (546 of its 950 pixels on a 1366-pixel laptop screen), and every
// activation put it back there. Where it does not fit, its frame ends at the
// screen's right edge, or starts at its left edge on a screen narrower than it.
// A screen lower than the window (1366 x 768 at twice the scale) put its top,
// menu bar and Start row above the screen; it now starts at the screen's top.
TEST_F(MainWindow, ActivationKeepsTheWholeWindowOnTheScreen) {
    struct Case {
        QSize screen;
        int left;  // -1: the frame ends at the screen's right edge
        int top;   // -1: centred on the screen's height
    };
    // The tops that result are (1080 - 500) / 2 = 290, then 134 and 50. For 384 the same sum gives
    // -58, which is why that case expects 0. A screen 800 or 683 wide is narrower than the
    // window's 950, so the left is 0.
    for (const Case c : {Case{{1920, 1080}, 950, -1}, Case{{1366, 768}, -1, -1},
                         Case{{800, 600}, 0, -1}, Case{{683, 384}, 0, 0}}) {
        // The override and Settings.ScreenHeight describe the same screen and have to agree, and
        // both must be in place before the window is shown.
        toolkit::SetScreenSizeOverride(c.screen);
        Settings.ScreenHeight = c.screen.height();
        auto form = ShownMainWindow();
        // The frame's width depends on the window system, so it is asked of the shown window.
        // Without any frame, the 1366 case would give 1366 - 950 = 416.
        const int expected = c.left >= 0 ? c.left : c.screen.width() - form->FrameWidth();
        EXPECT_EQ(form->Left(), expected) << c.screen.width();
        EXPECT_EQ(form->Top(),
                  c.top >= 0 ? c.top : toolkit::RoundHalfEven((c.screen.height() - 500) * 0.5));
        // The window is only moved to fit; its size stays the same even on a screen smaller than
        // it.
        EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(950, 500));
    }
}

// The code is compared with its case, so "deu" marks neither language. Each case makes a new
// window, which keeps a mark from an earlier case out of the next one.
TEST_F(MainWindow, LanguageMarksFollowTheCode) {
    struct Case {
        const char* languageCode;
        bool german;
        bool english;
    };
    // A code other than the two leaves the marks as they were: unchecked.
    for (const Case c : {Case{"DEU", true, false}, Case{"ENG", false, true},
                         Case{"deu", false, false}, Case{"", false, false}}) {
        Settings.Sprache = QString::fromLatin1(c.languageCode);
        auto form = ShownMainWindow();
        EXPECT_EQ(form->Men_Deutsch->isChecked(), c.german) << c.languageCode;
        EXPECT_EQ(form->Men_English->isChecked(), c.english) << c.languageCode;
    }
}

TEST_F(MainWindow, CreationTakesTextsAndStateFromTheSettings) {
    // The state starts at values opposite to the expected ones, so the checks below show that
    // creation itself resets it.
    SearchState.Abbruch = true;
    SearchState.ListeLoeschen = true;
    SearchState.DateiAnzahl = 7;
    SearchState.GesamtGroesse = 7;
    SearchState.Rekursiv = false;
    // The window is created but not shown, so what is checked here does not depend on activation.
    const auto form = CreateForm<TF_Menu>();

    EXPECT_EQ(form->Caption(), "Kelmora");
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->DirEdit->Text(), "/tmp");
    EXPECT_EQ(form->Edt_Maske->text(), "*.txt");
    EXPECT_TRUE(form->ChkB_Rekursiv->isChecked());
    // Creation sets the check box and the search state together; the two must agree before the
    // first search.
    EXPECT_TRUE(SearchState.Rekursiv);
    EXPECT_FALSE(SearchState.Abbruch);
    EXPECT_FALSE(SearchState.ListeLoeschen);
    EXPECT_EQ(SearchState.DateiAnzahl, 0);
    EXPECT_EQ(SearchState.GesamtGroesse, 0);
    EXPECT_EQ(form->Pan_Zeit->text(), "00:00:00");
    EXPECT_EQ(form->Pan_ZahlSize->text(), "");
    // The word for files is kept in the search state, not in a control, and changes with the
    // language like the captions.
    EXPECT_EQ(SearchState.DateienText, "Dateien");

    EXPECT_EQ(form->Men_Datei->title(), "Datei");
    EXPECT_EQ(form->Men_Ansicht->title(), "Ansicht");
    EXPECT_EQ(form->Men_Ende->text(), "Ende");
    EXPECT_EQ(form->Men_Sort->text(), "Sortieren");
    EXPECT_EQ(form->Men_DateiInfo->text(), "Datei-Info");
    EXPECT_EQ(form->Men_HilfeUeber->title(), "Hilfe");
    EXPECT_EQ(form->Men_Hilfe->text(), "Hilfe");
    EXPECT_EQ(form->Men_Ueber->text(), "Über");
    EXPECT_EQ(form->ChkB_Rekursiv->text(), "mit Unterverzeichnissen");
    EXPECT_EQ(form->Btn_ListeDel->text(), "Löschen");
    EXPECT_EQ(form->Lbl_Maske->text(), "Suchmaske");
    EXPECT_EQ(form->Pan_ZeitText->text(), "M:S:ZSek");
    EXPECT_EQ(form->Btn_Start->text(), "Start");
    EXPECT_EQ(form->Btn_Stop->text(), "Stop");
    EXPECT_EQ(form->Men_Deutsch->text(), "Deutsch");
    EXPECT_EQ(form->Men_English->text(), "English");
    EXPECT_EQ(form->DirEdit->DialogTitle(), "Verzeichnis wählen");

    // The menu bar holds the three menus in order, each item in its place.
    const QList<QAction*> menus = form->MainMenu()->actions();
    // Fatal, because the entries are indexed next.
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus[0]->menu(), form->Men_Datei);
    EXPECT_EQ(menus[1]->menu(), form->Men_Ansicht);
    EXPECT_EQ(menus[2]->menu(), form->Men_HilfeUeber);
    const QList<QAction*> help = form->Men_HilfeUeber->actions();
    // Separators are actions too: four items and two separators make six.
    ASSERT_EQ(help.size(), 6);
    EXPECT_EQ(help[0], form->Men_Deutsch);
    EXPECT_EQ(help[1], form->Men_English);
    EXPECT_TRUE(help[2]->isSeparator());
    EXPECT_EQ(help[3], form->Men_Hilfe);
    EXPECT_TRUE(help[4]->isSeparator());
    EXPECT_EQ(help[5], form->Men_Ueber);
}

TEST_F(MainWindow, EnglishTextsComeFromTheEnglishSection) {
    // This directory takes the place of the fixture's as the working directory, with its own
    // settings in it. IniLesen has to run after it and before the window is created, or the texts
    // would still be German.
    TemporaryWorkingDirectory english(SampleIni("/tmp", "*.txt", "3000", "ENG"));
    IniLesen();
    const auto form = CreateForm<TF_Menu>();
    EXPECT_EQ(form->Men_Datei->title(), "File");
    EXPECT_EQ(form->Men_Ende->text(), "Exit");
    EXPECT_EQ(form->ChkB_Rekursiv->text(), "with subdirectories");
    EXPECT_EQ(form->Pan_ZeitText->text(), "M:S:TSec");
    EXPECT_EQ(SearchState.DateienText, "files");
    // Fixed in both languages.
    EXPECT_EQ(form->Btn_Start->text(), "Start");
    EXPECT_EQ(form->Men_Deutsch->text(), "Deutsch");
}

// The captions of fixed width: none is cut in either language with the
// faces of the machine, and the fit keeps each caption readable.
TEST_F(MainWindow, FixedWidthCaptionsFitInBothLanguages) {
    for (const char* language : {"DEU", "ENG"}) {
        SCOPED_TRACE(language);
        // Made anew in each pass, so that each language is read from its own settings file.
        TemporaryWorkingDirectory cwd(SampleIni("/tmp", "*.txt", "3000", language));
        IniLesen();
        const auto form = ShownMainWindow();
        for (QWidget* control : std::initializer_list<QWidget*>{
                 form->ChkB_Rekursiv, form->Lbl_Maske, form->Pan_ZeitText}) {
            SCOPED_TRACE(control->objectName().toStdString());
            // For these controls the size hint covers the whole caption, so a hint no wider than
            // the control means that nothing is cut.
            EXPECT_LE(control->sizeHint().width(), control->width());
            // A lower limit for the fitted font, as shrinking alone could make a caption of any
            // length fit. A font sized in pixels would fail as well, since pointSizeF then returns
            // -1.
            EXPECT_GE(control->font().pointSizeF(), 7.0);
        }
        // A push button's size hint has a minimum width of its own; the text
        // with the style's margins is what has to fit.
        for (QPushButton* button : {form->Btn_Start, form->Btn_Stop, form->Btn_ListeDel}) {
            SCOPED_TRACE(button->objectName().toStdString());
            // The margin is needed on both sides of the text, so it counts twice below.
            const int margin =
                button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 2 * margin,
                      button->width());
        }
    }
}

TEST_F(MainWindow, TabOrderRunsFromTheMaskField) {
    auto form = ShownMainWindow();
    // The directory field takes part through its inner line edit, which is the widget that gets
    // the focus.
    const std::vector<QWidget*> expected{
        form->Edt_Maske, form->DirEdit->Edit(), form->LB_Ergebnisse, form->Btn_Start,
        form->Btn_Stop,  form->ChkB_Rekursiv,   form->Btn_ListeDel,  form->Mem_Vorschau};
    EXPECT_EQ(QApplication::focusWidget(), form->Edt_Maske);
    // Entry 0 has the focus from the start, so the first Tab must reach entry 1. The key goes to
    // whichever widget has the focus, as a user's would, so one wrong step usually shows in the
    // later ones too.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), expected[i]) << "step " << i;
    }
}

TEST_F(MainWindow, DirectoryFieldHasItsChooserButton) {
    auto form = ShownMainWindow();
    const QToolButton* button = form->DirEdit->Button();
    // Both rectangles are relative to the field, which is 400 wide: the button takes the last 23
    // pixels from 377 on, and the line edit the 377 before it.
    EXPECT_EQ(button->geometry(), QRect(400 - 23, 0, 23, 25));
    EXPECT_EQ(form->DirEdit->Edit()->geometry(), QRect(0, 0, 400 - 23, 25));
}

TEST_F(MainWindow, ChooserStartsAtTheFieldAndLeavesTheWorkingDirectory) {
    TemporaryWorkingDirectory tree;
    // Writing this file also creates start and inner, the directory shown first and the one
    // chosen.
    ASSERT_TRUE(tree.Write(QStringLiteral("start/inner/x"), "x"));
    // The temporary tree became the working directory when it was made. Going back to the
    // session's directory gives the check at the end a known path that differs from the tree.
    QDir::setCurrent(session_.WorkingDirectory().Path());
    auto form = ShownMainWindow();
    form->DirEdit->SetText(tree.FilePath(QStringLiteral("start")));

    QString title;
    QString startDirectory;
    // Starts as true, so the check for false fails if no chooser was ever seen.
    bool hiddenShown = true;
    // The chooser may let events run before it opens (while it checks that its
    // start directory answers): looked for until it is there.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, form.get(), [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        poll.stop();
        title = dialog->windowTitle();
        startDirectory = dialog->directory().absolutePath();
        hiddenShown = dialog->filter().testFlag(QDir::Hidden);
        // Whatever the chooser does to the working directory stays inside it.
        QDir::setCurrent(tree.Path());
        dialog->selectFile(tree.FilePath(QStringLiteral("start/inner")));
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog hides its override
    });
    // Started before RunDialog, which returns only after the chooser has closed: the timer fires
    // in the chooser's own event loop and is what closes it.
    poll.start(10);
    form->DirEdit->RunDialog();

    EXPECT_EQ(title, "Verzeichnis wählen");
    EXPECT_EQ(startDirectory, tree.FilePath(QStringLiteral("start")));
    EXPECT_FALSE(hiddenShown);
    // The handler above moved the working directory to the tree while the chooser was open, so
    // this holds only if RunDialog puts the old one back.
    EXPECT_EQ(QDir::currentPath(), session_.WorkingDirectory().Path());
    EXPECT_EQ(form->DirEdit->Text(), tree.FilePath(QStringLiteral("start/inner")));
    // The choice goes into the settings as well as into the field.
    EXPECT_EQ(Settings.AktDir, tree.FilePath(QStringLiteral("start/inner")));
}

TEST_F(MainWindow, ExitAndTheFrameCloseTheModalWindow) {
    for (const bool byMenu : {true, false}) {
        auto form = CreateForm<TF_Menu>();
        // Queued before ShowModal, which blocks until the window closes. The call runs once the
        // modal loop handles events; if the close did not end that loop, the test would hang there
        // rather than fail.
        QTimer::singleShot(0, form.get(), [&form, byMenu] {
            if (byMenu) {
                form->Men_Ende->trigger();
            } else {
                form->close();
            }
        });
        form->ShowModal();
        EXPECT_FALSE(form->isVisible()) << (byMenu ? "Ende" : "frame");
    }
}

}  // namespace

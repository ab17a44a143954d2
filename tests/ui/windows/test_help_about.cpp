// The help and about windows: the help text per language code, the placement
// on different screens, the about window's boxes, colours and texts, and the
// opening from the main window's menu (fresh window each time, freed after,
// re-centred on every activation, the main window shown after it).

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "id_text.h"
#include "main_window/u_menu.h"
#include "main_window_session.h"
#include "temporary_working_directory.h"
#include "toolkit_routines.h"
#include "u_global.h"
#include "windows/logo_window_look.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

namespace {

using test_support::MainWindowSession;
using test_support::SampleIni;

// Starts the program's state from a settings file on a screen of the given
// size, as the main sequence does.
class Started : public testing::Test {
  protected:
    void Start(QSize screen, const QByteArray& languageCode = "DEU") {
        session_ = std::make_unique<MainWindowSession>(SampleIni("/", "*.*", "3000", languageCode),
                                                       screen);
        ASSERT_TRUE(session_->ReadSettings());
    }

    std::unique_ptr<MainWindowSession> session_;
};

QStringList MemoLines(const TF_Hilfe& form) {
    const QString text = form.Mem_Hilfe->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// --- Help text -------------------------------------------------------------------

struct HelpTextCase {
    const char* languageCode;
    int lines;  // 17 or 0
    const char* first;
    const char* twelfth;
    const char* last;
};

class HelpText : public Started, public testing::WithParamInterface<HelpTextCase> {};

INSTANTIATE_TEST_SUITE_P(
    Codes, HelpText,
    testing::Values(
        HelpTextCase{"DEU", 17,
                     "Das Programm erlaubt die Suche nach Dateien in Verzeichnissen der Wahl.",
                     "Löschen löscht die Liste, ansonsten kann eine erneute Suche gestartet "
                     "werden und die Ergebnisse",
                     "abgeschlossene Suche. Am Ende der Suche erfolgt ein kurzer Signalton."},
        HelpTextCase{"ENG", 17,
                     "The program allows you to search for files in directories of your choice.",
                     "Delete clears the list, otherwise a new search can be started",
                     "that has not yet been completed. At the end of the search there is a "
                     "short signal tone."},
        // The code is compared exactly: other case, blanks or nothing give no text.
        HelpTextCase{"eng", 0, "", "", ""}, HelpTextCase{"Deu", 0, "", "", ""},
        HelpTextCase{"DEU ", 0, "", "", ""}, HelpTextCase{"", 0, "", "", ""}));

TEST_P(HelpText, FollowsTheLanguageCode) {
    const HelpTextCase& c = GetParam();
    Start(QSize(1366, 768));
    Settings.Sprache = QString::fromUtf8(c.languageCode);

    const auto form = CreateForm<TF_Hilfe>();
    const QStringList lines = MemoLines(*form);

    ASSERT_EQ(lines.size(), c.lines);
    EXPECT_EQ(form->Btn_Zurueck->text(), QStringLiteral("Zurück"));
    if (c.lines == 0) return;
    EXPECT_EQ(lines[0], QString::fromUtf8(c.first));
    EXPECT_EQ(lines[11], QString::fromUtf8(c.twelfth));
    EXPECT_EQ(lines[16], QString::fromUtf8(c.last));
    // Separators are one blank each, never empty lines; no other line is blank.
    const std::vector<int> separators = {1, 3, 6, 8, 10, 13};
    for (int i = 0; i < lines.size(); ++i) {
        const bool separator =
            std::find(separators.begin(), separators.end(), i) != separators.end();
        if (separator) {
            EXPECT_EQ(lines[i], QStringLiteral(" ")) << "line " << i + 1;
        } else {
            EXPECT_FALSE(lines[i].trimmed().isEmpty()) << "line " << i + 1;
        }
    }
}

TEST_F(Started, HelpMemoIsReadOnlyWrappedScrollsOnlyWhenTallerAndShowsTheStart) {
    Start(QSize(1366, 768));
    const auto form = CreateForm<TF_Hilfe>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    // Appending scrolls to the end; a wrapped text taller than the memo must
    // still open at its first line.
    EXPECT_EQ(form->Mem_Hilfe->cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
    const QPlainTextEdit& memo = *form->Mem_Hilfe;
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(memo.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(memo.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(memo.font().pixelSize(), 13);
    EXPECT_EQ(memo.font().family(), QFont().family());
}

// --- Placement ---------------------------------------------------------------------

struct Placement {
    QSize screen;
    QPoint help;   // left, top of the 650 x 370 help window
    QPoint about;  // left, top of the 650 x 400 about window
};

// Driven directly on the hidden window: a shown one is moved back onto the
// screen by the offscreen platform, as a window manager may do, which would
// hide what the handler computed. The real activation path is covered by the
// menu tests below.
class WindowPlacement : public Started, public testing::WithParamInterface<Placement> {
  protected:
    template <class T>
    static std::unique_ptr<T> Activated() {
        auto form = CreateForm<T>();
        form->FormActivate();
        return form;
    }
};

// Halves go to the even neighbour: 357.5 and 358.5 both give 358. A screen
// smaller than the window puts it partly off the screen, unclamped.
INSTANTIATE_TEST_SUITE_P(Screens, WindowPlacement,
                         testing::Values(Placement{{1366, 768}, {358, 199}, {358, 184}},
                                         Placement{{1920, 1080}, {635, 355}, {635, 340}},
                                         Placement{{1365, 769}, {358, 200}, {358, 184}},
                                         Placement{{1367, 771}, {358, 200}, {358, 186}},
                                         Placement{{600, 300}, {-25, -35}, {-25, -50}}));

TEST_P(WindowPlacement, HelpWindowIsCentredAtItsFixedSize) {
    Start(GetParam().screen);
    const auto form = Activated<TF_Hilfe>();

    EXPECT_EQ(QPoint(form->Left(), form->Top()), GetParam().help);
    EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(650, 370));
    EXPECT_EQ(form->Btn_Zurueck->geometry(), QRect(560, 330, 75, 25));
    EXPECT_EQ(form->Mem_Hilfe->geometry(), QRect(10, 10, 630, 310));
    EXPECT_EQ(form->Caption(), Settings.IDText[IdText::HelpTitle]);
}

TEST_P(WindowPlacement, AboutWindowIsCentredWithItsBoxes) {
    Start(GetParam().screen);
    const auto form = Activated<TF_Ueber>();

    EXPECT_EQ(QPoint(form->Left(), form->Top()), GetParam().about);
    EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(650, 400));
    const std::vector<std::pair<const QWidget*, QRect>> boxes = {
        {form->Lbl_Titel, {0, 0, 650, 80}},     {form->Lbl_CopyRight, {0, 100, 650, 25}},
        {form->Lbl_Version, {0, 125, 650, 20}}, {form->Lbl_Lizenz, {0, 165, 650, 20}},
        {form->Lbl_Web, {8, 205, 650, 20}},     {form->Lbl_Contact, {8, 230, 150, 20}},
        {form->Img_Logo, {277, 255, 96, 96}},   {form->Btn_Zurueck, {560, 360, 75, 25}},
    };
    for (const auto& [control, box] : boxes) EXPECT_EQ(control->geometry(), box);
    EXPECT_EQ(form->Caption(), Settings.IDText[IdText::About]);
}

// --- About window content ----------------------------------------------------------

TEST_F(Started, AboutWindowShowsTheProgramTextsInBlueOnPaleYellow) {
    Start(QSize(1366, 768));
    const auto form = CreateForm<TF_Ueber>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    EXPECT_EQ(form->Lbl_Titel->text(), QStringLiteral("Kelmora"));
    EXPECT_EQ(form->Lbl_CopyRight->text(), Settings.ProgCopyright);
    EXPECT_FALSE(Settings.ProgVersion.isEmpty());
    EXPECT_EQ(form->Lbl_Version->text(), QStringLiteral("Version: ") + Settings.ProgVersion);
    EXPECT_EQ(form->Lbl_Lizenz->text(), QStringLiteral("Lizenz"));
    EXPECT_EQ(form->Btn_Zurueck->text(), QStringLiteral("Zurück"));
    EXPECT_EQ(form->Caption(), QStringLiteral("Über"));
    // The addresses are placeholders under the domain reserved for examples,
    // each whole within its label.
    EXPECT_TRUE(form->Lbl_Web->text().startsWith(QStringLiteral("https://example.org/")));
    EXPECT_TRUE(form->Lbl_Contact->text().endsWith(QStringLiteral("@example.org")));
    for (const QLabel* address : {form->Lbl_Web, form->Lbl_Contact}) {
        EXPECT_LE(address->fontMetrics().horizontalAdvance(address->text()), address->width())
            << address->text().toStdString();
    }

    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 255, 153));
    struct LabelLook {
        const QLabel* label;
        int pixelHeight;
        Qt::Alignment horizontal;
    };
    const std::vector<LabelLook> looks = {
        {form->Lbl_Titel, 68, Qt::AlignHCenter},   {form->Lbl_CopyRight, 13, Qt::AlignHCenter},
        {form->Lbl_Version, 13, Qt::AlignHCenter}, {form->Lbl_Lizenz, 13, Qt::AlignHCenter},
        {form->Lbl_Web, 13, Qt::AlignLeft},        {form->Lbl_Contact, 13, Qt::AlignLeft},
    };
    for (const LabelLook& look : looks) {
        SCOPED_TRACE(look.label->text().toStdString());
        EXPECT_EQ(look.label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_EQ(look.label->font().pixelSize(), look.pixelHeight);
        EXPECT_EQ(look.label->font().family(), RoundFont(13).family());
        EXPECT_EQ(look.label->alignment() & Qt::AlignHorizontal_Mask, look.horizontal);
        EXPECT_FALSE(look.label->wordWrap());
        EXPECT_FALSE(look.label->autoFillBackground());
        // Plain text: a caption from the settings file is never taken as markup or a link.
        EXPECT_EQ(look.label->textFormat(), Qt::PlainText);
    }
    // The 96 x 95 logo keeps its proportions in the 96 x 96 box.
    EXPECT_EQ(form->Img_Logo->pixmap().size(), QSize(96, 95));
}

TEST_F(Started, AboutWindowLeavesMissingTextsEmpty) {
    Start(QSize(1366, 768));
    Settings.IDText[IdText::About].clear();
    Settings.IDText[IdText::Licence].clear();
    const auto form = CreateForm<TF_Ueber>();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    EXPECT_EQ(form->Lbl_Lizenz->text(), QString());
    EXPECT_EQ(form->Caption(), QString());
}

// --- Opening from the menu ---------------------------------------------------------

// A main window on a 1366 x 768 screen and a way to act on a modal window the
// menu opens while it is open.
class OpenedFromMenu : public Started {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Start(QSize(1366, 768)));
        ASSERT_TRUE(test_support::ShowMainWindow(menu_));
    }

    // Triggers `item`; once the window it opens is active, runs `whileOpen`,
    // which must close it. A window that never becomes active fails the test
    // and is closed all the same, so the modal run cannot hang.
    template <class T>
    void WhileOpen(QAction* item, const QPointer<T>& instance,
                   const std::function<void(T&)>& whileOpen) {
        bool ran = false;
        QTimer::singleShot(0, menu_.get(), [&] {
            const bool active =
                QTest::qWaitFor([&] { return instance && instance->isActiveWindow(); });
            if (!instance) return;
            ran = true;
            if (!active) {
                ADD_FAILURE() << "the window did not become active";
                instance->Close();
                return;
            }
            whileOpen(*instance);
            if (instance && instance->isVisible()) {
                ADD_FAILURE() << "the window was left open";
                instance->Close();
            }
        });
        item->trigger();
        EXPECT_TRUE(ran) << "no window opened";
    }

    // Moves the window away, gives the activation to another window and back,
    // as a switch to another program does.
    static void MoveAndReactivate(TForm& form) {
        form.SetLeft(3);
        form.SetTop(4);
        // isActiveWindow() also holds for a window beside the active one, so
        // the wait is on the application's active window itself.
        QWidget other(&form, Qt::Window);
        other.show();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &other; }));
        other.hide();
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }));
    }

    std::unique_ptr<TF_Menu> menu_;
};

TEST_F(OpenedFromMenu, HelpWindowIsBuiltAnewAndFreedAtEachOpening) {
    std::vector<QPointer<TF_Hilfe>> opened;
    for (const char* languageCode : {"DEU", "ENG"}) {
        Settings.Sprache = QString::fromLatin1(languageCode);
        WhileOpen<TF_Hilfe>(menu_->Men_Hilfe, F_Hilfe, [&](TF_Hilfe& form) {
            opened.emplace_back(&form);
            EXPECT_EQ(MemoLines(form).size(), 17);
            MoveAndReactivate(form);
            EXPECT_EQ(QPoint(form.Left(), form.Top()), QPoint(358, 199));
            QTest::mouseClick(form.Btn_Zurueck, Qt::LeftButton);
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_TRUE(F_Hilfe.isNull());
        EXPECT_TRUE(menu_->isVisible());
    }
    ASSERT_EQ(opened.size(), 2U);
    EXPECT_TRUE(opened[0].isNull());
    EXPECT_TRUE(opened[1].isNull());
}

TEST_F(OpenedFromMenu, AboutWindowClosedByItsTitleBarIsFreed) {
    QPointer<TF_Ueber> opened;
    WhileOpen<TF_Ueber>(menu_->Men_Ueber, F_Ueber, [&](TF_Ueber& form) {
        opened = &form;
        MoveAndReactivate(form);
        EXPECT_EQ(QPoint(form.Left(), form.Top()), QPoint(358, 184));
        EXPECT_EQ(form.Img_Logo->geometry(), QRect(277, 255, 96, 96));
        form.close();  // the title bar's close button
    });
    EXPECT_TRUE(opened.isNull());
    EXPECT_TRUE(F_Ueber.isNull());
    EXPECT_TRUE(menu_->isVisible());
}

TEST_F(OpenedFromMenu, AboutWindowBackButtonClosesIt) {
    WhileOpen<TF_Ueber>(menu_->Men_Ueber, F_Ueber, [&](TF_Ueber& form) {
        QTest::mouseClick(form.Btn_Zurueck, Qt::LeftButton);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(F_Ueber.isNull());
    EXPECT_TRUE(menu_->isVisible());
}

}  // namespace

// The main window's commands pressed while a search runs. The walk lets
// events run each time it enters a directory, so every handler can run in
// the middle of it, a modal window's loop included. Whatever is pressed, the
// search must go on to its normal end: every file found, the separator, the
// status line, and the command's own effect. Stop, Löschen, Start and
// closing the window during a search are covered by test_search_control.

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <memory>

#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "message_box_catcher.h"
#include "results_list/result_list_box.h"
#include "temporary_working_directory.h"
#include "u_global.h"
#include "windows/u_hilfe.h"
#include "windows/u_ueber.h"

namespace {

using test_support::SampleIni;
using test_support::TemporaryWorkingDirectory;

struct Command {
    const char* name;
    // Presses the command on the running search's window.
    std::function<void(TF_Menu&)> press;
    // Its effect, checked once the search has ended.
    std::function<void(TF_Menu&, const TemporaryWorkingDirectory&)> effect;
};

void PrintTo(const Command& c, std::ostream* os) { *os << c.name; }

// Closes the modal window `instance` as soon as it is shown; the flag tells
// whether it was.
template <typename Form>
std::shared_ptr<bool> CloseWhenShown(const QPointer<Form>& instance) {
    auto seen = std::make_shared<bool>(false);
    QTimer::singleShot(0, [&instance, seen] {
        *seen = QTest::qWaitFor([&instance] { return instance && instance->isVisible(); });
        if (instance) instance->Close();
    });
    return seen;
}

void ExpectLanguage(const TemporaryWorkingDirectory& cwd, const char* code) {
    EXPECT_TRUE(cwd.Read(QStringLiteral("kelmora.ini")).contains("Language=" + QByteArray(code)));
    EXPECT_EQ(Settings.Sprache, QString::fromLatin1(code));
}

const Command kCommands[] = {
    {"Sort", [](TF_Menu& menu) { menu.Men_Sort->trigger(); },
     [](TF_Menu& menu, const TemporaryWorkingDirectory&) {
         EXPECT_TRUE(menu.LB_Ergebnisse->Sorted());
         QStringList lines;
         for (int i = 0; i < menu.LB_Ergebnisse->Count(); ++i) {
             lines << menu.LB_Ergebnisse->Line(i);
         }
         QStringList sorted = lines;
         std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
             return a.compare(b, Qt::CaseInsensitive) < 0;
         });
         EXPECT_EQ(lines, sorted);
     }},
    {"DateiInfo", [](TF_Menu& menu) { menu.Men_DateiInfo->trigger(); },
     [](TF_Menu& menu, const TemporaryWorkingDirectory&) {
         EXPECT_FALSE(Settings.DateiInfo);
         EXPECT_FALSE(menu.Mem_Vorschau->isVisible());
     }},
    {"Deutsch", [](TF_Menu& menu) { menu.Men_Deutsch->trigger(); },
     [](TF_Menu&, const TemporaryWorkingDirectory& cwd) { ExpectLanguage(cwd, "DEU"); }},
    {"English", [](TF_Menu& menu) { menu.Men_English->trigger(); },
     [](TF_Menu&, const TemporaryWorkingDirectory& cwd) { ExpectLanguage(cwd, "ENG"); }},
    {"Hilfe",
     [](TF_Menu& menu) {
         const auto seen = CloseWhenShown(F_Hilfe);
         menu.Men_Hilfe->trigger();
         EXPECT_TRUE(*seen);
     },
     [](TF_Menu&, const TemporaryWorkingDirectory&) { EXPECT_TRUE(F_Hilfe.isNull()); }},
    {"Ueber",
     [](TF_Menu& menu) {
         const auto seen = CloseWhenShown(F_Ueber);
         menu.Men_Ueber->trigger();
         EXPECT_TRUE(*seen);
     },
     [](TF_Menu&, const TemporaryWorkingDirectory&) { EXPECT_TRUE(F_Ueber.isNull()); }},
};

class CommandDuringSearch : public test_support::MainWindowTest,
                            public testing::WithParamInterface<Command> {
  protected:
    CommandDuringSearch() : MainWindowTest(SampleIni()) {}

    void SetUp() override {
        // Six directories of one 100-byte file each: the walk lets events run
        // seven times.
        for (int i = 1; i <= 6; ++i) {
            ASSERT_TRUE(cwd_.Write(QStringLiteral("flat/d%1/f.txt").arg(i), QByteArray(100, 'f')));
        }
        Settings.DateiInfo = true;
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Enter(cwd_.FilePath(QStringLiteral("flat")), QStringLiteral("*.txt"));
    }
    void TearDown() override {
        form_.reset();
        Settings.DateiInfo = true;
    }
};

TEST_P(CommandDuringSearch, SearchEndsNormally) {
    const Command& command = GetParam();
    MessageBoxCatcher catcher;
    bool pressed = false;
    bool searching = false;
    // Pressed from inside the walk, once two files have been found.
    QTimer during;
    during.setInterval(0);
    QObject::connect(&during, &QTimer::timeout, &during, [&] {
        if (pressed || SearchState.DateiAnzahl < 2) return;
        pressed = true;
        during.stop();
        searching = form_->SearchRunning();
        command.press(*form_);
    });
    during.start();

    QTest::mouseClick(form_->Btn_Start, Qt::LeftButton);

    EXPECT_TRUE(pressed);
    EXPECT_TRUE(searching) << "pressed after the search had ended";
    EXPECT_FALSE(form_->SearchRunning());
    EXPECT_EQ(form_->LB_Ergebnisse->Count(), 7);
    EXPECT_EQ(form_->Pan_ZahlSize->text(), QStringLiteral("6 Dateien 600 B"));
    EXPECT_TRUE(catcher.ErrorTexts().isEmpty());
    command.effect(*form_, cwd_);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandDuringSearch, testing::ValuesIn(kCommands),
                         [](const auto& info) { return std::string(info.param.name); });

class WindowTeardown : public test_support::MainWindowTest {
  protected:
    WindowTeardown() : MainWindowTest(SampleIni()) {}
};

// Found by UndefinedBehaviorSanitizer: destroying the window while its mask
// field had the focus and unfinished input moved the focus away and ran the
// field's editing-done handler on a window already half destroyed. A window
// being destroyed runs none of its handlers.
TEST_F(WindowTeardown, RunsNoHandler) {
    form_->Edt_Maske->setFocus();
    QTest::keyClicks(form_->Edt_Maske, QStringLiteral("x"));
    const QString before = Settings.AktMaske;

    form_.reset();

    EXPECT_EQ(Settings.AktMaske, before);
}

}  // namespace

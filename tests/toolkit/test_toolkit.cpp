// The toolkit services the windows rely on: the message box as the user sees
// it, the report of unhandled errors, termination, and the small helpers.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QEvent>
#include <QTimer>
#include <stdexcept>

#include "kelmora_application.h"
#include "message_box_catcher.h"
#include "toolkit.h"

namespace {

// The name becomes the suffix of the generated test name, so it must be unique in the table and
// usable as an identifier; given goes into the box and shown is the text expected back.
struct LineBreakCase {
    const char* name;
    QString given;
    QString shown;
};

class MessageBoxLineBreaks : public testing::TestWithParam<LineBreakCase> {};

// Each of the four line ends is one break, also next to each other; a
// replacement done pair by pair would merge "CR LF CR" into one.
TEST_P(MessageBoxLineBreaks, EachLineEndIsOneBreak) {
    MessageBoxCatcher catcher;
    toolkit::MessageBox(GetParam().given);
    EXPECT_EQ(catcher.MessageTexts(), QStringList{GetParam().shown});
}

// A two-character line end is taken as a pair first and what is left counts alone: in "a\n\r\nb"
// LF CR is one break and the remaining LF a second, while "a\r\n\r\nb" gives two breaks, not four.
INSTANTIATE_TEST_SUITE_P(
    Table, MessageBoxLineBreaks,
    testing::Values(LineBreakCase{"Cr", "a\rb", "a\nb"}, LineBreakCase{"Lf", "a\nb", "a\nb"},
                    LineBreakCase{"CrLf", "a\r\nb", "a\nb"},
                    LineBreakCase{"LfCr", "a\n\rb", "a\nb"},
                    LineBreakCase{"CrCr", "a\r\rb", "a\n\nb"},
                    LineBreakCase{"LfLf", "a\n\nb", "a\n\nb"},
                    LineBreakCase{"CrLfCr", "a\r\n\rb", "a\n\nb"},
                    LineBreakCase{"LfCrLf", "a\n\r\nb", "a\n\nb"},
                    LineBreakCase{"CrLfCrLf", "a\r\n\r\nb", "a\n\nb"},
                    LineBreakCase{"Edges", "\ra\r", "\na\n"}, LineBreakCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<LineBreakCase>& info) { return info.param.name; });

TEST(MessageBox, ShowsTitleAsCaptionNoIconOneOkButtonPlainText) {
    MessageBoxCatcher catcher;
    QString shownWhileOpen;
    catcher.SetInspector([&](QMessageBox& box, toolkit::DialogKind) {
        // Read while the box is open. If the inspector never ran or the box was hidden, the string
        // stays empty and the last check of the test fails.
        shownWhileOpen = box.isVisible() ? box.text() : QString();
        EXPECT_TRUE(box.isModal());
    });
    // The text holds markup and an ampersand on purpose: a box that guessed the format would drop
    // the tags and show bold text.
    toolkit::MessageBox(QStringLiteral("<b>not bold</b> & more"));

    ASSERT_EQ(catcher.Boxes().size(), 1U);
    const MessageBoxCatcher::Box& box = catcher.Boxes().front();
    EXPECT_EQ(box.kind, toolkit::DialogKind::Message);
    EXPECT_EQ(box.caption, QStringLiteral("Kelmora"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_FALSE(box.rich);
    EXPECT_EQ(shownWhileOpen, QStringLiteral("<b>not bold</b> & more"));
}

TEST(UnhandledError, GuardedHandlerReportsAndTheProgramContinues) {
    MessageBoxCatcher catcher;
    int stepsDone = 0;
    toolkit::RunGuarded([&] {
        ++stepsDone;
        throw std::runtime_error("Zugriff verweigert");
    });
    // An int carries no message text, so this one is reported as "Unknown error".
    toolkit::RunGuarded([&] { throw 42; });
    toolkit::RunGuarded([&] { ++stepsDone; });

    // One step comes from the first handler, counted before its throw, and one from the third,
    // which runs only if both earlier exceptions stayed inside RunGuarded.
    EXPECT_EQ(stepsDone, 2);
    EXPECT_EQ(catcher.ErrorTexts(),
              (QStringList{QStringLiteral("Zugriff verweigert"), QStringLiteral("Unknown error")}));
    ASSERT_FALSE(catcher.Boxes().empty());
    EXPECT_EQ(catcher.Boxes().front().caption, QStringLiteral("Kelmora"));
    EXPECT_EQ(catcher.Boxes().front().buttons,
              (QStringList{QStringLiteral("Continue"), QStringLiteral("End program")}));
    EXPECT_FALSE(toolkit::Terminated());
}

// Throws for QEvent::User only; other events go on to QObject, so ordinary delivery to the object
// still works.
class ThrowingObject : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) throw std::logic_error("escaped the handler");
        return QObject::event(event);
    }
};

// The backstop: an exception from a handler nobody wrapped (a slot, a timer,
// an event) must reach the dialog instead of tearing down the program.
TEST(UnhandledError, ExceptionEscapingAnEventHandlerIsCaughtByTheApplication) {
    MessageBoxCatcher catcher;
    ThrowingObject object;
    QEvent event(QEvent::User);
    // sendEvent delivers synchronously, so the exception has to be caught below this call;
    // otherwise it would leave the test body here. It is therefore also the first of the two
    // reports.
    QCoreApplication::sendEvent(&object, &event);

    bool slotRan = false;
    QTimer::singleShot(0, &object, [&] {
        slotRan = true;
        throw std::runtime_error("from a timer");
    });
    QCoreApplication::processEvents();

    EXPECT_TRUE(slotRan);
    EXPECT_EQ(catcher.ErrorTexts(),
              (QStringList{QStringLiteral("escaped the handler"), QStringLiteral("from a timer")}));
}

// Termination is state of the whole process and outlives a test. The reset in TearDown also runs
// after a failed assertion, so a later test does not find the program already terminating.
class Termination : public testing::Test {
  protected:
    void TearDown() override { toolkit::ResetTerminationForTests(); }
};

TEST_F(Termination, EndProgramTerminatesWithNonZeroCodeAndEndsTheLoops) {
    MessageBoxCatcher catcher(MessageBoxCatcher::ErrorAnswer::EndProgram);
    int exitCode = -1;
    // Queued, so that the error is raised inside the running main loop and exec has something to
    // end.
    QTimer::singleShot(0, qApp,
                       [] { toolkit::RunGuarded([] { throw std::runtime_error("fatal"); }); });
    exitCode = KelmoraApplication::exec();

    EXPECT_EQ(catcher.ErrorTexts(), QStringList{QStringLiteral("fatal")});
    EXPECT_TRUE(toolkit::Terminated());
    EXPECT_EQ(exitCode, toolkit::kUnhandledErrorExitCode);
    EXPECT_EQ(toolkit::TerminateExitCode(), toolkit::kUnhandledErrorExitCode);
}

// "End program" chosen before the main loop runs (a failing FormCreate of the
// first window) must still end the program instead of being forgotten.
TEST_F(Termination, TerminateBeforeTheMainLoopEndsItAtOnce) {
    toolkit::Terminate(3);
    bool loopRanEvents = false;
    // The timer is bound to this local object. Its callback must never run in this test, and
    // destroying context drops it before a later event loop could write to the dead loopRanEvents.
    QObject context;
    QTimer::singleShot(0, &context, [&] { loopRanEvents = true; });
    EXPECT_EQ(KelmoraApplication::exec(), 3);
    EXPECT_FALSE(loopRanEvents);
}

TEST_F(Termination, QuitRequestFromQtCounts) {
    EXPECT_FALSE(toolkit::Terminated());
    // Queued because Qt ignores a quit request made while no main loop runs.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
    KelmoraApplication::exec();
    EXPECT_TRUE(toolkit::Terminated());
}

TEST_F(Termination, ModalBoxesReturnAtOnceWhileTerminating) {
    MessageBoxCatcher catcher;
    toolkit::Terminate(0);
    toolkit::MessageBox(QStringLiteral("never waits for a user"));
    // The box is still opened and recorded while terminating; only the waiting is skipped.
    EXPECT_EQ(catcher.MessageTexts().size(), 1);
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // Halves are exact in binary, so these are true ties: 357.5 and 358.5 both give 358, and 174.5
    // gives 174 where rounding away from zero would give 175. Values just beside a tie, such as
    // -0.50001, go to the nearest number.
    const std::pair<double, int> cases[] = {
        {357.5, 358}, {358.5, 358}, {0.5, 0},     {1.5, 2},      {2.5, 2},   {-0.5, 0},
        {-1.5, -2},   {-2.5, -2},   {2.4, 2},     {2.6, 3},      {-2.6, -3}, {475.0, 475},
        {174.5, 174}, {175.5, 176}, {0.49999, 0}, {-0.50001, -1}};
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(toolkit::RoundHalfEven(value), expected) << value;
    }
}

TEST(ScreenSize, PrimaryScreenOrTheOverride) {
    const QSize real = toolkit::ScreenSize();
    EXPECT_GT(real.width(), 0);
    EXPECT_GT(real.height(), 0);
    toolkit::SetScreenSizeOverride(QSize(1920, 1080));
    EXPECT_EQ(toolkit::ScreenSize(), QSize(1920, 1080));
    // A default-constructed QSize removes the override, which would otherwise stay in force for
    // later tests.
    toolkit::SetScreenSizeOverride(QSize());
    EXPECT_EQ(toolkit::ScreenSize(), real);
}

TEST(ProcessMessages, RunsQueuedEventsAndReturns) {
    int ran = 0;
    // A zero timer and a queued call are two ways of posting work; a single ProcessMessages has to
    // run both. They capture a local by reference, so they must be done before the test returns.
    QTimer::singleShot(0, qApp, [&] { ++ran; });
    QMetaObject::invokeMethod(
        qApp, [&] { ++ran; }, Qt::QueuedConnection);
    toolkit::ProcessMessages();
    EXPECT_EQ(ran, 2);
}

}  // namespace

// The start sequence: the real program in a temporary working directory, with
// a plugin standing in for the user (tests/app/window_driver), and the splash
// window's own layout in-process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QProcess>
#include <QTimer>

#include "child_process.h"
#include "temporary_working_directory.h"
#include "toolkit.h"
#include "u_global.h"
#include "u_start.h"

namespace {

using test_support::SampleIni;
using test_support::TemporaryWorkingDirectory;

// The defaults describe a run that gave no result. RunKelmora returns them unchanged after a
// timeout, so comparing exitCode with 0, or lines with the expected output, then fails.
struct ProgramRun {
    int exitCode = -1;
    bool normalExit = false;
    QStringList lines;  // what the stand-in user saw, in order
};

// Sets the process up but does not start it, so a caller can still replace the program and its
// arguments, as the test with setpriv does. The environment is a copy of the test's own plus the
// entries that make Qt load the window driver. closeBy reaches the driver through
// KELMORA_DRIVER_CLOSE.
void PrepareKelmora(QProcess& process, const QString& workingDirectory, const QString& closeBy) {
    process.setProgram(QStringLiteral(KELMORA_BINARY));
    process.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform needs no display server, so the tests also run where there is no
    // desktop.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(KELMORA_DRIVER_PLUGIN_PATH));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("kelmorawindowdriver"));
    env.insert(QStringLiteral("KELMORA_DRIVER_CLOSE"), closeBy);
    process.setProcessEnvironment(env);
}

// Blocks until the program has ended. With "menu" or "frame" the driver closes the main window
// itself; "stay" would run into the timeout here.
ProgramRun RunKelmora(const QString& workingDirectory,
                      const QString& closeBy = QStringLiteral("menu")) {
    QProcess process;
    PrepareKelmora(process, workingDirectory, closeBy);
    process.start();
    ProgramRun run;
    // waitForFinished is also false when the program could not be started. The second wait, after
    // kill, collects the ended child before the QProcess is destroyed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.normalExit = process.exitStatus() == QProcess::NormalExit;
    run.exitCode = process.exitCode();
    // The driver ends each line with a line break, so splitting leaves an empty last piece.
    // Skipping empty parts turns "main 950x500\n" into a list of one entry.
    run.lines = QString::fromUtf8(process.readAllStandardOutput())
                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

TEST(ProgramStart, SplashThenMainWindowThenTheEndWithCodeZero) {
    for (const QString& closeBy : {QStringLiteral("menu"), QStringLiteral("frame")}) {
        // The driver looks for new windows every 10 ms, so a splash that vanished sooner could go
        // unreported. The whole list is compared, which also fixes the order of the windows.
        TemporaryWorkingDirectory cwd(SampleIni("/", "*.*", "100"));
        const ProgramRun run = RunKelmora(cwd.Path(), closeBy);
        EXPECT_TRUE(run.normalExit) << closeBy.toStdString();
        EXPECT_EQ(run.exitCode, 0) << closeBy.toStdString();
        // The driver subtracts the menu bar's height from the main window's, so 950x500 is the
        // area below the menu.
        EXPECT_EQ(run.lines, QStringList({"splash 650x350 Kelmora", "main 950x500"}))
            << run.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST(ProgramStart, NoDisplayTimeOpensTheMainWindowWithoutTheSplash) {
    // Zero and a negative time must behave alike: a splash line in the output would make the list
    // longer and fail the comparison.
    for (const char* sc : {"0", "-5"}) {
        TemporaryWorkingDirectory cwd(SampleIni("/", "*.*", sc));
        const ProgramRun run = RunKelmora(cwd.Path());
        EXPECT_EQ(run.exitCode, 0) << sc;
        EXPECT_EQ(run.lines, QStringList({"main 950x500"}))
            << run.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST(ProgramStart, WithoutSettingsFileOnlyTheMessageAndCodeZero) {
    TemporaryWorkingDirectory cwd;
    const ProgramRun run = RunKelmora(cwd.Path());
    EXPECT_TRUE(run.normalExit);
    EXPECT_EQ(run.exitCode, 0);
    // The driver writes a line break inside a message as a backslash and an n, which keeps the
    // message on one line when RunKelmora splits the output. Hence the doubled backslashes here.
    EXPECT_EQ(run.lines, QStringList({"message The file: kelmora.ini is missing!\\n\\n"
                                      "Click to terminate the program."}))
        << run.lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(QDir(cwd.Path()).isEmpty()) << "a file was created";
}

// SIGTERM, SIGINT and SIGHUP used to kill the program where it stood (3 of
// 50 kills during a rewrite left a full copy of the settings file behind).
// They end it through its event loop now: the shell's exit code 128 + the
// signal, the settings file complete and no temporary file beside it.
struct SignalCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold only
    // characters that GoogleTest allows in a name.
    const char* name;
    int signal;
    const char* window;  // the window that is open when the signal comes
};

// GoogleTest finds this through the parameter's namespace and prints the case's name instead of
// its raw bytes.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class SignalWhileRunning : public testing::TestWithParam<SignalCase> {};

TEST_P(SignalWhileRunning, EndsThroughTheEventLoopWithTheShellsCode) {
    const SignalCase& c = GetParam();
    // 600000 keeps the splash open far beyond the 60-second deadline below, so the signal cannot
    // arrive after the main window has replaced it. "0" goes straight to the main window.
    const bool splash = QByteArray(c.window) == "splash";
    TemporaryWorkingDirectory cwd(SampleIni("/", "*.*", splash ? "600000" : "0"));
    QProcess process;
    PrepareKelmora(process, cwd.Path(), QStringLiteral("stay"));
    process.start();
    QByteArray seen;
    const QDeadlineTimer deadline(60000);
    // Output may arrive in pieces, so it is gathered until the window's word and the space after
    // it are there. Each wait gets only the time left, which keeps the whole loop within 60
    // seconds. It also stops if the program ends early.
    while (!seen.contains(QByteArray(c.window) + ' ') &&
           process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
        seen += process.readAllStandardOutput();
    }
    ASSERT_TRUE(seen.contains(QByteArray(c.window) + ' ')) << seen.constData();

    // Sent with kill() because QProcess::terminate() can only send SIGTERM.
    ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), c.signal), 0);
    ASSERT_TRUE(process.waitForFinished(30000));

    // A process killed by the signal itself would count as CrashExit. Ending through the event
    // loop gives a normal exit with, for SIGTERM (15), code 143.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 128 + c.signal);
    // Hidden entries are listed too, so a leftover temporary file whose name starts with a dot is
    // also found.
    EXPECT_EQ(QDir(cwd.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"kelmora.ini"});
    const QByteArray ini = cwd.Read(QStringLiteral("kelmora.ini"));
    EXPECT_TRUE(ini.contains("Version=1.0.0 Build 27 / 64-Bit\r\n")) << ini.constData();
    EXPECT_TRUE(ini.endsWith("ID15=Licence\r\n")) << "the file is not complete";
}

const SignalCase kSignalCases[] = {
    {"TermDuringSplash", SIGTERM, "splash"},
    {"HupDuringSplash", SIGHUP, "splash"},
    {"TermInMainWindow", SIGTERM, "main"},
    {"IntInMainWindow", SIGINT, "main"},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileRunning, testing::ValuesIn(kSignalCases),
                         [](const auto& info) { return std::string(info.param.name); });

// As nobody, a root-owned folder (0755) holding nobody's own kelmora.ini
// (0644): the rewrite at start could make no file beside it, and the program
// ended with "The file kelmora.ini cannot be written: Permission denied". The
// file is written in place instead: the program starts, the file keeps its
// owner and gets the version.
TEST(ProgramStart, OwnSettingsFileInAFolderTheUserCannotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of root's for nobody needs root to make";
    const int reachable = test_support::RunInChild(
        [] {
            // access() answers for the real user id of the calling process, so the question is put
            // in a child and not in the test itself, which runs as root. The plugin folder must be
            // both readable and enterable.
            return ::access(KELMORA_BINARY, X_OK) == 0 &&
                           ::access(KELMORA_DRIVER_PLUGIN_PATH, R_OK | X_OK) == 0
                       ? 0
                       : 1;
        },
        true);
    if (reachable != 0) GTEST_SKIP() << "nobody cannot reach the program in this build folder";
    TemporaryWorkingDirectory cwd(SampleIni("/", "*.*", "0"));
    const QByteArray folder = QFile::encodeName(cwd.Path());
    const QByteArray ini = folder + "/kelmora.ini";
    // Others may enter and read the folder but not create files in it. Only the settings file
    // changes owner below; the folder does not.
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
    ASSERT_EQ(::chown(ini.constData(), test_support::kNobody, test_support::kNobody), 0);
    ASSERT_EQ(::chmod(ini.constData(), 0644), 0);
    QProcess process;
    PrepareKelmora(process, cwd.Path(), QStringLiteral("menu"));
    // Replaces the program that PrepareKelmora set; the real one becomes setpriv's last argument.
    // setpriv changes the ids and then executes it in the same process, so environment, output and
    // exit code pass straight through. Clearing the groups removes root's supplementary groups,
    // which could still grant access.
    process.setProgram(QStringLiteral("setpriv"));
    process.setArguments({QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                          QStringLiteral("--clear-groups"), QStringLiteral(KELMORA_BINARY)});
    process.start();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    EXPECT_EQ(process.readAllStandardOutput().toStdString(), "main 950x500\n");
    EXPECT_TRUE(
        cwd.Read(QStringLiteral("kelmora.ini")).contains("Version=1.0.0 Build 27 / 64-Bit\r\n"));
    struct stat info {};
    ASSERT_EQ(::stat(ini.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, test_support::kNobody);
    EXPECT_EQ(QDir(cwd.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
              QStringList{"kelmora.ini"});
}

// The form takes its texts, position and timer interval from the global Settings when it is
// created. A test must therefore change a field before CreateForm. SetUp runs before each test, so
// values changed by one do not reach the next.
class SplashWindow : public testing::Test {
  protected:
    void SetUp() override {
        Settings.ProgTitel = QStringLiteral("Kelmora");
        Settings.ProgCopyright = QStringLiteral("© Kelmora developers");
        Settings.ProgVersion = QStringLiteral("1.0.0 Build 27 / 64-Bit");
        Settings.SplashZeit = 3000;
        Settings.ScreenWidth = 1366;
        Settings.ScreenHeight = 768;
    }
};

// The position is half of what the screen leaves beside the 650x350 window. Height 769 leaves 419,
// and 209.5 goes to the even 210. A 600x300 screen leaves -50 both ways, so the window starts at
// -25 and is not moved back to 0.
TEST_F(SplashWindow, CentredWithHalvesToEven) {
    struct Case {
        int screenWidth;
        int screenHeight;
        QPoint position;
    };
    // 715 / 2 = 357.5 and 717 / 2 = 358.5 both go to the even 358.
    for (const Case c : {Case{1366, 768, {358, 209}}, Case{1365, 768, {358, 209}},
                         Case{1367, 769, {358, 210}}, Case{600, 300, {-25, -25}}}) {
        Settings.ScreenWidth = c.screenWidth;
        Settings.ScreenHeight = c.screenHeight;
        const auto form = CreateForm<TF_Start>();
        EXPECT_EQ(QPoint(form->Left(), form->Top()), c.position) << c.screenWidth;
        EXPECT_EQ(QSize(form->Width(), form->Height()), QSize(650, 350));
    }
}

TEST_F(SplashWindow, LabelsLogoAndTimerAsDesigned) {
    // Differs from the 3000 of SetUp, so the interval checked at the end can only come from this
    // field.
    Settings.SplashZeit = 1234;
    const auto form = CreateForm<TF_Start>();
    EXPECT_EQ(form->Caption(), "Kelmora");
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(255, 255, 153));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::Tool));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    EXPECT_EQ(form->Lbl_Titel->geometry(), QRect(0, 0, 650, 90));
    EXPECT_EQ(form->Lbl_Titel->text(), "Kelmora");
    EXPECT_EQ(form->Lbl_Titel->font().pixelSize(), 85);
    EXPECT_EQ(form->Lbl_CopyRight->geometry(), QRect(0, 120, 650, 25));
    EXPECT_EQ(form->Lbl_CopyRight->text(), "© Kelmora developers");
    EXPECT_EQ(form->Lbl_CopyRight->font().pixelSize(), 16);
    EXPECT_EQ(form->Lbl_Version->geometry(), QRect(0, 145, 650, 25));
    EXPECT_EQ(form->Lbl_Version->text(), "Version: 1.0.0 Build 27 / 64-Bit");
    EXPECT_EQ(form->Lbl_Version->font().pixelSize(), 13);
    EXPECT_EQ(form->Lbl_Version->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    EXPECT_EQ(form->Img_Logo->geometry(), QRect(280, 200, 96, 96));
    ASSERT_FALSE(form->Img_Logo->pixmap().isNull());
    // The picture is one row shorter than its 96x96 label; scaled contents stretch it to fill the
    // label.
    EXPECT_EQ(form->Img_Logo->pixmap().size(), QSize(96, 95));
    EXPECT_TRUE(form->Img_Logo->hasScaledContents());

    EXPECT_EQ(form->Timer1->interval(), 1234);
    // The timer already runs once the form is created, without the window being shown.
    EXPECT_TRUE(form->Timer1->isActive());
}

}  // namespace

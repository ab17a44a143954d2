// The signal tone's ways: as an event sound on a stand-in sound server (a
// private PulseAudio with a null sink), on the device where no server runs,
// a server that never answers, which must cost no more than the tone, and a
// server whose name never resolves, which must never hold the window.

#include <arpa/inet.h>
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/event_sound_switch.h"
#include "platform/event_tone.h"
#include "tone_ways.h"

namespace {

using Clock = std::chrono::steady_clock;
using event_tone::EventTone;
using event_tone::State;

// Names no device, so that a tone given to the device ends at the bell.
constexpr char kNoDevice[] = "kelmora_no_such_device";

// Sets PULSE_SERVER for one case and puts the old value back.
class ServerAddress {
  public:
    explicit ServerAddress(const QByteArray& address)
        : had_(qEnvironmentVariableIsSet("PULSE_SERVER")), old_(qgetenv("PULSE_SERVER")) {
        qputenv("PULSE_SERVER", address);
    }
    ~ServerAddress() {
        if (had_) {
            qputenv("PULSE_SERVER", old_);
        } else {
            qunsetenv("PULSE_SERVER");
        }
    }

  private:
    bool had_;
    QByteArray old_;
};

// A socket that takes connections (the kernel queues them) and never says a
// word, like a sound server that hangs.
class SilentServer {
  public:
    explicit SilentServer(const QByteArray& path) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (fd_ < 0 || static_cast<std::size_t>(path.size()) >= sizeof(address.sun_path)) return;
        std::memcpy(address.sun_path, path.constData(), static_cast<std::size_t>(path.size()));
        listening_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(fd_, 8) == 0;
    }
    ~SilentServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;
    bool Listening() const { return listening_; }

  private:
    int fd_;
    bool listening_ = false;
};

// A name server that takes every question and never answers.
class SilentNameServer {
  public:
    explicit SilentNameServer(const char* address) : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(53);
        listening_ = fd_ >= 0 && ::inet_pton(AF_INET, address, &where.sin_addr) == 1 &&
                     ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof(where)) == 0;
    }
    ~SilentNameServer() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentNameServer(const SilentNameServer&) = delete;
    SilentNameServer& operator=(const SilentNameServer&) = delete;
    bool Listening() const { return listening_; }

  private:
    int fd_;
    bool listening_ = false;
};

// The longest time the event loop went without serving a timer of 1 ms:
// how long the window would have stood still.
class EventLoopStalls {
  public:
    EventLoopStalls() {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
        clock_.start();
        timer_.start(1);
    }
    qint64 LongestMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

int ThreadCount() {
    return static_cast<int>(
        QDir(QStringLiteral("/proc/self/task"), {}, QDir::NoSort, QDir::Dirs | QDir::NoDotAndDotDot)
            .count());
}

QByteArray ThreadNames() {
    QByteArray names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly)) names += comm.readAll().trimmed() + ' ';
    }
    return names;
}

bool WaitFor(const std::function<bool()>& reached, std::chrono::seconds patience) {
    const auto end = Clock::now() + patience;
    while (!reached()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A PulseAudio of the test's own: no configuration, one null sink, a socket
// in a temporary folder, no cookie needed.
class StandInSoundServer : public testing::Test {
  protected:
    void SetUp() override {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
        if (program.isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("pactl")).isEmpty()) {
            GTEST_SKIP() << "pulseaudio and pactl are needed for a stand-in sound server";
        }
        ASSERT_TRUE(dir_.isValid());
        address_ = "unix:" + QFile::encodeName(dir_.filePath(QStringLiteral("native")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), dir_.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.path());
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.start(program,
                      {QStringLiteral("--daemonize=no"), QStringLiteral("-n"),
                       QStringLiteral("--use-pid-file=no"), QStringLiteral("--exit-idle-time=-1"),
                       QStringLiteral("--log-level=error"),
                       QStringLiteral("--load=module-null-sink sink_name=stand_in"),
                       QStringLiteral("--load=module-native-protocol-unix "
                                      "auth-anonymous=1 socket=") +
                           dir_.filePath(QStringLiteral("native"))});
        ASSERT_TRUE(server_.waitForStarted());
        ASSERT_TRUE(WaitFor([&] { return !Pactl({QStringLiteral("info")}).isEmpty(); },
                            std::chrono::seconds(20)))
            << "the stand-in sound server did not come up";
    }

    void TearDown() override {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished();
    }

    // pactl's output against the stand-in; empty when it failed.
    QByteArray Pactl(const QStringList& arguments) const {
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"),
                    QStringList{QStringLiteral("--server=") + QString::fromLocal8Bit(address_)} +
                        arguments);
        if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0) return {};
        return pactl.readAllStandardOutput();
    }

    QByteArray SinkInputs() const {
        return Pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")});
    }

    QTemporaryDir dir_;
    QByteArray address_;
    QProcess server_;
};

// The server's stream carries the event role, by which the desktop applies
// its volume and mute for system sounds, and who plays it.
TEST_F(StandInSoundServer, ToneIsAnEventStreamOfKelmora) {
    const ServerAddress address(address_);
    {
        EventTone tone(880, 10'000);
        ASSERT_TRUE(WaitFor([&] { return tone.CurrentState() != State::Connecting; },
                            std::chrono::seconds(10)));
        ASSERT_EQ(tone.CurrentState(), State::Playing);
        const QByteArray streams = SinkInputs();
        EXPECT_EQ(streams.count("Sink Input #"), 1) << streams.constData();
        EXPECT_TRUE(streams.contains("media.role = \"event\"")) << streams.constData();
        EXPECT_TRUE(streams.contains("application.name = \"Kelmora\"")) << streams.constData();
        EXPECT_TRUE(streams.contains("s16le 1ch 48000Hz")) << streams.constData();
    }
    // Destroyed in the middle, the tone is cut off and nothing of it stays
    // once its helper, which is not waited for, has ended.
    EXPECT_TRUE(
        WaitFor([&] { return SinkInputs().count("Sink Input #") == 0; }, std::chrono::seconds(10)));
    EXPECT_TRUE(WaitFor([] { return EventTone::StuckHelpers() == 0; }, std::chrono::seconds(10)));
}

TEST_F(StandInSoundServer, ToneIsPlayedToItsEnd) {
    const ServerAddress address(address_);
    EventTone tone(880, 250);
    EXPECT_TRUE(
        WaitFor([&] { return tone.CurrentState() == State::Finished; }, std::chrono::seconds(10)));
}

// Through the signal tone's own routine: the server is the first way, and
// the tone still lasts its time with events running.
TEST_F(StandInSoundServer, SignalToneTakesTheServer) {
    const ServerAddress address(address_);
    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    const auto start = Clock::now();
    EXPECT_EQ(SoundTone(880, 150, kNoDevice), ToneWay::SoundServer);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150));
    EXPECT_TRUE(ran);
}

// The server plays the tone later than the call by the time it takes to
// answer (here it is held for 150 ms): the call returns when the server has
// played the whole tone, not when the tone's time has passed since the call.
TEST_F(StandInSoundServer, SignalToneReturnsWhenTheServerHasPlayedIt) {
    const ServerAddress address(address_);
    const auto server = static_cast<pid_t>(server_.processId());
    ASSERT_EQ(::kill(server, SIGSTOP), 0);
    std::thread resume([server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        ::kill(server, SIGCONT);
    });
    const auto start = Clock::now();
    EXPECT_EQ(SoundTone(880, 250, kNoDevice), ToneWay::SoundServer);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(150 + 250));
    resume.join();
}

// Without a server the device plays the tone, and without a device the bell
// sounds; either way the tone lasts its time.
TEST(ToneWithoutServer, FallsBackToTheDeviceThenTheBell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ServerAddress address("unix:" + QFile::encodeName(dir.filePath(QStringLiteral("none"))));
    const QString recording = dir.filePath(QStringLiteral("tone.raw"));
    const QByteArray recorder = "file:FILE=" + QFile::encodeName(recording) + ",FORMAT=raw";

    auto start = Clock::now();
    const ToneWay way = SoundTone(880, 200, recorder.constData());
    if (way == ToneWay::Bell) GTEST_SKIP() << "ALSA file/null devices unavailable";
    EXPECT_EQ(way, ToneWay::Device);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
    // 200 ms less the moment it took to find no server, 2 bytes a frame.
    EXPECT_GT(QFile(recording).size(), 2 * 48000 * 150 / 1000);

    start = Clock::now();
    EXPECT_EQ(SoundTone(880, 200, kNoDevice), ToneWay::Bell);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
}

// A server that takes the connection and never answers: the tone gives it up
// after its own time, does not turn to the device (which may lead to the same
// server) and returns, and the helper ends at once when asked.
TEST(ToneWithoutServer, ServerThatNeverAnswersCostsOnlyTheTone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray socketPath = QFile::encodeName(dir.filePath(QStringLiteral("silent")));
    const SilentServer silent(socketPath);
    ASSERT_TRUE(silent.Listening());
    const ServerAddress address("unix:" + socketPath);
    const QString recording = dir.filePath(QStringLiteral("tone.raw"));
    const QByteArray recorder = "file:FILE=" + QFile::encodeName(recording) + ",FORMAT=raw";

    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    const auto start = Clock::now();
    EXPECT_EQ(SoundTone(880, 200, recorder.constData()), ToneWay::Bell);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(QFile::exists(recording));

    // The given-up helper ends as soon as it is left, and the next tone
    // tries the server again.
    EXPECT_TRUE(WaitFor([] { return EventTone::StuckHelpers() == 0; }, std::chrono::seconds(5)));
    {
        EventTone tone(880, 60'000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(tone.CurrentState(), State::Connecting);
    }
    EXPECT_TRUE(WaitFor([] { return EventTone::StuckHelpers() == 0; }, std::chrono::seconds(5)));
}

// GNOME's switch for event sounds off (the machine's schema, the settings in
// memory): nothing is played, and the tone lasts its time all the same.
TEST(GnomeSwitch, ToneSwitchedOffIsSilenceOfItsLength) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GSettingsSchema* schema = source == nullptr ? nullptr
                                                : g_settings_schema_source_lookup(
                                                      source, "org.gnome.desktop.sound", TRUE);
    if (schema == nullptr) GTEST_SKIP() << "GNOME's schemas (gsettings-desktop-schemas) are needed";
    g_settings_schema_unref(schema);
    if (qgetenv("GSETTINGS_BACKEND") != "memory") GTEST_SKIP() << "needs GSETTINGS_BACKEND=memory";
    GSettings* settings = g_settings_new("org.gnome.desktop.sound");
    ASSERT_TRUE(g_settings_set_boolean(settings, "event-sounds", FALSE));
    bool ran = false;
    QTimer::singleShot(20, [&] { ran = true; });
    const auto start = Clock::now();
    EXPECT_EQ(SoundTone(880, 250, kNoDevice), ToneWay::SwitchedOff);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(250));
    EXPECT_TRUE(ran);
    g_settings_reset(settings, "event-sounds");
    g_object_unref(settings);
}

// The sound server's name never resolves (its name server never answers).
// The sound library looks names up on a thread of its own and joins it when
// the connection is torn down, after the resolver's timeouts: the window
// went still for that long at every tone. Now the window never waits for the
// helper; the helper that waits on the lookup is left, and no later tone
// tries the server until it has ended. Run by run_with_silent_name_server.sh.
TEST(SilentNameServer, ToneNeverHoldsTheWindowAndOneHelperWaitsAtMost) {
    const char* nameServer = std::getenv("KELMORA_SILENT_NAME_SERVER");
    if (nameServer == nullptr) GTEST_SKIP() << "needs a resolv.conf naming a silent name server";
    const SilentNameServer silent(nameServer);
    ASSERT_TRUE(silent.Listening());
    const ServerAddress address("tcp:sound.kelmora-test.example:4713");
    // GLib starts its own threads at the first look at the desktop's switch.
    event_sound_switch::GnomeEventSoundsOn();
    // A sanitizer starts a thread of its own at the first thread made.
    std::thread([] {}).join();
    const int threadsBefore = ThreadCount();

    const EventLoopStalls stalls;
    for (int tone = 0; tone < 4; ++tone) {
        const auto start = Clock::now();
        EXPECT_EQ(SoundTone(880, 250, kNoDevice), ToneWay::Bell);
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(250 + 100));
    }
    std::printf("longest stall of the event loop over four tones: %lld ms\n",
                static_cast<long long>(stalls.LongestMs()));
    EXPECT_LT(stalls.LongestMs(), 100);
    // The first tone's helper and the library's resolver thread, no more.
    EXPECT_EQ(EventTone::StuckHelpers(), 1);
    EXPECT_LE(ThreadCount() - threadsBefore, 2) << ThreadNames().toStdString();
    // Once the resolver gives up, the helper ends by itself.
    EXPECT_TRUE(WaitFor([] { return EventTone::StuckHelpers() == 0; }, std::chrono::seconds(60)));
}

}  // namespace

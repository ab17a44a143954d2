// The signal tone's ways: as an event sound on a stand-in sound server (a
// private PulseAudio with a null sink), on the device where no server runs,
// and a server that never answers, which must cost no more than the tone.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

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
    // Destroyed in the middle, the tone is cut off and nothing of it stays.
    EXPECT_EQ(SinkInputs().count("Sink Input #"), 0);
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

    {
        EventTone tone(880, 60'000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(tone.CurrentState(), State::Connecting);
    }
}

}  // namespace

// A long search that ends while the main window is in the background asks
// for attention: one notification through a stand-in notification server on
// a private session bus (its default action brings the window back), and on
// X11 the window's urgency request to the window manager. Nothing when the
// window is active or the search was short; without a server, or with one
// that never answers, the window waits for nothing.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QVariantMap>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "desktop/search_attention.h"
#include "main_window/u_menu.h"
#include "main_window_fixture.h"
#include "private_session_bus.h"

void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace {

using namespace std::chrono_literals;

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kObjectPath = QStringLiteral("/org/freedesktop/Notifications");

std::unique_ptr<test_support::PrivateSessionBus> bus;

// One bus for every suite here: the program connects to the session bus once
// and keeps that connection for the whole run.
class SessionBusEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        bus = std::make_unique<test_support::PrivateSessionBus>();
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->Address().toUtf8());
    }
    void TearDown() override { bus.reset(); }
};
const testing::Environment* const kSessionBus =
    testing::AddGlobalTestEnvironment(new SessionBusEnvironment);

// Stands in for the desktop's notification server: records what it is asked
// and answers as a server does, or never answers at all.
class StandInNotificationServer : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Notified {
        QString appName;
        uint replacesId;
        QString appIcon;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };

    explicit StandInNotificationServer(QStringList capabilities, bool answers = true)
        : capabilities_(std::move(capabilities)),
          answers_(answers),
          connection_(QDBusConnection::connectToBus(bus->Address(), QStringLiteral("server"))) {
        registered_ =
            connection_.registerObject(kObjectPath, this, QDBusConnection::ExportAllSlots) &&
            connection_.registerService(kService);
    }
    ~StandInNotificationServer() override {
        connection_.unregisterService(kService);
        connection_.unregisterObject(kObjectPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

    bool Registered() const { return registered_; }

    void Emit(const char* name, const QVariantList& arguments) {
        QDBusMessage signal =
            QDBusMessage::createSignal(kObjectPath, kService, QLatin1String(name));
        signal.setArguments(arguments);
        connection_.send(signal);
    }

    // The id the server gives its first notification; others count on.
    static constexpr uint kFirstId = 41;
    int capabilityQueries = 0;
    QList<Notified> notified;
    QList<uint> closed;

  public Q_SLOTS:
    QStringList GetCapabilities() {
        ++capabilityQueries;
        if (!answers_) setDelayedReply(true);
        return capabilities_;
    }
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
                const QString& summary, const QString& body, const QStringList& actions,
                const QVariantMap& hints, int expireTimeout) {
        notified << Notified{appName, replacesId, appIcon, summary,
                             body,    actions,    hints,   expireTimeout};
        return kFirstId + uint(notified.size()) - 1;
    }
    void CloseNotification(uint id) { closed << id; }

  private:
    const QStringList capabilities_;
    const bool answers_;
    QDBusConnection connection_;
    bool registered_ = false;
};

class SearchAttention : public test_support::MainWindowTest {
  protected:
    explicit SearchAttention(const QByteArray& languageCode = "ENG")
        : MainWindowTest(test_support::SampleIni("", "", "3000", languageCode)) {}

    void SetUp() override {
        ASSERT_FALSE(bus->Address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
        OpenWindow();
    }
    void TearDown() override {
        form_.reset();
        search_attention::SetLongSearch(search_attention::kLongSearch);
    }

    // Another window takes the activation, as when the user switches away.
    void SwitchAway() {
        other_.setWindowTitle(QStringLiteral("another program"));
        other_.show();
        other_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other_));
        ASSERT_FALSE(Form().isActiveWindow());
    }

    // `count` files of 1000 bytes in `folder`, searched; the search counts as
    // long, or as short.
    void Search(const QString& folder, int count, bool longSearch = true) {
        for (int n = 0; n < count; ++n) {
            ASSERT_TRUE(
                cwd_.Write(folder + QStringLiteral("/f%1.txt").arg(n), QByteArray(1000, 'x')));
        }
        search_attention::SetLongSearch(longSearch ? 0ms : std::chrono::milliseconds(1h));
        StartSearch(cwd_.FilePath(folder), QStringLiteral("*.txt"));
    }

    // What the posting keeps while it waits for the server, if anything.
    QObject* Posting() const {
        return Form().findChild<QObject*>(QStringLiteral("desktopNotification"));
    }

    QWidget other_;
};

struct NotifyCase {
    const char* name;
    QByteArray languageCode;
    int files;
    QStringList capabilities;
    QString summary;
    QString body;  // %1 the searched folder as the server gets it
    QString actionLabel;
};

void PrintTo(const NotifyCase& c, std::ostream* out) { *out << c.name; }

class Notifies : public SearchAttention, public testing::WithParamInterface<NotifyCase> {
  protected:
    Notifies() : SearchAttention(GetParam().languageCode) {}
};

// A folder name with the characters markup reads: escaped for a server that
// reads markup in the body, as it is for one that does not.
const QString kFolder = QStringLiteral("R&D <x>");

TEST_P(Notifies, OnceWithCountSizeAndFolderAndItsActionBringsTheWindowBack) {
    const NotifyCase& c = GetParam();
    StandInNotificationServer server(c.capabilities);
    ASSERT_TRUE(server.Registered());
    SwitchAway();
    Search(kFolder, c.files);

    ASSERT_TRUE(QTest::qWaitFor([&server] { return !server.notified.isEmpty(); }, 10000));
    const StandInNotificationServer::Notified& n = server.notified.at(0);
    const QString folder = cwd_.FilePath(kFolder);
    EXPECT_EQ(n.appName, "Kelmora");
    EXPECT_EQ(n.replacesId, 0u);
    EXPECT_EQ(n.appIcon, "org.example.Kelmora");
    EXPECT_EQ(n.summary, c.summary);
    EXPECT_EQ(n.body, c.body.arg(c.capabilities.contains(QStringLiteral("body-markup"))
                                     ? folder.toHtmlEscaped()
                                     : folder));
    EXPECT_EQ(n.actions, QStringList({QStringLiteral("default"), c.actionLabel}));
    EXPECT_EQ(n.hints.value(QStringLiteral("desktop-entry")).toString(), "org.example.Kelmora");
    EXPECT_EQ(n.expireTimeout, -1);
    const uint id = StandInNotificationServer::kFirstId;

    // Another program's notification, and another action of ours, leave
    // the window where it is.
    server.Emit("ActionInvoked", {id + 1, QStringLiteral("default")});
    server.Emit("ActionInvoked", {id, QStringLiteral("other")});
    QTest::qWait(300);
    EXPECT_TRUE(other_.isActiveWindow());
    EXPECT_TRUE(server.closed.isEmpty());

    Form().showMinimized();
    server.Emit("ActionInvoked", {id, QStringLiteral("default")});
    EXPECT_TRUE(QTest::qWaitForWindowActive(&Form()));
    EXPECT_FALSE(Form().isMinimized());
    ASSERT_TRUE(QTest::qWaitFor([&server] { return !server.closed.isEmpty(); }, 10000));
    EXPECT_EQ(server.closed, QList<uint>{id});
    EXPECT_EQ(server.notified.size(), 1);
    EXPECT_EQ(Posting(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, Notifies,
                         testing::Values(NotifyCase{"EnglishPlainBody",
                                                    "ENG",
                                                    3,
                                                    {"actions", "body"},
                                                    "Search finished",
                                                    "3 files, 2.93 KB, in %1",
                                                    "Show"},
                                         NotifyCase{"GermanOneFileMarkupBody",
                                                    "DEU",
                                                    1,
                                                    {"actions", "body", "body-markup"},
                                                    "Suche beendet",
                                                    "1 Datei, 1000 B, in %1",
                                                    "Anzeigen"}),
                         [](const testing::TestParamInfo<NotifyCase>& info) {
                             return std::string(info.param.name);
                         });

// Nothing is asked of the server while the window is active, nor after a
// short search.
TEST_F(SearchAttention, NothingWhenTheWindowIsActiveOrTheSearchShort) {
    StandInNotificationServer server({QStringLiteral("actions"), QStringLiteral("body")});
    ASSERT_TRUE(server.Registered());
    Search(QStringLiteral("active"), 2);
    SwitchAway();
    Search(QStringLiteral("short"), 2, false);
    QTest::qWait(500);
    EXPECT_EQ(server.capabilityQueries, 0);
    EXPECT_TRUE(server.notified.isEmpty());
    EXPECT_EQ(Posting(), nullptr);
}

// No server on the bus: the error reply ends the posting, and nothing stays.
TEST_F(SearchAttention, WithoutServerNothingIsPostedOrKept) {
    SwitchAway();
    Search(QStringLiteral("none"), 1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return Posting() == nullptr; }, 10000));
}

// A server that takes the call and never answers: the search has ended and
// the window goes on while the call is still open, and the window's end
// takes the open call with it.
TEST_F(SearchAttention, ServerThatNeverAnswersHoldsNothing) {
    StandInNotificationServer server({QStringLiteral("actions")}, false);
    ASSERT_TRUE(server.Registered());
    SwitchAway();
    Search(QStringLiteral("silent"), 1);
    EXPECT_FALSE(Form().SearchRunning());
    ASSERT_TRUE(QTest::qWaitFor([&server] { return server.capabilityQueries == 1; }, 10000));
    const QPointer<QObject> posting = Posting();
    EXPECT_NE(posting, nullptr);
    form_.reset();
    EXPECT_EQ(posting, nullptr);
    EXPECT_TRUE(server.notified.isEmpty());
}

// What a window manager receives on X11. Qt asks for attention with a
// _NET_WM_STATE message to the root window (adding
// _NET_WM_STATE_DEMANDS_ATTENTION), which task bars show, and takes it back
// once the window is active again; this test reads those messages as a
// window manager does. Runs under tests/run_on_xvfb.sh.
class OnX11 : public SearchAttention {
  protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            GTEST_SKIP() << "needs the X11 platform: run it through tests/run_on_xvfb.sh";
        }
        x_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(x_), 0);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x_, root, XCB_CW_EVENT_MASK, &mask);
        state_ = Atom("_NET_WM_STATE");
        demandsAttention_ = Atom("_NET_WM_STATE_DEMANDS_ATTENTION");
        ASSERT_FALSE(bus->Address().isEmpty()) << "dbus-daemon did not start";
        ASSERT_TRUE(ReadSettings());
        CreateWindow();
        // No window manager hands out the activation; the window asks for it.
        Form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    }
    void TearDown() override {
        SearchAttention::TearDown();
        if (x_ != nullptr) xcb_disconnect(x_);
    }

    xcb_atom_t Atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            x_, xcb_intern_atom(x_, 0, uint16_t(strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        free(reply);
        return atom;
    }

    // Waits for a request of `window` to add (true) or remove (false) the
    // attention state; false when none came in time.
    bool AttentionRequest(xcb_window_t window, bool add) {
        return QTest::qWaitFor(
            [&] {
                while (xcb_generic_event_t* event = xcb_poll_for_event(x_)) {
                    const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, free);
                    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) continue;
                    const auto* message = reinterpret_cast<xcb_client_message_event_t*>(event);
                    if (message->window == window && message->type == state_ &&
                        message->data.data32[0] == (add ? 1u : 0u) &&
                        message->data.data32[1] == demandsAttention_) {
                        return true;
                    }
                }
                return false;
            },
            10000);
    }

    xcb_connection_t* x_ = nullptr;
    xcb_atom_t state_ = XCB_ATOM_NONE;
    xcb_atom_t demandsAttention_ = XCB_ATOM_NONE;
};

TEST_F(OnX11, LongSearchInTheBackgroundAsksForAttentionUntilTheWindowIsActive) {
    const auto window = xcb_window_t(Form().winId());
    SwitchAway();
    Search(QStringLiteral("x11"), 1);
    EXPECT_TRUE(AttentionRequest(window, true));
    Form().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Form()));
    EXPECT_TRUE(AttentionRequest(window, false));
}

}  // namespace

#include "test_search_attention.moc"

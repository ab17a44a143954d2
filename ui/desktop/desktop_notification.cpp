// The freedesktop.org notification protocol: GetCapabilities, then Notify,
// then the server's ActionInvoked and NotificationClosed for that
// notification's id. The capabilities are asked for first because a server
// that reads markup in the body would take a folder named "a<b" or "R&D" as
// markup; the error reply to that first call is also how a missing server
// shows.

#include "desktop/desktop_notification.h"

#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>
#include <utility>

namespace desktop_notification {
namespace {

constexpr char kService[] = "org.freedesktop.Notifications";
constexpr char kPath[] = "/org/freedesktop/Notifications";
constexpr char kDefaultAction[] = "default";

// The server's signals. Built without a service name, which matches any
// sender: with a name Qt would ask the bus at once, and wait, who owns it.
// The notification's id tells ours from other programs' notifications.
class ServerSignals : public QDBusAbstractInterface {
    Q_OBJECT
  public:
    ServerSignals(const QDBusConnection& bus, QObject* parent)
        : QDBusAbstractInterface(QString(), QString::fromLatin1(kPath), kService, bus, parent) {}

  Q_SIGNALS:
    void ActionInvoked(uint id, const QString& actionKey);
    void NotificationClosed(uint id, uint reason);
};

// One notification, from the first call until the server closes it, the
// user invokes it, a call fails or the owner goes; it then frees itself.
class Posting : public QObject {
  public:
    Posting(Notification notification, QObject* owner, std::function<void()> activated)
        : QObject(owner),
          bus_(QDBusConnection::sessionBus()),
          notification_(std::move(notification)),
          activated_(std::move(activated)) {
        setObjectName(QStringLiteral("desktopNotification"));
    }

    void Start() {
        Await(Method("GetCapabilities"), [this](const QDBusMessage& reply) {
            Notify(reply.arguments().value(0).toStringList());
        });
    }

  private:
    static QDBusMessage Method(const char* name) {
        return QDBusMessage::createMethodCall(
            QString::fromLatin1(kService), QString::fromLatin1(kPath),
            QString::fromLatin1(kService), QString::fromLatin1(name));
    }

    // Sends `call`; `answered` gets the reply. An error or no reply in time
    // ends the posting.
    template <typename Answered>
    void Await(const QDBusMessage& call, Answered answered) {
        auto* watcher =
            new QDBusPendingCallWatcher(bus_.asyncCall(call, kReplyTimeoutMilliseconds), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this, answered](QDBusPendingCallWatcher* finished) {
                    finished->deleteLater();
                    if (finished->isError()) {
                        deleteLater();
                        return;
                    }
                    answered(finished->reply());
                });
    }

    void Notify(const QStringList& capabilities) {
        // Listening before the notification exists, so no action is missed.
        auto* server = new ServerSignals(bus_, this);
        connect(server, &ServerSignals::ActionInvoked, this, &Posting::OnActionInvoked);
        connect(server, &ServerSignals::NotificationClosed, this, [this](uint id, uint) {
            if (id == id_) deleteLater();
        });

        const bool markup = capabilities.contains(QLatin1String("body-markup"));
        QDBusMessage notify = Method("Notify");
        notify << QStringLiteral("Kelmora") << 0u << QString::fromLatin1(kAppId)
               << notification_.summary
               << (markup ? notification_.body.toHtmlEscaped() : notification_.body)
               << QStringList{QString::fromLatin1(kDefaultAction), notification_.actionLabel}
               << QVariantMap{{QStringLiteral("desktop-entry"), QString::fromLatin1(kAppId)}} << -1;
        Await(notify,
              [this](const QDBusMessage& reply) { id_ = reply.arguments().value(0).toUInt(); });
    }

    void OnActionInvoked(uint id, const QString& actionKey) {
        if (id_ == 0 || id != id_ || actionKey != QLatin1String(kDefaultAction)) return;
        // Servers differ in whether an invoked notification stays; it has
        // done its work. Nothing waits for the reply.
        QDBusMessage close = Method("CloseNotification");
        close << id_;
        bus_.send(close);
        deleteLater();
        activated_();
    }

    QDBusConnection bus_;
    const Notification notification_;
    const std::function<void()> activated_;
    uint id_ = 0;  // the server's id for the notification, once it has answered
};

}  // namespace

void Post(const Notification& notification, QObject* owner, std::function<void()> activated) {
    if (!QDBusConnection::sessionBus().isConnected()) return;
    (new Posting(notification, owner, std::move(activated)))->Start();
}

}  // namespace desktop_notification

#include "desktop_notification.moc"

#pragma once

// Posts a notification through the desktop's notification server
// (org.freedesktop.Notifications on the session bus) without ever waiting
// for it: every call is asynchronous and given up after a while, so a server
// that is missing or never answers only means that nothing is shown.

#include <QString>
#include <functional>

class QObject;

namespace desktop_notification {

// How long a call to the server may stay unanswered; then the notification
// is given up and what was kept for it is freed.
inline constexpr int kReplyTimeoutMilliseconds = 10000;

// The program's icon and desktop entry, as the desktop knows them.
inline constexpr char kAppId[] = "org.example.Kelmora";

struct Notification {
    QString summary;
    QString body;         // plain text; escaped where the server reads markup
    QString actionLabel;  // the default action's label, where a server shows one
};

// Returns at once. `activated` runs on the user-interface thread when the
// user invokes the notification's default action, which then closes it.
// What the posting keeps is a child of `owner`: nothing runs after `owner`
// is gone. Without a session bus nothing happens.
void Post(const Notification& notification, QObject* owner, std::function<void()> activated);

}  // namespace desktop_notification

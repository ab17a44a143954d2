// Qt on X11 hands the window manager the application's name as the title of
// a window whose own title is empty (_NET_WM_NAME; WM_NAME stays empty), so
// an untitled window would read "kelmora" in its title bar and task list.

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "toolkit_internal.h"

namespace toolkit::internal {
namespace {

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

void KeepEmptyTitleEmpty(QWidget& window) {
    if (!window.windowTitle().isEmpty() || window.internalWinId() == 0) return;
    // The offscreen platform may offer the interface too, without a server.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) return;
    // Interned once per run: the atoms of a connection never change.
    static const xcb_atom_t netWmName = Atom(connection, "_NET_WM_NAME");
    static const xcb_atom_t utf8String = Atom(connection, "UTF8_STRING");
    if (netWmName == XCB_ATOM_NONE || utf8String == XCB_ATOM_NONE) return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.internalWinId()), netWmName, utf8String, 8,
                        0, nullptr);
    xcb_flush(connection);
}

}  // namespace toolkit::internal

/*
 * Looks up one on/off setting in the property an X11 settings manager keeps on its window, and
 * gives nothing as soon as a step fails. XSettingsEventSounds goes from atom names to the
 * selection's owner to the property's bytes, later requests using the atoms and window from
 * earlier answers. Await collects the answers while events run, and one deadline covers the whole
 * chain. The bytes then go to EventSoundsInXSettings, which walks them with a Reader and needs no
 * X connection.
 */
#include "xsettings_event_sounds.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <QGuiApplication>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "toolkit.h"
#include "toolkit_routines.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kEventSounds = "Net/EnableEventSounds";
// The settings rarely fill more than a few KiB; this is far beyond.
constexpr std::uint32_t kLongestProperty = 1 << 20;  // in 32-bit units

// xcb allocates replies with malloc, so they must go back through free, not delete.
struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, Free>;

// The reply to `sequence`, collected while events run: Qt's own reader
// thread files the X server's answers, this side only looks whether it has.
template <typename Reply>
ReplyPtr<Reply> Await(xcb_connection_t* connection, unsigned sequence, Clock::time_point giveUpAt) {
    // Requests may still sit in xcb's output buffer; unsent, they would leave the loop polling
    // until the deadline.
    xcb_flush(connection);
    for (;;) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        // Nonzero means the request is settled. After an error `reply` stays null, so the caller
        // gets an empty pointer, just as after a timeout.
        if (xcb_poll_for_reply(connection, sequence, &reply, &error) != 0) {
            std::free(error);
            return ReplyPtr<Reply>(static_cast<Reply*>(reply));
        }
        // Checked after the poll, so an answer that is already here counts even when the deadline
        // has passed.
        if (xcb_connection_has_error(connection) != 0 || Clock::now() >= giveUpAt ||
            toolkit::Terminated()) {
            // Tells xcb to drop the answer if it still comes; otherwise it would be kept for a
            // caller that has left.
            xcb_discard_reply(connection, sequence);
            return nullptr;
        }
        Warten(1);
    }
}

// Reads the screen from the DISPLAY variable: ":0.1" gives 1, ":0" gives 0, as does a name that
// cannot be parsed.
int ScreenNumber() {
    char* host = nullptr;
    int display = 0;
    int screen = 0;
    if (xcb_parse_display(nullptr, &host, &display, &screen) == 0) return 0;
    std::free(host);
    return screen;
}

// Reads forward through borrowed bytes. `at_` never passes the end, so `bytes_.size() - at_`
// cannot wrap, and comparing it with the count avoids a sum that could overflow. A read that fails
// leaves the position where it was.
class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    void SetMostSignificantFirst(bool msbFirst) { msbFirst_ = msbFirst; }
    bool Skip(std::size_t count) {
        if (bytes_.size() - at_ < count) return false;
        at_ += count;
        return true;
    }
    std::optional<std::uint32_t> Number(std::size_t width) {
        if (bytes_.size() - at_ < width) return std::nullopt;
        std::uint32_t value = 0;
        // Takes the most significant byte first in either order. Bytes 01 02 give 0x0102 with
        // msbFirst_, else 0x0201. Widths above 4 would not fit the result.
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint32_t byte = bytes_[at_ + (msbFirst_ ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        at_ += width;
        return value;
    }
    std::optional<std::string_view> Text(std::size_t length) {
        if (bytes_.size() - at_ < length) return std::nullopt;
        const std::string_view text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return text;
    }
    // Fields are padded to whole 32-bit units.
    bool SkipPadding(std::size_t length) { return Skip((4 - length % 4) % 4); }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool msbFirst_ = false;
};

}  // namespace

// The XSETTINGS format as freedesktop.org documents it: byte order,
// serial, count, then per setting its type, name, serial and value.
std::optional<bool> EventSoundsInXSettings(std::span<const std::uint8_t> settings) {
    Reader in(settings);
    // A single byte reads the same either way, so the order can be read before it is set.
    const auto order = in.Number(1);
    if (!order || !in.Skip(3)) return std::nullopt;
    in.SetMostSignificantFirst(*order != 0);
    const auto serial = in.Number(4);
    const auto count = in.Number(4);
    if (!serial || !count) return std::nullopt;
    // A count larger than the data can hold ends at the first read that fails.
    for (std::uint32_t i = 0; i < *count; ++i) {
        const auto type = in.Number(1);
        if (!type || !in.Skip(1)) return std::nullopt;
        const auto nameLength = in.Number(2);
        if (!nameLength) return std::nullopt;
        const auto name = in.Text(*nameLength);
        // The 21 bytes of "Net/EnableEventSounds" are followed by 3 of padding, then by the
        // setting's own 4-byte serial.
        if (!name || !in.SkipPadding(*nameLength) || !in.Skip(4)) return std::nullopt;
        // The value is consumed before the name is compared, because the next setting starts right
        // behind it.
        switch (*type) {
            case 0: {  // integer
                const auto value = in.Number(4);
                if (!value) return std::nullopt;
                if (*name == kEventSounds) return *value != 0;
                break;
            }
            case 1: {  // string
                const auto length = in.Number(4);
                if (!length || !in.Skip(*length) || !in.SkipPadding(*length)) return std::nullopt;
                if (*name == kEventSounds) return std::nullopt;
                break;
            }
            case 2:  // colour: four 16-bit channels
                if (!in.Skip(8)) return std::nullopt;
                if (*name == kEventSounds) return std::nullopt;
                break;
            default:
                // The length of an unknown type's value is unknown too, so the next setting cannot
                // be found.
                return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<bool> XSettingsEventSounds(Clock::time_point giveUpAt) {
    // The interface is null on platforms other than X11. The connection belongs to Qt and is not
    // closed here.
    auto* x11 = qGuiApp == nullptr ? nullptr
                                   : qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 == nullptr ? nullptr : x11->connection();
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) return std::nullopt;

    const std::string selectionName = "_XSETTINGS_S" + std::to_string(ScreenNumber());
    constexpr std::string_view kPropertyName = "_XSETTINGS_SETTINGS";
    // Both names at once; only_if_exists: no manager ever ran if they are new.
    const xcb_intern_atom_cookie_t selectionCookie = xcb_intern_atom(
        connection, 1, static_cast<std::uint16_t>(selectionName.size()), selectionName.data());
    const xcb_intern_atom_cookie_t propertyCookie = xcb_intern_atom(
        connection, 1, static_cast<std::uint16_t>(kPropertyName.size()), kPropertyName.data());
    // Both answers are awaited before either is checked, so the second is collected or discarded
    // even if the first fails.
    const auto selection =
        Await<xcb_intern_atom_reply_t>(connection, selectionCookie.sequence, giveUpAt);
    const auto property =
        Await<xcb_intern_atom_reply_t>(connection, propertyCookie.sequence, giveUpAt);
    if (!selection || !property || selection->atom == XCB_ATOM_NONE ||
        property->atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    const auto owner = Await<xcb_get_selection_owner_reply_t>(
        connection, xcb_get_selection_owner(connection, selection->atom).sequence, giveUpAt);
    if (!owner || owner->owner == XCB_WINDOW_NONE) return std::nullopt;
    // The owner may be gone by now: the request then gets an error, no reply.
    const auto contents = Await<xcb_get_property_reply_t>(
        connection,
        xcb_get_property(connection, 0, owner->owner, property->atom, property->atom, 0,
                         kLongestProperty)
            .sequence,
        giveUpAt);
    // A property that does not exist is answered with format 0.
    if (!contents || contents->format != 8) return std::nullopt;
    const auto* bytes = static_cast<const std::uint8_t*>(xcb_get_property_value(contents.get()));
    // The span points into `contents`, which outlives the parsing.
    return EventSoundsInXSettings(std::span<const std::uint8_t>(
        bytes, static_cast<std::size_t>(xcb_get_property_value_length(contents.get()))));
}

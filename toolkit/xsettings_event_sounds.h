#pragma once

// The desktop's switch for event sounds as Xfce, MATE and Cinnamon (and
// GNOME's settings daemon) publish it on X11: the XSETTINGS integer
// `Net/EnableEventSounds`, a property of the window that owns the selection
// `_XSETTINGS_S<screen>`. The X server is asked without ever waiting for it:
// the requests are sent, and their answers collected while events run.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

// What the settings manager of the application's X display says: true on,
// false off; nothing where the application does not run on X11, no manager
// runs, the setting is not published or the answer has not come by `giveUpAt`.
std::optional<bool> XSettingsEventSounds(std::chrono::steady_clock::time_point giveUpAt);

// The setting in the contents of an `_XSETTINGS_SETTINGS` property; nothing
// where it is missing, not an integer, or the contents are cut short.
std::optional<bool> EventSoundsInXSettings(std::span<const std::uint8_t> settings);

#pragma once

// The desktop's switch for event sounds, as GNOME keeps it: the GSettings
// key `event-sounds` of `org.gnome.desktop.sound`. The read is local (the
// settings database is a file), so it never waits for another process.

namespace event_sound_switch {

// False only where that schema is installed and its key says off; true
// everywhere else, including where there is no such schema or key.
bool GnomeEventSoundsOn();

}  // namespace event_sound_switch

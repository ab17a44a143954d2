#pragma once

// Replaces a file's whole content so that a reader sees either the old or
// the new content, never a mixture or an empty file.

#include <QByteArray>
#include <QString>
#include <system_error>
#include <type_traits>

// Why DateiErsetzen refuses a file by its own rules (beside the system's
// errno values); the message of each names what the file is.
enum class ErsetzenVerweigert {
    Fifo = 1,
    ZeichenGeraet,
    BlockGeraet,
    Socket,
    AndereArt,
    FremderLink,
};
template <>
struct std::is_error_code_enum<ErsetzenVerweigert> : std::true_type {};
std::error_code make_error_code(ErsetzenVerweigert grund);

// Writes `inhalt` to a new file in the same directory ("<name>.tmp-" and a
// random suffix, locked by this process while it exists), syncs it and
// renames it over `dateiName`. On failure the old file is untouched, no
// temporary file remains, and std::system_error carries the reason.
//
// - Only a regular file is replaced: a named pipe, a device or a socket at
//   that name is refused (ErsetzenVerweigert) and stays; a directory gives
//   EISDIR.
// - A symbolic link stays a link: its final target is replaced (and created
//   when the link dangles). A link is followed only when it cannot hand this
//   user's write to another user: each link on the way belongs to this
//   process's user or to the owner of the final target (of its directory
//   when the target is missing); else ErsetzenVerweigert::FremderLink.
// - An existing file must be writable, and keeps its permission bits, owner
//   and group. Where this process may not give the new file that owner and
//   group (only root may give a file away; others only to a group they
//   belong to), the file is written in place instead, as editors do: room
//   for the new content is reserved first, so a full disk leaves the old
//   content, but a crash in the middle may leave a mixture.
// - A new file gets 0666 less the umask. A hard link to the old file keeps
//   the old content (unless written in place): the name gets a file of its
//   own.
// - Leftovers of writers that were killed are removed first
//   (TempResteEntfernen).
void DateiErsetzen(const QString& dateiName, const QByteArray& inhalt);

// Removes the temporary files of DateiErsetzen that killed writers left
// behind in the directory of `dateiName`'s final target: those nobody holds
// locked, named after that file or after another file still beside them. A
// running writer's file stays. Failures are ignored; nothing else is touched.
void TempResteEntfernen(const QString& dateiName);

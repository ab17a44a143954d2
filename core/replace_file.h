#pragma once

// Replaces a file's whole content so that a reader sees either the old or
// the new content, never a mixture or an empty file.

#include <QByteArray>
#include <QString>
#include <functional>
#include <string_view>
#include <system_error>
#include <type_traits>

// Why ReplaceFile refuses a file by its own rules (beside the system's
// errno values); the message of each names what the file is.
enum class ReplaceRefused {
    Fifo = 1,
    CharacterDevice,
    BlockDevice,
    Socket,
    OtherKind,
    ForeignLink,
};
template <>
struct std::is_error_code_enum<ReplaceRefused> : std::true_type {};
std::error_code make_error_code(ReplaceRefused reason);

// Writes `content` to a new file in the same directory, syncs it and renames
// it over `fileName`. The new file is made without a name (O_TMPFILE) and
// gets one, ".<name>.kelmora-" and a random part, only once it is complete
// and synced, just before the rename: a writer killed at any moment leaves
// the old or the new file, and nothing else but between those two steps.
// Where the file system makes no unnamed files, the new file is created
// under that name at once (O_EXCL). On failure the old file is untouched,
// the new one is gone, and std::system_error carries the reason. Nothing
// but a name made by this call is ever removed.
//
// - Only a regular file is replaced: a named pipe, a device or a socket at
//   that name is refused (ReplaceRefused) and stays; a directory gives
//   EISDIR.
// - A symbolic link stays a link: its final target is replaced (and created
//   when the link dangles). A link is followed only when it cannot hand this
//   user's write to another user: each link on the way belongs to this
//   process's user or to the owner of the final target (of its directory
//   when the target is missing); else ReplaceRefused::ForeignLink.
// - An existing file must be writable, and keeps its permission bits, owner
//   and group. Where no new file can take its place, the file is written in
//   place instead, as editors do: where this process may not give the new
//   file that owner and group (only root may give a file away; others only
//   to a group they belong to), or may not make a file in the folder
//   (EACCES, EPERM: the user's own file in a folder of another). Room for
//   the new content is reserved first, so a full disk leaves the old
//   content, but a crash in the middle may leave a mixture. A read-only
//   file system fails.
// - A new file gets 0666 less the umask. A hard link to the old file keeps
//   the old content (unless written in place): the name gets a file of its
//   own.
void ReplaceFile(const QString& fileName, const QByteArray& content);

// Test seam: when set, `hook` is called with the name of each step of a
// replace just before the step is taken; a result other than 0 fails the
// step with that errno value, as if the system had returned it. Unset in the
// program. Returns the hook it replaces. The steps, in order: "open unnamed"
// (where refused: "open named"), "set owner", "write", "sync", "name" (an
// unnamed file only), "rename", "sync folder"; written in place: "open in
// place", "reserve room", "write in place", "truncate", "sync in place".
using ReplaceStepHook = std::function<int(std::string_view step)>;
ReplaceStepHook SetReplaceStepHook(ReplaceStepHook hook);

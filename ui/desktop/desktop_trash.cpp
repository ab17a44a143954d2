/*
 * Has GIO move one file to the trash and passes on GIO's own message on failure; a relative path
 * is first joined to the working directory.
 */
#include "desktop/desktop_trash.h"

#include <gio/gio.h>

#include <memory>

#include "desktop/file_manager.h"

namespace {

struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

QString MoveToTrash(const QByteArray& path) {
    const std::unique_ptr<GFile, GObjectDeleter> file(
        g_file_new_for_path(file_manager::AbsolutePath(path).constData()));
    GError* error = nullptr;
    if (g_file_trash(file.get(), nullptr, &error)) return {};
    // Copied before the error that owns the message is freed.
    QString reason = QString::fromUtf8(error->message);
    g_error_free(error);
    return reason;
}

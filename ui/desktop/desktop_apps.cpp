/*
 * Asks GIO which type a file has, which applications fit that type, and starts one of them with
 * the file. Types pass between the functions as MIME text and applications as desktop entry ids;
 * both are looked up again in each call, so no GIO object outlives the function that got it. What
 * GIO hands over is held in owning pointers, which release it on every early return. A lookup that
 * fails ends in a fallback value, an empty list or a reason text.
 */
#include "desktop/desktop_apps.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#include <QSet>
#include <algorithm>
#include <memory>

#include "desktop/file_manager.h"
#include "file_name_text.h"

namespace {

// Gives back one reference; unique_ptr skips the deleter for null, so a failed lookup can be held
// and tested like any other result.
struct GObjectDeleter {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectDeleter>;

// Frees the list nodes and the reference each one holds, so an application taken from a list must
// not be used once its AppList is gone.
struct GListDeleter {
    void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using AppList = std::unique_ptr<GList, GListDeleter>;

struct GFreeDeleter {
    void operator()(gpointer memory) const { g_free(memory); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

// Takes the first of a themed icon's names that the current theme has, or loads a file icon from
// its local path. The result is a null QIcon when neither gives one.
QIcon IconOf(GAppInfo* app) {
    GIcon* icon = g_app_info_get_icon(app);  // owned by the app
    if (icon == nullptr) return {};
    if (G_IS_THEMED_ICON(icon)) {
        for (const gchar* const* name = g_themed_icon_get_names(G_THEMED_ICON(icon)); *name;
             ++name) {
            if (QIcon::hasThemeIcon(QString::fromUtf8(*name))) {
                return QIcon::fromTheme(QString::fromUtf8(*name));
            }
        }
        return {};
    }
    if (G_IS_FILE_ICON(icon)) {
        const GText path(g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon))));
        if (path) return QIcon(FileNameText(path.get()));
    }
    return {};
}

// Copies everything out of `app`, so the result stays valid after the list that owns `app` is
// freed. An application without an id gets an empty one.
DesktopApp Described(GAppInfo* app) {
    const char* id = g_app_info_get_id(app);
    return {QString::fromUtf8(id ? id : ""), QString::fromUtf8(g_app_info_get_display_name(app)),
            IconOf(app)};
}

}  // namespace

QByteArray MimeTypeOf(const QByteArray& path) {
    const GPtr<GFile> file(g_file_new_for_path(file_manager::AbsolutePath(path).constData()));
    GPtr<GFileInfo> info(g_file_query_info(
        file.get(), G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE "," G_FILE_ATTRIBUTE_STANDARD_SIZE,
        G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    // Belongs to `info`, which therefore has to live until the conversion below.
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    if (type == nullptr) return "application/octet-stream";
    // An empty file has no content to tell its type by (GIO then says
    // "application/x-zerosize" or "text/plain", depending on its version);
    // an empty notes.txt or picture.png is still what its name says to its
    // user, and is offered the applications for that.
    GText byName;
    // A type was found, so `info` is not null here. `byName` is declared outside this block
    // because `type` may point into it afterwards.
    if (g_file_info_get_size(info.get()) == 0) {
        // With no data passed, the guess rests on the name alone: "notes.txt" gives text/plain,
        // while a name that tells nothing keeps the type GIO reported.
        byName.reset(g_content_type_guess(path.constData(), nullptr, 0, nullptr));
        if (byName && !g_content_type_is_unknown(byName.get())) type = byName.get();
    }
    const GText mime(g_content_type_get_mime_type(type));
    return mime ? QByteArray(mime.get()) : QByteArray("application/octet-stream");
}

QString TypeDescription(const QByteArray& mimeType) {
    const GText type(g_content_type_from_mime_type(mimeType.constData()));
    const GText description(type ? g_content_type_get_description(type.get()) : nullptr);
    if (!description || *description == '\0') return QString::fromUtf8(mimeType);
    return QString::fromUtf8(description.get());
}

void RememberChoice(const QString& id, const QByteArray& mimeType) {
    const GPtr<GDesktopAppInfo> app(g_desktop_app_info_new(id.toUtf8().constData()));
    const GText type(g_content_type_from_mime_type(mimeType.constData()));
    // The desktop entry may have been removed since its id was read; then nothing is recorded.
    if (!app || !type) return;
    g_app_info_set_as_last_used_for_type(G_APP_INFO(app.get()), type.get(), nullptr);
}

std::vector<DesktopApp> RecommendedApps(const QByteArray& mimeType) {
    std::vector<DesktopApp> apps;
    const GText type(g_content_type_from_mime_type(mimeType.constData()));
    if (!type) return apps;
    const AppList list(g_app_info_get_recommended_for_type(type.get()));
    for (GList* item = list.get(); item; item = item->next) {
        apps.push_back(Described(G_APP_INFO(item->data)));
    }
    return apps;
}

// Leaves out by id what RecommendedApps returns for the same type, so the two lists can be shown
// one after the other without repeats.
std::vector<DesktopApp> OtherApps(const QByteArray& mimeType) {
    QSet<QString> recommended;
    for (const DesktopApp& app : RecommendedApps(mimeType)) recommended << app.id;
    std::vector<DesktopApp> apps;
    const AppList list(g_app_info_get_all());
    for (GList* item = list.get(); item; item = item->next) {
        auto* app = G_APP_INFO(item->data);
        if (!g_app_info_should_show(app)) continue;
        DesktopApp described = Described(app);
        if (!recommended.contains(described.id)) apps.push_back(std::move(described));
    }
    std::sort(apps.begin(), apps.end(), [](const DesktopApp& a, const DesktopApp& b) {
        return QString::localeAwareCompare(a.name, b.name) < 0;
    });
    return apps;
}

QString LaunchApp(const QString& id, const QByteArray& path) {
    const GPtr<GDesktopAppInfo> app(g_desktop_app_info_new(id.toUtf8().constData()));
    if (!app) return QStringLiteral("%1: no such application").arg(id);
    const GPtr<GFile> file(g_file_new_for_path(file_manager::AbsolutePath(path).constData()));
    // A one-element list on the stack that borrows `file`; it must not be freed with the GLib list
    // functions.
    GList files{file.get(), nullptr, nullptr};
    GError* error = nullptr;
    // GIO sets `error` only when it returns false, so the success path has nothing to free.
    if (g_app_info_launch(G_APP_INFO(app.get()), &files, nullptr, &error)) return {};
    QString reason = QString::fromUtf8(error->message);
    g_error_free(error);
    return reason;
}

/*
 * Works down from the schema source through schema, key and value type to the stored setting, and
 * the first step that does not fit ends the query with true. Smart pointers hold the references
 * taken on the way, so an early return releases them.
 */
#include <gio/gio.h>

#include <memory>

#include "event_sound_switch.h"

namespace event_sound_switch {
namespace {

constexpr char kSchema[] = "org.gnome.desktop.sound";
constexpr char kKey[] = "event-sounds";

struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

}  // namespace

bool GnomeEventSoundsOn() {
    // GSettings ends the program when asked for a schema or key it does not
    // know, so both are looked up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (source == nullptr) return true;
    const std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
        g_settings_schema_source_lookup(source, kSchema, TRUE));
    if (!schema || !g_settings_schema_has_key(schema.get(), kKey)) return true;
    const std::unique_ptr<GSettingsSchemaKey, decltype(&g_settings_schema_key_unref)> key(
        g_settings_schema_get_key(schema.get(), kKey), &g_settings_schema_key_unref);
    // g_settings_get_boolean may only be used on a boolean key, so a key declared with another
    // type counts as switched on.
    if (!g_variant_type_equal(g_settings_schema_key_get_value_type(key.get()),
                              G_VARIANT_TYPE_BOOLEAN)) {
        return true;
    }
    const std::unique_ptr<GSettings, ObjectUnref> settings(
        g_settings_new_full(schema.get(), nullptr, nullptr));
    return g_settings_get_boolean(settings.get(), kKey) != FALSE;
}

}  // namespace event_sound_switch

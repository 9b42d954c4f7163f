// The user's settings, one object property per setting, shared by the
// whole process. The store keeps itself in "Dravik/dravikrc" (group
// "Configuration", one key per property) below the user's configuration
// directory: it writes the file in a low-priority idle after a change and
// reads it again when another program changes it.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define DRAVIK_TYPE_PREFERENCES (dravik_preferences_get_type())
G_DECLARE_FINAL_TYPE(DravikPreferences, dravik_preferences, DRAVIK, PREFERENCES, GObject)

// The shared store with a new reference. The first call creates it, which
// reads the file at once and starts watching it; after the last reference
// went, the next call creates a fresh one.
DravikPreferences* dravik_preferences_get_default(void);

// A boolean property of the shared store by name; FALSE when there is no
// store to be had.
gboolean dravik_preferences_get_boolean(const gchar* property_name);
void dravik_preferences_set_boolean(const gchar* property_name, gboolean value);

G_END_DECLS

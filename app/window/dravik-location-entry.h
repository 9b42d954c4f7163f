// DravikLocationEntry: the location bar in which the user types a location,
// a path entry followed by a button that drops down the places and
// bookmarks. It follows the window's folder, asks for a typed folder with
// "change-directory" and opens a typed file. Escape ("reset") brings the
// folder's text back.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-location-bar.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_LOCATION_ENTRY (dravik_location_entry_get_type())
#define DRAVIK_LOCATION_ENTRY(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LOCATION_ENTRY, DravikLocationEntry))
#define DRAVIK_IS_LOCATION_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LOCATION_ENTRY))

typedef struct _DravikLocationEntry DravikLocationEntry;
typedef struct _DravikLocationEntryClass DravikLocationEntryClass;

GType dravik_location_entry_get_type(void) G_GNUC_CONST;

// Internal steps, shared with the tests: the path entry and the drop-down
// button.
GtkWidget* _dravik_location_entry_get_path_entry(DravikLocationEntry* location_entry);
GtkWidget* _dravik_location_entry_get_button(DravikLocationEntry* location_entry);

G_END_DECLS

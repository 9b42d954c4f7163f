// DravikShortcutsView: the list of the shared shortcuts model in the
// shortcuts pane. A click opens a row (a middle click in a new window),
// volumes are mounted first; its context menu mounts, unmounts and ejects
// volumes, empties the trash, offers the extensions' folder actions and
// removes or renames bookmarks in place. Bookmarks are reordered by
// dragging them; folders dropped from elsewhere become bookmarks, or, on
// the middle of a folder's row, are copied, moved or linked into it.
//
// Signal "shortcut-activated" (DravikFile*): the folder to open.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikShortcutsViewClass DravikShortcutsViewClass;
typedef struct _DravikShortcutsView DravikShortcutsView;

#define DRAVIK_TYPE_SHORTCUTS_VIEW (dravik_shortcuts_view_get_type())
#define DRAVIK_SHORTCUTS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_SHORTCUTS_VIEW, DravikShortcutsView))
#define DRAVIK_IS_SHORTCUTS_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_SHORTCUTS_VIEW))

struct _DravikShortcutsViewClass {
  GtkTreeViewClass parent_class;
};

GType dravik_shortcuts_view_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_shortcuts_view_new(void) G_GNUC_MALLOC;

// Selects the row of FOLDER (or of the mounted volume whose mount point it
// is); nothing is selected when there is none.
void dravik_shortcuts_view_select_by_file(DravikShortcutsView* view, DravikFile* folder);

G_END_DECLS

// DravikPathEntry: the text field in which the user types a path. It keeps
// the file the text names ("current-file") and completes file names of the
// folder the text points into (a popup list and an inline common prefix),
// draws the named file's icon at its leading edge (dragged as a URI,
// right-clicked for the folder menu), cuts the path at a component on
// Control+click and deletes path-wise with Control+W, BackSpace and
// Control+U.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_PATH_ENTRY (dravik_path_entry_get_type())
#define DRAVIK_PATH_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_PATH_ENTRY, DravikPathEntry))
#define DRAVIK_IS_PATH_ENTRY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_PATH_ENTRY))

typedef struct _DravikPathEntry DravikPathEntry;
typedef struct _DravikPathEntryClass DravikPathEntryClass;

GType dravik_path_entry_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_path_entry_new(void);
// The file the text names, or NULL; no reference is added.
DravikFile* dravik_path_entry_get_current_file(DravikPathEntry* path_entry);
// Sets the text from the file (its file name, "/" after a folder; the URI
// of a trash file or of a name that is not UTF-8); NULL empties it.
void dravik_path_entry_set_current_file(DravikPathEntry* path_entry, DravikFile* current_file);

// Signals: "popup-folder-menu" (right-button release on the icon), and the
// action signals "delete-slash-word" (Control+W), "delete-atom" (BackSpace)
// and "delete-line-to" (Control+U).

// Internal steps, shared with the tests: the folder whose files complete
// the text (no reference added), the completion list, and the inline
// completion of the common prefix.
DravikFile* _dravik_path_entry_get_current_folder(DravikPathEntry* path_entry);
GtkTreeModel* _dravik_path_entry_get_completion_model(DravikPathEntry* path_entry);
void _dravik_path_entry_complete_inline(DravikPathEntry* path_entry, gboolean select);

G_END_DECLS

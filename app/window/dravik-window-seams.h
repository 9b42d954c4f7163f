// Where the window parts reach the rest of the program: the folder list
// model and icon renderer of the completion, the icon factory, the
// application's windows and file operations, the clipboard, the drops and
// the create, chooser and properties dialogs. The window parts include only
// this header, so they build without the headers of the parts they call.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"
#include "vfs/volumes/dravik-vfs-volume.h"

G_BEGIN_DECLS

// ---- Completion list of the path entry --------------------------------

// A folder list model (at least DRAVIK_COLUMN_FILE, DRAVIK_COLUMN_NAME
// and DRAVIK_COLUMN_FILE_NAME), hidden files shown, folders first, by file
// name ascending; empty until a folder is set.
GtkTreeModel* _dravik_seam_completion_model_new(void);
// Follows FOLDER (NULL: no rows) as its files come and go.
void _dravik_seam_completion_model_set_folder(GtkTreeModel* model, DravikFolder* folder);
// Packs a cell at the start of LAYOUT that draws the icon of the row's
// DRAVIK_COLUMN_FILE at SIZE pixels.
void _dravik_seam_pack_file_icon_cell(GtkCellLayout* layout, gint size);

// ---- Icons -------------------------------------------------------------

// The icon of FILE in STATE (its thumbnail when there is one), SIZE pixels
// square, from the icon factory of SCREEN's icon theme; a fallback icon
// when the file's own cannot be loaded.
GdkPixbuf* _dravik_seam_file_icon(GdkScreen* screen, DravikFile* file, DravikFileIconState state, gint size);
// A named icon (or an absolute image file) SIZE pixels square, or NULL.
GdkPixbuf* _dravik_seam_named_icon(GdkScreen* screen, const gchar* icon_name, gint size);

// ---- Places and bookmarks ----------------------------------------------

enum {
  _DRAVIK_SEAM_SHORTCUTS_COLUMN_NAME,          // string
  _DRAVIK_SEAM_SHORTCUTS_COLUMN_FILE,          // DravikFile or NULL
  _DRAVIK_SEAM_SHORTCUTS_COLUMN_VOLUME,        // DravikVfsVolume or NULL
  _DRAVIK_SEAM_SHORTCUTS_COLUMN_IS_BOOKMARK,   // boolean
  _DRAVIK_SEAM_SHORTCUTS_COLUMN_IS_SEPARATOR,  // boolean
};
// A new reference to the shared shortcuts model (its columns are the ones
// above).
GtkTreeModel* _dravik_seam_shortcuts_model_get_default(void);

// ---- Clipboard ------------------------------------------------------------

gboolean _dravik_seam_clipboard_can_paste(GdkDisplay* display);
void _dravik_seam_clipboard_paste_files(GdkDisplay* display, DravikVfsPath* target, GtkWidget* widget);

// ---- Drops ---------------------------------------------------------------

// The action the user chose among ACTIONS for the drop, 0 for none.
GdkDragAction _dravik_seam_dnd_ask(GtkWidget* widget, DravikFile* folder, GList* path_list, guint time,
                                   GdkDragAction actions);
// Carries a drop out; FALSE when it could not be started.
gboolean _dravik_seam_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list, GdkDragAction action);

// ---- Application ---------------------------------------------------------

// Opens FOLDER in a new window on SCREEN.
void _dravik_seam_open_window(DravikFile* folder, GdkScreen* screen);
// Starts the link, copy and folder-making jobs with their progress dialogs.
void _dravik_seam_link_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target);
void _dravik_seam_copy_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target);
void _dravik_seam_make_directories(GtkWidget* parent, GList* paths);
// Asks and empties the trash.
void _dravik_seam_empty_trash(GtkWidget* parent);

// ---- Dialogs ---------------------------------------------------------------

// Asks for a name (NULL when cancelled), the file name encoding.
gchar* _dravik_seam_show_create_dialog(GtkWidget* parent, const gchar* content_type, const gchar* name,
                                       const gchar* title);
// The "Open With" chooser for FILE, opening it after the choice when OPEN.
void _dravik_seam_show_chooser_dialog(GtkWidget* parent, DravikFile* file, gboolean open);
// The properties dialog of FILE over PARENT.
void _dravik_seam_show_properties(GtkWindow* parent, DravikFile* file);
// The dialog class the location dialog derives from (it closes on Ctrl+W).
GType _dravik_seam_abstract_dialog_get_type(void);

G_END_DECLS

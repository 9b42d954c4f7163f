// DravikShortcutsModel: the one shared list of places that the shortcuts
// pane, the location entry's places menu and the window's bookmarks show:
// home, trash, Desktop and the file-system root, the removable volumes that
// are present, one separator, then the user's bookmarks.
//
// The bookmarks live in the file today's desktop programs share,
// "gtk-3.0/bookmarks" in the configuration folder, when it exists, else in
// ".gtk-bookmarks" in the home folder, the one of GTK 2 programs; changes
// go to the file that was read, and when both exist, to both. The model
// keeps every line it read in its place, byte for byte, also the lines
// that give no row (other schemes, folders that are missing): only
// removing a bookmark drops a line, renaming one rewrites only its own,
// and a change that leaves every byte as it was writes nothing. Each
// change is made to the file as it is on disk, under the lock file beside
// it, and goes in through a temporary file and a rename, so changes that
// other programs make at the same time are kept; the model reads the file
// again whenever another program changes it.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef enum {
  DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME,          // string, not copied
  DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE,          // DravikFile or NULL
  DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME,        // DravikVfsVolume or NULL
  DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK,   // boolean
  DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR,  // boolean
  DRAVIK_SHORTCUTS_MODEL_N_COLUMNS,
} DravikShortcutsModelColumn;

typedef enum {
  DRAVIK_SHORTCUT_KIND_SEPARATOR,
  DRAVIK_SHORTCUT_KIND_FIXED_FOLDER,
  DRAVIK_SHORTCUT_KIND_VOLUME,
  DRAVIK_SHORTCUT_KIND_BOOKMARK,
} DravikShortcutKind;

#define DRAVIK_TYPE_SHORTCUTS_MODEL (dravik_shortcuts_model_get_type())
G_DECLARE_FINAL_TYPE(DravikShortcutsModel, dravik_shortcuts_model, DRAVIK, SHORTCUTS_MODEL, GObject)

// A new reference to the shared model, made on first use and gone with its
// last reference.
DravikShortcutsModel* dravik_shortcuts_model_get_default(void);

// The first row of this very file object, or of a mounted volume whose
// mount point is the file's path.
gboolean dravik_shortcuts_model_iter_for_file(DravikShortcutsModel* model, DravikFile* file, GtkTreeIter* iter);
// Whether a row dragged to PATH may land there: past the last row or on a
// bookmark.
gboolean dravik_shortcuts_model_drop_possible(DravikShortcutsModel* model, GtkTreePath* path);

// A bookmark of FILE at the index of PATH, unless some row holds FILE.
void dravik_shortcuts_model_add(DravikShortcutsModel* model, GtkTreePath* path, DravikFile* file);
// The row at SRC_PATH goes to the index of DST_PATH ("rows-reordered").
void dravik_shortcuts_model_move(DravikShortcutsModel* model, GtkTreePath* src_path, GtkTreePath* dst_path);
// For a bookmark at PATH: the first row of the same folder goes.
void dravik_shortcuts_model_remove(DravikShortcutsModel* model, GtkTreePath* path);
// The row's own name; NULL or "" for the folder's display name. Line
// breaks in NAME become blanks.
void dravik_shortcuts_model_rename(DravikShortcutsModel* model, GtkTreeIter* iter, const gchar* name);

G_END_DECLS

// DravikListModel: the rows of one folder's files, kept sorted.
//
// The one data model under every folder view and the path entry's
// completion: a flat GtkTreeModel with the thirteen DravikColumn columns
// (strings, and the DravikFile itself in DRAVIK_COLUMN_FILE) that follows
// its folder's "files-added" and "files-removed" and the broadcaster's
// "files-changed", keeps hidden files aside while they are not shown, sorts
// itself by one column (GtkTreeSortable; custom sort functions are refused)
// and composes the status-bar text of the folder or of a selection.
//
// Rows sit in a balanced sequence with a file-to-row table beside it, so a
// row is found by position in logarithmic and by file in constant time;
// iterators stay valid as long as their row exists. Paths have depth one.
//
// Properties: "case-sensitive", "date-style", "folder", "folders-first",
// "show-hidden" (read-write) and "num-files" (read only).
// Signal "error" (GError*): the folder failed; the model lets go of it.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"

G_BEGIN_DECLS

typedef struct _DravikListModelClass DravikListModelClass;
typedef struct _DravikListModel DravikListModel;

#define DRAVIK_TYPE_LIST_MODEL (dravik_list_model_get_type())
#define DRAVIK_LIST_MODEL(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LIST_MODEL, DravikListModel))
#define DRAVIK_LIST_MODEL_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_LIST_MODEL, DravikListModelClass))
#define DRAVIK_IS_LIST_MODEL(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LIST_MODEL))
#define DRAVIK_IS_LIST_MODEL_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_LIST_MODEL))
#define DRAVIK_LIST_MODEL_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_LIST_MODEL, DravikListModelClass))

// The number of columns (DRAVIK_COLUMN_METAINFO, 12, is the last).
#define DRAVIK_LIST_MODEL_N_COLUMNS 13

struct _DravikListModelClass {
  GObjectClass parent_class;

  // signals
  void (*error)(DravikListModel* model, const GError* error);
};

GType dravik_list_model_get_type(void) G_GNUC_CONST;

DravikListModel* dravik_list_model_new(void);
DravikListModel* dravik_list_model_new_with_folder(DravikFolder* folder);

// No new reference.
DravikFolder* dravik_list_model_get_folder(DravikListModel* model);
void dravik_list_model_set_folder(DravikListModel* model, DravikFolder* folder);

gboolean dravik_list_model_get_case_sensitive(DravikListModel* model);
void dravik_list_model_set_case_sensitive(DravikListModel* model, gboolean case_sensitive);
DravikDateStyle dravik_list_model_get_date_style(DravikListModel* model);
void dravik_list_model_set_date_style(DravikListModel* model, DravikDateStyle date_style);
gboolean dravik_list_model_get_folders_first(DravikListModel* model);
void dravik_list_model_set_folders_first(DravikListModel* model, gboolean folders_first);
gboolean dravik_list_model_get_show_hidden(DravikListModel* model);
void dravik_list_model_set_show_hidden(DravikListModel* model, gboolean show_hidden);

// The number of visible rows.
gint dravik_list_model_get_num_files(DravikListModel* model);

// The row's file with a new reference.
DravikFile* dravik_list_model_get_file(DravikListModel* model, GtkTreeIter* iter);

// New lists of new GtkTreePaths, the bottom-most row first: the rows of the
// given files, and the rows whose display name matches the shell-style
// pattern ("*" and "?").
GList* dravik_list_model_get_paths_for_files(DravikListModel* model, GList* files);
GList* dravik_list_model_get_paths_for_pattern(DravikListModel* model, const gchar* pattern);

// The status-bar text for a list of selected GtkTreePaths (NULL: the
// folder as a whole); a new string.
gchar* dravik_list_model_get_statusbar_text(DravikListModel* model, GList* selected_items);

// The scrolled view whose child shows the model (not referenced); the
// switch to natural order rebuilds the rows with the child detached.
void dravik_list_model_set_view(DravikListModel* model, GtkWidget* view);

G_END_DECLS

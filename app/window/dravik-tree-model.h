// DravikTreeModel: the one folder tree behind every tree pane. The top
// level is fixed: Home, Trash, one row per present removable volume, and
// File System. Sub-folders are loaded only when a view shows a row's
// children (a row not loaded yet has one "Loading..." child, so that views
// draw an expander) and unloaded again some time after no view shows them.
// Sub-folders sort by name in natural order.
//
// Every live view registers a filter; a folder gets a row when any of them
// wants it, and each view hides the rows that only others want in a filter
// layer of its own. Folders that no filter wants are remembered with their
// parent row, so that a later refilter can bring them in.
//
// Property: "case-sensitive" (boolean, default TRUE; follows the preference
// "misc-case-sensitive" in the shared model).
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef enum {
  DRAVIK_TREE_MODEL_COLUMN_FILE,    // DravikFile or NULL
  DRAVIK_TREE_MODEL_COLUMN_NAME,    // string
  DRAVIK_TREE_MODEL_COLUMN_ATTR,    // PangoAttrList or NULL
  DRAVIK_TREE_MODEL_COLUMN_VOLUME,  // DravikVfsVolume or NULL
  DRAVIK_TREE_MODEL_N_COLUMNS,
} DravikTreeModelColumn;

#define DRAVIK_TYPE_TREE_MODEL (dravik_tree_model_get_type())
G_DECLARE_FINAL_TYPE(DravikTreeModel, dravik_tree_model, DRAVIK, TREE_MODEL, GObject)

// TRUE to give FILE a row.
typedef gboolean (*DravikTreeModelVisibleFunc)(DravikTreeModel* model, DravikFile* file, gpointer user_data);

// A new reference to the shared model, made on first use and gone with its
// last reference.
DravikTreeModel* dravik_tree_model_get_default(void);

// Registers or drops one filter (FUNC with DATA); neither refilters.
// Without any filter every folder gets a row.
void dravik_tree_model_add_visible_func(DravikTreeModel* model, DravikTreeModelVisibleFunc func, gpointer data);
void dravik_tree_model_remove_visible_func(DravikTreeModel* model, DravikTreeModelVisibleFunc func, gpointer data);
// Asks the filters again about every row below the top level and about
// the folders they refused before.
void dravik_tree_model_refilter(DravikTreeModel* model);
// Whether the folder of the row at ITER has been read: its sub-folders are
// the rows below it (views stop waiting for more).
gboolean dravik_tree_model_is_loaded(DravikTreeModel* model, GtkTreeIter* iter);
// A view's own layer over MODEL: the same rows less those FUNC (with DATA)
// refuses below the top level, each with what lies below it. References
// of its rows are references of the model's, so that only what the view
// shows is loaded. A new reference; the layer holds the model.
GtkTreeModel* dravik_tree_model_layer_new(DravikTreeModel* model, DravikTreeModelVisibleFunc func, gpointer data);
// Asks FUNC again about every row.
void dravik_tree_model_layer_refilter(GtkTreeModel* layer);
// The model's iterator of the layer's row; FALSE for an invalid one.
gboolean dravik_tree_model_layer_get_model_iter(GtkTreeModel* layer, GtkTreeIter* layer_iter, GtkTreeIter* model_iter);
// Unloads, 500 ms later, the folders of rows no view references.
void dravik_tree_model_cleanup(DravikTreeModel* model);

G_END_DECLS

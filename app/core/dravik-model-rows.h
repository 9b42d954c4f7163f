// The row plumbing of the program's own tree models, whose iterators hold
// the model's stamp and one pointer to the row.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// Points ITER at ROW of the model that hands out STAMP.
void _dravik_model_rows_set_iter(GtkTreeIter* iter, gint stamp, gpointer row);

// One of the row signals that take a path and an iterator:
// gtk_tree_model_row_inserted, _row_changed or _row_has_child_toggled.
typedef void (*DravikModelRowSignal)(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter);

// Emits SIGNAL of MODEL (stamp STAMP) for ROW at PATH, and frees PATH.
void _dravik_model_rows_emit(GtkTreeModel* model, DravikModelRowSignal signal, GtkTreePath* path, gint stamp,
                             gpointer row);

G_END_DECLS

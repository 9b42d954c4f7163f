/*
 * Fills iterators and emits row signals from one on the stack, which handlers must copy to keep.
 */
#include "app/core/dravik-model-rows.h"

void _dravik_model_rows_set_iter(GtkTreeIter* iter, gint stamp, gpointer row) {
  iter->stamp = stamp;
  iter->user_data = row;
  iter->user_data2 = nullptr;
  iter->user_data3 = nullptr;
}

void _dravik_model_rows_emit(GtkTreeModel* model, DravikModelRowSignal signal, GtkTreePath* path, gint stamp,
                             gpointer row) {
  GtkTreeIter iter;
  _dravik_model_rows_set_iter(&iter, stamp, row);
  signal(model, path, &iter);
  // Callers must not use the path afterwards.
  gtk_tree_path_free(path);
}

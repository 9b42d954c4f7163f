// Page "tree-view": the tree view with single-click mode.
#include <string>

#include "tools/widget-demo/demo.h"
#include "widgets/ruk-tree-view.h"

namespace {

// Fills a tree view with generated rows and prints what the user does to them. Activating a row
// prints its index and name; a change of selection prints the indices of the selected rows. The
// build function sets the model and the selection mode before it connects these two handlers, so
// that setup work prints no events. The store is a flat list, so the first index of a path is the
// row number.
void on_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn*, gpointer) {
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  GtkTreeIter iter;
  // Stays NULL when the path has no row or the cell is unset; the report then prints an empty
  // name, and g_free accepts NULL. Otherwise the model hands out a copy that must be freed here.
  gchar* name = nullptr;
  if (gtk_tree_model_get_iter(model, &iter, path)) gtk_tree_model_get(model, &iter, 0, &name, -1);
  kal::demo::report("activated\t%d\t%s", gtk_tree_path_get_indices(path)[0], name ? name : "");
  g_free(name);
}

// Joins the row numbers with commas, so rows 0 and 2 print "0,2" and an empty selection prints an
// empty field. The caller owns both the list and the paths in it: each path is freed once its
// index is read, then the list itself.
void on_selection_changed(GtkTreeSelection* selection, gpointer) {
  std::string rows;
  GList* list = gtk_tree_selection_get_selected_rows(selection, nullptr);
  for (GList* node = list; node != nullptr; node = node->next) {
    auto* path = static_cast<GtkTreePath*>(node->data);
    if (!rows.empty()) rows += ",";
    rows += std::to_string(gtk_tree_path_get_indices(path)[0]);
    gtk_tree_path_free(path);
  }
  g_list_free(list);
  kal::demo::report("selection\t%s", rows.c_str());
}

GtkWidget* build(const kal::demo::Options& options) {
  GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  static const char* const names[] = {"Documents", "Downloads", "Music", "Pictures", "Videos",
                                      "notes.txt", "report.pdf", "photo.jpg", "archive.zip", "script.sh"};
  int rows = options.get_int("rows", 10);
  for (int i = 0; i < rows; ++i) {
    // The ten names repeat, with a number added from the second round on to keep them distinct:
    // row 3 is "Pictures", row 10 "Documents 2", row 23 "Pictures 3". The kind follows the same
    // cycle, the first five names being folders.
    std::string name = names[i % 10];
    if (i >= 10) name += " " + std::to_string(i / 10 + 1);
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, name.c_str(), 1, i % 10 < 5 ? "Folder" : "File", -1);
  }

  GtkWidget* view = ruk_tree_view_new();
  gtk_widget_set_name(view, "demo-tree-view");
  gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(store));
  // The view now keeps the store alive through its own reference.
  g_object_unref(store);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), gtk_tree_view_column_new_with_attributes(
                                                       "Name", gtk_cell_renderer_text_new(), "text", 0, nullptr));
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), gtk_tree_view_column_new_with_attributes(
                                                       "Kind", gtk_cell_renderer_text_new(), "text", 1, nullptr));
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view), options.get_bool("single-click"));
  ruk_tree_view_set_single_click_timeout(RUK_TREE_VIEW(view), guint(options.get_int("timeout", 0)));
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(view));
  // With --multiple=0 the mode is left as the widget set it up.
  if (options.get_bool("multiple", true)) gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
  if (options.get_bool("drag")) {
    // The cast is there because the target field of GtkTargetEntry is a non-const gchar*.
    static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/plain"), 0, 0}};
    gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(view), GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  }
  g_signal_connect(view, "row-activated", G_CALLBACK(on_row_activated), nullptr);
  g_signal_connect(selection, "changed", G_CALLBACK(on_selection_changed), nullptr);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // Unlike a page that must fit its width, this one may scroll both ways, so a large --rows stays
  // usable.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  // The view takes the focus when the page is shown, so hover selection
  // works without a click first.
  g_signal_connect(view, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) { gtk_widget_grab_focus(w); }), nullptr);
  return scrolled;
}

}  // namespace

KAL_DEMO_PAGE("tree-view", "[--single-click] [--timeout=MS] [--multiple=0|1] [--rows=N] [--drag]", build);

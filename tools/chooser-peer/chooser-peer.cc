// chooser-peer: a GTK 2 file chooser dialog, used as a black box, for the
// tests that check that Kalmora and GTK programs share the bookmarks file.
//
//   chooser-peer list         prints the rows of the dialog's places pane,
//                             one a line ("-" for a separator)
//   chooser-peer add DIR      selects DIR in the dialog's file list and
//                             chooses "Add to Bookmarks" in its menu
//   chooser-peer remove NAME  selects the bookmark NAME in the places pane
//                             and chooses "Remove" in its menu
//
// The dialog is found out only from what it shows: the tree view whose
// column is titled "_Places", the other tree view (the file list) and the
// items of their context menus, opened as the menu key opens them (run it
// in the C locale). add and remove wait until the bookmarks file in
// the home folder has changed. Status 0 on success, 1 when a part of the
// dialog or the bookmark cannot be found or the file did not change, 2 for
// wrong arguments.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Search {
  GType type;
  std::vector<GtkWidget*> found;
};

void collect(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<Search*>(data);
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, search->type)) search->found.push_back(widget);
  // Internal children too: the dialog's panes are made of them.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collect, search);
}

std::vector<GtkWidget*> find_all(GtkWidget* root, GType type) {
  Search search{type, {}};
  collect(root, &search);
  return search.found;
}

GtkTreeView* places_view(GtkWidget* dialog) {
  for (GtkWidget* widget : find_all(dialog, GTK_TYPE_TREE_VIEW)) {
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(widget), 0);
    const gchar* title = column != nullptr ? gtk_tree_view_column_get_title(column) : nullptr;
    if (title != nullptr && (std::strcmp(title, "_Places") == 0 || std::strcmp(title, "Places") == 0))
      return GTK_TREE_VIEW(widget);
  }
  return nullptr;
}

void settle(int ms) {
  gint64 end = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(5000);
  }
}

// A label's text without its mnemonic marks.
std::string plain(const gchar* text) {
  std::string out;
  for (const gchar* p = text != nullptr ? text : ""; *p != '\0'; ++p)
    if (*p != '_') out += *p;
  return out;
}

// A widget of TYPE by its label text (mnemonic marks left out), its own or
// that of a label inside it.
GtkWidget* labelled(GtkWidget* root, GType type, const char* label) {
  for (GtkWidget* widget : find_all(root, type)) {
    if (GTK_IS_BUTTON(widget) && plain(gtk_button_get_label(GTK_BUTTON(widget))) == label) return widget;
    for (GtkWidget* child : find_all(widget, GTK_TYPE_LABEL))
      if (plain(gtk_label_get_label(GTK_LABEL(child))) == label) return widget;
  }
  return nullptr;
}

// Pops up VIEW's context menu as the menu key would and chooses the item
// LABEL in it.
bool choose_from_menu(GtkWidget* view, const char* label) {
  gboolean handled = FALSE;
  gtk_widget_grab_focus(view);
  g_signal_emit_by_name(view, "popup-menu", &handled);
  settle(200);
  GtkWidget* item = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* lp = toplevels; lp != nullptr && item == nullptr; lp = lp->next)
    item = labelled(GTK_WIDGET(lp->data), GTK_TYPE_MENU_ITEM, label);
  g_list_free(toplevels);
  if (item == nullptr || !gtk_widget_is_sensitive(item)) return false;
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  if (GtkWidget* menu = gtk_widget_get_parent(item))
    if (GTK_IS_MENU_SHELL(menu)) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
  return true;
}

// What the row shows: the texts of the column's text cells.
std::string row_text(GtkTreeView* view, GtkTreeIter* iter) {
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  GtkTreeViewRowSeparatorFunc separator = gtk_tree_view_get_row_separator_func(view);
  // The data of the function is not to be had; GTK's own ignores it.
  if (separator != nullptr && separator(model, iter, nullptr)) return "-";
  GtkTreeViewColumn* column = gtk_tree_view_get_column(view, 0);
  gtk_tree_view_column_cell_set_cell_data(column, model, iter, FALSE, FALSE);
  std::string text;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
  for (GList* lp = cells; lp != nullptr; lp = lp->next) {
    if (!GTK_IS_CELL_RENDERER_TEXT(lp->data)) continue;
    gchar* value = nullptr;
    g_object_get(lp->data, "text", &value, nullptr);
    if (value != nullptr) text += value;
    g_free(value);
  }
  g_list_free(cells);
  return text;
}

std::string bookmarks_file() { return std::string(g_get_home_dir()) + "/.gtk-bookmarks"; }

std::string stamp() {
  gchar* contents = nullptr;
  gsize length = 0;
  std::string result = "<none>";
  if (g_file_get_contents(bookmarks_file().c_str(), &contents, &length, nullptr)) result.assign(contents, length);
  g_free(contents);
  return result;
}

bool wait_changed(const std::string& before) {
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < end) {
    settle(20);
    if (stamp() != before) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "chooser-peer: cannot open the display\n");
    return 1;
  }
  std::string verb = argc > 1 ? argv[1] : "";
  if (!((verb == "list" && argc == 2) || ((verb == "add" || verb == "remove") && argc == 3))) {
    std::fprintf(stderr, "usage: chooser-peer list | add DIR | remove NAME\n");
    return 2;
  }

  GtkWidget* dialog = gtk_file_chooser_dialog_new("chooser-peer", nullptr, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                  GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OPEN,
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  if (verb == "add") gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialog), argv[2]);
  gtk_widget_show(dialog);
  settle(500);

  GtkTreeView* places = places_view(dialog);
  if (places == nullptr) {
    std::fprintf(stderr, "chooser-peer: no places pane\n");
    return 1;
  }
  GtkTreeModel* model = gtk_tree_view_get_model(places);
  int status = 0;
  if (verb == "list") {
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter))
      std::printf("%s\n", row_text(places, &iter).c_str());
  } else if (verb == "add") {
    // The file list is the other tree view; DIR is selected in it.
    GtkWidget* files = nullptr;
    for (GtkWidget* widget : find_all(dialog, GTK_TYPE_TREE_VIEW))
      if (widget != GTK_WIDGET(places)) files = widget;
    std::string before = stamp();
    if (files == nullptr || !choose_from_menu(files, "Add to Bookmarks")) {
      std::fprintf(stderr, "chooser-peer: no Add to Bookmarks item\n");
      return 1;
    }
    if (!wait_changed(before)) {
      std::fprintf(stderr, "chooser-peer: the bookmarks file did not change\n");
      status = 1;
    }
  } else {
    GtkTreeIter iter;
    bool found = false;
    // The bookmarks come after the last separator.
    std::vector<GtkTreeIter> after_separator;
    for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
         valid = gtk_tree_model_iter_next(model, &iter)) {
      if (row_text(places, &iter) == "-")
        after_separator.clear();
      else
        after_separator.push_back(iter);
    }
    for (GtkTreeIter& row : after_separator)
      if (!found && row_text(places, &row) == argv[2]) {
        gtk_tree_selection_select_iter(gtk_tree_view_get_selection(places), &row);
        found = true;
      }
    if (!found) {
      std::fprintf(stderr, "chooser-peer: no such bookmark\n");
      return 1;
    }
    settle(100);
    std::string before = stamp();
    if (!choose_from_menu(GTK_WIDGET(places), "Remove")) {
      std::fprintf(stderr, "chooser-peer: no Remove item\n");
      return 1;
    }
    if (!wait_changed(before)) {
      std::fprintf(stderr, "chooser-peer: the bookmarks file did not change\n");
      status = 1;
    }
  }
  gtk_widget_destroy(dialog);
  return status;
}

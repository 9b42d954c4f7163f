// Page "renderers": the icon and ellipsized-text cell renderers.
#include <string>
#include <vector>

#include "tools/widget-demo/demo.h"
#include "widgets/ruk-cell-renderer-ellipsized-text.h"
#include "widgets/ruk-cell-renderer-icon.h"

namespace {

// Shows the two cell renderers side by side in one tree view. The rows are pairs of strings in a
// list store: column 0 feeds the icon renderer, column 1 the text renderer. Command-line options
// set the renderer properties and the state of the view (direction, selection, sensitivity), so
// each drawing case can be reached without a rebuild. The rows go in before a row is selected,
// because the selection names its row by index. The finished view is returned inside a scrolled
// window.
GtkWidget* build(const kal::demo::Options& options) {
  GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  std::vector<std::pair<std::string, std::string>> rows = {
      {"folder", "folder (a themed icon)"},
      {"user-home", "user-home"},
      {"user-trash-full", "user-trash-full"},
      {"text-x-generic", "text-x-generic: a long label that the renderer ellipsizes at the end"},
      {"image-x-generic", "image-x-generic"},
      {"folder-remote", "folder-remote (a scalable icon, drawn through the thumbnail cache)"},
      {"kal-no-such-icon", "an icon the theme does not have: nothing is drawn"},
  };
  // The image row goes in front and shifts the others down by one: with --image, --select=0 picks
  // the image and "folder" becomes row 1.
  if (options.has("image")) rows.insert(rows.begin(), {options.get("image"), options.get("image")});
  for (const auto& [icon, text] : rows)
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, icon.c_str(), 1, text.c_str(), -1);

  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  // The view holds its own reference to the model, so after this the store lives as long as the
  // view uses it.
  g_object_unref(store);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  if (options.get_bool("rtl")) gtk_widget_set_direction(view, GTK_TEXT_DIR_RTL);

  GtkCellRenderer* icon = ruk_cell_renderer_icon_new();
  // These are varargs, so each value must have the C type its property expects. Both branches of
  // the xalign choice are doubles; a plain integer 0 would be read wrongly. g_ascii_strtod takes
  // "0.5" with a point in any locale.
  g_object_set(icon, "size", options.get_int("size", 32), "follow-state", options.get_bool("follow-state", true),
               "xalign", options.has("xalign") ? g_ascii_strtod(options.get("xalign").c_str(), nullptr) : 0.5,
               nullptr);
  GtkTreeViewColumn* icon_column = gtk_tree_view_column_new_with_attributes("Icon", icon, "icon", 0, nullptr);
  gtk_tree_view_column_set_sizing(icon_column, GTK_TREE_VIEW_COLUMN_FIXED);
  // Fixed sizing does not measure the cells, so the width is given here: the icon size plus 16
  // pixels, 48 for the default size of 32. An --icon-width below --size shows how the renderer
  // copes with a narrow cell.
  gtk_tree_view_column_set_fixed_width(icon_column, options.get_int("icon-width", options.get_int("size", 32) + 16));
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), icon_column);

  GtkCellRenderer* text = ruk_cell_renderer_ellipsized_text_new();
  g_object_set(text, "follow-state", options.get_bool("text-follow-state", true), "ellipsize", PANGO_ELLIPSIZE_END,
               "xalign", 0.0, nullptr);
  GtkTreeViewColumn* text_column = gtk_tree_view_column_new_with_attributes("Name", text, "text", 1, nullptr);
  gtk_tree_view_column_set_expand(text_column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), text_column);

  if (options.has("select")) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(options.get_int("select", 0), -1);
    gtk_tree_selection_select_path(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), path);
    gtk_tree_path_free(path);
  }
  if (!options.get_bool("sensitive", true)) gtk_widget_set_sensitive(view, FALSE);

  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // With no horizontal scrolling the columns must share the width there is, which is what puts the
  // long label under pressure to ellipsize.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  return scrolled;
}

}  // namespace

KAL_DEMO_PAGE("renderers",
              "[--size=N] [--follow-state=0|1] [--text-follow-state=0|1] [--select=ROW] [--image=PATH] "
              "[--rtl] [--xalign=A] [--sensitive=0|1]",
              build);

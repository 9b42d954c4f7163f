// Pages "icon-view" (the grid widget) and "icon-chooser" (the dialog built
// on it).
#include <string>

#include "tools/widget-demo/demo.h"
#include "widgets/ruk-icon-chooser-dialog.h"
#include "widgets/ruk-icon-view.h"

namespace {

// Builds two pages: a scrollable icon grid filled with repeating sample rows, and a button that
// opens an icon chooser dialog. The grid's list store has the picture in column 0 and the name in
// column 1; the cell renderers read those columns, and the activation and edit handlers use column
// 1. User actions are printed as tab-separated lines. On the chooser page the label carries the
// state: its "icon" data holds the current choice, which each opening of the dialog reads and an
// accepted dialog replaces.
void on_item_activated(RukIconView* view, GtkTreePath* path, gpointer) {
  GtkTreeModel* model = ruk_icon_view_get_model(view);
  GtkTreeIter iter;
  gchar* name = nullptr;
  if (gtk_tree_model_get_iter(model, &iter, path)) gtk_tree_model_get(model, &iter, 1, &name, -1);
  kal::demo::report("activated\t%d\t%s", gtk_tree_path_get_indices(path)[0], name ? name : "");
  g_free(name);
}

// Prints the selected row numbers joined by commas, in the order the view returns them; rows 0 and
// 3 might give "0,3". An empty selection prints an empty field.
void on_selection_changed(RukIconView* view, gpointer) {
  std::string rows;
  GList* list = ruk_icon_view_get_selected_items(view);
  for (GList* node = list; node != nullptr; node = node->next) {
    if (!rows.empty()) rows += ",";
    rows += std::to_string(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(node->data))[0]);
  }
  // The list and the paths in it belong to this handler, so both are freed together.
  g_list_free_full(list, GDestroyNotify(gtk_tree_path_free));
  kal::demo::report("selection\t%s", rows.c_str());
}

// The text renderer only announces an edit and does not change the model, so the new text shows up
// because it is written to the store here.
void on_edited(GtkCellRendererText*, gchar* path, gchar* text, gpointer data) {
  auto* store = GTK_LIST_STORE(data);
  GtkTreeIter iter;
  if (gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(store), &iter, path)) gtk_list_store_set(store, &iter, 1, text, -1);
  kal::demo::report("edited\t%s\t%s", path, text);
}

GtkWidget* build_icon_view(const kal::demo::Options& options) {
  static const char* const icons[] = {"folder", "user-home", "user-desktop", "text-x-generic", "image-x-generic",
                                      "application-x-executable", "user-trash", "inode-directory"};
  static const char* const names[] = {"Documents", "Home", "Desktop", "notes.txt", "photo of the summer.jpg",
                                      "script.sh", "Trash", "Projects"};
  GtkListStore* store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  GtkIconTheme* theme = gtk_icon_theme_get_default();
  int size = options.get_int("icon-size", 48);
  GdkPixbuf* pixbufs[G_N_ELEMENTS(icons)];
  // An icon missing from the theme yields null, and its rows then simply have no picture.
  for (size_t i = 0; i < G_N_ELEMENTS(icons); i++)
    pixbufs[i] = gtk_icon_theme_load_icon(theme, icons[i], size, GtkIconLookupFlags(0), nullptr);
  int rows = options.get_int("rows", 40);
  for (int i = 0; i < rows; ++i) {
    std::string name = names[i % 8];
    // The first eight rows keep the plain names and later rounds get a number. Row 17 takes name
    // 1, "Home", and 17 / 8 + 1 = 3, giving "Home 3".
    if (i >= 8) name += " " + std::to_string(i / 8 + 1);
    // Position -1 appends. The row arrives with its values already set, so no listener sees it
    // empty.
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, pixbufs[i % 8], 1, name.c_str(), -1);
  }
  // The store holds its own references to the pictures, so the ones from loading are dropped here.
  for (GdkPixbuf* p : pixbufs)
    if (p) g_object_unref(p);

  GtkWidget* widget = ruk_icon_view_new();
  RukIconView* view = RUK_ICON_VIEW(widget);
  gtk_widget_set_name(widget, "demo-icon-view");
  GtkCellRenderer* pixbuf = gtk_cell_renderer_pixbuf_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view), pixbuf, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(view), pixbuf, "pixbuf", 0);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  bool horizontal = options.get("orientation") == "horizontal";
  // Horizontal items have their text beside the picture, so it is left-aligned, vertically centred
  // and wraps at 160 pixels. Otherwise it is centred, starts at the top and wraps at 96.
  g_object_set(text, "wrap-mode", PANGO_WRAP_WORD_CHAR, "wrap-width", horizontal ? 160 : 96, "xalign",
               horizontal ? 0.0f : 0.5f, "yalign", horizontal ? 0.5f : 0.0f, "editable",
               options.get_bool("editable"), nullptr);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view), text, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(view), text, "text", 1);
  g_signal_connect(text, "edited", G_CALLBACK(on_edited), store);

  ruk_icon_view_set_model(view, GTK_TREE_MODEL(store));
  g_object_unref(store);
  if (horizontal) ruk_icon_view_set_orientation(view, GTK_ORIENTATION_HORIZONTAL);
  if (options.get("layout") == "cols") ruk_icon_view_set_layout_mode(view, RUK_ICON_VIEW_LAYOUT_COLS);
  ruk_icon_view_set_selection_mode(view, options.get_bool("multiple", true) ? GTK_SELECTION_MULTIPLE
                                                                            : GTK_SELECTION_SINGLE);
  ruk_icon_view_set_single_click(view, options.get_bool("single-click"));
  ruk_icon_view_set_single_click_timeout(view, guint(options.get_int("timeout", 0)));
  ruk_icon_view_set_reorderable(view, options.get_bool("reorderable"));
  // Takes comma-separated row numbers: "0,3" selects rows 0 and 3. A part that does not parse as a
  // path is skipped. This runs before the selection handler is connected, so the initial selection
  // is not reported.
  if (options.has("select")) {
    gchar** parts = g_strsplit(options.get("select").c_str(), ",", -1);
    for (gchar** p = parts; *p; p++) {
      GtkTreePath* path = gtk_tree_path_new_from_string(*p);
      if (path) ruk_icon_view_select_path(view, path);
      if (path) gtk_tree_path_free(path);
    }
    g_strfreev(parts);
  }
  g_signal_connect(view, "item-activated", G_CALLBACK(on_item_activated), nullptr);
  g_signal_connect(view, "selection-changed", G_CALLBACK(on_selection_changed), nullptr);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scroller), widget);
  return scroller;
}

// Runs the dialog in a nested main loop, so this handler does not return until the dialog is
// answered. The dialog still exists after the run, which lets the chosen icon be read before it is
// destroyed.
void open_chooser(GtkWidget* button, gpointer data) {
  auto* label = GTK_LABEL(data);
  GtkWidget* toplevel = gtk_widget_get_toplevel(button);
  // The topmost ancestor is a window only once the button has been placed in one, so the dialog
  // otherwise gets no parent.
  GtkWidget* dialog = ruk_icon_chooser_dialog_new("Select an Icon", GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                                  GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_OK,
                                                  GTK_RESPONSE_ACCEPT, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  const gchar* current = static_cast<const gchar*>(g_object_get_data(G_OBJECT(label), "icon"));
  if (current) ruk_icon_chooser_dialog_set_icon(RUK_ICON_CHOOSER_DIALOG(dialog), current);
  gtk_window_move(GTK_WINDOW(dialog), 0, 0);
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    gchar* icon = ruk_icon_chooser_dialog_get_icon(RUK_ICON_CHOOSER_DIALOG(dialog));
    gtk_label_set_text(label, icon ? icon : "(none)");
    // The label takes ownership of the string and frees the previous one, so the earlier pointer
    // to the current icon must not be used after this. A null icon clears the entry. The new
    // string stays valid for the report below because the label now holds it.
    g_object_set_data_full(G_OBJECT(label), "icon", icon, g_free);
    kal::demo::report("icon\t%s", icon ? icon : "");
  } else {
    kal::demo::report("icon-cancelled");
  }
  gtk_widget_destroy(dialog);
}

GtkWidget* build_icon_chooser(const kal::demo::Options& options) {
  GtkWidget* box = gtk_hbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(box), 12);
  GtkWidget* button = gtk_button_new_with_mnemonic("_Choose Icon...");
  GtkWidget* label = gtk_label_new("(none)");
  std::string initial = options.get("icon");
  if (!initial.empty()) {
    gtk_label_set_text(GTK_LABEL(label), initial.c_str());
    // Stored as a separate copy because the local string ends with this function, while the label
    // needs the name each time the dialog opens.
    g_object_set_data_full(G_OBJECT(label), "icon", g_strdup(initial.c_str()), g_free);
  }
  g_signal_connect(button, "clicked", G_CALLBACK(open_chooser), label);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 0);
  // The button is not yet in a window while the page is being built, so the click waits for a
  // timer that runs in the main loop. Returning FALSE makes it fire once.
  if (options.get_bool("open"))
    g_timeout_add(200, [](gpointer b) -> gboolean {
      gtk_button_clicked(GTK_BUTTON(b));
      return FALSE;
    }, button);
  return box;
}

}  // namespace

KAL_DEMO_PAGE("icon-view",
              "[--rows=N] [--layout=cols] [--orientation=horizontal] [--single-click] [--timeout=MS] "
              "[--multiple=0] [--reorderable] [--editable] [--select=I,J] [--icon-size=PX]",
              build_icon_view);
KAL_DEMO_PAGE("icon-chooser", "[--icon=NAME-OR-FILE] [--open]", build_icon_chooser);

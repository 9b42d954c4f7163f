// The bookmarks of the Go menu: one action and menu item per bookmark row of
// the shortcuts model, with digit keys for the first thirty (on the main
// keyboard through the actions, on the keypad through an accelerator group
// of their own), and the context menu that removes or renames one.
#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <string>
#include <utility>
#include <vector>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-window-private.h"
#include "config/kal-check.h"

namespace {

constexpr const gchar kBookmarkFileKey[] = "dravik-window-bookmark-file";
constexpr const gchar kBookmarkItemKey[] = "dravik-window-bookmark-item-identity";
constexpr const gchar kBookmarksPlaceholder[] = "/main-menu/go-menu/placeholder-bookmarks";
// Digits 1 to 0 under three modifier sets reach bookmarks 1 to 30.
constexpr guint kBookmarksWithKeys = 30;

// What a bookmark's menu item knows of its bookmark (owned by the item).
struct BookmarkItem {
  std::string name;
  kal::Ref<DravikFile> file;
  DravikWindow* window;  // not referenced: the item dies with the window's menus
};

GtkTreeModel* model_of(DravikWindow* window) { return GTK_TREE_MODEL(window->priv->shortcuts_model.get()); }

// The name of a menu item in the user-interface manager: its paths are
// split at "/", so a bookmark named "a/b" needs its slash escaped to be
// found again; "%" is escaped too, so that two names never meet.
std::string item_name_for(const gchar* action_name) {
  std::string out;
  for (const gchar* p = action_name; *p != '\0'; ++p) {
    if (*p == '%')
      out += "%25";
    else if (*p == '/')
      out += "%2F";
    else
      out += *p;
  }
  return out;
}

std::string doubled_underscores(const gchar* text) {
  std::string out;
  for (const gchar* p = text; *p != '\0'; ++p) {
    out += *p;
    if (*p == '_') out += '_';
  }
  return out;
}

// The accelerator of bookmark N: Control, Alt, then both, with its last
// digit; none past thirty.
std::string accelerator_for(guint n) {
  if (n > kBookmarksWithKeys) return "";
  const gchar* modifiers = n <= 10 ? "<control>" : n <= 20 ? "<alt>" : "<control><alt>";
  return std::string(modifiers) + std::to_string(n % 10);
}

GdkModifierType keypad_modifiers_for(guint n) {
  if (n <= 10) return GDK_CONTROL_MASK;
  if (n <= 20) return GDK_MOD1_MASK;
  return GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK);
}

void open_bookmark(GtkAction* action, DravikWindow* window) {
  auto* file = static_cast<DravikFile*>(g_object_get_data(G_OBJECT(action), kBookmarkFileKey));
  if (file != nullptr) _dravik_window_open_folder(window, file);
}

gboolean on_keypad_bookmark(GtkAccelGroup*, GObject*, guint keyval, GdkModifierType modifiers, gpointer data) {
  auto* window = DRAVIK_WINDOW(data);
  guint n = keyval - GDK_KP_0;
  if (n == 0) n = 10;
  gboolean control = (modifiers & GDK_CONTROL_MASK) != 0;
  gboolean alt = (modifiers & GDK_MOD1_MASK) != 0;
  if (control && alt)
    n += 20;
  else if (alt)
    n += 10;
  // The numbers are those of the last rebuild, which follows every change
  // of the model: the menu and the keys never disagree.
  const auto& files = window->priv->bookmark_files;
  if (n < 1 || n > files.size() || !files[n - 1]) return FALSE;
  _dravik_window_open_folder(window, files[n - 1].get());
  return TRUE;
}

// The row of the bookmark: the first one with that very folder and that
// name; FALSE when it went meanwhile.
gboolean find_bookmark_row(DravikWindow* window, const BookmarkItem& item, GtkTreeIter* iter) {
  GtkTreeModel* model = model_of(window);
  for (gboolean valid = gtk_tree_model_get_iter_first(model, iter); valid;
       valid = gtk_tree_model_iter_next(model, iter)) {
    DravikFile* file = nullptr;
    gchar* name = nullptr;
    gtk_tree_model_get(model, iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE, &file, DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME,
                       &name, -1);
    auto hold = kal::adopt(file);
    kal::GChars hold_name(name);
    if (file == item.file.get() && name != nullptr && item.name == name) return TRUE;
  }
  return FALSE;
}

void remove_bookmark(GtkWidget*, BookmarkItem* item) {
  DravikWindow* window = item->window;
  GtkWidget* menubar = gtk_ui_manager_get_widget(window->priv->ui_manager.get(), "/main-menu");
  if (menubar != nullptr) gtk_menu_shell_deactivate(GTK_MENU_SHELL(menubar));
  GtkTreeIter iter;
  if (!find_bookmark_row(window, *item, &iter)) return;
  GtkTreePath* path = gtk_tree_model_get_path(model_of(window), &iter);
  dravik_shortcuts_model_remove(window->priv->shortcuts_model.get(), path);
  gtk_tree_path_free(path);
  dravik_window_update_bookmarks(window);
}

void rename_bookmark(GtkWidget*, BookmarkItem* item) {
  DravikWindow* window = item->window;
  kal::GChars name(dravik_dialogs_show_rename(GTK_WINDOW(window), item->name.c_str()));
  GtkTreeIter iter;
  // The dialog ran a main loop: the row is looked up again afterwards.
  if (name && find_bookmark_row(window, *item, &iter))
    dravik_shortcuts_model_rename(window->priv->shortcuts_model.get(), &iter, name.get());
}

}  // namespace

gboolean _dravik_window_menu_item_released(GtkWidget* menu_item, GdkEventButton* event, DravikWindow* window) {
  if (event->button != 3) return FALSE;
  auto* record = static_cast<BookmarkItem*>(g_object_get_data(G_OBJECT(menu_item), kBookmarkItemKey));
  if (record == nullptr) return TRUE;
  GtkWidget* popup = gtk_ui_manager_get_widget(window->priv->ui_manager.get(), "/bookmark-context-menu");
  if (popup == nullptr) return FALSE;
  GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
  guint n_children = g_list_length(children);
  GtkWidget* remove_item = n_children >= 2 ? GTK_WIDGET(children->data) : nullptr;
  GtkWidget* rename_item = n_children >= 2 ? GTK_WIDGET(children->next->data) : nullptr;
  g_list_free(children);
  if (remove_item == nullptr) return FALSE;

  // A copy: removing the bookmark, or another program's edit of the
  // bookmarks file while the popup or the dialog runs, rebuilds the menu
  // and frees the item's own record.
  BookmarkItem item{record->name, record->file, window};
  auto hold_window = kal::ref(window);
  auto hold_popup = kal::ref(popup);
  gulong removing = g_signal_connect(remove_item, "activate", G_CALLBACK(remove_bookmark), &item);
  gulong renaming = g_signal_connect(rename_item, "activate", G_CALLBACK(rename_bookmark), &item);
  dravik_gtk_menu_run(GTK_MENU(popup), window, nullptr, nullptr, event->button, event->time);
  g_signal_handler_disconnect(remove_item, removing);
  g_signal_handler_disconnect(rename_item, renaming);
  return TRUE;
}

void _dravik_window_bookmarks_connect(DravikWindow* window) {
  auto* priv = window->priv;
  priv->shortcuts_model = kal::adopt(dravik_shortcuts_model_get_default());
  GObject* model = G_OBJECT(priv->shortcuts_model.get());
  GCallback rebuild = G_CALLBACK(+[](gpointer data) { dravik_window_update_bookmarks(DRAVIK_WINDOW(data)); });
  const gchar* signals[] = {"row-changed", "row-deleted", "row-inserted", "rows-reordered"};
  for (guint i = 0; i < G_N_ELEMENTS(signals); ++i)
    priv->shortcuts_handlers[i] = kal::Connection(model, g_signal_connect_swapped(model, signals[i], rebuild, window));
}

void _dravik_window_bookmarks_disconnect(DravikWindow* window) {
  auto* priv = window->priv;
  for (auto& handler : priv->shortcuts_handlers) handler.disconnect();
  if (priv->bookmarks_accel_group) {
    gtk_window_remove_accel_group(GTK_WINDOW(window), priv->bookmarks_accel_group.get());
    priv->bookmarks_accel_group.reset();
  }
}

void dravik_window_update_bookmarks(DravikWindow* window) {
  kal_return_if_fail(DRAVIK_IS_WINDOW (window));
  auto* priv = window->priv;
  if (!priv->ui_manager || !priv->shortcuts_model) return;
  GtkUIManager* ui_manager = priv->ui_manager.get();
  GtkActionGroup* group = priv->action_group.get();

  if (priv->bookmarks_accel_group) {
    gtk_ui_manager_remove_ui(ui_manager, priv->bookmarks_merge_id);
    gtk_window_remove_accel_group(GTK_WINDOW(window), priv->bookmarks_accel_group.get());
    priv->bookmarks_accel_group.reset();
  }
  GList* actions = gtk_action_group_list_actions(group);
  for (GList* lp = actions; lp != nullptr; lp = lp->next)
    if (g_object_get_data(G_OBJECT(lp->data), kBookmarkFileKey) != nullptr)
      gtk_action_group_remove_action(group, GTK_ACTION(lp->data));
  g_list_free(actions);
  priv->bookmark_files.clear();

  priv->bookmarks_accel_group = kal::adopt(gtk_accel_group_new());
  gtk_window_add_accel_group(GTK_WINDOW(window), priv->bookmarks_accel_group.get());

  // The rows say themselves what they are: a volume row that has no folder
  // while it is not mounted is neither the separator nor a bookmark.
  GtkTreeModel* model = model_of(window);
  GtkTreeIter iter;
  guint index = 0;
  priv->bookmark_offset = 1;
  gboolean past_separator = FALSE;
  std::vector<std::pair<std::string, BookmarkItem*>> records;
  for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
       valid = gtk_tree_model_iter_next(model, &iter), ++index) {
    DravikFile* file = nullptr;
    gchar* name = nullptr;
    gboolean is_bookmark = FALSE, is_separator = FALSE;
    gtk_tree_model_get(model, &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE, &file, DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME,
                       &name, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK, &is_bookmark,
                       DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &is_separator, -1);
    auto hold = kal::adopt(file);
    kal::GChars hold_name(name);
    if (is_separator && !past_separator) {
      past_separator = TRUE;
      priv->bookmark_offset = index + 1;
      continue;
    }
    if (!is_bookmark || file == nullptr || name == nullptr) continue;

    guint n = guint(priv->bookmark_files.size()) + 1;
    priv->bookmark_files.push_back(kal::ref(file));
    kal::GChars action_name(g_strdup_printf("open-bookmark-%s-%u", name, n));
    std::string label = doubled_underscores(name);
    kal::GChars uri(dravik_vfs_path_dup_uri(file->info->path));
    kal::GChars tooltip(g_strdup_printf(_("Open the \"%s\" directory"), uri.get()));
    auto action = kal::adopt(gtk_action_new(action_name.get(), label.c_str(), tooltip.get(), GTK_STOCK_DIRECTORY));
    g_object_set_data_full(G_OBJECT(action.get()), kBookmarkFileKey, g_object_ref(file), g_object_unref);
    g_signal_connect(action.get(), "activate", G_CALLBACK(open_bookmark), window);
    gtk_action_group_add_action_with_accel(group, action.get(), accelerator_for(n).c_str());

    if (n <= kBookmarksWithKeys) {
      GClosure* closure = g_cclosure_new_object(G_CALLBACK(on_keypad_bookmark), G_OBJECT(window));
      gtk_accel_group_connect(priv->bookmarks_accel_group.get(), GDK_KP_0 + n % 10, keypad_modifiers_for(n),
                              GtkAccelFlags(0), closure);
    }

    std::string item_name = item_name_for(action_name.get());
    gtk_ui_manager_add_ui(ui_manager, priv->bookmarks_merge_id, kBookmarksPlaceholder, item_name.c_str(),
                          action_name.get(), GTK_UI_MANAGER_MENUITEM, FALSE);
    records.push_back({std::string(kBookmarksPlaceholder) + "/" + item_name, new BookmarkItem{name, kal::ref(file),
                                                                                              window}});
  }
  // The items are built once for all of them, then given their records.
  for (auto& [item_path, record] : records) {
    GtkWidget* item = gtk_ui_manager_get_widget(ui_manager, item_path.c_str());
    if (item != nullptr)
      g_object_set_data_full(G_OBJECT(item), kBookmarkItemKey, record,
                             [](gpointer data) { delete static_cast<BookmarkItem*>(data); });
    else
      delete record;
  }
}

void _dravik_window_add_bookmark(DravikWindow* window) {
  auto* priv = window->priv;
  if (!priv->current_directory || !priv->shortcuts_model) return;
  // After the last row, among the bookmarks; before it, the first bookmark
  // of a list without any would land above the separator.
  gint n_rows = gtk_tree_model_iter_n_children(model_of(window), nullptr);
  if (n_rows == 0) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(n_rows, -1);
  dravik_shortcuts_model_add(priv->shortcuts_model.get(), path, priv->current_directory.get());
  gtk_tree_path_free(path);
}

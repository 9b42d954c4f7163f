/*
 * Builds the menus, the icon column and the click and drop handling that the two side panes share.
 * A pane passes its own functions in as callbacks, and the code here decides when they run: a
 * press is remembered until its release opens the row, while a right click or the menu key asks
 * for the context menu. Volume operations go through one helper that reports failures. Dropped
 * paths are collected in a per-drag record and later handed to the drop seam, after a menu when
 * the action is still open.
 */
#include "app/window/dravik-side-pane-util.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/window/dravik-shortcuts-icon-renderer.h"
#include "app/window/dravik-side-pane-seams.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "widgets/ruk-binding.h"

namespace {

// The signature the mount, unmount and eject calls have in common, which lets one helper run all
// three.
typedef gboolean (*Operation)(DravikVfsVolume* volume, GtkWidget* window, GError** error);

// FAILURE is used as the format itself, with the volume's name as its one argument, so every
// translation of it must keep exactly one %s.
gboolean run(GtkWidget* widget, DravikVfsVolume* volume, Operation operation, const gchar* failure) {
  kal::Error error;
  if (operation(volume, _dravik_side_pane_window(widget), error.out())) return TRUE;
  dravik_dialogs_show_error(widget, error.get(), failure, dravik_vfs_volume_get_name(volume));
  return FALSE;
}

// Connected swapped through the item helper, so it receives the pane and not the menu item.
void empty_trash(GtkWidget* pane) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_empty_trash(application.get(), pane);
}

}  // namespace

// gtk_widget_get_toplevel() returns the topmost ancestor even when that is no window; a widget not
// yet packed anywhere gets itself back. Both checks turn such cases into NULL.
GtkWidget* _dravik_side_pane_window(GtkWidget* widget) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  return gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? toplevel : nullptr;
}

gboolean _dravik_side_pane_mount(GtkWidget* widget, DravikVfsVolume* volume) {
  return run(widget, volume, dravik_vfs_volume_mount, _("Failed to mount \"%s\""));
}

gboolean _dravik_side_pane_unmount(GtkWidget* widget, DravikVfsVolume* volume) {
  return run(widget, volume, dravik_vfs_volume_unmount, _("Failed to unmount \"%s\""));
}

gboolean _dravik_side_pane_eject(GtkWidget* widget, DravikVfsVolume* volume) {
  return run(widget, volume, dravik_vfs_volume_eject, _("Failed to eject \"%s\""));
}

// Items appear in the order of the providers, then of each provider's actions. With FALSE nothing
// was appended, so a caller can leave out a separator.
gboolean _dravik_side_pane_append_folder_actions(GtkWidget* menu, GtkWidget* widget, DravikxProviderFactory* factory,
                                                 DravikFile* folder) {
  gboolean any = FALSE;
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_MENU_PROVIDER);
  for (GList* lp = providers; lp != nullptr; lp = lp->next) {
    GList* actions = dravikx_menu_provider_get_folder_actions(DRAVIKX_MENU_PROVIDER(lp->data),
                                                              _dravik_side_pane_window(widget),
                                                              DRAVIKX_FILE_INFO(folder));
    for (GList* ap = actions; ap != nullptr; ap = ap->next) {
      GtkWidget* item = gtk_action_create_menu_item(GTK_ACTION(ap->data));
      // The item keeps its action for as long as the menu lives.
      g_object_set_data_full(G_OBJECT(item), "dravik-action", ap->data, g_object_unref);
      gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
      gtk_widget_show(item);
      any = TRUE;
    }
    // Frees just the list cells: the reference to each action has moved to its menu item.
    g_list_free(actions);
  }
  g_list_free_full(providers, g_object_unref);
  return any;
}

// The signal is connected swapped, so CALLBACK gets DATA as its first argument. A NULL callback
// leaves an item that does nothing when activated.
GtkWidget* _dravik_side_pane_append_item(GtkWidget* menu, const gchar* mnemonic, const gchar* stock_id,
                                         gboolean sensitive, GCallback callback, gpointer data) {
  GtkWidget* item = gtk_image_menu_item_new_with_mnemonic(mnemonic);
  if (stock_id != nullptr)
    gtk_image_menu_item_set_image(GTK_IMAGE_MENU_ITEM(item), gtk_image_new_from_stock(stock_id, GTK_ICON_SIZE_MENU));
  gtk_widget_set_sensitive(item, sensitive);
  if (callback != nullptr) g_signal_connect_swapped(item, "activate", callback, data);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
  return item;
}

void _dravik_side_pane_append_separator(GtkWidget* menu) {
  GtkWidget* item = gtk_separator_menu_item_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
}

// Both tests are needed: a folder inside the trash has the same scheme, and other schemes have
// roots too. NULL gives FALSE.
gboolean _dravik_side_pane_is_trash_root(DravikFile* file) {
  return file != nullptr && dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH &&
         dravik_vfs_path_is_root(file->info->path);
}

// A volume takes precedence: the trash test is reached only for rows without one. For an unmounted
// volume that cannot be ejected, Mount is sensitive and Unmount is not; once mounted it is the
// other way round. Eject stays sensitive in both states.
void _dravik_side_pane_append_row_items(GtkWidget* menu, GtkWidget* pane, DravikFile* file, DravikVfsVolume* volume,
                                        gboolean openable, const DravikSidePaneRowItems* items) {
  auto data = static_cast<gpointer>(pane);
  _dravik_side_pane_append_item(menu, _("_Open"), GTK_STOCK_OPEN, openable, items->open, data);
  _dravik_side_pane_append_item(menu, _("Open in New Window"), nullptr, openable, items->open_in_new_window, data);
  _dravik_side_pane_append_separator(menu);
  if (volume != nullptr) {
    bool mounted = dravik_vfs_volume_is_mounted(volume);
    _dravik_side_pane_append_item(menu, _("_Mount Volume"), nullptr, !mounted, items->mount, data);
    if (dravik_vfs_volume_is_ejectable(volume))
      _dravik_side_pane_append_item(menu, _("E_ject Volume"), nullptr, TRUE, items->eject, data);
    else
      _dravik_side_pane_append_item(menu, _("_Unmount Volume"), nullptr, mounted, items->unmount, data);
    _dravik_side_pane_append_separator(menu);
  } else if (_dravik_side_pane_is_trash_root(file)) {
    // The trash root's size serves as the sign of content: at 0 the item is shown but insensitive.
    _dravik_side_pane_append_item(menu, _("_Empty Trash"), nullptr, file->info->size > 0, G_CALLBACK(empty_trash),
                                  data);
    _dravik_side_pane_append_separator(menu);
  }
}

// The caller gets a borrowed renderer, valid as long as the column holds it. The two column
// numbers must match the model the view will show, since the renderer's "file" and "volume" are
// read from them for every row.
GtkTreeViewColumn* _dravik_side_pane_column_new(DravikPreferences* preferences, const gchar* size_property,
                                                const gchar* emblems_property, gint file_column, gint volume_column,
                                                GtkCellRenderer** icon_renderer) {
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_reorderable(column, FALSE);
  gtk_tree_view_column_set_resizable(column, FALSE);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
  gtk_tree_view_column_set_spacing(column, 2);
  GtkCellRenderer* renderer = dravik_shortcuts_icon_renderer_new();
  gtk_tree_view_column_pack_start(column, renderer, FALSE);
  gtk_tree_view_column_set_attributes(column, renderer, "file", file_column, "volume", volume_column, nullptr);
  ruk_binding_new(preferences, size_property, renderer, "size");
  ruk_binding_new(preferences, emblems_property, renderer, "emblems");
  // The view keeps the rows' sizes it measured: a new icon size shows only
  // once the column measures them again.
  auto remeasure = +[](GObject*, GParamSpec*, gpointer column) {
    gtk_tree_view_column_queue_resize(GTK_TREE_VIEW_COLUMN(column));
  };
  // Connecting with the column as object drops the handler when the column is finalized, so a
  // renderer that lives longer cannot call into a dead column.
  g_signal_connect_object(renderer, "notify::size", G_CALLBACK(remeasure), column, GConnectFlags(0));
  g_signal_connect_object(renderer, "notify::emblems", G_CALLBACK(remeasure), column, GConnectFlags(0));
  *icon_renderer = renderer;
  return column;
}

// An ASK drop is first replaced by the user's choice. If the menu is dismissed the action becomes
// 0, the perform step is skipped and the answer is FALSE.
gboolean _dravik_side_pane_drop_into(GtkWidget* widget, DravikFile* folder, GList* paths, GdkDragAction action,
                                     GdkDragAction accepted, guint time) {
  if (action == GDK_ACTION_ASK) action = _dravik_side_pane_seam_dnd_ask(widget, folder, paths, time, accepted);
  return action != 0 && _dravik_side_pane_seam_dnd_perform(widget, folder, paths, action);
}

// RESULT is passed through unless a right click showed the menu, which makes it TRUE. Double-click
// events are of another type and change nothing here.
gboolean DravikSidePaneClicks::pressed(GtkTreeView* view, GdkEventButton* event, gboolean result,
                                       const DravikSidePaneActions& actions) {
  GtkTreePath* path = nullptr;
  // The event's coordinates fit the path lookup only when they belong to the bin window; presses
  // on other windows of the view, or below the last row, end here with no path to free.
  if (event->window != gtk_tree_view_get_bin_window(view) ||
      !gtk_tree_view_get_path_at_pos(view, gint(event->x), gint(event->y), &path, nullptr, nullptr, nullptr))
    return result;
  if (event->type == GDK_BUTTON_PRESS) {
    if (event->button == 3) {
      actions.context_menu(view, path, event->button, event->time);
      // TRUE stops further handling of a press that the menu has already answered.
      result = TRUE;
    } else if ((event->button == 1 || event->button == 2) &&
               (event->state & gtk_accelerator_get_default_mod_mask()) == 0) {
      pressed_button_ = gint(event->button);
    }
  }
  gtk_tree_path_free(path);
  return result;
}

// The row to open is the selected one, so the tree view's own press handler must have moved the
// selection before this runs.
void DravikSidePaneClicks::released(GtkTreeView* view, GdkEventButton* event, const DravikSidePaneActions& actions) {
  if (gint(event->button) == pressed_button_) {
    if (event->button == 1)
      actions.open(view);
    else if (event->button == 2)
      actions.open_in_new_window(view);
  }
  // Reset on every release, matching or not: after pressing button 1 and releasing button 3, the
  // later release of button 1 opens nothing. No real button equals -1.
  pressed_button_ = -1;
}

// Relies on a selection mode that allows a single row at most, as
// gtk_tree_selection_get_selected() does not work with multiple selection. Button 0 tells the menu
// code that no mouse button started it.
gboolean _dravik_side_pane_popup_menu(GtkTreeView* view, gboolean (*parent_popup_menu)(GtkWidget*),
                                      const DravikSidePaneActions& actions) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter))
    return parent_popup_menu != nullptr && parent_popup_menu(GTK_WIDGET(view));
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  actions.context_menu(view, path, 0, gtk_get_current_event_time());
  gtk_tree_path_free(path);
  return TRUE;
}

DravikSidePaneDropData::~DravikSidePaneDropData() { dravik_vfs_path_list_free(paths); }

// The first answer of a drag is kept and later ones are ignored until clear() runs, so a fresh
// list at the drop needs a clear() before it.
void DravikSidePaneDropData::receive(GtkSelectionData* data, bool uri_list) {
  if (ready) return;
  if (uri_list && gtk_selection_data_get_format(data) == 8 && gtk_selection_data_get_length(data) > 0) {
    // The copy is cut at the reported length and ends in a NUL, as the string parser needs.
    kal::GChars text(g_strndup(reinterpret_cast<const gchar*>(gtk_selection_data_get_data(data)),
                               gsize(gtk_selection_data_get_length(data))));
    paths = dravik_vfs_path_list_from_string(text.get(), nullptr);
  }
  // Set even for the wrong target or for empty data: the answer has come, and PATHS simply stays
  // NULL.
  ready = true;
}

// PATHS is filled only together with READY, so there is nothing to free before that. OCCURRED is
// left as it is.
void DravikSidePaneDropData::clear() {
  if (!ready) return;
  dravik_vfs_path_list_free(paths);
  paths = nullptr;
  ready = false;
}

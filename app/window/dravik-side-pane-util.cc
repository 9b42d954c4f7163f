#include "app/window/dravik-side-pane-util.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-dialogs.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"

namespace {

typedef gboolean (*Operation)(DravikVfsVolume* volume, GtkWidget* window, GError** error);

gboolean run(GtkWidget* widget, DravikVfsVolume* volume, Operation operation, const gchar* failure) {
  kal::Error error;
  if (operation(volume, _dravik_side_pane_window(widget), error.out())) return TRUE;
  dravik_dialogs_show_error(widget, error.get(), failure, dravik_vfs_volume_get_name(volume));
  return FALSE;
}

}  // namespace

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
    g_list_free(actions);
  }
  g_list_free_full(providers, g_object_unref);
  return any;
}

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

gboolean _dravik_side_pane_is_trash_root(DravikFile* file) {
  return file != nullptr && dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH &&
         dravik_vfs_path_is_root(file->info->path);
}

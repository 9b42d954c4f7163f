#include "extensions-api/dravikx-menu-provider.h"

#include "config/kal-check.h"
#include "extensions-api/dravikx-private.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikxMenuProviderIface DravikxMenuProviderInterface;

G_DEFINE_INTERFACE(DravikxMenuProvider, dravikx_menu_provider, G_TYPE_OBJECT)

static void dravikx_menu_provider_default_init(DravikxMenuProviderIface*) {}

GList* dravikx_menu_provider_get_file_actions(DravikxMenuProvider* provider, GtkWidget* window, GList* files) {
  kal_return_val_if_fail(DRAVIKX_IS_MENU_PROVIDER (provider), nullptr);
  kal_return_val_if_fail(GTK_IS_WINDOW (window), nullptr);
  kal_return_val_if_fail(files != NULL, nullptr);
  DravikxMenuProviderIface* iface = DRAVIKX_MENU_PROVIDER_GET_IFACE(provider);
  if (iface->get_file_actions == nullptr) return nullptr;
  GList* actions = iface->get_file_actions(provider, window, files);
  dravikx_object_list_take_reference(actions, provider);
  return actions;
}

GList* dravikx_menu_provider_get_folder_actions(DravikxMenuProvider* provider, GtkWidget* window,
                                                DravikxFileInfo* folder) {
  kal_return_val_if_fail(DRAVIKX_IS_MENU_PROVIDER (provider), nullptr);
  kal_return_val_if_fail(GTK_IS_WINDOW (window), nullptr);
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (folder), nullptr);
  kal_return_val_if_fail(dravikx_file_info_is_directory (folder), nullptr);
  DravikxMenuProviderIface* iface = DRAVIKX_MENU_PROVIDER_GET_IFACE(provider);
  if (iface->get_folder_actions == nullptr) return nullptr;
  GList* actions = iface->get_folder_actions(provider, window, folder);
  dravikx_object_list_take_reference(actions, provider);
  return actions;
}

GList* dravikx_menu_provider_get_dnd_actions(DravikxMenuProvider* provider, GtkWidget* window,
                                             DravikxFileInfo* folder, GList* files) {
  kal_return_val_if_fail(DRAVIKX_IS_MENU_PROVIDER (provider), nullptr);
  kal_return_val_if_fail(GTK_IS_WINDOW (window), nullptr);
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (folder), nullptr);
  kal_return_val_if_fail(dravikx_file_info_is_directory (folder), nullptr);
  kal_return_val_if_fail(files != NULL, nullptr);
  DravikxMenuProviderIface* iface = DRAVIKX_MENU_PROVIDER_GET_IFACE(provider);
  if (iface->get_dnd_actions == nullptr) return nullptr;
  GList* actions = iface->get_dnd_actions(provider, window, folder, files);
  dravikx_object_list_take_reference(actions, provider);
  return actions;
}

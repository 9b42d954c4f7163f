// DravikxMenuProvider: extensions that add actions for selected files, for
// a folder and for a drop onto a folder.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-file-info.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_MENU_PROVIDER (dravikx_menu_provider_get_type())
#define DRAVIKX_MENU_PROVIDER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_MENU_PROVIDER, DravikxMenuProvider))
#define DRAVIKX_IS_MENU_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_MENU_PROVIDER))
#define DRAVIKX_MENU_PROVIDER_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIKX_TYPE_MENU_PROVIDER, DravikxMenuProviderIface))

typedef struct _DravikxMenuProvider DravikxMenuProvider;
typedef struct _DravikxMenuProviderIface DravikxMenuProviderIface;

// All three operations are optional. Lists of GtkAction; the list and one
// reference to each action go to the caller.
struct _DravikxMenuProviderIface {
  GTypeInterface g_iface;

  GList* (*get_file_actions)(DravikxMenuProvider* provider, GtkWidget* window, GList* files);
  GList* (*get_folder_actions)(DravikxMenuProvider* provider, GtkWidget* window, DravikxFileInfo* folder);
  GList* (*get_dnd_actions)(DravikxMenuProvider* provider, GtkWidget* window, DravikxFileInfo* folder,
                            GList* files);
};

GType dravikx_menu_provider_get_type(void) G_GNUC_CONST;

// Every action returned holds a reference to its provider.
GList* dravikx_menu_provider_get_file_actions(DravikxMenuProvider* provider, GtkWidget* window, GList* files);
GList* dravikx_menu_provider_get_folder_actions(DravikxMenuProvider* provider, GtkWidget* window,
                                                DravikxFileInfo* folder);
GList* dravikx_menu_provider_get_dnd_actions(DravikxMenuProvider* provider, GtkWidget* window,
                                             DravikxFileInfo* folder, GList* files);

G_END_DECLS

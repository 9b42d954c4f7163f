// What the shortcuts view and the folder tree share: the volume operations
// behind their rows, the extensions' folder actions in their context menus,
// and menu items of the usual kinds.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "vfs/volumes/dravik-vfs-volume.h"

G_BEGIN_DECLS

// The toplevel GtkWindow of WIDGET, or NULL.
GtkWidget* _dravik_side_pane_window(GtkWidget* widget);

// Mounts, unmounts or ejects VOLUME with the toplevel of WIDGET as parent;
// on failure shows "Failed to mount \"%s\"" (unmount, eject) with the
// volume's name and answers FALSE.
gboolean _dravik_side_pane_mount(GtkWidget* widget, DravikVfsVolume* volume);
gboolean _dravik_side_pane_unmount(GtkWidget* widget, DravikVfsVolume* volume);
gboolean _dravik_side_pane_eject(GtkWidget* widget, DravikVfsVolume* volume);

// Appends one item per folder action of every menu provider for FOLDER in
// WIDGET's toplevel window; TRUE when there was one.
gboolean _dravik_side_pane_append_folder_actions(GtkWidget* menu, GtkWidget* widget, DravikxProviderFactory* factory,
                                                 DravikFile* folder);

// A shown item; STOCK_ID (or NULL) gives its image. The callback gets
// DATA.
GtkWidget* _dravik_side_pane_append_item(GtkWidget* menu, const gchar* mnemonic, const gchar* stock_id,
                                         gboolean sensitive, GCallback callback, gpointer data);
void _dravik_side_pane_append_separator(GtkWidget* menu);

// Whether FILE is the root of the trash.
gboolean _dravik_side_pane_is_trash_root(DravikFile* file);

G_END_DECLS

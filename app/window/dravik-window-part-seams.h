// Where the main window reaches the folder views, the side panes, the
// clipboard manager and a view's folder context menu. The window includes
// only this header, so it builds without the views' headers.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

// The folder view types in the window's order (icons, details, compact
// list, thumbnails): the registered type, or G_TYPE_INVALID for a view that
// is not built yet.
GType _dravik_window_seam_view_type(gint index);
// The side panes (0 shortcuts, 1 folder tree), G_TYPE_INVALID while missing.
GType _dravik_window_seam_side_pane_type(guint kind);

// Redraws WIDGET whenever the clipboard of its display changes; the
// returned object lives as long as the watch (NULL while there is no
// clipboard manager).
GObject* _dravik_window_seam_clipboard_watch(GtkWidget* widget);

// The folder context menu of a standard view; nothing for other views.
void _dravik_window_seam_view_folder_menu(GtkWidget* view);

G_END_DECLS

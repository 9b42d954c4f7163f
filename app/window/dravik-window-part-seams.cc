#include "app/window/dravik-window-part-seams.h"

#include "app/core/dravik-clipboard-manager.h"
#include "app/window/dravik-shortcuts-pane.h"
#include "app/window/dravik-tree-pane.h"

// dravik-window-seam-view.cc
GType _dravik_window_seam_stand_in_view_type(void);

GType _dravik_window_seam_view_type(gint index) {
  // The plain icon grid stands in for the icon view; the others are missing.
  return index == 0 ? _dravik_window_seam_stand_in_view_type() : G_TYPE_INVALID;
}

GType _dravik_window_seam_side_pane_type(guint kind) {
  return kind == 0 ? dravik_shortcuts_pane_get_type() : kind == 1 ? dravik_tree_pane_get_type() : G_TYPE_INVALID;
}

GObject* _dravik_window_seam_clipboard_watch(GtkWidget* widget) {
  DravikClipboardManager* manager = dravik_clipboard_manager_get_for_display(gtk_widget_get_display(widget));
  // One redraw handler however often the widget is realized again.
  g_signal_handlers_disconnect_by_func(manager, reinterpret_cast<gpointer>(gtk_widget_queue_draw), widget);
  g_signal_connect_object(manager, "changed", G_CALLBACK(gtk_widget_queue_draw), widget, G_CONNECT_SWAPPED);
  return G_OBJECT(manager);
}

void _dravik_window_seam_view_folder_menu(GtkWidget*) {}

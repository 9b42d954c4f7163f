#include "app/window/dravik-window-part-seams.h"

// dravik-window-seam-view.cc
GType _dravik_window_seam_stand_in_view_type(void);

GType _dravik_window_seam_view_type(gint index) {
  // The plain icon grid stands in for the icon view; the others are missing.
  return index == 0 ? _dravik_window_seam_stand_in_view_type() : G_TYPE_INVALID;
}

GType _dravik_window_seam_side_pane_type(guint) { return G_TYPE_INVALID; }

GObject* _dravik_window_seam_clipboard_watch(GtkWidget*) { return nullptr; }

void _dravik_window_seam_view_folder_menu(GtkWidget*) {}

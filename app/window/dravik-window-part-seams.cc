#include "app/window/dravik-window-part-seams.h"

#include "app/views/dravik-details-view.h"

#include "app/window/dravik-shortcuts-pane.h"
#include "app/window/dravik-tree-pane.h"

// dravik-window-seam-view.cc
GType _dravik_window_seam_stand_in_view_type(void);

GType _dravik_window_seam_view_type(gint index) {
  // The plain icon grid stands in for the icon view; the others are missing.
  if (index == 1) return dravik_details_view_get_type();
  return index == 0 ? _dravik_window_seam_stand_in_view_type() : G_TYPE_INVALID;
}

GType _dravik_window_seam_side_pane_type(guint kind) {
  return kind == 0 ? dravik_shortcuts_pane_get_type() : kind == 1 ? dravik_tree_pane_get_type() : G_TYPE_INVALID;
}

GObject* _dravik_window_seam_clipboard_watch(GtkWidget*) { return nullptr; }

void _dravik_window_seam_view_folder_menu(GtkWidget*) {}

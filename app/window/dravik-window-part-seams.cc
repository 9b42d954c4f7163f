/*
 * Maps the window's small numbers for views and side panes to registered GTypes, with
 * G_TYPE_INVALID as the answer for a number that has no type.
 */
#include "app/window/dravik-window-part-seams.h"

#include "app/views/dravik-compact-view.h"
#include "app/views/dravik-icon-view.h"
#include "app/views/dravik-standard-view.h"
#include "app/views/dravik-thumbnails-view.h"
#include "app/window/dravik-shortcuts-pane.h"
#include "app/window/dravik-tree-pane.h"

GType _dravik_window_seam_view_type(gint index) {
  switch (index) {
    case 0:
      return dravik_icon_view_get_type();
    case 1:
      // The details view is not in the program yet: the window shows the
      // icon view when it is asked for.
      return G_TYPE_INVALID;
    case 2:
      return dravik_compact_view_get_type();
    case 3:
      return dravik_thumbnails_view_get_type();
    default:
      return G_TYPE_INVALID;
  }
}

// Kind 0 gives the shortcuts pane and 1 the tree pane; 2 or more falls through to G_TYPE_INVALID.
GType _dravik_window_seam_side_pane_type(guint kind) {
  return kind == 0 ? dravik_shortcuts_pane_get_type() : kind == 1 ? dravik_tree_pane_get_type() : G_TYPE_INVALID;
}

GObject* _dravik_window_seam_clipboard_watch(GtkWidget*) { return nullptr; }

// The type check comes first, so the cast runs only on a standard view.
void _dravik_window_seam_view_folder_menu(GtkWidget* view) {
  if (DRAVIK_IS_STANDARD_VIEW(view)) dravik_standard_view_folder_context_menu(DRAVIK_STANDARD_VIEW(view));
}

// Where the main window meets parts of the program that are not in it yet:
// the launcher, the status bar, the throbber, the trash action, the
// clipboard manager and the folder context menu of a
// view. Each call does the plain thing that stands in for the missing
// part, so the window works without it; when a part lands, its call here
// becomes a call of the real thing and the window itself does not change.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

// The folder view types in the window's order (icons, details, compact
// list, thumbnails): the registered type, or G_TYPE_INVALID for a view that
// is not built yet.
GType _dravik_window_seam_view_type(gint index);
// The location bars (0 the path bar of buttons, 1 the location entry) and
// the side panes (0 shortcuts, 1 folder tree), G_TYPE_INVALID while missing.
GType _dravik_window_seam_location_bar_type(guint kind);
GType _dravik_window_seam_side_pane_type(guint kind);

// The launcher of a window (a DravikNavigator and DravikComponent with
// "current-directory", "selected-files" and "change-directory"), or NULL
// while there is none.
GObject* _dravik_window_seam_launcher_new(gboolean new_window_only, GtkWidget* widget, GtkUIManager* ui_manager);
// Opens FOLDER through the launcher: in the launcher's own window when
// SAME_WINDOW (its "change-directory"), else in a new window.
void _dravik_window_seam_launcher_open_folder(GObject* launcher, GtkWidget* window, DravikFile* folder,
                                              gboolean same_window);

// The status bar with its "text" property, shown text pushed on the
// context "Main text"; and the menu-bar throbber with "animated".
GtkWidget* _dravik_window_seam_statusbar_new(void);
GtkWidget* _dravik_window_seam_throbber_new(void);

// The "open-trash" action (the window connects its "activate").
GtkAction* _dravik_window_seam_trash_action_new(void);

// Redraws WIDGET whenever the clipboard of its display changes; the
// returned object lives as long as the watch (NULL while there is no
// clipboard manager).
GObject* _dravik_window_seam_clipboard_watch(GtkWidget* widget);

// The folder context menu of a standard view; nothing for other views.
void _dravik_window_seam_view_folder_menu(GtkWidget* view);

G_END_DECLS

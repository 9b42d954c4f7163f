// Where the application object and its dialogs reach the parts above them:
// the icon factory, the main window, the launcher and the preferences and
// bulk-renamer dialogs. The core files include only this header, so they
// build without the window's and the dialogs' headers.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

// An icon of the screen's icon theme, SIZE pixels square, or NULL (the icon
// factory's dravik_icon_factory_load_icon without fallback).
GdkPixbuf* _dravik_seam_load_icon(GdkScreen* screen, const gchar* icon_name, gint size);
// The icon of a file, SIZE pixels square, or NULL.
GdkPixbuf* _dravik_seam_load_file_icon(GdkScreen* screen, DravikFile* file, gint size);

// A new main window with the role, on the screen, not shown yet; NULL
// with the error while there is no main window.
GtkWindow* _dravik_seam_window_new(const gchar* role, GdkScreen* screen, GError** error);
// Whether a window is a main window.
gboolean _dravik_seam_is_main_window(GtkWindow* window);
// Shows the folder in the main window.
void _dravik_seam_window_set_current_directory(GtkWindow* window, DravikFile* directory);

// Opens the folder in a new process of the program's own executable (as
// the launcher starts one); a failure to start it is shown.
void _dravik_seam_open_folder_in_new_process(DravikFile* folder, GdkScreen* screen);

// The preferences dialog, not shown yet (dravik_preferences_dialog_new).
GtkWidget* _dravik_seam_preferences_dialog_new(GtkWindow* parent, GError** error);

// Opens the bulk renamer on FILES (dravik_show_renamer_dialog); FALSE with
// the error while there is none.
gboolean _dravik_seam_show_renamer_dialog(GdkScreen* screen, DravikFile* current_directory, GList* files,
                                          gboolean standalone, gboolean new_process, GError** error);

G_END_DECLS

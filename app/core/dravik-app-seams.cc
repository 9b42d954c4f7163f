/*
 * Forwards each request of the core to the icon factory, the main window, the launcher or a
 * dialog, holding the factories and launchers it needs for the length of one call.
 */
#include "app/core/dravik-app-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-icon-factory.h"
#include "app/dialogs/dravik-preferences-dialog.h"
#include "app/dialogs/dravik-renamer-dialog.h"
#include "app/window/dravik-launcher.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"

GdkPixbuf* _dravik_seam_load_icon(GdkScreen* screen, const gchar* icon_name, gint size) {
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(gtk_icon_theme_get_for_screen(screen)));
  return dravik_icon_factory_load_icon(factory.get(), icon_name, size, FALSE);
}

GdkPixbuf* _dravik_seam_load_file_icon(GdkScreen* screen, DravikFile* file, gint size) {
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(gtk_icon_theme_get_for_screen(screen)));
  return dravik_icon_factory_load_file_icon(factory.get(), file, DRAVIK_FILE_ICON_STATE_DEFAULT, size);
}

// Role and screen go in as construction properties, so the window has both from the start. The
// error is not set here.
GtkWindow* _dravik_seam_window_new(const gchar* role, GdkScreen* screen, GError**) {
  return GTK_WINDOW(g_object_new(DRAVIK_TYPE_WINDOW, "role", role, "screen", screen, nullptr));
}

gboolean _dravik_seam_is_main_window(GtkWindow* window) { return DRAVIK_IS_WINDOW(window); }

void _dravik_seam_window_set_current_directory(GtkWindow* window, DravikFile* directory) {
  dravik_window_set_current_directory(DRAVIK_WINDOW(window), directory);
}

// The node lives on the stack and has no neighbours, so the launcher gets a list of one folder
// that needs no freeing and is gone when this function returns.
void _dravik_seam_open_folder_in_new_process(DravikFile* folder, GdkScreen* screen) {
  // The program's own executable, never a name looked up in the program
  // path; a failure to start it is shown on the screen.
  auto launcher = kal::adopt(dravik_launcher_new(TRUE, screen));
  GList folders = {folder, nullptr, nullptr};
  _dravik_launcher_open_in_new_processes(launcher.get(), _dravik_launcher_program_path(), &folders, screen);
}

GtkWidget* _dravik_seam_preferences_dialog_new(GtkWindow* parent, GError**) {
  return dravik_preferences_dialog_new(parent);
}

// The renamer's opening gives no result to pass on, so the answer is TRUE for every call and the
// error stays untouched.
gboolean _dravik_seam_show_renamer_dialog(GdkScreen* screen, DravikFile* current_directory, GList* files,
                                          gboolean standalone, gboolean new_process, GError**) {
  dravik_show_renamer_dialog(screen, current_directory, files, standalone, new_process);
  return TRUE;
}


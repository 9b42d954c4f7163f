#include "app/core/dravik-app-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-options.h"
#include "app/dialogs/dravik-preferences-dialog.h"
#include "app/dialogs/dravik-renamer-dialog.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-internal-commands.h"

void _dravik_seam_set_missing_error(GError** error, const gchar* what) {
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, _("%s is not available in this version of Kalmora"), what);
}

GdkPixbuf* _dravik_seam_load_icon(GdkScreen* screen, const gchar* icon_name, gint size) {
  if (icon_name == nullptr || *icon_name == '\0') return nullptr;
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(screen);
  if (g_path_is_absolute(icon_name)) return gdk_pixbuf_new_from_file_at_size(icon_name, size, size, nullptr);
  return gtk_icon_theme_load_icon(icon_theme, icon_name, size, GtkIconLookupFlags(0), nullptr);
}

GdkPixbuf* _dravik_seam_load_file_icon(GdkScreen* screen, DravikFile* file, gint size) {
  GtkIconTheme* icon_theme = gtk_icon_theme_get_for_screen(screen);
  const gchar* icon_name = dravik_file_get_icon_name(file, DRAVIK_FILE_ICON_STATE_DEFAULT, icon_theme);
  GdkPixbuf* icon = _dravik_seam_load_icon(screen, icon_name, size);
  if (icon == nullptr) icon = _dravik_seam_load_icon(screen, "gnome-fs-regular", size);
  return icon;
}

GtkWindow* _dravik_seam_window_new(const gchar* role, GdkScreen* screen, GError**) {
  return GTK_WINDOW(g_object_new(DRAVIK_TYPE_WINDOW, "role", role, "screen", screen, nullptr));
}

gboolean _dravik_seam_is_main_window(GtkWindow* window) { return DRAVIK_IS_WINDOW(window); }

void _dravik_seam_window_set_current_directory(GtkWindow* window, DravikFile* directory) {
  dravik_window_set_current_directory(DRAVIK_WINDOW(window), directory);
}

void _dravik_seam_open_folder_in_new_process(DravikFile* folder, GdkScreen* screen) {
  // What the launcher does for a folder it may not show itself: the
  // program again, found through the program path, with the folder's URI
  // as its one argument; a failure is not reported.
  kal::GChars uri(dravik_vfs_path_dup_uri(folder->info->path));
  gchar* argv[] = {const_cast<gchar*>(dravik_program_name), uri.get(), nullptr};
  dravik_vfs_spawn_on_screen(screen, nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr);
}

GtkWidget* _dravik_seam_preferences_dialog_new(GtkWindow* parent, GError**) {
  return dravik_preferences_dialog_new(parent);
}

gboolean _dravik_seam_show_renamer_dialog(GdkScreen* screen, DravikFile* current_directory, GList* files,
                                          gboolean standalone, gboolean new_process, GError**) {
  dravik_show_renamer_dialog(screen, current_directory, files, standalone, new_process);
  return TRUE;
}


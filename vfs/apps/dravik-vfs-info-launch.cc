// Launching a file from its information record: a desktop entry by its
// keys, anything else as a program given the path list.
#include <glib/gi18n-lib.h>
#include <string.h>

#include <string>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "vfs/apps/dravik-vfs-exec-private.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/apps/dravik-vfs-info-launch-private.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"
#include "vfs/paths/dravik-vfs-path-private.h"

namespace {

void set_inval(GError** error, const gchar* message) {
  g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, message);
}

}  // namespace

gboolean _dravik_vfs_info_build_launch(const DravikVfsInfo* info, GList* path_list, GdkScreen* screen,
                                       gchar*** argv_return, gboolean* startup_notify, gchar** icon_return,
                                       gboolean* handled, gboolean* handled_result, GError** error) {
  *argv_return = nullptr;
  *startup_notify = FALSE;
  *icon_return = nullptr;
  *handled = FALSE;
  *handled_result = FALSE;

  kal::GChars filename(_dravik_vfs_path_translate_dup_string(info->path, DRAVIK_VFS_PATH_SCHEME_FILE, error));
  if (!filename) return FALSE;

  const gchar* name = dravik_vfs_path_get_name(info->path);
  bool desktop_entry = info->mime_info != nullptr && info->mime_info == dravik_vfs_mime_application_x_desktop &&
                       strcmp(name, ".directory") != 0;
  if (!desktop_entry) {
    // A "%" of the program's own name is not a field code: "run%d" must
    // start run%d, not run in the folder of the first file.
    kal::GChars quoted(g_shell_quote(filename.get()));
    std::string command;
    for (const gchar* p = quoted.get(); *p != '\0'; ++p) command += *p == '%' ? std::string("%%") : std::string(1, *p);
    command += " %F";
    return dravik_vfs_exec_parse(command.c_str(), FALSE, path_list, nullptr, nullptr, nullptr, FALSE, nullptr,
                                 argv_return, error);
  }

  VelkRc* rc = velk_rc_simple_open(filename.get(), TRUE);
  if (rc == nullptr) {
    set_inval(error, _("Failed to parse file"));
    return FALSE;
  }
  velk_rc_set_group(rc, "Desktop Entry");
  const gchar* type = velk_rc_read_entry_untranslated(rc, "Type", "Application");
  gboolean result = FALSE;
  if (strcmp(type, "Application") == 0) {
    gboolean expand = TRUE;
    const gchar* command = velk_rc_read_entry_untranslated(rc, "X-Kalmora-Command-Exec", nullptr);
    if (command == nullptr) command = velk_rc_read_entry_untranslated(rc, "X-Kalmora-Env-Exec", nullptr);
    if (command == nullptr) {
      expand = FALSE;
      command = velk_rc_read_entry_untranslated(rc, "Exec", nullptr);
    }
    if (command == nullptr) {
      set_inval(error, _("No Exec field specified"));
    } else {
      const gchar* entry_name = velk_rc_read_entry(rc, "Name", nullptr);
      const gchar* icon = velk_rc_read_entry(rc, "Icon", nullptr);
      gboolean terminal = velk_rc_read_bool_entry(rc, "Terminal", FALSE);
      *startup_notify = velk_rc_read_bool_entry(rc, "StartupNotify", FALSE) ||
                        velk_rc_read_bool_entry(rc, "X-KDE-StartupNotify", FALSE);
      *icon_return = g_strdup(icon);
      result = dravik_vfs_exec_parse(command, expand, path_list, icon, entry_name, filename.get(), terminal,
                                     nullptr, argv_return, error);
    }
  } else if (strcmp(type, "Link") == 0) {
    const gchar* url = velk_rc_read_entry_untranslated(rc, "URL", nullptr);
    if (url == nullptr) {
      set_inval(error, _("No URL field specified"));
    } else {
      *handled = TRUE;
      kal::GChars own(g_strdup(url));
      velk_rc_close(rc);
      *handled_result = dravik_vfs_mime_open_URI(own.get(), screen) == TRUE;
      return TRUE;
    }
  } else {
    set_inval(error, _("Invalid desktop file"));
  }
  velk_rc_close(rc);
  return result;
}

gboolean dravik_vfs_info_execute(const DravikVfsInfo* info, GdkScreen* screen, GList* path_list,
                                 const gchar* working_directory, GError** error) {
  kal_return_val_if_fail(info != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  kal_return_val_if_fail(screen == NULL || GDK_IS_SCREEN (screen), FALSE);
  kal_return_val_if_fail(working_directory == NULL || g_path_is_absolute (working_directory), FALSE);
  if (screen == nullptr) screen = gdk_screen_get_default();

  gchar** argv = nullptr;
  gboolean startup_notify = FALSE;
  gchar* icon = nullptr;
  gboolean handled = FALSE;
  gboolean handled_result = FALSE;
  if (!_dravik_vfs_info_build_launch(info, path_list, screen, &argv, &startup_notify, &icon, &handled,
                                     &handled_result, error))
    return FALSE;
  kal::GStrv args(argv);
  kal::GChars icon_name(icon);
  if (handled) return handled_result;

  kal::GChars directory;
  if (working_directory == nullptr) {
    DravikVfsPath* first = path_list != nullptr ? static_cast<DravikVfsPath*>(path_list->data) : info->path;
    GError* folder_error = nullptr;
    directory.reset(_dravik_vfs_exec_local_folder(first, &folder_error));
    if (folder_error != nullptr) {
      g_propagate_error(error, folder_error);
      return FALSE;
    }
    working_directory = directory.get();
  }
  return dravik_vfs_exec_on_screen(screen, working_directory, args.get(), nullptr, G_SPAWN_SEARCH_PATH,
                                   startup_notify, icon_name.get(), error);
}

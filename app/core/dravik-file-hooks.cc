/*
 * Keeps two replaceable function pointers through which file objects reach the windows and dialogs
 * above them. The setters swap a pointer, and the underscore functions call through it or fall
 * back when it is null.
 */
#include "app/core/dravik-file-hooks.h"

#include <glib/gi18n-lib.h>

#include <utility>

#include "app/dialogs/dravik-chooser-dialog.h"

namespace {

DravikFileOpenFolderFunc open_folder_func = nullptr;
DravikFileShowChooserFunc show_chooser_func = nullptr;

}  // namespace

// Handing back the previous function lets a caller put it back later.
DravikFileOpenFolderFunc dravik_file_hooks_set_open_folder(DravikFileOpenFolderFunc func) {
  return std::exchange(open_folder_func, func);
}

DravikFileShowChooserFunc dravik_file_hooks_set_show_chooser(DravikFileShowChooserFunc func) {
  return std::exchange(show_chooser_func, func);
}

gboolean _dravik_file_hooks_open_folder(DravikFile* folder, GdkScreen* screen, GError** error) {
  if (open_folder_func == nullptr) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, _("No window can be opened for the folder"));
    return FALSE;
  }
  return open_folder_func(folder, screen, error);
}

gboolean _dravik_file_hooks_show_chooser(gpointer parent, DravikFile* file, gboolean open, GError** error) {
  // The fallback reports success as soon as the dialog call returns, and leaves ERROR unset.
  if (show_chooser_func == nullptr) {
    dravik_show_chooser_dialog(parent, file, open);
    return TRUE;
  }
  return show_chooser_func(parent, file, open, error);
}

#include "app/window/dravik-side-pane-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-clipboard-manager.h"
#include "app/core/dravik-dnd.h"
#include "app/core/dravik-dialogs.h"
#include "app/dialogs/dravik-properties-dialog.h"
#include "app/core/dravik-gtk-extensions.h"
#include "config/kal-holders.h"

DravikClipboardManager* _dravik_side_pane_seam_clipboard_get(GdkDisplay* display) {
  return dravik_clipboard_manager_get_for_display(display);
}

gboolean _dravik_side_pane_seam_clipboard_can_paste(DravikClipboardManager* clipboard) {
  return dravik_clipboard_manager_get_can_paste(clipboard);
}

void _dravik_side_pane_seam_clipboard_copy_files(GtkWidget*, DravikClipboardManager* clipboard, GList* files) {
  dravik_clipboard_manager_copy_files(clipboard, files);
}

void _dravik_side_pane_seam_clipboard_cut_files(GtkWidget*, DravikClipboardManager* clipboard, GList* files) {
  dravik_clipboard_manager_cut_files(clipboard, files);
}

void _dravik_side_pane_seam_clipboard_paste_files(GtkWidget* parent, DravikClipboardManager* clipboard,
                                                  DravikVfsPath* target) {
  dravik_clipboard_manager_paste_files(clipboard, target, parent, nullptr, FALSE);
}

GdkDragAction _dravik_side_pane_seam_dnd_ask(GtkWidget* widget, DravikFile* folder, GList* path_list, guint time,
                                             GdkDragAction actions) {
  return dravik_dnd_ask(widget, folder, path_list, time, actions);
}

gboolean _dravik_side_pane_seam_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list,
                                            GdkDragAction action) {
  return dravik_dnd_perform(widget, file, path_list, action, nullptr);
}

void _dravik_side_pane_seam_show_properties(GtkWindow* parent, DravikFile* file) {
  GtkWidget* dialog = dravik_properties_dialog_new();
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog), file);
  gtk_widget_show(dialog);
}

/*
 * Thin forwarding layer between the folder views and the application, the clipboard manager, the
 * dialogs and the shortcuts model. It keeps no state: each call fetches the shared object it needs
 * or is handed it by the view, passes the arguments on and lets go of what it fetched. Closures
 * and path lists go through untouched, so their ownership rules are those of the functions called.
 */
#include "app/views/dravik-standard-view-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-clipboard-manager.h"
#include "app/core/dravik-create-dialog.h"
#include "app/core/dravik-dialogs.h"
#include "app/dialogs/dravik-properties-dialog.h"
#include "app/dialogs/dravik-renamer-dialog.h"
#include "app/window/dravik-shortcuts-model.h"
#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-info.h"

// The new reference goes straight to the caller instead of into a kal::adopt holder: the view
// keeps it from realize to unrealize and unrefs it there.
DravikClipboardManager* _dravik_standard_view_seam_clipboard_get(GdkDisplay* display) {
  return dravik_clipboard_manager_get_for_display(display);
}

gboolean _dravik_standard_view_seam_clipboard_can_paste(DravikClipboardManager* clipboard) {
  return dravik_clipboard_manager_get_can_paste(clipboard);
}

gboolean _dravik_standard_view_seam_clipboard_has_cut_file(DravikClipboardManager* clipboard, DravikFile* file) {
  return dravik_clipboard_manager_has_cut_file(clipboard, file);
}

// The widget is unnamed because the clipboard manager's copy takes no parent; the parameter stays
// so that copy and cut share one signature in the header.
void _dravik_standard_view_seam_clipboard_copy_files(GtkWidget*, DravikClipboardManager* clipboard, GList* files) {
  dravik_clipboard_manager_copy_files(clipboard, files);
}

void _dravik_standard_view_seam_clipboard_cut_files(GtkWidget*, DravikClipboardManager* clipboard, GList* files) {
  dravik_clipboard_manager_cut_files(clipboard, files);
}

void _dravik_standard_view_seam_clipboard_paste_files(DravikClipboardManager* clipboard, DravikVfsPath* target,
                                                      GtkWidget* widget, GClosure* new_files, gboolean links) {
  dravik_clipboard_manager_paste_files(clipboard, target, widget, new_files, links);
}

void _dravik_standard_view_seam_make_directories(GtkWidget* parent, GList* path_list, GClosure* new_files) {
  // dravik_application_get hands out a reference, and the adopting holder gives it back when the
  // function returns, so no path through here leaks one. The other job functions below follow the
  // same pattern.
  auto application = kal::adopt(dravik_application_get());
  dravik_application_make_directories(application.get(), parent, path_list, new_files);
}

void _dravik_standard_view_seam_create_files(GtkWidget* parent, GList* path_list, GClosure* new_files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_create_files(application.get(), parent, path_list, new_files);
}

void _dravik_standard_view_seam_copy_to(GtkWidget* parent, GList* source_paths, GList* target_paths, GClosure* new_files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_copy_to(application.get(), parent, source_paths, target_paths, new_files);
}

void _dravik_standard_view_seam_copy_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target,
                                 GClosure* new_files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_copy_into(application.get(), parent, source_paths, target, new_files);
}

void _dravik_standard_view_seam_link_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target,
                                 GClosure* new_files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_link_into(application.get(), parent, source_paths, target, new_files);
}

void _dravik_standard_view_seam_restore_files(GtkWidget* parent, GList* files, GClosure* new_files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_restore_files(application.get(), parent, files, new_files);
}

// Unlinking yields no new paths to select, hence no closure among the arguments.
void _dravik_standard_view_seam_unlink_files(GtkWidget* parent, GList* files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_unlink_files(application.get(), parent, files);
}

gchar* _dravik_standard_view_seam_show_create_dialog(GtkWidget* parent, const gchar* mime_type, const gchar* name,
                                            const gchar* title) {
  // Both holders live until the dialog call has returned, so the mime info stays valid while the
  // dialog uses it. The returned string is passed on unchanged for the caller to free.
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  auto mime_info = kal::adopt(dravik_vfs_mime_database_get_info(database.get(), mime_type));
  return dravik_show_create_dialog(parent, mime_info.get(), name, title);
}

void _dravik_standard_view_seam_show_properties(GtkWidget* parent, DravikFile* file) {
  GtkWidget* dialog = GTK_WIDGET(
      g_object_new(DRAVIK_TYPE_PROPERTIES_DIALOG, "destroy-with-parent", TRUE, "file", file, nullptr));
  // For a widget not yet packed into a window, GTK returns the topmost ancestor, which need not be
  // a window. The test on the next line keeps the GTK_WINDOW cast from seeing such a widget; the
  // dialog is then shown without a parent, and destroy-with-parent has nothing to follow.
  GtkWidget* toplevel = gtk_widget_get_toplevel(parent);
  if (gtk_widget_is_toplevel(toplevel)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));
  gtk_widget_show(dialog);
}

void _dravik_standard_view_seam_show_renamer(GtkWidget* parent, DravikFile* current_directory, GList* files) {
  dravik_show_renamer_dialog(parent, current_directory, files, FALSE, TRUE);
}

void _dravik_standard_view_seam_add_bookmark(GtkWidget*, DravikFile* folder) {
  // After the last row: the first bookmark of a list without any belongs
  // below the separator, not above it among the fixed places.
  auto model = kal::adopt(dravik_shortcuts_model_get_default());
  // A NULL parent counts the top-level rows. With 7 rows, at indices 0 to 6, the path becomes 7,
  // one past the last; the -1 only ends the argument list.
  GtkTreePath* path = gtk_tree_path_new_from_indices(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()), nullptr), -1);
  dravik_shortcuts_model_add(model.get(), path, folder);
  // The path was allocated here and is released here, after the model has used it for the
  // insertion.
  gtk_tree_path_free(path);
}

#include "app/views/dravik-standard-view-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-create-dialog.h"
#include "app/core/dravik-dialogs.h"
#include "app/dialogs/dravik-properties-dialog.h"
#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-info.h"

namespace {

// One message for every command whose part is missing: the command's name
// as the primary text, what is missing as the secondary one.
void report_missing(gpointer parent, const gchar* command, const gchar* what) {
  kal::Error error;
  _dravik_seam_set_missing_error(error.out(), what);
  dravik_dialogs_show_error(parent, error.get(), "%s", command);
}

}  // namespace

DravikClipboardManager* _dravik_standard_view_seam_clipboard_get(GdkDisplay*) { return nullptr; }

gboolean _dravik_standard_view_seam_clipboard_can_paste(DravikClipboardManager*) { return FALSE; }

gboolean _dravik_standard_view_seam_clipboard_has_cut_file(DravikClipboardManager*, DravikFile*) { return FALSE; }

void _dravik_standard_view_seam_clipboard_copy_files(GtkWidget* parent, DravikClipboardManager*, GList*) {
  report_missing(parent, _("Failed to copy the selected files"), _("The clipboard"));
}

void _dravik_standard_view_seam_clipboard_cut_files(GtkWidget* parent, DravikClipboardManager*, GList*) {
  report_missing(parent, _("Failed to cut the selected files"), _("The clipboard"));
}

void _dravik_standard_view_seam_clipboard_paste_files(DravikClipboardManager*, DravikVfsPath*, GtkWidget* widget, GClosure*,
                                             gboolean) {
  report_missing(widget, _("Failed to paste files"), _("The clipboard"));
}

void _dravik_standard_view_seam_make_directories(GtkWidget* parent, GList* path_list, GClosure* new_files) {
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

void _dravik_standard_view_seam_unlink_files(GtkWidget* parent, GList* files) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_unlink_files(application.get(), parent, files);
}

gchar* _dravik_standard_view_seam_show_create_dialog(GtkWidget* parent, const gchar* mime_type, const gchar* name,
                                            const gchar* title) {
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  auto mime_info = kal::adopt(dravik_vfs_mime_database_get_info(database.get(), mime_type));
  return dravik_show_create_dialog(parent, mime_info.get(), name, title);
}

void _dravik_standard_view_seam_show_properties(GtkWidget* parent, DravikFile* file) {
  GtkWidget* dialog = GTK_WIDGET(
      g_object_new(DRAVIK_TYPE_PROPERTIES_DIALOG, "destroy-with-parent", TRUE, "file", file, nullptr));
  GtkWidget* toplevel = gtk_widget_get_toplevel(parent);
  if (gtk_widget_is_toplevel(toplevel)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));
  gtk_widget_show(dialog);
}

void _dravik_standard_view_seam_show_renamer(GtkWidget* parent, DravikFile* current_directory, GList* files) {
  kal::Error error;
  if (!_dravik_seam_show_renamer_dialog(gtk_widget_get_screen(parent), current_directory, files, FALSE, TRUE,
                                        error.out()))
    dravik_dialogs_show_error(parent, error.get(), "%s", _("Failed to rename the selected files"));
}

void _dravik_standard_view_seam_add_bookmark(GtkWidget* parent, DravikFile*) {
  report_missing(parent, _("Failed to add the bookmark"), _("The shortcuts pane"));
}

#include "app/views/dravik-view-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-dialogs.h"
#include "config/kal-holders.h"

namespace {

// One message for every command whose part is missing: the command's name
// as the primary text, what is missing as the secondary one.
void report_missing(gpointer parent, const gchar* command, const gchar* what) {
  kal::Error error;
  _dravik_seam_set_missing_error(error.out(), what);
  dravik_dialogs_show_error(parent, error.get(), "%s", command);
}

}  // namespace

DravikClipboardManager* _dravik_view_seam_clipboard_get(GdkDisplay*) { return nullptr; }

gboolean _dravik_view_seam_clipboard_can_paste(DravikClipboardManager*) { return FALSE; }

gboolean _dravik_view_seam_clipboard_has_cut_file(DravikClipboardManager*, DravikFile*) { return FALSE; }

void _dravik_view_seam_clipboard_copy_files(GtkWidget* parent, DravikClipboardManager*, GList*) {
  report_missing(parent, _("Failed to copy the selected files"), _("The clipboard"));
}

void _dravik_view_seam_clipboard_cut_files(GtkWidget* parent, DravikClipboardManager*, GList*) {
  report_missing(parent, _("Failed to cut the selected files"), _("The clipboard"));
}

void _dravik_view_seam_clipboard_paste_files(DravikClipboardManager*, DravikVfsPath*, GtkWidget* widget, GClosure*,
                                             gboolean) {
  report_missing(widget, _("Failed to paste files"), _("The clipboard"));
}

void _dravik_view_seam_make_directories(GtkWidget* parent, GList*, GClosure*) {
  report_missing(parent, _("Failed to create the folder"), _("Creating folders"));
}

void _dravik_view_seam_create_files(GtkWidget* parent, GList*, GClosure*) {
  report_missing(parent, _("Failed to create the file"), _("Creating files"));
}

void _dravik_view_seam_copy_to(GtkWidget* parent, GList*, GList*, GClosure*) {
  report_missing(parent, _("Failed to create the document"), _("Copying files"));
}

void _dravik_view_seam_copy_into(GtkWidget* parent, GList*, DravikVfsPath*, GClosure*) {
  report_missing(parent, _("Failed to duplicate the selected files"), _("Copying files"));
}

void _dravik_view_seam_link_into(GtkWidget* parent, GList*, DravikVfsPath*, GClosure*) {
  report_missing(parent, _("Failed to link the selected files"), _("Linking files"));
}

void _dravik_view_seam_restore_files(GtkWidget* parent, GList*, GClosure*) {
  report_missing(parent, _("Failed to restore the selected files"), _("Restoring files"));
}

void _dravik_view_seam_unlink_files(GtkWidget* parent, GList*) {
  report_missing(parent, _("Failed to delete the selected files"), _("Deleting files"));
}

gchar* _dravik_view_seam_show_create_dialog(GtkWidget* parent, const gchar*, const gchar*, const gchar* title) {
  report_missing(parent, title, _("The create dialog"));
  return nullptr;
}

void _dravik_view_seam_show_properties(GtkWidget* parent, DravikFile*) {
  report_missing(parent, _("Failed to show the properties"), _("The properties dialog"));
}

void _dravik_view_seam_show_renamer(GtkWidget* parent, DravikFile* current_directory, GList* files) {
  kal::Error error;
  if (!_dravik_seam_show_renamer_dialog(gtk_widget_get_screen(parent), current_directory, files, FALSE, TRUE,
                                        error.out()))
    dravik_dialogs_show_error(parent, error.get(), "%s", _("Failed to rename the selected files"));
}

void _dravik_view_seam_add_bookmark(GtkWidget* parent, DravikFile*) {
  report_missing(parent, _("Failed to add the bookmark"), _("The shortcuts pane"));
}

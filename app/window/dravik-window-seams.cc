/*
 * Supplies the bodies of the _dravik_seam_ functions, most of which pass their arguments on to the
 * models, dialogs, icon factory or application. Those that need the application fetch it, make one
 * call and drop the reference, so no state is kept here between calls. Pasting and dropping files
 * have nothing to forward to: they show an error through show_missing, and the drop functions also
 * return a value that means nothing was done.
 */
#include "app/window/dravik-window-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-abstract-dialog.h"
#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-create-dialog.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-icon-factory.h"
#include "app/dialogs/dravik-chooser-dialog.h"
#include "app/dialogs/dravik-properties-dialog.h"
#include "app/views/dravik-icon-renderer.h"
#include "app/views/dravik-list-model.h"
#include "app/window/dravik-shortcuts-model.h"
#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

// The text serves both as the subject of the error and as the dialog's message. It is passed
// through "%s" so that a percent sign in a translation is not read as a format.
void show_missing(gpointer parent, const gchar* what) {
  kal::Error error;
  _dravik_seam_set_missing_error(error.out(), what);
  dravik_dialogs_show_error(parent, error.get(), "%s", what);
}

}  // namespace

// Makes a new model without a folder; _dravik_seam_completion_model_set_folder gives it one.
// Hidden files are included, folders come before files, and names sort in ascending order.
GtkTreeModel* _dravik_seam_completion_model_new(void) {
  DravikListModel* model = dravik_list_model_new();
  dravik_list_model_set_show_hidden(model, TRUE);
  dravik_list_model_set_folders_first(model, TRUE);
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model), DRAVIK_COLUMN_FILE_NAME, GTK_SORT_ASCENDING);
  return GTK_TREE_MODEL(model);
}

void _dravik_seam_completion_model_set_folder(GtkTreeModel* model, DravikFolder* folder) {
  dravik_list_model_set_folder(DRAVIK_LIST_MODEL(model), folder);
}

// The cell reads its file from DRAVIK_COLUMN_FILE, so the layout's model must use that column
// numbering, as the completion model does. FALSE keeps the cell from taking up spare width.
void _dravik_seam_pack_file_icon_cell(GtkCellLayout* layout, gint size) {
  GtkCellRenderer* cell = dravik_icon_renderer_new();
  g_object_set(cell, "size", size, nullptr);
  gtk_cell_layout_pack_start(layout, cell, FALSE);
  gtk_cell_layout_add_attribute(layout, cell, "file", DRAVIK_COLUMN_FILE);
}

// Uses the icon theme of the given screen, not the default factory. The factory reference ends
// with the call, while the pixbuf's reference goes to the caller.
GdkPixbuf* _dravik_seam_file_icon(GdkScreen* screen, DravikFile* file, DravikFileIconState state, gint size) {
  auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(gtk_icon_theme_get_for_screen(screen)));
  return dravik_icon_factory_load_file_icon(factory.get(), file, state, size);
}

GdkPixbuf* _dravik_seam_named_icon(GdkScreen* screen, const gchar* icon_name, gint size) {
  return _dravik_seam_load_icon(screen, icon_name, size);
}

GtkTreeModel* _dravik_seam_shortcuts_model_get_default(void) {
  return GTK_TREE_MODEL(dravik_shortcuts_model_get_default());
}

// Answers FALSE for any display, in step with the paste function below, which only shows an error.
gboolean _dravik_seam_clipboard_can_paste(GdkDisplay*) { return FALSE; }

void _dravik_seam_clipboard_paste_files(GdkDisplay*, DravikVfsPath*, GtkWidget* widget) {
  show_missing(widget, _("Pasting files"));
}

// A zero action tells the caller that no drop action was chosen.
GdkDragAction _dravik_seam_dnd_ask(GtkWidget* widget, DravikFile*, GList*, guint, GdkDragAction) {
  show_missing(widget, _("Dropping files"));
  return GdkDragAction(0);
}

gboolean _dravik_seam_dnd_perform(GtkWidget* widget, DravikFile*, GList*, GdkDragAction) {
  show_missing(widget, _("Dropping files"));
  return FALSE;
}

void _dravik_seam_open_window(DravikFile* folder, GdkScreen* screen) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_open_window(application.get(), folder, screen);
}

void _dravik_seam_link_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_link_into(application.get(), parent, source_paths, target, nullptr);
}

void _dravik_seam_copy_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_copy_into(application.get(), parent, source_paths, target, nullptr);
}

void _dravik_seam_make_directories(GtkWidget* parent, GList* paths) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_make_directories(application.get(), parent, paths, nullptr);
}

void _dravik_seam_empty_trash(GtkWidget* parent) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_empty_trash(application.get(), parent);
}

// Without a content type the dialog gets a null MIME info. The database and the info are held
// until the dialog function returns, and its string is handed on unchanged.
gchar* _dravik_seam_show_create_dialog(GtkWidget* parent, const gchar* content_type, const gchar* name,
                                       const gchar* title) {
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  auto mime_info = kal::adopt(content_type != nullptr
                                  ? dravik_vfs_mime_database_get_info(database.get(), content_type)
                                  : nullptr);
  return dravik_show_create_dialog(parent, mime_info.get(), name, title);
}

void _dravik_seam_show_chooser_dialog(GtkWidget* parent, DravikFile* file, gboolean open) {
  dravik_show_chooser_dialog(parent, file, open);
}

// Shows the dialog and returns without waiting for it. The file is set before the dialog appears.
// With a parent, the dialog stays above it and is destroyed with it; with null it stands alone.
void _dravik_seam_show_properties(GtkWindow* parent, DravikFile* file) {
  GtkWidget* dialog = dravik_properties_dialog_new();
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog), file);
  gtk_widget_show(dialog);
}

GType _dravik_seam_abstract_dialog_get_type(void) { return dravik_abstract_dialog_get_type(); }

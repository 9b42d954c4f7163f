#include "app/core/dravik-app-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-options.h"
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

void _dravik_seam_stock_init(void) {}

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

GtkWidget* _dravik_seam_preferences_dialog_new(GtkWindow*, GError** error) {
  _dravik_seam_set_missing_error(error, _("The preferences dialog"));
  return nullptr;
}

gboolean _dravik_seam_show_renamer_dialog(GdkScreen*, DravikFile*, GList*, gboolean, gboolean, GError** error) {
  _dravik_seam_set_missing_error(error, _("The bulk renamer"));
  return FALSE;
}

namespace {

const gchar kProgressDialogKey[] = "dravik-seam-progress-dialog";

void show_now(GtkDialog* dialog) { gtk_widget_show_now(GTK_WIDGET(dialog)); }

}  // namespace

GtkWidget* _dravik_seam_progress_dialog_new(const gchar* icon_name, const gchar* title, DravikVfsJob* job,
                                            GdkScreen* screen) {
  GtkWidget* dialog = gtk_dialog_new();
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 350, -1);
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_icon_name(GTK_WINDOW(dialog), icon_name);
  gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  g_object_set_data(G_OBJECT(dialog), kProgressDialogKey, GINT_TO_POINTER(1));

  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 6);
  GtkWidget* heading = gtk_label_new(title);
  gtk_misc_set_alignment(GTK_MISC(heading), 0.0f, 0.5f);
  GtkWidget* message = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(message), 0.0f, 0.5f);
  gtk_label_set_ellipsize(GTK_LABEL(message), PANGO_ELLIPSIZE_START);
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(bar), " ");
  gtk_box_pack_start(GTK_BOX(box), heading, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), message, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
  gtk_widget_show_all(box);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), box, TRUE, TRUE, 0);

  g_object_set_data_full(G_OBJECT(dialog), "job", g_object_ref(job), g_object_unref);
  g_object_set_data(G_OBJECT(dialog), "message", message);
  g_object_set_data(G_OBJECT(dialog), "bar", bar);

  g_signal_connect_swapped(job, "percent", G_CALLBACK(+[](GtkDialog* self, gdouble percent) {
    auto* progress = GTK_PROGRESS_BAR(g_object_get_data(G_OBJECT(self), "bar"));
    gtk_progress_bar_set_fraction(progress, CLAMP(percent / 100.0, 0.0, 1.0));
  }), dialog);
  g_signal_connect_swapped(job, "info-message", G_CALLBACK(+[](GtkDialog* self, const gchar* text) {
    gtk_label_set_text(GTK_LABEL(g_object_get_data(G_OBJECT(self), "message")), text);
  }), dialog);
  g_signal_connect_swapped(job, "ask", G_CALLBACK(+[](GtkDialog* self, const gchar* question,
                                                      DravikVfsJobResponse choices) {
    show_now(self);
    return dravik_dialogs_show_job_ask(GTK_WINDOW(self), question, choices);
  }), dialog);
  g_signal_connect_swapped(job, "ask-replace", G_CALLBACK(+[](GtkDialog* self, DravikVfsInfo* src,
                                                              DravikVfsInfo* dst) {
    show_now(self);
    return dravik_dialogs_show_job_ask_replace(GTK_WINDOW(self), src, dst);
  }), dialog);
  g_signal_connect_swapped(job, "error", G_CALLBACK(+[](GtkDialog* self, GError* error) {
    show_now(self);
    dravik_dialogs_show_job_error(GTK_WINDOW(self), error);
  }), dialog);
  g_signal_connect_swapped(job, "finished", G_CALLBACK(+[](GtkDialog* self) {
    gtk_dialog_response(self, GTK_RESPONSE_ACCEPT);
  }), dialog);
  // Runs before any handler the caller connects (the one that destroys it).
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint response) {
    if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_OK || response == GTK_RESPONSE_YES) return;
    dravik_vfs_job_cancel(DRAVIK_VFS_JOB(g_object_get_data(G_OBJECT(self), "job")));
  }), nullptr);
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget* self) {
    gpointer job = g_object_get_data(G_OBJECT(self), "job");
    if (job != nullptr) g_signal_handlers_disconnect_matched(job, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
  }), nullptr);
  return dialog;
}

gboolean _dravik_seam_is_progress_dialog(GtkWindow* window) {
  return g_object_get_data(G_OBJECT(window), kProgressDialogKey) != nullptr;
}

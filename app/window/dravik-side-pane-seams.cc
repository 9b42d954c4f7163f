/*
 * Answers the side panes' calls for the clipboard, for drops and for the properties dialog. The
 * clipboard calls hand out no manager, refuse pasting, and show an error for copy, cut and paste.
 * For a drop, the menu call turns a user's choice into one action, and the perform call then
 * passes folders to the application or runs an executable with the dropped paths. No state is kept
 * between calls.
 */
#include "app/window/dravik-side-pane-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/dialogs/dravik-properties-dialog.h"
#include "app/core/dravik-gtk-extensions.h"
#include "config/kal-holders.h"

namespace {

// PART goes into the error as the thing that is missing. WHAT is passed as an argument to "%s", so
// a percent sign in a translation is not read as a format.
void report_missing(gpointer parent, const gchar* what, const gchar* part) {
  kal::Error error;
  _dravik_seam_set_missing_error(error.out(), part);
  dravik_dialogs_show_error(parent, error.get(), "%s", what);
}

constexpr const char* kActionKey = "dravik-side-pane-drop-action";

}  // namespace

DravikClipboardManager* _dravik_side_pane_seam_clipboard_get(GdkDisplay*) { return nullptr; }

gboolean _dravik_side_pane_seam_clipboard_can_paste(DravikClipboardManager*) { return FALSE; }

void _dravik_side_pane_seam_clipboard_copy_files(GtkWidget* parent, DravikClipboardManager*, GList*) {
  report_missing(parent, _("Failed to copy the selected folder"), _("The clipboard"));
}

void _dravik_side_pane_seam_clipboard_cut_files(GtkWidget* parent, DravikClipboardManager*, GList*) {
  report_missing(parent, _("Failed to cut the selected folder"), _("The clipboard"));
}

void _dravik_side_pane_seam_clipboard_paste_files(GtkWidget* parent, DravikClipboardManager*, DravikVfsPath*) {
  report_missing(parent, _("Failed to paste files"), _("The clipboard"));
}

GdkDragAction _dravik_side_pane_seam_dnd_ask(GtkWidget* widget, DravikFile*, GList*, guint time,
                                             GdkDragAction actions) {
  struct Item {
    GdkDragAction action;
    const gchar* label;
  };
  // N_ only marks the labels for translation; _() looks them up when the items are made.
  const Item items[] = {
      {GDK_ACTION_COPY, N_("_Copy here")},
      {GDK_ACTION_MOVE, N_("_Move here")},
      {GDK_ACTION_LINK, N_("_Link here")},
  };
  // The "activate" handlers write here through a pointer, so this local must outlive the menu. It
  // stays 0 when nothing is chosen, and for Cancel, which has no handler.
  GdkDragAction chosen = GdkDragAction(0);
  GtkWidget* menu = gtk_menu_new();
  for (const Item& item : items) {
    // With copy and link offered, the menu holds those two, the separator and Cancel.
    if ((actions & item.action) == 0) continue;
    GtkWidget* entry = gtk_menu_item_new_with_mnemonic(_(item.label));
    g_object_set_data(G_OBJECT(entry), kActionKey, GINT_TO_POINTER(item.action));
    g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkWidget* entry, GdkDragAction* out) {
                       *out = GdkDragAction(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(entry), kActionKey)));
                     }),
                     &chosen);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    gtk_widget_show(entry);
  }
  GtkWidget* separator = gtk_separator_menu_item_new();
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), separator);
  gtk_widget_show(separator);
  GtkWidget* cancel = gtk_image_menu_item_new_from_stock(GTK_STOCK_CANCEL, nullptr);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), cancel);
  gtk_widget_show(cancel);
  dravik_gtk_menu_run(GTK_MENU(menu), widget, nullptr, nullptr, 0, time);
  return chosen;
}

gboolean _dravik_side_pane_seam_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list,
                                            GdkDragAction action) {
  auto application = kal::adopt(dravik_application_get());
  // Folders are tested first, so one that also counts as executable is not run. TRUE then means
  // the request was handed to the application, not that the files have arrived.
  if (dravik_file_is_directory(file)) {
    DravikVfsPath* target = file->info->path;
    switch (action) {
      case GDK_ACTION_COPY: dravik_application_copy_into(application.get(), widget, path_list, target, nullptr); break;
      case GDK_ACTION_MOVE: dravik_application_move_into(application.get(), widget, path_list, target, nullptr); break;
      case GDK_ACTION_LINK: dravik_application_link_into(application.get(), widget, path_list, target, nullptr); break;
      default: return FALSE;
    }
    return TRUE;
  }
  // ACTION plays no part from here on: the paths are passed to the executable whichever was
  // chosen.
  if (!dravik_file_is_executable(file)) return FALSE;
  kal::Error error;
  if (dravik_file_execute(file, gtk_widget_get_screen(widget), path_list, error.out())) return TRUE;
  dravik_dialogs_show_error(widget, error.get(), _("Failed to execute file \"%s\""), file->info->display_name);
  return FALSE;
}

void _dravik_side_pane_seam_show_properties(GtkWindow* parent, DravikFile* file) {
  GtkWidget* dialog = dravik_properties_dialog_new();
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  // Without a parent the destroy-with-parent flag has nothing to act on.
  if (parent != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), parent);
  dravik_properties_dialog_set_file(DRAVIK_PROPERTIES_DIALOG(dialog), file);
  gtk_widget_show(dialog);
}

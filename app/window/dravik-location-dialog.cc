/*
 * Builds a modest dialog around one path entry and lets that entry hold all the state: the dialog
 * keeps no file of its own. Reading or setting the selected file goes straight to the entry, and a
 * property binding carries the entry's current file to the Open button's sensitivity. The layout
 * is made once in the instance init, so the accessors can count on the entry being there.
 */
#include "app/window/dravik-location-dialog.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-gtk-extensions.h"
#include "app/window/dravik-path-entry.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-check.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

struct _DravikLocationDialogClass {
  GtkDialogClass parent_class;
};

struct _DravikLocationDialog {
  GtkDialog parent;

  // Borrowed from the hbox it is packed into, which holds the reference; that is why this type has
  // no finalize.
  GtkWidget* path_entry;
};

// The parent type is fetched at run time while the structs above embed GtkDialog, so that parent
// may not have a larger instance or class struct than GtkDialog.
G_DEFINE_TYPE(DravikLocationDialog, dravik_location_dialog, _dravik_seam_abstract_dialog_get_type())

// Open is offered while the text names something that exists.
static gboolean file_to_sensitive(const GValue* src_value, GValue* dst_value, gpointer) {
  // No file gives FALSE and greys Open out; TRUE as the return value reports the conversion itself
  // as done, whatever the result.
  g_value_set_boolean(dst_value, g_value_get_object(src_value) != nullptr);
  return TRUE;
}

static void dravik_location_dialog_init(DravikLocationDialog* location_dialog) {
  GtkDialog* dialog = GTK_DIALOG(location_dialog);
  GtkWidget* vbox = ruk_dialog_get_vbox(dialog);
  gtk_box_set_spacing(GTK_BOX(vbox), 2);
  gtk_container_set_border_width(GTK_CONTAINER(location_dialog), 5);
  gtk_dialog_set_has_separator(dialog, FALSE);
  gtk_window_set_default_size(GTK_WINDOW(location_dialog), 350, -1);
  gtk_window_set_title(GTK_WINDOW(location_dialog), _("Open Location"));

  gtk_dialog_add_button(dialog, GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  GtkWidget* open_button = gtk_dialog_add_button(dialog, GTK_STOCK_OPEN, GTK_RESPONSE_ACCEPT);
  // Works together with activates-default on the entry below: Enter in the entry presses Open, and
  // does nothing while Open is insensitive.
  gtk_dialog_set_default_response(dialog, GTK_RESPONSE_ACCEPT);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 12);
  gtk_container_set_border_width(GTK_CONTAINER(hbox), 5);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
  gtk_widget_show(hbox);

  GtkWidget* label = gtk_label_new_with_mnemonic(_("_Location:"));
  gtk_box_pack_start(GTK_BOX(hbox), label, FALSE, FALSE, 0);
  gtk_widget_show(label);

  location_dialog->path_entry = dravik_path_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(location_dialog->path_entry), TRUE);
  gtk_box_pack_start(GTK_BOX(hbox), location_dialog->path_entry, TRUE, TRUE, 0);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), location_dialog->path_entry);
  dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), location_dialog->path_entry);
  gtk_widget_show(location_dialog->path_entry);

  // Needs both widgets, so it comes after they are made.
  ruk_binding_new_full(location_dialog->path_entry, "current-file", open_button, "sensitive", file_to_sensitive,
                       nullptr, nullptr);
}

static void dravik_location_dialog_class_init(DravikLocationDialogClass*) {}

GtkWidget* dravik_location_dialog_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_LOCATION_DIALOG, nullptr)); }

DravikFile* dravik_location_dialog_get_selected_file(DravikLocationDialog* location_dialog) {
  kal_return_val_if_fail(DRAVIK_IS_LOCATION_DIALOG(location_dialog), NULL);
  return dravik_path_entry_get_current_file(DRAVIK_PATH_ENTRY(location_dialog->path_entry));
}

void dravik_location_dialog_set_selected_file(DravikLocationDialog* location_dialog, DravikFile* selected_file) {
  kal_return_if_fail(DRAVIK_IS_LOCATION_DIALOG(location_dialog));
  // Open is not touched here; it follows through the binding on current-file.
  dravik_path_entry_set_current_file(DRAVIK_PATH_ENTRY(location_dialog->path_entry), selected_file);
}

GtkWidget* _dravik_location_dialog_get_path_entry(DravikLocationDialog* location_dialog) {
  return location_dialog->path_entry;
}

/*
 * Asks for a file name in a GTK dialog and hands the answer back through a blocking call. That
 * call creates the dialog with its name and type set as GObject properties, which end in the
 * public setters. Edits in the entry reach text_changed, which decides whether OK can be pressed,
 * while update_image loads the type's icon only once the dialog is realized. The answer is read
 * and converted before the dialog is destroyed, because the entry owns the text.
 */
#include "app/core/dravik-create-dialog.h"

#include <glib/gi18n-lib.h>

#include <cstring>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"

namespace {

enum { PROP_0, PROP_FILENAME, PROP_MIME_INFO };

// The icon comes from the theme of the dialog's own screen. With no type, or no icon for it, the
// image is hidden rather than left showing the previous one.
void update_image(DravikCreateDialog* dialog) {
  if (dialog->mime_info != nullptr) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(dialog));
    const gchar* icon_name =
        dravik_vfs_mime_info_lookup_icon_name(dialog->mime_info, gtk_icon_theme_get_for_screen(screen));
    auto icon = kal::adopt(_dravik_seam_load_icon(screen, icon_name, 48));
    if (icon) {
      gtk_image_set_from_pixbuf(GTK_IMAGE(dialog->image), icon.get());
      gtk_widget_show(dialog->image);
      return;
    }
  }
  gtk_widget_hide(dialog->image);
}

// gtk_entry_set_text also emits "changed" when it alters the text, so names set by code pass the
// same test as typed ones: "notes.txt" enables OK, while "a/b" disables it because a slash would
// make it a path.
void text_changed(GtkEditable* editable, DravikCreateDialog* dialog) {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(editable));
  gboolean usable = *text != '\0' && std::strchr(text, '/') == nullptr;
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, usable);
}

}  // namespace

G_DEFINE_TYPE(DravikCreateDialog, dravik_create_dialog, DRAVIK_TYPE_ABSTRACT_DIALOG)

static void dravik_create_dialog_init(DravikCreateDialog* dialog) {
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, _("C_reate"), GTK_RESPONSE_OK,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // The entry starts empty and emits nothing until its text changes, so the state that
  // text_changed would give must be set here by hand.
  gtk_dialog_set_response_sensitive(GTK_DIALOG(dialog), GTK_RESPONSE_OK, FALSE);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 300, -1);

  GtkWidget* table = gtk_table_new(2, 2, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 3);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), table, TRUE, TRUE, 0);
  gtk_widget_show(table);

  dialog->image = GTK_WIDGET(g_object_new(GTK_TYPE_IMAGE, "xpad", 6, "ypad", 6, nullptr));
  gtk_table_attach(GTK_TABLE(table), dialog->image, 0, 1, 0, 2, GTK_FILL, GTK_FILL, 0, 0);

  GtkWidget* label = gtk_label_new(_("Enter the new name:"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_table_attach(GTK_TABLE(table), label, 1, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
  gtk_widget_show(label);

  dialog->entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(dialog->entry), TRUE);
  // Instance init runs before g_object_new applies the "filename" property, so both the entry and
  // this handler are in place when the first name arrives.
  g_signal_connect(dialog->entry, "changed", G_CALLBACK(text_changed), dialog);
  gtk_table_attach(GTK_TABLE(table), dialog->entry, 1, 2, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL,
                   0, 0);
  gtk_widget_show(dialog->entry);

  dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), dialog->entry);
}

static void dravik_create_dialog_dispose(GObject* object) {
  // The setter releases the reference and stores NULL, so a repeated dispose finds nothing left to
  // release. It has to come before the parent's dispose, since on a realized dialog it still
  // touches the image widget.
  dravik_create_dialog_set_mime_info(DRAVIK_CREATE_DIALOG(object), nullptr);
  G_OBJECT_CLASS(dravik_create_dialog_parent_class)->dispose(object);
}

static void dravik_create_dialog_realize(GtkWidget* widget) {
  // The parent class realizes the window first. A type set earlier, as g_object_new does, has
  // loaded no icon yet, so this is where it first appears.
  GTK_WIDGET_CLASS(dravik_create_dialog_parent_class)->realize(widget);
  update_image(DRAVIK_CREATE_DIALOG(widget));
}

static void dravik_create_dialog_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* dialog = DRAVIK_CREATE_DIALOG(object);
  switch (id) {
    case PROP_FILENAME: g_value_set_string(value, dravik_create_dialog_get_filename(dialog)); break;
    case PROP_MIME_INFO: g_value_set_boxed(value, dialog->mime_info); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_create_dialog_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* dialog = DRAVIK_CREATE_DIALOG(object);
  switch (id) {
    case PROP_FILENAME:
      // NULL is the property's default and a possible argument of the run function, but the setter
      // refuses it, hence the empty string.
      dravik_create_dialog_set_filename(dialog, g_value_get_string(value) ? g_value_get_string(value) : "");
      break;
    case PROP_MIME_INFO:
      dravik_create_dialog_set_mime_info(dialog, static_cast<DravikVfsMimeInfo*>(g_value_get_boxed(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_create_dialog_class_init(DravikCreateDialogClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_create_dialog_dispose;
  gobject_class->get_property = dravik_create_dialog_get_property;
  gobject_class->set_property = dravik_create_dialog_set_property;
  GTK_WIDGET_CLASS(klass)->realize = dravik_create_dialog_realize;

  auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_FILENAME,
                                  g_param_spec_string("filename", "filename", "filename", nullptr, flags));
  g_object_class_install_property(
      gobject_class, PROP_MIME_INFO,
      g_param_spec_boxed("mime-info", "mime-info", "mime-info", DRAVIK_VFS_TYPE_MIME_INFO, flags));
}

const gchar* dravik_create_dialog_get_filename(DravikCreateDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_CREATE_DIALOG (dialog), NULL);
  return gtk_entry_get_text(GTK_ENTRY(dialog->entry));
}

void dravik_create_dialog_set_filename(DravikCreateDialog* dialog, const gchar* filename) {
  kal_return_if_fail(DRAVIK_IS_CREATE_DIALOG (dialog));
  kal_return_if_fail(filename != NULL);
  gtk_entry_set_text(GTK_ENTRY(dialog->entry), filename);
  // The name itself selected, its extension left alone.
  if (const gchar* dot = std::strrchr(filename, '.')) {
    // Focus comes first because a GTK entry may select its whole text when it gains focus, which
    // would replace the selection made below.
    gtk_widget_grab_focus(dialog->entry);
    // The editable counts characters, not bytes. "archive.tar.gz" gives 11 and selects
    // "archive.tar"; ".profile" gives 0, so no region is set.
    glong offset = g_utf8_pointer_to_offset(filename, dot);
    if (offset > 0) gtk_editable_select_region(GTK_EDITABLE(dialog->entry), 0, gint(offset));
  } else {
    gtk_editable_select_region(GTK_EDITABLE(dialog->entry), 0, -1);
  }
  g_object_notify(G_OBJECT(dialog), "filename");
}

DravikVfsMimeInfo* dravik_create_dialog_get_mime_info(DravikCreateDialog* dialog) {
  kal_return_val_if_fail(DRAVIK_IS_CREATE_DIALOG (dialog), NULL);
  return dialog->mime_info;
}

void dravik_create_dialog_set_mime_info(DravikCreateDialog* dialog, DravikVfsMimeInfo* mime_info) {
  kal_return_if_fail(DRAVIK_IS_CREATE_DIALOG (dialog));
  // Setting the same type again neither reloads the icon nor notifies. It also means that the
  // unref below never drops the object about to be referenced.
  if (dialog->mime_info == mime_info) return;
  if (dialog->mime_info != nullptr) dravik_vfs_mime_info_unref(dialog->mime_info);
  dialog->mime_info = mime_info != nullptr ? dravik_vfs_mime_info_ref(mime_info) : nullptr;
  if (gtk_widget_get_realized(GTK_WIDGET(dialog))) update_image(dialog);
  g_object_notify(G_OBJECT(dialog), "mime-info");
}

gchar* dravik_show_create_dialog(GtkWidget* parent, DravikVfsMimeInfo* mime_info, const gchar* filename,
                                 const gchar* title) {
  kal_return_val_if_fail(parent == NULL || GTK_IS_WIDGET (parent), NULL);
  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_CREATE_DIALOG, "destroy-with-parent", TRUE, "filename",
                                              filename, "mime-info", mime_info, "modal", TRUE, "title", title,
                                              nullptr));
  if (parent != nullptr) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(parent);
    if (GTK_IS_WINDOW(toplevel)) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(toplevel));
  }

  gchar* result = nullptr;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
    const gchar* text = dravik_create_dialog_get_filename(DRAVIK_CREATE_DIALOG(dialog));
    kal::Error error;
    result = g_filename_from_utf8(text, -1, nullptr, nullptr, error.out());
    // The message needs the dialog as its parent and the entry's text, so both must outlive it;
    // result stays NULL afterwards.
    if (result == nullptr)
      dravik_dialogs_show_error(dialog, error.get(), _("Cannot convert filename \"%s\" to the local encoding"), text);
  }
  gtk_widget_destroy(dialog);
  return result;
}

/*
 * Builds a box that shows one line of text and carries a "file" property, so a caller can create
 * the page and set its file. The box holds one reference to that file, which the setter replaces
 * and dispose releases; apart from the getter, nothing here uses it.
 */
#include "app/dialogs/dravik-permissions-standin.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-file.h"

namespace {

struct PermissionsStandin {
  GtkVBox parent;
  GObject* file;
};
struct PermissionsStandinClass {
  GtkVBoxClass parent_class;
};

GType permissions_standin_get_type(void);
G_DEFINE_TYPE(PermissionsStandin, permissions_standin, GTK_TYPE_VBOX)

void permissions_standin_init(PermissionsStandin* self) {
  gtk_container_set_border_width(GTK_CONTAINER(self), 12);
  GtkWidget* label = gtk_label_new(_("The permissions chooser is not available yet."));
  gtk_box_pack_start(GTK_BOX(self), label, FALSE, FALSE, 0);
  gtk_widget_show(label);
}

void permissions_standin_dispose(GObject* object) {
  auto* self = reinterpret_cast<PermissionsStandin*>(object);
  // GObject may run dispose more than once. g_clear_object also nulls the field, so a second run
  // releases nothing.
  g_clear_object(&self->file);
  G_OBJECT_CLASS(permissions_standin_parent_class)->dispose(object);
}

void permissions_standin_set_property(GObject* object, guint, const GValue* value, GParamSpec*) {
  auto* self = reinterpret_cast<PermissionsStandin*>(object);
  // The value keeps its own reference during the call, so setting the same file again cannot
  // destroy it between these two steps. A null value leaves the field empty. The property id is
  // ignored because 1 is the sole id installed.
  g_clear_object(&self->file);
  self->file = static_cast<GObject*>(g_value_dup_object(value));
}

void permissions_standin_get_property(GObject* object, guint, GValue* value, GParamSpec*) {
  g_value_set_object(value, reinterpret_cast<PermissionsStandin*>(object)->file);
}

void permissions_standin_class_init(PermissionsStandinClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = permissions_standin_dispose;
  gobject_class->set_property = permissions_standin_set_property;
  gobject_class->get_property = permissions_standin_get_property;
  g_object_class_install_property(gobject_class, 1,
                                  g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

}  // namespace

GtkWidget* dravik_permissions_chooser_new(void) {
  return GTK_WIDGET(g_object_new(permissions_standin_get_type(), nullptr));
}

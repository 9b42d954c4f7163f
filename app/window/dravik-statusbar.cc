/*
 * Shows a single replaceable text in a GTK status bar, using one message context whose stack never
 * holds more than one entry. Writes to the "text" property and direct calls end in the same
 * setter.
 */
#include "app/window/dravik-statusbar.h"

namespace {

enum { PROP_0, PROP_TEXT };

}  // namespace

G_DEFINE_TYPE(DravikStatusbar, dravik_statusbar, GTK_TYPE_STATUSBAR)

static void dravik_statusbar_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_TEXT: dravik_statusbar_set_text(DRAVIK_STATUSBAR(object), g_value_get_string(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

static void dravik_statusbar_class_init(DravikStatusbarClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->set_property = dravik_statusbar_set_property;
  g_object_class_install_property(
      gobject_class, PROP_TEXT,
      g_param_spec_string("text", "text", "text", nullptr, GParamFlags(G_PARAM_WRITABLE | G_PARAM_STATIC_STRINGS)));
}

static void dravik_statusbar_init(DravikStatusbar* statusbar) {
  // The id names this bar's own message stack; pop and push must both use it to affect the same
  // text.
  statusbar->context_id = gtk_statusbar_get_context_id(GTK_STATUSBAR(statusbar), "Main text");
  gtk_statusbar_set_has_resize_grip(GTK_STATUSBAR(statusbar), TRUE);
}

GtkWidget* dravik_statusbar_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_STATUSBAR, nullptr)); }

void dravik_statusbar_set_text(DravikStatusbar* statusbar, const gchar* text) {
  GtkStatusbar* bar = GTK_STATUSBAR(statusbar);
  // Popping first keeps old texts from piling up, where a later NULL would uncover the previous
  // one. On an empty stack it does nothing.
  gtk_statusbar_pop(bar, statusbar->context_id);
  // GTK refuses to push no text; an empty bar is what a missing text means.
  if (text != nullptr) gtk_statusbar_push(bar, statusbar->context_id, text);
}

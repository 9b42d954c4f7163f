#include "app/window/dravik-window-part-seams.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-application.h"
#include "app/window/dravik-location-entry.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"

namespace {

enum { PROP_0, PROP_TEXT, PROP_ANIMATED };

// Stand-in status bar: "text" replaces what the "Main text" context shows.
GType seam_statusbar_get_type();

void seam_statusbar_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* statusbar = GTK_STATUSBAR(object);
  switch (id) {
    case PROP_TEXT: {
      guint context = gtk_statusbar_get_context_id(statusbar, "Main text");
      gtk_statusbar_pop(statusbar, context);
      const gchar* text = g_value_get_string(value);
      gtk_statusbar_push(statusbar, context, text != nullptr ? text : "");
      break;
    }
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

void seam_statusbar_class_init(gpointer klass, gpointer) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->set_property = seam_statusbar_set_property;
  g_object_class_install_property(gobject_class, PROP_TEXT,
                                  g_param_spec_string("text", "text", "text", nullptr,
                                                      GParamFlags(G_PARAM_WRITABLE | G_PARAM_STATIC_STRINGS)));
}

GType seam_statusbar_get_type() {
  static GType type = 0;
  if (type == 0)
    type = g_type_register_static_simple(GTK_TYPE_STATUSBAR, "DravikWindowSeamStatusbar", sizeof(GtkStatusbarClass),
                                         seam_statusbar_class_init, sizeof(GtkStatusbar), nullptr, GTypeFlags(0));
  return type;
}

// Stand-in throbber: an image that keeps its "animated" state.
void seam_throbber_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_ANIMATED:
      g_object_set_data(object, "dravik-seam-animated", GINT_TO_POINTER(g_value_get_boolean(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

void seam_throbber_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_ANIMATED:
      g_value_set_boolean(value, GPOINTER_TO_INT(g_object_get_data(object, "dravik-seam-animated")));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

void seam_throbber_class_init(gpointer klass, gpointer) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->set_property = seam_throbber_set_property;
  gobject_class->get_property = seam_throbber_get_property;
  g_object_class_install_property(gobject_class, PROP_ANIMATED,
                                  g_param_spec_boolean("animated", "animated", "animated", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

GType seam_throbber_get_type() {
  static GType type = 0;
  if (type == 0)
    type = g_type_register_static_simple(GTK_TYPE_IMAGE, "DravikWindowSeamThrobber", sizeof(GtkImageClass),
                                         seam_throbber_class_init, sizeof(GtkImage), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace

// dravik-window-seam-view.cc
GType _dravik_window_seam_stand_in_view_type(void);

GType _dravik_window_seam_view_type(gint index) {
  // The plain icon grid stands in for the icon view; the others are missing.
  return index == 0 ? _dravik_window_seam_stand_in_view_type() : G_TYPE_INVALID;
}

GType _dravik_window_seam_location_bar_type(guint kind) {
  return kind == 1 ? dravik_location_entry_get_type() : G_TYPE_INVALID;
}

GType _dravik_window_seam_side_pane_type(guint) { return G_TYPE_INVALID; }

GObject* _dravik_window_seam_launcher_new(gboolean, GtkWidget*, GtkUIManager*) { return nullptr; }

void _dravik_window_seam_launcher_open_folder(GObject*, GtkWidget* window, DravikFile* folder, gboolean same_window) {
  if (same_window) {
    dravik_window_set_current_directory(DRAVIK_WINDOW(window), folder);
    return;
  }
  auto application = kal::adopt(dravik_application_get());
  dravik_application_open_window_or_process(application.get(), folder, gtk_widget_get_screen(window));
}

GtkWidget* _dravik_window_seam_statusbar_new(void) {
  return GTK_WIDGET(g_object_new(seam_statusbar_get_type(), "has-resize-grip", TRUE, nullptr));
}

GtkWidget* _dravik_window_seam_throbber_new(void) {
  return GTK_WIDGET(g_object_new(seam_throbber_get_type(), nullptr));
}

GtkAction* _dravik_window_seam_trash_action_new(void) {
  return gtk_action_new("open-trash", _("T_rash"), _("Display the contents of the trash can"), nullptr);
}

GObject* _dravik_window_seam_clipboard_watch(GtkWidget*) { return nullptr; }

void _dravik_window_seam_view_folder_menu(GtkWidget*) {}

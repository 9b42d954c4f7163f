/*
 * Defines the view interface: its type, its properties and one thin dispatcher per operation. Each
 * call goes straight to the implementer's function table, and no state is kept here. The table
 * entries are called untested, so a slot left NULL crashes at its first call.
 */
#include "app/core/dravik-view.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikViewIface DravikViewInterface;

// A class must already be a GtkWidget and meet the component type before it can add this
// interface, so a view can be cast to either.
G_DEFINE_INTERFACE_WITH_CODE(DravikView, dravik_view, GTK_TYPE_WIDGET,
                             g_type_interface_add_prerequisite(g_define_type_id, DRAVIK_TYPE_COMPONENT))

static void dravik_view_default_init(DravikViewIface* iface) {
  // Implementers must override each of these properties. The first two are read-only and have no
  // setter in the table; "view-flags" has no operation at all and is reached only as a property.
  const auto read_only = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
  const auto read_write = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_interface_install_property(
      iface, g_param_spec_boolean("loading", "loading", "loading", FALSE, read_only));
  g_object_interface_install_property(
      iface, g_param_spec_string("statusbar-text", "statusbar-text", "statusbar-text", nullptr, read_only));
  g_object_interface_install_property(
      iface, g_param_spec_boolean("show-hidden", "show-hidden", "show-hidden", FALSE, read_write));
  g_object_interface_install_property(
      iface, g_param_spec_enum("zoom-level", "zoom-level", "zoom-level", DRAVIK_TYPE_ZOOM_LEVEL,
                               DRAVIK_ZOOM_LEVEL_NORMAL, read_write));
  // A bit set: 1 icon, 2 name, 4 metadata line, 8 thumbnail.
  g_object_interface_install_property(
      iface, g_param_spec_int("view-flags", "view-flags", "view-flags", 0, 16, 3, read_write));
}

gboolean dravik_view_get_loading(DravikView* view) {
  return DRAVIK_VIEW_GET_IFACE(view)->get_loading(view);
}

const gchar* dravik_view_get_statusbar_text(DravikView* view) {
  return DRAVIK_VIEW_GET_IFACE(view)->get_statusbar_text(view);
}

gboolean dravik_view_get_show_hidden(DravikView* view) {
  return DRAVIK_VIEW_GET_IFACE(view)->get_show_hidden(view);
}

// No notification is emitted here, so the implementer has to announce the property change itself.
void dravik_view_set_show_hidden(DravikView* view, gboolean show_hidden) {
  DRAVIK_VIEW_GET_IFACE(view)->set_show_hidden(view, show_hidden);
}

DravikZoomLevel dravik_view_get_zoom_level(DravikView* view) {
  return DRAVIK_VIEW_GET_IFACE(view)->get_zoom_level(view);
}

void dravik_view_set_zoom_level(DravikView* view, DravikZoomLevel zoom_level) {
  DRAVIK_VIEW_GET_IFACE(view)->set_zoom_level(view, zoom_level);
}

void dravik_view_reset_zoom_level(DravikView* view) {
  DRAVIK_VIEW_GET_IFACE(view)->reset_zoom_level(view);
}

void dravik_view_reload(DravikView* view) {
  DRAVIK_VIEW_GET_IFACE(view)->reload(view);
}

// The outputs may be uninitialised after FALSE, so test the result before reading or releasing
// them.
gboolean dravik_view_get_visible_range(DravikView* view, DravikFile** start_file, DravikFile** end_file) {
  return DRAVIK_VIEW_GET_IFACE(view)->get_visible_range(view, start_file, end_file);
}

// The alignments pass through unclamped; keeping them in range is up to the caller.
void dravik_view_scroll_to_file(DravikView* view, DravikFile* file, gboolean select, gboolean use_align,
                                gfloat row_align, gfloat col_align) {
  DRAVIK_VIEW_GET_IFACE(view)->scroll_to_file(view, file, select, use_align, row_align, col_align);
}

/*
 * Defines an interface whose two accessors go straight to the functions of the implementing
 * widget, and declares the matching property, which each implementing class has to override.
 */
#include "app/core/dravik-side-pane.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikSidePaneIface DravikSidePaneInterface;

G_DEFINE_INTERFACE_WITH_CODE(DravikSidePane, dravik_side_pane, GTK_TYPE_WIDGET,
                             g_type_interface_add_prerequisite(g_define_type_id, DRAVIK_TYPE_COMPONENT))

static void dravik_side_pane_default_init(DravikSidePaneIface* iface) {
  g_object_interface_install_property(
      iface, g_param_spec_boolean("show-hidden", "show-hidden", "show-hidden", FALSE,
                                  GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

gboolean dravik_side_pane_get_show_hidden(DravikSidePane* side_pane) {
  // The default initialisation fills neither function slot, so an implementing class must set both
  // itself.
  return DRAVIK_SIDE_PANE_GET_IFACE(side_pane)->get_show_hidden(side_pane);
}

void dravik_side_pane_set_show_hidden(DravikSidePane* side_pane, gboolean show_hidden) {
  DRAVIK_SIDE_PANE_GET_IFACE(side_pane)->set_show_hidden(side_pane, show_hidden);
}

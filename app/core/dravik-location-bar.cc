#include "app/core/dravik-location-bar.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikLocationBarIface DravikLocationBarInterface;

G_DEFINE_INTERFACE(DravikLocationBar, dravik_location_bar, DRAVIK_TYPE_COMPONENT)

static void dravik_location_bar_default_init(DravikLocationBarIface*) {}

gboolean dravik_location_bar_accept_focus(DravikLocationBar* location_bar, const gchar* initial_text) {
  return DRAVIK_LOCATION_BAR_GET_IFACE(location_bar)->accept_focus(location_bar, initial_text);
}

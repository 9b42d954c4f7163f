// DravikLocationBar: the bar above the view that shows where the window is
// (path bar of buttons or path entry).
#pragma once

#include <glib-object.h>

#include "app/core/dravik-component.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_LOCATION_BAR (dravik_location_bar_get_type())
#define DRAVIK_LOCATION_BAR(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LOCATION_BAR, DravikLocationBar))
#define DRAVIK_IS_LOCATION_BAR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LOCATION_BAR))
#define DRAVIK_LOCATION_BAR_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIK_TYPE_LOCATION_BAR, DravikLocationBarIface))

typedef struct _DravikLocationBar DravikLocationBar;
typedef struct _DravikLocationBarIface DravikLocationBarIface;

struct _DravikLocationBarIface {
  GTypeInterface g_iface;

  gboolean (*accept_focus)(DravikLocationBar* location_bar, const gchar* initial_text);
};

GType dravik_location_bar_get_type(void) G_GNUC_CONST;

// TRUE when the bar took the keyboard focus (with initial_text as its text,
// the cursor at the end; without, the whole text selected); FALSE for a bar
// that cannot take it.
gboolean dravik_location_bar_accept_focus(DravikLocationBar* location_bar, const gchar* initial_text);

G_END_DECLS

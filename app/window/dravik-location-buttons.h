// DravikLocationButtons: the path bar, one button per folder from the
// shown folder up to the root (the root at the leading edge). When the
// buttons do not fit, sliders at both ends scroll through them. The row
// stays while the window moves to a folder whose button it holds.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-location-bar.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_LOCATION_BUTTONS (dravik_location_buttons_get_type())
#define DRAVIK_LOCATION_BUTTONS(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LOCATION_BUTTONS, DravikLocationButtons))
#define DRAVIK_IS_LOCATION_BUTTONS(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LOCATION_BUTTONS))

typedef struct _DravikLocationButtons DravikLocationButtons;
typedef struct _DravikLocationButtonsClass DravikLocationButtonsClass;

GType dravik_location_buttons_get_type(void) G_GNUC_CONST;

// Internal steps, shared with the tests: the buttons (the shown folder's
// first; the list belongs to the path bar), the sliders, one scroll step
// towards the root (left) or the shown folder, and the context menu of a
// button's folder as it would pop up.
GList* _dravik_location_buttons_get_buttons(DravikLocationButtons* location_buttons);
GtkWidget* _dravik_location_buttons_get_slider(DravikLocationButtons* location_buttons, gboolean left);
void _dravik_location_buttons_scroll(DravikLocationButtons* location_buttons, gboolean towards_root);
void _dravik_location_buttons_prepare_context_menu(DravikLocationButtons* location_buttons, DravikFile* folder);

G_END_DECLS

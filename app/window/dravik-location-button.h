// DravikLocationButton: one folder's button of the path bar. It shows the
// folder's name (and, for the home folder, the desktop folder and the
// roots, its icon), opens it on click, in a new window on middle click,
// asks for its context menu on right click, drags as a link and takes
// drops (a drag hovering over it opens the folder).
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_LOCATION_BUTTON (dravik_location_button_get_type())
#define DRAVIK_LOCATION_BUTTON(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LOCATION_BUTTON, DravikLocationButton))
#define DRAVIK_IS_LOCATION_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LOCATION_BUTTON))

typedef struct _DravikLocationButton DravikLocationButton;
typedef struct _DravikLocationButtonClass DravikLocationButtonClass;

GType dravik_location_button_get_type(void) G_GNUC_CONST;

// Signals: "clicked", "context-menu" (GdkEvent* of the press), "gone" (the
// folder was destroyed).
GtkWidget* dravik_location_button_new(void);
gboolean dravik_location_button_get_active(DravikLocationButton* location_button);
// The label is bold while the button is active.
void dravik_location_button_set_active(DravikLocationButton* location_button, gboolean active);
// No reference added.
DravikFile* dravik_location_button_get_file(DravikLocationButton* location_button);
void dravik_location_button_set_file(DravikLocationButton* location_button, DravikFile* file);

// Internal steps, shared with the tests: the toggle button, and whether
// the label and the image show.
GtkWidget* _dravik_location_button_get_toggle(DravikLocationButton* location_button);
gboolean _dravik_location_button_shows_label(DravikLocationButton* location_button);
gboolean _dravik_location_button_shows_image(DravikLocationButton* location_button);

G_END_DECLS

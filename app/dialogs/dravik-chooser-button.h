// DravikChooserButton: shows the default application of a file's type and
// changes it, like a combo box: pressing it opens a menu of the type's
// applications, the default first and "_Other Application..." last.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikChooserButtonClass DravikChooserButtonClass;
typedef struct _DravikChooserButton DravikChooserButton;

#define DRAVIK_TYPE_CHOOSER_BUTTON (dravik_chooser_button_get_type())
#define DRAVIK_CHOOSER_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_CHOOSER_BUTTON, DravikChooserButton))
#define DRAVIK_IS_CHOOSER_BUTTON(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_CHOOSER_BUTTON))

GType dravik_chooser_button_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_chooser_button_new(void) G_GNUC_MALLOC;

// Not referenced.
DravikFile* dravik_chooser_button_get_file(DravikChooserButton* chooser_button);
// Follows the file's "changed" from now on; NULL keeps showing the last
// application.
void dravik_chooser_button_set_file(DravikChooserButton* chooser_button, DravikFile* file);

// Where the menu of a button at BUTTON (screen coordinates) goes when it is
// MENU_HEIGHT high, with MONITOR_BOTTOM the bottom edge of the monitor
// that holds the button's top-left corner.
void _dravik_chooser_button_place_menu(const GdkRectangle* button, gint menu_height, gint monitor_bottom, gint* x,
                                       gint* y);

G_END_DECLS

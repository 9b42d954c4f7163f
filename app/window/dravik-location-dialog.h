// DravikLocationDialog: the "Open Location" dialog, a path entry with
// Cancel and Open; Open is sensitive while the text names an existing file
// or folder.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_LOCATION_DIALOG (dravik_location_dialog_get_type())
#define DRAVIK_LOCATION_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LOCATION_DIALOG, DravikLocationDialog))
#define DRAVIK_IS_LOCATION_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LOCATION_DIALOG))

typedef struct _DravikLocationDialog DravikLocationDialog;
typedef struct _DravikLocationDialogClass DravikLocationDialogClass;

GType dravik_location_dialog_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_location_dialog_new(void);
// The file the text names, or NULL; no reference is added.
DravikFile* dravik_location_dialog_get_selected_file(DravikLocationDialog* location_dialog);
void dravik_location_dialog_set_selected_file(DravikLocationDialog* location_dialog, DravikFile* selected_file);

// Internal step, shared with the tests and the window: the path entry.
GtkWidget* _dravik_location_dialog_get_path_entry(DravikLocationDialog* location_dialog);

G_END_DECLS

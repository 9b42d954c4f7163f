// DravikCreateDialog: asks for the name of a new file or folder, with the
// icon of its type beside the entry. The views, the folder tree and the
// path bar run it through dravik_show_create_dialog before they create.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-abstract-dialog.h"
#include "vfs/mime/dravik-vfs-mime-info.h"

G_BEGIN_DECLS

typedef struct _DravikCreateDialogClass DravikCreateDialogClass;
typedef struct _DravikCreateDialog DravikCreateDialog;

#define DRAVIK_TYPE_CREATE_DIALOG (dravik_create_dialog_get_type())
#define DRAVIK_CREATE_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_CREATE_DIALOG, DravikCreateDialog))
#define DRAVIK_CREATE_DIALOG_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_CREATE_DIALOG, DravikCreateDialogClass))
#define DRAVIK_IS_CREATE_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_CREATE_DIALOG))
#define DRAVIK_IS_CREATE_DIALOG_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_CREATE_DIALOG))
#define DRAVIK_CREATE_DIALOG_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_CREATE_DIALOG, DravikCreateDialogClass))

struct _DravikCreateDialogClass {
  DravikAbstractDialogClass parent_class;
};

struct _DravikCreateDialog {
  DravikAbstractDialog parent;

  GtkWidget* image;  // hidden while there is no icon to show
  GtkWidget* entry;
  DravikVfsMimeInfo* mime_info;  // one reference, or NULL
};

GType dravik_create_dialog_get_type(void) G_GNUC_CONST;

// The entry's text (owned by the entry).
const gchar* dravik_create_dialog_get_filename(DravikCreateDialog* dialog);
// Sets the text and selects the part before its last "." (or all of it).
void dravik_create_dialog_set_filename(DravikCreateDialog* dialog, const gchar* filename);
// No new reference.
DravikVfsMimeInfo* dravik_create_dialog_get_mime_info(DravikCreateDialog* dialog);
void dravik_create_dialog_set_mime_info(DravikCreateDialog* dialog, DravikVfsMimeInfo* mime_info);

// Runs the modal dialog; the name entered, in the file-name encoding (a
// new string), or NULL when the user cancelled or the name cannot be
// converted (which is shown).
gchar* dravik_show_create_dialog(GtkWidget* parent, DravikVfsMimeInfo* mime_info, const gchar* filename,
                                 const gchar* title) G_GNUC_MALLOC;

G_END_DECLS

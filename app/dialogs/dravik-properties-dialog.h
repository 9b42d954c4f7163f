// DravikPropertiesDialog: the properties of one file in a tabbed dialog.
//
// The General page names the file (renamed in place), its kind, default
// application, link target, trash origin and deletion date, dates, size,
// volume and free space, and a writable launcher's icon as a button; then
// come the Emblems and Permissions pages and every page the extensions'
// property-page providers offer for the file. The dialog follows the file:
// each change refreshes it, and it goes away with the file object (the
// file was deleted or moved off). F5 and Control+R re-read the file.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-abstract-dialog.h"
#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikPropertiesDialogClass DravikPropertiesDialogClass;
typedef struct _DravikPropertiesDialog DravikPropertiesDialog;
typedef struct _DravikPropertiesDialogPrivate DravikPropertiesDialogPrivate;

#define DRAVIK_TYPE_PROPERTIES_DIALOG (dravik_properties_dialog_get_type())
#define DRAVIK_PROPERTIES_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_PROPERTIES_DIALOG, DravikPropertiesDialog))
#define DRAVIK_PROPERTIES_DIALOG_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_PROPERTIES_DIALOG, DravikPropertiesDialogClass))
#define DRAVIK_IS_PROPERTIES_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_PROPERTIES_DIALOG))
#define DRAVIK_IS_PROPERTIES_DIALOG_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_PROPERTIES_DIALOG))
#define DRAVIK_PROPERTIES_DIALOG_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_PROPERTIES_DIALOG, DravikPropertiesDialogClass))

struct _DravikPropertiesDialogClass {
  DravikAbstractDialogClass parent_class;

  // The class handler of the "reload" action signal.
  gboolean (*reload)(DravikPropertiesDialog* dialog);
};

struct _DravikPropertiesDialog {
  DravikAbstractDialog parent;
  DravikPropertiesDialogPrivate* priv;
};

GType dravik_properties_dialog_get_type(void) G_GNUC_CONST;

// A new dialog without a file, not shown.
GtkWidget* dravik_properties_dialog_new(void);
// No new reference.
DravikFile* dravik_properties_dialog_get_file(DravikPropertiesDialog* dialog);
void dravik_properties_dialog_set_file(DravikPropertiesDialog* dialog, DravikFile* file);

G_END_DECLS

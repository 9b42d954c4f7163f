// DravikAbstractDialog: the base of the application's own dialogs. It
// closes on Control+W as if the window manager had asked it to, so every
// dialog answers that key like a window does.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikAbstractDialogClass DravikAbstractDialogClass;
typedef struct _DravikAbstractDialog DravikAbstractDialog;

#define DRAVIK_TYPE_ABSTRACT_DIALOG (dravik_abstract_dialog_get_type())
#define DRAVIK_ABSTRACT_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_ABSTRACT_DIALOG, DravikAbstractDialog))
#define DRAVIK_ABSTRACT_DIALOG_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_ABSTRACT_DIALOG, DravikAbstractDialogClass))
#define DRAVIK_IS_ABSTRACT_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_ABSTRACT_DIALOG))
#define DRAVIK_IS_ABSTRACT_DIALOG_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_ABSTRACT_DIALOG))
#define DRAVIK_ABSTRACT_DIALOG_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_ABSTRACT_DIALOG, DravikAbstractDialogClass))

struct _DravikAbstractDialogClass {
  GtkDialogClass parent_class;
};

struct _DravikAbstractDialog {
  GtkDialog parent;
};

GType dravik_abstract_dialog_get_type(void) G_GNUC_CONST;

G_END_DECLS

// DravikColumnEditor: the "Configure Columns in the Detailed List View"
// dialog. It shows the rows of the shared column model with a check box
// each and moves, shows and hides columns, goes back to the default order
// and visibility, and switches automatic column widths. Every change goes
// straight to the column model or the preferences, so all details views
// follow at once; the dialog keeps no state of its own.
#pragma once

#include "app/core/dravik-abstract-dialog.h"

G_BEGIN_DECLS

typedef struct _DravikColumnEditorClass DravikColumnEditorClass;
typedef struct _DravikColumnEditor DravikColumnEditor;
typedef struct _DravikColumnEditorPrivate DravikColumnEditorPrivate;

#define DRAVIK_TYPE_COLUMN_EDITOR (dravik_column_editor_get_type())
#define DRAVIK_COLUMN_EDITOR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_COLUMN_EDITOR, DravikColumnEditor))
#define DRAVIK_COLUMN_EDITOR_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_COLUMN_EDITOR, DravikColumnEditorClass))
#define DRAVIK_IS_COLUMN_EDITOR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_COLUMN_EDITOR))
#define DRAVIK_IS_COLUMN_EDITOR_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_COLUMN_EDITOR))
#define DRAVIK_COLUMN_EDITOR_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_COLUMN_EDITOR, DravikColumnEditorClass))

struct _DravikColumnEditorClass {
  DravikAbstractDialogClass parent_class;
};

struct _DravikColumnEditor {
  DravikAbstractDialog parent;
  DravikColumnEditorPrivate* priv;
};

GType dravik_column_editor_get_type(void) G_GNUC_CONST;

// Runs the dialog to its end. PARENT: a widget (the dialog goes on its
// screen and, under a toplevel window, is modal and transient for it), a
// GdkScreen, or NULL for the default screen.
void dravik_show_column_editor(gpointer parent);

G_END_DECLS

// DravikUcaEditor: the dialog that edits one custom action: its name,
// description, command, icon, file patterns and the kinds of files it is
// offered for.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-provider-plugin.h"
#include "extensions/uca/dravik-uca-model.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_UCA_EDITOR (dravik_uca_editor_get_type())
#define DRAVIK_UCA_EDITOR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_UCA_EDITOR, DravikUcaEditor))
#define DRAVIK_IS_UCA_EDITOR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_UCA_EDITOR))

typedef struct _DravikUcaEditor DravikUcaEditor;
typedef struct _DravikUcaEditorClass DravikUcaEditorClass;

GType dravik_uca_editor_get_type(void) G_GNUC_CONST;
void dravik_uca_editor_register_type(DravikxProviderPlugin* plugin);

// Fills the widgets from the row.
void dravik_uca_editor_load(DravikUcaEditor* editor, DravikUcaModel* model, GtkTreeIter* iter);
// Writes the widgets into the row.
void dravik_uca_editor_save(DravikUcaEditor* editor, DravikUcaModel* model, GtkTreeIter* iter);
// Shows the icon (a themed name or an absolute image path) at 48 pixels at
// most and keeps its name; NULL, or an icon that does not load, shows
// "No icon" and keeps none.
void dravik_uca_editor_set_icon_name(DravikUcaEditor* editor, const gchar* icon_name);

G_END_DECLS

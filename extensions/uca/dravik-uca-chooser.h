// DravikUcaChooser: the "Custom Actions" dialog, which lists the custom
// actions and adds, edits, deletes and reorders them; every change is
// written to the actions file at once.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_UCA_CHOOSER (dravik_uca_chooser_get_type())
#define DRAVIK_UCA_CHOOSER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_UCA_CHOOSER, DravikUcaChooser))
#define DRAVIK_IS_UCA_CHOOSER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_UCA_CHOOSER))

typedef struct _DravikUcaChooser DravikUcaChooser;
typedef struct _DravikUcaChooserClass DravikUcaChooserClass;

GType dravik_uca_chooser_get_type(void) G_GNUC_CONST;
void dravik_uca_chooser_register_type(DravikxProviderPlugin* plugin);

G_END_DECLS

// DravikUcaProvider: the custom actions that fit a selection or a folder
// as menu actions, run in the background with /bin/sh; and the action that
// opens the custom actions' dialog.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_UCA_PROVIDER (dravik_uca_provider_get_type())
#define DRAVIK_UCA_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_UCA_PROVIDER, DravikUcaProvider))
#define DRAVIK_IS_UCA_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_UCA_PROVIDER))

typedef struct _DravikUcaProvider DravikUcaProvider;
typedef struct _DravikUcaProviderClass DravikUcaProviderClass;

GType dravik_uca_provider_get_type(void) G_GNUC_CONST;
void dravik_uca_provider_register_type(DravikxProviderPlugin* plugin);

// Connected to each file action's "activate".
void dravik_uca_provider_activated(DravikUcaProvider* provider, GtkAction* action);

G_END_DECLS

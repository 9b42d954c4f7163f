// DravikSbrProvider: the renamer provider of the simple renamers; it has no
// state and hands out six new renamers each time it is asked.
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIK_SBR_TYPE_PROVIDER (dravik_sbr_provider_get_type())
#define DRAVIK_SBR_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_SBR_TYPE_PROVIDER, DravikSbrProvider))
#define DRAVIK_SBR_IS_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_SBR_TYPE_PROVIDER))

typedef struct _DravikSbrProvider DravikSbrProvider;
typedef struct _DravikSbrProviderClass DravikSbrProviderClass;

struct _DravikSbrProviderClass {
  GObjectClass parent_class;
};

struct _DravikSbrProvider {
  GObject parent_instance;
};

GType dravik_sbr_provider_get_type(void) G_GNUC_CONST;
void dravik_sbr_provider_register_type(DravikxProviderPlugin* plugin);

G_END_DECLS

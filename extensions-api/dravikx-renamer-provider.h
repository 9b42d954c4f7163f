// DravikxRenamerProvider: extensions that add renamers to the bulk renamer.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-renamer.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_RENAMER_PROVIDER (dravikx_renamer_provider_get_type())
#define DRAVIKX_RENAMER_PROVIDER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_RENAMER_PROVIDER, DravikxRenamerProvider))
#define DRAVIKX_IS_RENAMER_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_RENAMER_PROVIDER))
#define DRAVIKX_RENAMER_PROVIDER_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIKX_TYPE_RENAMER_PROVIDER, DravikxRenamerProviderIface))

typedef struct _DravikxRenamerProvider DravikxRenamerProvider;
typedef struct _DravikxRenamerProviderIface DravikxRenamerProviderIface;

struct _DravikxRenamerProviderIface {
  GTypeInterface g_iface;

  // Required. A list of floating DravikxRenamer widgets.
  GList* (*get_renamers)(DravikxRenamerProvider* provider);
};

GType dravikx_renamer_provider_get_type(void) G_GNUC_CONST;

// Every renamer returned is sunk, so the caller holds one plain reference
// to each, and holds a reference to its provider.
GList* dravikx_renamer_provider_get_renamers(DravikxRenamerProvider* provider);

G_END_DECLS

// What the provider factory offers beyond its public functions: the
// registered provider types, for the probe.
#pragma once

#include "extensions-api/dravikx-provider-factory.h"

G_BEGIN_DECLS

// The factory's provider types in registration order (registering the
// built-in extensions first if needed), without making any instance. A new
// array (g_free) of *n_types types.
GType* _dravikx_provider_factory_list_types(DravikxProviderFactory* factory, gint* n_types);

G_END_DECLS

// What the provider factory offers beyond its public functions: a way for
// test programs to build in extensions of their own, and the registered
// provider types for the probe.
#pragma once

#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-provider-module.h"

G_BEGIN_DECLS

// Adds one more built-in extension after the program's own three. Only
// extensions added before the first listing of the process take part.
void _dravikx_provider_factory_add_builtin(DravikxExtensionInitializeFunc initialize,
                                           DravikxExtensionShutdownFunc shutdown,
                                           DravikxExtensionListTypesFunc list_types);

// The factory's provider types in registration order (registering the
// built-in extensions first if needed), without making any instance. A new
// array (g_free) of *n_types types.
GType* _dravikx_provider_factory_list_types(DravikxProviderFactory* factory, gint* n_types);

G_END_DECLS

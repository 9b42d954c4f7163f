// DravikxProviderModule: the type module behind a built-in extension. It
// wraps the extension's three entry points and forwards the extension's type
// registrations to the type-module machinery, so the types belong to it.
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_PROVIDER_MODULE (dravikx_provider_module_get_type())
#define DRAVIKX_PROVIDER_MODULE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_PROVIDER_MODULE, DravikxProviderModule))
#define DRAVIKX_PROVIDER_MODULE_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIKX_TYPE_PROVIDER_MODULE, DravikxProviderModuleClass))
#define DRAVIKX_IS_PROVIDER_MODULE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_PROVIDER_MODULE))
#define DRAVIKX_IS_PROVIDER_MODULE_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIKX_TYPE_PROVIDER_MODULE))
#define DRAVIKX_PROVIDER_MODULE_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIKX_TYPE_PROVIDER_MODULE, DravikxProviderModuleClass))

typedef struct _DravikxProviderModule DravikxProviderModule;
typedef struct _DravikxProviderModuleClass DravikxProviderModuleClass;

// The three entry points of an extension.
// initialize registers the extension's types through the plug-in it is given.
typedef void (*DravikxExtensionInitializeFunc)(DravikxProviderPlugin* plugin);
typedef void (*DravikxExtensionShutdownFunc)(void);
// Stores a pointer to the extension's own array of provider types (not a
// copy) and their number.
typedef void (*DravikxExtensionListTypesFunc)(const GType** types, gint* n_types);

struct _DravikxProviderModuleClass {
  GTypeModuleClass parent_class;
};

struct _DravikxProviderModule {
  GTypeModule parent_instance;

  gboolean resident;
  gboolean builtin;

  DravikxExtensionInitializeFunc initialize;
  DravikxExtensionShutdownFunc shutdown;
  DravikxExtensionListTypesFunc list_types;
};

GType dravikx_provider_module_get_type(void) G_GNUC_CONST;

// A built-in, resident module over the three entry points.
DravikxProviderModule* dravikx_provider_module_new_builtin(DravikxExtensionInitializeFunc initialize,
                                                           DravikxExtensionShutdownFunc shutdown,
                                                           DravikxExtensionListTypesFunc list_types);
void dravikx_provider_module_list_types(const DravikxProviderModule* module, const GType** types, gint* n_types);

G_END_DECLS

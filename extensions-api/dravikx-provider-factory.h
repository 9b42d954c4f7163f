// DravikxProviderFactory: the one place that knows which extension objects
// exist. It registers the built-in extensions once and hands out one shared
// instance per provider type.
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-module.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_PROVIDER_FACTORY (dravikx_provider_factory_get_type())
#define DRAVIKX_PROVIDER_FACTORY(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_PROVIDER_FACTORY, DravikxProviderFactory))
#define DRAVIKX_PROVIDER_FACTORY_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIKX_TYPE_PROVIDER_FACTORY, DravikxProviderFactoryClass))
#define DRAVIKX_IS_PROVIDER_FACTORY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_PROVIDER_FACTORY))
#define DRAVIKX_IS_PROVIDER_FACTORY_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIKX_TYPE_PROVIDER_FACTORY))
#define DRAVIKX_PROVIDER_FACTORY_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIKX_TYPE_PROVIDER_FACTORY, DravikxProviderFactoryClass))

typedef struct _DravikxProviderFactory DravikxProviderFactory;
typedef struct _DravikxProviderFactoryClass DravikxProviderFactoryClass;
typedef struct _DravikxProviderInfo DravikxProviderInfo;

struct _DravikxProviderFactoryClass {
  GObjectClass parent_class;
};

// One provider type and its shared instance (NULL until first asked for).
struct _DravikxProviderInfo {
  GObject* instance;
  GType type;
};

struct _DravikxProviderFactory {
  GObject parent_instance;

  DravikxProviderInfo* infos;
  gint n_infos;
};

GType dravikx_provider_factory_get_type(void) G_GNUC_CONST;

// A new reference for the caller; the first call makes the factory.
DravikxProviderFactory* dravikx_provider_factory_get_default(void);
// Drops the process's own reference; called once, at exit.
void dravikx_provider_factory_release_default(void);
// A new list of the providers implementing type, each with a new reference
// for the caller, in registration order.
GList* dravikx_provider_factory_list_providers(DravikxProviderFactory* factory, GType type);

// Adds an extension built into the process, from its three entry points.
// The extensions live above this library, so the entry point adds the
// program's own three (dravik_builtin_extensions_register) before anything
// lists providers; a test program may add its own after them. Only
// extensions added before the first listing of the process take part, in
// the order they were added.
void dravikx_provider_factory_add_builtin(DravikxExtensionInitializeFunc initialize,
                                          DravikxExtensionShutdownFunc shutdown,
                                          DravikxExtensionListTypesFunc list_types);

G_END_DECLS

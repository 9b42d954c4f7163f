// DravikAprProvider: the property-page provider of the advanced pages. It
// has no state; for one local file it offers the desktop entry page or the
// image page.
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-plugin.h"

G_BEGIN_DECLS

#define DRAVIK_APR_TYPE_PROVIDER (dravik_apr_provider_get_type())
#define DRAVIK_APR_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_APR_TYPE_PROVIDER, DravikAprProvider))
#define DRAVIK_APR_IS_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_APR_TYPE_PROVIDER))

typedef struct _DravikAprProvider DravikAprProvider;
typedef struct _DravikAprProviderClass DravikAprProviderClass;

struct _DravikAprProviderClass {
  GObjectClass parent_class;
};

struct _DravikAprProvider {
  GObject parent_instance;
};

GType dravik_apr_provider_get_type(void) G_GNUC_CONST;
void dravik_apr_provider_register_type(DravikxProviderPlugin* plugin);

// A new list of at most one new page for FILES (DravikxFileInfo objects).
GList* dravik_apr_provider_get_pages(DravikxPropertyPageProvider* provider, GList* files);

G_END_DECLS

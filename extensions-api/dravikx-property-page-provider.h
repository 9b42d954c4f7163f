// DravikxPropertyPageProvider: extensions that add pages to the file
// properties dialog.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-property-page.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER (dravikx_property_page_provider_get_type())
#define DRAVIKX_PROPERTY_PAGE_PROVIDER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER, DravikxPropertyPageProvider))
#define DRAVIKX_IS_PROPERTY_PAGE_PROVIDER(obj) \
  (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER))
#define DRAVIKX_PROPERTY_PAGE_PROVIDER_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER, DravikxPropertyPageProviderIface))

typedef struct _DravikxPropertyPageProvider DravikxPropertyPageProvider;
typedef struct _DravikxPropertyPageProviderIface DravikxPropertyPageProviderIface;

struct _DravikxPropertyPageProviderIface {
  GTypeInterface g_iface;

  // Optional. A list of (usually floating) DravikxPropertyPage widgets.
  GList* (*get_pages)(DravikxPropertyPageProvider* provider, GList* files);
};

GType dravikx_property_page_provider_get_type(void) G_GNUC_CONST;

// Every page returned is sunk, so the caller holds one plain reference to
// each, and holds a reference to its provider.
GList* dravikx_property_page_provider_get_pages(DravikxPropertyPageProvider* provider, GList* files);

G_END_DECLS

#include "extensions-api/dravikx-property-page-provider.h"

#include "config/kal-check.h"
#include "extensions-api/dravikx-private.h"
#include "widgets/ruk-gtk-extensions.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikxPropertyPageProviderIface DravikxPropertyPageProviderInterface;

G_DEFINE_INTERFACE(DravikxPropertyPageProvider, dravikx_property_page_provider, G_TYPE_OBJECT)

static void dravikx_property_page_provider_default_init(DravikxPropertyPageProviderIface*) {}

GList* dravikx_property_page_provider_get_pages(DravikxPropertyPageProvider* provider, GList* files) {
  kal_return_val_if_fail(DRAVIKX_IS_PROPERTY_PAGE_PROVIDER (provider), nullptr);
  kal_return_val_if_fail(files != NULL, nullptr);
  DravikxPropertyPageProviderIface* iface = DRAVIKX_PROPERTY_PAGE_PROVIDER_GET_IFACE(provider);
  if (iface->get_pages == nullptr) return nullptr;
  GList* pages = iface->get_pages(provider, files);
  // Pages are widgets and come back floating, like renamers; sinking them
  // here gives the caller the plain reference it is promised, so packing a
  // page into the dialog and dropping the list reference leaves it owned by
  // the dialog alone.
  for (GList* l = pages; l != nullptr; l = l->next) ruk_gtk_object_ref_sink(l->data);
  dravikx_object_list_take_reference(pages, provider);
  return pages;
}

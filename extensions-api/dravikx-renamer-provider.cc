#include "extensions-api/dravikx-renamer-provider.h"

#include "config/kal-check.h"
#include "extensions-api/dravikx-private.h"
#include "widgets/ruk-gtk-extensions.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikxRenamerProviderIface DravikxRenamerProviderInterface;

G_DEFINE_INTERFACE(DravikxRenamerProvider, dravikx_renamer_provider, G_TYPE_OBJECT)

static void dravikx_renamer_provider_default_init(DravikxRenamerProviderIface*) {}

GList* dravikx_renamer_provider_get_renamers(DravikxRenamerProvider* provider) {
  kal_return_val_if_fail(DRAVIKX_IS_RENAMER_PROVIDER (provider), nullptr);
  GList* renamers = DRAVIKX_RENAMER_PROVIDER_GET_IFACE(provider)->get_renamers(provider);
  // Renamers come back floating; the caller gets a plain reference to each.
  for (GList* l = renamers; l != nullptr; l = l->next) ruk_gtk_object_ref_sink(l->data);
  dravikx_object_list_take_reference(renamers, provider);
  return renamers;
}

// Finds one renamer among those the renamer providers offer, as the bulk
// rename dialog lists them. The probe and the benchmarks both pick theirs
// by type name.
#pragma once

#include <gtk/gtk.h>

#include <cstring>

#include "config/kal-holders.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "extensions-api/dravikx-renamer.h"

namespace kal {

// The renamer of the type named TYPE, sunk; NULL when no provider offers
// one. The others the providers made are destroyed.
inline kal::Ref<DravikxRenamer> renamer_of_type(const char* type) {
  kal::Ref<DravikxRenamer> found;
  auto factory = kal::adopt(dravikx_provider_factory_get_default());
  GList* providers = dravikx_provider_factory_list_providers(factory.get(), DRAVIKX_TYPE_RENAMER_PROVIDER);
  for (GList* p = providers; p != nullptr; p = p->next) {
    GList* renamers = dravikx_renamer_provider_get_renamers(DRAVIKX_RENAMER_PROVIDER(p->data));
    for (GList* r = renamers; r != nullptr; r = r->next) {
      auto renamer = kal::adopt(DRAVIKX_RENAMER(r->data));
      if (!found && std::strcmp(G_OBJECT_TYPE_NAME(renamer.get()), type) == 0)
        found = renamer;
      else
        gtk_widget_destroy(GTK_WIDGET(renamer.get()));
    }
    g_list_free(renamers);
    g_object_unref(p->data);
  }
  g_list_free(providers);
  return found;
}

}  // namespace kal

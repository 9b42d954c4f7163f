// Probe command of the extension interfaces: the provider types the
// provider factory registered and the extension interfaces each implements.
#include <glib-object.h>

#include <cstdio>

#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-factory-private.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "tools/probe/probe.h"

namespace {

// Prints one line per provider type known to the provider factory: the type name, a tab and the
// comma-separated names of the extension interfaces it implements. The factory supplies the type
// list, and each type is tested against a fixed table, whose order is also the order of the names
// printed.
int cmd_extensions(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);

  const GType interfaces[] = {
      DRAVIKX_TYPE_MENU_PROVIDER,
      DRAVIKX_TYPE_PREFERENCES_PROVIDER,
      DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER,
      DRAVIKX_TYPE_RENAMER_PROVIDER,
  };

  DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
  gint n_types = 0;
  GType* types = _dravikx_provider_factory_list_types(factory, &n_types);
  for (gint i = 0; i < n_types; ++i) {
    std::printf("%s\t", g_type_name(types[i]));
    const char* separator = "";
    for (GType iface : interfaces) {
      // A type that matches no interface still gets its line, with nothing after the tab.
      if (!g_type_is_a(types[i], iface)) continue;
      std::printf("%s%s", separator, g_type_name(iface));
      separator = ",";
    }
    std::printf("\n");
  }
  std::fflush(stdout);
  g_free(types);
  // The reference taken above goes first, then the factory's default is released.
  g_object_unref(factory);
  dravikx_provider_factory_release_default();
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("extensions", "", cmd_extensions);

// Probe command of the renamers: every renamer the renamer providers offer,
// in provider order, as the bulk renamer receives them.
#include <gtk/gtk.h>

#include <cstdio>

#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "tools/probe/probe.h"

namespace {

int cmd_renamers(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  // Renamers are widgets.
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "kalmora-probe: cannot open the display\n");
    return 1;
  }
  DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_RENAMER_PROVIDER);
  for (GList* p = providers; p != nullptr; p = p->next) {
    GList* renamers = dravikx_renamer_provider_get_renamers(DRAVIKX_RENAMER_PROVIDER(p->data));
    for (GList* r = renamers; r != nullptr; r = r->next) {
      std::printf("%s\t%s\n", G_OBJECT_TYPE_NAME(r->data), dravikx_renamer_get_name(DRAVIKX_RENAMER(r->data)));
      // The reference that came with the list keeps the widget alive while gtk_widget_destroy
      // disposes of it, and the unref then gives that reference up. The type name and the
      // renamer's name have to be read before either.
      gtk_widget_destroy(GTK_WIDGET(r->data));
      g_object_unref(r->data);
    }
    g_list_free(renamers);
    g_object_unref(p->data);
  }
  // The loop has already dropped the reference of each provider, so only the list cells are left
  // to free.
  g_list_free(providers);
  // Writes the lines out before the factory is torn down, so a failure during teardown cannot lose
  // them.
  std::fflush(stdout);
  g_object_unref(factory);
  dravikx_provider_factory_release_default();
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("renamers", "", cmd_renamers);

#include "extensions-api/dravikx-preferences-provider.h"

#include "config/kal-check.h"
#include "extensions-api/dravikx-private.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikxPreferencesProviderIface DravikxPreferencesProviderInterface;

G_DEFINE_INTERFACE(DravikxPreferencesProvider, dravikx_preferences_provider, G_TYPE_OBJECT)

static void dravikx_preferences_provider_default_init(DravikxPreferencesProviderIface*) {}

GList* dravikx_preferences_provider_get_actions(DravikxPreferencesProvider* provider, GtkWidget* window) {
  kal_return_val_if_fail(DRAVIKX_IS_PREFERENCES_PROVIDER (provider), nullptr);
  kal_return_val_if_fail(GTK_IS_WINDOW (window), nullptr);
  DravikxPreferencesProviderIface* iface = DRAVIKX_PREFERENCES_PROVIDER_GET_IFACE(provider);
  if (iface->get_actions == nullptr) return nullptr;
  GList* actions = iface->get_actions(provider, window);
  dravikx_object_list_take_reference(actions, provider);
  return actions;
}

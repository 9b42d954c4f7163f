// DravikxPreferencesProvider: extensions that add actions to the
// preferences menu of a window.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define DRAVIKX_TYPE_PREFERENCES_PROVIDER (dravikx_preferences_provider_get_type())
#define DRAVIKX_PREFERENCES_PROVIDER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_PREFERENCES_PROVIDER, DravikxPreferencesProvider))
#define DRAVIKX_IS_PREFERENCES_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_PREFERENCES_PROVIDER))
#define DRAVIKX_PREFERENCES_PROVIDER_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIKX_TYPE_PREFERENCES_PROVIDER, DravikxPreferencesProviderIface))

typedef struct _DravikxPreferencesProvider DravikxPreferencesProvider;
typedef struct _DravikxPreferencesProviderIface DravikxPreferencesProviderIface;

struct _DravikxPreferencesProviderIface {
  GTypeInterface g_iface;

  // Optional. A list of GtkAction for the caller.
  GList* (*get_actions)(DravikxPreferencesProvider* provider, GtkWidget* window);
};

GType dravikx_preferences_provider_get_type(void) G_GNUC_CONST;

// Every action returned holds a reference to its provider.
GList* dravikx_preferences_provider_get_actions(DravikxPreferencesProvider* provider, GtkWidget* window);

G_END_DECLS

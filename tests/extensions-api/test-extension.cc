/*
 * Keeps one global state that the entry points and the instance initializers share, so a test can
 * read what the provider machinery did with the extension. Initialize fills in the plug-in and the
 * type ids, listing hands out a pointer into the same state, and each instance made later raises
 * the counter of its type. Listing before initialize reports four zero types. Nothing here resets
 * the counters, so they add up over the tests of one process.
 */
#include "tests/extensions-api/test-extension.h"

#include <gtk/gtk.h>

#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-renamer-provider.h"

namespace kal::test {

TestExtensionState test_extension;

namespace {

// The types add no fields of their own, so the plain GObject sizes are enough; what an instance
// does at birth is counted in the global state instead.
GType register_provider(DravikxProviderPlugin* plugin, const char* name, GInstanceInitFunc instance_init) {
  GTypeInfo info = {};
  info.class_size = sizeof(GObjectClass);
  info.instance_size = sizeof(GObject);
  info.instance_init = instance_init;
  return dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, name, &info, GTypeFlags(0));
}

void add_interface(DravikxProviderPlugin* plugin, GType type, GType iface, GInterfaceInitFunc init) {
  GInterfaceInfo info = {init, nullptr, nullptr};
  dravikx_provider_plugin_add_interface(plugin, type, iface, &info);
}

}  // namespace

void test_extension_initialize(DravikxProviderPlugin* plugin) {
  TestExtensionState& s = test_extension;
  ++s.initialize_calls;
  s.plugin = plugin;

  // GObject keeps pointing at an enumeration's value table, so the tables are static; the entry
  // with null names ends each one.
  static const GEnumValue mode_values[] = {
      {0, "KAL_TEST_EXT_MODE_A", "a"}, {1, "KAL_TEST_EXT_MODE_B", "b"}, {0, nullptr, nullptr}};
  static const GFlagsValue flag_values[] = {
      {1, "KAL_TEST_EXT_FLAG_X", "x"}, {2, "KAL_TEST_EXT_FLAG_Y", "y"}, {0, nullptr, nullptr}};
  s.mode = dravikx_provider_plugin_register_enum(plugin, "KalTestExtMode", mode_values);
  s.flags = dravikx_provider_plugin_register_flags(plugin, "KalTestExtFlags", flag_values);

  s.actions = register_provider(plugin, "KalTestActionsProvider",
                                [](GTypeInstance*, gpointer) { ++test_extension.actions_made; });
  add_interface(plugin, s.actions, DRAVIKX_TYPE_MENU_PROVIDER, [](gpointer g_iface, gpointer) {
    auto* iface = static_cast<DravikxMenuProviderIface*>(g_iface);
    // Each call builds a new list around a new action, so nothing is shared between two calls.
    iface->get_file_actions = [](DravikxMenuProvider*, GtkWidget*, GList*) -> GList* {
      return g_list_append(nullptr, gtk_action_new("test-ext-action", "Test", nullptr, nullptr));
    };
  });
  // Nothing is filled in: the type only has to declare the interface.
  add_interface(plugin, s.actions, DRAVIKX_TYPE_PREFERENCES_PROVIDER, [](gpointer, gpointer) {});

  s.renamers = register_provider(plugin, "KalTestRenamersProvider",
                                 [](GTypeInstance*, gpointer) { ++test_extension.renamers_made; });
  add_interface(plugin, s.renamers, DRAVIKX_TYPE_RENAMER_PROVIDER, [](gpointer g_iface, gpointer) {
    auto* iface = static_cast<DravikxRenamerProviderIface*>(g_iface);
    iface->get_renamers = [](DravikxRenamerProvider*) -> GList* { return nullptr; };
  });

  s.pages = register_provider(plugin, "KalTestPagesProvider",
                              [](GTypeInstance*, gpointer) { ++test_extension.pages_made; });
  add_interface(plugin, s.pages, DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER, [](gpointer, gpointer) {});

  s.types[0] = s.actions;
  s.types[1] = s.renamers;
  s.types[2] = s.pages;
  // The page type fills two slots, so three registered types give a list of four.
  s.types[3] = s.pages;
}

void test_extension_shutdown(void) { ++test_extension.shutdown_calls; }

// The caller gets a pointer into the global state and must not free it; the count has to match the
// array's size.
void test_extension_list_types(const GType** types, gint* n_types) {
  *types = test_extension.types;
  *n_types = 4;
}

}  // namespace kal::test

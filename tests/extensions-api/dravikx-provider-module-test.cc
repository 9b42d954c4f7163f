/*
 * Checks the module object that carries an extension's entry points, and the plugin interface
 * through which an extension registers its types. g_type_module_use() puts a module in use and
 * runs its initialize entry, which registers the types; g_type_module_unuse() leads to the
 * shutdown entry, after which the types can no longer be listed. What the entries did is read from
 * the shared test_extension record. The refusal tests compare the one logged message with the
 * condition that failed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-provider-module.h"
#include "extensions-api/dravikx-provider-plugin.h"
#include "tests/extensions-api/test-extension.h"
#include "tests/extensions-api/test-file-info.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::LogCapture;
using kal::test::test_extension;

// The caller owns the reference returned. Tests that do not put the module in use drop it
// themselves.
DravikxProviderModule* new_test_module() {
  return dravikx_provider_module_new_builtin(kal::test::test_extension_initialize, kal::test::test_extension_shutdown,
                                             kal::test::test_extension_list_types);
}

// Connects for the length of the action only. The handler writes to a local counter, so it has to
// be disconnected before the function returns, or a later change would write to memory that is
// gone. The detail in "notify::resident" keeps other properties out of the count.
int count_notifies(gpointer object, const std::function<void()>& action) {
  int n = 0;
  gulong id = g_signal_connect_swapped(object, "notify::resident", G_CALLBACK(+[](int* c) { ++*c; }), &n);
  action();
  g_signal_handler_disconnect(object, id);
  return n;
}

TEST(ProviderModule, BuiltinModuleStaysResident) {
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_PROVIDER_PLUGIN), "DravikxProviderPlugin");
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_PROVIDER_MODULE), "DravikxProviderModule");
  EXPECT_TRUE(g_type_is_a(DRAVIKX_TYPE_PROVIDER_MODULE, G_TYPE_TYPE_MODULE));
  EXPECT_TRUE(g_type_is_a(DRAVIKX_TYPE_PROVIDER_MODULE, DRAVIKX_TYPE_PROVIDER_PLUGIN));
  // Starts at 1 so that the 0 below must have been written by the call.
  guint n = 1;
  g_free(g_type_interface_prerequisites(DRAVIKX_TYPE_PROVIDER_PLUGIN, &n));
  EXPECT_EQ(n, 0u);

  DravikxProviderModule* module = new_test_module();
  auto* plugin = DRAVIKX_PROVIDER_PLUGIN(module);
  EXPECT_TRUE(module->builtin);
  EXPECT_TRUE(dravikx_provider_plugin_get_resident(plugin));

  // A built-in module ignores the request, by function and by property alike, and as nothing
  // changes, nothing is notified.
  EXPECT_EQ(count_notifies(module, [&] { dravikx_provider_plugin_set_resident(plugin, FALSE); }), 0);
  EXPECT_EQ(count_notifies(module, [&] { g_object_set(module, "resident", FALSE, nullptr); }), 0);
  gboolean resident = FALSE;
  g_object_get(module, "resident", &resident, nullptr);
  EXPECT_TRUE(resident);
  g_object_unref(module);
}

TEST(ProviderModule, PlainModuleNotifiesResidentChanges) {
  auto module = kal::adopt(static_cast<DravikxProviderModule*>(g_object_new(DRAVIKX_TYPE_PROVIDER_MODULE, nullptr)));
  auto* plugin = DRAVIKX_PROVIDER_PLUGIN(module.get());
  EXPECT_FALSE(dravikx_provider_plugin_get_resident(plugin));
  EXPECT_EQ(count_notifies(module.get(), [&] { dravikx_provider_plugin_set_resident(plugin, TRUE); }), 1);
  // Setting the value it already has is no change, so there is no notification.
  EXPECT_EQ(count_notifies(module.get(), [&] { dravikx_provider_plugin_set_resident(plugin, TRUE); }), 0);
  EXPECT_EQ(count_notifies(module.get(), [&] { g_object_set(module.get(), "resident", FALSE, nullptr); }), 1);
  EXPECT_FALSE(dravikx_provider_plugin_get_resident(plugin));

  // The interface carries the property that the module overrides.
  gpointer iface = g_type_default_interface_ref(DRAVIKX_TYPE_PROVIDER_PLUGIN);
  // An interface's properties exist once its default vtable is loaded, so a reference to it is
  // held while the pspec is looked up and read.
  GParamSpec* pspec = g_object_interface_find_property(iface, "resident");
  ASSERT_NE(pspec, nullptr);
  EXPECT_STREQ(g_param_spec_get_nick(pspec), "Resident");
  EXPECT_STREQ(g_param_spec_get_blurb(pspec), "Don't unload the plugin from memory");
  EXPECT_FALSE(G_PARAM_SPEC_BOOLEAN(pspec)->default_value);
  g_type_default_interface_unref(iface);

  // Without entry points there is nothing to load.
  EXPECT_FALSE(g_type_module_use(G_TYPE_MODULE(module.get())));
}

// Putting the module in use runs the extension's initialize entry, which
// registers its types through the module; the types belong to the module.
TEST(ProviderModule, UseRegistersTheExtensionsTypesThroughTheModule) {
  // There is no g_object_unref() for this module, since GObject expects a GTypeModule that has
  // registered types to exist for the rest of the process.
  DravikxProviderModule* module = new_test_module();
  ASSERT_TRUE(g_type_module_use(G_TYPE_MODULE(module)));
  EXPECT_EQ(test_extension.initialize_calls, 1);
  EXPECT_EQ(test_extension.plugin, DRAVIKX_PROVIDER_PLUGIN(module));
  EXPECT_TRUE(module->resident);

  for (GType type : {test_extension.actions, test_extension.renamers, test_extension.pages, test_extension.mode,
                     test_extension.flags}) {
    ASSERT_NE(type, G_TYPE_INVALID);
    // The plugin recorded for a type is what lets GObject put the module back in use when a class
    // of that type is needed.
    EXPECT_EQ(g_type_get_plugin(type), G_TYPE_PLUGIN(module)) << g_type_name(type);
  }
  EXPECT_TRUE(G_TYPE_IS_ENUM(test_extension.mode));
  EXPECT_TRUE(G_TYPE_IS_FLAGS(test_extension.flags));
  EXPECT_TRUE(g_type_is_a(test_extension.actions, DRAVIKX_TYPE_MENU_PROVIDER));
  EXPECT_STREQ(g_type_name(test_extension.actions), "KalTestActionsProvider");

  // The extension's own array, not a copy.
  const GType* types = nullptr;
  gint n_types = 0;
  dravikx_provider_module_list_types(module, &types, &n_types);
  EXPECT_EQ(types, test_extension.types);
  // Five types are registered but four entries are listed: the page type stands there twice, and
  // the enum and flags types are not providers.
  EXPECT_EQ(n_types, 4);

  // Unloading (no class of the module is in use) runs the shutdown entry
  // and forgets the entry points.
  g_type_module_unuse(G_TYPE_MODULE(module));
  EXPECT_EQ(test_extension.shutdown_calls, 1);
  EXPECT_EQ(module->list_types, nullptr);
  LogCapture log;
  dravikx_provider_module_list_types(module, &types, &n_types);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL,
                      "dravikx_provider_module_list_types: assertion 'module->list_types != NULL' failed"))
      << log.dump();
}

TEST(ProviderModule, ListTypesChecksItsArgumentsInOrder) {
  DravikxProviderModule* module = new_test_module();
  auto other = kal::adopt(static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr)));
  const GType* types = nullptr;
  gint n_types = 0;
  struct Case {
    const DravikxProviderModule* module;
    const GType** types;
    gint* n_types;
    const char* condition;
  };
  // Each call stops at its first failed check, so one message comes out. The second row passes
  // null for both pointers and hears only about n_types, which shows that it is checked before
  // types. No row gets as far as the entry point, so the module need not be in use.
  const Case cases[] = {
      {reinterpret_cast<DravikxProviderModule*>(other.get()), &types, &n_types, "DRAVIKX_IS_PROVIDER_MODULE (module)"},
      {module, nullptr, nullptr, "n_types != NULL"},
      {module, nullptr, &n_types, "types != NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    LogCapture log;
    dravikx_provider_module_list_types(c.module, c.types, c.n_types);
    ASSERT_EQ(log.messages().size(), 1u) << log.dump();
    EXPECT_EQ(log.messages()[0].text,
              std::string("dravikx_provider_module_list_types: assertion '") + c.condition + "' failed");
  }
  g_object_unref(module);
}

TEST(ProviderPlugin, ArgumentChecksAnswerNothing) {
  DravikxProviderModule* module = new_test_module();
  auto* plugin = DRAVIKX_PROVIDER_PLUGIN(module);
  auto other = kal::adopt(static_cast<GObject*>(g_object_new(G_TYPE_OBJECT, nullptr)));
  auto* not_plugin = reinterpret_cast<DravikxProviderPlugin*>(other.get());
  // A well-formed description, with the sizes of a plain GObject subclass, so that a refusal can
  // only come from the argument the row spoils.
  GTypeInfo type_info = {};
  type_info.class_size = sizeof(GObjectClass);
  type_info.instance_size = sizeof(GObject);
  GInterfaceInfo interface_info = {};
  // Enum and flags registration keeps the pointer to the values instead of copying them, hence
  // static storage. The entry with null names marks the end.
  static const GEnumValue enum_values[] = {{0, "KAL_TEST_NEVER", "never"}, {0, nullptr, nullptr}};
  static const GFlagsValue flag_values[] = {{1, "KAL_TEST_NEVER_FLAG", "never"}, {0, nullptr, nullptr}};

  struct Case {
    const char* function;
    const char* condition;
    std::function<GType()> call;  // answers 0 for the void ones
  };
  // Each row spoils one argument and keeps the others valid, so condition names the check that
  // must answer. G_TYPE_NONE, for example, cannot be a parent type, and G_TYPE_OBJECT is no
  // interface.
  const Case cases[] = {
      {"dravikx_provider_plugin_get_resident", "DRAVIKX_IS_PROVIDER_PLUGIN (plugin)",
       [&] { return GType(dravikx_provider_plugin_get_resident(not_plugin)); }},
      {"dravikx_provider_plugin_set_resident", "DRAVIKX_IS_PROVIDER_PLUGIN (plugin)",
       [&] { dravikx_provider_plugin_set_resident(not_plugin, TRUE); return GType(0); }},
      {"dravikx_provider_plugin_register_type", "DRAVIKX_IS_PROVIDER_PLUGIN (plugin)",
       [&] { return dravikx_provider_plugin_register_type(not_plugin, G_TYPE_OBJECT, "KalTestNever", &type_info, GTypeFlags(0)); }},
      {"dravikx_provider_plugin_register_type", "G_TYPE_IS_DERIVABLE (type_parent)",
       [&] { return dravikx_provider_plugin_register_type(plugin, G_TYPE_NONE, "KalTestNever", &type_info, GTypeFlags(0)); }},
      {"dravikx_provider_plugin_register_type", "type_name != NULL && *type_name != '\\0'",
       [&] { return dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "", &type_info, GTypeFlags(0)); }},
      {"dravikx_provider_plugin_register_type", "type_info != NULL",
       [&] { return dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "KalTestNever", nullptr, GTypeFlags(0)); }},
      {"dravikx_provider_plugin_add_interface", "G_TYPE_IS_INTERFACE (interface_type)",
       [&] { dravikx_provider_plugin_add_interface(plugin, G_TYPE_OBJECT, G_TYPE_OBJECT, &interface_info); return GType(0); }},
      {"dravikx_provider_plugin_add_interface", "interface_info != NULL",
       [&] { dravikx_provider_plugin_add_interface(plugin, G_TYPE_OBJECT, DRAVIKX_TYPE_MENU_PROVIDER, nullptr); return GType(0); }},
      {"dravikx_provider_plugin_register_enum", "name != NULL && *name != '\\0'",
       [&] { return dravikx_provider_plugin_register_enum(plugin, "", enum_values); }},
      {"dravikx_provider_plugin_register_enum", "const_static_values != NULL",
       [&] { return dravikx_provider_plugin_register_enum(plugin, "KalTestNever", nullptr); }},
      {"dravikx_provider_plugin_register_flags", "name != NULL && *name != '\\0'",
       [&] { return dravikx_provider_plugin_register_flags(plugin, nullptr, flag_values); }},
      {"dravikx_provider_plugin_register_flags", "const_static_values != NULL",
       [&] { return dravikx_provider_plugin_register_flags(plugin, "KalTestNever", nullptr); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.function) + " " + c.condition);
    LogCapture log;
    // For the calls that return nothing the 0 comes from the lambda itself, and the message below
    // is the real proof.
    EXPECT_EQ(c.call(), GType(0));
    ASSERT_EQ(log.messages().size(), 1u) << log.dump();
    EXPECT_EQ(log.messages()[0].text, std::string(c.function) + ": assertion '" + c.condition + "' failed");
    EXPECT_EQ(log.messages()[0].domain, "dravikx");
  }
  // The refused calls left no type behind under the name they were given.
  EXPECT_EQ(g_type_from_name("KalTestNever"), G_TYPE_INVALID);
  g_object_unref(module);
}

}  // namespace

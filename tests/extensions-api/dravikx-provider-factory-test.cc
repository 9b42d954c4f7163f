#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-provider-factory-private.h"
#include "extensions/dravik-builtin-extensions.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "tests/extensions-api/test-extension.h"
#include "tests/extensions-api/test-file-info.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::ref_count;
using kal::test::test_extension;
using kal::test::Watch;

// The program's built-in extensions plus the test extension.
class ProviderFactory : public ::testing::Test {
 protected:
  void SetUp() override {
    dravik_builtin_extensions_register();
    dravikx_provider_factory_add_builtin(kal::test::test_extension_initialize, kal::test::test_extension_shutdown,
                                         kal::test::test_extension_list_types);
    factory_ = dravikx_provider_factory_get_default();
  }
  void TearDown() override {
    g_object_unref(factory_);
    dravikx_provider_factory_release_default();
  }

  // Only the test extension's providers, in order (the built-in
  // extensions' providers come first).
  std::vector<GObject*> list(GType type) {
    std::vector<GObject*> result;
    GList* providers = dravikx_provider_factory_list_providers(factory_, type);
    for (GList* l = providers; l != nullptr; l = l->next) {
      auto* provider = static_cast<GObject*>(l->data);
      if (g_type_get_plugin(G_OBJECT_TYPE(provider)) == G_TYPE_PLUGIN(test_extension.plugin))
        result.push_back(provider);
      EXPECT_TRUE(g_type_is_a(G_OBJECT_TYPE(provider), type));
    }
    g_list_free(providers);
    return result;  // each with the caller's reference
  }
  static void unref_all(const std::vector<GObject*>& objects) {
    for (GObject* o : objects) g_object_unref(o);
  }

  DravikxProviderFactory* factory_ = nullptr;
};

TEST_F(ProviderFactory, DefaultFactoryIsShared) {
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_PROVIDER_FACTORY), "DravikxProviderFactory");
  DravikxProviderFactory* again = dravikx_provider_factory_get_default();
  EXPECT_EQ(again, factory_);
  EXPECT_EQ(ref_count(factory_), 3u);  // the static's and two callers'
  g_object_unref(again);
}

// Registration runs once, at the first listing, whatever it asks for.
TEST_F(ProviderFactory, ModulesAreRegisteredByTheFirstListing) {
  EXPECT_EQ(test_extension.initialize_calls, 0);
  EXPECT_EQ(g_type_from_name("KalTestActionsProvider"), G_TYPE_INVALID);
  EXPECT_TRUE(list(DRAVIKX_TYPE_FILE_INFO).empty());
  EXPECT_EQ(test_extension.initialize_calls, 1);
  EXPECT_NE(g_type_from_name("KalTestActionsProvider"), G_TYPE_INVALID);
  EXPECT_NE(g_type_from_name("KalTestExtMode"), G_TYPE_INVALID);
  // Nothing was made for an interface no provider implements.
  EXPECT_EQ(test_extension.actions_made + test_extension.renamers_made + test_extension.pages_made, 0);

  unref_all(list(DRAVIKX_TYPE_MENU_PROVIDER));
  EXPECT_EQ(test_extension.initialize_calls, 1);
}

TEST_F(ProviderFactory, OneInstancePerTypeSharedBetweenInterfaces) {
  auto menu = list(DRAVIKX_TYPE_MENU_PROVIDER);
  ASSERT_EQ(menu.size(), 1u);
  EXPECT_EQ(G_OBJECT_TYPE(menu[0]), test_extension.actions);
  EXPECT_EQ(test_extension.actions_made, 1);
  // Made lazily: the other providers do not exist yet.
  EXPECT_EQ(test_extension.renamers_made, 0);
  EXPECT_EQ(test_extension.pages_made, 0);

  auto prefs = list(DRAVIKX_TYPE_PREFERENCES_PROVIDER);
  ASSERT_EQ(prefs.size(), 1u);
  EXPECT_EQ(prefs[0], menu[0]);
  EXPECT_EQ(test_extension.actions_made, 1);
  EXPECT_EQ(ref_count(menu[0]), 3u);  // the factory's and two callers'

  auto renamers = list(DRAVIKX_TYPE_RENAMER_PROVIDER);
  ASSERT_EQ(renamers.size(), 1u);
  guint refs = ref_count(renamers[0]);
  auto renamers_again = list(DRAVIKX_TYPE_RENAMER_PROVIDER);
  ASSERT_EQ(renamers_again.size(), 1u);
  EXPECT_EQ(renamers_again[0], renamers[0]);
  EXPECT_EQ(ref_count(renamers[0]), refs + 1);
  EXPECT_EQ(test_extension.renamers_made, 1);

  // A type declared twice gives two providers.
  auto pages = list(DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0], pages[1]);
  EXPECT_EQ(test_extension.pages_made, 2);

  // Any object: every provider, in registration order.
  auto all = list(G_TYPE_OBJECT);
  EXPECT_EQ(all, (std::vector<GObject*>{menu[0], renamers[0], pages[0], pages[1]}));

  for (auto* v : {&menu, &prefs, &renamers, &renamers_again, &pages, &all}) unref_all(*v);
}

// The factory holds one reference to each provider and drops it when it
// goes; an action a provider handed out keeps that provider longer.
TEST_F(ProviderFactory, ProvidersLiveWithTheFactoryOrWhatTheyHandedOut) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  auto menu = list(DRAVIKX_TYPE_MENU_PROVIDER);
  auto renamers = list(DRAVIKX_TYPE_RENAMER_PROVIDER);
  ASSERT_EQ(menu.size(), 1u);
  ASSERT_EQ(renamers.size(), 1u);
  Watch menu_watch(menu[0]);
  Watch renamer_watch(renamers[0]);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto file = kal::adopt(kal::test::file_info_new("a.txt"));
  GList* files = g_list_append(nullptr, file.get());
  GList* actions = dravikx_menu_provider_get_file_actions(DRAVIKX_MENU_PROVIDER(menu[0]), window, files);
  ASSERT_EQ(g_list_length(actions), 1u);
  unref_all(menu);
  unref_all(renamers);

  // Asked again while the factory lives: the same instance.
  auto menu_again = list(DRAVIKX_TYPE_MENU_PROVIDER);
  ASSERT_EQ(menu_again.size(), 1u);
  EXPECT_TRUE(menu_watch.alive());
  unref_all(menu_again);

  g_object_unref(factory_);
  factory_ = nullptr;
  dravikx_provider_factory_release_default();
  EXPECT_FALSE(renamer_watch.alive());
  EXPECT_TRUE(menu_watch.alive());
  g_list_free_full(actions, g_object_unref);
  EXPECT_FALSE(menu_watch.alive());

  // A factory made afterwards still knows the registered providers (and
  // makes its own instances); the modules are not registered again.
  factory_ = dravikx_provider_factory_get_default();
  auto fresh = list(DRAVIKX_TYPE_MENU_PROVIDER);
  ASSERT_EQ(fresh.size(), 1u);
  EXPECT_EQ(test_extension.actions_made, 2);
  EXPECT_EQ(test_extension.initialize_calls, 1);
  unref_all(fresh);

  g_list_free(files);
  gtk_widget_destroy(window);
}

}  // namespace

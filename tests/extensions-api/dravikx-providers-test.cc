// The provider interfaces: argument checks, optional operations, and the tie
// that keeps a provider alive while anything it handed out is in use.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-property-page-provider.h"
#include "extensions-api/dravikx-renamer-provider.h"
#include "tests/extensions-api/test-file-info.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

// A menu and preferences provider without drop actions. Its folder action
// is remembered (without a reference), so a second request hands out the
// same action again.
typedef struct {
  GObject parent_instance;
  // Registered as a weak pointer, so GObject sets it back to null once the action is finalized.
  // Null therefore means that the next folder request has to make a new action.
  GtkAction* folder_action;  // weak
  // Goes up once for each get_file_actions call that gets through to the provider, so a refused
  // call can be told from one that answered null.
  int file_calls;
} KalTestMenuProvider;
typedef struct {
  GObjectClass parent_class;
} KalTestMenuProviderClass;

// Property pages and renamers, both handed out floating.
typedef struct {
  GObject parent_instance;
} KalTestWidgetProvider;
typedef struct {
  GObjectClass parent_class;
} KalTestWidgetProviderClass;

// A concrete renamer that adds nothing. DravikxRenamer is abstract, so g_object_new needs a
// subclass to create one.
typedef struct {
  DravikxRenamer parent_instance;
} KalTestPlainRenamer;
typedef struct {
  DravikxRenamerClass parent_class;
} KalTestPlainRenamerClass;

// Declared ahead because the type macros below expand to get_type functions that name these
// initializers.
static void menu_iface_init(DravikxMenuProviderIface* iface);
static void preferences_iface_init(DravikxPreferencesProviderIface* iface);
static void page_iface_init(DravikxPropertyPageProviderIface* iface);
static void renamer_iface_init(DravikxRenamerProviderIface* iface);

// The interfaces are split over two types on purpose of the checks: an instance of one type is a
// real GObject that still fails the provider check of the other type's interfaces. One menu
// provider object can be cast to either of its two interfaces.
G_DEFINE_TYPE_WITH_CODE(KalTestMenuProvider, kal_test_menu_provider, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_MENU_PROVIDER, menu_iface_init)
                            G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_PREFERENCES_PROVIDER, preferences_iface_init))
G_DEFINE_TYPE_WITH_CODE(KalTestWidgetProvider, kal_test_widget_provider, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER, page_iface_init)
                            G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_RENAMER_PROVIDER, renamer_iface_init))
G_DEFINE_TYPE(KalTestPlainRenamer, kal_test_plain_renamer, DRAVIKX_TYPE_RENAMER)

static void kal_test_menu_provider_class_init(KalTestMenuProviderClass*) {}
// GObject zero-fills new instances, so folder_action starts out null and file_calls at 0 without
// any code here.
static void kal_test_menu_provider_init(KalTestMenuProvider*) {}
static void kal_test_widget_provider_class_init(KalTestWidgetProviderClass*) {}
static void kal_test_widget_provider_init(KalTestWidgetProvider*) {}
static void kal_test_plain_renamer_class_init(KalTestPlainRenamerClass*) {}
static void kal_test_plain_renamer_init(KalTestPlainRenamer*) {}

// Slots that are not assigned stay null in the interface struct. Leaving the drop slot empty is
// what MissingOperationAnswersNullSilently depends on. The lambdas capture nothing and so convert
// to plain function pointers.
static void menu_iface_init(DravikxMenuProviderIface* iface) {
  iface->get_file_actions = [](DravikxMenuProvider* p, GtkWidget*, GList* files) -> GList* {
    ++reinterpret_cast<KalTestMenuProvider*>(p)->file_calls;
    GList* actions = nullptr;
    // One action per file, so the one-element files_ of the fixture gives a list of length 1.
    // GtkAction is not a floating type: the reference from gtk_action_new passes to the list and
    // from there to the caller.
    for (GList* l = files; l != nullptr; l = l->next)
      actions = g_list_append(actions, gtk_action_new("file-action", "File action", nullptr, nullptr));
    return actions;
  };
  iface->get_folder_actions = [](DravikxMenuProvider* p, GtkWidget*, DravikxFileInfo*) -> GList* {
    auto* self = reinterpret_cast<KalTestMenuProvider*>(p);
    // Each returned list owns one reference per element. Without the extra reference here, freeing
    // two lists with the same action would release a single reference twice.
    if (self->folder_action != nullptr) return g_list_append(nullptr, g_object_ref(self->folder_action));
    // The field takes no reference of its own, so the action's lifetime is up to the lists that
    // carry it. If the provider held one, action and provider would keep each other alive through
    // the tie.
    self->folder_action = gtk_action_new("folder-action", "Folder action", nullptr, nullptr);
    // Without this the field would dangle after the last list is freed, and the next request would
    // take a reference on freed memory. GObject clears weak pointers before it releases an
    // object's qdata, so the provider held by the tie still exists when the field is written.
    g_object_add_weak_pointer(G_OBJECT(self->folder_action), reinterpret_cast<gpointer*>(&self->folder_action));
    return g_list_append(nullptr, self->folder_action);
  };
  // no drop actions
}

static void preferences_iface_init(DravikxPreferencesProviderIface* iface) {
  iface->get_actions = [](DravikxPreferencesProvider*, GtkWidget*) -> GList* {
    return g_list_append(nullptr, gtk_action_new("prefs-action", "Preferences action", nullptr, nullptr));
  };
}

static void page_iface_init(DravikxPropertyPageProviderIface* iface) {
  iface->get_pages = [](DravikxPropertyPageProvider*, GList*) -> GList* {
    // Two elements, so that the test can tell whether the whole list is treated and not just its
    // head.
    GList* pages = g_list_append(nullptr, dravikx_property_page_new("First"));
    return g_list_append(pages, dravikx_property_page_new("Second"));
  };
}

static void renamer_iface_init(DravikxRenamerProviderIface* iface) {
  iface->get_renamers = [](DravikxRenamerProvider*) -> GList* {
    // The first renamer gets no name and the second one does. Both are widgets, so g_object_new
    // returns them with a floating reference that somebody has to sink.
    GList* renamers = g_list_append(nullptr, g_object_new(kal_test_plain_renamer_get_type(), nullptr));
    return g_list_append(renamers, g_object_new(kal_test_plain_renamer_get_type(), "name", "Second", nullptr));
  };
}

namespace {

using kal::test::LogCapture;
using kal::test::ref_count;
using kal::test::Watch;

// The qdata key under which a handed-out object carries its provider. Equal strings give equal
// quarks, so the tests reach the slot by its text alone.
GQuark tie_quark() { return g_quark_from_static_string("dravikx-object-list"); }

// Gives back the caller's references together with the list. Where that was an object's last
// reference, its tie goes as well, and possibly the provider with it.
void free_objects(GList* list) { g_list_free_full(list, g_object_unref); }

class Providers : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip returns from SetUp at once but TearDown still runs, so the members must be null by
    // default and checked before they are released.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    file_ = kal::test::file_info_new("a.txt");
    folder_ = kal::test::file_info_new("folder", true, "inode/directory");
    // The list only borrows file_. TearDown frees the list cells with g_list_free and drops the
    // file's one reference separately.
    files_ = g_list_append(nullptr, file_);
  }
  void TearDown() override {
    // Null also when a test has destroyed the window itself; destroying it here again would touch
    // a widget that is gone.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    g_list_free(files_);
    if (file_ != nullptr) g_object_unref(file_);
    if (folder_ != nullptr) g_object_unref(folder_);
  }

  GtkWidget* window_ = nullptr;
  DravikxFileInfo* file_ = nullptr;
  DravikxFileInfo* folder_ = nullptr;
  GList* files_ = nullptr;
};

TEST_F(Providers, InterfaceTypesAreRegisteredUnderTheirNames) {
  const std::pair<GType, const char*> types[] = {
      {DRAVIKX_TYPE_MENU_PROVIDER, "DravikxMenuProvider"},
      {DRAVIKX_TYPE_PREFERENCES_PROVIDER, "DravikxPreferencesProvider"},
      {DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER, "DravikxPropertyPageProvider"},
      {DRAVIKX_TYPE_RENAMER_PROVIDER, "DravikxRenamerProvider"},
  };
  for (auto [type, name] : types) {
    SCOPED_TRACE(name);
    EXPECT_STREQ(g_type_name(type), name);
    EXPECT_TRUE(G_TYPE_IS_INTERFACE(type));
    guint n = 0;
    // The returned array is newly allocated and belongs to the caller. The size check has to be
    // fatal because the next line reads element 0.
    GType* prerequisites = g_type_interface_prerequisites(type, &n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(prerequisites[0], G_TYPE_OBJECT);
    g_free(prerequisites);
  }
}

// Each failed check names the function and its condition, in the order the
// checks come.
TEST_F(Providers, ArgumentChecksComeInOrder) {
  auto menu = kal::adopt(static_cast<GObject*>(g_object_new(kal_test_menu_provider_get_type(), nullptr)));
  auto widgets = kal::adopt(static_cast<GObject*>(g_object_new(kal_test_widget_provider_get_type(), nullptr)));
  auto* mp = reinterpret_cast<DravikxMenuProvider*>(menu.get());
  // A plain cast, since GObject's checked cast macros can log a warning of their own for a wrong
  // type, and the cases below expect exactly one message.
  auto* not_menu = reinterpret_cast<DravikxMenuProvider*>(widgets.get());
  auto* not_window = gtk_label_new("x");
  // A new label is floating. Sinking it gives the test a real reference, which the unref at the
  // end releases.
  g_object_ref_sink(not_window);
  auto* not_file = reinterpret_cast<DravikxFileInfo*>(widgets.get());

  struct Case {
    const char* message;
    // Kept as a callable so that the call runs inside the loop, after the log capture has started,
    // and not while the table is being built.
    std::function<GList*()> call;
  };
  // Where an argument breaks two conditions, the expected message shows which check comes first:
  // not_file is neither a file info nor a directory, and the type check has to report it. file_ is
  // a valid file info, so it gets past that check and fails only as a non-directory.
  const Case cases[] = {
      {"dravikx_menu_provider_get_file_actions: assertion 'DRAVIKX_IS_MENU_PROVIDER (provider)' failed",
       [&] { return dravikx_menu_provider_get_file_actions(not_menu, window_, files_); }},
      {"dravikx_menu_provider_get_file_actions: assertion 'GTK_IS_WINDOW (window)' failed",
       [&] { return dravikx_menu_provider_get_file_actions(mp, not_window, files_); }},
      {"dravikx_menu_provider_get_file_actions: assertion 'files != NULL' failed",
       [&] { return dravikx_menu_provider_get_file_actions(mp, window_, nullptr); }},
      {"dravikx_menu_provider_get_folder_actions: assertion 'DRAVIKX_IS_FILE_INFO (folder)' failed",
       [&] { return dravikx_menu_provider_get_folder_actions(mp, window_, not_file); }},
      {"dravikx_menu_provider_get_folder_actions: assertion 'dravikx_file_info_is_directory (folder)' failed",
       [&] { return dravikx_menu_provider_get_folder_actions(mp, window_, file_); }},
      {"dravikx_menu_provider_get_dnd_actions: assertion 'GTK_IS_WINDOW (window)' failed",
       [&] { return dravikx_menu_provider_get_dnd_actions(mp, nullptr, folder_, files_); }},
      {"dravikx_menu_provider_get_dnd_actions: assertion 'dravikx_file_info_is_directory (folder)' failed",
       [&] { return dravikx_menu_provider_get_dnd_actions(mp, window_, file_, files_); }},
      {"dravikx_menu_provider_get_dnd_actions: assertion 'files != NULL' failed",
       [&] { return dravikx_menu_provider_get_dnd_actions(mp, window_, folder_, nullptr); }},
      {"dravikx_preferences_provider_get_actions: assertion 'DRAVIKX_IS_PREFERENCES_PROVIDER (provider)' failed",
       [&] {
         return dravikx_preferences_provider_get_actions(
             reinterpret_cast<DravikxPreferencesProvider*>(widgets.get()), window_);
       }},
      {"dravikx_preferences_provider_get_actions: assertion 'GTK_IS_WINDOW (window)' failed",
       [&] {
         return dravikx_preferences_provider_get_actions(reinterpret_cast<DravikxPreferencesProvider*>(mp),
                                                         not_window);
       }},
      {"dravikx_property_page_provider_get_pages: assertion 'DRAVIKX_IS_PROPERTY_PAGE_PROVIDER (provider)' failed",
       [&] {
         return dravikx_property_page_provider_get_pages(reinterpret_cast<DravikxPropertyPageProvider*>(mp), files_);
       }},
      {"dravikx_property_page_provider_get_pages: assertion 'files != NULL' failed",
       [&] {
         return dravikx_property_page_provider_get_pages(
             reinterpret_cast<DravikxPropertyPageProvider*>(widgets.get()), nullptr);
       }},
      {"dravikx_renamer_provider_get_renamers: assertion 'DRAVIKX_IS_RENAMER_PROVIDER (provider)' failed",
       [&] { return dravikx_renamer_provider_get_renamers(reinterpret_cast<DravikxRenamerProvider*>(mp)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A new capture for each case, so the count below covers this call alone.
    LogCapture log;
    EXPECT_EQ(c.call(), nullptr);
    // Exactly one message shows that the function returned at its first failed check instead of
    // running on to the later ones.
    ASSERT_EQ(log.messages().size(), 1u) << log.dump();
    EXPECT_EQ(log.messages()[0].text, c.message);
    EXPECT_EQ(log.messages()[0].domain, "dravikx");
  }
  // The refused calls with this provider ended before its get_file_actions was entered.
  EXPECT_EQ(reinterpret_cast<KalTestMenuProvider*>(mp)->file_calls, 0);
  g_object_unref(not_window);
}

TEST_F(Providers, MissingOperationAnswersNullSilently) {
  auto menu = kal::adopt(static_cast<DravikxMenuProvider*>(g_object_new(kal_test_menu_provider_get_type(), nullptr)));
  LogCapture log;
  // The arguments are all valid here, so the null comes from the empty slot and not from a failed
  // check. The empty log is what tells the two apart.
  EXPECT_EQ(dravikx_menu_provider_get_dnd_actions(menu.get(), window_, folder_, files_), nullptr);
  EXPECT_TRUE(log.messages().empty()) << log.dump();
}

// The caller's provider reference may go; the action keeps the provider
// until the action itself is finalized.
TEST_F(Providers, ActionsKeepTheirProviderAlive) {
  auto* provider = static_cast<DravikxMenuProvider*>(g_object_new(kal_test_menu_provider_get_type(), nullptr));
  Watch provider_watch(provider);
  GList* actions = dravikx_menu_provider_get_file_actions(provider, window_, files_);
  ASSERT_EQ(g_list_length(actions), 1u);
  auto* action = static_cast<GtkAction*>(actions->data);
  // The tie runs one way, from action to provider. A reference back would show up here as a count
  // of 2 and would form a cycle.
  EXPECT_EQ(ref_count(action), 1u);
  EXPECT_EQ(g_object_get_qdata(G_OBJECT(action), tie_quark()), provider);
  // One reference is the test's own from g_object_new, the other is the tie's.
  EXPECT_EQ(ref_count(provider), 2u);

  g_object_unref(provider);
  EXPECT_TRUE(provider_watch.alive());
  // The list holds the action's only reference, so this finalizes the action, which releases the
  // tie and with it the provider's last reference.
  free_objects(actions);
  EXPECT_FALSE(provider_watch.alive());

  // Preference actions are tied the same way.
  auto* prefs = static_cast<DravikxPreferencesProvider*>(g_object_new(kal_test_menu_provider_get_type(), nullptr));
  Watch prefs_watch(prefs);
  GList* pref_actions = dravikx_preferences_provider_get_actions(prefs, window_);
  ASSERT_EQ(g_list_length(pref_actions), 1u);
  EXPECT_EQ(g_object_get_qdata(G_OBJECT(pref_actions->data), tie_quark()), prefs);
  g_object_unref(prefs);
  EXPECT_TRUE(prefs_watch.alive());
  free_objects(pref_actions);
  EXPECT_FALSE(prefs_watch.alive());
}

// The same action comes back while its tie is the provider's only
// reference: replacing the tie must not let the provider go in between.
TEST_F(Providers, RetyingTheSameObjectNeitherLeaksNorDropsTheProvider) {
  auto* provider = static_cast<DravikxMenuProvider*>(g_object_new(kal_test_menu_provider_get_type(), nullptr));
  Watch provider_watch(provider);
  // The provider's count goes from 1 to 2 here, and back to 1 when the test drops its own
  // reference below.
  GList* first = dravikx_menu_provider_get_folder_actions(provider, window_, folder_);
  ASSERT_EQ(g_list_length(first), 1u);
  auto* action = static_cast<GtkAction*>(first->data);
  g_object_unref(provider);  // only the tie holds it now
  ASSERT_EQ(ref_count(provider), 1u);

  // The provider finds its remembered action and returns it with a second reference. The object
  // already carries a tie, so the new provider reference has to be taken before the old one is
  // dropped; the other way round the count would pass through 0.
  GList* second = dravikx_menu_provider_get_folder_actions(provider, window_, folder_);
  ASSERT_TRUE(provider_watch.alive());
  ASSERT_EQ(g_list_length(second), 1u);
  EXPECT_EQ(second->data, action);
  // Still 1: the new tie took the place of the old one and was not added to it. A count of 2 would
  // be a leak.
  EXPECT_EQ(ref_count(provider), 1u);
  EXPECT_EQ(g_object_get_qdata(G_OBJECT(action), tie_quark()), provider);

  // The action goes from two references to one, so its tie stays. Freeing the first list then
  // takes it to 0 and ends both objects.
  free_objects(second);
  EXPECT_TRUE(provider_watch.alive());
  free_objects(first);
  EXPECT_FALSE(provider_watch.alive());
}

// Widgets come from providers floating; the caller gets plain references.
TEST_F(Providers, PagesAndRenamersAreSunkForTheCaller) {
  auto* provider = static_cast<GObject*>(g_object_new(kal_test_widget_provider_get_type(), nullptr));
  Watch provider_watch(provider);

  GList* pages =
      dravikx_property_page_provider_get_pages(reinterpret_cast<DravikxPropertyPageProvider*>(provider), files_);
  ASSERT_EQ(g_list_length(pages), 2u);
  for (GList* l = pages; l != nullptr; l = l->next) {
    EXPECT_TRUE(DRAVIKX_IS_PROPERTY_PAGE(l->data));
    // Sinking turns the floating reference into an ordinary one without raising the count, so an
    // object that is sunk once has a count of exactly 1.
    EXPECT_FALSE(g_object_is_floating(l->data));
    EXPECT_EQ(ref_count(l->data), 1u);
    EXPECT_EQ(g_object_get_qdata(G_OBJECT(l->data), tie_quark()), provider);
  }
  GList* renamers = dravikx_renamer_provider_get_renamers(reinterpret_cast<DravikxRenamerProvider*>(provider));
  ASSERT_EQ(g_list_length(renamers), 2u);
  for (GList* l = renamers; l != nullptr; l = l->next) {
    EXPECT_TRUE(DRAVIKX_IS_RENAMER(l->data));
    EXPECT_FALSE(g_object_is_floating(l->data));
    EXPECT_EQ(ref_count(l->data), 1u);
    EXPECT_EQ(g_object_get_qdata(G_OBJECT(l->data), tie_quark()), provider);
  }
  // The test's own reference, two ties from the pages and two from the renamers: 1 + 2 + 2 = 5.
  EXPECT_EQ(ref_count(provider), 5u);

  // Packed into a container, a page belongs to it once the list goes.
  GtkWidget* notebook = gtk_notebook_new();
  gtk_container_add(GTK_CONTAINER(window_), notebook);
  auto* page = GTK_WIDGET(pages->data);
  Watch page_watch(page);
  // The page is no longer floating, so the notebook adds a reference of its own and the page can
  // outlive the list.
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page,
                           dravikx_property_page_get_label_widget(DRAVIKX_PROPERTY_PAGE(page)));
  // The provider's count falls from 5 to 4 here, to 3 when the unpacked second page dies with the
  // list, and to 1 when both renamers are freed. That last reference is the packed page's tie.
  g_object_unref(provider);
  free_objects(pages);
  EXPECT_TRUE(page_watch.alive());
  free_objects(renamers);
  EXPECT_TRUE(provider_watch.alive());  // the packed page still holds it
  // Destroying the window takes down the notebook and the page in it, and so the last tie. The
  // member is then set to null because TearDown would otherwise destroy the window a second time.
  gtk_widget_destroy(window_);
  window_ = nullptr;
  EXPECT_FALSE(page_watch.alive());
  EXPECT_FALSE(provider_watch.alive());
}

}  // namespace

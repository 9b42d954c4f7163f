// The main window's commands in this process: the bookmarks of the Go menu
// with their keys and context menu, Ctrl+D, the About Templates note, menu
// tooltips in the status bar, an extension's preference action and what
// the desktop window leaves alone.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-provider-plugin.h"
#include "tests/app/window/shots.h"
#include "tests/app/window/window-fixture.h"
#include "tests/support/kal-test-volumes.h"

namespace kal::test {
namespace {

// ---- A test extension with one preference action --------------------------

GType test_provider_type = 0;
// Lives at file scope because test_extension_list_types hands out its address rather than a copy.
// The slot is filled by test_extension_initialize, so it holds a usable type only after that has
// run.
GType test_provider_types[1];

// Registers a provider type through the plugin. The type adds no fields of its own, so its class
// and instance sizes are those of plain GObject.
void test_extension_initialize(DravikxProviderPlugin* plugin) {
  GTypeInfo info = {};
  info.class_size = sizeof(GObjectClass);
  info.instance_size = sizeof(GObject);
  test_provider_type =
      dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "KalTestPreferencesProvider", &info, GTypeFlags(0));
  // The first member is the interface's init function, which fills in the get_actions slot.
  // Lambdas without captures convert to the plain function pointers GObject expects. Each
  // get_actions call builds a new action and a new list around it.
  GInterfaceInfo iface_info = {[](gpointer g_iface, gpointer) {
                                 static_cast<DravikxPreferencesProviderIface*>(g_iface)->get_actions =
                                     [](DravikxPreferencesProvider*, GtkWidget*) -> GList* {
                                   return g_list_append(nullptr, gtk_action_new("kal-test-preferences", "Test _Setup",
                                                                                "Set the test up", nullptr));
                                 };
                               },
                               nullptr, nullptr};
  // Comes after the registration because it needs the GType that registration returned.
  dravikx_provider_plugin_add_interface(plugin, test_provider_type, DRAVIKX_TYPE_PREFERENCES_PROVIDER, &iface_info);
  test_provider_types[0] = test_provider_type;
}
void test_extension_shutdown(void) {}
void test_extension_list_types(const GType** types, gint* n_types) {
  *types = test_provider_types;
  *n_types = 1;
}

// Fixture for tests that drive a real window inside the test process. Windows made through
// window_on are recorded in windows_ and destroyed in TearDown. The static helpers read menus and
// accelerators back from the UI manager, or plant timeouts that answer popups and dialogs while
// the code under test waits for them.
class WindowCommandsTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // A skip in the base class only leaves the base's own SetUp, so this one has to look for it
    // and stop too.
    if (IsSkipped()) return;
    preferences_ = adopt(dravik_preferences_get_default());
  }
  // The order matters: the windows go first, then the main loop runs so that work they deferred
  // can finish, and only then are the preferences and the base fixture let go. A test that
  // destroys a window itself must take it out of windows_, or it is destroyed a second time here.
  void TearDown() override {
    for (GtkWidget* window : windows_) gtk_widget_destroy(window);
    run_until_idle();
    preferences_.reset();
    WindowPartTest::TearDown();
  }

  // Gives a window showing FOLDER but not yet on screen; tests that need it visible call
  // show_and_focus. The pointer is borrowed: the window stays in windows_ until TearDown.
  DravikWindow* window_on(const std::string& folder) {
    auto* window = DRAVIK_WINDOW(g_object_new(DRAVIK_TYPE_WINDOW, nullptr));
    windows_.push_back(GTK_WIDGET(window));
    dravik_window_set_current_directory(window, file_for(folder).get());
    return window;
  }
  static GtkUIManager* ui(DravikWindow* window) { return dravik_window_get_ui_manager(window); }
  static GtkAction* action(DravikWindow* window, const std::string& name) {
    return dravik_gtk_ui_manager_get_action_by_name(ui(window), name.c_str());
  }
  static std::string shown(DravikWindow* window) {
    DravikFile* folder = dravik_window_get_current_directory(window);
    return folder != nullptr ? folder->info->display_name : "";
  }
  // Reads the accelerator map through the action's accel path, so it gives the key bound at this
  // moment. The result is "" when there is no path, no entry, or an entry with key 0.
  static std::string accelerator(GtkAction* action) {
    GtkAccelKey key = {};
    const gchar* path = gtk_action_get_accel_path(action);
    if (path == nullptr || !gtk_accel_map_lookup_entry(path, &key) || key.accel_key == 0) return "";
    GChars name(gtk_accelerator_name(key.accel_key, key.accel_mods));
    return name.get();
  }
  // Parses the text and writes it out again with the function accelerator() uses, so that an
  // expectation such as "<control>1" is compared in GTK's own spelling.
  static std::string accelerator_name(const char* text) {
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    gtk_accelerator_parse(text, &key, &mods);
    GChars name(gtk_accelerator_name(key, mods));
    return name.get();
  }
  // The bookmark items of the Go menu, in order.
  static std::vector<GtkWidget*> bookmark_items(DravikWindow* window) {
    std::vector<GtkWidget*> items;
    // The menu is looked up afresh at each call, because a change to the bookmarks rebuilds it.
    // Items from an earlier call must not be used after such a change; collect them again.
    GtkWidget* go = gtk_ui_manager_get_widget(ui(window), "/main-menu/go-menu");
    // The returned list belongs to the caller but the widgets in it do not, so only the list is
    // freed. Items without the identity data, such as "open-home", are passed over.
    GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(GTK_MENU_ITEM(go))));
    for (GList* lp = children; lp != nullptr; lp = lp->next)
      if (g_object_get_data(G_OBJECT(lp->data), "dravik-window-bookmark-item-identity") != nullptr)
        items.push_back(GTK_WIDGET(lp->data));
    g_list_free(children);
    return items;
  }
  // Returns the label's source text with its mnemonic underscores, not the text on screen: a
  // folder "f_5" reads as "f__5", the doubled "_" standing for one literal underscore.
  static std::string item_label(GtkWidget* item) { return gtk_label_get_label(GTK_LABEL(gtk_bin_get_child(GTK_BIN(item)))); }
  std::string bookmarks_file() { return read_file(home() + "/.gtk-bookmarks"); }
  std::string uri(const std::string& path) {
    GChars text(g_filename_to_uri(path.c_str(), nullptr, nullptr));
    return text.get();
  }
  // A right-button release over ITEM, as the menu delivers it.
  static gboolean right_release(GtkWidget* item) {
    // The event is handed straight to the item's handlers, with no pointer or X server round trip.
    // Tests that expect a popup install when_popup_shows before calling this, since they drop that
    // source as soon as the emission returns.
    GdkEvent* event = gdk_event_new(GDK_BUTTON_RELEASE);
    event->button.button = 3;
    event->button.time = GDK_CURRENT_TIME;
    gboolean handled = FALSE;
    g_signal_emit_by_name(item, "button-release-event", event, &handled);
    gdk_event_free(event);
    return handled;
  }
  // Runs STEP once the bookmark context menu is up, then closes it.
  static guint when_popup_shows(DravikWindow* window, std::function<void(GtkWidget*)> step) {
    // Carries the window and the step to the timeout. The source owns it: the destroy notify
    // deletes it both when the callback ends with FALSE and when drop_source removes the source
    // early.
    struct Pending {
      DravikWindow* window;
      std::function<void(GtkWidget*)> step;
    };
    return g_timeout_add_full(
        G_PRIORITY_DEFAULT, 50,
        [](gpointer data) -> gboolean {
          auto* pending = static_cast<Pending*>(data);
          GtkWidget* popup = gtk_ui_manager_get_widget(ui(pending->window), "/bookmark-context-menu");
          // Until the popup exists and is visible, TRUE keeps the 50 ms poll going.
          if (popup == nullptr || !gtk_widget_get_visible(popup)) return TRUE;
          // The step may run the main loop itself. GLib does not dispatch a source again while its
          // callback is still running, so the step cannot be entered twice.
          pending->step(popup);
          // gtk_menu_item_activate only emits the item's signal and leaves the menu up, so the
          // popup is closed here for steps that choose an item that way.
          gtk_menu_shell_deactivate(GTK_MENU_SHELL(popup));
          return FALSE;
        },
        new Pending{window, std::move(step)}, [](gpointer data) { delete static_cast<Pending*>(data); });
  }
  // Answers the rename prompt, once it shows, with NAME (static text).
  static void answer_rename_prompt(const char* name) {
    // Must be called before the prompt opens, as the code that opens it does not return until it
    // is answered. NAME travels as the bare callback pointer, which is why it has to outlive the
    // timeout. The source id is not returned, so the poll ends only once a prompt has been
    // answered.
    g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          GList* toplevels = gtk_window_list_toplevels();
          for (GList* lp = toplevels; lp != nullptr; lp = lp->next) {
            if (!GTK_IS_DIALOG(lp->data) || !gtk_widget_get_visible(GTK_WIDGET(lp->data))) continue;
            std::vector<GtkWidget*> entries;
            // A std::function, so that the lambda can call itself. It walks the dialog depth first
            // and gathers entries in the order it meets them.
            std::function<void(GtkWidget*)> find = [&](GtkWidget* w) {
              if (GTK_IS_ENTRY(w)) entries.push_back(w);
              if (GTK_IS_CONTAINER(w)) {
                GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
                for (GList* k = kids; k != nullptr; k = k->next) find(GTK_WIDGET(k->data));
                g_list_free(kids);
              }
            };
            find(GTK_WIDGET(lp->data));
            // A visible dialog without a text entry is not the rename prompt, so the search goes
            // on with the next toplevel.
            if (entries.empty()) continue;
            gtk_entry_set_text(GTK_ENTRY(entries[0]), static_cast<const char*>(data));
            gtk_dialog_response(GTK_DIALOG(lp->data), GTK_RESPONSE_OK);
            // The walk ends here because the list holds no references to its windows, and the
            // response may lead to the dialog being destroyed.
            g_list_free(toplevels);
            return FALSE;
          }
          g_list_free(toplevels);
          return TRUE;
        },
        const_cast<char*>(name));
  }
  // Removes the source unless it has run to its end.
  static void drop_source(guint id) {
    // Looks the id up first, since a source whose callback returned FALSE is already gone and
    // g_source_remove complains about an unknown id. The null context is the default one, where
    // the timeouts above are attached.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, id)) g_source_destroy(source);
  }
  // INDEX counts from 0 over the popup's children. In the bookmark menu the tests use 0 to remove
  // and 1 to rename. An index past the end gives null.
  static GtkWidget* popup_item(GtkWidget* popup, guint index) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(popup));
    auto* item = GTK_WIDGET(g_list_nth_data(children, index));
    g_list_free(children);
    return item;
  }

  Ref<DravikPreferences> preferences_;
  std::vector<GtkWidget*> windows_;
  // These two are members so that the timeout in the Templates test can be given a stable address
  // to read its choice from after the lambda that planted it has returned.
  bool ticked_ = true;
  bool unticked_ = false;
};

// Thirty-five bookmarks cover every key group and the end of them: 1 to 10 take Control, 11 to 20
// Alt, 21 to 30 Control+Alt, and 31 to 35 have no key. Within a group the digit is the last one of
// the number, so 10, 20 and 30 sit on 0.
TEST_F(WindowCommandsTest, ThirtyFiveBookmarksGetNumbersKeysAndKeypadKeys) {
  std::string lines;
  for (int n = 1; n <= 35; ++n) {
    // Every fifth one with "_" in its folder name, every seventh named with a "/".
    std::string name = n % 5 == 0 ? "f_" + std::to_string(n) : "f" + std::to_string(n);
    std::string dir = make_dir("marks/" + name);
    // A line is the URI, optionally followed by a space and a name. Number 35 meets both rules:
    // its folder is "f_35" but its given name wins, so the action is "open-bookmark-a/b 35-35".
    lines += uri(dir) + (n % 7 == 0 ? " a/b " + std::to_string(n) : "") + "\n";
  }
  // Written before the window is created, so the first menu already holds the bookmarks and the
  // test need not wait for a change to be noticed.
  write_file("home/.gtk-bookmarks", lines);
  // An unmounted stick: a row without a folder before the separator.
  TestVolumes volumes;
  TestVolumeSetup stick;
  stick.mount_point = home() + "/not-mounted";
  volumes.add(stick);
  run_until_idle();

  DravikWindow* window = window_on(home());
  std::vector<GtkWidget*> items = bookmark_items(window);
  ASSERT_EQ(items.size(), 35u);
  const struct {
    int n;
    const char* action;
    const char* label;
    const char* accelerator;
  } cases[] = {
      {1, "open-bookmark-f1-1", "f1", "<control>1"},
      {2, "open-bookmark-f2-2", "f2", "<control>2"},
      {5, "open-bookmark-f_5-5", "f__5", "<control>5"},
      {7, "open-bookmark-a/b 7-7", "a/b 7", "<control>7"},
      {10, "open-bookmark-f_10-10", "f__10", "<control>0"},
      {11, "open-bookmark-f11-11", "f11", "<alt>1"},
      {20, "open-bookmark-f_20-20", "f__20", "<alt>0"},
      {21, "open-bookmark-a/b 21-21", "a/b 21", "<control><alt>1"},
      {30, "open-bookmark-f_30-30", "f__30", "<control><alt>0"},
      {31, "open-bookmark-f31-31", "f31", nullptr},
      {35, "open-bookmark-a/b 35-35", "a/b 35", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    GtkAction* bookmark = action(window, c.action);
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(accelerator(bookmark), c.accelerator != nullptr ? accelerator_name(c.accelerator) : "");
    // The item of that number, with its record, also for names with "/".
    EXPECT_EQ(gtk_activatable_get_related_action(GTK_ACTIVATABLE(items[c.n - 1])), bookmark);
    // Bookmark numbers start at 1 and the vector at 0. Underscores are doubled in the label, while
    // the action's name above keeps the single one.
    EXPECT_EQ(item_label(items[c.n - 1]), c.label);
    gchar* tooltip = nullptr;
    g_object_get(bookmark, "tooltip", &tooltip, nullptr);
    // g_object_get returned a copy; holding it here frees it even if an ASSERT below leaves the
    // test early.
    GChars hold(tooltip);
    auto* file = static_cast<DravikFile*>(g_object_get_data(G_OBJECT(bookmark), "dravik-window-bookmark-file"));
    ASSERT_NE(file, nullptr);
    GChars file_uri(dravik_vfs_path_dup_uri(file->info->path));
    EXPECT_EQ(std::string(tooltip), "Open the \"" + std::string(file_uri.get()) + "\" directory");
  }

  // The keypad digits reach the same numbers, the stick row counting for
  // nothing.
  const struct {
    guint key;
    GdkModifierType modifiers;
    const char* folder;
  } keys[] = {
      {GDK_KP_2, GDK_CONTROL_MASK, "f2"},
      {GDK_KP_0, GDK_CONTROL_MASK, "f_10"},
      {GDK_KP_1, GDK_MOD1_MASK, "f11"},
      {GDK_KP_0, GdkModifierType(GDK_CONTROL_MASK | GDK_MOD1_MASK), "f_30"},
  };
  // Activates the keys through the window's accelerator groups, without X key events, so the
  // window need not be shown. Neighbouring cases lead to different folders, so a key that does
  // nothing cannot pass on the folder left by the one before.
  for (const auto& k : keys) {
    SCOPED_TRACE(k.folder);
    EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(window), k.key, k.modifiers));
    EXPECT_EQ(shown(window), k.folder);
  }
  gtk_action_activate(action(window, "open-bookmark-f31-31"));
  EXPECT_EQ(shown(window), "f31");
}

TEST_F(WindowCommandsTest, ContextMenuRemovesAndRenamesTheBookmark) {
  std::string one = make_dir("one");
  std::string two = make_dir("two");
  write_file("home/.gtk-bookmarks", uri(one) + "\n" + uri(two) + " a/b\n");
  DravikWindow* window = window_on(home());
  show_and_focus(GTK_WIDGET(window));
  ASSERT_EQ(bookmark_items(window).size(), 2u);

  // Any other button, or an item that is no bookmark: not ours.
  GdkEvent* left = gdk_event_new(GDK_BUTTON_RELEASE);
  left->button.button = 1;
  // Starts as TRUE so that the check below can only pass if the emission itself stored FALSE.
  gboolean handled = TRUE;
  g_signal_emit_by_name(bookmark_items(window)[0], "button-release-event", left, &handled);
  gdk_event_free(left);
  EXPECT_FALSE(handled);
  GtkWidget* home_item = gtk_ui_manager_get_widget(ui(window), "/main-menu/go-menu/open-home");
  DravikFile* before = dravik_window_get_current_directory(window);
  // On an item that is no bookmark the right release still counts as handled, and the window stays
  // in its folder.
  EXPECT_TRUE(right_release(home_item));
  EXPECT_EQ(dravik_window_get_current_directory(window), before);

  // Renaming "a/b" while another program rewrites the file: the menu is
  // rebuilt under the popup, and the rename still finds its row.
  guint pending = when_popup_shows(window, [&](GtkWidget* popup) {
    // The text is the same as before, so only the act of writing is news: the items are replaced
    // while the bookmark the popup was opened for keeps its folder and name.
    write_file("home/.gtk-bookmarks", uri(one) + "\n" + uri(two) + " a/b\n");
    run_until_idle(400);  // the monitor's news of the edit
    // Planted before the rename item is activated, because that activation opens the prompt and
    // waits in it.
    answer_rename_prompt("Second_One");
    gtk_menu_item_activate(GTK_MENU_ITEM(popup_item(popup, 1)));
  });
  EXPECT_TRUE(right_release(bookmark_items(window)[1]));
  // If no popup came up, the poll would still be alive and would run this step on the next popup,
  // so it is removed here.
  drop_source(pending);
  run_until_idle(300);
  EXPECT_EQ(bookmarks_file(), uri(one) + "\n" + uri(two) + " Second_One\n");
  ASSERT_EQ(bookmark_items(window).size(), 2u);
  EXPECT_EQ(item_label(bookmark_items(window)[1]), "Second__One");

  pending = when_popup_shows(window, [&](GtkWidget* popup) { gtk_menu_item_activate(GTK_MENU_ITEM(popup_item(popup, 0))); });
  EXPECT_TRUE(right_release(bookmark_items(window)[0]));
  drop_source(pending);
  run_until_idle(300);
  EXPECT_EQ(bookmarks_file(), uri(two) + " Second_One\n");
  ASSERT_EQ(bookmark_items(window).size(), 1u);
  EXPECT_EQ(item_label(bookmark_items(window)[0]), "Second__One");
  // The remaining bookmark is number 1 now.
  EXPECT_NE(action(window, "open-bookmark-Second_One-1"), nullptr);
}

// The same through the pointer: the Go menu opened with a click, a right
// click on a bookmark, a click on one of the popup's two items.
TEST_F(WindowCommandsTest, RightClickOnABookmarkRemovesOrRenamesIt) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  std::string one = make_dir("one");
  std::string two = make_dir("two");
  write_file("home/.gtk-bookmarks", uri(one) + "\n" + uri(two) + "\n");
  DravikWindow* window = window_on(home());
  show_and_focus(GTK_WIDGET(window));
  run_until_idle(200);
  // Opens the Go menu, right-clicks the item at index BOOKMARK and clicks entry CHOICE of the
  // popup. An ASSERT in here leaves only the lambda, not the test around it.
  auto right_click_and_choose = [&](guint bookmark, guint choice) {
    EXPECT_TRUE(click(gtk_ui_manager_get_widget(ui(window), "/main-menu/go-menu"), 5, 5));
    std::vector<GtkWidget*> items = bookmark_items(window);
    ASSERT_GT(items.size(), bookmark);
    // A click needs the item's place on screen, so the test waits until the menu is mapped.
    ASSERT_TRUE(wait_for([&] { return gtk_widget_get_mapped(items[bookmark]) != FALSE; }));
    bool offered = false;
    guint pending = when_popup_shows(window, [&](GtkWidget* popup) {
      offered = true;
      // A menu takes no release in its first half second as a choice.
      run_until_idle(600);
      click(popup_item(popup, choice), 5, 5);
    });
    EXPECT_TRUE(click(items[bookmark], 5, 5, 3));
    // Leaves time for the 50 ms poll to find the popup. The step's own 600 ms wait runs nested
    // inside that poll's callback, so this call cannot return in the middle of it.
    run_until_idle(300);
    // The step refers to local variables of this lambda, so the source must be gone before they
    // are.
    drop_source(pending);
    EXPECT_TRUE(offered);
    // The Go menu is closed, whatever was chosen.
    GtkWidget* menubar = gtk_ui_manager_get_widget(ui(window), "/main-menu");
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(menubar));
    run_until_idle(100);
  };

  right_click_and_choose(0, 0);
  EXPECT_EQ(bookmarks_file(), uri(two) + "\n");
  ASSERT_EQ(bookmark_items(window).size(), 1u);
  EXPECT_EQ(item_label(bookmark_items(window)[0]), "two");

  // With the first bookmark removed, "two" is now at index 0. The answer is planted first because
  // the prompt opens within the click made by the call below.
  answer_rename_prompt("My_Two");
  right_click_and_choose(0, 1);
  EXPECT_EQ(bookmarks_file(), uri(two) + " My_Two\n");
  ASSERT_EQ(bookmark_items(window).size(), 1u);
  EXPECT_EQ(item_label(bookmark_items(window)[0]), "My__Two");
}

TEST_F(WindowCommandsTest, AddBookmarkGoesBelowTheSeparator) {
  std::string folder = make_dir("kept");
  DravikWindow* window = window_on(folder);
  GtkTreeModel* model = GTK_TREE_MODEL(dravik_window_priv(window)->shortcuts_model.get());
  gint rows = gtk_tree_model_iter_n_children(model, nullptr);
  gtk_action_activate(action(window, "add-bookmark"));
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), rows + 1);
  GtkTreeIter iter;
  // There are no bookmarks at first, so the separator is the last of the old rows. With 5 rows
  // before, it stays at index 4 and the new bookmark lands at index 5.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, rows - 1));
  gboolean separator = FALSE;
  gtk_tree_model_get(model, &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &separator, -1);
  EXPECT_TRUE(separator);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, rows));
  gboolean bookmark = FALSE;
  gtk_tree_model_get(model, &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK, &bookmark, -1);
  EXPECT_TRUE(bookmark);
  EXPECT_EQ(bookmarks_file(), uri(folder) + "\n");
  EXPECT_NE(action(window, "open-bookmark-kept-1"), nullptr);
  // Once is enough.
  gtk_action_activate(action(window, "add-bookmark"));
  EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), rows + 1);
}

TEST_F(WindowCommandsTest, TemplatesNoteUntilItsBoxIsTicked) {
  make_dir("Templates");
  DravikWindow* window = window_on(home());
  std::vector<std::string> notes;
  // Plants a timeout that answers the note with OK, ticking its box first if TICK is set. The
  // callback goes to C and cannot capture, so the choice reaches it as a pointer to one of the two
  // fixture members.
  auto answer = [&](bool tick) {
    return g_timeout_add(50, [](gpointer data) -> gboolean {
      auto* tick_box = static_cast<bool*>(data);
      GList* toplevels = gtk_window_list_toplevels();
      for (GList* lp = toplevels; lp != nullptr; lp = lp->next) {
        if (!GTK_IS_DIALOG(lp->data) || !gtk_widget_get_visible(GTK_WIDGET(lp->data))) continue;
        // Matching the title keeps other dialogs from being answered by mistake.
        if (std::string(gtk_window_get_title(GTK_WINDOW(lp->data))) != "About Templates") continue;
        std::function<GtkWidget*(GtkWidget*)> find = [&](GtkWidget* w) -> GtkWidget* {
          if (GTK_IS_CHECK_BUTTON(w)) return w;
          GtkWidget* found = nullptr;
          if (GTK_IS_CONTAINER(w)) {
            GList* kids = gtk_container_get_children(GTK_CONTAINER(w));
            for (GList* k = kids; k != nullptr && found == nullptr; k = k->next) found = find(GTK_WIDGET(k->data));
            g_list_free(kids);
          }
          return found;
        };
        GtkWidget* box = find(GTK_WIDGET(lp->data));
        if (!*tick_box) save_shot(GTK_WIDGET(lp->data), "about-templates");
        if (box != nullptr && *tick_box) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), TRUE);
        gtk_dialog_response(GTK_DIALOG(lp->data), GTK_RESPONSE_OK);
        g_list_free(toplevels);
        return FALSE;
      }
      g_list_free(toplevels);
      return TRUE;
    }, tick ? &ticked_ : &unticked_);
  };
  DialogAnswerer seen;
  // The timeout has to be in place before the activation, which returns only after the note has
  // been answered. That is why the checks can follow directly without running the main loop.
  guint pending = answer(false);
  gtk_action_activate(action(window, "open-templates"));
  EXPECT_EQ(shown(window), "Templates");
  ASSERT_EQ(seen.seen().size(), 1u);
  EXPECT_EQ(seen.seen()[0].title, "About Templates");
  // OK without the tick keeps the note for next time; the second round, with the tick, turns the
  // preference off.
  EXPECT_TRUE(dravik_preferences_get_boolean("misc-show-about-templates"));

  // Going back home makes the next activation a real change of folder.
  dravik_window_set_current_directory(window, file_for(home()).get());
  pending = answer(true);
  gtk_action_activate(action(window, "open-templates"));
  ASSERT_EQ(seen.seen().size(), 2u);
  EXPECT_FALSE(dravik_preferences_get_boolean("misc-show-about-templates"));

  // No third note.
  dravik_window_set_current_directory(window, file_for(home()).get());
  pending = answer(false);
  gtk_action_activate(action(window, "open-templates"));
  EXPECT_EQ(shown(window), "Templates");
  EXPECT_EQ(seen.seen().size(), 2u);
  // No note appeared, so this poll never ended by itself and would otherwise go on into TearDown's
  // main loop.
  drop_source(pending);
}

TEST_F(WindowCommandsTest, MenuItemTooltipsShowInTheStatusBar) {
  DravikWindow* window = window_on(home());
  GtkWidget* statusbar = dravik_window_priv(window)->statusbar;
  ASSERT_NE(statusbar, nullptr);
  // Reads the first child of the message area, or "" when there is none or it is not a label.
  auto text = [&] {
    GtkWidget* area = gtk_statusbar_get_message_area(GTK_STATUSBAR(statusbar));
    GList* children = gtk_container_get_children(GTK_CONTAINER(area));
    std::string label = children != nullptr && GTK_IS_LABEL(children->data)
                            ? gtk_label_get_text(GTK_LABEL(children->data))
                            : "";
    g_list_free(children);
    return label;
  };
  std::string before = text();
  GtkWidget* item = gtk_ui_manager_get_widget(ui(window), "/main-menu/view-menu/reload");
  ASSERT_NE(item, nullptr);
  // Emits the item's select signal directly, as hovering would, without opening the menu.
  // Deselecting must bring back the earlier text, not an empty bar.
  gtk_item_select(GTK_ITEM(item));
  EXPECT_EQ(text(), "Reload the current folder");
  gtk_item_deselect(GTK_ITEM(item));
  EXPECT_EQ(text(), before);
  // A bookmark's item shows where it leads.
  std::string folder = make_dir("marked");
  write_file("home/.gtk-bookmarks", uri(folder) + "\n");
  // This time the file changes under an existing window, so the menu follows only after the main
  // loop has delivered the change.
  ASSERT_TRUE(wait_for([&] { return bookmark_items(window).size() == 1; }));
  gtk_item_select(GTK_ITEM(bookmark_items(window)[0]));
  EXPECT_EQ(text(), "Open the \"" + uri(folder) + "\" directory");
}

TEST_F(WindowCommandsTest, ExtensionActionSitsBeforePreferencesAndGoesWithItsWindow) {
  dravikx_provider_factory_add_builtin(test_extension_initialize, test_extension_shutdown, test_extension_list_types);
  DravikWindow* window = window_on(home());
  run_until_idle();
  GtkAction* extension_action = action(window, "kal-test-preferences");
  ASSERT_NE(extension_action, nullptr);
  GtkWidget* edit = gtk_ui_manager_get_widget(ui(window), "/main-menu/edit-menu");
  GList* children = gtk_container_get_children(GTK_CONTAINER(gtk_menu_item_get_submenu(GTK_MENU_ITEM(edit))));
  GtkAction* before_last = nullptr;
  GtkAction* last = nullptr;
  // Keeps the last two visible entries: for A, B, C it ends with B and C. Hidden items are skipped
  // but a visible separator would count, so the checks also prove that nothing shows between the
  // two actions.
  for (GList* lp = children; lp != nullptr; lp = lp->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(lp->data))) continue;
    before_last = last;
    last = gtk_activatable_get_related_action(GTK_ACTIVATABLE(lp->data));
  }
  g_list_free(children);
  EXPECT_EQ(before_last, extension_action);
  EXPECT_EQ(last, action(window, "preferences"));

  // A weak pointer takes no reference and is set to null when the action goes away, so a null here
  // after the window's end proves that nothing still holds the action.
  gpointer watch = extension_action;
  g_object_add_weak_pointer(G_OBJECT(extension_action), &watch);
  gtk_widget_destroy(GTK_WIDGET(window));
  // The window is already destroyed, so it is forgotten here to keep TearDown from destroying it
  // again.
  windows_.clear();
  run_until_idle();
  EXPECT_EQ(watch, nullptr);
  dravikx_provider_factory_release_default();
}

TEST_F(WindowCommandsTest, DesktopLeavesTheSidePaneAndTheWindowSizeAlone) {
  // The stored size differs from the 640 by 480 the window is resized to below, so a saved desktop
  // size would show up in the final checks.
  g_object_set(preferences_.get(), "last-window-width", 700, "last-window-height", 500, "misc-remember-geometry",
               TRUE, nullptr);
  // Has to be set before the window is created; the assertion after it confirms that the window
  // took the desktop role.
  opt_desktop = TRUE;
  DravikWindow* desktop = window_on(home());
  ASSERT_TRUE(dravik_window_is_desktop_window(desktop));
  show_and_focus(GTK_WIDGET(desktop));
  run_until_idle(1500);
  gboolean handled = TRUE;
  g_signal_emit_by_name(desktop, "toggle-sidepane", &handled);
  EXPECT_FALSE(handled);
  EXPECT_EQ(dravik_window_priv(desktop)->side_pane, nullptr);
  gtk_window_resize(GTK_WINDOW(desktop), 640, 480);
  // Waits well past the resize so that a delayed save of the window size would have happened by
  // the time the preferences are read.
  run_until_idle(1500);
  gint width = 0, height = 0;
  g_object_get(preferences_.get(), "last-window-width", &width, "last-window-height", &height, nullptr);
  EXPECT_EQ(width, 700);
  EXPECT_EQ(height, 500);
}

}  // namespace
}  // namespace kal::test

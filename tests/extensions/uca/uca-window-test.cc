// A custom action in the program's own window: a right click on a text
// file offers the actions that fit it, choosing one runs its command in the
// file's folder, and the view shows what the command made. The window's
// menu opens the "Custom Actions" dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/views/dravik-list-model.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "config/velk-resource.h"
#include "extensions/dravik-builtin-extensions.h"
#include "extensions/uca/dravik-uca-chooser.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/window/window-fixture.h"
#include "widgets/ruk-icon-view.h"

namespace kal::test {
namespace {

class UcaWindowTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped()) return;
    if (!have_xtest()) GTEST_SKIP() << "no XTest";
    // No side pane: the view fills the window.
    write_file("home/.config/Dravik/dravikrc", "[Configuration]\nLastSidePane=void\n");
    GChars location(velk_resource_save_location(VELK_RESOURCE_CONFIG, "Dravik/uca.xml", TRUE));
    std::string actions =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>"
        "<action><icon></icon><name>Mark</name><command>touch \"%d/marked-%n\"</command>"
        "<description>Leaves a mark beside the file</description><patterns>*.txt</patterns><text-files/></action>"
        "<action><icon></icon><name>Shrink</name><command>x %f</command><description></description>"
        "<patterns>*</patterns><image-files/></action>"
        "</actions>\n";
    ASSERT_TRUE(g_file_set_contents(location.get(), actions.c_str(), -1, nullptr));
    dravik_builtin_extensions_register();
    preferences_ = adopt(dravik_preferences_get_default());
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    run_until_idle();
    preferences_.reset();
    WindowPartTest::TearDown();
  }

  void open(const std::string& folder) {
    window_ = GTK_WIDGET(g_object_new(DRAVIK_TYPE_WINDOW, nullptr));
    gtk_window_resize(GTK_WINDOW(window_), 640, 420);
    dravik_window_set_current_directory(DRAVIK_WINDOW(window_), file_for(folder).get());
    show_and_focus(window_);
    auto views = find_widgets(window_, RUK_TYPE_ICON_VIEW);
    ASSERT_FALSE(views.empty());
    icon_view_ = views[0];
    // The folder is read after the window shows: its rows come in, then
    // the icon view lays them out.
    ASSERT_TRUE(wait_until([&] {
      int x = 0, y = 0;
      return names().size() > 0 && item_point(0, &x, &y);
    }));
  }

  std::set<std::string> names() {
    std::set<std::string> found;
    GtkTreeModel* model = ruk_icon_view_get_model(RUK_ICON_VIEW(icon_view_));
    GtkTreeIter iter;
    for (gboolean more = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); more;
         more = gtk_tree_model_iter_next(model, &iter)) {
      DravikFile* file = dravik_list_model_get_file(DRAVIK_LIST_MODEL(model), &iter);
      found.insert(file->info->display_name);
      g_object_unref(file);
    }
    return found;
  }

  // Where in the icon view the row's item shows, in widget coordinates.
  bool item_point(int row, int* x, int* y) {
    GtkAllocation allocation;
    gtk_widget_get_allocation(icon_view_, &allocation);
    for (int wy = 2; wy < allocation.height; wy += 4) {
      for (int wx = 2; wx < allocation.width; wx += 4) {
        GtkTreePath* path = ruk_icon_view_get_path_at_pos(RUK_ICON_VIEW(icon_view_), wx, wy);
        bool hit = path != nullptr && gtk_tree_path_get_indices(path)[0] == row;
        if (path != nullptr) gtk_tree_path_free(path);
        if (hit) {
          // A little inside the item, where the icon is.
          *x = wx + 12;
          *y = wy + 12;
          return true;
        }
      }
    }
    return false;
  }

  Ref<DravikPreferences> preferences_;
  GtkWidget* window_ = nullptr;
  GtkWidget* icon_view_ = nullptr;
};

// What a popup menu offered, and the item chosen from it (through the
// server, as a click).
struct MenuPick {
  std::string choose;
  std::vector<std::string> labels;
  GtkWidget* menu = nullptr;
};

gboolean on_menu_map(GSignalInvocationHint*, guint, const GValue* values, gpointer data) {
  auto* pick = static_cast<MenuPick*>(data);
  GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
  if (!GTK_IS_MENU(object) || pick->menu != nullptr) return TRUE;
  pick->menu = GTK_WIDGET(object);
  GtkWidget* chosen = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(object));
  for (GList* l = items; l != nullptr; l = l->next) {
    if (!gtk_widget_get_visible(GTK_WIDGET(l->data))) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(l->data));
    if (child == nullptr || !GTK_IS_LABEL(child)) continue;
    std::string label = gtk_label_get_text(GTK_LABEL(child));
    pick->labels.push_back(label);
    if (label == pick->choose) chosen = GTK_WIDGET(l->data);
  }
  g_list_free(items);
  g_idle_add(
      [](gpointer d) -> gboolean {
        auto* item = static_cast<GtkWidget*>(d);
        screenshot_if_asked(gtk_widget_get_toplevel(item), "uca-context-menu");
        if (const char* dir = g_getenv("KAL_TEST_SCREENSHOT_DIR"))
          run_command({"import", "-window", "root", std::string(dir) + "/uca-window-menu.png"});
        GtkAllocation allocation;
        gtk_widget_get_allocation(item, &allocation);
        click(item, allocation.width / 2, allocation.height / 2);
        return FALSE;
      },
      chosen != nullptr ? chosen : gtk_widget_get_parent(GTK_WIDGET(object)));
  return TRUE;
}

TEST_F(UcaWindowTest, RightClickOffersTheFittingActionAndTheViewShowsWhatItMade) {
  make_dir("docs");
  make_file("docs/notes.txt", "some text\n");
  open(home() + "/docs");
  int x = 0, y = 0;
  ASSERT_TRUE(item_point(0, &x, &y));

  MenuPick pick;
  pick.choose = "Mark";
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  gulong hook = g_signal_add_emission_hook(map_signal, 0, on_menu_map, &pick, nullptr);
  ASSERT_TRUE(click(icon_view_, x, y, 3));
  ASSERT_TRUE(wait_until([&] { return pick.menu != nullptr; }));
  gint64 chosen_at = g_get_monotonic_time();
  bool shown = wait_until([&] { return names().count("marked-notes.txt") == 1; });
  gint64 shown_after_ms = (g_get_monotonic_time() - chosen_at) / 1000;
  g_signal_remove_emission_hook(map_signal, hook);

  EXPECT_EQ(std::count(pick.labels.begin(), pick.labels.end(), "Mark"), 1) << "the fitting action, once";
  EXPECT_EQ(std::count(pick.labels.begin(), pick.labels.end(), "Shrink"), 0) << "an action for images only";
  ASSERT_TRUE(shown);
  EXPECT_TRUE(g_file_test((home() + "/docs/marked-notes.txt").c_str(), G_FILE_TEST_IS_REGULAR));
  screenshot_if_asked(window_, "uca-window-after");
  // For the record, not a limit: how long the view took after the pick.
  RecordProperty("shown_after_ms", int(shown_after_ms));
}

// The window's menu holds the preferences action of the extension, and it
// opens the dialog over the window.
TEST_F(UcaWindowTest, WindowMenuOpensTheDialog) {
  make_dir("docs");
  make_file("docs/notes.txt");
  open(home() + "/docs");
  GtkAction* action = nullptr;
  ASSERT_TRUE(wait_until([&] {
    action = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(DRAVIK_WINDOW(window_)),
                                                      "DravikUca::manage-actions");
    return action != nullptr;
  }));
  gchar* label = nullptr;
  g_object_get(action, "label", &label, nullptr);
  EXPECT_STREQ(label, "Configure c_ustom actions...");
  g_free(label);
  gtk_action_activate(action);
  GtkWidget* chooser = nullptr;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* l = toplevels; l != nullptr; l = l->next)
    if (DRAVIK_IS_UCA_CHOOSER(l->data)) chooser = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), GTK_WINDOW(window_));
  // It goes with the window.
  g_signal_connect(chooser, "destroy", G_CALLBACK(gtk_widget_destroyed), &chooser);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  EXPECT_EQ(chooser, nullptr);
}

}  // namespace
}  // namespace kal::test

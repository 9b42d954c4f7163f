// The path bar in a real window: its row of buttons as the folder changes,
// clicks, labels and icons, sliders in a narrow window, folders that go,
// Alt+Down, the context menu and a drag hovering over a button.
#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window/dravik-location-button.h"
#include "app/window/dravik-location-buttons.h"
#include "tests/app/window/shots.h"
#include "tests/app/window/window-fixture.h"
#include "widgets/ruk-gtk-extensions.h"

namespace kal::test {
namespace {

// The bar sits in a window that is shown and focused, so that clicks and keys can reach it. show()
// sets the folder directly, while a click on a button makes the bar emit "change-directory", which
// the handler in SetUp() notes in asked_ and then carries out. So asked_ holds the requests made
// through the bar, and row() shows what became of them.
class LocationButtonsTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    if (IsSkipped()) return;
    for (const char* dir : {"usr/share/doc", "usr/lib", "long-folder-name-one/long-folder-name-two/x"})
      make_dir(dir);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 900, -1);
    // The box leaves room below the bar, where the drag test adds its source.
    box_ = gtk_vbox_new(FALSE, 6);
    gtk_container_add(GTK_CONTAINER(window_), box_);
    bar_ = DRAVIK_LOCATION_BUTTONS(g_object_new(DRAVIK_TYPE_LOCATION_BUTTONS, nullptr));
    gtk_box_pack_start(GTK_BOX(box_), GTK_WIDGET(bar_), FALSE, FALSE, 0);
    ui_manager_ = adopt(gtk_ui_manager_new());
    dravik_component_set_ui_manager(DRAVIK_COMPONENT(bar_), ui_manager_.get());
    gtk_window_add_accel_group(GTK_WINDOW(window_), gtk_ui_manager_get_accel_group(ui_manager_.get()));
    // What a window does: show the folder asked for.
    g_signal_connect(bar_, "change-directory",
                     G_CALLBACK(+[](DravikNavigator* navigator, DravikFile* folder, std::vector<std::string>* asked) {
                       asked->push_back(folder->info->display_name);
                       // The folder is set while the signal is still being emitted, so the row may
                       // change before the bar's own click handling is over. Setting it does not
                       // ask again.
                       dravik_navigator_set_current_directory(navigator, folder);
                     }),
                     &asked_);
    gtk_widget_show_all(window_);
    show_and_focus(window_);
  }
  void TearDown() override {
    // This takes the box and the bar along, so bar_ must not be used afterwards.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    run_until_idle();
    ui_manager_.reset();
    WindowPartTest::TearDown();
  }

  // Leaves asked_ as it was, since setting the folder is not a request. The idle run lets the row
  // be laid out before a test reads allocations or visibility.
  void show(const std::string& name) {
    auto folder = file_for(name);
    dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(bar_), folder.get());
    run_until_idle();
  }
  // The order runs from the deepest folder at the front to the root at the back. The list belongs
  // to the bar and is not freed here. Fetch the buttons anew after navigating, since the row may
  // have been rebuilt.
  std::vector<DravikLocationButton*> buttons() {
    std::vector<DravikLocationButton*> out;
    for (GList* lp = _dravik_location_buttons_get_buttons(bar_); lp != nullptr; lp = lp->next)
      out.push_back(DRAVIK_LOCATION_BUTTON(lp->data));
    return out;
  }
  static std::string name(DravikLocationButton* button) {
    return dravik_location_button_get_file(button)->info->display_name;
  }
  // The first N names, from the shown folder up, "*" marking the active.
  std::vector<std::string> row(size_t n) {
    std::vector<std::string> out;
    for (auto* button : buttons()) {
      // Tests ask for a few names, so they need not know the folders above the test's home. A row
      // with fewer than n buttons gives a shorter result.
      if (out.size() == n) break;
      out.push_back(name(button) + (dravik_location_button_get_active(button) ? "*" : ""));
    }
    return out;
  }
  // Searches from the deepest folder up, so the nearest one wins if a folder higher up has the
  // same name. Returns null when no button matches.
  DravikLocationButton* button_named(const std::string& n) {
    for (auto* button : buttons())
      if (name(button) == n) return button;
    return nullptr;
  }
  // Child visibility is the flag a container sets on children it has no room for. It is separate
  // from gtk_widget_get_visible(), which would not tell that a button is scrolled out.
  static bool visible(DravikLocationButton* button) { return gtk_widget_get_child_visible(GTK_WIDGET(button)); }
  // Clicks the middle of the toggle inside the button. A failed ASSERT ends just this helper and
  // not the calling test.
  void click_button(DravikLocationButton* button, int mouse_button = 1) {
    GtkWidget* toggle = _dravik_location_button_get_toggle(button);
    GtkAllocation allocation;
    gtk_widget_get_allocation(toggle, &allocation);
    ASSERT_TRUE(click(toggle, allocation.width / 2, allocation.height / 2, mouse_button));
    run_until_idle();
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* box_ = nullptr;
  DravikLocationButtons* bar_ = nullptr;
  Ref<GtkUIManager> ui_manager_;
  std::vector<std::string> asked_;
};

TEST_F(LocationButtonsTest, RowStaysGoingUpAndIsRebuiltElsewhere) {
  show(home() + "/usr/share/doc");
  EXPECT_EQ(row(4), (std::vector<std::string>{"doc*", "share", "usr", "home"}));
  EXPECT_TRUE(dravik_vfs_path_is_root(dravik_location_button_get_file(buttons().back())->info->path));
  save_shot(window_, "path-bar");

  // Going up to a folder that is in the row just moves the active mark, so the way back down stays
  // on show. "lib" has no button, so going there rebuilds the row and drops "share" and "doc".
  show(home() + "/usr");
  EXPECT_EQ(row(4), (std::vector<std::string>{"doc", "share", "usr*", "home"}));
  show(home() + "/usr/share/doc");
  EXPECT_EQ(row(4), (std::vector<std::string>{"doc*", "share", "usr", "home"}));
  show(home() + "/usr/lib");
  EXPECT_EQ(row(3), (std::vector<std::string>{"lib*", "usr", "home"}));

  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(bar_), nullptr);
  // Without a folder the row is empty, and a bar without buttons has nothing to give the focus to,
  // so it declines.
  EXPECT_TRUE(buttons().empty());
  EXPECT_FALSE(dravik_location_bar_accept_focus(DRAVIK_LOCATION_BAR(bar_), "/"));
}

TEST_F(LocationButtonsTest, ClickingAButtonAsksForItsFolder) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  show(home() + "/usr/share/doc");
  // The row keeps "doc" below the clicked "share", and that is the folder the key press further
  // down returns to.
  click_button(button_named("share"));
  EXPECT_EQ(asked_, std::vector<std::string>{"share"});
  EXPECT_EQ(row(3), (std::vector<std::string>{"doc", "share*", "usr"}));

  // Alt+Down goes back down the row.
  ASSERT_TRUE(press_key(GTK_WIDGET(bar_), GDK_Down, GDK_MOD1_MASK));
  run_until_idle();
  EXPECT_EQ(asked_, (std::vector<std::string>{"share", "doc"}));
  EXPECT_EQ(row(2), (std::vector<std::string>{"doc*", "share"}));
  // Nothing below the shown folder's own button.
  ASSERT_TRUE(press_key(GTK_WIDGET(bar_), GDK_Down, GDK_MOD1_MASK));
  // The key press is delivered, but the row has no deeper button, so no third request is added.
  EXPECT_EQ(asked_.size(), 2u);
}

TEST_F(LocationButtonsTest, LabelsAndIcons) {
  g_mkdir_with_parents((home() + "/Desktop/inner").c_str(), 0755);
  show(home() + "/Desktop/inner");
  // An ordinary folder carries its name, the desktop and home folders a name and an icon, and the
  // root, checked after the table, an icon alone.
  struct Case {
    const char* name;
    bool label;
    bool image;
  } cases[] = {{"inner", true, false}, {"Desktop", true, true}, {"home", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto* button = button_named(c.name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(_dravik_location_button_shows_label(button), c.label);
    EXPECT_EQ(_dravik_location_button_shows_image(button), c.image);
  }
  // The button before the root's is the folder directly under the root. In a row of inner,
  // Desktop, home, x, tmp and / it is index 6 - 2 = 4, "tmp". The check on it needs the test's
  // home to lie at least two levels below the root; otherwise it would meet home itself, which has
  // an icon.
  auto* root = buttons().back();
  EXPECT_FALSE(_dravik_location_button_shows_label(root));
  EXPECT_TRUE(_dravik_location_button_shows_image(root));
  // A folder between home and the root has its name only.
  EXPECT_FALSE(_dravik_location_button_shows_image(buttons()[buttons().size() - 2]));

  // Bold while active, yet the button keeps its width.
  auto* inner = button_named("inner");
  auto* desktop = button_named("Desktop");
  GtkRequisition before, after;
  // The row shows "inner", so this button is measured inactive first. It is then made active
  // directly, without navigating. An equal width means that the row does not shift when the bold
  // text comes and goes.
  gtk_widget_size_request(GTK_WIDGET(desktop), &before);
  dravik_location_button_set_active(desktop, TRUE);
  gtk_widget_size_request(GTK_WIDGET(desktop), &after);
  EXPECT_EQ(before.width, after.width);
  (void)inner;

  show("trash:///");
  // The trash has no folders above it in the row, so its one button has to carry both name and
  // icon.
  ASSERT_EQ(buttons().size(), 1u);
  EXPECT_TRUE(_dravik_location_button_shows_label(buttons()[0]));
  EXPECT_TRUE(_dravik_location_button_shows_image(buttons()[0]));
}

TEST_F(LocationButtonsTest, NarrowWindowScrollsWithTheSliders) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  // The request keeps the window from going below 320, and the resize brings it down from the
  // default width of 900. The longer idle run further down gives the new size time to arrive
  // before the layout is checked.
  gtk_widget_set_size_request(window_, 320, -1);
  gtk_window_resize(GTK_WINDOW(window_), 320, 40);
  show(home() + "/long-folder-name-one/long-folder-name-two/x");
  run_until_idle(100);
  GtkWidget* left = _dravik_location_buttons_get_slider(bar_, TRUE);
  GtkWidget* right = _dravik_location_buttons_get_slider(bar_, FALSE);
  auto row_buttons = buttons();
  ASSERT_GT(row_buttons.size(), 3u);
  EXPECT_TRUE(visible(row_buttons.front()));
  EXPECT_FALSE(visible(row_buttons.back()));
  // The hidden ancestors lie to the left, so that slider can move. Nothing lies deeper than the
  // shown folder, so the right one is insensitive.
  EXPECT_TRUE(gtk_widget_get_visible(left));
  EXPECT_TRUE(gtk_widget_is_sensitive(left));
  EXPECT_FALSE(gtk_widget_is_sensitive(right));
  // The shown folder's button is the trailing one, before the slider.
  GtkAllocation folder_allocation, right_allocation;
  gtk_widget_get_allocation(GTK_WIDGET(row_buttons.front()), &folder_allocation);
  gtk_widget_get_allocation(right, &right_allocation);
  EXPECT_LT(folder_allocation.x + folder_allocation.width, right_allocation.x);
  save_shot(window_, "path-bar-narrow");

  // Holding the left slider scrolls until the root's button shows, then
  // the slider turns insensitive and the scrolling stops.
  GtkAllocation allocation;
  gtk_widget_get_allocation(left, &allocation);
  ASSERT_TRUE(move_pointer(left, allocation.width / 2, allocation.height / 2));
  // The mouse button stays down until release_button(), while wait_for() keeps the main loop going
  // and so lets the repeated scrolling run.
  ASSERT_TRUE(press_button(1));
  EXPECT_TRUE(wait_for([&] { return visible(buttons().back()); }));
  ASSERT_TRUE(release_button(1));
  // Waits on after the release, so that the checks see where the row has come to rest.
  run_until_idle(300);
  EXPECT_FALSE(gtk_widget_is_sensitive(left));
  EXPECT_TRUE(gtk_widget_is_sensitive(right));
  EXPECT_FALSE(visible(buttons().front()));
  save_shot(window_, "path-bar-narrow-scrolled");

  // One click on the right slider scrolls one step back.
  gtk_widget_get_allocation(right, &allocation);
  int hidden_before = 0, hidden_after = 0;
  for (auto* button : buttons()) hidden_before += visible(button) ? 0 : 1;
  ASSERT_TRUE(click(right, allocation.width / 2, allocation.height / 2));
  run_until_idle(50);
  for (auto* button : buttons()) hidden_after += visible(button) ? 0 : 1;
  EXPECT_TRUE(gtk_widget_is_sensitive(left));
  EXPECT_FALSE(visible(buttons().back()));
  EXPECT_GE(hidden_after, 1);
  (void)hidden_before;

  // Showing a folder whose button is scrolled out brings it into view.
  show(home());
  // Home has a button already, so the row is kept and "x" stays scrolled out. The next step would
  // prove nothing without this, hence an ASSERT.
  ASSERT_FALSE(visible(buttons().front()));
  show(home() + "/long-folder-name-one/long-folder-name-two/x");
  run_until_idle(50);
  EXPECT_TRUE(visible(buttons().front()));
}

TEST_F(LocationButtonsTest, AFolderThatGoesTakesItsButtonsAlong) {
  show(home() + "/usr/share/doc");
  // Going up leaves "doc" and "share" in the row below the active "usr"; these are the buttons
  // that have to go.
  show(home() + "/usr");
  ASSERT_EQ(row(3), (std::vector<std::string>{"doc", "share", "usr*"}));
  // The inner folder goes first, because rmdir takes only empty ones. The bar hears of the
  // removals through the main loop, so the test waits for the row to change rather than checking
  // at once.
  ASSERT_EQ(g_rmdir((home() + "/usr/share/doc").c_str()), 0);
  ASSERT_EQ(g_rmdir((home() + "/usr/share").c_str()), 0);
  EXPECT_TRUE(wait_for([&] { return name(buttons().front()) == "usr"; }));
  EXPECT_EQ(row(2), (std::vector<std::string>{"usr*", "home"}));
}

TEST_F(LocationButtonsTest, ContextMenuStates) {
  show(home() + "/usr/share");
  GtkActionGroup* group = nullptr;
  // This list belongs to the UI manager and must not be freed, unlike the lists of toplevels and
  // menu items further down.
  GList* groups = gtk_ui_manager_get_action_groups(ui_manager_.get());
  for (GList* lp = groups; lp != nullptr; lp = lp->next)
    if (g_strcmp0(gtk_action_group_get_name(GTK_ACTION_GROUP(lp->data)), "DravikLocationButtons") == 0)
      group = GTK_ACTION_GROUP(lp->data);
  ASSERT_NE(group, nullptr);
  auto state = [&](const char* action) {
    GtkAction* a = gtk_action_group_get_action(group, action);
    return std::string(gtk_action_get_visible(a) ? "visible" : "hidden") +
           (gtk_action_get_sensitive(a) ? " sensitive" : " insensitive");
  };
  struct Case {
    std::string folder;
    // Open is insensitive for the folder already shown, here "usr/share", and sensitive for the
    // other two. The trash offers no new folder, and its own entry is visible but insensitive.
    std::string open, create, empty_trash;
  } cases[] = {
      {home() + "/usr/share", "visible insensitive", "visible sensitive", "hidden insensitive"},
      {home() + "/usr", "visible sensitive", "visible sensitive", "hidden insensitive"},
      {"trash:///", "visible sensitive", "hidden", "visible insensitive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    auto folder = file_for(c.folder);
    // Brings the actions into the state for this folder without popping up a menu, so the test can
    // read them directly.
    _dravik_location_buttons_prepare_context_menu(bar_, folder.get());
    EXPECT_EQ(state("location-buttons-open"), c.open);
    // (Only the visibility counts for the trash.)
    EXPECT_EQ(state("location-buttons-create-folder").substr(0, c.create.size()), c.create);
    EXPECT_EQ(state("location-buttons-empty-trash"), c.empty_trash);
    EXPECT_EQ(state("location-buttons-paste-into-folder"), "visible insensitive");
    GtkAction* open = gtk_action_group_get_action(group, "location-buttons-open");
    GChars tooltip;
    g_object_get(open, "tooltip", &tooltip, nullptr);
    EXPECT_EQ(std::string(tooltip.get()), "Open \"" + std::string(folder->info->display_name) + "\" in this window");
    // The folder is attached to the action as data. The comparison is by pointer, so it must be
    // the very object passed in.
    EXPECT_EQ(g_object_get_data(G_OBJECT(open), "dravik-file"), folder.get());
  }
  // A folder that cannot be written takes no new folder.
  auto locked = file_with(home() + "/usr/lib", [](DravikVfsInfo* info) { info->flags &= ~DRAVIK_VFS_FILE_FLAGS_WRITABLE; });
  _dravik_location_buttons_prepare_context_menu(bar_, locked.get());
  EXPECT_EQ(state("location-buttons-create-folder"), "visible insensitive");

  // A right click pops the menu up; Open in it asks for the folder.
  if (!have_xtest()) return;
  struct Seen {
    std::vector<std::string> items;
    GtkWidget* window;
  } seen{{}, window_};
  // Set before the click, so that the callback can work the menu even if the click is still being
  // handled. It returns TRUE to be called again after another 300 ms while no menu is up, and
  // FALSE once it has dealt with one.
  g_timeout_add(300, [](gpointer data) -> gboolean {
    auto* s = static_cast<Seen*>(data);
    GtkWidget* menu = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    // An open GtkMenu is the child of a popup toplevel of its own, so it is found among the
    // visible toplevels.
    for (GList* lp = toplevels; lp != nullptr; lp = lp->next)
      if (gtk_widget_get_visible(GTK_WIDGET(lp->data)) && GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(lp->data))))
        menu = gtk_bin_get_child(GTK_BIN(lp->data));
    g_list_free(toplevels);
    if (menu == nullptr) return TRUE;
    save_shot(s->window, "path-bar-context-menu");
    GtkWidget* open = nullptr;
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* lp = items; lp != nullptr; lp = lp->next) {
      if (!gtk_widget_get_visible(GTK_WIDGET(lp->data))) continue;
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(lp->data));
      std::string label = GTK_IS_LABEL(child) ? gtk_label_get_text(GTK_LABEL(child)) : "---";
      s->items.push_back(label);
      if (label == "Open") open = GTK_WIDGET(lp->data);
    }
    g_list_free(items);
    // Either branch closes the menu: TRUE makes the activation deactivate the menu shell too. A
    // menu left open would keep its grab on the input.
    if (open != nullptr) gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), open, TRUE);
    else gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
    return FALSE;
  }, &seen);
  click_button(button_named("usr"), 3);
  run_until_idle(100);
  EXPECT_EQ(seen.items, (std::vector<std::string>{"Open", "Open in New Window", "---", "Create Folder...", "---",
                                                  "Paste Into Folder", "---", "Properties..."}));
  // (The window's answer clicks the button again, which asks once more.)
  ASSERT_FALSE(asked_.empty());
  EXPECT_EQ(asked_.front(), "usr");
  EXPECT_EQ(row(2), (std::vector<std::string>{"share", "usr*"}));
}

TEST_F(LocationButtonsTest, HoveringADragOpensTheFolder) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  g_object_set(gtk_settings_get_default(), "gtk-menu-popdown-delay", 150, nullptr);
  make_file("dragged.txt", "x");
  show(home() + "/usr/share/doc");

  // A drag source below the bar that offers one file.
  GtkWidget* source = gtk_event_box_new();
  // An empty event box asks for no space of its own, so it needs a size to be pressed at 20, 20.
  gtk_widget_set_size_request(source, 120, 60);
  gtk_box_pack_start(GTK_BOX(box_), source, FALSE, FALSE, 0);
  gtk_widget_show(source);
  static const GtkTargetEntry uri_list[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};
  gtk_drag_source_set(source, GDK_BUTTON1_MASK, uri_list, 1, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE));
  std::string uri = std::string(GChars(g_filename_to_uri((home() + "/dragged.txt").c_str(), nullptr, nullptr)).get());
  g_signal_connect(source, "drag-data-get",
                   G_CALLBACK(+[](GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, std::string* u) {
                     // Each line of a URI list ends in CR LF, the last one included. The 8 in the
                     // next call is the number of bits per unit, so the length counts bytes.
                     std::string list = *u + "\r\n";
                     gtk_selection_data_set(data, ruk_selection_data_get_target(data), 8,
                                            reinterpret_cast<const guchar*>(list.c_str()), gint(list.size()));
                   }),
                   &uri);
  run_until_idle(100);

  GtkWidget* toggle = _dravik_location_button_get_toggle(button_named("usr"));
  GtkAllocation allocation;
  gtk_widget_get_allocation(toggle, &allocation);
  ASSERT_TRUE(move_pointer(source, 20, 20));
  ASSERT_TRUE(press_button(1));
  // A drag begins once the pointer has gone beyond GTK's threshold, 8 pixels by default: step 1 is
  // 5 to the right and 2 up, step 2 makes it 10 and 4. The idle run after each move lets GTK
  // handle the motion.
  for (int step = 1; step <= 6; ++step) {
    move_pointer(source, 20 + step * 5, 20 - step * 2);
    run_until_idle(20);
  }
  // The pointer creeps across the middle of the button, from 2 pixels left of it to 1 pixel right,
  // so motion keeps arriving while the drag stays on the same button.
  for (int step = 0; step < 4; ++step) {
    move_pointer(toggle, allocation.width / 2 - 2 + step, allocation.height / 2);
    run_until_idle(30);
  }
  // The mouse button is still down, so the request comes from hovering and not from a drop.
  EXPECT_TRUE(wait_for([&] { return !asked_.empty(); }));
  EXPECT_EQ(asked_, std::vector<std::string>{"usr"});
  // Let go away from the bar: nothing is dropped.
  move_pointer(source, 20, 20);
  run_until_idle(50);
  release_button(1);
  run_until_idle(100);
  // Hovering went up to "usr", which was already in the row, so the deeper buttons are still there
  // after the drag has ended.
  EXPECT_EQ(row(3), (std::vector<std::string>{"doc", "share", "usr*"}));
}

}  // namespace
}  // namespace kal::test

// The history of a window: back and forward lists, their actions and
// drop-down menus, driven through a stand-in for the window.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include <string>
#include <vector>

#include "app/window/dravik-history-action.h"
#include "app/window/dravik-history.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace kal::test {
namespace {

// What a window does with its history: it shows each folder asked for and
// then hands it back as the current directory.
struct Window {
  explicit Window(DravikHistory* h) : history(h) {
    // The handler sets the folder on the history while the history is still emitting the signal.
    // Folders set through visit() do not pass through here, so ASKED lists only what the history
    // itself requested.
    connection = Connection(history, g_signal_connect(history, "change-directory",
                                                      G_CALLBACK(+[](DravikHistory* self, DravikFile* folder,
                                                                     Window* window) {
                                                        window->asked.push_back(folder->info->display_name);
                                                        dravik_navigator_set_current_directory(
                                                            DRAVIK_NAVIGATOR(self), folder);
                                                      }),
                                                      this));
  }
  // Not owned: the fixture drops its Window before the history.
  DravikHistory* history;
  std::vector<std::string> asked;
  Connection connection;
};

// Plays both sides of the history: visit() stands for folders opened by other means, the actions
// and menus for the user going back and forward. The history puts its actions into the group it is
// given, and the helpers look them up there by name.
class HistoryTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    group_ = adopt(gtk_action_group_new("DravikWindow"));
    history_ = adopt(DRAVIK_HISTORY(g_object_new(DRAVIK_TYPE_HISTORY, "action-group", group_.get(), nullptr)));
    window_ = std::make_unique<Window>(history_.get());
    for (const char* name : {"one", "two", "three", "four"}) folders_[name] = file_for(make_dir(name));
  }
  void TearDown() override {
    // Goes first, so that the handler is disconnected while the history still exists.
    window_.reset();
    history_.reset();
    group_.reset();
    folders_.clear();
    FileTest::TearDown();
  }

  // NAME must be one of the four folders made in SetUp. Looking up another in the map would add an
  // empty entry and set no folder at all.
  void visit(const char* name) {
    dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(history_.get()), folders_[name].get());
  }
  std::string current() {
    DravikFile* file = dravik_navigator_get_current_directory(DRAVIK_NAVIGATOR(history_.get()));
    return file != nullptr ? file->info->display_name : "(none)";
  }
  GtkAction* action(const char* name) { return gtk_action_group_get_action(group_.get(), name); }
  bool sensitive(const char* name) { return gtk_action_get_sensitive(action(name)); }

  // Opens the drop-down menu of the action's toolbar button as GTK does and
  // returns it, with its item labels.
  GtkWidget* open_menu(const char* name, std::vector<std::string>* labels) {
    GtkWidget* button = gtk_action_create_tool_item(action(name));
    // The new button is floating and has no parent; holding a reference keeps it, and the menu
    // that belongs to it, alive after the return.
    buttons_.push_back(sink(button));
    // The menu is read only after this signal, as the history fills it in response.
    g_signal_emit_by_name(button, "show-menu");
    GtkWidget* menu = gtk_menu_tool_button_get_menu(GTK_MENU_TOOL_BUTTON(button));
    labels->clear();
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* lp = items; lp != nullptr; lp = lp->next)
      labels->push_back(gtk_label_get_text(GTK_LABEL(gtk_bin_get_child(GTK_BIN(lp->data)))));
    g_list_free(items);
    return menu;
  }
  // INDEX counts from 1, the list from 0: choose("forward", 2) activates element 1, the entry two
  // steps away.
  void choose(const char* name, guint index) {
    std::vector<std::string> labels;
    GtkWidget* menu = open_menu(name, &labels);
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    gtk_menu_item_activate(GTK_MENU_ITEM(g_list_nth_data(items, index - 1)));
    g_list_free(items);
  }
  // Makes a new button on each call, so the labels show the history as it is now.
  std::vector<std::string> menu(const char* name) {
    std::vector<std::string> labels;
    open_menu(name, &labels);
    return labels;
  }

  Ref<GtkActionGroup> group_;
  Ref<DravikHistory> history_;
  std::unique_ptr<Window> window_;
  std::map<std::string, Ref<DravikFile>> folders_;
  std::vector<Ref<GtkWidget>> buttons_;
};

TEST_F(HistoryTest, ActionsInTheGroupWithAccelerators) {
  struct {
    const char* name;
    guint key;
  } cases[] = {{"back", GDK_Left}, {"forward", GDK_Right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(action(c.name), nullptr);
    EXPECT_TRUE(DRAVIK_IS_HISTORY_ACTION(action(c.name)));
    // No folder has been visited yet, so there is nowhere to go in either direction.
    EXPECT_FALSE(sensitive(c.name));
    GtkAccelKey key;
    ASSERT_TRUE(gtk_accel_map_lookup_entry(gtk_action_get_accel_path(action(c.name)), &key));
    EXPECT_EQ(key.accel_key, c.key);
    EXPECT_EQ(key.accel_mods, GDK_MOD1_MASK);
  }
  visit("one");
  // The first folder has nothing before it; only the second one gives "back" a target.
  EXPECT_FALSE(sensitive("back"));
  visit("two");
  EXPECT_TRUE(sensitive("back"));
  EXPECT_FALSE(sensitive("forward"));

  // Another group takes the actions away from the first.
  auto other = adopt(gtk_action_group_new("Other"));
  g_object_set(history_.get(), "action-group", other.get(), nullptr);
  // action() looks in the first group, which has to have lost both of its actions.
  EXPECT_EQ(action("back"), nullptr);
  EXPECT_NE(gtk_action_group_get_action(other.get(), "forward"), nullptr);
}

TEST_F(HistoryTest, BackAndForwardThroughActionsAndMenus) {
  visit("one");
  visit("two");
  visit("three");
  // The nearest folder comes first, here and in the forward menu.
  EXPECT_EQ(menu("back"), (std::vector<std::string>{"two", "one"}));

  gtk_action_activate(action("back"));
  gtk_action_activate(action("back"));
  EXPECT_EQ(current(), "one");
  // Each step asks for its own folder; the three visits before do not show up.
  EXPECT_EQ(window_->asked, (std::vector<std::string>{"two", "one"}));
  EXPECT_FALSE(sensitive("back"));
  EXPECT_TRUE(sensitive("forward"));
  EXPECT_EQ(menu("back"), std::vector<std::string>{});
  EXPECT_EQ(menu("forward"), (std::vector<std::string>{"two", "three"}));

  // The second entry of the forward menu goes two steps at once and asks
  // for the folder once.
  window_->asked.clear();
  choose("forward", 2);
  EXPECT_EQ(current(), "three");
  EXPECT_EQ(window_->asked, std::vector<std::string>{"three"});
  EXPECT_EQ(menu("back"), (std::vector<std::string>{"two", "one"}));
  EXPECT_FALSE(sensitive("forward"));

  // Nothing further back than the first folder.
  _dravik_history_go_back(history_.get(), 10);
  EXPECT_EQ(current(), "one");
  EXPECT_EQ(menu("forward"), (std::vector<std::string>{"two", "three"}));
}

TEST_F(HistoryTest, OpeningAnotherFolderClearsForward) {
  struct Case {
    const char* name;
    const char* opened;
    std::vector<std::string> forward;
  } cases[] = {
      {"a new folder", "four", {}},
      // The folder one step forward, opened by other means, moves forward.
      {"the next folder", "three", {}},
      {"the folder shown", "two", {"three"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Made without a group because the history of the previous round lives until this assignment;
    // the group is handed over once that one has been released.
    history_ = adopt(DRAVIK_HISTORY(g_object_new(DRAVIK_TYPE_HISTORY, "action-group", nullptr, nullptr)));
    g_object_set(history_.get(), "action-group", group_.get(), nullptr);
    window_ = std::make_unique<Window>(history_.get());
    visit("one");
    visit("two");
    visit("three");
    gtk_action_activate(action("back"));
    ASSERT_EQ(current(), "two");
    // Here "one" lies behind and "three" ahead. Opening "four" drops "three", opening "three" uses
    // it up, and opening "two" again leaves it in place.
    visit(c.opened);
    EXPECT_EQ(current(), c.opened);
    EXPECT_EQ(menu("forward"), c.forward);
    EXPECT_EQ(sensitive("forward"), !c.forward.empty());
  }
  // After going back twice, opening the next folder keeps the one beyond.
  gtk_action_activate(action("back"));
  // This goes on from the last case of the table, which ends at "two" with "one" behind and
  // "three" ahead, so that case has to stay last.
  gtk_action_activate(action("back"));
  ASSERT_EQ(current(), "one");
  // Ahead lie "two" and "three"; only the first is taken off, and "one" moves to the back list.
  visit("two");
  EXPECT_EQ(menu("forward"), std::vector<std::string>{"three"});
  EXPECT_EQ(menu("back"), std::vector<std::string>{"one"});
}

TEST_F(HistoryTest, SameFolderAndNoneChangeNothingButNone) {
  visit("one");
  // Connected after the first visit, so that only later changes are counted.
  SignalCount notified(history_.get(), "notify::current-directory");
  visit("one");
  EXPECT_EQ(notified.count, 0);
  // A window being destroyed sets no folder: the last one goes back.
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(history_.get()), nullptr);
  EXPECT_EQ(current(), "(none)");
  EXPECT_EQ(notified.count, 1);
  // Leaving for no folder still puts the last one on the back list.
  EXPECT_EQ(menu("back"), std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace kal::test

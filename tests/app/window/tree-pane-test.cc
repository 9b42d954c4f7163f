// The folder tree pane under the test X server: the current directory's
// row, clicks, folders made and removed, drops with the timed expansion,
// two panes with different filters, the Delete keys, volumes and the
// context menu.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>

#include "app/core/dravik-application.h"
#include "app/core/dravik-side-pane.h"
#include "app/window/dravik-tree-model.h"
#include "app/window/dravik-tree-pane.h"
#include "tests/app/window/side-pane-fixture.h"
#include "tests/support/kal-test-volumes.h"

namespace kal::test {
namespace {

// Puts real tree panes into windows, drives them with pointer and key events, and checks the rows,
// the folders asked for and what happened on disk. Rows are named by the way down from the top
// level and looked up again when needed, since their paths shift as folders come and go. Loading,
// disk news and file jobs go through the main loop, so an action is followed by run_until_idle or
// wait_until before its result is read. A check that nothing happened can only give it a fixed
// time.
class TreePaneTest : public SidePaneTest {
 protected:
  // The hidden setting is made before the pane is in a window. The pane has a floating reference
  // until a container takes it.
  GtkWidget* new_pane(bool show_hidden = false) {
    GtkWidget* pane = GTK_WIDGET(g_object_new(DRAVIK_TYPE_TREE_PANE, nullptr));
    dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(pane), show_hidden);
    return pane;
  }
  // Returns null when no row matches; otherwise the path is the caller's to free.
  static GtkTreePath* row(GtkWidget* pane, const std::vector<std::string>& names) {
    return find_row(view_of(pane), DRAVIK_TREE_MODEL_COLUMN_NAME, names);
  }
  static std::vector<std::string> below(GtkWidget* pane, const std::vector<std::string>& names) {
    GtkTreePath* path = row(pane, names);
    // The marker matches no expected list, so a missing row is not taken for a folder without
    // children.
    if (path == nullptr) return {"<no row>"};
    auto out = names_below(view_of(pane), DRAVIK_TREE_MODEL_COLUMN_NAME, path);
    gtk_tree_path_free(path);
    return out;
  }
  static void expand(GtkWidget* pane, const std::vector<std::string>& names) {
    GtkTreePath* path = row(pane, names);
    // A failed assertion leaves only this helper, and the test goes on after it.
    ASSERT_NE(path, nullptr);
    // Opens this row alone, not the ones below; the folder is then loaded while the main loop
    // runs.
    gtk_tree_view_expand_row(view_of(pane), path, FALSE);
    gtk_tree_path_free(path);
    run_until_idle(50);
  }
  static std::string selected_name(GtkWidget* pane) {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    // Nothing selected gives an empty name, so this can be polled while the pane is still on its
    // way to a row.
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view_of(pane)), &model, &iter)) return "";
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, DRAVIK_TREE_MODEL_COLUMN_NAME, &name, -1);
    std::string out = name != nullptr ? name : "";
    g_free(name);
    return out;
  }
  // Selects the row as the user would, by clicking it with Control held
  // (which selects without opening).
  static void select(GtkWidget* pane, const std::vector<std::string>& names) {
    GtkTreePath* path = row(pane, names);
    ASSERT_NE(path, nullptr);
    // Setting the cursor also selects the row. No pointer or key event is sent, and the row is not
    // activated.
    gtk_tree_view_set_cursor(view_of(pane), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    run_until_idle(20);
  }
  // Counts the pane's requests for another folder, keeping the last one.
  struct Opened {
    // The handler is given the address of this object, so it must stay where it is while
    // connected. The name is copied out, which leaves no reference to the file.
    explicit Opened(GtkWidget* pane)
        : connection(pane, g_signal_connect(pane, "change-directory",
                                            G_CALLBACK(+[](GtkWidget*, DravikFile* file, Opened* self) {
                                              ++self->count;
                                              self->last = file->info->display_name;
                                            }),
                                            this)) {}
    int count = 0;
    std::string last;
    // Declared last, so it is made after the count and the name it fills, and goes before them.
    Connection connection;
  };
};

TEST_F(TreePaneTest, HiddenFolderOnTheWayShowsAndTheCursorReachesTheFolder) {
  std::string foo = make_dir(".config/foo");
  make_dir("a");
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  // The pane has to load each level on the way before it can reach foo, hence the wait for the
  // selection.
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(pane), file_for(foo).get());
  ASSERT_TRUE(wait_until([&] { return selected_name(pane) == "foo"; })) << selected_name(pane);
  // Only the hidden folder on the way gets a row; .cache and .local in the same home stay out.
  EXPECT_EQ(below(pane, {"home"}), (std::vector<std::string>{".config", "a"}));
  screenshot_if_asked(windows_.back(), "tree-pane-hidden-on-the-way");

  // Elsewhere, the hidden folder goes again.
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(pane), file_for(home() + "/a").get());
  ASSERT_TRUE(wait_until([&] { return selected_name(pane) == "a"; }));
  EXPECT_EQ(below(pane, {"home"}), std::vector<std::string>{"a"});
}

TEST_F(TreePaneTest, ClicksOpenRowsAndADoubleClickToggles) {
  make_dir("a/inner");
  make_dir("b");
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  expand(pane, {"home"});
  Opened opened(pane);

  GtkTreePath* a = row(pane, {"home", "a"});
  ASSERT_NE(a, nullptr);
  click_row(view_of(pane), a);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(opened.last, "a");
  // A single click asks for the folder but leaves the row collapsed.
  EXPECT_FALSE(gtk_tree_view_row_expanded(view_of(pane), a));

  // A double click opens once more (its first click) and expands.
  GdkRectangle area = row_area(view_of(pane), a);
  // The point is in the coordinates of the window that holds the rows: halfway down the row, and
  // far enough right to miss the expander.
  double_click(bin(view_of(pane)), 60, area.y + area.height / 2);
  run_until_idle(100);
  // One from the single click before, one from the first click of this pair and one from the
  // activation.
  EXPECT_EQ(opened.count, 3) << "the first click and the activation";
  EXPECT_TRUE(gtk_tree_view_row_expanded(view_of(pane), a));

  // Control held: no opening.
  GtkTreePath* b = row(pane, {"home", "b"});
  key_down(GDK_Control_L);
  click_row(view_of(pane), b);
  key_up(GDK_Control_L);
  EXPECT_EQ(opened.count, 3);

  // The middle button opens a window of its own.
  auto application = adopt(dravik_application_get());
  GList* before = dravik_application_get_windows(application.get());
  guint n_before = g_list_length(before);
  // The list is the caller's but the windows in it are not, so only the list is freed.
  g_list_free(before);
  click_row(view_of(pane), b, 2);
  GList* after = dravik_application_get_windows(application.get());
  EXPECT_EQ(g_list_length(after), n_before + 1);
  for (GList* lp = after; lp != nullptr; lp = lp->next) windows_.push_back(GTK_WIDGET(lp->data));
  g_list_free(after);
  // The new window takes the folder, so this pane is not asked to change.
  EXPECT_EQ(opened.count, 3);
  gtk_tree_path_free(a);
  gtk_tree_path_free(b);
}

TEST_F(TreePaneTest, FoldersMadeAndRemovedShow) {
  make_dir("a");
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  expand(pane, {"home"});
  ASSERT_EQ(below(pane, {"home"}), std::vector<std::string>{"a"});
  make_dir("b/deep");
  ASSERT_TRUE(wait_until([&] { return below(pane, {"home"}) == std::vector<std::string>{"a", "b"}; }));
  // b is expanded so that the removal below has to take a row with a visible child.
  expand(pane, {"home", "b"});
  EXPECT_EQ(below(pane, {"home", "b"}), std::vector<std::string>{"deep"});
  remove_tree(home() + "/b");
  ASSERT_TRUE(wait_until([&] { return below(pane, {"home"}) == std::vector<std::string>{"a"}; }));
}

TEST_F(TreePaneTest, DropsGoIntoTheFolderAndAHeldDragExpandsIt) {
  make_dir("target/inner");
  make_dir("src");
  std::string doc = make_file("src/doc.txt", "x");
  // A file the program knows, on the folder's device and the user's own.
  auto known = file_for(doc);
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  expand(pane, {"home"});
  GtkWidget* source = drag_source({"file://" + doc});
  (void)source;
  GtkTreePath* target = row(pane, {"home", "target"});
  ASSERT_NE(target, nullptr);
  GdkRectangle area = row_area(view_of(pane), target);
  gint wx = 0, wy = 0;
  // The row area is measured in the window that holds the rows, while the drag is aimed at the
  // widget's own window; the two may be offset.
  gtk_tree_view_convert_bin_window_to_widget_coords(view_of(pane), 60, area.y + area.height / 2, &wx, &wy);

  // Held still over the collapsed row, it expands; let go, the file moves
  // in (the same device and owner turn the suggested copy into a move).
  drag_to(gtk_widget_get_window(GTK_WIDGET(view_of(pane))), wx, wy, [&] {
    EXPECT_TRUE(wait_until([&] { return gtk_tree_view_row_expanded(view_of(pane), target); }));
    screenshot_if_asked(windows_.front(), "tree-pane-drop");
  });
  ASSERT_TRUE(wait_until([&] { return g_file_test((home() + "/target/doc.txt").c_str(), G_FILE_TEST_EXISTS); }));
  // A copy would have left the source behind.
  EXPECT_FALSE(g_file_test(doc.c_str(), G_FILE_TEST_EXISTS));
  gtk_tree_path_free(target);
}

TEST_F(TreePaneTest, TwoPanesWithTheirOwnHiddenFoldersStayRightWhenOneGoes) {
  make_dir(".hid");
  make_dir("a");
  GtkWidget* shows = new_pane(true);
  GtkWidget* hides = new_pane(false);
  GtkWidget* first = show_in_window(shows);
  show_in_window(hides);
  expand(shows, {"home"});
  expand(hides, {"home"});
  const std::vector<std::string> all = {".cache", ".config", ".hid", ".local", "a"};
  EXPECT_EQ(below(shows, {"home"}), all);
  EXPECT_EQ(below(hides, {"home"}), std::vector<std::string>{"a"});

  // The pane that shows hidden folders goes: the other keeps hiding them
  // and changes of its own still work.
  gtk_widget_destroy(first);
  windows_.erase(windows_.begin());
  run_until_idle(50);
  EXPECT_EQ(below(hides, {"home"}), std::vector<std::string>{"a"});
  // Turned on and off again, to see that the remaining pane brings the dot folders in and puts
  // them away by itself.
  dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(hides), TRUE);
  run_until_idle(50);
  EXPECT_EQ(below(hides, {"home"}), all);
  dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(hides), FALSE);
  run_until_idle(50);
  EXPECT_EQ(below(hides, {"home"}), std::vector<std::string>{"a"});
}

TEST_F(TreePaneTest, DeleteKeysDeleteTheSelectedFolderWhereDeleteApplies) {
  make_dir("to-trash");
  make_dir("to-delete");
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  expand(pane, {"home"});
  GtkWidget* view = GTK_WIDGET(view_of(pane));

  // Delete moves it to the trash.
  select(pane, {"home", "to-trash"});
  press_key(view, GDK_Delete);
  ASSERT_TRUE(wait_until([&] { return !g_file_test((home() + "/to-trash").c_str(), G_FILE_TEST_EXISTS); }));
  EXPECT_TRUE(g_file_test((home() + "/.local/share/Trash/files/to-trash").c_str(), G_FILE_TEST_IS_DIR));

  // Shift+Delete deletes after a question.
  {
    // Answers Yes to the question. The braces end it before the next answerer is made, so each
    // sees only its own dialogs.
    DialogAnswerer answers({GTK_RESPONSE_YES});
    select(pane, {"home", "to-delete"});
    press_key(view, GDK_Delete, GDK_SHIFT_MASK);
    ASSERT_TRUE(wait_until([&] { return !g_file_test((home() + "/to-delete").c_str(), G_FILE_TEST_EXISTS); }));
    ASSERT_EQ(answers.seen().size(), 1u);
    // The folder is gone for good and did not pass through the trash.
    EXPECT_FALSE(g_file_test((home() + "/.local/share/Trash/files/to-delete").c_str(), G_FILE_TEST_EXISTS));
  }

  // Never on File System, Trash or the home row's place.
  make_dir("kept");
  // Has no answers to give: a dialog that appears is recorded and fails the check after the loop.
  DialogAnswerer none;
  struct Case {
    const char* name;
    std::vector<std::string> row;
  };
  for (const Case& c : {Case{"File System", {"File System"}}, Case{"Trash", {"Trash"}}}) {
    SCOPED_TRACE(c.name);
    select(pane, c.row);
    press_key(view, GDK_Delete);
    // The keypad key with Shift would ask before deleting, so a dialog would show that the row was
    // not refused.
    press_key(view, GDK_KP_Delete, GDK_SHIFT_MASK);
    // There is no event to wait for when nothing is to happen, so a dialog gets this long to turn
    // up.
    run_until_idle(300);
  }
  EXPECT_TRUE(none.seen().empty());

  // Once the folder views' delete action has a shortcut with a modifier,
  // plain Delete is theirs.
  gtk_accel_map_add_entry("<Actions>/DravikStandardView/delete", GDK_Delete, GDK_CONTROL_MASK);
  // The folder was made after the home row was expanded, so its row comes with the news from the
  // disk.
  ASSERT_TRUE(wait_until([&] { return row(pane, {"home", "kept"}) != nullptr; }));
  select(pane, {"home", "kept"});
  press_key(view, GDK_Delete);
  run_until_idle(500);
  EXPECT_TRUE(g_file_test((home() + "/kept").c_str(), G_FILE_TEST_IS_DIR));
}

TEST_F(TreePaneTest, VolumesMountBeforeTheyExpandAndAFailureIsShown) {
  std::string stick_dir = make_dir("media/stick");
  make_dir("media/stick/photos");
  TestVolumes volumes;
  DravikVfsVolume* stick = volumes.add({"Stick", DRAVIK_VFS_VOLUME_KIND_USBSTICK, DRAVIK_VFS_VOLUME_STATUS_PRESENT,
                                        stick_dir});
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  GtkTreePath* path = row(pane, {"Stick"});
  ASSERT_NE(path, nullptr);

  {
    DialogAnswerer answers({GTK_RESPONSE_OK});
    // Only the next mount fails; the second expansion below goes through.
    test_volume_fail_next(stick, "mount", "No medium");
    gtk_tree_view_expand_row(view_of(pane), path, FALSE);
    run_until_idle(100);
    // The row stays collapsed, so a failed mount leaves no open row without content.
    EXPECT_FALSE(gtk_tree_view_row_expanded(view_of(pane), path));
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Failed to mount \"Stick\".");
    // The error was given without a full stop; the dialog adds it.
    EXPECT_EQ(answers.seen()[0].secondary_text, "No medium.");
  }
  // The same path still fits, as the failed attempt moved no rows.
  gtk_tree_view_expand_row(view_of(pane), path, FALSE);
  ASSERT_TRUE(wait_until([&] { return below(pane, {"Stick"}) == std::vector<std::string>{"photos"}; }));
  // The failed attempt counts too.
  EXPECT_EQ(test_volume_calls(stick, "mount"), 2);

  // The volume's menu has no folder clipboard items.
  select(pane, {"Stick"});
  // The number after each label goes with the state: with the stick mounted, Mount is 0 and
  // Unmount is 1. Paste is 0 as nothing was cut or copied.
  EXPECT_EQ(
      context_menu(GTK_WIDGET(view_of(pane))),
      (std::vector<std::string>{"_Open=1", "Open in New Window=1", "-", "_Mount Volume=0", "_Unmount Volume=1", "-",
                                "Create _Folder...=1", "-", "_Paste Into Folder=0", "-", "P_roperties...=1"}));
  gtk_tree_path_free(path);
}

TEST_F(TreePaneTest, ContextMenuAsTabled) {
  make_dir("a");
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  expand(pane, {"home"});
  struct Case {
    const char* name;
    std::vector<std::string> row;
    std::vector<std::string> items;
  };
  // The cases share one pane and change nothing on disk, so their order is free. The trash row has
  // neither Create Folder nor Rename, and Empty Trash is 0 while nothing lies in it.
  const Case cases[] = {
      {"a folder",
       {"home", "a"},
       {"_Open=1", "Open in New Window=1", "-", "Create _Folder...=1", "-", "Cu_t=1", "_Copy=1", "_Paste Into Folder=0",
        "_Delete=1", "-", "_Rename...=1", "-", "P_roperties...=1"}},
      {"the root has no parent",
       {"File System"},
       {"_Open=1", "Open in New Window=1", "-", "Create _Folder...=1", "-", "Cu_t=0", "_Copy=0", "_Paste Into Folder=0",
        "_Delete=0", "-", "_Rename...=1", "-", "P_roperties...=1"}},
      {"the empty trash",
       {"Trash"},
       {"_Open=1", "Open in New Window=1", "-", "_Empty Trash=0", "-", "Cu_t=0", "_Copy=0", "_Paste Into Folder=0",
        "_Delete=0", "-", "P_roperties...=1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The menu is for the selected row, so the selection comes first.
    select(pane, c.row);
    EXPECT_EQ(context_menu(GTK_WIDGET(view_of(pane))), c.items);
  }
}

TEST_F(TreePaneTest, CreateFolderOpensTheNewFolder) {
  make_dir("a");
  GtkWidget* pane = new_pane();
  show_in_window(pane);
  expand(pane, {"home"});
  // Connected before the selection, so the count of 1 below also shows that selecting asked for no
  // folder.
  Opened opened(pane);
  select(pane, {"home", "a"});
  // OK is answered without typing, so the folder gets the name the dialog proposes.
  DialogAnswerer answers({GTK_RESPONSE_OK});
  context_menu(GTK_WIDGET(view_of(pane)), "Create _Folder...");
  ASSERT_TRUE(wait_until([&] { return opened.count == 1; }));
  EXPECT_EQ(opened.last, "New Folder");
  EXPECT_TRUE(g_file_test((home() + "/a/New Folder").c_str(), G_FILE_TEST_IS_DIR));
  // Guards the access to the first entry.
  ASSERT_FALSE(answers.seen().empty());
  EXPECT_EQ(answers.seen()[0].title, "Create New Folder");
}

}  // namespace
}  // namespace kal::test

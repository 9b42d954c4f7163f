// The shortcuts pane under the test X server: clicks that open rows and
// mount volumes, the drop zones of a row, bookmarks reordered by dragging,
// renaming in place, the "Send To" entry and the context menu.
#include <gtest/gtest.h>
#include <gdk/gdkkeysyms.h>

#include "app/core/dravik-application.h"
#include "app/core/dravik-component.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-shortcuts-pane.h"
#include "tests/app/window/side-pane-fixture.h"
#include "tests/support/kal-test-volumes.h"

namespace kal::test {
namespace {

// PATH must be absolute, since g_filename_to_uri() makes no URI from a relative one. The string
// GLib allocates is owned by the GChars and copied into the result.
std::string uri_of(const std::string& path) {
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri.get();
}

// Puts a real pane into a window, acts on it with clicks, drags and keys, and then reads the
// outcome from the rows of its view and from the bookmarks file. SetUp() writes the file before
// any pane exists; a test that needs volumes adds them and then calls new_pane(), which has to
// come before the other helpers because they work on pane_.
class ShortcutsPaneTest : public SidePaneTest {
 protected:
  // Three bookmarks b1, b2 and b3; the rows are home, Trash, File System,
  // the separator, then the bookmarks.
  void SetUp() override {
    SidePaneTest::SetUp();
    // A skip in the base class's SetUp() returns from that function only, so it has to be asked
    // for here.
    if (IsSkipped()) return;
    // The text is kept in the member as well as written, so that a test can put the first order
    // back later.
    for (const char* name : {"b1", "b2", "b3"}) bookmarks_ += uri_of(make_dir(name)) + "\n";
    write_file("home/.gtk-bookmarks", bookmarks_);
  }

  GtkWidget* new_pane() {
    pane_ = GTK_WIDGET(g_object_new(DRAVIK_TYPE_SHORTCUTS_PANE, nullptr));
    show_in_window(pane_);
    return pane_;
  }
  GtkTreeView* view() { return view_of(pane_); }
  std::vector<std::string> rows() { return names_below(view(), DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME, nullptr); }
  // The bookmarks' names, after the separator.
  std::vector<std::string> bookmarks() {
    // The separator is found by its empty name, so the result doesn't depend on how many volumes
    // stand before it. Without a separator all names are returned.
    std::vector<std::string> all = rows();
    auto separator = std::find(all.begin(), all.end(), "");
    return separator == all.end() ? all : std::vector<std::string>(separator + 1, all.end());
  }
  GtkTreePath* at(gint index) { return gtk_tree_path_new_from_indices(index, -1); }
  // A point of row INDEX in the view's own window: DY below its top, or
  // the middle.
  void point(gint index, int dy, int* x, int* y) {
    // The row's area is in coordinates of the window that holds the rows, while view_window() is
    // the widget's own, so the point is converted. With a row 24 high, a DY of -1 gives the
    // middle, 12 below the row's top.
    GtkTreePath* path = at(index);
    GdkRectangle area = row_area(view(), path);
    gtk_tree_path_free(path);
    gtk_tree_view_convert_bin_window_to_widget_coords(view(), 60, area.y + (dy < 0 ? area.height / 2 : dy), x, y);
  }
  // Measures row 0 and stands for the other rows too, so the drop zones are worked out from the
  // theme's real height and not from a fixed number.
  int row_height() {
    GtkTreePath* path = at(0);
    GdkRectangle area = row_area(view(), path);
    gtk_tree_path_free(path);
    return area.height;
  }
  GdkWindow* view_window() { return gtk_widget_get_window(GTK_WIDGET(view())); }
  // Setting the cursor also selects the row. The last argument is FALSE so that no editing starts.
  void select_row(gint index) {
    GtkTreePath* path = at(index);
    gtk_tree_view_set_cursor(view(), path, nullptr, FALSE);
    gtk_tree_path_free(path);
  }

  struct Opened {
    // The handler gets the address of this object, so it must stay where it is while connected.
    // The members are initialised in the order they are declared, so count and last are ready
    // before the signal is connected.
    explicit Opened(GtkWidget* pane)
        : connection(pane, g_signal_connect(pane, "change-directory",
                                            G_CALLBACK(+[](GtkWidget*, DravikFile* file, Opened* self) {
                                              ++self->count;
                                              self->last = file->info->display_name;
                                            }),
                                            this)) {}
    int count = 0;
    std::string last;
    Connection connection;
  };

  GtkWidget* pane_ = nullptr;
  std::string bookmarks_;
};

TEST_F(ShortcutsPaneTest, ClicksOpenRowsAndMountVolumesFirst) {
  std::string stick_dir = make_dir("media/stick");
  TestVolumes volumes;
  DravikVfsVolume* stick = volumes.add({"Stick", DRAVIK_VFS_VOLUME_KIND_USBSTICK, DRAVIK_VFS_VOLUME_STATUS_PRESENT,
                                        stick_dir});
  new_pane();
  ASSERT_EQ(rows(), (std::vector<std::string>{"home", "Trash", "File System", "Stick", "", "b1", "b2", "b3"}));
  screenshot_if_asked(windows_.back(), "shortcuts-pane");
  Opened opened(pane_);

  // With the stick listed at row 3 and the separator at row 4, the bookmarks start at 5 here and
  // not at 4.
  GtkTreePath* b1 = at(5);
  click_row(view(), b1);
  EXPECT_EQ(opened.count, 1);
  EXPECT_EQ(opened.last, "b1");
  // A double click opens once: its first click.
  GtkTreePath* b2 = at(6);
  GdkRectangle area = row_area(view(), b2);
  // Adds one to the count, from 1 to 2. Had the second click opened the folder too, it would be 3.
  double_click(bin(view()), 60, area.y + area.height / 2);
  run_until_idle(100);
  EXPECT_EQ(opened.count, 2);
  EXPECT_EQ(opened.last, "b2");

  // An unmounted volume is mounted first; a failed mount opens nothing.
  GtkTreePath* volume = at(3);
  {
    // The answerer lives only in this block, around the click that is meant to fail. Its one
    // answer closes the error dialog, which would otherwise wait for a user.
    DialogAnswerer answers({GTK_RESPONSE_OK});
    test_volume_fail_next(stick, "mount", "Device busy");
    click_row(view(), volume);
    EXPECT_EQ(opened.count, 2);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, "Failed to mount \"Stick\".");
  }
  // The same click again: the failure was set for one mount only, so this one mounts the volume
  // and then opens its folder.
  click_row(view(), volume);
  EXPECT_TRUE(dravik_vfs_volume_is_mounted(stick));
  EXPECT_EQ(opened.count, 3);
  EXPECT_EQ(opened.last, "stick");

  // The middle button: a window of its own.
  auto application = adopt(dravik_application_get());
  GList* before = dravik_application_get_windows(application.get());
  // Windows may be open already, so the check is for one more than before and not for a fixed
  // number. The list returned belongs to the caller and is freed; the windows in it are not.
  guint n_before = g_list_length(before);
  g_list_free(before);
  click_row(view(), b1, 2);
  GList* after = dravik_application_get_windows(application.get());
  EXPECT_EQ(g_list_length(after), n_before + 1);
  for (GList* lp = after; lp != nullptr; lp = lp->next) windows_.push_back(GTK_WIDGET(lp->data));
  g_list_free(after);
  // The middle click must not send the pane's own signal as well, so the count is still 3.
  EXPECT_EQ(opened.count, 3);
  for (GtkTreePath* path : {b1, b2, volume}) gtk_tree_path_free(path);
}

TEST_F(ShortcutsPaneTest, DropZonesAddBookmarksOrDropIntoTheFolder) {
  new_pane();
  // The upper and the lower sixth of a row add a bookmark beside it, and the part between drops
  // into the folder. For a row 24 high a sixth is 4, so a DY of 3 is in the upper zone and one of
  // 22 in the lower.
  const int sixth = row_height() / 6;
  struct Case {
    const char* name;
    std::string dropped;
    gint row;  // -1: below the last row
    int dy;    // -1: the middle
    std::vector<std::string> bookmarks;
    std::string error;
  };
  std::string moved = make_dir("moved");
  // The cases run on one pane and build on each other. After the first three the rows from 4 on
  // are x, b1, z, b2, b3, y, so row 6 is z, row 7 is b2 and row 8 is b3. A folder that is
  // bookmarked already changes nothing and shows no dialog.
  const Case cases[] = {
      {"the upper sixth of a place: before the first bookmark", make_dir("x"), 0, 1, {"x", "b1", "b2", "b3"}, ""},
      {"below the last row: at the end", make_dir("y"), -1, 0, {"x", "b1", "b2", "b3", "y"}, ""},
      {"the lower sixth of a bookmark: after it", make_dir("z"), 5, row_height() - 2,
       {"x", "b1", "z", "b2", "b3", "y"}, ""},
      {"a folder bookmarked already", home() + "/x", 6, sixth - 1, {"x", "b1", "z", "b2", "b3", "y"}, ""},
      {"the middle of a bookmark: into its folder", moved, 7, -1, {"x", "b1", "z", "b2", "b3", "y"}, ""},
      {"a plain file", make_file("plain.txt"), 8, 1, {"x", "b1", "z", "b2", "b3", "y"},
       "The path \"" + home() + "/plain.txt\" does not refer to a directory."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drag_source({uri_of(c.dropped)});
    DialogAnswerer answers({GTK_RESPONSE_OK});
    int x = 60, y = 0;
    if (c.row >= 0) {
      point(c.row, c.dy, &x, &y);
    } else {
      GtkAllocation allocation;
      gtk_widget_get_allocation(GTK_WIDGET(view()), &allocation);
      // A point 5 pixels above the view's lower edge, in the empty space under the rows.
      y = allocation.height - 5;
    }
    drag_to(view_window(), x, y);
    EXPECT_EQ(bookmarks(), c.bookmarks);
    if (c.error.empty()) {
      // The text after << is evaluated only if the expectation fails, and then there is at least
      // one dialog to quote.
      EXPECT_TRUE(answers.seen().empty()) << answers.seen()[0].text;
    } else {
      ASSERT_EQ(answers.seen().size(), 1u);
      EXPECT_EQ(answers.seen()[0].text, "Failed to add new shortcut.");
      EXPECT_EQ(answers.seen()[0].secondary_text, c.error);
    }
    // Takes away the window of this case's drag source, so that the pane's window is the last in
    // the list again.
    gtk_widget_destroy(windows_.back());
    windows_.pop_back();
  }
  // The move into b2 goes on after the drop has returned, so its result is waited for. The file
  // must list neither the moved folder nor the plain file.
  ASSERT_TRUE(wait_until([&] { return g_file_test((home() + "/b2/moved").c_str(), G_FILE_TEST_IS_DIR); }));
  EXPECT_EQ(read_file(home() + "/.gtk-bookmarks"), uri_of(home() + "/x") + "\n" + uri_of(home() + "/b1") + "\n" +
                                                       uri_of(home() + "/z") + "\n" + uri_of(home() + "/b2") + "\n" +
                                                       uri_of(home() + "/b3") + "\n" + uri_of(home() + "/y") + "\n");
}

TEST_F(ShortcutsPaneTest, DraggedBookmarksLandAtTheIndicator) {
  new_pane();
  const int half = row_height() / 2;
  struct Case {
    const char* name;
    gint from;
    gint onto;
    int dy;
    std::vector<std::string> bookmarks;
  };
  // Rows 4 to 6 are b1 to b3. The upper half of a bookmark means before it and the lower half
  // after it: with a row 24 high, half - 3 is 9 and half + 3 is 15. A drop on a place puts the
  // bookmark first.
  const Case cases[] = {
      {"the third onto the upper half of the second", 6, 5, half - 3, {"b1", "b3", "b2"}},
      {"the third onto the upper half of the first", 6, 4, half - 3, {"b3", "b1", "b2"}},
      {"the first onto the lower half of the third", 4, 6, half + 3, {"b2", "b3", "b1"}},
      {"the second onto a place: the first bookmark", 5, 0, 2, {"b2", "b1", "b3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_file("home/.gtk-bookmarks", bookmarks_);
    // Each case starts from the first order. The file is changed from outside the pane, so the
    // rows follow only once the model has heard of it.
    ASSERT_TRUE(wait_until([&] { return bookmarks() == std::vector<std::string>{"b1", "b2", "b3"}; }));
    // The new rows get their places on the screen.
    run_until_idle(200);
    // Finishes the pending drawing before the points are worked out; positions taken from a view
    // that isn't laid out yet could miss the rows.
    gdk_window_process_all_updates();
    int fx = 0, fy = 0, tx = 0, ty = 0;
    point(c.from, -1, &fx, &fy);
    point(c.onto, c.dy, &tx, &ty);
    drag_from_to(view_window(), fx, fy, view_window(), tx, ty);
    EXPECT_EQ(bookmarks(), c.bookmarks);
  }
}

TEST_F(ShortcutsPaneTest, RenamingInPlaceWritesTheFile) {
  new_pane();
  struct Case {
    const char* name;
    std::function<void(GtkEditable*)> type;
    std::string row;
  };
  // The typed keys replace the old name, as the entry starts with its text selected: the result is
  // "New" and not "b1New". The line break can't be typed into the entry, so the second case
  // inserts the text in one piece; it becomes a space in the row and in the file.
  const Case cases[] = {
      {"typed",
       [](GtkEditable* entry) {
         for (guint key : {GDK_N, GDK_e, GDK_w}) press_key(GTK_WIDGET(entry), key);
       },
       "New"},
      {"a pasted line break",
       [](GtkEditable* entry) {
         gtk_editable_delete_text(entry, 0, -1);
         gint position = 0;
         gtk_editable_insert_text(entry, "one\ntwo", -1, &position);
       },
       "one two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select_row(4);
    context_menu(GTK_WIDGET(view()), "Re_name Shortcut");
    run_until_idle(100);
    // The cell is edited in an entry of its own that takes the focus while it is open, so the
    // window's focus widget is the way to reach it.
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(windows_.back()));
    ASSERT_TRUE(focus != nullptr && GTK_IS_ENTRY(focus)) << "no entry took the focus";
    c.type(GTK_EDITABLE(focus));
    // Return ends the editing and stores the name. The entry may be gone afterwards, so it isn't
    // used again.
    press_key(focus, GDK_Return);
    run_until_idle(100);
    EXPECT_EQ(bookmarks()[0], c.row);
    EXPECT_EQ(read_file(home() + "/.gtk-bookmarks"),
              uri_of(home() + "/b1") + " " + c.row + "\n" + uri_of(home() + "/b2") + "\n" + uri_of(home() + "/b3") +
                  "\n");
  }
}

TEST_F(ShortcutsPaneTest, SendToOffersTheSelectedFoldersThatAreNoBookmarks) {
  new_pane();
  GtkUIManager* ui_manager = gtk_ui_manager_new();
  GtkActionGroup* group = gtk_action_group_new("test");
  // The UI manager shows a menu only if there is an action of its name. These three stand in for
  // the main window's menus and must be in place before the pane adds its entries.
  const GtkActionEntry menus[] = {{"file-menu", nullptr, "File", nullptr, nullptr, nullptr},
                                  {"sendto-menu", nullptr, "Send To", nullptr, nullptr, nullptr},
                                  {"file-context-menu", nullptr, "", nullptr, nullptr, nullptr}};
  gtk_action_group_add_actions(group, menus, G_N_ELEMENTS(menus), nullptr);
  gtk_ui_manager_insert_action_group(ui_manager, group, 0);
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(pane_), ui_manager);
  GtkAction* action = gtk_ui_manager_get_action(
      ui_manager, "/main-menu/file-menu/sendto-menu/placeholder-sendto-sidepane/sendto-shortcuts");
  ASSERT_NE(action, nullptr);
  ASSERT_NE(gtk_ui_manager_get_action(ui_manager, "/file-context-menu/sendto-menu/placeholder-sendto-sidepane/"
                                                  "sendto-shortcuts"),
            nullptr);

  // The references are held here for the whole test, as the cases below keep bare pointers to the
  // files.
  auto new_a = file_for(make_dir("new-a"));
  auto new_b = file_for(make_dir("new-b"));
  auto b1 = file_for(home() + "/b1");
  auto b2 = file_for(home() + "/b2");
  auto text = file_for(make_file("notes.txt"));
  struct Case {
    const char* name;
    std::vector<DravikFile*> files;
    bool visible;
    std::string label;
    bool sensitive;
  };
  // One item that isn't a folder hides the entry. The label counts all selected folders, so one
  // bookmark and one new folder give the plural; when all are bookmarks already, the entry is
  // shown but greyed.
  const Case cases[] = {
      {"nothing selected", {}, false, "", false},
      {"a folder and a file", {new_a.get(), text.get()}, false, "", false},
      {"a new folder", {new_a.get()}, true, "Side Pane (Create Shortcut)", true},
      {"two folders, one a bookmark", {b1.get(), new_a.get()}, true, "Side Pane (Create Shortcuts)", true},
      {"two bookmarks", {b1.get(), b2.get()}, true, "Side Pane (Create Shortcuts)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GList* files = nullptr;
    for (DravikFile* file : c.files) files = g_list_append(files, file);
    dravik_component_set_selected_files(DRAVIK_COMPONENT(pane_), files);
    g_list_free(files);
    EXPECT_EQ(gtk_action_get_visible(action) != FALSE, c.visible);
    // A hidden entry has no label or state worth checking.
    if (!c.visible) continue;
    gchar* label = nullptr;
    g_object_get(action, "label", &label, nullptr);
    EXPECT_EQ(std::string(label), c.label);
    g_free(label);
    EXPECT_EQ(gtk_action_get_sensitive(action) != FALSE, c.sensitive);
  }

  // A list of two built on the stack, new-a and then new-b, linked in both directions by hand. It
  // must not be given to g_list_free().
  GList files = {new_b.get(), nullptr, nullptr};
  GList more = {new_a.get(), &files, nullptr};
  files.prev = &more;
  dravik_component_set_selected_files(DRAVIK_COMPONENT(pane_), &more);
  gtk_action_activate(action);
  // The new bookmarks go to the end, in the order of the selection. The entry turns grey without a
  // new selection, because both folders have become bookmarks.
  EXPECT_EQ(bookmarks(), (std::vector<std::string>{"b1", "b2", "b3", "new-a", "new-b"}));
  EXPECT_FALSE(gtk_action_get_sensitive(action));

  // Taking the UI manager away must remove the entry again, which the lookup of the same path
  // shows.
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(pane_), nullptr);
  EXPECT_EQ(gtk_ui_manager_get_action(
                ui_manager, "/main-menu/file-menu/sendto-menu/placeholder-sendto-sidepane/sendto-shortcuts"),
            nullptr);
  g_object_unref(group);
  g_object_unref(ui_manager);
}

TEST_F(ShortcutsPaneTest, ContextMenuGreysWhatDoesNotApply) {
  std::string stick_dir = make_dir("media/stick");
  TestVolumes volumes;
  volumes.add({"Stick", DRAVIK_VFS_VOLUME_KIND_USBSTICK,
               DRAVIK_VFS_VOLUME_STATUS_PRESENT | DRAVIK_VFS_VOLUME_STATUS_MOUNTED, stick_dir});
  // The last value marks the disc as one to eject: its menu has "E_ject Volume" where the stick's
  // has "_Unmount Volume".
  volumes.add({"Disc", DRAVIK_VFS_VOLUME_KIND_CDROM, DRAVIK_VFS_VOLUME_STATUS_PRESENT, "", true});
  new_pane();
  // The manager lists the newest volume first.
  ASSERT_EQ(rows(), (std::vector<std::string>{"home", "Trash", "File System", "Disc", "Stick", "", "b1", "b2", "b3"}));
  // Each item is its label with =1 if it can be used or =0 if it is greyed, and "-" is a
  // separator. These three start the menu of every row tested here.
  const std::vector<std::string> open = {"_Open=1", "Open in New Window=1", "-"};
  auto with = [&](std::vector<std::string> items) {
    items.insert(items.begin(), open.begin(), open.end());
    return items;
  };
  struct Case {
    const char* name;
    gint row;
    std::vector<std::string> items;
  };
  // With two volumes the separator is row 5 and the first bookmark row 6. Mounting is offered only
  // for the disc, as the stick is mounted already; removing and renaming only for a bookmark.
  const Case cases[] = {
      {"a place", 0, with({"_Remove Shortcut=0", "Re_name Shortcut=0"})},
      {"the empty trash", 1, with({"_Empty Trash=0", "-", "_Remove Shortcut=0", "Re_name Shortcut=0"})},
      {"a mounted volume", 4,
       with({"_Mount Volume=0", "_Unmount Volume=1", "-", "_Remove Shortcut=0", "Re_name Shortcut=0"})},
      {"a disc to eject", 3,
       with({"_Mount Volume=1", "E_ject Volume=1", "-", "_Remove Shortcut=0", "Re_name Shortcut=0"})},
      {"a bookmark", 6, with({"_Remove Shortcut=1", "Re_name Shortcut=1"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select_row(c.row);
    EXPECT_EQ(context_menu(GTK_WIDGET(view())), c.items);
  }

  // Something in the trash, and its row offers to empty it; a bookmark
  // goes through its menu.
  write_file("home/.local/share/Trash/files/old.txt", "x");
  // A trashed item is a pair: the file itself and a .trashinfo of the same name that tells where
  // it came from. Both are written, so that the trash holds a complete item.
  write_file("home/.local/share/Trash/info/old.txt.trashinfo",
             "[Trash Info]\nPath=" + home() + "/old.txt\nDeletionDate=2024-01-01T10:00:00\n");
  select_row(1);
  // The trash learns of the new item some time later, so the menu is opened again until it shows
  // it. Index 3 is the first item after the three common ones, and the size is checked before it
  // is read.
  ASSERT_TRUE(wait_until([&] {
    auto items = context_menu(GTK_WIDGET(view()));
    return items.size() > 3 && items[3] == "_Empty Trash=1";
  }));
  // Row 7 is b2, the second bookmark, so b1 and b3 must be left.
  select_row(7);
  context_menu(GTK_WIDGET(view()), "_Remove Shortcut");
  EXPECT_EQ(bookmarks(), (std::vector<std::string>{"b1", "b3"}));
}

}  // namespace
}  // namespace kal::test

// The details view: its columns follow the shared column model in every
// open view and stop when a view is destroyed, widths go back to the
// model, fixed columns on and off (and at the start), the font and the
// centre row under zoom, sorting by header, the menu addition, and the
// mouse and keys: middle clicks in both click modes, right clicks with and
// without Control, Shift+F10 and Menu, type-ahead after a folder change.
#include "app/views/dravik-details-view.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/views/dravik-column-model.h"
#include "tests/app/views/view-fixture.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-tree-view.h"

namespace kal::test {
namespace {

// Most tests here build a folder on disk, show a details view of it through the base fixture, then
// change a preference or the column model or send input, and compare what the GTK widgets report.
// Layout, menu maps and stored widths come about in the main loop, so checks of these wait with
// run_until_idle first. The view of the test itself is view_; further views live in windows kept
// in extra_windows_, and each helper with a view argument falls back to view_ when given null.
class DetailsViewTest : public ViewTest {
 protected:
  // Extra windows go first, while the column model and the base fixture are still there for their
  // views to disconnect from. The list must hold living windows only, so a test that destroys one
  // itself has to take it off the list.
  void TearDown() override {
    for (GtkWidget* w : extra_windows_) gtk_widget_destroy(w);
    extra_windows_.clear();
    column_model_.reset();
    ViewTest::TearDown();
  }

  // Fetched on first use and then held for the rest of the test; adopt takes over the reference
  // that get_default returns, so nothing here unrefs it by hand.
  DravikColumnModel* column_model() {
    if (!column_model_) column_model_ = adopt(dravik_column_model_get_default());
    return column_model_.get();
  }

  // Null stands for view_ because a default argument cannot name a non-static member. The tree
  // view is the single child of the view's bin.
  GtkTreeView* tree_view(DravikStandardView* view = nullptr) const {
    return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(view ? view : view_)));
  }

  // A second details view of FOLDER in a window of its own.
  DravikStandardView* another_view(const std::string& folder) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
    auto* view = DRAVIK_STANDARD_VIEW(g_object_new(DRAVIK_TYPE_DETAILS_VIEW, nullptr));
    // The container sinks the new view's floating reference and owns it from here on. The pointer
    // returned below is therefore borrowed: it dies with the window unless the caller takes a
    // reference.
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(view), file_for(folder).get());
    show_and_focus(window);
    extra_windows_.push_back(window);
    run_until_idle(50);
    return view;
  }

  // The titles of the shown columns, left to right.
  std::vector<std::string> shown_titles(DravikStandardView* view = nullptr) const {
    std::vector<std::string> titles;
    // GTK returns a new list in display order, hidden columns included, which is why visibility is
    // tested below. The list is the caller's to free, the columns in it are not.
    GList* columns = gtk_tree_view_get_columns(tree_view(view));
    for (GList* lp = columns; lp; lp = lp->next)
      if (gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(lp->data)))
        titles.push_back(gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(lp->data)));
    g_list_free(columns);
    return titles;
  }

  // Finds hidden columns as well, for instance Group, which is not among the default ones. A
  // missing title records a failure but does not stop the test, so the caller then goes on with a
  // null column.
  GtkTreeViewColumn* column_titled(const std::string& title, DravikStandardView* view = nullptr) const {
    GList* columns = gtk_tree_view_get_columns(tree_view(view));
    GtkTreeViewColumn* found = nullptr;
    for (GList* lp = columns; lp && !found; lp = lp->next)
      if (title == gtk_tree_view_column_get_title(GTK_TREE_VIEW_COLUMN(lp->data)))
        found = GTK_TREE_VIEW_COLUMN(lp->data);
    g_list_free(columns);
    EXPECT_NE(found, nullptr) << title;
    return found;
  }

  std::string preference(const char* name) const {
    // For string properties only: g_object_get stores a newly allocated copy that must be freed.
    // An unset string reads as empty.
    gchar* text = nullptr;
    g_object_get(preferences_.get(), name, &text, nullptr);
    std::string s = text ? text : "";
    g_free(text);
    return s;
  }

  // The middle of the row's name cell in the bin window.
  GdkRectangle cell_of(const std::string& name) {
    // Gives a point 30 pixels in from the left edge of the cell and halfway down it: a cell at y
    // 48 that is 24 high gives y 60. The coordinates belong to the bin window, so clicks must be
    // sent to bin() and not to the tree view's own window.
    GtkTreePath* path = path_of(name);
    GdkRectangle area{};
    gtk_tree_view_get_cell_area(tree_view(), path, column_titled("Name"), &area);
    gtk_tree_path_free(path);
    return {area.x + 30, area.y + area.height / 2, 1, 1};
  }

  // The bin window holds the rows without the headers and exists only once the tree view is
  // realized, so call this after the view is shown.
  GdkWindow* bin() const { return gtk_tree_view_get_bin_window(tree_view()); }

  std::vector<GtkWidget*> extra_windows_;
  Ref<DravikColumnModel> column_model_;
};

TEST_F(DetailsViewTest, EveryOpenViewFollowsTheColumnModelUntilDestroyed) {
  std::string folder = make_folder({"a", "b"});
  show_view(DRAVIK_TYPE_DETAILS_VIEW, folder);
  DravikStandardView* second = another_view(folder);
  const std::vector<std::string> defaults = {"Name", "Size", "Type", "Date Modified"};
  EXPECT_EQ(shown_titles(), defaults);
  EXPECT_EQ(shown_titles(second), defaults);

  GtkTreeIter first_row, second_row;
  GtkTreeModel* rows = GTK_TREE_MODEL(column_model());
  // A null parent asks for top-level rows. Rows 0 and 1 are Name and Size here, so the exchange
  // puts Size first; Owner then appears after Date Modified, at its own place in the model's
  // order.
  gtk_tree_model_iter_nth_child(rows, &first_row, nullptr, 0);
  gtk_tree_model_iter_nth_child(rows, &second_row, nullptr, 1);
  dravik_column_model_exchange(column_model(), &first_row, &second_row);
  dravik_column_model_set_column_visible(column_model(), DRAVIK_COLUMN_TYPE, FALSE);
  dravik_column_model_set_column_visible(column_model(), DRAVIK_COLUMN_OWNER, TRUE);
  const std::vector<std::string> changed = {"Size", "Name", "Date Modified", "Owner"};
  EXPECT_EQ(shown_titles(), changed);
  EXPECT_EQ(shown_titles(second), changed);

  // A destroyed view that someone still holds follows nothing and writes
  // no widths while its columns go.
  run_until_idle(50);
  // The window owns the view, so without this reference the zoom call on the second view further
  // down would use freed memory.
  auto kept = ref(GTK_WIDGET(second));
  // Read after the wait above, so that widths still being stored from the column changes are not
  // mistaken for writes made during destruction.
  std::string widths = preference("last-details-view-column-widths");
  LogCapture log;
  gtk_widget_destroy(extra_windows_.back());
  // Keeps TearDown from destroying the same window twice.
  extra_windows_.pop_back();
  run_until_idle(50);
  EXPECT_EQ(preference("last-details-view-column-widths"), widths);
  dravik_column_model_set_column_visible(column_model(), DRAVIK_COLUMN_GROUP, TRUE);
  // Iterators are fetched anew because the order has changed. Positions count hidden columns too:
  // row 2 is a hidden one now, so swapping it with Size at row 0 leaves Name first and Size second
  // among those shown.
  gtk_tree_model_iter_nth_child(rows, &first_row, nullptr, 0);
  gtk_tree_model_iter_nth_child(rows, &second_row, nullptr, 2);
  dravik_column_model_exchange(column_model(), &first_row, &second_row);
  EXPECT_EQ(shown_titles(), (std::vector<std::string>{"Name", "Size", "Date Modified", "Owner", "Group"}));
  // Its settings may still change while someone holds it.
  g_object_set(preferences_.get(), "last-details-view-fixed-columns", TRUE, nullptr);
  g_object_set(preferences_.get(), "last-details-view-fixed-columns", FALSE, nullptr);
  dravik_view_set_zoom_level(DRAVIK_VIEW(second), DRAVIK_ZOOM_LEVEL_LARGE);
  run_until_idle(50);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0);
}

// Another program editing the preferences file, in place or by renaming a
// new one over it, reaches an open view within a second.
TEST_F(DetailsViewTest, OutsideEditsOfTheFileReachAnOpenView) {
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"a"}));
  // The store writes its file once something changed.
  g_object_set(preferences_.get(), "last-details-view-fixed-columns", TRUE, nullptr);
  // Set and set back, the option ends at its old value, yet the two changes make the store write
  // the file.
  g_object_set(preferences_.get(), "last-details-view-fixed-columns", FALSE, nullptr);
  const std::string rc = "home/.config/Dravik/dravikrc";
  ASSERT_TRUE(wait_for([&] { return g_file_test(path(rc).c_str(), G_FILE_TEST_EXISTS); }));
  // Gives writes that are still pending time to go out, so that none of them lands on top of the
  // first edit below.
  run_until_idle(300);
  // Both cases list only Owner as visible, yet Name is expected too: it stays shown without being
  // listed. In the second case only Owner has a place in the order, and Name follows it.
  struct Case {
    const char* entries;
    bool by_rename;
    std::vector<std::string> shown;
  } const cases[] = {
      {"LastDetailsViewVisibleColumns=DRAVIK_COLUMN_OWNER\n", false, {"Name", "Owner"}},
      {"LastDetailsViewColumnOrder=DRAVIK_COLUMN_OWNER\nLastDetailsViewVisibleColumns=DRAVIK_COLUMN_OWNER\n", true,
       {"Owner", "Name"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entries);
    // The edit replaces the whole file, so each case has to carry every entry it relies on; the
    // second one repeats the visible columns for that reason.
    std::string contents = "[Configuration]\n" + std::string(c.entries);
    // The two ways look different to a file monitor: a rename puts another file under the name,
    // while writing in place keeps the file and truncates it first, so a reader may briefly find
    // it empty.
    if (c.by_rename) {
      write_file(rc + ".new", contents);
      ASSERT_EQ(g_rename(path(rc + ".new").c_str(), path(rc).c_str()), 0);
    } else {
      FILE* file = fopen(path(rc).c_str(), "w");
      ASSERT_NE(file, nullptr);
      fputs(contents.c_str(), file);
      fclose(file);
    }
    // The deadline is one second in microseconds. The iteration does not block, so the clock is
    // checked even when no event arrives, and the loop ends as soon as the titles match.
    gint64 end = g_get_monotonic_time() + G_USEC_PER_SEC;
    while (shown_titles() != c.shown && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, FALSE);
    EXPECT_EQ(shown_titles(), c.shown);
    // The new column's width is written back: let the store write it
    // before the next edit, or its write would undo that edit.
    run_until_idle(500);
  }
}

TEST_F(DetailsViewTest, ColumnWidthsAreStoredAsTheyChange) {
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"a"}));
  GtkTreeViewColumn* size = column_titled("Size");
  // Only with fixed sizing does the column take exactly the width set next, rather than one worked
  // out from its contents.
  gtk_tree_view_column_set_sizing(size, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(size, 123);
  // The new width reaches the column when the tree view is laid out, and the model can follow only
  // after that.
  run_until_idle(50);
  EXPECT_EQ(gtk_tree_view_column_get_width(size), 123);
  EXPECT_EQ(dravik_column_model_get_column_width(column_model(), DRAVIK_COLUMN_SIZE), 123);
  gchar** entries = g_strsplit(preference("last-details-view-column-widths").c_str(), ",", -1);
  // The preference is one comma-separated list with ten entries, indexed by column number and not
  // by position on screen. The assertion guards the indexing below.
  ASSERT_EQ(g_strv_length(entries), 10u);
  EXPECT_STREQ(entries[DRAVIK_COLUMN_SIZE], "123");
  g_strfreev(entries);
}

// Turning fixed columns on fixes every column before the rows, off lets
// the rows go first; the toolkit complains of neither. A new view opens
// fixed at the stored widths (never below one pixel).
TEST_F(DetailsViewTest, FixedColumnsOnAndOff) {
  LogCapture log;
  // Entries go by column number: 210 at index 4 is Name, 68 at index 7 is Size, 69 at index 8 is
  // Type, 62 at index 1 is Date Modified, and the 0 at index 2 is Group. Both preferences are set
  // before the view exists, so this covers opening in fixed mode rather than switching to it.
  g_object_set(preferences_.get(), "last-details-view-column-widths", "61,62,0,64,210,66,67,68,69,70",
               "last-details-view-fixed-columns", TRUE, nullptr);
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"a", "b"}));
  auto* details = DRAVIK_DETAILS_VIEW(view_);
  EXPECT_TRUE(dravik_details_view_get_fixed_columns(details));
  EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(tree_view()));
  struct Width {
    const char* title;
    gint width;
  } const stored[] = {{"Name", 210}, {"Size", 68}, {"Type", 69}, {"Date Modified", 62}};
  for (const Width& w : stored) {
    SCOPED_TRACE(w.title);
    GtkTreeViewColumn* column = column_titled(w.title);
    EXPECT_EQ(gtk_tree_view_column_get_sizing(column), GTK_TREE_VIEW_COLUMN_FIXED);
    EXPECT_EQ(gtk_tree_view_column_get_fixed_width(column), w.width);
  }
  EXPECT_EQ(gtk_tree_view_column_get_fixed_width(column_titled("Group")), 1) << "a stored 0 is one pixel";

  g_object_set(preferences_.get(), "last-details-view-fixed-columns", FALSE, nullptr);
  EXPECT_FALSE(dravik_details_view_get_fixed_columns(details));
  EXPECT_FALSE(gtk_tree_view_get_fixed_height_mode(tree_view()));
  EXPECT_EQ(gtk_tree_view_column_get_sizing(column_titled("Size")), GTK_TREE_VIEW_COLUMN_GROW_ONLY);
  run_until_idle(50);

  // GTK accepts fixed height mode only while all columns have fixed sizing, and they are grow-only
  // at this point. The order of the switch thus matters, and a wrong one shows up in the log
  // counts below.
  g_object_set(preferences_.get(), "last-details-view-fixed-columns", TRUE, nullptr);
  EXPECT_TRUE(gtk_tree_view_get_fixed_height_mode(tree_view()));
  run_until_idle(50);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0);
}

TEST_F(DetailsViewTest, ZoomSetsTheFontAndKeepsTheCentreRow) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; i++) {
    char name[16];
    // Three padded digits make the name order equal the number order, so that file-020 comes
    // before file-100 and the row index matches the number.
    g_snprintf(name, sizeof name, "file-%03d", i);
    names.push_back(name);
  }
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder(names), 640, 300);
  auto* view = DRAVIK_VIEW(view_);
  GtkTreePath* target = gtk_tree_path_new_from_indices(150, -1);
  // Alignment is on with 0.5, which puts row 150 halfway down the view, far from both ends, so
  // that zooming has room to scroll either way.
  gtk_tree_view_scroll_to_cell(tree_view(), target, nullptr, TRUE, 0.5, 0.0);
  run_until_idle(50);
  // Returns the index of the row at the middle of the widget's allocation, or -1 if no row is
  // there. Results are compared with an earlier one taken the same way, not with 150.
  auto centre_row = [&] {
    GtkAllocation allocation;
    gtk_widget_get_allocation(GTK_WIDGET(tree_view()), &allocation);
    GtkTreePath* path = nullptr;
    gtk_tree_view_get_path_at_pos(tree_view(), allocation.width / 2, allocation.height / 2, &path, nullptr, nullptr,
                                  nullptr);
    gint row = path ? gtk_tree_path_get_indices(path)[0] : -1;
    if (path) gtk_tree_path_free(path);
    return row;
  };
  gint before = centre_row();
  // Proves that the scroll took place. At the top of the list, the centre row would have a small
  // index.
  ASSERT_GT(before, 100);
  struct Case {
    DravikZoomLevel level;
    gint points;
  } const cases[] = {{DRAVIK_ZOOM_LEVEL_NORMAL, 16}, {DRAVIK_ZOOM_LEVEL_SMALLEST, 10}, {DRAVIK_ZOOM_LEVEL_LARGEST, 22}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    dravik_view_set_zoom_level(view, c.level);
    run_until_idle(100);
    PangoFontDescription* font = ruk_widget_get_style(GTK_WIDGET(tree_view()))->font_desc;
    // Pango keeps sizes in points times PANGO_SCALE, which is 1024, so 16 points read as 16384.
    // The description belongs to the style and is not freed here.
    EXPECT_EQ(pango_font_description_get_size(font), c.points * PANGO_SCALE);
    // Row heights change with the zoom, so the centre may fall on a neighbouring row. Each level
    // is compared with the row from before the first zoom, so drift cannot add up unnoticed over
    // the three steps.
    EXPECT_NEAR(centre_row(), before, 1);
  }
  gtk_tree_path_free(target);
}

TEST_F(DetailsViewTest, HeaderClicksSortTheModel) {
  // The order expected below needs the file from make_folder to be larger than 1 byte and smaller
  // than 5000.
  make_file("dir/big", std::string(5000, 'x'));
  make_file("dir/small", "x");
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"medium-sized"}));
  gtk_tree_view_column_clicked(column_titled("Size"));
  // Starts at -1 so that a sort column that was never set cannot pass for Size. The direction is
  // checked through the row order: the first click sorts smallest first, the second on the same
  // header reverses it.
  gint column = -1;
  GtkSortType order = GTK_SORT_ASCENDING;
  gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(view_->model), &column, &order);
  EXPECT_EQ(column, DRAVIK_COLUMN_SIZE);
  EXPECT_EQ(rows(), (std::vector<std::string>{"small", "medium-sized", "big"}));
  gtk_tree_view_column_clicked(column_titled("Size"));
  EXPECT_EQ(rows(), (std::vector<std::string>{"big", "medium-sized", "small"}));
}

TEST_F(DetailsViewTest, AddsConfigureColumnsToTheViewMenu) {
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"a"}));
  auto ui_manager = adopt(gtk_ui_manager_new());
  // The window's menu that the view's entry goes into.
  auto group = adopt(gtk_action_group_new("window"));
  GtkAction* view_menu = gtk_action_new("view-menu", "_View", nullptr, nullptr);
  gtk_action_group_add_action(group.get(), view_menu);
  // The group holds its own reference to the action, so the one from creation is dropped.
  g_object_unref(view_menu);
  gtk_ui_manager_insert_action_group(ui_manager.get(), group.get(), 0);
  const char* path = "/main-menu/view-menu/placeholder-view-items-actions/setup-columns";
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(view_), ui_manager.get());
  // The UI manager merges changes in an idle handler; this forces the update now, so that the
  // lookup below finds the entry.
  gtk_ui_manager_ensure_update(ui_manager.get());
  GtkAction* setup = gtk_ui_manager_get_action(ui_manager.get(), path);
  ASSERT_NE(setup, nullptr);
  EXPECT_STREQ(gtk_action_get_label(setup), "Configure _Columns...");
  EXPECT_STREQ(gtk_action_get_tooltip(setup), "Configure the columns in the detailed list view");
  // A null manager makes the view take its entry out again. The update that follows is needed
  // before the widget can be seen to be gone.
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(view_), nullptr);
  gtk_ui_manager_ensure_update(ui_manager.get());
  EXPECT_EQ(gtk_ui_manager_get_widget(ui_manager.get(), path), nullptr);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view_));
  EXPECT_STREQ(atk_object_get_name(accessible), "Details view");
  EXPECT_STREQ(atk_object_get_description(accessible), "Detailed directory listing");
}

// A middle click on a folder opens it in a new window in single-click
// mode, at once; in double-click mode only a double click does, once. A
// file gets "open".
TEST_F(DetailsViewTest, MiddleClicksOpenByClickMode) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"folder/", "file.txt"}));
  OpenActions open(view_);
  struct Case {
    const char* name;
    gboolean single_click;
    bool double_press;
    const char* row;
    std::vector<std::string> expected;
  } const cases[] = {
      {"single-click mode, a click", TRUE, false, "folder", {"open-in-new-window"}},
      {"single-click mode, a double click: each single press", TRUE, true, "folder",
       {"open-in-new-window", "open-in-new-window"}},
      {"double-click mode, a click", FALSE, false, "folder", {}},
      {"double-click mode, a double click", FALSE, true, "folder", {"open-in-new-window"}},
      {"double-click mode, a file", FALSE, true, "file.txt", {"open"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_object_set(preferences_.get(), "misc-single-click", c.single_click, nullptr);
    // No file has this name, so the pattern matches nothing and clears the selection left by the
    // case before.
    dravik_standard_view_select_by_pattern(view_, "none");
    // Long enough that the next press does not join the previous case's press into a double click.
    run_until_idle(600);
    open.activated.clear();
    GdkRectangle cell = cell_of(c.row);
    if (c.double_press) double_click(bin(), cell.x, cell.y, 2);
    else click(bin(), cell.x, cell.y, 2);
    run_until_idle(50);
    EXPECT_EQ(open.activated, c.expected);
    // The pressed row ends up selected in every case, also where nothing is opened.
    EXPECT_EQ(selected(), std::vector<std::string>{c.row});
  }
  // Nothing under the pointer: nothing happens, nothing stays selected.
  run_until_idle(600);
  open.activated.clear();
  // Two rows end well above y 400, so this lands on empty space. The last case left file.txt
  // selected, so an empty selection shows that the click cleared it.
  click(bin(), 30, 400, 2);
  run_until_idle(50);
  EXPECT_TRUE(open.activated.empty());
  EXPECT_TRUE(selected().empty());
}

TEST_F(DetailsViewTest, ContextMenusByMouseAndKeys) {
  if (!have_xtest()) GTEST_SKIP() << "no XTest";
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"a", "b", "c"}));
  auto ui_manager = adopt(gtk_ui_manager_new());
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(view_), ui_manager.get());
  gtk_ui_manager_ensure_update(ui_manager.get());
  GtkWidget* file_menu = gtk_ui_manager_get_widget(ui_manager.get(), "/file-context-menu");
  GtkWidget* folder_menu = gtk_ui_manager_get_widget(ui_manager.get(), "/folder-context-menu");
  ASSERT_TRUE(GTK_IS_MENU(file_menu));
  ASSERT_TRUE(GTK_IS_MENU(folder_menu));
  // Shorter than the wait of 300 after each input below, so that a menu held back by this delay
  // still appears in time to be counted, whatever the desktop's own setting.
  g_object_set(gtk_widget_get_settings(child()), "gtk-menu-popup-delay", 100, nullptr);
  // The last two numbers say how often each menu must be mapped: the file menu when something is
  // selected, the folder menu when nothing is. List the names in after alphabetically, since the
  // selection is sorted before it is compared.
  struct Case {
    const char* name;
    std::vector<std::string> before;
    const char* row;  // right click on it; nullptr: a key
    bool control;
    guint key;
    GdkModifierType mods;
    std::vector<std::string> after;
    int file_maps, folder_maps;
  } const cases[] = {
      {"right click on an unselected row", {"a"}, "b", false, 0, GdkModifierType(0), {"b"}, 1, 0},
      {"with Control it joins the selection", {"a"}, "c", true, 0, GdkModifierType(0), {"a", "c"}, 1, 0},
      {"on a selected row the selection stays", {"a", "b"}, "b", false, 0, GdkModifierType(0), {"a", "b"}, 1, 0},
      {"Shift+F10", {"a"}, nullptr, false, GDK_F10, GDK_SHIFT_MASK, {"a"}, 1, 0},
      {"Menu", {"b"}, nullptr, false, GDK_Menu, GdkModifierType(0), {"b"}, 1, 0},
      {"Menu with nothing selected", {}, nullptr, false, GDK_Menu, GdkModifierType(0), {}, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dravik_standard_view_select_by_pattern(view_, "none");
    for (const auto& name : c.before) {
      GtkTreePath* path = path_of(name);
      gtk_tree_selection_select_path(gtk_tree_view_get_selection(tree_view()), path);
      gtk_tree_path_free(path);
    }
    run_until_idle(20);
    // New watches for each case start their counts at zero, and they must be in place before the
    // input is sent.
    MenuWatch file_watch(file_menu), folder_watch(folder_menu);
    if (c.row) {
      GdkRectangle cell = cell_of(c.row);
      // Control has to be down during the whole click and is released straight after, or it would
      // affect the following cases.
      if (c.control) key_down(GDK_Control_L);
      click(bin(), cell.x, cell.y, 3);
      if (c.control) key_up(GDK_Control_L);
    } else {
      // Key presses go to the focused widget, so the child of the view needs the focus first.
      gtk_widget_grab_focus(child());
      press_key(child(), c.key, c.mods);
    }
    run_until_idle(300);
    EXPECT_EQ(file_watch.maps, c.file_maps);
    EXPECT_EQ(folder_watch.maps, c.folder_maps);
    std::vector<std::string> now = selected();
    std::sort(now.begin(), now.end());
    EXPECT_EQ(now, c.after);
  }
}

TEST_F(DetailsViewTest, TypeAheadSearchesNamesAlsoAfterAFolderChange) {
  show_view(DRAVIK_TYPE_DETAILS_VIEW, make_folder({"alpha", "beta"}));
  EXPECT_EQ(gtk_tree_view_get_search_column(tree_view()), DRAVIK_COLUMN_NAME);
  // Moved off the name column on purpose: the check after the folder change then shows that the
  // view set it back, not merely that it was never touched.
  gtk_tree_view_set_search_column(tree_view(), DRAVIK_COLUMN_SIZE);
  std::string other = make_folder({"gamma"}, "other");
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(view_), file_for(other).get());
  run_until_idle(50);
  EXPECT_EQ(gtk_tree_view_get_search_column(tree_view()), DRAVIK_COLUMN_NAME);
  EXPECT_TRUE(gtk_tree_view_get_enable_search(tree_view()));
}

}  // namespace
}  // namespace kal::test

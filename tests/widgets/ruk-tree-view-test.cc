// Tree view with single-click mode, driven with real pointer input.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"
#include "widgets/ruk-tree-view.h"

namespace {

// Shows a five-row list in a real window and drives it with synthetic pointer and key input, so
// that the view's own event handlers do the work. Row numbers are turned into bin-window
// coordinates for the input helpers; the outcome is read from the selection and from activated_,
// which a signal handler fills. Hover selection depends on a timeout that fires only while the
// main loop runs, so those tests wait in run_until_idle for less or more than the set time. Each
// test starts in normal mode with the view focused.
class TreeView : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    // Tall enough to leave empty space under the five rows, which one test clicks on, and small
    // enough that the point 600,600 lies outside.
    gtk_window_set_default_size(GTK_WINDOW(window_), 300, 300);
    GtkWidget* box = gtk_vbox_new(FALSE, 0);
    // Gives the focus somewhere to go when a test needs the view without it.
    entry_ = gtk_entry_new();
    gtk_box_pack_start(GTK_BOX(box), entry_, FALSE, FALSE, 0);
    GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
    for (const char* name : {"alpha", "beta", "gamma", "delta", "epsilon"})
      gtk_list_store_insert_with_values(store, nullptr, -1, 0, name, -1);
    view_ = ruk_tree_view_new();
    gtk_tree_view_set_model(GTK_TREE_VIEW(view_), GTK_TREE_MODEL(store));
    // The view holds its own reference to the model, so the store now lives as long as the view
    // needs it.
    g_object_unref(store);
    column_ = gtk_tree_view_column_new_with_attributes("Name", gtk_cell_renderer_text_new(), "text", 0, nullptr);
    gtk_tree_view_append_column(GTK_TREE_VIEW(view_), column_);
    gtk_box_pack_start(GTK_BOX(box), view_, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(window_), box);
    selection_ = gtk_tree_view_get_selection(GTK_TREE_VIEW(view_));
    // The handler gets the address of activated_, which stays valid because TearDown destroys the
    // window before the fixture goes. The unary plus turns the lambda into the plain function
    // pointer that G_CALLBACK casts.
    g_signal_connect(view_, "row-activated",
                     G_CALLBACK(+[](GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
                       // The list is flat, so the first index of the path is the row number.
                       static_cast<std::vector<int>*>(data)->push_back(gtk_tree_path_get_indices(path)[0]);
                     }),
                     &activated_);
    kal::test::show_and_focus(window_);
    gtk_widget_grab_focus(view_);
    kal::test::run_until_idle(20);
  }
  void TearDown() override {
    // A synthetic key press is held by the X server, not by the window. If a test ended early,
    // Control would otherwise stay down for the next one.
    kal::test::key_up(GDK_Control_L);
    // Null if SetUp skipped or the test destroyed the window itself.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    kal::test::run_until_idle();
  }

  // The window that holds the rows without the column headers; cell areas use its coordinates.
  GdkWindow* bin() { return gtk_tree_view_get_bin_window(GTK_TREE_VIEW(view_)); }

  // The centre of a row in bin-window coordinates.
  void row_point(int row, int* x, int* y) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    // The area is known only once the view is shown and laid out, which SetUp waits for.
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(view_), path, column_, &area);
    gtk_tree_path_free(path);
    *x = area.x + 20;
    *y = area.y + area.height / 2;
  }
  bool click_row(int row) {
    int x, y;
    row_point(row, &x, &y);
    return kal::test::click(bin(), x, y);
  }
  bool hover_row(int row) {
    int x, y;
    row_point(row, &x, &y);
    return kal::test::move_pointer(bin(), x, y);
  }
  // Sets the selection directly, without pointer events. More than one row needs
  // GTK_SELECTION_MULTIPLE to be set first.
  void select_rows(std::initializer_list<int> rows) {
    gtk_tree_selection_unselect_all(selection_);
    for (int row : rows) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
      gtk_tree_selection_select_path(selection_, path);
      gtk_tree_path_free(path);
    }
  }
  std::vector<int> selected() {
    std::vector<int> rows;
    // The rows come in tree order, not in the order they were selected, so results can be compared
    // with ascending lists. Both the list and its paths belong to the caller.
    GList* list = gtk_tree_selection_get_selected_rows(selection_, nullptr);
    for (GList* node = list; node; node = node->next) {
      rows.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(node->data))[0]);
      gtk_tree_path_free(static_cast<GtkTreePath*>(node->data));
    }
    g_list_free(list);
    return rows;
  }

  GtkWidget* window_ = nullptr;
  GtkWidget* entry_ = nullptr;
  GtkWidget* view_ = nullptr;
  GtkTreeViewColumn* column_ = nullptr;
  GtkTreeSelection* selection_ = nullptr;
  std::vector<int> activated_;
};

TEST_F(TreeView, SingleClickActivatesOnceAlsoOnDoubleClick) {
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  ASSERT_TRUE(click_row(1));
  EXPECT_EQ(activated_, std::vector<int>{1});

  activated_.clear();
  int x, y;
  row_point(3, &x, &y);
  ASSERT_TRUE(kal::test::double_click(bin(), x, y));
  // A double click holds two full clicks, so activating on each of them would give {3, 3}.
  EXPECT_EQ(activated_, std::vector<int>{3});

  // A click with Control held selects and does not activate.
  activated_.clear();
  kal::test::key_down(GDK_Control_L);
  click_row(0);
  kal::test::key_up(GDK_Control_L);
  EXPECT_TRUE(activated_.empty());
}

TEST_F(TreeView, NormalModeActivatesOnDoubleClickOnly) {
  ASSERT_TRUE(click_row(2));
  EXPECT_TRUE(activated_.empty());
  // In normal mode the single click still selects the row; it just does not activate it.
  EXPECT_EQ(selected(), std::vector<int>{2});
  int x, y;
  row_point(2, &x, &y);
  kal::test::double_click(bin(), x, y);
  EXPECT_EQ(activated_, std::vector<int>{2});
}

TEST_F(TreeView, DragInSingleClickModeActivatesNothing) {
  static const GtkTargetEntry targets[] = {{const_cast<gchar*>("text/plain"), 0, 0}};
  // Makes the view a drag source, so that moving with the button down starts a drag and is not
  // taken as a slow click.
  gtk_tree_view_enable_model_drag_source(GTK_TREE_VIEW(view_), GDK_BUTTON1_MASK, targets, 1, GDK_ACTION_COPY);
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  int x, y;
  row_point(0, &x, &y);
  kal::test::move_pointer(bin(), x, y);
  kal::test::press_button(1);
  // Moves in steps of 4 and 8 pixels up to 24 across and 48 down, so the view sees several motions
  // and the drag threshold is passed.
  for (int step = 1; step <= 6; ++step) kal::test::move_pointer(bin(), x + step * 4, y + step * 8);
  int x3, y3;
  row_point(3, &x3, &y3);
  kal::test::move_pointer(bin(), x3, y3);
  kal::test::release_button(1);
  kal::test::run_until_idle(50);
  EXPECT_TRUE(activated_.empty());
}

TEST_F(TreeView, PressKeepsMultipleSelectionForDrag) {
  gtk_tree_selection_set_mode(selection_, GTK_SELECTION_MULTIPLE);
  select_rows({1, 2, 3});
  int x, y;
  row_point(2, &x, &y);
  kal::test::move_pointer(bin(), x, y);
  kal::test::press_button(1);
  // The press must leave all three rows selected, or a drag could never carry more than one. The
  // selection shrinks to the clicked row only on release, when it is clear that no drag took
  // place.
  EXPECT_EQ(selected(), (std::vector<int>{1, 2, 3}));
  kal::test::release_button(1);
  EXPECT_EQ(selected(), std::vector<int>{2});
  // A plain press on an unselected row selects only it.
  select_rows({0, 1});
  click_row(4);
  EXPECT_EQ(selected(), std::vector<int>{4});
}

TEST_F(TreeView, ClickOnEmptySpaceClearsSelection) {
  gtk_tree_selection_set_mode(selection_, GTK_SELECTION_MULTIPLE);
  int x, y;
  row_point(4, &x, &y);
  // 60 pixels below the middle of the last row, which is past its lower edge and still inside the
  // view.
  int empty_y = y + 60;
  select_rows({0, 3});
  kal::test::key_down(GDK_Control_L);
  kal::test::click(bin(), x, empty_y);
  kal::test::key_up(GDK_Control_L);
  // With Control held, a click on empty space leaves the selection alone; the same click without
  // it clears the rows.
  EXPECT_EQ(selected(), (std::vector<int>{0, 3}));
  kal::test::click(bin(), x, empty_y);
  EXPECT_TRUE(selected().empty());
}

TEST_F(TreeView, HoverSelectionFollowsPointerAfterTimeout) {
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  ruk_tree_view_set_single_click_timeout(RUK_TREE_VIEW(view_), 500);
  gtk_tree_selection_set_mode(selection_, GTK_SELECTION_MULTIPLE);
  gtk_tree_selection_unselect_all(selection_);

  // The hand cursor shows over rows.
  hover_row(1);
  EXPECT_NE(gdk_window_get_cursor(bin()), nullptr);
  kal::test::run_until_idle(200);
  EXPECT_TRUE(selected().empty());  // not before the timeout
  // 200 + 450 = 650 passes the 500 of the timeout, while the check after 200 came well before it.
  kal::test::run_until_idle(450);
  EXPECT_EQ(selected(), std::vector<int>{1});

  // Moving on selects the next row alone.
  hover_row(3);
  kal::test::run_until_idle(650);
  EXPECT_EQ(selected(), std::vector<int>{3});

  // With Control held at the last motion the row is added.
  kal::test::key_down(GDK_Control_L);
  hover_row(0);
  kal::test::run_until_idle(650);
  kal::test::key_up(GDK_Control_L);
  // Row 0 was added last but is listed first, as selected() follows the tree order.
  EXPECT_EQ(selected(), (std::vector<int>{0, 3}));
  EXPECT_TRUE(activated_.empty());
}

TEST_F(TreeView, HoverSelectionNeedsFocus) {
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  ruk_tree_view_set_single_click_timeout(RUK_TREE_VIEW(view_), 300);
  // The pointer will rest on a row for longer than the timeout, so the missing focus is the only
  // thing that can prevent the selection.
  gtk_widget_grab_focus(entry_);
  gtk_tree_selection_unselect_all(selection_);
  hover_row(2);
  kal::test::run_until_idle(500);
  EXPECT_TRUE(selected().empty());
}

TEST_F(TreeView, LeavingCancelsPendingSelection) {
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  ruk_tree_view_set_single_click_timeout(RUK_TREE_VIEW(view_), 300);
  gtk_tree_selection_unselect_all(selection_);
  hover_row(2);
  EXPECT_NE(gdk_window_get_cursor(bin()), nullptr);
  // Out of the window altogether.
  kal::test::move_pointer(gtk_widget_get_window(window_), 600, 600);
  // The hand cursor goes at once on leaving; the wait after it, longer than the 300 timeout, shows
  // that the pending selection was dropped too.
  EXPECT_EQ(gdk_window_get_cursor(bin()), nullptr);
  kal::test::run_until_idle(500);
  EXPECT_TRUE(selected().empty());
}

TEST_F(TreeView, KeyboardNavigationCancelsPendingSelection) {
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  ruk_tree_view_set_single_click_timeout(RUK_TREE_VIEW(view_), 300);
  gtk_tree_selection_set_mode(selection_, GTK_SELECTION_MULTIPLE);
  GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
  // Puts the keyboard cursor on row 0, so that Down leads to row 1.
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view_), first, nullptr, FALSE);
  gtk_tree_path_free(first);
  hover_row(3);
  ASSERT_TRUE(kal::test::press_key(view_, GDK_Down));
  EXPECT_EQ(gdk_window_get_cursor(bin()), nullptr);
  kal::test::run_until_idle(500);
  // Had the hover timeout still fired, row 3 would be selected in place of row 1.
  EXPECT_EQ(selected(), std::vector<int>{1});
}

TEST_F(TreeView, DestroyWhileHovering) {
  ruk_tree_view_set_single_click(RUK_TREE_VIEW(view_), TRUE);
  ruk_tree_view_set_single_click_timeout(RUK_TREE_VIEW(view_), 100);
  hover_row(1);
  gtk_widget_destroy(window_);
  // Keeps TearDown from destroying the window a second time. The test has no checks of its own: it
  // passes if the wait beyond the 100 timeout runs without a callback reaching the destroyed view.
  window_ = nullptr;
  // The pending timeout went with the view.
  kal::test::run_until_idle(250);
}

TEST_F(TreeView, PropertiesAndChecks) {
  auto* view = RUK_TREE_VIEW(view_);
  int notified = 0;
  // Connected without a property name, so a change of any property counts. Two setters must give
  // exactly two notifications, and setting the same values again must give none.
  g_signal_connect(view, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer n) { ++*static_cast<int*>(n); }),
                   &notified);
  ruk_tree_view_set_single_click(view, TRUE);
  ruk_tree_view_set_single_click_timeout(view, 250);
  EXPECT_EQ(notified, 2);
  ruk_tree_view_set_single_click(view, TRUE);
  ruk_tree_view_set_single_click_timeout(view, 250);
  EXPECT_EQ(notified, 2);
  EXPECT_TRUE(ruk_tree_view_get_single_click(view));
  EXPECT_EQ(ruk_tree_view_get_single_click_timeout(view), 250u);

  kal::test::LogCapture log;
  // A null view is logged as critical and answered with FALSE or 0.
  EXPECT_FALSE(ruk_tree_view_get_single_click(nullptr));
  EXPECT_EQ(ruk_tree_view_get_single_click_timeout(nullptr), 0u);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_tree_view_get_single_click: assertion 'RUK_IS_TREE_VIEW (tree_view)'"));
  kal::test::call_with_unknown_property_id(view, "single-click", 77, true);
  // The warning about an unknown property id carries the name of the source file that raised it,
  // and that is what gets matched.
  EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, "widgets/ruk-tree-view.cc")) << log.dump();
}

}  // namespace

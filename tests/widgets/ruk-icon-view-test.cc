// The icon view: layout, hit testing, selection, rubber band, keyboard,
// type-ahead search, editing, activation and drag and drop, driven with
// real pointer input on the test X server.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"
#include "widgets/ruk-icon-view.h"

namespace {

// The caller owns the one reference returned here. Fixture tests park it in store_, which TearDown
// releases, while the others drop it themselves.
GtkListStore* make_store(const std::vector<std::string>& names) {
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  // The first -1 appends the row. Giving the text along with the insertion means the row already
  // has it when "row-inserted" goes out, so a view never sees an empty row first.
  for (const auto& name : names) gtk_list_store_insert_with_values(store, nullptr, -1, 0, name.c_str(), -1);
  return store;
}

std::vector<std::string> numbered(int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; i++) names.push_back("item " + std::to_string(i));
  return names;
}

// Turns "no cursor" into -1, so tests can compare plain numbers. The path is this function's to
// free, and the index is read out before that happens.
int cursor_index(RukIconView* view) {
  GtkTreePath* path = nullptr;
  ruk_icon_view_get_cursor(view, &path, nullptr);
  if (path == nullptr) return -1;
  int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

// Rows come back in the order the view lists them, and the tests compare whole vectors, so that
// order is part of what they check. An empty selection gives an empty vector.
std::vector<int> selected(RukIconView* view) {
  std::vector<int> out;
  GList* list = ruk_icon_view_get_selected_items(view);
  // Models here are flat lists, so a path has a single index, and that index is the row number.
  for (GList* l = list; l; l = l->next) out.push_back(gtk_tree_path_get_indices(static_cast<GtkTreePath*>(l->data))[0]);
  g_list_free_full(list, GDestroyNotify(gtk_tree_path_free));
  return out;
}

// Leaves the rest to the selection mode: in multiple mode a second call adds to the selection, in
// single mode it replaces it.
void select_index(RukIconView* view, int index) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(index, -1);
  ruk_icon_view_select_path(view, path);
  gtk_tree_path_free(path);
}

// Items are stored in model order, so the row number is the index. An index out of range throws
// from at() instead of reading past the end. The pointer belongs to the view and must not be used
// after its row is removed.
RukIconViewItem* item_at(RukIconView* view, int index) {
  return view->priv->items.at(index);
}

// Drives one view through three stages: SetUp creates it with its signal counters, the test packs
// cells and sets properties, and show() gives it a model, a parent and a size. Up to show() the
// view is in no window, which is why tests that only look at properties never call it.
class IconView : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip leaves SetUp at this point with the pointers still null, but TearDown runs all the
    // same, hence its null checks.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The corner of the screen leaves the most room for the window, so that real pointer positions
    // inside it stay on the screen.
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    view_widget_ = ruk_icon_view_new();
    view_ = RUK_ICON_VIEW(view_widget_);
    // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. It
    // works only while the lambda captures nothing, so the counter travels as user data.
    g_signal_connect(view_, "selection-changed",
                     G_CALLBACK(+[](RukIconView*, gpointer data) { ++*static_cast<int*>(data); }), &selection_changes_);
    // Records the row of each activation in order, so a test sees both how many there were and
    // which rows. The path belongs to the emission and is not freed here.
    g_signal_connect(view_, "item-activated", G_CALLBACK(+[](RukIconView*, GtkTreePath* path, gpointer data) {
                       static_cast<std::vector<int>*>(data)->push_back(gtk_tree_path_get_indices(path)[0]);
                     }),
                     &activated_);
  }
  // The window goes first and takes the view with it; only then is the fixture's reference to the
  // model dropped. The final idle run lets leftover work finish before the next test starts.
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    if (store_ != nullptr) g_object_unref(store_);
    kal::test::run_until_idle();
  }

  // A 100x40 cell per item, as the layout examples assume.
  GtkCellRenderer* pack_fixed_cell() {
    // A new renderer has a floating reference, which packing takes over, so tests use the returned
    // pointer without releasing it.
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    // With a fixed size the text has no influence on the geometry. That makes exact pixel checks
    // possible, and it is also why renaming a row needs no new layout.
    gtk_cell_renderer_set_fixed_size(cell, 100, 40);
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), cell, FALSE);
    gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(view_), cell, "text", 0);
    return cell;
  }

  // Call it once per test, after packing cells, and not after filling store_ by hand, because
  // store_ is overwritten. When it returns, the view is mapped, focused and laid out, so item
  // positions can be read straight away.
  void show(const std::vector<std::string>& names, int width = 500, int height = 300, bool scrolled = false) {
    store_ = make_store(names);
    ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store_));
    if (scrolled) {
      scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
      // With a scrolled window the size is requested for the scroller and the content may grow
      // beyond it. Without one the request goes to the view itself.
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
      gtk_container_add(GTK_CONTAINER(scroller_), view_widget_);
      gtk_widget_set_size_request(scroller_, width, height);
      gtk_container_add(GTK_CONTAINER(window_), scroller_);
    } else {
      gtk_widget_set_size_request(view_widget_, width, height);
      gtk_container_add(GTK_CONTAINER(window_), view_widget_);
    }
    kal::test::show_and_focus(window_);
    // Key tests need the focus on the view, and this works only once the view is inside a window.
    gtk_widget_grab_focus(view_widget_);
    // Laying out directly gives valid positions without waiting for the layout timer. The idle run
    // after it handles the pending exposes and resizes.
    ruk_icon_view_layout(view_);
    kal::test::run_until_idle(150);
  }

  // Centre of an item in item-window coordinates.
  void centre(int index, int* x, int* y) {
    // Item positions refer to the whole content and do not change with scrolling, because the item
    // window itself moves. An item at x 19 with width 100 has its centre at 69.
    RukIconViewItem* item = item_at(view_, index);
    *x = item->x + item->width / 2;
    *y = item->y + item->height / 2;
  }
  // Sends real pointer input, so the item must be in view and the test must have checked for XTest
  // first.
  bool click_item(int index) {
    int x, y;
    centre(index, &x, &y);
    return kal::test::click(view_->priv->bin_window, x, y);
  }

  // Null means there is nothing to destroy. A test that destroys the window itself has to set this
  // back to null.
  GtkWidget* window_ = nullptr;
  GtkWidget* scroller_ = nullptr;
  GtkWidget* view_widget_ = nullptr;
  RukIconView* view_ = nullptr;
  // The fixture's own reference to the model, separate from what the view holds. It stays null in
  // tests that build a local store.
  GtkListStore* store_ = nullptr;
  // Counts from the start of the test. Tests set it to zero before the step they measure, so that
  // earlier selections do not count.
  int selection_changes_ = 0;
  std::vector<int> activated_;
};

TEST_F(IconView, NewViewReportsTheDefaults) {
  EXPECT_EQ(ruk_icon_view_get_selection_mode(view_), GTK_SELECTION_SINGLE);
  EXPECT_EQ(ruk_icon_view_get_layout_mode(view_), RUK_ICON_VIEW_LAYOUT_ROWS);
  EXPECT_EQ(ruk_icon_view_get_orientation(view_), GTK_ORIENTATION_VERTICAL);
  // With -1 the number of columns follows from the available width; a positive value is used as
  // given.
  EXPECT_EQ(ruk_icon_view_get_columns(view_), -1);
  EXPECT_EQ(ruk_icon_view_get_item_width(view_), -1);
  EXPECT_EQ(ruk_icon_view_get_spacing(view_), 0);
  EXPECT_EQ(ruk_icon_view_get_row_spacing(view_), 6);
  EXPECT_EQ(ruk_icon_view_get_column_spacing(view_), 6);
  EXPECT_EQ(ruk_icon_view_get_margin(view_), 6);
  EXPECT_EQ(ruk_icon_view_get_single_click_timeout(view_), 0u);
  EXPECT_TRUE(ruk_icon_view_get_enable_search(view_));
  EXPECT_EQ(ruk_icon_view_get_search_column(view_), -1);
  EXPECT_FALSE(ruk_icon_view_get_reorderable(view_));

  // The eighteen properties in the order of their identifiers.
  guint n = 0;
  // The list includes properties inherited from the parent classes, so the loop keeps those whose
  // owner is this type. Only the array is freed, as the specs belong to the class.
  GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(view_), &n);
  std::vector<std::string> own;
  for (guint i = 0; i < n; i++)
    if (specs[i]->owner_type == RUK_TYPE_ICON_VIEW) own.push_back(specs[i]->name);
  g_free(specs);
  std::vector<std::string> expected = {"pixbuf-column", "text-column", "markup-column", "selection-mode",
                                       "layout-mode", "orientation", "model", "columns", "item-width", "spacing",
                                       "row-spacing", "column-spacing", "margin", "reorderable", "single-click",
                                       "single-click-timeout", "enable-search", "search-column"};
  // Sorting both sides makes this a comparison of names alone. A missing, extra or renamed
  // property fails it, a different order does not.
  std::sort(own.begin(), own.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(own, expected);

  // "select-cursor-item" has a handler but no key.
  EXPECT_NE(g_signal_lookup("select-cursor-item", RUK_TYPE_ICON_VIEW), 0u);
  guchar alpha = 0;
  // The variable must be a guchar like the style property, since the value is written through the
  // pointer. 64 of 255 is about a quarter opaque.
  gtk_widget_style_get(view_widget_, "selection-box-alpha", &alpha, NULL);
  EXPECT_EQ(alpha, 64);
}

TEST_F(IconView, UnchangedSetterNotifiesNothing) {
  int notified = 0;
  g_signal_connect(view_, "notify::columns", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }),
                   &notified);
  // -1 is already the value, so the call must return before it notifies or schedules anything. An
  // id of 0 says that no layout is pending.
  ruk_icon_view_set_columns(view_, -1);
  EXPECT_EQ(notified, 0);
  EXPECT_EQ(view_->priv->layout_timer.id(), 0u);
  ruk_icon_view_set_columns(view_, 3);
  EXPECT_EQ(notified, 1);
}

TEST_F(IconView, WrongColumnTypesAndModelsAreRefused) {
  GtkListStore* store = gtk_list_store_new(2, G_TYPE_INT, G_TYPE_STRING);
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store));
  // The capture has to exist before the refused calls, since it is what the checks for their
  // critical messages read.
  kal::test::LogCapture log;
  // Column 0 holds integers. The setter must refuse it and leave the property at -1, not keep a
  // column it cannot draw as text.
  ruk_icon_view_set_text_column(view_, 0);
  EXPECT_EQ(ruk_icon_view_get_text_column(view_), -1);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_icon_view_set_text_column: assertion 'column_type == G_TYPE_STRING' failed"));

  GtkTreeStore* tree = gtk_tree_store_new(1, G_TYPE_STRING);
  // A tree store does not have the list-only flag. The view must turn it down before letting go of
  // the current model, so the list store is still in place afterwards.
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(tree));
  EXPECT_EQ(ruk_icon_view_get_model(view_), GTK_TREE_MODEL(store));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "gtk_tree_model_get_flags (model) & GTK_TREE_MODEL_LIST_ONLY"));
  g_object_unref(tree);
  g_object_unref(store);
}

TEST_F(IconView, SearchColumnIsTheFirstTextColumn) {
  GtkListStore* store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store));
  // Setting the model chose this column: column 0 holds pixbufs, so the first string column is 1.
  EXPECT_EQ(ruk_icon_view_get_search_column(view_), 1);
  g_object_unref(store);
}

TEST_F(IconView, BuiltInTextCellFollowsTheColumns) {
  GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store));
  ruk_icon_view_set_text_column(view_, 0);
  // Setting a text column creates a cell without the test packing one. It is packed at the end.
  ASSERT_EQ(view_->priv->cell_list.size(), 1u);
  EXPECT_TRUE(view_->priv->cell_list[0]->pack_end);
  EXPECT_STREQ(view_->priv->cell_list[0]->attributes[0].name, "text");
  // Markup takes over the same cell instead of adding a second one. With both columns set, text 0
  // and markup 1, the cell is bound to "markup".
  ruk_icon_view_set_markup_column(view_, 1);
  ASSERT_EQ(view_->priv->cell_list.size(), 1u);
  EXPECT_STREQ(view_->priv->cell_list[0]->attributes[0].name, "markup");
  ruk_icon_view_set_text_column(view_, -1);
  // The built-in cell goes away only when both columns are -1; as long as either is set there is
  // something for it to show.
  ruk_icon_view_set_markup_column(view_, -1);
  EXPECT_EQ(view_->priv->cell_list.size(), 0u);

  // Reordering renumbers the positions.
  GtkCellRenderer* a = gtk_cell_renderer_text_new();
  GtkCellRenderer* b = gtk_cell_renderer_pixbuf_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), a, FALSE);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), b, FALSE);
  // Before this call a is at 0 and b at 1. The positions must be renumbered along with the list,
  // because they index each item's array of cell boxes.
  gtk_cell_layout_reorder(GTK_CELL_LAYOUT(view_), b, 0);
  EXPECT_EQ(ruk_icon_view_cell_info_for_renderer(view_, b)->position, 0);
  EXPECT_EQ(ruk_icon_view_cell_info_for_renderer(view_, a)->position, 1);
  g_object_unref(store);
}

TEST_F(IconView, RowsModeSharesTheFreeWidthEvenly) {
  pack_fixed_cell();
  show(numbered(4));
  // All the pixel values below include a focus border of 1 on each side of an item, so the test
  // stops here if the style says otherwise.
  ASSERT_EQ(ruk_icon_view_focus_width(view_), 1);
  // Four items with borders take 4 x 102 = 408 of the 500 pixels. The other 92 are split into five
  // gaps of 18, so the first item starts at 18 + 1 = 19 and the next ones follow at steps of 102 +
  // 18 = 120.
  const int xs[] = {19, 139, 259, 379};
  for (int i = 0; i < 4; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(item_at(view_, i)->x, xs[i]);
    EXPECT_EQ(item_at(view_, i)->y, 19);
    EXPECT_EQ(item_at(view_, i)->width, 100);
  }
  // Five gaps of 18 and 408 of items make 498; the two pixels lost in the division stay unused.
  EXPECT_EQ(view_->priv->width, 498);
  // From top to bottom: margin, border, cell, border, row spacing, margin. The spacing of 6 is
  // counted after the last row too, which gives 84.
  EXPECT_EQ(view_->priv->height, 18 + 1 + 40 + 1 + 6 + 18);
}

TEST_F(IconView, AShortRowTakesTheFirstCellsOfAFullGrid) {
  // Two items in the width of four: the cells of a full row, not the pane
  // shared between two.
  pack_fixed_cell();
  show(numbered(2));
  EXPECT_EQ(item_at(view_, 0)->x, 19);
  // One step of 120 after the first item, as in a full row. Sharing the width between two items
  // would give gaps of (500 - 204) / 3 = 98 and put the first one at 99.
  EXPECT_EQ(item_at(view_, 1)->x, 139);
  EXPECT_EQ(item_at(view_, 0)->y, 19);
  EXPECT_EQ(view_->priv->height, 18 + 1 + 40 + 1 + 6 + 18);
}

TEST_F(IconView, RowsArrivingAboveKeepTheScrollRangeAndTheDrawnOffsetInStep) {
  pack_fixed_cell();
  show(numbered(40), 500, 200, true);
  GtkAdjustment* v = view_->priv->vadjustment.get();
  // Scrolling moves the item window up inside the view, so its negated y position is the offset
  // actually drawn, measured independently of the adjustment.
  auto drawn_offset = [&] {
    gint bx, by;
    gdk_window_get_position(view_->priv->bin_window, &bx, &by);
    return -by;
  };
  // At the top, rows inserted above are shown, as in a fresh fill.
  for (int i = 0; i < 8; i++) gtk_list_store_insert_with_values(store_, nullptr, 0, 0, "new", -1);
  kal::test::run_until_idle(150);
  EXPECT_EQ(ruk_adjustment_get_value(v), 0.0);
  EXPECT_EQ(drawn_offset(), 0);
  // Scrolled down, the first visible row keeps its place, through the
  // adjustment, so that the scrollbar says where the content is drawn.
  gtk_adjustment_set_value(v, 200);
  kal::test::run_until_idle(150);
  RukIconViewItem* top = nullptr;
  // Items are in model order, so the first one at or below 200 is the first whose top edge is
  // visible. The loop ends as soon as it is found.
  for (size_t i = 0; i < view_->priv->items.size() && !top; i++)
    if (view_->priv->items[i]->y >= 200) top = view_->priv->items[i];
  ASSERT_NE(top, nullptr);
  // The distance from the top of the pane to this item is what must survive the insertions.
  gint top_offset = top->y - 200;
  // Eight rows fill two lines of four, so the old items move down by two whole lines and keep
  // their columns.
  for (int i = 0; i < 8; i++) gtk_list_store_insert_with_values(store_, nullptr, 0, 0, "new", -1);
  kal::test::run_until_idle(150);
  // The same item object is read again after the insertions. Its y has grown, and the adjustment
  // must have grown by the same amount for the difference to stay equal.
  EXPECT_EQ(top->y - gint(ruk_adjustment_get_value(v)), top_offset);
  EXPECT_EQ(drawn_offset(), gint(ruk_adjustment_get_value(v)));
}

TEST_F(IconView, ColumnsLimitAndItemWidthSpans) {
  pack_fixed_cell();
  ruk_icon_view_set_columns(view_, 3);
  show(numbered(7));
  EXPECT_EQ(view_->priv->cols, 3);
  // Three items to a row: index 3 opens row 1 and index 6 opens row 2.
  EXPECT_EQ(item_at(view_, 3)->row, 1);
  EXPECT_EQ(item_at(view_, 3)->col, 0);
  EXPECT_EQ(item_at(view_, 6)->row, 2);

  // With "item-width" 100, an item of natural width 250 takes three spans.
  GtkCellRenderer* wide = gtk_cell_renderer_text_new();
  gtk_cell_renderer_set_fixed_size(wide, 250, 40);
  // The old 100 pixel cell must go first, otherwise its width would add to that of the new one.
  gtk_cell_layout_clear(GTK_CELL_LAYOUT(view_));
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), wide, FALSE);
  ruk_icon_view_set_columns(view_, -1);
  ruk_icon_view_set_item_width(view_, 100);
  ruk_icon_view_layout(view_);
  // The measuring pass gives span 3 (width 300, one item per row); the
  // second pass spreads (500 - 302) / 2 = 99 as margin and spacing, so the
  // span becomes 2: 2 x 100 + 99.
  EXPECT_EQ(item_at(view_, 0)->width, 299);
  EXPECT_EQ(item_at(view_, 1)->row, 1);
  EXPECT_EQ(item_at(view_, 1)->col, 0);
}

TEST_F(IconView, EmptyViewHasNoContentAndRelayoutsAreStable) {
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  // At 106 the cell does not fit an item width of 100 and needs a second span. A wider span also
  // takes in the spacing, so feeding one pass's result into the next would make the items grow.
  gtk_cell_renderer_set_fixed_size(cell, 106, 40);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), cell, FALSE);
  ruk_icon_view_set_item_width(view_, 100);
  show({});
  // No row to spread the free width over: no margin, no content.
  EXPECT_EQ(view_->priv->width, 0);
  EXPECT_EQ(view_->priv->height, 0);

  for (int i = 0; i < 12; i++) gtk_list_store_insert_with_values(store_, nullptr, -1, 0, "x", -1);
  // A direct call, since the insertions have only scheduled a layout and the sizes are read right
  // below.
  ruk_icon_view_layout(view_);
  std::vector<int> widths, xs;
  for (int i = 0; i < 12; i++) {
    widths.push_back(item_at(view_, i)->width);
    xs.push_back(item_at(view_, i)->x);
  }
  // Laying out again, as every resize does, must not widen the items.
  for (int round = 0; round < 3; round++) ruk_icon_view_layout(view_);
  // Both width and x are compared for all twelve items, so neither growth nor a drifting margin
  // gets through.
  for (int i = 0; i < 12; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(item_at(view_, i)->width, widths[size_t(i)]);
    EXPECT_EQ(item_at(view_, i)->x, xs[size_t(i)]);
  }
}

TEST_F(IconView, ColumnsModePlacesTheFirstItemAtTheMargin) {
  pack_fixed_cell();
  ruk_icon_view_set_layout_mode(view_, RUK_ICON_VIEW_LAYOUT_COLS);
  show(numbered(20));
  // This mode does not spread the free width: the item starts at the plain margin of 6, while in
  // rows mode the same cell starts at 19.
  EXPECT_EQ(item_at(view_, 0)->x, 6);
  EXPECT_EQ(item_at(view_, 0)->y, 6 + 2 * 1);
  // 300 pixels hold five rows of 40 + 6 + 2 before the column wraps.
  EXPECT_EQ(item_at(view_, 1)->col, 0);
  EXPECT_GT(view_->priv->cols, 1);
  // The row count is read from the view, and the item with that index is then the first of the
  // second column. With five rows, items 0 to 4 fill column 0 and item 5 is at column 1, row 0.
  int rows = view_->priv->rows;
  EXPECT_EQ(item_at(view_, rows)->col, 1);
  EXPECT_EQ(item_at(view_, rows)->row, 0);
}

TEST_F(IconView, HitTestsAndScrollOffsets) {
  pack_fixed_cell();
  show(numbered(60), 500, 200, true);
  GtkTreePath* path = nullptr;
  ASSERT_TRUE(ruk_icon_view_get_item_at_pos(view_, 20, 20, &path, nullptr));
  EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 0);
  gtk_tree_path_free(path);
  // The point lies in the margin. The path still holds the freed pointer from the previous call,
  // so finding it null shows that a miss resets the output.
  EXPECT_FALSE(ruk_icon_view_get_item_at_pos(view_, 5, 5, &path, nullptr));
  EXPECT_EQ(path, nullptr);
  // Every item is found at its centre.
  for (int i = 0; i < 60; i++) {
    int x, y;
    centre(i, &x, &y);
    ASSERT_TRUE(ruk_icon_view_get_item_at_pos(view_, x, y, &path, nullptr)) << i;
    EXPECT_EQ(gtk_tree_path_get_indices(path)[0], i);
    gtk_tree_path_free(path);
  }

  // At offset 100 the two lookups part. One takes item-window coordinates and finds a first-row
  // item at y 30; the other takes widget coordinates, so 30 means 130 in the content, two rows
  // further down.
  gtk_adjustment_set_value(view_->priv->vadjustment.get(), 100);
  kal::test::run_until_idle(50);
  GtkTreePath* widget_path = ruk_icon_view_get_path_at_pos(view_, 30, 30);
  ASSERT_TRUE(ruk_icon_view_get_item_at_pos(view_, 30, 30, &path, nullptr));
  ASSERT_NE(widget_path, nullptr);
  EXPECT_NE(gtk_tree_path_get_indices(widget_path)[0], gtk_tree_path_get_indices(path)[0]);
  gtk_tree_path_free(widget_path);
  gtk_tree_path_free(path);

  GtkTreePath* start = nullptr;
  GtkTreePath* end = nullptr;
  ASSERT_TRUE(ruk_icon_view_get_visible_range(view_, &start, &end));
  // The first row ends well before 100, so item 0 is out of view, and fifteen rows are too many
  // for the pane to reach item 59.
  EXPECT_GT(gtk_tree_path_get_indices(start)[0], 0);
  EXPECT_LT(gtk_tree_path_get_indices(end)[0], 59);
  gtk_tree_path_free(start);
  gtk_tree_path_free(end);
}

TEST_F(IconView, ScrollToPathBeforeRealizeWaitsForTheFirstExpose) {
  pack_fixed_cell();
  store_ = make_store(numbered(80));
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store_));
  GtkTreePath* path = gtk_tree_path_new_from_indices(70, -1);
  // The view has no window or size yet, so there is nothing to scroll. The request is stored and
  // survives the caller freeing its path in the next statement.
  ruk_icon_view_scroll_to_path(view_, path, TRUE, 0.5f, 0.0f);
  gtk_tree_path_free(path);
  EXPECT_NE(view_->priv->scroll_to_path, nullptr);
  // Built by hand instead of with show(), because the model and the scroll request must both be
  // there before the view gets a parent.
  scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_add(GTK_CONTAINER(scroller_), view_widget_);
  gtk_widget_set_size_request(scroller_, 500, 200);
  gtk_container_add(GTK_CONTAINER(window_), scroller_);
  kal::test::show_and_focus(window_);
  kal::test::run_until_idle(300);
  // The stored request is used up once. If it stayed, a later expose could scroll the view back.
  EXPECT_EQ(view_->priv->scroll_to_path, nullptr);
  EXPECT_FALSE(view_->priv->deferred_scroll);
  GtkTreePath* start = nullptr;
  GtkTreePath* end = nullptr;
  ASSERT_TRUE(ruk_icon_view_get_visible_range(view_, &start, &end));
  // Only the presence of row 70 in the visible range is checked, not its exact place in the pane.
  EXPECT_LE(gtk_tree_path_get_indices(start)[0], 70);
  EXPECT_GE(gtk_tree_path_get_indices(end)[0], 70);
  gtk_tree_path_free(start);
  gtk_tree_path_free(end);
}

TEST_F(IconView, InsertsAreLaidOutInOnePass) {
  pack_fixed_cell();
  show(numbered(4));
  for (int i = 0; i < 1000; i++) gtk_list_store_insert_with_values(store_, nullptr, 0, 0, "new", -1);
  // The items exist as soon as the rows do, while their positions wait for the timer. A thousand
  // insertions share one pending layout in place of a thousand passes.
  EXPECT_NE(view_->priv->layout_timer.id(), 0u);
  EXPECT_EQ(view_->priv->items.size(), 1004u);
  kal::test::run_until_idle(150);
  EXPECT_EQ(view_->priv->layout_timer.id(), 0u);
  // The old first row moved to the end.
  GtkTreePath* path = ruk_icon_view_get_path_at_pos(view_, 20, 20);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 0);
  gtk_tree_path_free(path);
  // The index must match the array position after all the insertions at the front. This item is
  // the last of the original four, moved from 3 to 1003.
  EXPECT_EQ(ruk_icon_view_item_index(view_, item_at(view_, 1003)), 1003);
}

TEST_F(IconView, SelectionModes) {
  pack_fixed_cell();
  show(numbered(6));
  select_index(view_, 0);
  select_index(view_, 1);
  // Single mode replaces the selection: row 1 pushes out row 0, and each of the two calls reports
  // one change.
  EXPECT_EQ(selected(view_), std::vector<int>({1}));
  EXPECT_EQ(selection_changes_, 2);

  ruk_icon_view_set_selection_mode(view_, GTK_SELECTION_BROWSE);
  selection_changes_ = 0;
  // Browse mode does not let the selection become empty, so neither of the two ways to unselect
  // may do or report anything.
  ruk_icon_view_unselect_all(view_);
  GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
  ruk_icon_view_unselect_path(view_, path);
  gtk_tree_path_free(path);
  EXPECT_EQ(selected(view_), std::vector<int>({1}));
  EXPECT_EQ(selection_changes_, 0);

  ruk_icon_view_set_selection_mode(view_, GTK_SELECTION_MULTIPLE);
  ruk_icon_view_select_all(view_);
  EXPECT_EQ(selected(view_).size(), 6u);
  // Selecting all six rows reports once, not once per item.
  EXPECT_EQ(selection_changes_, 1);
  // Leaving multiple mode drops the whole selection instead of keeping one arbitrary row, again
  // with a single signal.
  ruk_icon_view_set_selection_mode(view_, GTK_SELECTION_SINGLE);
  EXPECT_TRUE(selected(view_).empty());
  EXPECT_EQ(selection_changes_, 2);
}

TEST_F(IconView, RowChangesAndDeletions) {
  pack_fixed_cell();
  show(numbered(3));
  select_index(view_, 1);
  selection_changes_ = 0;
  GtkTreeIter iter;
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, 1);
  gtk_list_store_set(store_, &iter, 0, "renamed", -1);
  EXPECT_EQ(selection_changes_, 1);  // selected row changed
  EXPECT_EQ(view_->priv->layout_timer.id(), 0u);  // fixed size: no relayout

  GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
  ruk_icon_view_set_cursor(view_, path, nullptr, FALSE);
  gtk_tree_path_free(path);
  // The iterator is fetched again before each removal, because it has to point at the row to be
  // removed next.
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, 2);
  gtk_list_store_remove(store_, &iter);
  EXPECT_EQ(cursor_index(view_), 1);  // the last row's cursor goes to the previous one
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, 1);
  gtk_list_store_remove(store_, &iter);
  // The total is still only 2: moving the cursor and removing the unselected row 2 reported
  // nothing.
  EXPECT_EQ(selection_changes_, 2);  // a selected row went away
  EXPECT_EQ(cursor_index(view_), 0);
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, 0);
  gtk_list_store_remove(store_, &iter);
  // With no rows left there is nowhere to move the cursor, so it is gone, not pointing at a
  // removed item.
  EXPECT_EQ(cursor_index(view_), -1);
}

TEST_F(IconView, RubberBandOverTheFirstThreeItems) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  pack_fixed_cell();
  ruk_icon_view_set_selection_mode(view_, GTK_SELECTION_MULTIPLE);
  show(numbered(8));
  GdkWindow* bin = view_->priv->bin_window;
  // The press must land on empty space for a band to start; at (5, 5) the pointer is in the
  // margin, as the first item begins at 19.
  ASSERT_TRUE(kal::test::move_pointer(bin, 5, 5));
  kal::test::press_button(1);
  kal::test::move_pointer(bin, 150, 30);
  // The band now covers x 5 to 300. Items start at 19, 139, 259 and 379, so the third is touched
  // only in part and still counts, while the fourth stays outside.
  kal::test::move_pointer(bin, 300, 50);
  kal::test::run_until_idle(50);
  EXPECT_TRUE(view_->priv->doing_rubberband);
  kal::test::release_button(1);
  kal::test::run_until_idle(50);
  EXPECT_FALSE(view_->priv->doing_rubberband);
  EXPECT_EQ(selected(view_), std::vector<int>({0, 1, 2}));
  // A band may report a change at each motion that reaches another item, so only a lower limit is
  // checked.
  EXPECT_GE(selection_changes_, 1);

  // Started with 1 and 2 selected (Control held), a band over 2 and 3
  // leaves 1 and 3.
  ruk_icon_view_unselect_all(view_);
  select_index(view_, 1);
  select_index(view_, 2);
  kal::test::key_down(GDK_Control_L);
  // Above the items and to the right of item 1, which ends at 239, so that the band reaches only
  // items 2 and 3.
  kal::test::move_pointer(bin, 250, 5);
  kal::test::press_button(1);
  kal::test::move_pointer(bin, 400, 50);
  kal::test::run_until_idle(50);
  // Control is released after the button, so it is still held when the band ends. The band inverts
  // what it covers: 2 was selected and drops out, 3 was not and joins, 1 is untouched.
  kal::test::release_button(1);
  kal::test::key_up(GDK_Control_L);
  kal::test::run_until_idle(50);
  EXPECT_EQ(selected(view_), std::vector<int>({1, 3}));
}

TEST_F(IconView, ClicksFollowTheSelectionModeRules) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  pack_fixed_cell();
  ruk_icon_view_set_selection_mode(view_, GTK_SELECTION_MULTIPLE);
  show(numbered(8));
  click_item(2);
  kal::test::key_down(GDK_Shift_L);
  click_item(5);
  kal::test::key_up(GDK_Shift_L);
  EXPECT_EQ(selected(view_), std::vector<int>({2, 3, 4, 5}));
  // Extending with Shift leaves the anchor where the plain click put it, so another Shift click
  // would again select from item 2.
  EXPECT_EQ(view_->priv->anchor_item, item_at(view_, 2));

  selection_changes_ = 0;
  kal::test::key_down(GDK_Control_L);
  // Control toggles the one item under the pointer and keeps the others selected.
  click_item(3);
  kal::test::key_up(GDK_Control_L);
  EXPECT_EQ(selected(view_), std::vector<int>({2, 4, 5}));
  EXPECT_EQ(selection_changes_, 1);

  click_item(6);
  selection_changes_ = 0;
  click_item(6);  // already selected: nothing changes
  EXPECT_EQ(selection_changes_, 0);

  // Another button changes nothing.
  int x, y;
  centre(1, &x, &y);
  kal::test::click(view_->priv->bin_window, x, y, 3);
  EXPECT_EQ(selected(view_), std::vector<int>({6}));
  EXPECT_EQ(cursor_index(view_), 6);

  // Button 1 on item 1, the same place as the ignored click. Both presses together give one
  // activation.
  kal::test::double_click(view_->priv->bin_window, x, y);
  EXPECT_EQ(activated_, std::vector<int>({1}));
}

TEST_F(IconView, SingleClickActivatesOnce) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  pack_fixed_cell();
  ruk_icon_view_set_single_click(view_, TRUE);
  show(numbered(4));
  click_item(1);
  EXPECT_EQ(activated_, std::vector<int>({1}));
  int x, y;
  centre(2, &x, &y);
  kal::test::double_click(view_->priv->bin_window, x, y);
  // The double click adds a single entry for item 2. Activating on each of its two presses would
  // give {1, 2, 2}.
  EXPECT_EQ(activated_, std::vector<int>({1, 2}));
}

TEST_F(IconView, HoverSelectsInSingleClickMode) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  pack_fixed_cell();
  ruk_icon_view_set_single_click(view_, TRUE);
  ruk_icon_view_set_single_click_timeout(view_, 300);
  show(numbered(4));
  int x, y;
  centre(2, &x, &y);
  kal::test::move_pointer(view_->priv->bin_window, x, y);
  // A check inside the 300 ms delay: after 100 ms nothing may be selected. The 400 ms that follow
  // take the wait past the limit.
  kal::test::run_until_idle(100);
  EXPECT_TRUE(selected(view_).empty());
  kal::test::run_until_idle(400);
  EXPECT_EQ(selected(view_), std::vector<int>({2}));
  EXPECT_TRUE(activated_.empty());
}

TEST_F(IconView, KeyboardNavigation) {
  pack_fixed_cell();
  ruk_icon_view_set_selection_mode(view_, GTK_SELECTION_MULTIPLE);
  show(numbered(10));  // rows of four: 0-3, 4-7, 8-9
  kal::test::press_key(view_widget_, GDK_Right);
  EXPECT_EQ(cursor_index(view_), 0);  // no cursor yet: the first item
  kal::test::press_key(view_widget_, GDK_Right);
  EXPECT_EQ(cursor_index(view_), 1);
  // Down keeps the column and moves by one row of four: 1 becomes 5, then 9.
  kal::test::press_key(view_widget_, GDK_Down);
  EXPECT_EQ(cursor_index(view_), 5);
  kal::test::press_key(view_widget_, GDK_Down);
  EXPECT_EQ(cursor_index(view_), 9);
  kal::test::press_key(view_widget_, GDK_Down);  // last row: stays
  EXPECT_EQ(cursor_index(view_), 9);
  EXPECT_EQ(selected(view_), std::vector<int>({9}));

  kal::test::press_key(view_widget_, GDK_Up, GDK_CONTROL_MASK);
  EXPECT_EQ(cursor_index(view_), 5);
  EXPECT_EQ(selected(view_), std::vector<int>({9}));  // Control moves only the cursor
  // The range starts from item 5, where Control had put the cursor, and replaces the old
  // selection, so item 9 is no longer in it.
  kal::test::press_key(view_widget_, GDK_Left, GDK_SHIFT_MASK);
  EXPECT_EQ(cursor_index(view_), 4);
  EXPECT_EQ(selected(view_), std::vector<int>({4, 5}));

  kal::test::press_key(view_widget_, GDK_Home);
  EXPECT_EQ(cursor_index(view_), 0);
  kal::test::press_key(view_widget_, GDK_End);
  EXPECT_EQ(cursor_index(view_), 9);
  kal::test::press_key(view_widget_, GDK_a, GDK_CONTROL_MASK);
  EXPECT_EQ(selected(view_).size(), 10u);
  // All ten items are selected, but Return activates only the one under the cursor.
  kal::test::press_key(view_widget_, GDK_Return);
  EXPECT_EQ(activated_, std::vector<int>({9}));

  // A step no key is bound to leaves the cursor and still answers TRUE.
  gboolean handled = FALSE;
  g_signal_emit_by_name(view_, "move-cursor", GTK_MOVEMENT_WORDS, 1, &handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(cursor_index(view_), 9);
}

TEST_F(IconView, FortyThousandItemsInOneColumn) {
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  gtk_cell_renderer_set_fixed_size(cell, 100, 20);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), cell, FALSE);
  ruk_icon_view_set_columns(view_, 1);
  show(numbered(40000), 300, 300, true);
  ASSERT_EQ(view_->priv->rows, 40000);
  EXPECT_EQ(item_at(view_, 39999)->row, 39999);

  // The steps from here cross 32767, the largest signed 16-bit number. Row numbers kept in a type
  // that small would wrap and send the cursor elsewhere.
  GtkTreePath* path = gtk_tree_path_new_from_indices(32766, -1);
  ruk_icon_view_set_cursor(view_, path, nullptr, FALSE);
  gtk_tree_path_free(path);
  kal::test::press_key(view_widget_, GDK_Down);
  kal::test::press_key(view_widget_, GDK_Down);
  EXPECT_EQ(cursor_index(view_), 32768);
  kal::test::press_key(view_widget_, GDK_Up);
  EXPECT_EQ(cursor_index(view_), 32767);
  kal::test::press_key(view_widget_, GDK_End);
  EXPECT_EQ(cursor_index(view_), 39999);
  kal::test::press_key(view_widget_, GDK_Up);
  EXPECT_EQ(cursor_index(view_), 39998);
  kal::test::run_until_idle(50);
  // The cursor was scrolled into view.
  GtkTreePath* start = nullptr;
  GtkTreePath* end = nullptr;
  ASSERT_TRUE(ruk_icon_view_get_visible_range(view_, &start, &end));
  EXPECT_LE(gtk_tree_path_get_indices(start)[0], 39998);
  EXPECT_GE(gtk_tree_path_get_indices(end)[0], 39998);
  gtk_tree_path_free(start);
  gtk_tree_path_free(end);
  kal::test::press_key(view_widget_, GDK_Page_Up);
  int after_page = cursor_index(view_);
  EXPECT_LT(after_page, 39998);
  // A pane of 300 pixels holds at most fifteen items of 20, so one page has to move the cursor by
  // fewer than 20 rows.
  EXPECT_GT(after_page, 39998 - 20);
}

TEST_F(IconView, TypeAheadFindsPrefixMatches) {
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), cell, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(view_), cell, "text", 0);
  show({"Apple", "apricot", "Banana", "\xef\xac\x81le"});
  // Nobody set the column; it was picked when show() set the model. Without it the typed keys
  // would have nothing to search.
  ASSERT_EQ(ruk_icon_view_get_search_column(view_), 0);
  kal::test::press_key(view_widget_, GDK_a);
  kal::test::press_key(view_widget_, GDK_p);
  ASSERT_NE(view_->priv->search_window, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(view_->priv->search_window));
  // "ap" fits both "Apple" and "apricot" when case is ignored, and the first match in model order
  // is selected.
  EXPECT_EQ(selected(view_), std::vector<int>({0}));
  kal::test::press_key(view_widget_, GDK_Down);
  EXPECT_EQ(selected(view_), std::vector<int>({1}));
  EXPECT_EQ(cursor_index(view_), 1);
  // There is no third match, so the selection stays on the last one and does not wrap around. Up
  // at the first match behaves the same way.
  kal::test::press_key(view_widget_, GDK_Down);
  EXPECT_EQ(selected(view_), std::vector<int>({1}));
  kal::test::press_key(view_widget_, GDK_Up);
  EXPECT_EQ(selected(view_), std::vector<int>({0}));
  kal::test::press_key(view_widget_, GDK_Up);
  EXPECT_EQ(selected(view_), std::vector<int>({0}));
  kal::test::press_key(view_widget_, GDK_Return);
  EXPECT_EQ(activated_, std::vector<int>({0}));
  EXPECT_FALSE(gtk_widget_get_visible(view_->priv->search_window));

  // Compatibility normalisation comes before case folding: "fi" matches
  // the ligature.
  GtkTreeIter iter;
  gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(store_), &iter, nullptr, 3);
  // The result reads like a comparison: FALSE means the row matches and TRUE means it does not.
  EXPECT_FALSE(ruk_icon_view_search_equal_func_default(GTK_TREE_MODEL(store_), 0, "FI", &iter, nullptr));
  EXPECT_TRUE(ruk_icon_view_search_equal_func_default(GTK_TREE_MODEL(store_), 0, "x", &iter, nullptr));

  // Escape closes the popup without touching the selection.
  kal::test::press_key(view_widget_, GDK_b);
  EXPECT_EQ(selected(view_), std::vector<int>({2}));
  kal::test::press_key(view_widget_, GDK_Escape);
  EXPECT_FALSE(gtk_widget_get_visible(view_->priv->search_window));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(view_->priv->search_entry)), "");
  EXPECT_EQ(selected(view_), std::vector<int>({2}));
}

TEST_F(IconView, SearchColumnMinusOneAndDisabledSearch) {
  pack_fixed_cell();
  show({"Apple", "Banana"});
  // Overrides the column the model had chosen. Without a column neither typing nor Control+F may
  // open the popup, which may not even have been created, hence the two-part checks.
  ruk_icon_view_set_search_column(view_, -1);
  kal::test::press_key(view_widget_, GDK_b);
  EXPECT_TRUE(view_->priv->search_window == nullptr || !gtk_widget_get_visible(view_->priv->search_window));
  kal::test::press_key(view_widget_, GDK_f, GDK_CONTROL_MASK);
  EXPECT_TRUE(view_->priv->search_window == nullptr || !gtk_widget_get_visible(view_->priv->search_window));

  ruk_icon_view_set_search_column(view_, 0);
  // This switches off only the search that starts by typing. Control+F is an explicit request and
  // still opens the popup.
  ruk_icon_view_set_enable_search(view_, FALSE);
  kal::test::press_key(view_widget_, GDK_b);
  EXPECT_TRUE(selected(view_).empty());
  kal::test::press_key(view_widget_, GDK_f, GDK_CONTROL_MASK);
  ASSERT_NE(view_->priv->search_window, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(view_->priv->search_window));
}

TEST_F(IconView, CustomSearchFunctionIsReleasedOnDispose) {
  // Static, because the callbacks are plain function pointers and cannot capture a local. It is
  // reset at the start so that repeated runs in one process count afresh.
  static int destroyed = 0;
  destroyed = 0;
  ruk_icon_view_set_search_equal_func(
      view_, [](GtkTreeModel*, gint, const gchar*, GtkTreeIter*, gpointer) -> gboolean { return TRUE; },
      GINT_TO_POINTER(1), [](gpointer) { destroyed++; });
  pack_fixed_cell();
  show({"Apple"});
  gtk_widget_destroy(window_);
  // Stops TearDown from destroying the window a second time.
  window_ = nullptr;
  kal::test::run_until_idle();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(IconView, EditingAndActivatableCells) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  g_object_set(text, "editable", TRUE, NULL);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), text, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(view_), text, "text", 0);
  GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
  g_object_set(toggle, "activatable", TRUE, NULL);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(view_), toggle, FALSE);
  show({"first", "second"});

  std::vector<std::string> edited;
  int canceled = 0, toggled = 0;
  g_signal_connect(text, "edited", G_CALLBACK(+[](GtkCellRendererText*, gchar*, gchar* t, gpointer d) {
                     static_cast<std::vector<std::string>*>(d)->push_back(t);
                   }),
                   &edited);
  g_signal_connect(text, "editing-canceled", G_CALLBACK(+[](GtkCellRenderer*, gpointer d) { ++*static_cast<int*>(d); }),
                   &canceled);
  g_signal_connect(toggle, "toggled", G_CALLBACK(+[](GtkCellRendererToggle*, gchar*, gpointer d) { ++*static_cast<int*>(d); }),
                   &toggled);

  // A press on the toggle activates it; no child appears.
  RukIconViewItem* item = item_at(view_, 1);
  // The renderer's position is the index of its box inside each item. Packed second, the toggle
  // has a different box from the text cell.
  RukIconViewCellInfo* toggle_info = ruk_icon_view_cell_info_for_renderer(view_, toggle);
  // A copy, so a later layout cannot change the rectangle while the click is being worked out.
  GdkRectangle box = item->box[toggle_info->position];
  kal::test::click(view_->priv->bin_window, box.x + box.width / 2, box.y + box.height / 2);
  EXPECT_EQ(toggled, 1);
  EXPECT_EQ(view_->priv->children, nullptr);

  // A press on the text opens the entry at once, with its frame.
  RukIconViewCellInfo* text_info = ruk_icon_view_cell_info_for_renderer(view_, text);
  item = item_at(view_, 0);
  box = item->box[text_info->position];
  kal::test::click(view_->priv->bin_window, box.x + box.width / 2, box.y + box.height / 2);
  ASSERT_NE(view_->priv->children, nullptr);
  GtkWidget* entry = static_cast<RukIconViewChild*>(view_->priv->children->data)->widget;
  ASSERT_TRUE(GTK_IS_ENTRY(entry));
  EXPECT_TRUE(gtk_entry_get_has_frame(GTK_ENTRY(entry)));
  EXPECT_EQ(selected(view_), std::vector<int>({0}));

  // Escape removes it and gives the focus back.
  kal::test::press_key(entry, GDK_Escape);
  EXPECT_EQ(view_->priv->children, nullptr);
  EXPECT_TRUE(gtk_widget_has_focus(view_widget_));
  EXPECT_TRUE(edited.empty());

  // Changing the item width cancels an edit: no text is reported.
  GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
  // The last argument starts an edit in the given cell in addition to moving the cursor, so no
  // pointer input is needed.
  ruk_icon_view_set_cursor(view_, path, text, TRUE);
  ASSERT_NE(view_->priv->children, nullptr);
  // The Escape above may already have been counted; from here only the cancellation caused by the
  // new width counts.
  canceled = 0;
  ruk_icon_view_set_item_width(view_, 150);
  EXPECT_EQ(canceled, 1);
  EXPECT_EQ(view_->priv->children, nullptr);
  EXPECT_TRUE(edited.empty());

  // Committing (as a cursor move does) reports the text.
  ruk_icon_view_set_cursor(view_, path, text, TRUE);
  ASSERT_NE(view_->priv->children, nullptr);
  // A new edit brings a new widget, so the pointer to the first entry must not be used again.
  entry = static_cast<RukIconViewChild*>(view_->priv->children->data)->widget;
  gtk_entry_set_text(GTK_ENTRY(entry), "renamed");
  // FALSE means the edit is not cancelled, so the renderer emits "edited" with the current text
  // before the entry goes away.
  ruk_icon_view_stop_editing(view_, FALSE);
  EXPECT_EQ(edited, std::vector<std::string>({"renamed"}));
  EXPECT_EQ(view_->priv->children, nullptr);

  // A renderer that is not packed only moves the cursor.
  GtkCellRenderer* stranger = gtk_cell_renderer_text_new();
  // No layout takes over this renderer's floating reference, so the test does, and the unref at
  // the end frees it.
  g_object_ref_sink(stranger);
  GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
  ruk_icon_view_set_cursor(view_, first, stranger, TRUE);
  EXPECT_EQ(view_->priv->children, nullptr);
  EXPECT_EQ(cursor_index(view_), 0);
  g_object_unref(stranger);
  gtk_tree_path_free(first);
  gtk_tree_path_free(path);
}

TEST_F(IconView, DropPositionsAndDragIcon) {
  pack_fixed_cell();
  show(numbered(4));
  RukIconViewItem* item = item_at(view_, 1);
  // Points inside a 100 by 40 item: x 5 and 95 fall in the outer quarters of 25 pixels, y 3 and 37
  // are close to the edges, and the centre means dropping into the item.
  struct Case {
    const char* name;
    int x, y;
    RukIconViewDropPosition pos;
  } cases[] = {
      {"left quarter", item->x + 5, item->y + 20, RUK_ICON_VIEW_DROP_LEFT},
      {"right quarter", item->x + 95, item->y + 20, RUK_ICON_VIEW_DROP_RIGHT},
      {"top", item->x + 50, item->y + 3, RUK_ICON_VIEW_DROP_ABOVE},
      {"bottom", item->x + 50, item->y + 37, RUK_ICON_VIEW_DROP_BELOW},
      {"middle", item->x + 50, item->y + 20, RUK_ICON_VIEW_DROP_INTO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GtkTreePath* path = nullptr;
    // Starts at a value no case expects, so a lookup that leaves the position untouched fails.
    RukIconViewDropPosition pos = RUK_ICON_VIEW_NO_DROP;
    ASSERT_TRUE(ruk_icon_view_get_dest_item_at_pos(view_, c.x, c.y, &path, &pos));
    EXPECT_EQ(gtk_tree_path_get_indices(path)[0], 1);
    EXPECT_EQ(pos, c.pos);
    gtk_tree_path_free(path);
  }
  GtkTreePath* path = gtk_tree_path_new_from_indices(1, -1);
  GdkPixmap* icon = ruk_icon_view_create_drag_icon(view_, path);
  ASSERT_NE(icon, nullptr);
  gint w, h;
  gdk_drawable_get_size(icon, &w, &h);
  // The icon is the 100 by 40 cell with the focus border of 1 on every side.
  EXPECT_EQ(w, 102);
  EXPECT_EQ(h, 42);
  g_object_unref(icon);
  ruk_icon_view_set_drag_dest_item(view_, path, RUK_ICON_VIEW_DROP_BELOW);
  GtkTreePath* got = nullptr;
  RukIconViewDropPosition pos;
  ruk_icon_view_get_drag_dest_item(view_, &got, &pos);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(gtk_tree_path_get_indices(got)[0], 1);
  EXPECT_EQ(pos, RUK_ICON_VIEW_DROP_BELOW);
  gtk_tree_path_free(got);
  gtk_tree_path_free(path);

  // Enabling a source switches "reorderable" off and says so.
  ruk_icon_view_set_reorderable(view_, TRUE);
  // Connected after "reorderable" was switched on, so the only notification counted is the one for
  // switching it off.
  int notified = 0;
  g_signal_connect(view_, "notify::reorderable",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer d) { ++*static_cast<int*>(d); }), &notified);
  GtkTargetEntry target = {const_cast<gchar*>("text/plain"), 0, 0};
  ruk_icon_view_enable_model_drag_source(view_, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  EXPECT_FALSE(ruk_icon_view_get_reorderable(view_));
  EXPECT_EQ(notified, 1);
}

// Runs xdotool with the arguments while the main loop keeps going, so the
// drag protocol between the windows of this process can proceed.
bool run_xdotool(const std::vector<std::string>& args) {
  // Returns false when the program is not found, cannot be started or has not finished in time,
  // and the callers assert on that. The path is allocated here and may be freed only after the
  // spawn, since argv points to it.
  gchar* xdotool = g_find_program_in_path("xdotool");
  if (xdotool == nullptr) return false;
  std::vector<gchar*> argv = {xdotool};
  // These point into the caller's strings, which stay alive for the whole call. The cast is needed
  // only because the spawn function takes non-const pointers.
  for (const auto& a : args) argv.push_back(const_cast<gchar*>(a.c_str()));
  argv.push_back(nullptr);
  GPid pid = 0;
  bool done = false;
  // The flag leaves the exit status to the child watch below; without it GLib would collect the
  // process itself and the watch could not report its end.
  gboolean ok = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &pid,
                              nullptr);
  g_free(xdotool);
  if (!ok) return false;
  g_child_watch_add(pid, [](GPid p, gint, gpointer d) {
    *static_cast<bool*>(d) = true;
    g_spawn_close_pid(p);
  }, &done);
  // Gives up after 20 seconds, so a stuck child cannot hold up the whole suite.
  gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  // Blocking on the child here would deadlock the drag, as both its ends live in this process. The
  // short sleep avoids a busy loop when no event is waiting.
  while (!done && g_get_monotonic_time() < end) {
    if (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    else
      g_usleep(2000);
  }
  // The child can exit before the drop has been handled, so the rows are read only after this
  // extra time.
  kal::test::run_until_idle(300);
  return done;
}

std::vector<std::string> rows_of(GtkTreeModel* model) {
  std::vector<std::string> out;
  GtkTreeIter iter;
  if (gtk_tree_model_get_iter_first(model, &iter)) {
    do {
      gchar* s = nullptr;
      // The model hands out a copy of the string, to be freed after use. A row without text is
      // listed as an empty string.
      gtk_tree_model_get(model, &iter, 0, &s, -1);
      out.push_back(s ? s : "");
      g_free(s);
    } while (gtk_tree_model_iter_next(model, &iter));
  }
  return out;
}

std::vector<std::string> drag_args(GdkWindow* from, int fx, int fy, GdkWindow* to, int tx, int ty) {
  gint ox, oy, dx, dy;
  // xdotool works in screen coordinates. The origin of an item window moves with the scrolling, so
  // adding content coordinates to it is right for a scrolled view too.
  gdk_window_get_origin(from, &ox, &oy);
  gdk_window_get_origin(to, &dx, &dy);
  auto s = [](int v) { return std::to_string(v); };
  // The pointer moves 12 and then 20 pixels with the button down, which is past GTK's default drag
  // threshold of 8. It arrives in two steps, so that the target sees a motion before the release.
  // The pauses give the main loop time to answer each stage.
  return {"mousemove", s(ox + fx), s(oy + fy), "sleep", "0.2", "mousedown", "1", "sleep", "0.2",
          "mousemove", s(ox + fx + 12), s(oy + fy), "sleep", "0.2", "mousemove", s(ox + fx + 20), s(oy + fy),
          "sleep", "0.3", "mousemove", s(dx + tx - 2), s(dy + ty), "sleep", "0.3", "mousemove", s(dx + tx),
          s(dy + ty), "sleep", "0.5", "mouseup", "1", "sleep", "0.2"};
}

TEST_F(IconView, ReorderWithXdotool) {
  KAL_REQUIRE_PROGRAM("xdotool");
  pack_fixed_cell();
  ruk_icon_view_set_reorderable(view_, TRUE);
  show({"a", "b", "c", "d"});
  // Drag "a" onto the right quarter of "c": it lands after "c".
  RukIconViewItem* a = item_at(view_, 0);
  RukIconViewItem* c = item_at(view_, 2);
  ASSERT_TRUE(run_xdotool(drag_args(view_->priv->bin_window, a->x + 50, a->y + 20, view_->priv->bin_window,
                                    c->x + 95, c->y + 20)));
  EXPECT_EQ(rows_of(GTK_TREE_MODEL(store_)), std::vector<std::string>({"b", "c", "a", "d"}));
}

TEST_F(IconView, DragBetweenTwoViewsWithXdotool) {
  KAL_REQUIRE_PROGRAM("xdotool");
  pack_fixed_cell();
  // Both views show this one store, so the result of the move can be read from a single list.
  // show() is not used because it handles just one view.
  store_ = make_store({"a", "b", "c"});
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store_));
  GtkWidget* other_widget = ruk_icon_view_new_with_model(GTK_TREE_MODEL(store_));
  RukIconView* other = RUK_ICON_VIEW(other_widget);
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  gtk_cell_renderer_set_fixed_size(cell, 100, 40);
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(other), cell, FALSE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(other), cell, "text", 0);

  // The target is limited to this application, which is enough here since both views belong to the
  // test process.
  GtkTargetEntry target = {const_cast<gchar*>("GTK_TREE_MODEL_ROW"), GTK_TARGET_SAME_APP, 0};
  // Each view gets a single role: the first can only be dragged from and the second only dropped
  // on.
  ruk_icon_view_enable_model_drag_source(view_, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_MOVE);
  ruk_icon_view_enable_model_drag_dest(other, &target, 1, GDK_ACTION_MOVE);

  GtkWidget* box = gtk_hbox_new(TRUE, 10);
  gtk_widget_set_size_request(view_widget_, 300, 200);
  gtk_widget_set_size_request(other_widget, 300, 200);
  gtk_box_pack_start(GTK_BOX(box), view_widget_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(box), other_widget, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  kal::test::show_and_focus(window_);
  kal::test::run_until_idle(200);

  // "a" from the first view, dropped below everything in the second: it
  // moves to the end.
  RukIconViewItem* a = item_at(view_, 0);
  // In the second view three items take two rows and end near y 121, so (150, 180) hits no item
  // and the row goes to the end of the list.
  ASSERT_TRUE(run_xdotool(drag_args(view_->priv->bin_window, a->x + 50, a->y + 20, other->priv->bin_window, 150,
                                    180)));
  EXPECT_EQ(rows_of(GTK_TREE_MODEL(store_)), std::vector<std::string>({"b", "c", "a"}));
}

// A scrolled view: the drop lands on the item under the pointer, not on the
// item at the same place of the unscrolled content.
TEST_F(IconView, DropOnAScrolledViewUsesContentCoordinates) {
  KAL_REQUIRE_PROGRAM("xdotool");
  pack_fixed_cell();
  ruk_icon_view_set_reorderable(view_, TRUE);
  show(numbered(12), 500, 110, true);  // rows of four, two rows visible
  // Puts row 8 ten pixels below the top of the pane, so items 8 and 10 can both be reached by the
  // pointer.
  gtk_adjustment_set_value(view_->priv->vadjustment.get(), item_at(view_, 8)->y - 10);
  kal::test::run_until_idle(100);
  gint bx, by;
  gdk_window_get_position(view_->priv->bin_window, &bx, &by);
  // Makes sure the content really moved up. At offset 0 the two coordinate systems agree and the
  // test would prove nothing.
  ASSERT_LT(by, 0);
  // Item-window coordinates of the visible items 8 and 10.
  RukIconViewItem* from = item_at(view_, 8);
  RukIconViewItem* to = item_at(view_, 10);
  ASSERT_TRUE(run_xdotool(drag_args(view_->priv->bin_window, from->x + 50, from->y + 20, view_->priv->bin_window,
                                    to->x + 95, to->y + 20)));
  std::vector<std::string> expected;
  // Item 8 is dropped on the right edge of item 10 and so lands between 10 and 11. Ignoring the
  // scroll offset would place it among the rows at the top.
  for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 8, 11}) expected.push_back("item " + std::to_string(i));
  EXPECT_EQ(rows_of(GTK_TREE_MODEL(store_)), expected);
}

// The view sits low in its window: hovering a drag near its bottom edge
// scrolls it down.
TEST_F(IconView, DragAutoscrollWhenTheViewIsNotAtTheTop) {
  KAL_REQUIRE_PROGRAM("xdotool");
  pack_fixed_cell();
  ruk_icon_view_set_reorderable(view_, TRUE);
  store_ = make_store(numbered(40));
  ruk_icon_view_set_model(view_, GTK_TREE_MODEL(store_));
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  GtkWidget* spacer = gtk_label_new("above the view");
  // The spacer pushes the view 250 pixels down, so a y measured from the window differs from one
  // measured from the view. Ten pixels above the bottom edge is 190 in the view but 440 in the
  // window.
  gtk_widget_set_size_request(spacer, 500, 250);
  scroller_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scroller_, 500, 200);
  gtk_container_add(GTK_CONTAINER(scroller_), view_widget_);
  gtk_box_pack_start(GTK_BOX(box), spacer, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), scroller_, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), box);
  kal::test::show_and_focus(window_);
  kal::test::run_until_idle(200);
  ASSERT_EQ(gtk_adjustment_get_value(view_->priv->vadjustment.get()), 0.0);

  RukIconViewItem* a = item_at(view_, 0);
  GdkWindow* bin = view_->priv->bin_window;
  gint ox, oy;
  // Taken while the offset is 0, so the item window's origin is also the top of the view, and the
  // height of the allocation leads from there to the bottom edge.
  gdk_window_get_origin(bin, &ox, &oy);
  GtkAllocation alloc;
  gtk_widget_get_allocation(view_widget_, &alloc);
  auto s = [](int v) { return std::to_string(v); };
  int x = ox + a->x + 50, y = oy + a->y + 20;
  // Hover 10 pixels above the view's bottom edge for a while, then drop
  // back where the drag began.
  ASSERT_TRUE(run_xdotool({"mousemove", s(x), s(y), "sleep", "0.2", "mousedown", "1", "sleep", "0.2", "mousemove",
                           s(x + 12), s(y), "sleep", "0.2", "mousemove", s(x + 20), s(y + 5), "sleep", "0.2",
                           "mousemove", s(x + 20), s(oy + alloc.height - 10), "sleep", "0.2", "mousemove",
                           s(x + 22), s(oy + alloc.height - 10), "sleep", "1.0", "key", "Escape", "sleep", "0.2",
                           "mouseup", "1", "sleep", "0.2"}));
  // Any movement will do, as the distance depends on how long the pointer hovers. Escape ends the
  // drag before the button is released.
  EXPECT_GT(gtk_adjustment_get_value(view_->priv->vadjustment.get()), 0.0);
}

// A scrolled window keeps its adjustments when the view leaves it; once the
// view is gone, scrolling them must not reach the freed view.
TEST(IconViewAdjustments, ScrollingAfterTheViewIsGoneIsHarmless) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  GtkListStore* store = make_store(numbered(50));
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  // No window owns the scroller here, so the test holds the reference itself. It must outlive the
  // view, or the adjustments would disappear with it.
  g_object_ref_sink(scroller);
  GtkWidget* view = ruk_icon_view_new_with_model(GTK_TREE_MODEL(store));
  ruk_icon_view_set_text_column(RUK_ICON_VIEW(view), 0);
  gtk_container_add(GTK_CONTAINER(scroller), view);
  GtkAdjustment* vadj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  GtkAdjustment* hadj = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scroller));
  // The rest makes sense only if the view listens to the scroller's own adjustment, and not to a
  // private one.
  ASSERT_EQ(RUK_ICON_VIEW(view)->priv->vadjustment.get(), vadj);
  // Kept only as an address to compare handler data with. It is never dereferenced after the
  // removal.
  gpointer raw = view;
  GObject* watch = G_OBJECT(view);
  // GObject sets watch to null when the view goes away, which is how the next assertion can tell
  // without touching the object.
  g_object_add_weak_pointer(watch, reinterpret_cast<gpointer*>(&watch));
  // The scroller took the view's floating reference when it was added and is its only owner, so
  // removing the view also ends it.
  gtk_container_remove(GTK_CONTAINER(scroller), view);
  ASSERT_EQ(watch, nullptr) << "the view outlived its container";

  // No handler of the freed view may stay on either adjustment.
  EXPECT_EQ(g_signal_handler_find(vadj, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, raw), 0u);
  EXPECT_EQ(g_signal_handler_find(hadj, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, raw), 0u);
  // The upper bound is raised first because a new value is clamped to the range; otherwise 100
  // might be cut back and no "value-changed" would be sent.
  gtk_adjustment_set_upper(vadj, 1000);
  gtk_adjustment_set_value(vadj, 100);
  gtk_adjustment_set_upper(hadj, 1000);
  gtk_adjustment_set_value(hadj, 50);
  g_object_unref(scroller);
  g_object_unref(store);
}

}  // namespace

// Wrap table layout.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"
#include "widgets/ruk-wrap-table.h"

namespace {

class WrapTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    table_ = GTK_WIDGET(g_object_ref_sink(ruk_wrap_table_new(FALSE)));
  }
  void TearDown() override {
    if (table_ != nullptr) {
      gtk_widget_destroy(table_);
      g_object_unref(table_);
    }
  }

  GtkWidget* add_child(int width, int height, bool visible = true) {
    GtkWidget* child = gtk_drawing_area_new();
    gtk_widget_set_size_request(child, width, height);
    if (visible) gtk_widget_show(child);
    gtk_container_add(GTK_CONTAINER(table_), child);
    children_.push_back(child);
    return child;
  }

  // What a parent does: request, allocate, and again while the table asks
  // for a new size because its column count changed.
  GtkRequisition layout(int width) {
    GtkRequisition requisition;
    for (int i = 0; i < 3; ++i) {
      gtk_widget_size_request(table_, &requisition);
      GtkAllocation allocation = {0, 0, width, MAX(requisition.height, 1)};
      gtk_widget_size_allocate(table_, &allocation);
    }
    return requisition;
  }

  static GtkAllocation allocation_of(GtkWidget* widget) {
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    return a;
  }

  GtkWidget* table_ = nullptr;
  std::vector<GtkWidget*> children_;
};

TEST_F(WrapTable, FiveChildrenInHundredPixels) {
  struct Case {
    guint row_spacing;
    bool homogeneous;
  };
  for (const Case& c : {Case{0, false}, Case{0, true}, Case{7, false}}) {
    SCOPED_TRACE(testing::Message() << "row spacing " << c.row_spacing << " homogeneous " << c.homogeneous);
    TearDown();
    children_.clear();
    table_ = GTK_WIDGET(g_object_ref_sink(ruk_wrap_table_new(c.homogeneous)));
    ruk_wrap_table_set_col_spacing(RUK_WRAP_TABLE(table_), 10);
    ruk_wrap_table_set_row_spacing(RUK_WRAP_TABLE(table_), c.row_spacing);
    for (int i = 0; i < 5; ++i) add_child(40, 20);
    GtkRequisition requisition = layout(100);
    EXPECT_EQ(requisition.width, -1);
    int r = int(c.row_spacing);
    EXPECT_EQ(requisition.height, 3 * 20 + 2 * r);
    const int expected[5][2] = {{0, 0}, {50, 0}, {0, 20 + r}, {50, 20 + r}, {0, 2 * (20 + r)}};
    for (int i = 0; i < 5; ++i) {
      GtkAllocation a = allocation_of(children_[i]);
      EXPECT_EQ(a.x, expected[i][0]) << "child " << i;
      EXPECT_EQ(a.y, expected[i][1]) << "child " << i;
      EXPECT_EQ(a.width, 40);
      EXPECT_EQ(a.height, 20);
    }
  }
}

TEST_F(WrapTable, CellIsTheLargestVisibleChild) {
  ruk_wrap_table_set_col_spacing(RUK_WRAP_TABLE(table_), 2);
  ruk_wrap_table_set_row_spacing(RUK_WRAP_TABLE(table_), 6);
  GtkWidget* small = add_child(10, 5);
  add_child(30, 12);
  add_child(500, 500, false);  // invisible: takes no cell and widens nothing
  GtkWidget* third = add_child(20, 8);
  // Cells of 30 x 12 with spacing 2: (64 + 2) / 32 = 2 columns.
  GtkRequisition requisition = layout(64);
  EXPECT_EQ(requisition.height, 12 + 6 + 12);
  // A non-homogeneous child keeps its size at the corner of its cell.
  GtkAllocation a = allocation_of(small);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.width, 10);
  EXPECT_EQ(a.height, 5);
  a = allocation_of(third);
  EXPECT_EQ(a.x, 0);
  EXPECT_EQ(a.y, 18);
  EXPECT_EQ(a.width, 20);

  ruk_wrap_table_set_homogeneous(RUK_WRAP_TABLE(table_), TRUE);
  layout(64);
  a = allocation_of(small);
  EXPECT_EQ(a.width, 30);
  EXPECT_EQ(a.height, 12);
}

TEST_F(WrapTable, RowsFollowTheColumnCount) {
  // Six children, four per row: two rows, not one.
  for (int i = 0; i < 6; ++i) add_child(20, 10);
  EXPECT_EQ(layout(80).height, 20);
  // Each further row adds the row spacing.
  ruk_wrap_table_set_row_spacing(RUK_WRAP_TABLE(table_), 6);
  EXPECT_EQ(layout(80).height, 26);
  EXPECT_EQ(layout(40).height, 3 * 10 + 2 * 6);
  // A border is taken off the width and added to the height.
  gtk_container_set_border_width(GTK_CONTAINER(table_), 5);
  EXPECT_EQ(layout(90).height, 10 + 6 + 10 + 10);
  EXPECT_EQ(allocation_of(children_[0]).x, 5);
  EXPECT_EQ(allocation_of(children_[4]).y, 5 + 16);
}

TEST_F(WrapTable, EmptyTableAndWideCell) {
  GtkRequisition requisition;
  gtk_widget_size_request(table_, &requisition);
  EXPECT_EQ(requisition.width, 0);
  EXPECT_EQ(requisition.height, 0);
  add_child(10, 10, false);
  gtk_widget_size_request(table_, &requisition);
  EXPECT_EQ(requisition.height, 0);

  // A cell wider than the table still starts on the first row.
  GtkWidget* wide = add_child(150, 10);
  EXPECT_EQ(layout(100).height, 10);
  EXPECT_EQ(allocation_of(wide).y, 0);
}

TEST_F(WrapTable, NumFitting) {
  struct Case {
    int available, spacing, size, expected;
  } cases[] = {
      {100, 10, 40, 2}, {110, 10, 40, 2}, {140, 10, 40, 3}, {39, 0, 40, 1}, {-5, 3, 10, 1}, {0, 0, 1, 1}, {12, 0, 3, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ruk_wrap_table_get_num_fitting(c.available, c.spacing, c.size), c.expected)
        << c.available << " " << c.spacing << " " << c.size;
  kal::test::LogCapture log;
  EXPECT_EQ(ruk_wrap_table_get_num_fitting(100, -1, 10), 0);
  EXPECT_EQ(ruk_wrap_table_get_num_fitting(100, 1, 0), 0);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_wrap_table_get_num_fitting: assertion 'spacing >= 0' failed"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'max_child_size > 0'"));
}

TEST_F(WrapTable, ForallMayRemoveTheCurrentChild) {
  for (int i = 0; i < 4; ++i) add_child(10, 10);
  gtk_container_foreach(
      GTK_CONTAINER(table_), [](GtkWidget* child, gpointer data) {
        gtk_container_remove(GTK_CONTAINER(data), child);
      },
      table_);
  GList* left = gtk_container_get_children(GTK_CONTAINER(table_));
  EXPECT_EQ(left, nullptr);
  g_list_free(left);
}

TEST_F(WrapTable, PropertiesNotifyOnlyOnChange) {
  int notified = 0;
  g_signal_connect(table_, "notify", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer n) { ++*static_cast<int*>(n); }),
                   &notified);
  g_object_set(table_, "col-spacing", 4u, "row-spacing", 3u, "homogeneous", TRUE, nullptr);
  EXPECT_EQ(notified, 3);
  ruk_wrap_table_set_col_spacing(RUK_WRAP_TABLE(table_), 4);
  ruk_wrap_table_set_row_spacing(RUK_WRAP_TABLE(table_), 3);
  ruk_wrap_table_set_homogeneous(RUK_WRAP_TABLE(table_), TRUE);
  EXPECT_EQ(notified, 3);
  guint col = 0, row = 0;
  gboolean homogeneous = FALSE;
  g_object_get(table_, "col-spacing", &col, "row-spacing", &row, "homogeneous", &homogeneous, nullptr);
  EXPECT_EQ(col, 4u);
  EXPECT_EQ(row, 3u);
  EXPECT_TRUE(homogeneous);

  kal::test::LogCapture log;
  EXPECT_EQ(ruk_wrap_table_get_col_spacing(nullptr), 0u);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_wrap_table_get_col_spacing: assertion 'RUK_IS_WRAP_TABLE (table)'"));
  // An unknown property id names this source file.
  kal::test::call_with_unknown_property_id(table_, "col-spacing", 99, false);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, "widgets/ruk-wrap-table.cc")) << log.dump();
}

// In a real toplevel, the table wraps to the width its window gives it.
TEST_F(WrapTable, WrapsInAWindow) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  ruk_wrap_table_set_col_spacing(RUK_WRAP_TABLE(table_), 10);
  for (int i = 0; i < 5; ++i) add_child(40, 20);
  gtk_container_add(GTK_CONTAINER(window), table_);
  gtk_window_set_default_size(GTK_WINDOW(window), 100, 10);
  kal::test::show_and_focus(window);
  kal::test::run_until_idle(50);
  EXPECT_EQ(allocation_of(children_[1]).x, 50);
  EXPECT_EQ(allocation_of(children_[4]).y, 40);
  GtkAllocation a = allocation_of(window);
  EXPECT_EQ(a.width, 100);
  EXPECT_GE(a.height, 60);
  gtk_widget_destroy(window);
}

}  // namespace

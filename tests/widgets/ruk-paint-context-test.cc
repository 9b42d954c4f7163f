// Paint context: target, clip region and starting colour.
#include <gtest/gtest.h>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"
#include "widgets/ruk-paint-context.h"

namespace {

using kal::test::changed_box;
using kal::test::pixel_at;

// Gives each test its own toplevel window with an 80x60 drawing area inside; area_ belongs to the
// window's widget tree.
class PaintContext : public ::testing::Test {
 protected:
  void SetUp() override {
    // The skip returns from SetUp with window_ still null. TearDown runs even then, hence its null
    // check.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    area_ = gtk_drawing_area_new();
    gtk_widget_set_size_request(area_, 80, 60);
    gtk_container_add(GTK_CONTAINER(window_), area_);
    // The window has to be shown before a test body runs, since area_ has no GdkWindow until it is
    // realized.
    kal::test::show_and_focus(window_);
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }
  GtkWidget* window_ = nullptr;
  GtkWidget* area_ = nullptr;
};

TEST_F(PaintContext, ExposeRegionClipsDrawing) {
  GdkPixmap* pixmap = kal::test::new_filled_pixmap(80, 60, 0xffffff);
  GdkEvent* event = gdk_event_new(GDK_EXPOSE);
  // gdk_event_free() drops a reference on the event's window and destroys its region, so the event
  // needs a reference of its own here.
  event->expose.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(area_)));
  GdkRectangle exposed = {10, 10, 20, 15};
  event->expose.area = exposed;
  event->expose.region = gdk_region_rectangle(&exposed);

  // The explicit drawable comes before the event's window.
  RukPaintContext* context = ruk_paint_context_new(area_, pixmap, nullptr, &event->expose);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(ruk_paint_context_get_drawable(context), GDK_DRAWABLE(pixmap));
  GdkColor black = {0, 0, 0, 0};
  ruk_paint_context_set_fg_color(context, &black);
  // Asks for the full 80x60 pixmap, yet only the 20x15 exposed rectangle at (10, 10) may turn
  // black.
  ruk_paint_context_draw_rectangle(context, TRUE, 0, 0, 80, 60);

  GdkRectangle outside = {40, 30, 10, 10};
  // The clip covers x 10 to 29 and y 10 to 24, so this one overlaps it by 5x5 pixels, while
  // outside starts beyond both ranges.
  GdkRectangle crossing = {25, 20, 30, 30};
  GdkRectangle inside = {12, 12, 2, 2};
  EXPECT_FALSE(ruk_paint_context_intersects(context, &outside));
  EXPECT_TRUE(ruk_paint_context_intersects(context, &crossing));
  EXPECT_TRUE(ruk_paint_context_intersects(context, &inside));
  GdkRectangle box;
  ruk_paint_context_get_clip_box(context, &box);
  EXPECT_EQ(box.x, 10);
  EXPECT_EQ(box.y, 10);
  EXPECT_EQ(box.width, 20);
  EXPECT_EQ(box.height, 15);

  // The context keeps its own copy of the region.
  gdk_event_free(event);
  EXPECT_FALSE(ruk_paint_context_intersects(context, &outside));
  ruk_paint_context_free(context);

  GdkPixbuf* pixels = kal::test::read_pixmap(pixmap);
  GdkRectangle drawn = changed_box(pixels, 0xffffff);
  EXPECT_EQ(drawn.x, 10);
  EXPECT_EQ(drawn.y, 10);
  EXPECT_EQ(drawn.width, 20);
  EXPECT_EQ(drawn.height, 15);
  // The box gives only the extent of the change; this pixel shows that the interior was painted
  // too.
  EXPECT_EQ(pixel_at(pixels, 15, 15), 0x000000u);
  g_object_unref(pixels);
  g_object_unref(pixmap);
}

TEST_F(PaintContext, WithoutEventEverythingIntersects) {
  RukPaintContext* context = ruk_paint_context_new_for_drawable(area_, gtk_widget_get_window(area_));
  EXPECT_EQ(ruk_paint_context_get_drawable(context), GDK_DRAWABLE(gtk_widget_get_window(area_)));
  // With no event there is no region to test against, so even rectangles far off the 80x60 widget,
  // or at negative positions, count as intersecting.
  for (GdkRectangle r : {GdkRectangle{0, 0, 1, 1}, GdkRectangle{-500, -500, 10, 10}, GdkRectangle{100000, 3, 5, 5}})
    EXPECT_TRUE(ruk_paint_context_intersects(context, &r));
  GdkRectangle box;
  ruk_paint_context_get_clip_box(context, &box);
  EXPECT_EQ(box.x, 0);
  EXPECT_EQ(box.y, 0);
  // The unbounded box is the largest gint in each direction. Its origin is 0, so x + width still
  // fits, but adding anything positive to that sum would overflow.
  EXPECT_EQ(box.width, 2147483647);
  EXPECT_EQ(box.height, 2147483647);
  ruk_paint_context_free(context);

  // Without drawables the widget's window is the target.
  context = ruk_paint_context_new(area_, nullptr, nullptr, nullptr);
  EXPECT_EQ(ruk_paint_context_get_drawable(context), GDK_DRAWABLE(gtk_widget_get_window(area_)));
  ruk_paint_context_free(context);
  ruk_paint_context_free(nullptr);
}

// No foreground colour is set here, so the filled rectangle shows the colour the context begins
// with.
TEST_F(PaintContext, StartsWithTheBaseColourOfTheState) {
  for (GtkStateType state : {GTK_STATE_NORMAL, GTK_STATE_SELECTED}) {
    SCOPED_TRACE(state);
    // The state is set before the context is created, because the expected starting colour depends
    // on it.
    gtk_widget_set_state(area_, state);
    GdkPixmap* pixmap = kal::test::new_filled_pixmap(8, 8, 0x123456);
    RukPaintContext* context = ruk_paint_context_new(area_, pixmap, nullptr, nullptr);
    ruk_paint_context_draw_rectangle(context, TRUE, 0, 0, 8, 8);
    ruk_paint_context_free(context);
    GdkPixbuf* pixels = kal::test::read_pixmap(pixmap);
    EXPECT_EQ(pixel_at(pixels, 4, 4), kal::test::rgb_of(gtk_widget_get_style(area_)->base[state]));
    g_object_unref(pixels);
    g_object_unref(pixmap);
  }
}

TEST_F(PaintContext, DrawsPixbufsAndCells) {
  GdkPixmap* pixmap = kal::test::new_filled_pixmap(40, 40, 0xffffff);
  GdkPixbuf* red = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 10, 10);
  // The fill value is RGBA, so the last byte is alpha; pixel_at values have no alpha and read
  // 0xff0000.
  gdk_pixbuf_fill(red, 0xff0000ff);
  RukPaintContext* context = ruk_paint_context_new_for_drawable(area_, pixmap);
  // Copies 4x3 pixels from (2, 2) in the source to (5, 6), covering x 5 to 8 and y 6 to 8. Pixel
  // (8, 8) is therefore the last one painted, and (9, 8) and (8, 9) lie just outside.
  ruk_paint_context_draw_pixbuf(context, red, 2, 2, 5, 6, 4, 3);

  GtkCellRenderer* cell = gtk_cell_renderer_pixbuf_new();
  // A new cell renderer has a floating reference. Sinking it makes the test the owner, which the
  // later unref relies on.
  g_object_ref_sink(cell);
  // Without padding the 10x10 pixbuf exactly fills the 10x10 cell area, so (25, 25) falls inside
  // it.
  g_object_set(cell, "pixbuf", red, "xpad", 0, "ypad", 0, nullptr);
  GdkRectangle cell_area = {20, 20, 10, 10};
  ruk_paint_context_render_cell(cell, context, area_, &cell_area, GtkCellRendererState(0));
  ruk_paint_context_free(context);
  g_object_unref(cell);

  GdkPixbuf* pixels = kal::test::read_pixmap(pixmap);
  EXPECT_EQ(pixel_at(pixels, 5, 6), 0xff0000u);
  EXPECT_EQ(pixel_at(pixels, 8, 8), 0xff0000u);
  EXPECT_EQ(pixel_at(pixels, 9, 8), 0xffffffu);
  EXPECT_EQ(pixel_at(pixels, 8, 9), 0xffffffu);
  EXPECT_EQ(pixel_at(pixels, 25, 25), 0xff0000u);
  g_object_unref(pixels);
  g_object_unref(red);
  g_object_unref(pixmap);
}

}  // namespace

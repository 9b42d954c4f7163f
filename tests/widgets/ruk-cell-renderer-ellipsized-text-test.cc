// The ellipsized-text cell renderer, drawn into pixmaps.
#include <gtest/gtest.h>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/cell-renderer-fixture.h"
#include "tests/widgets/kal-widget-test-util.h"
#include "widgets/ruk-cell-renderer-ellipsized-text.h"

namespace {

using kal::test::changed_box;
using kal::test::kWhite;
using kal::test::pixel_at;
using kal::test::Renderer;
using kal::test::rgb_of;

// Draws the ellipsized-text renderer through the shared fixture and checks its size and pixels,
// with GTK's own text renderer as the reference. Without "follow-state" both must agree byte for
// byte. With it the cell grows on every side by the extent computed here, focus padding plus line
// width, so 1 and 1 would add 2 on each side. The selection then fills a box around the text
// instead of the whole cell. Each test calls make() before it touches cell_, and releases the
// pixbufs that render() returns.
gint focus_extent(GtkWidget* widget) {
  gint padding = 0, line = 0;
  gtk_widget_style_get(widget, "focus-padding", &padding, "focus-line-width", &line, nullptr);
  return padding + line;
}

TEST_F(Renderer, TextWithoutFollowStateIsThePlainRenderer) {
  make(ruk_cell_renderer_ellipsized_text_new());
  // A new renderer carries a floating reference; sinking it makes the test the owner, so the unref
  // at the end frees it.
  GtkCellRenderer* plain = GTK_CELL_RENDERER(g_object_ref_sink(gtk_cell_renderer_text_new()));
  for (GtkCellRenderer* c : {cell_, plain})
    g_object_set(c, "text", "Some label text", "xalign", 0.25f, "yalign", 0.0f, nullptr);
  gint a[4], b[4];
  gtk_cell_renderer_get_size(cell_, view_, nullptr, &a[0], &a[1], &a[2], &a[3]);
  gtk_cell_renderer_get_size(plain, view_, nullptr, &b[0], &b[1], &b[2], &b[3]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]) << i;

  GdkPixbuf* mine = render(200, 40, GTK_CELL_RENDERER_SELECTED);
  // render() draws whatever cell_ holds, so the plain renderer takes its place for one drawing. It
  // must be swapped back before the unref below, which would otherwise release the renderer under
  // test.
  std::swap(cell_, plain);
  GdkPixbuf* theirs = render(200, 40, GTK_CELL_RENDERER_SELECTED);
  std::swap(cell_, plain);
  // Fatal, so that memcmp does not run past the end of a shorter buffer.
  ASSERT_EQ(gdk_pixbuf_get_byte_length(mine), gdk_pixbuf_get_byte_length(theirs));
  EXPECT_EQ(memcmp(gdk_pixbuf_read_pixels(mine), gdk_pixbuf_read_pixels(theirs), gdk_pixbuf_get_byte_length(mine)), 0);
  g_object_unref(mine);
  g_object_unref(theirs);
  g_object_unref(plain);
  EXPECT_STREQ(g_type_name(G_OBJECT_TYPE(cell_)), "RukCellRendererEllipsizedText");
}

TEST_F(Renderer, TextFollowStateDrawsSelectionAroundTheText) {
  make(ruk_cell_renderer_ellipsized_text_new());
  g_object_set(cell_, "text", "Label", "follow-state", TRUE, "xalign", 0.5f, "yalign", 0.0f, nullptr);
  GtkCellRenderer* plain = GTK_CELL_RENDERER(g_object_ref_sink(gtk_cell_renderer_text_new()));
  g_object_set(plain, "text", "Label", nullptr);
  gint pw, ph, w, h;
  gtk_cell_renderer_get_size(plain, view_, nullptr, nullptr, nullptr, &pw, &ph);
  gtk_cell_renderer_get_size(cell_, view_, nullptr, nullptr, nullptr, &w, &h);
  gint e = focus_extent(view_);
  // The extent counts twice, once for each side.
  EXPECT_EQ(w, pw + 2 * e);
  EXPECT_EQ(h, ph + 2 * e);
  GdkRectangle area = {0, 0, 120, 60};
  gint x, y;
  gtk_cell_renderer_get_size(cell_, view_, &area, &x, &y, nullptr, nullptr);
  // Half of the free width lies to the left: a cell 40 wide would start at 40.
  EXPECT_EQ(x, (120 - w) / 2);
  EXPECT_EQ(y, 0);

  // The selection colour depends on the view having the focus, so it is taken before drawing.
  gtk_widget_grab_focus(view_);
  GdkPixbuf* pixels = render(120, 60, GTK_CELL_RENDERER_SELECTED);
  guint32 selection = rgb_of(gtk_widget_get_style(view_)->base[GTK_STATE_SELECTED]);
  // The box: the parent's size for the text area (the cell shrunk by e),
  // placed by the parent's offsets.
  gint bx = e + (120 - 2 * e - pw) / 2, by = e;
  // With e = 2 and pw = 30, bx is 2 + (120 - 4 - 30) / 2 = 45 and the box covers columns 45 to 74,
  // so bx + pw - 1 is its last one.
  EXPECT_EQ(pixel_at(pixels, bx + 1, by + ph / 2), selection);          // inside, by the left edge
  EXPECT_EQ(pixel_at(pixels, bx + pw - 1, by + ph / 2), selection);     // by the right edge
  EXPECT_EQ(pixel_at(pixels, bx, by), kWhite);                          // cut corner
  EXPECT_EQ(pixel_at(pixels, bx + pw, by + ph), kWhite);                // cut corner
  EXPECT_EQ(pixel_at(pixels, 1, 1), kWhite);                            // not the whole cell
  EXPECT_EQ(pixel_at(pixels, 60, 58), kWhite);
  GdkRectangle box = changed_box(pixels, kWhite);
  // Only the corners are cut; the rows between them reach bx, so the changed area still begins
  // there.
  EXPECT_EQ(box.x, bx);
  EXPECT_EQ(box.y, by);
  // A filled polygon covers its inside, not its right and bottom edges.
  EXPECT_EQ(box.width, pw);
  EXPECT_EQ(box.height, ph);
  g_object_unref(pixels);

  // Unfocused, the active state's colour.
  gtk_widget_grab_focus(window_);
  gtk_window_set_focus(GTK_WINDOW(window_), nullptr);
  // Fatal, because the colour check below means nothing while the view still has the focus.
  ASSERT_FALSE(gtk_widget_has_focus(view_));
  pixels = render(120, 60, GTK_CELL_RENDERER_SELECTED);
  EXPECT_EQ(pixel_at(pixels, bx + 1, by + ph / 2), rgb_of(gtk_widget_get_style(view_)->base[GTK_STATE_ACTIVE]));
  g_object_unref(pixels);
  g_object_unref(plain);
}

TEST_F(Renderer, TextFocusIndicatorAroundTheText) {
  make(ruk_cell_renderer_ellipsized_text_new());
  g_object_set(cell_, "text", "Label", "follow-state", TRUE, "xalign", 0.5f, "yalign", 0.0f, nullptr);
  // Without any state flag only the glyphs differ from white, so this box is the extent of the
  // drawn text.
  GdkPixbuf* plain = render(120, 60);
  GdkRectangle text_box = changed_box(plain, kWhite);
  g_object_unref(plain);
  // Focused but not selected: no fill is drawn, and whatever lies outside the text box comes from
  // the focus line.
  GdkPixbuf* focused = render(120, 60, GTK_CELL_RENDERER_FOCUSED);
  GdkRectangle box = changed_box(focused, kWhite);
  g_object_unref(focused);
  // The focus line lies around the text, inside the cell.
  EXPECT_LT(box.x, text_box.x);
  EXPECT_LT(box.y, text_box.y);
  EXPECT_GT(box.x + box.width, text_box.x + text_box.width);
  EXPECT_GT(box.x, 0);
  EXPECT_LT(box.x + box.width, 120);

  kal::test::LogCapture log;
  // The final true picks the setter. The warning macro puts the source file into its message,
  // which shows that this class's own setter handled the id.
  kal::test::call_with_unknown_property_id(cell_, "follow-state", 42, true);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, "widgets/ruk-cell-renderer-ellipsized-text.cc")) << log.dump();
}

}  // namespace

// The banner of titled dialogs: its texts, icon, size, drawing and checks.
#include "app/dialogs/velk-heading.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"

namespace {

using kal::test::changed_box;

// Packed as 0xRRGGBB, the form in which pixel_at's results are compared below.
constexpr guint32 kRed = 0xff0000;

// Returns a new reference that the caller must release; the tests hand it to kal::adopt.
GdkPixbuf* new_solid(int width, int height, guint32 rgb) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  // gdk_pixbuf_fill wants 0xRRGGBBAA, so the colour moves up one byte and gets full alpha:
  // 0xff0000 becomes 0xff0000ff.
  gdk_pixbuf_fill(pixbuf, (rgb << 8) | 0xff);
  return pixbuf;
}

class HeadingTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    // Destroying the window takes the heading inside it along. It is null for tests without a
    // window and after DrawingAndDirection has cleaned up by itself.
    if (window_ != nullptr) gtk_widget_destroy(window_);
    HomeTest::TearDown();
  }

  static GtkRequisition request(GtkWidget* heading) {
    GtkRequisition requisition;
    gtk_widget_size_request(heading, &requisition);
    return requisition;
  }
  // The pixel size of TEXT in the widget's own font.
  static void plain_size(GtkWidget* widget, const char* text, int* width, int* height) {
    auto layout = kal::adopt(gtk_widget_create_pango_layout(widget, text));
    pango_layout_get_pixel_size(layout.get(), width, height);
  }

  // Keeps the window in window_ before showing it, so that TearDown destroys it even if an ASSERT
  // ends the test early. The height of -1 leaves that side to the heading's own request.
  GtkWidget* show_in_window(GtkWidget* heading, int width) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_container_add(GTK_CONTAINER(window_), heading);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, -1);
    kal::test::show_and_focus(window_);
    return heading;
  }

  GtkWidget* window_ = nullptr;
};

TEST_F(HeadingTest, SizeFollowsTextsAndIcon) {
  // In a window, so that styles (the font below) apply.
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto heading = kal::ref(velk_heading_new());
  gtk_container_add(GTK_CONTAINER(window_), heading.get());
  VelkHeading* h = VELK_HEADING(heading.get());
  // Nothing at all: only the borders, the height of an icon.
  GtkRequisition empty = request(heading.get());
  // 6 pixels on either side and no content between them.
  EXPECT_EQ(empty.width, 12);
  // 48 pixels for an icon plus 6 above and 6 below, reserved even without an icon.
  EXPECT_EQ(empty.height, 60);

  // A large font, so that an extra line shows beyond the icon's height.
  PangoFontDescription* font = pango_font_description_from_string("Sans 30");
  gtk_widget_modify_font(heading.get(), font);
  pango_font_description_free(font);

  // A subtitle alone is in the widget's own font, with 6 pixels around it.
  velk_heading_set_subtitle(h, "Subtitle");
  int plain_width, plain_height;
  plain_size(heading.get(), "Subtitle", &plain_width, &plain_height);
  GtkRequisition subtitle_only = request(heading.get());
  EXPECT_EQ(subtitle_only.width, plain_width + 12);
  EXPECT_EQ(subtitle_only.height, MAX(plain_height, 48) + 12);

  // A title alone is larger than plain text; an empty subtitle adds no line.
  velk_heading_set_subtitle(h, nullptr);
  // The same word as the subtitle before, so that its width and height can be compared with the
  // plain text's measurements.
  velk_heading_set_title(h, "Subtitle");
  GtkRequisition title_only = request(heading.get());
  EXPECT_GT(title_only.width, plain_width + 12);
  EXPECT_GT(title_only.height, plain_height + 12);
  velk_heading_set_subtitle(h, "");
  GtkRequisition empty_subtitle = request(heading.get());
  EXPECT_EQ(empty_subtitle.width, title_only.width);
  EXPECT_EQ(empty_subtitle.height, title_only.height);

  // Both: the subtitle on a line of its own.
  velk_heading_set_subtitle(h, "Subtitle");
  GtkRequisition both = request(heading.get());
  // Both lines hold the same word and the title's is the wider one, so the width stays that of the
  // title alone.
  EXPECT_EQ(both.width, title_only.width);
  // The second line must add its full height, with 2 pixels of tolerance.
  EXPECT_GE(both.height, title_only.height + plain_height - 2);

  // An icon adds its width and 12 more; the icon wins over an icon name.
  auto icon = kal::adopt(new_solid(20, 100, kRed));
  velk_heading_set_icon_name(h, "folder");  // 48 pixels in the fixture theme
  GtkRequisition named = request(heading.get());
  // 48 for the icon and 12 for the gap to the text.
  EXPECT_EQ(named.width, both.width + 48 + 12);
  velk_heading_set_icon(h, icon.get());
  GtkRequisition with_icon = request(heading.get());
  // 20 instead of 48: the pixbuf's width counts although the icon name is still set.
  EXPECT_EQ(with_icon.width, both.width + 20 + 12);
  // The pixbuf is 100 pixels high, and with both borders that makes 112, unless the two lines of
  // text are taller.
  EXPECT_EQ(with_icon.height, MAX(both.height, 112));
  velk_heading_set_icon(h, nullptr);
  velk_heading_set_icon_name(h, "no-such-icon-anywhere");
  // A name the theme cannot resolve takes no room, so neither the icon nor its gap is left in the
  // width.
  EXPECT_EQ(request(heading.get()).width, both.width);
}

TEST_F(HeadingTest, PropertiesAndNotifications) {
  auto heading = kal::sink(velk_heading_new());
  VelkHeading* h = VELK_HEADING(heading.get());
  std::map<std::string, int> notified;
  // Connected without a detail, so the handler hears of every property and counts by name; a
  // notification too many shows up as well as one too few.
  g_signal_connect(heading.get(), "notify",
                   G_CALLBACK(+[](GObject*, GParamSpec* pspec, std::map<std::string, int>* names) {
                     ++(*names)[pspec->name];
                   }),
                   &notified);

  auto icon = kal::adopt(new_solid(16, 16, kRed));
  velk_heading_set_icon(h, icon.get());
  velk_heading_set_icon(h, icon.get());  // the same one: nothing happens
  EXPECT_EQ(velk_heading_get_icon(h), icon.get());
  // One reference is the test's and one the heading's; setting the same icon twice must not have
  // added a third.
  EXPECT_EQ(G_OBJECT(icon.get())->ref_count, 2u);
  g_object_set(heading.get(), "icon-name", "folder", "subtitle", "Sub", "title", "Tit", nullptr);
  // The 1 for "icon" shows that the second call with the same pixbuf stayed silent.
  EXPECT_EQ(notified, (std::map<std::string, int>{{"icon", 1}, {"icon-name", 1}, {"subtitle", 1}, {"title", 1}}));
  EXPECT_STREQ(velk_heading_get_icon_name(h), "folder");
  EXPECT_STREQ(velk_heading_get_subtitle(h), "Sub");
  EXPECT_STREQ(velk_heading_get_title(h), "Tit");

  GdkPixbuf* got_icon = nullptr;
  gchar* got_title = nullptr;
  // g_object_get hands out a new reference to the icon and a copy of the title, which is why both
  // are released below.
  g_object_get(heading.get(), "icon", &got_icon, "title", &got_title, nullptr);
  EXPECT_EQ(got_icon, icon.get());
  EXPECT_STREQ(got_title, "Tit");
  g_object_unref(got_icon);
  g_free(got_title);

  velk_heading_set_icon(h, nullptr);
  // Back to the test's own reference: clearing the icon made the heading drop its one.
  EXPECT_EQ(G_OBJECT(icon.get())->ref_count, 1u);

  AtkObject* accessible = gtk_widget_get_accessible(heading.get());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_HEADER);
}

TEST_F(HeadingTest, ArgumentChecks) {
  auto heading = kal::sink(velk_heading_new());
  VelkHeading* h = VELK_HEADING(heading.get());
  velk_heading_set_title(h, "Old title");
  velk_heading_set_subtitle(h, "Old subtitle");
  auto not_a_heading = kal::sink(gtk_label_new("x"));
  // A label passed off as a heading. The cast is a bare reinterpret_cast because the checking
  // macro VELK_HEADING would log a message of its own, and the test counts messages.
  auto* wrong = reinterpret_cast<VelkHeading*>(not_a_heading.get());
  GObject* not_a_pixbuf = G_OBJECT(not_a_heading.get());

  // Each call breaks one precondition and names the exact text it must log. The byte 0xff occurs
  // nowhere in UTF-8, and 0xc3 opens a two-byte sequence that the end of the string cuts short.
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* message;
  } cases[] = {
      {"title", [&] { velk_heading_set_title(h, "bad \xff title"); },
       "velk_heading_set_title: assertion 'title == NULL || g_utf8_validate (title, -1, NULL)' failed"},
      {"subtitle", [&] { velk_heading_set_subtitle(h, "\xc3"); },
       "velk_heading_set_subtitle: assertion 'subtitle == NULL || g_utf8_validate (subtitle, -1, NULL)' failed"},
      {"icon", [&] { velk_heading_set_icon(h, reinterpret_cast<GdkPixbuf*>(not_a_pixbuf)); },
       "velk_heading_set_icon: assertion 'icon == NULL || GDK_IS_PIXBUF (icon)' failed"},
      {"getter", [&] { EXPECT_EQ(velk_heading_get_title(wrong), nullptr); },
       "velk_heading_get_title: assertion 'VELK_IS_HEADING (heading)' failed"},
      {"setter", [&] { velk_heading_set_icon_name(wrong, "x"); },
       "velk_heading_set_icon_name: assertion 'VELK_IS_HEADING (heading)' failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so that the count below covers this call alone.
    kal::test::LogCapture log;
    c.call();
    auto messages = log.messages();
    // ASSERT, because messages[0] is read next.
    ASSERT_EQ(messages.size(), 1u) << log.dump();
    EXPECT_EQ(messages[0].domain, "Dravik");
    EXPECT_EQ(messages[0].level, G_LOG_LEVEL_CRITICAL);
    EXPECT_EQ(messages[0].text, c.message);
  }
  // The refused calls must have left the earlier values in place.
  EXPECT_STREQ(velk_heading_get_title(h), "Old title");
  EXPECT_STREQ(velk_heading_get_subtitle(h), "Old subtitle");
  EXPECT_EQ(velk_heading_get_icon(h), nullptr);
}

// Left to right the icon sits 6 pixels from the left edge and the text to
// its right; right to left it mirrors. The background is the text-entry
// colour, also after a style change.
TEST_F(HeadingTest, DrawingAndDirection) {
  for (GtkTextDirection direction : {GTK_TEXT_DIR_LTR, GTK_TEXT_DIR_RTL}) {
    SCOPED_TRACE(direction == GTK_TEXT_DIR_RTL ? "right to left" : "left to right");
    GtkWidget* heading = velk_heading_new();
    gtk_widget_set_direction(heading, direction);
    auto icon = kal::adopt(new_solid(48, 48, kRed));
    velk_heading_set_icon(VELK_HEADING(heading), icon.get());
    velk_heading_set_title(VELK_HEADING(heading), "Preferences");
    velk_heading_set_subtitle(VELK_HEADING(heading), "Change how files are shown");
    show_in_window(heading, 400);

    auto shot = kal::adopt(kal::test::grab_pixbuf(heading));
    ASSERT_TRUE(shot);
    int width = gdk_pixbuf_get_width(shot.get()), height = gdk_pixbuf_get_height(shot.get());
    // The columns computed below rest on this width.
    ASSERT_EQ(width, 400);
    guint32 base = kal::test::rgb_of(gtk_widget_get_style(heading)->base[GTK_STATE_NORMAL]);
    // Pixel (1, 1) lies within the 6-pixel border, where neither icon nor text is drawn.
    EXPECT_EQ(kal::test::pixel_at(shot.get(), 1, 1), base);

    // The red square, and the text apart from it.
    int red_left = width, red_right = -1;
    // One row through the middle is enough, as the icon is a solid square.
    for (int x = 0; x < width; ++x)
      if (kal::test::pixel_at(shot.get(), x, height / 2) == kRed) {
        red_left = MIN(red_left, x);
        red_right = MAX(red_right, x);
      }
    bool rtl = direction == GTK_TEXT_DIR_RTL;
    // Left to right, the 48 columns run from 6 to 53; mirrored in a width of 400 they run from 346
    // to 393.
    EXPECT_EQ(red_left, rtl ? width - 54 : 6);
    EXPECT_EQ(red_right, rtl ? width - 7 : 53);
    // Cuts off the border and the icon, 6 + 48 = 54 columns, so that the remaining 346 hold text
    // on background.
    auto text_area = kal::adopt(gdk_pixbuf_new_subpixbuf(shot.get(), rtl ? 0 : 54, 0, width - 54, height));
    // Positions in this box count from the cut, not from the heading's edge. Left to right the
    // text starts near 12, the gap after the icon; right to left it ends near 346 - 12 = 334.
    GdkRectangle text = changed_box(text_area.get(), base);
    ASSERT_GT(text.width, 0);
    // Glyphs may start a pixel or two inside their box.
    if (rtl)
      EXPECT_NEAR(text.x + text.width, width - 54 - 12, 3);
    else
      EXPECT_NEAR(text.x, 12, 3);
    if (!rtl) kal::test::screenshot_if_asked(heading, "heading");

    // GdkColor channels have 16 bits, so 0xffff here reads back as 0xff in the screenshot.
    GdkColor yellow = {0, 0xffff, 0xffff, 0x0000};
    gtk_widget_modify_base(heading, GTK_STATE_NORMAL, &yellow);
    gtk_widget_queue_draw(heading);
    shot = kal::adopt(kal::test::grab_pixbuf(heading));
    EXPECT_EQ(kal::test::pixel_at(shot.get(), 1, 1), 0xffff00u);
    gtk_widget_destroy(window_);
    // Cleared so that the second direction starts afresh and TearDown does not destroy the window
    // again.
    window_ = nullptr;
  }
}

}  // namespace

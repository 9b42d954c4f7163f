// The icon cell renderer, drawn into pixmaps.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <string>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/cell-renderer-fixture.h"
#include "tests/widgets/kal-widget-test-util.h"
#include "widgets/ruk-cell-renderer-icon.h"
#include "widgets/ruk-md5.h"

namespace {

using kal::test::changed_box;
using kal::test::kWhite;
using kal::test::pixel_at;
using kal::test::Renderer;
using kal::test::rgb_of;

// A theme of one icon at 16, 22, 32 and 48 pixels, each size its own colour.
void install_size_theme(const std::string& root) {
  std::string theme = root + "/icons/kalsizes";
  std::string index =
      "[Icon Theme]\nName=kalsizes\nDirectories=16x16/apps,22x22/apps,32x32/apps,48x48/apps\n";
  const int sizes[] = {16, 22, 32, 48};
  const guint32 colours[] = {0x101010, 0x202020, 0x303030, 0x404040};
  // Each pass adds one section to the index and writes the matching image. Sizes and colours are
  // paired by position, and the directory names must agree with the Directories line above.
  for (int i = 0; i < 4; ++i) {
    std::string dir = std::to_string(sizes[i]) + "x" + std::to_string(sizes[i]) + "/apps";
    // Fixed means the icon serves its own size only and is not scaled, so the drawn width tells
    // which file was picked.
    index += "\n[" + dir + "]\nSize=" + std::to_string(sizes[i]) + "\nType=Fixed\n";
    kal::test::write_solid_png(theme + "/" + dir + "/kal-sized.png", sizes[i], sizes[i], colours[i]);
  }
  // The index is written once all its sections are collected, and before the theme is selected
  // below.
  g_file_set_contents((theme + "/index.theme").c_str(), index.c_str(), -1, nullptr);
  GtkIconTheme* icon_theme = gtk_icon_theme_get_default();
  gtk_icon_theme_prepend_search_path(icon_theme, (root + "/icons").c_str());
  gtk_settings_set_string_property(gtk_settings_get_default(), "gtk-icon-theme-name", "kalsizes", "test");
  // Lets the pending work of the theme change finish before a test looks up its first icon.
  kal::test::run_until_idle();
}

TEST_F(Renderer, IconLookedUpAtTheLargestSizeNotAboveTheRequest) {
  install_size_theme(root());
  make(ruk_cell_renderer_icon_new());
  struct Case {
    int size;
    // Edge length the icon should have on screen, which differs from the request when the theme
    // has no such size.
    int drawn;
    guint32 colour;
  } cases[] = {// At 12 the theme has only larger sizes: looked up at 12, the
               // theme answers with its 16-pixel icon (fixed sizes are not scaled).
               {36, 32, 0x303030}, {48, 48, 0x404040}, {22, 22, 0x202020}, {12, 16, 0x101010}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    g_object_set(cell_, "icon", "kal-sized", "size", c.size, nullptr);
    // The cell is larger than every icon of the theme, so nothing is shrunk to fit. A request of
    // 36 draws the 32-pixel icon from (64 - 32) / 2 = 16 on.
    GdkPixbuf* pixels = render(64, 64);
    GdkRectangle box = changed_box(pixels, kWhite);
    EXPECT_EQ(box.width, c.drawn);
    EXPECT_EQ(box.height, c.drawn);
    // Centred, truncating.
    EXPECT_EQ(box.x, (64 - c.drawn) / 2);
    // The centre lies inside every icon, even the 16-pixel one that covers 24 to 39, and its
    // colour identifies the file used.
    EXPECT_EQ(pixel_at(pixels, 32, 32), c.colour);
    g_object_unref(pixels);
  }
}

TEST_F(Renderer, IconFromFixtureThemeAndNullIcon) {
  make(ruk_cell_renderer_icon_new());
  g_object_set(cell_, "icon", "folder", "size", 24, nullptr);
  GdkPixbuf* pixels = render(30, 30);
  GdkRectangle box = changed_box(pixels, kWhite);
  EXPECT_GT(box.width, 0);
  // Only an upper bound, since the width depends on the sizes the theme offers for this name.
  EXPECT_LE(box.width, 24);
  g_object_unref(pixels);

  // NULL after a name leaves the cell empty (and reads back as "").
  g_object_set(cell_, "icon", nullptr, nullptr);
  gchar* icon = nullptr;
  g_object_get(cell_, "icon", &icon, nullptr);
  EXPECT_STREQ(icon, "");
  g_free(icon);
  pixels = render(30, 30);
  // changed_box answers an empty rectangle when no pixel differs, so width 0 means that nothing
  // was drawn.
  EXPECT_EQ(changed_box(pixels, kWhite).width, 0);
  g_object_unref(pixels);

  // A name the theme does not have draws nothing and logs nothing.
  kal::test::LogCapture log;
  g_object_set(cell_, "icon", "kal-no-such-icon", nullptr);
  pixels = render(30, 30);
  EXPECT_EQ(changed_box(pixels, kWhite).width, 0);
  g_object_unref(pixels);
  EXPECT_TRUE(log.messages().empty()) << log.dump();
}

TEST_F(Renderer, ImageFileScaledDownKeepingAspectAndCentred) {
  std::string image = kal::test::write_solid_png(path("pics/tall.png"), 20, 80, 0x00ff00);
  make(ruk_cell_renderer_icon_new());
  g_object_set(cell_, "icon", image.c_str(), "size", 48, nullptr);
  GdkPixbuf* pixels = render(40, 40);
  GdkRectangle box = changed_box(pixels, kWhite);
  // The cell's height is the tighter limit: 80 shrinks to 40, half the size, so the width goes
  // from 20 to 10 and (40 - 10) / 2 = 15 is left on each side.
  EXPECT_EQ(box.x, 15);
  EXPECT_EQ(box.y, 0);
  EXPECT_EQ(box.width, 10);
  EXPECT_EQ(box.height, 40);
  EXPECT_EQ(pixel_at(pixels, 20, 20), 0x00ff00u);
  g_object_unref(pixels);
  // The image went through the thumbnail cache at the normal size.
  gchar* uri = g_filename_to_uri(image.c_str(), nullptr, nullptr);
  // Cached thumbnails are named after the MD5 sum of the file's URI, not of its path, so the path
  // is converted first.
  gchar* md5 = ruk_str_get_md5_str(uri);
  EXPECT_TRUE(g_file_test((home() + "/.cache/thumbnails/normal/" + md5 + ".png").c_str(), G_FILE_TEST_IS_REGULAR));
  g_free(md5);
  g_free(uri);
}

TEST_F(Renderer, UnloadableFileLogsAWarning) {
  std::string bogus = write_file("pics/broken.png", "not a picture");
  make(ruk_cell_renderer_icon_new());
  g_object_set(cell_, "icon", bogus.c_str(), nullptr);
  // Capturing begins after the property is set, so the one warning counted below comes from
  // drawing.
  kal::test::LogCapture log;
  GdkPixbuf* pixels = render(48, 48);
  EXPECT_EQ(changed_box(pixels, kWhite).width, 0);
  g_object_unref(pixels);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "Failed to load \"" + bogus + "\": "), 1) << log.dump();
}

TEST_F(Renderer, FollowStateTintsSelectedIcons) {
  std::string image = kal::test::write_solid_png(path("pics/grey.png"), 16, 16, 0xc0c0c0);
  make(ruk_cell_renderer_icon_new());
  // Image, requested size and cell all measure 16 pixels, so nothing is scaled and the pixel at
  // (8, 8) carries the image's own colour.
  g_object_set(cell_, "icon", image.c_str(), "size", 16, nullptr);
  gtk_widget_grab_focus(view_);
  // The tint expected below is the colour of a focused selection.
  ASSERT_TRUE(gtk_widget_has_focus(view_));

  GdkPixbuf* plain = render(16, 16);
  EXPECT_EQ(pixel_at(plain, 8, 8), 0xc0c0c0u);
  g_object_unref(plain);

  GdkPixbuf* selected = render(16, 16, GTK_CELL_RENDERER_SELECTED);
  const GdkColor& tint = gtk_widget_get_style(view_)->base[GTK_STATE_SELECTED];
  // Works out the tint in integers. Dividing a 16-bit component by 255 gives 0 to 257, and the
  // shift divides by 256: for 0xc0 = 192, a component of 0xffff gives 192 * 257 >> 8 = 192, and
  // 0x8000 gives 192 * 128 >> 8 = 96.
  auto channel = [](int c, int component) { return (c * (component / 255)) >> 8; };
  guint32 expected = (guint32(channel(0xc0, tint.red)) << 16) | (guint32(channel(0xc0, tint.green)) << 8) |
                     guint32(channel(0xc0, tint.blue));
  EXPECT_EQ(pixel_at(selected, 8, 8), expected);
  g_object_unref(selected);

  // Prelit brightens: 0xc0 + 0xc0/8 + 24 = 0xf0.
  GdkPixbuf* prelit = render(16, 16, GTK_CELL_RENDERER_PRELIT);
  EXPECT_EQ(pixel_at(prelit, 8, 8), 0xf0f0f0u);
  g_object_unref(prelit);

  // The property is on by default, so the drawings above followed the state without setting it.
  g_object_set(cell_, "follow-state", FALSE, nullptr);
  GdkPixbuf* untinted = render(16, 16, GTK_CELL_RENDERER_SELECTED);
  EXPECT_EQ(pixel_at(untinted, 8, 8), 0xc0c0c0u);
  g_object_unref(untinted);
}

TEST_F(Renderer, IconSizeAndOffsets) {
  make(ruk_cell_renderer_icon_new());
  g_object_set(cell_, "size", 48, "xpad", 2, "ypad", 3, "xalign", 0.0f, "yalign", 0.5f, nullptr);
  gint x, y, w, h;
  // Without a cell area the offsets are 0, and the size is the icon plus padding on both sides: 48
  // + 2 * 2 = 52 and 48 + 2 * 3 = 54.
  gtk_cell_renderer_get_size(cell_, view_, nullptr, &x, &y, &w, &h);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w, 52);
  EXPECT_EQ(h, 54);
  GdkRectangle area = {0, 0, 100, 60};
  gtk_cell_renderer_get_size(cell_, view_, &area, &x, &y, &w, &h);
  EXPECT_EQ(x, 2);
  // The free height is counted without the padding: 60 - 48 = 12, half of which is 6, and ypad
  // adds 3.
  EXPECT_EQ(y, 3 + 6);
  // Right to left: alignment 0 is the right edge.
  gtk_widget_set_direction(view_, GTK_TEXT_DIR_RTL);
  gtk_cell_renderer_get_size(cell_, view_, &area, &x, &y, nullptr, nullptr);
  // The whole free width, 100 - 48 = 52, now lies to the left of the icon, and xpad adds 2.
  EXPECT_EQ(x, 2 + 52);
  // A cell smaller than the icon gives no negative offset.
  GdkRectangle small = {0, 0, 10, 10};
  gtk_cell_renderer_get_size(cell_, view_, &small, &x, &y, nullptr, nullptr);
  // The free space would be 10 - 48 = -38; it counts as 0, so just the padding remains.
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
}

TEST_F(Renderer, IconPropertiesDefaultsAndStaticNames) {
  make(ruk_cell_renderer_icon_new());
  gboolean follow = FALSE;
  gint size = 0;
  // Starts as a non-null dummy that is never dereferenced, so the null read back below must have
  // been written by the getter.
  gchar* icon = reinterpret_cast<gchar*>(1);
  g_object_get(cell_, "follow-state", &follow, "size", &size, "icon", &icon, nullptr);
  EXPECT_TRUE(follow);
  EXPECT_EQ(size, 48);
  // A renderer whose icon was never set reads back as null, unlike one that was cleared after
  // having a name.
  EXPECT_EQ(icon, nullptr);
  EXPECT_STREQ(g_type_name(G_OBJECT_TYPE(cell_)), "RukCellRendererIcon");

  // A static string is kept, not copied; replacing it must not free it.
  static const char kName[] = "folder";
  GValue value = G_VALUE_INIT;
  g_value_init(&value, G_TYPE_STRING);
  // Marks the string as static, so the value does not own it and the unset below leaves it alone.
  g_value_set_static_string(&value, kName);
  g_object_set_property(G_OBJECT(cell_), "icon", &value);
  g_value_unset(&value);
  g_object_get(cell_, "icon", &icon, nullptr);
  EXPECT_STREQ(icon, "folder");
  g_free(icon);
  // The first call lets go of the static name, the second of one given through g_object_set, so
  // both kinds of old name are replaced once.
  g_object_set(cell_, "icon", "user-home", nullptr);
  g_object_set(cell_, "icon", "folder", nullptr);

  kal::test::LogCapture log;
  // The final false picks the getter, so the warning must come from this class's own get_property.
  kal::test::call_with_unknown_property_id(cell_, "size", 42, false);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, "widgets/ruk-cell-renderer-icon.cc")) << log.dump();
}

}  // namespace

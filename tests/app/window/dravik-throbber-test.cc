// The busy indicator: which tile it shows at rest and while turning, its
// timer, pictures from the theme and the built-in one.
#include "app/window/dravik-throbber.h"

#include <gtest/gtest.h>

#include <string>

#include "app/window/dravik-statusbar.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"

namespace {

using kal::test::pixel_at;

constexpr guint32 kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kBackground = 0x808080;

// A strip of opaque tiles of one colour each, 16 pixels high.
GdkPixbuf* new_strip(std::initializer_list<guint32> colours, int height = 16) {
  GdkPixbuf* strip = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 16 * int(colours.size()), height);
  int x = 0;
  for (guint32 rgb : colours) {
    GdkPixbuf* tile = gdk_pixbuf_new_subpixbuf(strip, x, 0, 16, height);
    gdk_pixbuf_fill(tile, (rgb << 8) | 0xff);
    g_object_unref(tile);
    x += 16;
  }
  return strip;
}

class ThrobberTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    HomeTest::TearDown();
  }

  // The fixture theme, with PICTURE as its own "process-working" (NULL:
  // none, so the built-in one shows). Each call puts a new folder first in
  // the theme's search path, since the theme does not look at a folder it
  // read again at once.
  void use_theme_picture(GdkPixbuf* picture) {
    std::string folder = "icons-" + std::to_string(++themes_);
    std::string icons = path(folder);
    std::string index = kal::test::data_dir() + "/share/icons/kaltest/index.theme";
    gchar* contents = nullptr;
    gsize length = 0;
    ASSERT_TRUE(g_file_get_contents(index.c_str(), &contents, &length, nullptr));
    std::string theme(contents, length);
    g_free(contents);
    if (picture == nullptr) {
      // Our own theme of that name without the parents that carry one.
      theme.replace(theme.find("Inherits=gnome,hicolor"), 22, "Inherits=hicolor");
    }
    write_file(folder + "/kaltest/index.theme", theme);
    if (picture != nullptr) {
      write_file(folder + "/kaltest/16x16/actions/.keep", "");
      ASSERT_TRUE(gdk_pixbuf_save(picture, (icons + "/kaltest/16x16/actions/process-working.png").c_str(), "png",
                                  nullptr, nullptr));
    }
    gtk_icon_theme_prepend_search_path(gtk_icon_theme_get_default(), icons.c_str());
  }

  // A grey window with the throbber at (8, 8).
  GtkWidget* show_throbber() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GdkColor grey = {0, 0x8080, 0x8080, 0x8080};
    gtk_widget_modify_bg(window_, GTK_STATE_NORMAL, &grey);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed);
    GtkWidget* throbber = dravik_throbber_new();
    gtk_fixed_put(GTK_FIXED(fixed), throbber, 8, 8);
    gtk_window_set_default_size(GTK_WINDOW(window_), 40, 40);
    kal::test::show_and_focus(window_);
    return throbber;
  }

  // The colour of every pixel of the throbber, or 0xffffffff when they
  // differ.
  static guint32 uniform_colour(GtkWidget* throbber) {
    kal::test::run_until_idle(10);
    auto pixels = kal::adopt(kal::test::grab_pixbuf(throbber));
    EXPECT_TRUE(pixels);
    if (!pixels) return 0xffffffff;
    EXPECT_EQ(gdk_pixbuf_get_width(pixels.get()), 16);
    EXPECT_EQ(gdk_pixbuf_get_height(pixels.get()), 16);
    guint32 first = pixel_at(pixels.get(), 0, 0);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x)
        if (pixel_at(pixels.get(), x, y) != first) return 0xffffffff;
    return first;
  }

  // Runs the main loop until the throbber's timer has ended (a tick after
  // "animated" went off) or 2 s passed.
  static void let_timer_end() { kal::test::run_until_idle(150); }

  GtkWidget* window_ = nullptr;
  int themes_ = 0;
};

// Tile 0 at rest; while turning, tile 0 is skipped. With two tiles that is
// tile 1 all the time, until the timer has ended after "animated" went off:
// then the count starts again at tile 0, also when it was turned on and
// off again before any tick.
TEST_F(ThrobberTest, RestsOnTileZeroAndTurnsThroughTheOthers) {
  auto strip = kal::adopt(new_strip({kRed, kGreen}));
  use_theme_picture(strip.get());
  GtkWidget* throbber = show_throbber();
  DravikThrobber* t = DRAVIK_THROBBER(throbber);
  GtkRequisition requisition;
  gtk_widget_size_request(throbber, &requisition);
  EXPECT_EQ(requisition.width, 16);
  EXPECT_EQ(requisition.height, 16);

  int notified = 0;
  g_signal_connect_swapped(throbber, "notify::animated", G_CALLBACK(+[](int* n) { ++*n; }), &notified);

  EXPECT_FALSE(dravik_throbber_get_animated(t));
  EXPECT_EQ(uniform_colour(throbber), kRed);

  dravik_throbber_set_animated(t, TRUE);
  dravik_throbber_set_animated(t, TRUE);
  EXPECT_EQ(notified, 1);
  kal::test::run_until_idle(120);  // several ticks
  EXPECT_EQ(uniform_colour(throbber), kGreen);

  gboolean animated = FALSE;
  g_object_get(throbber, "animated", &animated, nullptr);
  EXPECT_TRUE(animated);
  g_object_set(throbber, "animated", FALSE, nullptr);
  EXPECT_EQ(notified, 2);
  let_timer_end();
  EXPECT_EQ(uniform_colour(throbber), kRed);

  // On and off before the first tick.
  dravik_throbber_set_animated(t, TRUE);
  dravik_throbber_set_animated(t, FALSE);
  EXPECT_EQ(notified, 4);
  let_timer_end();
  EXPECT_EQ(uniform_colour(throbber), kRed);
}

// Pictures that hold no whole tile draw nothing; a single tile is all
// there is to show, turning or not.
TEST_F(ThrobberTest, OddPictures) {
  struct Case {
    const char* name;
    int tiles;
    int height;
    bool animated;
    guint32 shown;
  } cases[] = {
      {"narrower than a tile", 0, 16, false, kBackground},
      {"lower than a tile", 2, 8, false, kBackground},
      {"lower than a tile, turning", 2, 8, true, kBackground},
      {"one tile", 1, 16, false, kBlue},
      {"one tile, turning", 1, 16, true, kBlue},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GdkPixbuf* picture = c.tiles == 0 ? gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 8, 16)
                         : c.tiles == 1 ? new_strip({kBlue}, c.height)
                                        : new_strip({kBlue, kBlue}, c.height);
    if (c.tiles == 0) gdk_pixbuf_fill(picture, (kBlue << 8) | 0xff);
    use_theme_picture(picture);
    g_object_unref(picture);
    kal::test::LogCapture log;
    GtkWidget* throbber = show_throbber();
    dravik_throbber_set_animated(DRAVIK_THROBBER(throbber), c.animated);
    kal::test::run_until_idle(c.animated ? 80 : 0);
    EXPECT_EQ(uniform_colour(throbber), c.shown);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();
    gtk_widget_destroy(window_);
    window_ = nullptr;
  }
}

// A theme without a picture of its own gets the program's: 8 x 4 tiles,
// the resting one different from the turning ones, which differ from each
// other.
TEST_F(ThrobberTest, BuiltInPicture) {
  use_theme_picture(nullptr);
  GtkWidget* throbber = show_throbber();  // the class registers its picture
  auto frames = kal::adopt(gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "process-working", 16,
                                                    GTK_ICON_LOOKUP_USE_BUILTIN, nullptr));
  ASSERT_TRUE(frames);
  EXPECT_EQ(gdk_pixbuf_get_width(frames.get()), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(frames.get()), 64);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(frames.get()));

  auto tile = [&](int n) {
    auto sub = kal::adopt(gdk_pixbuf_new_subpixbuf(frames.get(), n % 8 * 16, n / 8 * 16, 16, 16));
    std::string bytes;
    const guchar* pixels = gdk_pixbuf_get_pixels(sub.get());
    for (int y = 0; y < 16; ++y)
      bytes.append(reinterpret_cast<const char*>(pixels + y * gdk_pixbuf_get_rowstride(sub.get())), 16 * 4);
    return bytes;
  };
  EXPECT_NE(tile(0), tile(1));
  EXPECT_NE(tile(1), tile(9));
  EXPECT_NE(tile(9), tile(31));

  // What the widget draws at rest is that picture's tile 0 on the window.
  kal::test::run_until_idle(10);
  auto shown = kal::adopt(kal::test::grab_pixbuf(throbber));
  ASSERT_TRUE(shown);
  auto expected = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16));
  gdk_pixbuf_fill(expected.get(), (kBackground << 8) | 0xff);
  auto rest = kal::adopt(gdk_pixbuf_new_subpixbuf(frames.get(), 0, 0, 16, 16));
  gdk_pixbuf_composite(rest.get(), expected.get(), 0, 0, 16, 16, 0, 0, 1, 1, GDK_INTERP_NEAREST, 255);
  int differing = 0, drawn = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      guint32 want = pixel_at(expected.get(), x, y), got = pixel_at(shown.get(), x, y);
      drawn += want != kBackground;
      // Compositing may round one step differently from the server.
      for (int shift : {0, 8, 16})
        if (std::abs(int((want >> shift) & 0xff) - int((got >> shift) & 0xff)) > 2) {
          ++differing;
          break;
        }
    }
  EXPECT_GT(drawn, 20);
  EXPECT_EQ(differing, 0);

  dravik_throbber_set_animated(DRAVIK_THROBBER(throbber), TRUE);
  kal::test::run_until_idle(90);
  kal::test::screenshot_if_asked(throbber, "throbber-built-in");
}

// Disposing of a turning throbber stops its timer.
TEST_F(ThrobberTest, DestroyedWhileTurning) {
  GtkWidget* throbber = show_throbber();
  dravik_throbber_set_animated(DRAVIK_THROBBER(throbber), TRUE);
  kal::test::run_until_idle(60);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  kal::test::run_until_idle(100);  // a tick left behind would touch freed memory
  SUCCEED();
}

// For a look by eye: the status bar under a menu bar with a turning
// throbber at its end, as the main window shows them.
TEST_F(ThrobberTest, Screenshot) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), 420, 120);
  GtkWidget* vbox = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window_), vbox);
  GtkWidget* hbox = gtk_hbox_new(FALSE, 0);
  gtk_box_pack_start(GTK_BOX(vbox), hbox, FALSE, FALSE, 0);
  GtkWidget* menubar = gtk_menu_bar_new();
  for (const char* label : {"_File", "_Edit", "_View", "_Go", "_Help"})
    gtk_menu_shell_append(GTK_MENU_SHELL(menubar), gtk_menu_item_new_with_mnemonic(label));
  gtk_box_pack_start(GTK_BOX(hbox), menubar, TRUE, TRUE, 0);
  GtkWidget* throbber = dravik_throbber_new();
  gtk_box_pack_start(GTK_BOX(hbox), throbber, FALSE, FALSE, 4);
  gtk_box_pack_start(GTK_BOX(vbox), gtk_label_new("(the folder view)"), TRUE, TRUE, 0);
  GtkWidget* statusbar = dravik_statusbar_new();
  dravik_statusbar_set_text(DRAVIK_STATUSBAR(statusbar), "14 items (2.3 MiB), Free space: 41.7 GiB");
  gtk_box_pack_start(GTK_BOX(vbox), statusbar, FALSE, FALSE, 0);
  kal::test::show_and_focus(window_);
  dravik_throbber_set_animated(DRAVIK_THROBBER(throbber), TRUE);
  kal::test::run_until_idle(200);
  kal::test::screenshot_if_asked(window_, "statusbar-throbber");
  EXPECT_TRUE(dravik_throbber_get_animated(DRAVIK_THROBBER(throbber)));
}

}  // namespace

// The stock ids of the application and the icons they stand for.
#include "app/core/dravik-stock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-icon-names.h"
#include "widgets/ruk-utils.h"

namespace {

struct StockCase {
  const char* stock_id;
  const char* icon_name;
};

constexpr StockCase kStock[] = {
    {"dravik-downloads", "emblem-downloads"},   {"dravik-documents", "emblem-documents"},
    {"dravik-pictures", "emblem-photos"},       {"dravik-public", "emblem-shared"},
    {"dravik-desktop", "gnome-fs-desktop"},     {"dravik-home", "gnome-fs-home"},
    {"dravik-shortcuts", "stock_kalmora-shortcuts"}, {"dravik-templates", "stock_kalmora-templates"},
    {"dravik-trash-empty", "gnome-fs-trash-empty"}, {"dravik-trash-full", "gnome-fs-trash-full"},
    {"dravik-music", "audio-x-generic"},        {"dravik-videos", "video-x-generic"},
};

bool same_pixels(GdkPixbuf* a, GdkPixbuf* b) {
  if (gdk_pixbuf_get_width(a) != gdk_pixbuf_get_width(b) || gdk_pixbuf_get_height(a) != gdk_pixbuf_get_height(b) ||
      gdk_pixbuf_get_n_channels(a) != gdk_pixbuf_get_n_channels(b))
    return false;
  int row = gdk_pixbuf_get_width(a) * gdk_pixbuf_get_n_channels(a);
  for (int y = 0; y < gdk_pixbuf_get_height(a); ++y)
    if (std::memcmp(gdk_pixbuf_get_pixels(a) + y * gdk_pixbuf_get_rowstride(a),
                    gdk_pixbuf_get_pixels(b) + y * gdk_pixbuf_get_rowstride(b), row) != 0)
      return false;
  return true;
}

class StockTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
};

// Each id draws the very icon of its name (at menu size), including the
// two the program ships itself.
TEST_F(StockTest, EveryIdShowsItsThemedIcon) {
  static const std::string data = std::string(KAL_SOURCE_DIR) + "/data";
  ruk_set_data_dir(data.c_str());
  kal::test::LogCapture log;
  dravik_stock_init();
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING), 0) << log.dump();

  GtkStyle* style = gtk_widget_get_default_style();
  for (const auto& c : kStock) {
    SCOPED_TRACE(c.stock_id);
    GtkIconSet* icon_set = gtk_icon_factory_lookup_default(c.stock_id);
    ASSERT_NE(icon_set, nullptr);
    auto rendered = kal::adopt(gtk_icon_set_render_icon(icon_set, style, GTK_TEXT_DIR_LTR, GTK_STATE_NORMAL,
                                                        GTK_ICON_SIZE_MENU, nullptr, nullptr));
    // The icon the theme draws for the name: itself, or the standard name
    // that stands for it where the theme has one of its own.
    GtkIconInfo* info = ruk_icon_names_lookup(gtk_icon_theme_get_default(), c.icon_name, 16, GtkIconLookupFlags(0));
    ASSERT_NE(info, nullptr);
    auto themed = kal::adopt(gtk_icon_info_load_icon(info, nullptr));
    gtk_icon_info_free(info);
    ASSERT_TRUE(rendered);
    ASSERT_TRUE(themed);
    EXPECT_TRUE(same_pixels(rendered.get(), themed.get()));
  }

  // Once is enough: a second start-up adds no second copy of the folder.
  dravik_stock_init();
  gchar** paths = nullptr;
  gint n_paths = 0;
  gtk_icon_theme_get_search_path(gtk_icon_theme_get_default(), &paths, &n_paths);
  int own = 0;
  for (gint n = 0; n < n_paths; ++n) own += (data + "/icons") == paths[n];
  g_strfreev(paths);
  EXPECT_EQ(own, 1);
}

// Without the shipped icons (a data directory that holds none) their ids
// are left out with a warning; the others stay.
TEST_F(StockTest, IdsWhoseIconIsMissingAreLeftOut) {
  ruk_set_data_dir("/nonexistent");
  kal::test::LogCapture log;
  dravik_stock_init();
  for (const auto& c : kStock) {
    SCOPED_TRACE(c.stock_id);
    bool shipped = std::strncmp(c.icon_name, "stock_kalmora-", 14) == 0;
    EXPECT_EQ(gtk_icon_factory_lookup_default(c.stock_id) == nullptr, shipped);
    EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, c.icon_name), shipped ? 1 : 0) << log.dump();
  }
}

}  // namespace

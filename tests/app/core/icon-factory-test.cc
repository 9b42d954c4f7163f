// The icon factory: the cache, ring and sweep, icon files (only regular
// ones of bounded size), framing, scaling, the fallback icon, theme
// changes, and files' thumbnails through the three size classes with the
// loading icon in between.
#include "app/core/dravik-icon-factory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <string>
#include <vector>

#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "widgets/ruk-md5.h"

namespace kal::test {
namespace {

using Rgb = std::array<int, 3>;

Rgb pixel(GdkPixbuf* pb, int x, int y) {
  const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * gdk_pixbuf_get_n_channels(pb);
  return {p[0], p[1], p[2]};
}

bool near(Rgb a, Rgb b) {
  for (int i = 0; i < 3; ++i)
    if (std::abs(a[i] - b[i]) > 40) return false;
  return true;
}

class IconFactoryTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    make_factory();
  }
  void make_factory() {
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    theme = adopt(gtk_icon_theme_new());
    // The fixture theme, the program's own icons, and hicolor's index.
    const std::string fixture = data_dir() + "/share/icons";
    const gchar* dirs[] = {fixture.c_str(), KAL_SOURCE_DIR "/data/icons", "/usr/share/icons"};
    gtk_icon_theme_set_search_path(theme.get(), dirs, 3);
    gtk_icon_theme_set_custom_theme(theme.get(), "kaltest");
    factory = adopt(dravik_icon_factory_get_for_icon_theme(theme.get()));
  }
  void TearDown() override {
    factory.reset();
    theme.reset();
    FileTest::TearDown();
  }

  Ref<GdkPixbuf> icon(const char* name, int w, int h, bool wants_default = false) {
    return adopt(dravik_icon_factory_load_icon_at_size(factory.get(), name, w, h, wants_default));
  }
  Ref<GdkPixbuf> file_icon(DravikFile* file, int w, int h) {
    return adopt(dravik_icon_factory_load_file_icon_at_size(factory.get(), file, DRAVIK_FILE_ICON_STATE_DEFAULT, w,
                                                            h, 8));
  }

  std::string image(const std::string& name, int w, int h, guint32 rgba, const char* type = "png",
                    bool alpha = false) {
    auto pb = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h));
    gdk_pixbuf_fill(pb.get(), rgba);
    const std::string file = home() + "/" + name;
    g_mkdir_with_parents(g_path_get_dirname(file.c_str()), 0755);
    EXPECT_TRUE(gdk_pixbuf_save(pb.get(), file.c_str(), type, nullptr, NULL));
    return file;
  }

  static bool is_thumbnail(GdkPixbuf* pb) { return g_object_get_data(G_OBJECT(pb), "dravik-icon-thumb-path") != nullptr; }
  bool is_loading_icon(GdkPixbuf* pb, int w, int h) { return icon("gnome-fs-loading-icon", w, h).get() == pb; }

  // Runs the main loop until the file changed (a delivery), at most 10 s.
  static bool delivered(SignalCount& changed) {
    const int seen = changed.count;
    return wait_for([&] { return changed.count > seen; });
  }

  std::string cache_file(const std::string& folder, const std::string& file) {
    kal::GChars uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    kal::GChars digest(ruk_str_get_md5_str(uri.get()));
    return home() + "/.cache/thumbnails/" + folder + "/" + digest.get() + ".png";
  }

  Ref<GtkIconTheme> theme;
  Ref<DravikIconFactory> factory;
};

TEST_F(IconFactoryTest, OneFactoryPerTheme) {
  auto again = adopt(dravik_icon_factory_get_for_icon_theme(theme.get()));
  EXPECT_EQ(again.get(), factory.get());
  EXPECT_EQ(dravik_icon_factory_get_icon_theme(factory.get()), theme.get());
  GtkIconTheme* served = nullptr;
  g_object_get(factory.get(), "icon-theme", &served, nullptr);
  EXPECT_EQ(served, theme.get());
  g_object_unref(served);
  // The theme does not keep its factory alive.
  DravikIconFactory* gone = factory.get();
  g_object_add_weak_pointer(G_OBJECT(gone), reinterpret_cast<gpointer*>(&gone));
  factory.reset();
  again.reset();
  EXPECT_EQ(gone, nullptr);
  factory = adopt(dravik_icon_factory_get_for_icon_theme(theme.get()));
  EXPECT_NE(factory.get(), nullptr);
  auto by_default = adopt(dravik_icon_factory_get_default());
  EXPECT_EQ(dravik_icon_factory_get_icon_theme(by_default.get()), gtk_icon_theme_get_default());
  auto default_again = adopt(dravik_icon_factory_get_default());
  EXPECT_EQ(by_default.get(), default_again.get());
}

TEST_F(IconFactoryTest, NamedIconsAreCachedByNameAndSize) {
  auto first = icon("text-x-generic", 48, 48);
  ASSERT_TRUE(first);
  const guint held = G_OBJECT(first.get())->ref_count;
  auto second = icon("text-x-generic", 48, 48);
  EXPECT_EQ(first.get(), second.get());
  EXPECT_EQ(G_OBJECT(first.get())->ref_count, held + 1) << "one more reference each time";
  auto smaller = icon("text-x-generic", 24, 24);
  ASSERT_TRUE(smaller);
  EXPECT_NE(smaller.get(), first.get());
  EXPECT_EQ(gdk_pixbuf_get_width(smaller.get()), 24);

  EXPECT_FALSE(icon("no-such-icon", 48, 48));
  EXPECT_FALSE(icon("", 48, 48));
  struct Case {
    const char* name;
    int w, h;
  };
  for (const Case& c : {Case{"no-such-icon", 48, 48}, Case{"", 37, 21}, Case{nullptr, 64, 64}}) {
    SCOPED_TRACE(c.name ? c.name : "NULL");
    auto fallback = icon(c.name, c.w, c.h, true);
    ASSERT_TRUE(fallback);
    const int size = std::min(c.w, c.h);  // the picture is square
    EXPECT_EQ(gdk_pixbuf_get_width(fallback.get()), size);
    EXPECT_EQ(gdk_pixbuf_get_height(fallback.get()), size);
    // Never cached: each call makes one anew.
    EXPECT_NE(icon(c.name, c.w, c.h, true).get(), fallback.get());
  }
}

// The 32 most recently used survive a sweep even when nobody holds them;
// everything else that only the cache holds goes.
TEST_F(IconFactoryTest, TheRingKeepsTheRecentAcrossSweeps) {
  std::vector<GdkPixbuf*> weak(40, nullptr);
  Ref<GdkPixbuf> held;
  for (int i = 0; i < 40; ++i) {
    auto pb = icon("text-x-generic", 10 + i, 10 + i);
    ASSERT_TRUE(pb);
    weak[size_t(i)] = pb.get();
    g_object_add_weak_pointer(G_OBJECT(pb.get()), reinterpret_cast<gpointer*>(&weak[size_t(i)]));
    if (i == 3) held = pb;
  }
  _dravik_icon_factory_sweep(factory.get());
  for (int i = 0; i < 40; ++i) {
    const bool alive = i >= 8 || i == 3;
    EXPECT_EQ(weak[size_t(i)] != nullptr, alive) << i;
  }
  // Survivors are found again, the held one too.
  EXPECT_EQ(icon("text-x-generic", 49, 49).get(), weak[39]);
  EXPECT_EQ(icon("text-x-generic", 13, 13).get(), held.get());
  for (GdkPixbuf*& w : weak)
    if (w != nullptr) g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
}

// A change of any theme empties cache and ring; the next requests load
// from the theme as it is now.
TEST_F(IconFactoryTest, AThemeChangeReloadsIcons) {
  // A second theme whose text icon is red.
  const std::string base = path("themes/kalred");
  g_mkdir_with_parents((base + "/48x48/mimetypes").c_str(), 0755);
  write_file("themes/kalred/index.theme",
             "[Icon Theme]\nName=kalred\nDirectories=48x48/mimetypes\n\n[48x48/mimetypes]\nSize=48\nType=Fixed\n");
  auto red = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 48));
  gdk_pixbuf_fill(red.get(), 0xdd1111ff);
  ASSERT_TRUE(gdk_pixbuf_save(red.get(), (base + "/48x48/mimetypes/text-x-generic.png").c_str(), "png", nullptr, NULL));
  gtk_icon_theme_prepend_search_path(theme.get(), path("themes").c_str());

  auto before = icon("text-x-generic", 48, 48);
  ASSERT_TRUE(before);
  GdkPixbuf* weak = before.get();
  g_object_add_weak_pointer(G_OBJECT(weak), reinterpret_cast<gpointer*>(&weak));
  const Rgb old_colour = pixel(before.get(), 24, 24);
  before.reset();
  ASSERT_NE(weak, nullptr) << "the cache and the ring hold it";
  gtk_icon_theme_set_custom_theme(theme.get(), "kalred");  // emits "changed"
  EXPECT_EQ(weak, nullptr);
  auto after = icon("text-x-generic", 48, 48);
  ASSERT_TRUE(after);
  EXPECT_TRUE(near(pixel(after.get(), 24, 24), {0xdd, 0x11, 0x11}));
  EXPECT_FALSE(near(old_colour, {0xdd, 0x11, 0x11}));
}

// An icon given by its file name (a desktop entry's Icon in a browsed
// folder) is read only from a regular file of bounded size: a named pipe
// would hang the window, a device or a huge file fill its memory.
TEST_F(IconFactoryTest, IconFilesMustBeRegularFilesOfBoundedSize) {
  const std::string small = image("small.png", 16, 16, 0x2244aaff);
  const std::string fifo = home() + "/pipe.png";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::string huge = home() + "/huge.png";
  {
    int fd = open(huge.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    std::string head = read_file(small);
    ASSERT_EQ(write(fd, head.data(), head.size()), ssize_t(head.size()));
    ASSERT_EQ(ftruncate(fd, 17 * 1024 * 1024), 0);
    close(fd);
  }
  struct Case {
    std::string file;
    bool loads;
  };
  const Case cases[] = {{small, true}, {fifo, false}, {"/dev/zero", false}, {home(), false}, {huge, false},
                        {home() + "/missing.png", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    auto pb = icon(c.file.c_str(), 48, 48);
    EXPECT_EQ(bool(pb), c.loads);
    // Loaded at scale into the size asked for.
    if (pb) {
      EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 48);
    }
    EXPECT_TRUE(icon(c.file.c_str(), 48, 48, true)) << "the fallback icon";
  }
  // A desktop entry naming the pipe as its icon shows its themed icon.
  auto entry = file_for(make_file("launcher.desktop", "[Desktop Entry]\nType=Application\nName=L\nExec=true\nIcon=" +
                                                          fifo + "\n"));
  dravik_file_refresh_if_stale(entry.get());
  ASSERT_STREQ(dravik_vfs_info_get_custom_icon(entry->info), fifo.c_str());
  auto shown = file_icon(entry.get(), 48, 48);
  ASSERT_TRUE(shown);
  const gchar* themed = dravik_file_get_icon_name(entry.get(), DRAVIK_FILE_ICON_STATE_DEFAULT, theme.get());
  EXPECT_EQ(shown.get(), icon(themed, 48, 48, true).get());
}

// Images from a thumbnail folder get a frame from 128 pixels on, unless
// their border shows a shape of their own.
TEST_F(IconFactoryTest, ThumbnailsAreFramed) {
  struct Case {
    const char* name;
    int w, h;
    bool alpha;
    int hole_x, hole_y;  // a transparent pixel, or -1
    const char* folder;  // below the home
    bool framed;
  };
  const Case cases[] = {
      {"small.png", 100, 100, false, -1, -1, "/.thumbnails/normal", false},
      {"wide.png", 128, 64, false, -1, -1, "/.thumbnails/normal", true},
      {"shared-cache.png", 128, 64, false, -1, -1, "/.cache/thumbnails/normal", true},
      {"opaque-alpha.png", 128, 64, true, -1, -1, "/.thumbnails/normal", true},
      {"shaped.png", 128, 64, true, 127, 30, "/.cache/thumbnails/normal", false},
      {"hole-inside.png", 128, 64, true, 60, 30, "/.cache/thumbnails/large", true},
      {"elsewhere.png", 128, 64, false, -1, -1, "/pictures", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pb = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, c.alpha, 8, c.w, c.h));
    gdk_pixbuf_fill(pb.get(), 0x30c030ff);
    if (c.hole_x >= 0) {
      guchar* p = gdk_pixbuf_get_pixels(pb.get()) + c.hole_y * gdk_pixbuf_get_rowstride(pb.get()) + c.hole_x * 4;
      p[3] = 0;
    }
    const std::string dir = home() + c.folder;
    g_mkdir_with_parents(dir.c_str(), 0700);
    const std::string file = dir + "/" + c.name;
    ASSERT_TRUE(gdk_pixbuf_save(pb.get(), file.c_str(), "png", nullptr, NULL));
    auto loaded = icon(file.c_str(), c.w, c.h);
    ASSERT_TRUE(loaded);
    const int border = c.framed ? 9 : 0;
    EXPECT_EQ(gdk_pixbuf_get_width(loaded.get()), c.w + border);
    EXPECT_EQ(gdk_pixbuf_get_height(loaded.get()), c.h + border);
    if (c.framed) {
      EXPECT_EQ(pixel(loaded.get(), 0, 0), (Rgb{0, 0, 0}));  // the outline
      EXPECT_EQ(pixel(loaded.get(), 1, 10), (Rgb{187, 187, 187}));
      EXPECT_EQ(pixel(loaded.get(), 3 + c.w / 2, 3 + c.h / 2), (Rgb{0x30, 0xc0, 0x30}));
    }
  }
}

TEST_F(IconFactoryTest, ScaleToFit) {
  auto source = [](int w, int h) { return adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h)); };
  struct Case {
    int w, h, into_w, into_h, out_w, out_h;
  };
  const Case cases[] = {
      {40, 30, 96, 96, 96, 72}, {300, 100, 30, 30, 30, 10}, {1000, 1, 10, 10, 10, 1}, {50, 50, 100, 20, 20, 20},
      {3, 1000, 64, 64, 1, 64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    auto pb = adopt(dravik_gdk_pixbuf_scale_ratio(source(c.w, c.h).get(), c.into_w, c.into_h));
    ASSERT_TRUE(pb);
    EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), c.out_w);
    EXPECT_EQ(gdk_pixbuf_get_height(pb.get()), c.out_h);
  }
  LogCapture log;
  EXPECT_EQ(dravik_gdk_pixbuf_scale_ratio(source(10, 10).get(), 0, 10), nullptr);
  EXPECT_EQ(dravik_gdk_pixbuf_scale_ratio(nullptr, 10, 10), nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "dravik_gdk_pixbuf_scale_ratio"), 2);
}

// The loading icon shows first; the thumbnail replaces it once it has
// arrived, and stays in the cache.
TEST_F(IconFactoryTest, TheLoadingIconShowsUntilTheThumbnailArrives) {
  g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);
  auto file = file_for(image("picture.png", 400, 300, 0x2040e0ff));
  SignalCount changed(file.get(), "changed");
  auto first = file_icon(file.get(), 160, 120);
  EXPECT_TRUE(is_loading_icon(first.get(), 160, 120));
  EXPECT_EQ(dravik_file_get_thumb_state(file.get()), DRAVIK_FILE_THUMB_STATE_LOADING);
  ASSERT_TRUE(delivered(changed));
  auto thumbnail = file_icon(file.get(), 160, 120);
  ASSERT_TRUE(is_thumbnail(thumbnail.get()));
  EXPECT_EQ(gdk_pixbuf_get_width(thumbnail.get()), 169);  // 160 x 120, framed
  EXPECT_EQ(gdk_pixbuf_get_height(thumbnail.get()), 129);
  EXPECT_TRUE(near(pixel(thumbnail.get(), 80, 60), {0x20, 0x40, 0xe0}));
  EXPECT_EQ(dravik_file_get_thumb_state(file.get()), DRAVIK_FILE_THUMB_STATE_UNKNOWN);
  EXPECT_EQ(file_icon(file.get(), 160, 120).get(), thumbnail.get());
  EXPECT_TRUE(g_file_test(cache_file("normal", home() + "/picture.png").c_str(), G_FILE_TEST_EXISTS));
  // What cannot be thumbnailed keeps its themed icon.
  auto text = file_for(make_file("notes.txt", "words\n"));
  auto text_icon = file_icon(text.get(), 48, 48);
  EXPECT_FALSE(is_thumbnail(text_icon.get()));
  EXPECT_EQ(dravik_file_get_thumb_state(text.get()), DRAVIK_FILE_THUMB_STATE_NONE);
}

TEST_F(IconFactoryTest, WithoutThumbnailsFilesGetTheirThemedIcon) {
  auto photo = file_for(image("photo.jpg", 640, 480, 0xa02020ff, "jpeg"));
  auto shown = file_icon(photo.get(), 48, 48);
  const gchar* themed = dravik_file_get_icon_name(photo.get(), DRAVIK_FILE_ICON_STATE_DEFAULT, theme.get());
  ASSERT_NE(themed, nullptr);
  EXPECT_EQ(shown.get(), icon(themed, 48, 48).get());
  EXPECT_EQ(dravik_file_get_thumb_state(photo.get()), DRAVIK_FILE_THUMB_STATE_UNKNOWN) << "nothing was ordered";
  for (gint64 end = g_get_monotonic_time() + 200000; g_get_monotonic_time() < end;) g_main_context_iteration(nullptr, FALSE);
  EXPECT_FALSE(g_file_test((home() + "/.cache/thumbnails/normal").c_str(), G_FILE_TEST_EXISTS));
}

// Only a thumbnail of class 1 exists. Asked at 48 x 48 it is shown as it is
// while class 0 is made: from the photo itself for a JPEG (its preview is
// faster), from the larger thumbnail's file for anything else.
TEST_F(IconFactoryTest, SmallerThumbnailsAreMadeFromLargerOnes) {
  g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);
  auto large_factory = adopt(dravik_vfs_thumb_factory_new_at_size(512, 512, FALSE));
  for (const char* type : {"jpeg", "png"}) {
    SCOPED_TRACE(type);
    const std::string name = std::string("picture.") + (strcmp(type, "jpeg") == 0 ? "jpg" : "png");
    const std::string source = image(name, 1200, 900, 0x20a040ff, type);
    auto file = file_for(source);
    auto made = adopt(dravik_vfs_thumb_factory_generate_thumbnail(large_factory.get(), file->info));
    ASSERT_TRUE(made);
    const std::string larger = cache_file("x-large", source);
    ASSERT_TRUE(g_file_test(larger.c_str(), G_FILE_TEST_EXISTS));

    SignalCount changed(file.get(), "changed");
    auto shown = file_icon(file.get(), 48, 48);
    ASSERT_TRUE(is_thumbnail(shown.get()));
    EXPECT_EQ(gdk_pixbuf_get_width(shown.get()), 512 + 9) << "as it is, framed";
    EXPECT_EQ(dravik_file_get_thumb_state(file.get()), DRAVIK_FILE_THUMB_STATE_LOADING);
    ASSERT_TRUE(delivered(changed));
    const bool jpeg = strcmp(type, "jpeg") == 0;
    EXPECT_EQ(g_file_test(cache_file("normal", source).c_str(), G_FILE_TEST_EXISTS), jpeg);
    EXPECT_EQ(g_file_test(cache_file("normal", larger).c_str(), G_FILE_TEST_EXISTS), !jpeg);
    auto small = file_icon(file.get(), 48, 48);
    ASSERT_TRUE(is_thumbnail(small.get()));
    EXPECT_EQ(gdk_pixbuf_get_width(small.get()), 160 + 9);
    EXPECT_TRUE(near(pixel(small.get(), 80, 60), {0x20, 0xa0, 0x40}));
  }
}

// A photo without any thumbnail asked at 256 x 256 first gets a quick
// class-0 thumbnail, shown scaled up, then its class-1 thumbnail.
TEST_F(IconFactoryTest, APhotoGetsAQuickSmallThumbnailFirst) {
  g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);
  const std::string source = image("photo.jpg", 1200, 900, 0xc06020ff, "jpeg");
  auto file = file_for(source);
  SignalCount changed(file.get(), "changed");
  EXPECT_TRUE(is_loading_icon(file_icon(file.get(), 256, 256).get(), 256, 256));
  ASSERT_TRUE(delivered(changed));
  EXPECT_TRUE(g_file_test(cache_file("normal", source).c_str(), G_FILE_TEST_EXISTS));
  auto quick = file_icon(file.get(), 256, 256);
  ASSERT_TRUE(is_thumbnail(quick.get()));
  // 160 x 120 framed, scaled up.
  EXPECT_EQ(gdk_pixbuf_get_width(quick.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(quick.get()), 195);
  EXPECT_TRUE(near(pixel(quick.get(), 128, 97), {0xc0, 0x60, 0x20}));
  EXPECT_EQ(dravik_file_get_thumb_state(file.get()), DRAVIK_FILE_THUMB_STATE_LOADING);
  ASSERT_TRUE(delivered(changed));
  auto full = file_icon(file.get(), 256, 256);
  ASSERT_TRUE(is_thumbnail(full.get()));
  EXPECT_EQ(gdk_pixbuf_get_width(full.get()), 512 + 9);
  EXPECT_TRUE(g_file_test(cache_file("x-large", source).c_str(), G_FILE_TEST_EXISTS));
}

// After an edit the cached thumbnail is stale: it is dropped and ordered
// anew, and the loading icon shows until the new one is there.
TEST_F(IconFactoryTest, AnEditedFileGetsANewThumbnail) {
  g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);
  const std::string source = image("picture.png", 400, 300, 0x2040e0ff);
  auto file = file_for(source);
  SignalCount changed(file.get(), "changed");
  file_icon(file.get(), 160, 120);
  ASSERT_TRUE(delivered(changed));
  auto old = file_icon(file.get(), 160, 120);
  ASSERT_TRUE(is_thumbnail(old.get()));

  image("picture.png", 400, 300, 0xe04020ff);
  struct utimbuf times = {file->info->mtime + 60, file->info->mtime + 60};
  ASSERT_EQ(utime(source.c_str(), &times), 0);
  dravik_file_reload(file.get());
  EXPECT_TRUE(is_loading_icon(file_icon(file.get(), 160, 120).get(), 160, 120));
  ASSERT_TRUE(delivered(changed));
  auto fresh = file_icon(file.get(), 160, 120);
  ASSERT_TRUE(is_thumbnail(fresh.get()));
  EXPECT_NE(fresh.get(), old.get());
  EXPECT_TRUE(near(pixel(fresh.get(), 80, 60), {0xe0, 0x40, 0x20}));
}

// The program's own icons, as shipped: every size the theme folders
// promise, with transparency.
TEST(ShippedIconsTest, EveryIconInItsSize) {
  for (int size : {16, 22, 24, 32, 48, 64, 128}) {
    for (const char* icon : {"status/gnome-fs-loading-icon", "places/stock_kalmora-shortcuts",
                             "places/stock_kalmora-templates"}) {
      const std::string file = std::string(KAL_SOURCE_DIR "/data/icons/hicolor/") + std::to_string(size) + "x" +
                               std::to_string(size) + "/" + icon + ".png";
      SCOPED_TRACE(file);
      auto pb = adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
      ASSERT_TRUE(pb);
      EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), size);
      EXPECT_EQ(gdk_pixbuf_get_height(pb.get()), size);
      EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pb.get()));
    }
  }
}

// The fallback icon is the image in the installation's data folder, at
// the size asked for; without it, a picture of the program's own. The
// installation is a prefix of its own (the data folder read once per
// process, each test being one).
class FallbackIconTest : public IconFactoryTest {
 protected:
  explicit FallbackIconTest(bool with_data = true) : shipped(with_data) {}
  void SetUp() override {
    prefix = adopt_chars(g_dir_make_tmp("kal-prefix-XXXXXX", nullptr));
    ASSERT_TRUE(prefix);
    if (shipped) {
      ASSERT_EQ(symlink(KAL_SOURCE_DIR "/data", (std::string(prefix.get()) + "/share").c_str()), 0);
    }
    // Between the throw-away home (which clears the variable) and the
    // layer (which reads the installation's folders).
    HomeTest::SetUp();
    g_setenv("KALMORA_PREFIX", prefix.get(), TRUE);
    dravik_vfs_init();
    make_factory();
  }
  void TearDown() override {
    IconFactoryTest::TearDown();
    unlink((std::string(prefix.get()) + "/share").c_str());
    rmdir(prefix.get());
  }

  GChars prefix;
  const bool shipped;
};

class BuiltInFallbackTest : public FallbackIconTest {
 protected:
  BuiltInFallbackTest() : FallbackIconTest(false) {}
};

TEST_F(FallbackIconTest, ShippedImage) {
  auto fallback = icon("no-such-icon", 96, 96, true);
  ASSERT_TRUE(fallback);
  auto expected = adopt(gdk_pixbuf_new_from_file_at_scale(KAL_SOURCE_DIR "/data/pixmaps/Kalmora/Kalmora-fallback-icon.png",
                                                          96, 96, TRUE, nullptr));
  ASSERT_TRUE(expected);
  ASSERT_EQ(gdk_pixbuf_get_width(fallback.get()), 96);
  for (int y = 0; y < 96; y += 5)
    for (int x = 0; x < 96; x += 5) {
      ASSERT_EQ(pixel(fallback.get(), x, y), pixel(expected.get(), x, y)) << x << "," << y;
    }
}

TEST_F(BuiltInFallbackTest, APictureOfItsOwn) {
  auto fallback = icon("no-such-icon", 96, 96, true);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(gdk_pixbuf_get_width(fallback.get()), 96);
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(fallback.get()));
  // A sheet in the middle, transparent around it.
  EXPECT_EQ(gdk_pixbuf_read_pixels(fallback.get())[3], 0);
  EXPECT_TRUE(near(pixel(fallback.get(), 40, 60), {250, 250, 250}));
}

}  // namespace
}  // namespace kal::test

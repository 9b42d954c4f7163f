// Thumbnail cache look-ups and the file-chooser preview.
#include <gtest/gtest.h>
#include <glib/gstdio.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "tests/widgets/kal-widget-test-util.h"
#include "widgets/ruk-md5.h"
#include "widgets/ruk-thumbnail-preview.h"
#include "widgets/ruk-utils.h"

namespace {

using kal::test::pixel_at;

// Runs the thumbnail look-ups and the preview widget against a cache kept under the fixture's home
// directory. An image path becomes a URI, and the URI's MD5 names the cached PNG; tests plant
// entries there with chosen records and colours. Source and entry usually differ in colour, so one
// pixel tells whether a result came from the cache or was made from the image. The preview tests
// build on the same fixture, add a live widget, and read its labels and picture after each URI
// they set.
std::string uri_of(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string result = uri;
  g_free(uri);
  return result;
}

class Thumbnails : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    // The base goes first because the paths used by the helpers come from it. GTEST_SKIP leaves
    // only this function, so a derived SetUp has to ask IsSkipped() before it goes on.
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    // The frame image of the source tree.
    static const std::string data = std::string(KAL_SOURCE_DIR) + "/data";
    // Set again for each test, since one of them points the directory elsewhere. The string is
    // static so that the pointer handed over stays valid after SetUp returns.
    ruk_set_data_dir(data.c_str());
  }

  // Gives the path an entry would have, whether or not it exists. The kind is the size directory,
  // "normal" for 128 and "large" for 256.
  std::string cache_file(const std::string& uri, const char* kind = "normal") {
    gchar* md5 = ruk_str_get_md5_str(uri.c_str());
    std::string file = home() + "/.cache/thumbnails/" + kind + "/" + md5 + ".png";
    g_free(md5);
    return file;
  }

  // Stores a cache entry for the URI: a solid image with the given records.
  void write_cache_entry(const std::string& uri, const std::string& mtime, guint32 rgb, int w = 64, int h = 48) {
    // Entries always go to the "normal" directory, so only look-ups at 128 are meant to find them.
    // An entry already stored for the same URI is overwritten.
    std::string file = cache_file(uri);
    gchar* dir = g_path_get_dirname(file.c_str());
    g_mkdir_with_parents(dir, 0700);
    g_free(dir);
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h);
    // The colour comes as 0xRRGGBB and is moved up to make room for an opaque alpha byte: 0x00ff00
    // is filled as 0x00ff00ff.
    gdk_pixbuf_fill(pixbuf, (rgb << 8) | 0xff);
    // The tEXt:: keys are saved as PNG text records, which the look-ups read to judge an entry. A
    // failed ASSERT leaves only this helper, and the calling test carries on.
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf, file.c_str(), "png", nullptr, "tEXt::Thumb::URI", uri.c_str(),
                                "tEXt::Thumb::MTime", mtime.c_str(), nullptr));
    g_object_unref(pixbuf);
  }

  // The time in whole seconds as decimal text, the form in which the MTime record holds it.
  // Callers pass a file that exists.
  static std::string mtime_of(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    return std::to_string(st.st_mtime);
  }
};

TEST_F(Thumbnails, MakeStoresAndReusesAThumbnail) {
  std::string image = kal::test::write_solid_png(path("pics/big.png"), 400, 200, 0x3366cc);
  kal::Error error;
  GdkPixbuf* thumb = ruk_thumbnail_lookup_or_make_file(image.c_str(), 128, error.out());
  ASSERT_NE(thumb, nullptr) << error.message();
  // 128 / 400 is 0.32, and 200 * 0.32 is 64.
  EXPECT_EQ(gdk_pixbuf_get_width(thumb), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(thumb), 64);
  g_object_unref(thumb);

  std::string file = cache_file(uri_of(image));
  // The stored file is read directly, so its records are checked without relying on the look-up
  // that wrote them.
  GdkPixbuf* stored = gdk_pixbuf_new_from_file(file.c_str(), nullptr);
  ASSERT_NE(stored, nullptr);
  EXPECT_STREQ(gdk_pixbuf_get_option(stored, "tEXt::Thumb::URI"), uri_of(image).c_str());
  EXPECT_EQ(gdk_pixbuf_get_option(stored, "tEXt::Thumb::MTime"), mtime_of(image));
  EXPECT_STREQ(gdk_pixbuf_get_option(stored, "tEXt::Software"), "Kalmora " KAL_VERSION);
  g_object_unref(stored);
  struct stat st;
  ASSERT_EQ(stat((home() + "/.cache/thumbnails/normal").c_str(), &st), 0);
  // At this point nothing but the look-up has created the cache directory, so the mode is the
  // library's own choice. write_cache_entry, which makes directories too, is called only later.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // No temporary file stays behind.
  GDir* dir = g_dir_open((home() + "/.cache/thumbnails/normal").c_str(), 0, nullptr);
  int entries = 0;
  while (g_dir_read_name(dir)) ++entries;
  g_dir_close(dir);
  // g_dir_read_name leaves out "." and "..", so the single entry is the thumbnail itself.
  EXPECT_EQ(entries, 1);

  // The large size, and any other size argument, mean 256.
  thumb = ruk_thumbnail_lookup_or_make_file(image.c_str(), 100, nullptr);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(thumb), 256);
  g_object_unref(thumb);
  // The size argument also picks the directory, so the request for 100 was filed as a large
  // thumbnail.
  EXPECT_TRUE(g_file_test(cache_file(uri_of(image), "large").c_str(), G_FILE_TEST_IS_REGULAR));

  // A valid entry is taken from the cache.
  write_cache_entry(uri_of(image), mtime_of(image), 0x00ff00);
  thumb = ruk_thumbnail_lookup_or_make_file(image.c_str(), 128, nullptr);
  ASSERT_NE(thumb, nullptr);
  // The entry's records match the image but its colour does not. Green can only come from the
  // cache; a thumbnail made again would be 0x3366cc.
  EXPECT_EQ(pixel_at(thumb, 1, 1), 0x00ff00u);
  g_object_unref(thumb);
}

// A thumbnail only the old cache holds is used as it is, by both look-ups;
// nothing is made again.
TEST_F(Thumbnails, TheOldCacheIsStillRead) {
  std::string image = kal::test::write_solid_png(path("pics/kept.png"), 400, 200, 0x3366cc);
  std::string uri = uri_of(image);
  write_cache_entry(uri, mtime_of(image), 0x00ff00);
  // Only the file name after the last slash is kept, as the old cache uses the same MD5 name in
  // another directory.
  std::string old = home() + "/.thumbnails/normal/" + cache_file(uri).substr(cache_file(uri).rfind('/') + 1);
  g_mkdir_with_parents((home() + "/.thumbnails/normal").c_str(), 0700);
  // Moving the entry instead of copying it leaves the new location empty, so a hit can only come
  // from the old one. The last check relies on this too: a file there would mean that one of the
  // look-ups wrote it.
  ASSERT_EQ(g_rename(cache_file(uri).c_str(), old.c_str()), 0);
  GdkPixbuf* thumb = ruk_thumbnail_lookup_or_make_file(image.c_str(), 128, nullptr);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(pixel_at(thumb, 1, 1), 0x00ff00u);
  g_object_unref(thumb);
  thumb = ruk_thumbnail_lookup_uri(uri.c_str(), 128, nullptr);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(pixel_at(thumb, 1, 1), 0x00ff00u);
  g_object_unref(thumb);
  EXPECT_FALSE(g_file_test(cache_file(uri).c_str(), G_FILE_TEST_EXISTS)) << "made again";
}

TEST_F(Thumbnails, StaleEntryShownByUriLookupButRemade) {
  std::string image = kal::test::write_solid_png(path("pics/old.png"), 50, 40, 0xff0000);
  std::string uri = uri_of(image);
  // The recorded time is not that of the image, which makes the entry stale. Blue marks the entry
  // and red the image.
  write_cache_entry(uri, "12345", 0x0000ff);

  kal::Error error;
  // The look-up by URI does not compare the recorded time with the file, so the stale entry is
  // still returned.
  GdkPixbuf* cached = ruk_thumbnail_lookup_uri(uri.c_str(), 128, error.out());
  ASSERT_NE(cached, nullptr) << error.message();
  EXPECT_EQ(pixel_at(cached, 1, 1), 0x0000ffu);
  g_object_unref(cached);

  // A new widget has a floating reference; sinking it gives the test one of its own, which is
  // dropped after the destroy.
  GtkWidget* preview = GTK_WIDGET(g_object_ref_sink(ruk_thumbnail_preview_new()));
  ruk_thumbnail_preview_set_uri(RUK_THUMBNAIL_PREVIEW(preview), uri.c_str());
  GdkPixbuf* shown = gtk_image_get_pixbuf(GTK_IMAGE(RUK_THUMBNAIL_PREVIEW(preview)->image));
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(pixel_at(shown, 1, 1), 0x0000ffu);
  gtk_widget_destroy(preview);
  g_object_unref(preview);

  // The renderer's look-up checks the time and makes a new one.
  GdkPixbuf* remade = ruk_thumbnail_lookup_or_make_file(image.c_str(), 128, nullptr);
  ASSERT_NE(remade, nullptr);
  EXPECT_EQ(pixel_at(remade, 1, 1), 0xff0000u);
  g_object_unref(remade);
  // The same look-up that gave blue now gives red, so the new thumbnail has replaced the stale
  // file in the cache.
  cached = ruk_thumbnail_lookup_uri(uri.c_str(), 128, nullptr);
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(pixel_at(cached, 1, 1), 0xff0000u);
  g_object_unref(cached);
}

TEST_F(Thumbnails, LookupErrors) {
  kal::Error error;
  // No entry: the loader's error.
  EXPECT_EQ(ruk_thumbnail_lookup_uri("file:///nowhere/x.png", 128, error.out()), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain, G_FILE_ERROR);

  // An entry of another URI, or without the time record, is not accepted.
  write_cache_entry("file:///a.png", "1", 0x111111);
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 4, 4);
  // This entry names the right URI but has no MTime record. The directory it is saved into exists
  // because write_cache_entry ran just before.
  gdk_pixbuf_save(pixbuf, cache_file("file:///b.png").c_str(), "png", nullptr, "tEXt::Thumb::URI", "file:///b.png",
                  nullptr);
  g_object_unref(pixbuf);
  // The file now sits under the name for c.png while its URI record still says a.png. Matching the
  // file name alone would accept it.
  g_rename(cache_file("file:///a.png").c_str(), cache_file("file:///c.png").c_str());
  for (const char* uri : {"file:///b.png", "file:///c.png"}) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(ruk_thumbnail_lookup_uri(uri, 128, error.out()), nullptr);
    ASSERT_TRUE(error);
    // A refused entry is reported just like a missing one, down to the message text, so callers
    // need no separate case for it.
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
    EXPECT_STREQ(error.message(), g_strerror(ENOENT));
  }

  // A file that is missing, or that is no image.
  EXPECT_EQ(ruk_thumbnail_lookup_or_make_file(path("missing.png").c_str(), 128, error.out()), nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
  std::string text = write_file("notes.txt", "plain words");
  EXPECT_EQ(ruk_thumbnail_lookup_or_make_file(text.c_str(), 128, error.out()), nullptr);
  EXPECT_TRUE(error);
}

TEST_F(Thumbnails, UnwritableCacheStillReturnsTheImage) {
  // A file where the cache directory should be.
  write_file("home/.cache/thumbnails", "in the way");
  std::string image = kal::test::write_solid_png(path("pics/p.png"), 30, 30, 0x808080);
  kal::test::LogCapture log;
  // The cache directory cannot be created with a regular file in its place. The thumbnail is
  // returned all the same, at its natural 30 pixels, and the failed save is only logged, once.
  GdkPixbuf* thumb = ruk_thumbnail_lookup_or_make_file(image.c_str(), 128, nullptr);
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(thumb), 30);
  g_object_unref(thumb);
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "Failed to save generated thumbnail for \"" + image + "\" to \""), 1)
      << log.dump();
}

// Keeps one preview widget per test. widget_ and preview_ are the same object under two types, and
// widget_ stands for the reference that TearDown gives back.
class Preview : public Thumbnails {
 protected:
  void SetUp() override {
    Thumbnails::SetUp();
    // The base may have skipped for want of a display, and creating a widget would then fail.
    if (IsSkipped()) return;
    widget_ = GTK_WIDGET(g_object_ref_sink(ruk_thumbnail_preview_new()));
    preview_ = RUK_THUMBNAIL_PREVIEW(widget_);
  }
  void TearDown() override {
    // TearDown also runs after a skipped SetUp, when no widget was made.
    if (widget_ != nullptr) {
      gtk_widget_destroy(widget_);
      g_object_unref(widget_);
    }
    Thumbnails::TearDown();
  }
  void show(const std::string& uri) { ruk_thumbnail_preview_set_uri(preview_, uri.c_str()); }
  std::string name() { return gtk_label_get_text(GTK_LABEL(preview_->name_label)); }
  std::string size() { return gtk_label_get_text(GTK_LABEL(preview_->size_label)); }
  // Returns null when a stock or named icon is shown, because gtk_image_get_pixbuf may only be
  // called for a pixbuf or an empty image. The result is borrowed from the widget, so it should
  // not be kept across another show().
  GdkPixbuf* image() {
    return gtk_image_get_storage_type(GTK_IMAGE(preview_->image)) == GTK_IMAGE_PIXBUF
               ? gtk_image_get_pixbuf(GTK_IMAGE(preview_->image))
               : nullptr;
  }
  bool shows_missing_image() {
    if (gtk_image_get_storage_type(GTK_IMAGE(preview_->image)) != GTK_IMAGE_STOCK) return false;
    gchar* stock = nullptr;
    // The stock name belongs to the image and must not be freed.
    gtk_image_get_stock(GTK_IMAGE(preview_->image), &stock, nullptr);
    return g_strcmp0(stock, GTK_STOCK_MISSING_IMAGE) == 0;
  }

  GtkWidget* widget_ = nullptr;
  RukThumbnailPreview* preview_ = nullptr;
};

TEST_F(Preview, StartsWithNoFile) {
  EXPECT_FALSE(gtk_widget_get_sensitive(widget_));
  EXPECT_EQ(name(), "No file selected");
  EXPECT_EQ(size(), "");
  EXPECT_TRUE(shows_missing_image());
  EXPECT_EQ(gtk_frame_get_shadow_type(GTK_FRAME(widget_)), GTK_SHADOW_IN);

  std::string image = kal::test::write_solid_png(path("pics/p.png"), 30, 30, 0x808080);
  show(uri_of(image));
  EXPECT_TRUE(gtk_widget_get_sensitive(widget_));
  EXPECT_EQ(name(), "p.png");
  // A null URI has to undo everything the file set: sensitivity, both texts and the picture.
  ruk_thumbnail_preview_set_uri(preview_, nullptr);
  EXPECT_FALSE(gtk_widget_get_sensitive(widget_));
  EXPECT_EQ(name(), "No file selected");
  EXPECT_EQ(size(), "");
  EXPECT_TRUE(shows_missing_image());
}

TEST_F(Preview, SizeTexts) {
  struct Case {
    goffset bytes;
    const char* text;
  } cases[] = {
      {0, "0 B"},          {1024, "1024 B"},       {1025, "1.0 kB"},           {1048576, "1024.0 kB"},
      {1048577, "1.0 MB"}, {1073741825, "1.0 GB"}, {5368709120LL, "5.0 GB"},
  };
  // A unit is left only above 1024 of it, not at 1024: 1024 stays "1024 B" and 1025 becomes "1.0
  // kB", while 1048576 is still "1024.0 kB". 5368709120 is 5 * 1024 * 1024 * 1024.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    std::string file = path("sizes/f" + std::to_string(c.bytes));
    write_file("sizes/f" + std::to_string(c.bytes), "");
    // truncate grows the empty file to the wanted length without writing data, which keeps the 5
    // GB case quick.
    ASSERT_EQ(truncate(file.c_str(), c.bytes), 0);
    show(uri_of(file));
    EXPECT_EQ(size(), c.text);
    EXPECT_EQ(name(), "f" + std::to_string(c.bytes));
    // Not an image: the missing-image picture.
    EXPECT_TRUE(shows_missing_image());
  }
}

TEST_F(Preview, SpecialFilesShowTheirKind) {
  // This also creates "things", which the pipe and the socket below need as their parent.
  g_mkdir_with_parents(path("things/Photos").c_str(), 0755);
  mkfifo(path("things/pipe").c_str(), 0644);
  std::string socket_path = path("things/sock");
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  g_strlcpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path);
  // bind creates the socket file; no listening is needed, as only the file's type matters. If it
  // fails, the socket check at the end is left out.
  bool have_socket = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  struct Case {
    std::string path, name, kind, icon;
  } cases[] = {
      {path("things/Photos"), "Photos", "Folder", "gnome-fs-directory"},
      {path("things/pipe"), "pipe", "FIFO", "gnome-fs-fifo"},
      {"/dev/null", "null", "Character Device", "gnome-fs-chardev"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    show(uri_of(c.path));
    EXPECT_EQ(name(), c.name);
    EXPECT_EQ(size(), c.kind);
    // An ASSERT, because the icon name may only be asked for when the image holds one.
    ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(preview_->image)), GTK_IMAGE_ICON_NAME);
    const gchar* icon = nullptr;
    GtkIconSize icon_size;
    gtk_image_get_icon_name(GTK_IMAGE(preview_->image), &icon, &icon_size);
    EXPECT_STREQ(icon, c.icon.c_str());
    EXPECT_EQ(icon_size, GTK_ICON_SIZE_DIALOG);
  }
  if (have_socket) {
    show(uri_of(socket_path));
    EXPECT_EQ(size(), "Socket");
  }
  close(fd);
}

TEST_F(Preview, FramesOnlyLargeOpaqueThumbnails) {
  std::string small = kal::test::write_solid_png(path("pics/small.png"), 100, 80, 0x804020);
  show(uri_of(small));
  ASSERT_NE(image(), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image()), 100);
  EXPECT_EQ(gdk_pixbuf_get_height(image()), 80);

  std::string wide = kal::test::write_solid_png(path("pics/wide.png"), 128, 96, 0x804020);
  show(uri_of(wide));
  ASSERT_NE(image(), nullptr);
  // The frame adds 9 pixels each way: 128 + 9 = 137 and 96 + 9 = 105. The 100x80 image above
  // stayed as it was.
  EXPECT_EQ(gdk_pixbuf_get_width(image()), 137);
  EXPECT_EQ(gdk_pixbuf_get_height(image()), 105);

  // A thumbnail with a transparent border stays unframed.
  GdkPixbuf* clear = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 128, 128);
  // The low byte is the alpha, so every pixel is fully transparent. The size alone would call for
  // a frame.
  gdk_pixbuf_fill(clear, 0x80402000);
  std::string transparent = path("pics/clear.png");
  gdk_pixbuf_save(clear, transparent.c_str(), "png", nullptr, nullptr);
  g_object_unref(clear);
  show(uri_of(transparent));
  ASSERT_NE(image(), nullptr);
  EXPECT_EQ(gdk_pixbuf_get_width(image()), 128);

  // Without the frame image, unframed.
  ruk_set_data_dir("/nonexistent");
  show(uri_of(wide));
  ASSERT_NE(image(), nullptr);
  // The image that came out 137 wide above now keeps its 128: a frame that cannot be loaded does
  // not stop the preview.
  EXPECT_EQ(gdk_pixbuf_get_width(image()), 128);
}

TEST_F(Preview, RemoteUriShowsLastComponentAndCachedThumbnail) {
  const std::string uri = "sftp://example.invalid/photos/holiday.jpg";
  // At 60x40 the entry gets no frame, so the pixel at 5,5 belongs to the picture.
  write_cache_entry(uri, "99", 0x00aa00, 60, 40);
  show(uri);
  EXPECT_EQ(name(), "holiday.jpg");
  EXPECT_EQ(size(), "");
  ASSERT_NE(image(), nullptr);
  EXPECT_EQ(pixel_at(image(), 5, 5), 0x00aa00u);

  show("sftp://example.invalid/photos/");
  // Nothing follows the last slash, so the whole URI serves as the name.
  EXPECT_EQ(name(), "sftp://example.invalid/photos/");
  EXPECT_TRUE(shows_missing_image());
}

TEST_F(Preview, FileChooserGetsThePreview) {
  std::string image = kal::test::write_solid_png(path("pics/chosen.png"), 40, 30, 0x102030);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* chooser = gtk_file_chooser_widget_new(GTK_FILE_CHOOSER_ACTION_OPEN);
  gtk_container_add(GTK_CONTAINER(window), chooser);
  ruk_gtk_file_chooser_add_thumbnail_preview(GTK_FILE_CHOOSER(chooser));
  // The chooser owns the preview, which goes away with the window; it is not unreferenced here.
  GtkWidget* preview = gtk_file_chooser_get_preview_widget(GTK_FILE_CHOOSER(chooser));
  ASSERT_TRUE(RUK_IS_THUMBNAIL_PREVIEW(preview));
  EXPECT_TRUE(gtk_file_chooser_get_preview_widget_active(GTK_FILE_CHOOSER(chooser)));
  EXPECT_FALSE(gtk_file_chooser_get_use_preview_label(GTK_FILE_CHOOSER(chooser)));
  EXPECT_TRUE(gtk_widget_get_visible(preview));
  // Nothing selected yet.
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(RUK_THUMBNAIL_PREVIEW(preview)->name_label)), "No file selected");

  kal::test::show_and_focus(window);
  gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(chooser), image.c_str());
  // The selection lands once the folder is loaded; without a cursor row
  // the preview falls back to the chooser's current URI.
  gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  // Compares by URI and copes with null, which the chooser returns while nothing is selected. The
  // returned string is the caller's to free.
  auto selected = [&] {
    gchar* uri = gtk_file_chooser_get_uri(GTK_FILE_CHOOSER(chooser));
    bool same = uri != nullptr && uri_of(image) == uri;
    g_free(uri);
    return same;
  };
  while (!selected() && g_get_monotonic_time() < end) kal::test::run_until_idle(20);
  // Tells a selection that never arrived within the five seconds from a preview that was not
  // updated.
  ASSERT_TRUE(selected());
  // Emitted by hand so that the update surely happens after the selection is in place.
  g_signal_emit_by_name(chooser, "update-preview");
  EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(RUK_THUMBNAIL_PREVIEW(preview)->name_label)), "chosen.png");
  gtk_widget_destroy(window);

  kal::test::LogCapture log;
  ruk_gtk_file_chooser_add_thumbnail_preview(nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL,
                      "ruk_gtk_file_chooser_add_thumbnail_preview: assertion 'GTK_IS_FILE_CHOOSER (chooser)' failed"));
}

}  // namespace

// Shared set-up of the thumbnail tests: a throw-away home with the layer
// started, images made on the spot, and looks into the cache.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <array>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "widgets/ruk-md5.h"

namespace kal::test {

using Rgb = std::array<int, 3>;

class ThumbTest : public VfsHomeTest {
 protected:
  std::string photos(const std::string& name) { return path("photos/" + name); }

  // A solid image saved by gdk-pixbuf ("png" or "jpeg").
  std::string image(const std::string& name, int w, int h, Rgb color, const char* type = "png") {
    std::string file = photos(name);
    // Succeeds if the folder is already there, so a test may make several images.
    g_mkdir_with_parents(path("photos").c_str(), 0755);
    auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
    // The fill colour is packed as 0xRRGGBBAA: kRed becomes 0xDC1414FF. The pixbuf has no alpha
    // channel, so the last byte has no effect.
    gdk_pixbuf_fill(pb.get(), guint32(color[0]) << 24 | guint32(color[1]) << 16 |
                                  guint32(color[2]) << 8 | 0xff);
    EXPECT_TRUE(gdk_pixbuf_save(pb.get(), file.c_str(), type, nullptr, NULL));
    return file;
  }

  static std::string convert_program() {
    // Falls back to the bare name when the fixed path has no executable.
    return g_file_test("/usr/bin/convert", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/convert" : "convert";
  }

  // ImageMagick, for what gdk-pixbuf cannot draw.
  void convert(const std::vector<std::string>& args) {
    std::vector<std::string> argv{convert_program()};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult r = run_command(argv);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  void exiftool(const std::vector<std::string>& args) {
    // Given twice, -q silences warnings too. -overwrite_original leaves no backup copy beside the
    // image, and -n takes values as numbers, such as 6 for an orientation, instead of words.
    std::vector<std::string> argv{"exiftool", "-q", "-q", "-overwrite_original", "-n"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult r = run_command(argv);
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Returns a value, so it cannot use ASSERT: a failure is recorded with its message and an empty
  // or null holder comes back, which the caller has to check before use.
  kal::Ref<DravikVfsInfo> info(const std::string& file) {
    kal::Error error;
    auto p = kal::adopt(dravik_vfs_path_new(file.c_str(), error.out()));
    EXPECT_TRUE(p) << error.message();
    if (!p) return {};
    auto i = kal::adopt(dravik_vfs_info_new_for_path(p.get(), error.out()));
    EXPECT_TRUE(i) << error.message();
    return i;
  }

  static std::string uri_of(const std::string& file) {
    kal::GChars uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    return uri.get();
  }

  // Only builds the name, the MD5 of the file's URI, and does not look whether the thumbnail
  // exists. The digest is of the URI and not of the plain path, so escaped characters count.
  std::string cache_file(const std::string& folder, const std::string& file) {
    kal::GChars digest(ruk_str_get_md5_str(uri_of(file).c_str()));
    return home() + "/.cache/thumbnails/" + folder + "/" + digest.get() + ".png";
  }

  // Moves the file's modification time, as an edit would.
  static void touch(const std::string& file, time_t mtime) {
    // Whole seconds only, and the access time is set along with the modification time.
    struct utimbuf times = {mtime, mtime};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
  }

  static bool exists(const std::string& file) { return g_file_test(file.c_str(), G_FILE_TEST_EXISTS); }

  // Gives -1 when the file cannot be examined, which no real mode equals. Symbolic links are
  // followed.
  static int mode_of(const std::string& file) {
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? int(st.st_mode & 07777) : -1;
  }

  // Every name in a folder (temporary files would show up here).
  static std::vector<std::string> names_in(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as an empty folder. GLib leaves
    // out "." and "..", and the order of the names is not fixed.
    if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
      while (const gchar* name = g_dir_read_name(dir)) names.push_back(name);
      g_dir_close(dir);
    }
    return names;
  }

  // The result is null when the file is missing or cannot be decoded.
  static kal::Ref<GdkPixbuf> load(const std::string& file) {
    return kal::adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
  }

  static std::string option(GdkPixbuf* pb, const char* key) {
    const gchar* v = gdk_pixbuf_get_option(pb, key);
    // A std::string cannot be made from NULL, so an option that is not set reads as empty.
    return v ? v : "";
  }

  // Drops alpha, so it serves images with and without it.
  static Rgb pixel(GdkPixbuf* pb, int x, int y) {
    const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                      x * gdk_pixbuf_get_n_channels(pb);
    return {p[0], p[1], p[2]};
  }

  // Colours survive JPEG coding only approximately.
  static bool near(Rgb a, Rgb b) {
    // The limit holds for each channel by itself: 220 against 185 passes, 220 against 179 does
    // not.
    for (int i = 0; i < 3; ++i)
      if (std::abs(a[i] - b[i]) > 40) return false;
    return true;
  }
};

// Any two of these colours differ by at least 180 in two channels, far beyond the 40 that near()
// allows, so JPEG losses cannot turn one into another.
inline constexpr Rgb kRed{220, 20, 20};
inline constexpr Rgb kGreen{20, 200, 20};
inline constexpr Rgb kBlue{20, 20, 220};

}  // namespace kal::test

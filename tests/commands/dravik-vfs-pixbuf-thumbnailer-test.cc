// "kalmora --internal-command kalmora-vfs-pixbuf-thumbnailer-1": usage,
// sizes, PNG and JPEG inputs and its failures, run as the real program.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

// Runs the thumbnailer as a child process on images made on the spot, then reads back the exit
// status, the error text and the PNG it wrote. image() makes the input, thumbnailer() runs the
// tool with just the given arguments after its name, and load() opens the result.
class PixbufThumbnailerTest : public HomeTest {
 protected:
  CommandResult thumbnailer(const std::vector<std::string>& args) {
    std::vector<std::string> argv{build_dir() + "/kalmora", "--internal-command",
                                  "kalmora-vfs-pixbuf-thumbnailer-1"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run_command(argv);
  }
  // The format comes from type, not from the name's ending. A failed save is reported with
  // EXPECT_TRUE because ASSERT_TRUE returns without a value and cannot be used in a function that
  // returns one.
  std::string image(const std::string& name, int w, int h, const char* type) {
    std::string file = path(name);
    auto pb = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, w, h));
    gdk_pixbuf_fill(pb.get(), 0x3080c0ff);
    EXPECT_TRUE(gdk_pixbuf_save(pb.get(), file.c_str(), type, nullptr, NULL));
    return file;
  }
  // The result is null when the file is missing or is no image, so callers check it before asking
  // for its size.
  static kal::Ref<GdkPixbuf> load(const std::string& file) {
    return kal::adopt(gdk_pixbuf_new_from_file(file.c_str(), nullptr));
  }
};

TEST_F(PixbufThumbnailerTest, UsageAndSizes) {
  const std::string png = image("in.png", 50, 40, "png");
  const std::string out = path("out.png");
  const std::string usage =
      "Usage: kalmora-vfs-pixbuf-thumbnailer-1 <width> <input-file> <output-file> [<height>]\n";
  // Counts of zero, two and five arguments give the usage text; three or four go on to the size
  // check. Without a height the width serves for both, so "0" is reported as 0x0. Text is read up
  // to its first non-digit: "64px" counts as 64 and "big" as 0. The upper bound is inclusive: 8192
  // passes and 8193 does not.
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{}, 1, usage},
      {{"128", png}, 1, usage},
      {{"128", png, out, "128", "extra"}, 1, usage},
      {{"0", png, out}, 1, "kalmora-vfs-pixbuf-thumbnailer-1: Invalid size 0x0.\n"},
      {{"128", png, out, "8193"}, 1, "kalmora-vfs-pixbuf-thumbnailer-1: Invalid size 128x8193.\n"},
      {{"big", png, out}, 1, "kalmora-vfs-pixbuf-thumbnailer-1: Invalid size 0x0.\n"},
      {{"64px", png, out, "-3"}, 1, "kalmora-vfs-pixbuf-thumbnailer-1: Invalid size 64x-3.\n"},
      {{"8192", png, out}, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    CommandResult r = thumbnailer(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(PixbufThumbnailerTest, ImagesComeOutAsBoundedPngs) {
  const std::string out = path("out.png");
  // Larger images are fitted, smaller ones keep their size.
  const struct {
    std::string input;
    // The width, then optionally the height; w and h below are the size expected of the output.
    // 640x320 in 128x128 is scaled by 0.2 to 128x64. For 100x400 in 128x200 the height decides:
    // 200/400 is 0.5, giving 50x200. 60x40 already fits and is not enlarged.
    std::vector<std::string> size;
    int w, h;
  } cases[] = {
      {image("wide.png", 640, 320, "png"), {"128"}, 128, 64},
      {image("tall.png", 100, 400, "png"), {"128", "200"}, 50, 200},
      {image("small.png", 60, 40, "png"), {"128"}, 60, 40},
      {image("photo.jpg", 1200, 900, "jpeg"), {"128"}, 128, 96},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    std::vector<std::string> args{c.size[0], c.input, out};
    if (c.size.size() > 1) args.push_back(c.size[1]);
    CommandResult r = thumbnailer(args);
    // All cases write to the same out.png, so a failed run has to end the test here; otherwise the
    // previous case's picture would be measured.
    ASSERT_EQ(r.status, 0) << r.err;
    auto pb = load(out);
    ASSERT_TRUE(pb);
    EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), c.w);
    EXPECT_EQ(gdk_pixbuf_get_height(pb.get()), c.h);
  }
}

TEST_F(PixbufThumbnailerTest, JpegGoesThroughTheThumbnailFactory) {
  const std::string photo = image("photo.jpg", 4000, 3000, "jpeg");
  const std::string out = path("out.png");
  CommandResult r = thumbnailer({"128", photo, out});
  ASSERT_EQ(r.status, 0) << r.err;
  auto pb = load(out);
  ASSERT_TRUE(pb);
  EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 128);
  // Only the factory's storing writes the source's identity.
  kal::GChars uri(g_filename_to_uri(photo.c_str(), nullptr, nullptr));
  // gdk-pixbuf offers a PNG's text entries as options under the "tEXt::" prefix. The string
  // belongs to the pixbuf, so pb has to outlive its use.
  const gchar* stored_uri = gdk_pixbuf_get_option(pb.get(), "tEXt::Thumb::URI");
  ASSERT_NE(stored_uri, nullptr);
  EXPECT_STREQ(stored_uri, uri.get());
  // The photo, decoded at an eighth (500x375), also went to the cache at
  // the largest extra size that suits it.
  EXPECT_TRUE(g_file_test((home() + "/.cache/thumbnails/x-large").c_str(), G_FILE_TEST_IS_DIR));
  // 500x375 is smaller than 1920x1080, so no folder of that size is made.
  EXPECT_FALSE(g_file_test((home() + "/.cache/thumbnails/1920x1080").c_str(), G_FILE_TEST_EXISTS));

  // A file named like a JPEG that is none falls back to plain loading.
  const std::string disguised = path("disguised.jpg");
  // image() writes PNG data to real.png and returns its path; the rename then leaves PNG content
  // under a .jpg name.
  ASSERT_EQ(rename(image("real.png", 300, 100, "png").c_str(), disguised.c_str()), 0);
  r = thumbnailer({"64", disguised, out});
  ASSERT_EQ(r.status, 0) << r.err;
  auto fallback = load(out);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(gdk_pixbuf_get_width(fallback.get()), 64);
}

TEST_F(PixbufThumbnailerTest, Failures) {
  const std::string out = path("out.png");
  // The input is a folder, which exists but cannot be loaded as an image.
  CommandResult r = thumbnailer({"128", home(), out});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("kalmora-vfs-pixbuf-thumbnailer-1: Failed to open file \"" + home() + "\": ", 0), 0u)
      << r.err;
  EXPECT_TRUE(g_str_has_suffix(r.err.c_str(), ".\n"));

  const std::string text = write_file("notes.png", "not an image at all");
  r = thumbnailer({"128", text, out});
  EXPECT_EQ(r.status, 1);
  // Only the program's prefix is compared, leaving the wording of the decoding error open.
  EXPECT_EQ(r.err.rfind("kalmora-vfs-pixbuf-thumbnailer-1: ", 0), 0u) << r.err;

  const std::string png = image("in.png", 300, 150, "png");
  const std::string nowhere = path("missing/dir/out.png");
  // Loading and scaling succeed here and only the writing fails, as the output's folder does not
  // exist. 300x150 in 100x90 is scaled by 1/3, the smaller of 100/300 and 90/150, so the message
  // names 100x50 beside the requested 100x90.
  r = thumbnailer({"100", png, nowhere, "90"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("kalmora-vfs-pixbuf-thumbnailer-1: Failed to write PNG thumb of size 100x50 "
                        "(aim was 100x90) in file " + nowhere + " generated from file " + png + ": ", 0),
            0u)
      << r.err;
}

}  // namespace
}  // namespace kal::test

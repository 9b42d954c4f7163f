// Pixel operations, framing, scaling and bounded loading of images.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-pixbuf.h"

namespace {

using kal::adopt;
using Pixel = std::array<int, 4>;

// Exercises the ruk_gdk_pixbuf functions on single-colour images and checks pixels, sizes,
// references and errors. solid() makes the inputs and pixel() reads results back as four plain
// numbers, so expected colours can be written out directly. As the inputs are uniform, one pixel
// can stand for a whole operation; framing is the exception and is probed on both sides of each
// border. The loading tests write real files into the fixture's directories and compare the
// process's descriptor count before and after failures.
kal::Ref<GdkPixbuf> solid(int w, int h, bool alpha, Pixel p) {
  auto pb = adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, alpha, 8, w, h));
  // gdk_pixbuf_fill wants 0xRRGGBBAA, so {200, 0, 0, 255} becomes 0xc80000ff. The casts come
  // before the shifts because 200 << 24 does not fit a signed int. For an image without alpha the
  // low byte is ignored.
  guint32 rgba = guint32(p[0]) << 24 | guint32(p[1]) << 16 | guint32(p[2]) << 8 | guint32(p[3]);
  gdk_pixbuf_fill(pb.get(), rgba);
  return pb;
}

Pixel pixel(GdkPixbuf* pb, int x, int y) {
  // Rows are found by the row stride, since gdk-pixbuf may pad them: 10 RGB pixels take 30 bytes
  // but the next row starts at 32. The coordinates are not checked and must lie inside the image.
  const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) +
                    x * gdk_pixbuf_get_n_channels(pb);
  // Without alpha a pixel has only three bytes, and p[3] would belong to its neighbour or lie past
  // the data. Reporting 255 lets opaque and alpha images be compared with the same Pixel values.
  return {p[0], p[1], p[2], gdk_pixbuf_get_has_alpha(pb) ? p[3] : 255};
}

int open_descriptors() {
  int n = 0;
  // The count includes the "." and ".." entries and the descriptor opendir itself holds. That
  // surplus is the same in each call, so only the difference between two calls means anything.
  DIR* d = opendir("/proc/self/fd");
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

TEST(RukPixbuf, PixelOperations) {
  auto white = solid(4, 3, false, {255, 255, 255, 255});
  // GdkColor starts with its pixel field, so this is full red, no green and half blue, in 16 bits
  // per channel.
  GdkColor tint = {0, 65535, 0, 32768};
  auto tinted = adopt(ruk_gdk_pixbuf_colorize(white.get(), &tint));
  // Blue is 255 * 32768 / 65535, a little over 127.5, and 127 shows that it is cut, not rounded.
  // The pixel read is the last one of the 4 by 3 image.
  EXPECT_EQ(pixel(tinted.get(), 3, 2), (Pixel{255, 0, 127, 255}));
  GdkColor white_color = {0, 65535, 65535, 65535};
  auto same = adopt(ruk_gdk_pixbuf_colorize(white.get(), &white_color));
  EXPECT_EQ(pixel(same.get(), 0, 0), (Pixel{255, 255, 255, 255}));

  auto mixed = solid(5, 2, true, {0, 100, 250, 77});
  auto bright = adopt(ruk_gdk_pixbuf_brighten(mixed.get()));
  // The values fit v + 24 + v / 8 in whole numbers: 100 gives 100 + 24 + 12 = 136, and 250 would
  // give 305 and stops at 255. Alpha passes through unchanged.
  EXPECT_EQ(pixel(bright.get(), 4, 1), (Pixel{24, 136, 255, 77}));
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(bright.get()));
  // The source is left alone.
  EXPECT_EQ(pixel(mixed.get(), 4, 1), (Pixel{0, 100, 250, 77}));

  // The percentage scales the alpha already there, so 0 clears it and 100 keeps 77 instead of
  // raising it to 255. The colours stay even at zero alpha.
  auto clear = adopt(ruk_gdk_pixbuf_lucent(mixed.get(), 0));
  EXPECT_EQ(pixel(clear.get(), 2, 1), (Pixel{0, 100, 250, 0}));
  auto kept = adopt(ruk_gdk_pixbuf_lucent(mixed.get(), 100));
  EXPECT_EQ(pixel(kept.get(), 2, 1), (Pixel{0, 100, 250, 77}));
  auto half = adopt(ruk_gdk_pixbuf_lucent(white.get(), 50));
  EXPECT_TRUE(gdk_pixbuf_get_has_alpha(half.get()));
  // An opaque source gains an alpha channel that counts as 255 before scaling; 255 * 50 / 100 is
  // cut to 127.
  EXPECT_EQ(pixel(half.get(), 1, 1), (Pixel{255, 255, 255, 127}));

  kal::test::LogCapture log;
  EXPECT_EQ(ruk_gdk_pixbuf_lucent(mixed.get(), 101), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "percent >= 0 && percent <= 100")) << log.dump();
}

TEST(RukPixbuf, FramePlacesTheSourceInsideTheBorders) {
  auto src = solid(10, 10, false, {10, 20, 30, 255});
  auto frame = solid(20, 20, true, {200, 0, 0, 255});
  auto framed = adopt(ruk_gdk_pixbuf_frame(src.get(), frame.get(), 3, 3, 4, 5));
  ASSERT_TRUE(framed);
  // The borders add to the source: 3 + 10 + 4 = 17 across and 3 + 10 + 5 = 18 down. Right and
  // bottom differ, so swapping them would show here.
  EXPECT_EQ(gdk_pixbuf_get_width(framed.get()), 17);
  EXPECT_EQ(gdk_pixbuf_get_height(framed.get()), 18);
  const Pixel inside{10, 20, 30, 255}, border{200, 0, 0, 255};
  // The source covers 3 to 12 on both axes; these are its first and last pixels, and the loop
  // below takes the points just outside them and the outer corners.
  EXPECT_EQ(pixel(framed.get(), 3, 3), inside);
  EXPECT_EQ(pixel(framed.get(), 12, 12), inside);
  for (auto [x, y] : {std::pair{2, 3}, {3, 2}, {13, 12}, {12, 13}, {0, 0}, {16, 17}, {16, 0}, {0, 17}})
    EXPECT_EQ(pixel(framed.get(), x, y), border) << x << "," << y;

  // Edges longer than the frame's inner pieces are tiled.
  auto wide = solid(50, 3, false, {1, 2, 3, 255});
  // Only 9 - 3 - 3 = 3 pixels remain between the corners, against a 50-pixel edge. Column 40 is
  // therefore reached only by repeating that piece.
  auto small_frame = solid(9, 9, false, {9, 9, 9, 255});
  auto tiled = adopt(ruk_gdk_pixbuf_frame(wide.get(), small_frame.get(), 3, 3, 3, 3));
  ASSERT_TRUE(tiled);
  EXPECT_EQ(pixel(tiled.get(), 40, 1), (Pixel{9, 9, 9, 255}));
  EXPECT_EQ(pixel(tiled.get(), 40, 4), (Pixel{1, 2, 3, 255}));
}

TEST(RukPixbuf, FrameWithoutInnerPiecesIsRefused) {
  // 7 wide with borders of 3 and 4 leaves nothing to tile the edges with.
  auto src = solid(10, 10, false, {1, 1, 1, 255});
  auto frame = solid(7, 20, false, {2, 2, 2, 255});
  kal::test::LogCapture log;
  EXPECT_EQ(ruk_gdk_pixbuf_frame(src.get(), frame.get(), 3, 3, 4, 5), nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 1) << log.dump();
}

TEST(RukPixbuf, Scaling) {
  auto wide = solid(100, 50, false, {5, 5, 5, 255});
  auto down = adopt(ruk_gdk_pixbuf_scale_down(wide.get(), TRUE, 64, 64));
  // The tighter bound decides for both sides: 64 / 100 is 0.64, and 50 * 0.64 is 32.
  EXPECT_EQ(gdk_pixbuf_get_width(down.get()), 64);
  EXPECT_EQ(gdk_pixbuf_get_height(down.get()), 32);
  auto squeezed = adopt(ruk_gdk_pixbuf_scale_down(wide.get(), FALSE, 64, 64));
  EXPECT_EQ(gdk_pixbuf_get_width(squeezed.get()), 64);
  EXPECT_EQ(gdk_pixbuf_get_height(squeezed.get()), 64);
  auto small = solid(40, 30, false, {5, 5, 5, 255});
  // An image that already fits comes back as the same object with one more reference, hence the
  // count of 2. The caller owes an unref here just as it does for a new image.
  GdkPixbuf* fits = ruk_gdk_pixbuf_scale_down(small.get(), TRUE, 64, 64);
  EXPECT_EQ(fits, small.get());
  EXPECT_EQ(G_OBJECT(fits)->ref_count, 2u);
  g_object_unref(fits);

  // The longer side takes the given size, whichever side it is, and small images are enlarged:
  // 100x50 at 200 gives 200x100, and 30x90 at 45 gives 15x45.
  auto up = adopt(ruk_gdk_pixbuf_scale_ratio(wide.get(), 200));
  EXPECT_EQ(gdk_pixbuf_get_width(up.get()), 200);
  EXPECT_EQ(gdk_pixbuf_get_height(up.get()), 100);
  auto tall = solid(30, 90, false, {5, 5, 5, 255});
  auto tall_down = adopt(ruk_gdk_pixbuf_scale_ratio(tall.get(), 45));
  EXPECT_EQ(gdk_pixbuf_get_width(tall_down.get()), 15);
  EXPECT_EQ(gdk_pixbuf_get_height(tall_down.get()), 45);
  // Even an image of the size already gets a new copy.
  auto again = adopt(ruk_gdk_pixbuf_scale_ratio(up.get(), 200));
  EXPECT_NE(again.get(), up.get());

  kal::test::LogCapture log;
  EXPECT_EQ(ruk_gdk_pixbuf_scale_down(wide.get(), TRUE, 0, 10), nullptr);
  EXPECT_EQ(ruk_gdk_pixbuf_scale_ratio(wide.get(), 0), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dest_width > 0"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dest_size > 0"));
}

class RukPixbufLoad : public kal::test::HomeTest {};

TEST_F(RukPixbufLoad, BoundedLoading) {
  std::string jpeg = path("big.jpg");
  auto big = solid(2000, 1000, false, {90, 120, 150, 255});
  ASSERT_TRUE(gdk_pixbuf_save(big.get(), jpeg.c_str(), "jpeg", nullptr, NULL));
  kal::Error error;
  auto loaded = adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(jpeg.c_str(), 256, 256, TRUE,
                                                               error.out()));
  ASSERT_TRUE(loaded) << error.message();
  EXPECT_EQ(gdk_pixbuf_get_width(loaded.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(loaded.get()), 128);

  // Without the aspect flag each side is cut separately.
  auto cut = adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(jpeg.c_str(), 256, 256, FALSE,
                                                            error.out()));
  ASSERT_TRUE(cut) << error.message();
  EXPECT_EQ(gdk_pixbuf_get_width(cut.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(cut.get()), 256);

  std::string png = path("small.png");
  auto small = solid(60, 40, true, {1, 2, 3, 4});
  ASSERT_TRUE(gdk_pixbuf_save(small.get(), png.c_str(), "png", nullptr, NULL));
  // Both sides are below the bounds, so a raster image keeps its own size and is not enlarged.
  auto natural = adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(png.c_str(), 256, 256, TRUE,
                                                                error.out()));
  ASSERT_TRUE(natural) << error.message();
  EXPECT_EQ(gdk_pixbuf_get_width(natural.get()), 60);
  EXPECT_EQ(gdk_pixbuf_get_height(natural.get()), 40);

  // Vector images are drawn at the bounds.
  std::string svg = write_file("wide.svg",
                               "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='50'>"
                               "<rect width='100' height='50' fill='#0a0'/></svg>");
  auto drawn = adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(svg.c_str(), 256, 256, FALSE,
                                                              error.out()));
  ASSERT_TRUE(drawn) << error.message();
  EXPECT_EQ(gdk_pixbuf_get_width(drawn.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(drawn.get()), 256);
  auto drawn_aspect = adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(svg.c_str(), 256, 256, TRUE,
                                                                     error.out()));
  ASSERT_TRUE(drawn_aspect) << error.message();
  // The drawing is enlarged from its stated 100x50: 256 / 100 is 2.56, and 50 * 2.56 is 128.
  EXPECT_EQ(gdk_pixbuf_get_width(drawn_aspect.get()), 256);
  EXPECT_EQ(gdk_pixbuf_get_height(drawn_aspect.get()), 128);
}

TEST_F(RukPixbufLoad, FailuresAreReportedAndLeaveNothingOpen) {
  // Taken before the first load, so the comparison further down covers every failure in between.
  int before = open_descriptors();
  kal::Error error;

  EXPECT_EQ(ruk_gdk_pixbuf_new_from_file_at_max_size(home().c_str(), 64, 64, TRUE, error.out()),
            nullptr);
  ASSERT_TRUE(error);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
  EXPECT_NE(std::string(error.message()).find("Failed to open file"), std::string::npos);

  // A named pipe with no writer would block a reader forever.
  std::string fifo = path("pipe.png");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(ruk_gdk_pixbuf_new_from_file_at_max_size(fifo.c_str(), 64, 64, TRUE, error.out()),
            nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));

  EXPECT_EQ(ruk_gdk_pixbuf_new_from_file_at_max_size(path("missing.png").c_str(), 64, 64, TRUE,
                                                     error.out()),
            nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));

  // The length of 17 takes in the 8-byte PNG signature, the 8 characters after it and the
  // literal's closing nul. With a valid signature the file is recognised as PNG and fails only
  // when decoded.
  std::string junk = write_file("junk.png", std::string("\x89PNG\r\n\x1a\n garbage", 17));
  EXPECT_EQ(ruk_gdk_pixbuf_new_from_file_at_max_size(junk.c_str(), 64, 64, TRUE, error.out()),
            nullptr);
  EXPECT_TRUE(error);
  std::string empty = write_file("empty.png", "");
  EXPECT_EQ(ruk_gdk_pixbuf_new_from_file_at_max_size(empty.c_str(), 64, 64, TRUE, error.out()),
            nullptr);
  EXPECT_TRUE(error);

  EXPECT_EQ(open_descriptors(), before);

  kal::test::LogCapture log;
  // The null error pointer shows that callers may leave it out, and the zero height is refused by
  // the argument check.
  EXPECT_EQ(ruk_gdk_pixbuf_new_from_file_at_max_size(junk.c_str(), 64, 0, TRUE, nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "max_height > 0"));
}

}  // namespace

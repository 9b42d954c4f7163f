// PNG images read straight to thumbnail size: the averages, transparency,
// every pixel layout, and what is left to the image library's loader.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <png.h>
#include <stdio.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "vfs/thumbs/dravik-vfs-thumb-png.h"

namespace kal::test {
namespace {

using Bytes = std::vector<unsigned char>;

// ROW must return exactly as many bytes as the type and depth call for: 64 pixels of 2-bit grey
// take 16 bytes, 64 pixels of 16-bit RGB take 384.
struct PngFile {
  PngFile(int w, int h, int type = PNG_COLOR_TYPE_RGB, int bits = 8)
      : width(w), height(h), color_type(type), depth(bits) {}

  int width, height;
  int color_type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  bool interlaced = false;
  // Written only when not empty; a palette image needs it, and its row bytes are then indices into
  // it.
  std::vector<png_color> palette;
  Bytes transparency;  // tRNS of a palette image
  // The bytes of row Y as libpng takes them.
  std::function<Bytes(int y)> row;
};

// The ASSERT on the open leaves only this function, so a test goes on to its own check of the
// load.
void write_png(const std::string& file, const PngFile& p) {
  FILE* out = fopen(file.c_str(), "wb");
  ASSERT_NE(out, nullptr);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, out);
  png_set_IHDR(png, info, p.width, p.height, p.depth, p.color_type,
               p.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!p.palette.empty()) png_set_PLTE(png, info, p.palette.data(), int(p.palette.size()));
  if (!p.transparency.empty())
    png_set_tRNS(png, info, p.transparency.data(), int(p.transparency.size()), nullptr);
  // libpng reads the image through bare pointers, so these vectors must keep the bytes until
  // png_write_image has returned.
  std::vector<Bytes> rows;
  std::vector<png_bytep> pointers;
  for (int y = 0; y < p.height; ++y) rows.push_back(p.row(y));
  for (Bytes& r : rows) pointers.push_back(r.data());
  png_write_info(png, info);
  // For an interlaced image this call makes all Adam7 passes itself, so ROW returns full rows in
  // either case.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // stdio may still hold the tail of the file in its buffer; it has to be closed before the loader
  // opens the path.
  fclose(out);
}

// An RGB(A) row from a function of the column.
std::function<Bytes(int)> rgb_rows(int width, int channels, std::function<Bytes(int x, int y)> pixel) {
  // Captures by value, because the returned function is called after rgb_rows has ended. PIXEL
  // must give at least CHANNELS bytes for each column; anything beyond them is dropped.
  return [=](int y) {
    Bytes row;
    for (int x = 0; x < width; ++x) {
      Bytes p = pixel(x, y);
      row.insert(row.end(), p.begin(), p.begin() + channels);
    }
    return row;
  };
}

class ThumbPngTest : public HomeTest {
 protected:
  // Each call overwrites the same image.png, so only the latest image is on disk. Without
  // MAX_PIXELS the limit is out of reach and plays no part.
  kal::Ref<GdkPixbuf> read(const PngFile& p, int max_w, int max_h, gint64 max_pixels = G_MAXINT64) {
    const std::string file = path("image.png");
    write_png(file, p);
    return kal::adopt(_dravik_vfs_thumb_png_load_at_max_size(file.c_str(), max_w, max_h, max_pixels));
  }
  // Goes by the rowstride, since the rows of a pixbuf may be padded. The result has 3 or 4 bytes,
  // so comparing it with an expected value checks the channel count as well.
  static Bytes pixel(GdkPixbuf* pb, int x, int y) {
    const int n = gdk_pixbuf_get_n_channels(pb);
    const guchar* p = gdk_pixbuf_read_pixels(pb) + y * gdk_pixbuf_get_rowstride(pb) + x * n;
    return Bytes(p, p + n);
  }
};

// The size limits keep the proportions: 640 x 320 within 128 x 128 is divided by 5 both ways and
// gives 128 x 64.
TEST_F(ThumbPngTest, EachPixelIsTheMeanOfWhatItCovers) {
  // Red and blue halves, 5 x 5 image pixels for each thumbnail pixel.
  PngFile halves{640, 320};
  halves.row = rgb_rows(640, 3, [](int x, int) { return x < 320 ? Bytes{200, 10, 10} : Bytes{10, 10, 200}; });
  auto pb = read(halves, 128, 128);
  ASSERT_TRUE(pb);
  EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(pb.get()), 64);
  EXPECT_FALSE(gdk_pixbuf_get_has_alpha(pb.get()));
  // The colours meet at column 320, which is 64 * 5, so thumbnail columns 63 and 64 lie on either
  // side and neither mixes the two.
  EXPECT_EQ(pixel(pb.get(), 0, 0), (Bytes{200, 10, 10}));
  EXPECT_EQ(pixel(pb.get(), 63, 63), (Bytes{200, 10, 10}));
  EXPECT_EQ(pixel(pb.get(), 64, 0), (Bytes{10, 10, 200}));
  EXPECT_EQ(pixel(pb.get(), 127, 63), (Bytes{10, 10, 200}));

  // A fine checkerboard averages to grey, rounded.
  PngFile checks{300, 200};
  // Each thumbnail pixel covers 10 x 10 image pixels, 50 of them white: 50 * 255 / 100 = 127.5,
  // which must round up to 128. Truncation would give 127.
  checks.row = rgb_rows(300, 3, [](int x, int y) {
    unsigned char v = (x + y) % 2 ? 255 : 0;
    return Bytes{v, v, v};
  });
  pb = read(checks, 30, 30);
  ASSERT_TRUE(pb);
  EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 30);
  EXPECT_EQ(gdk_pixbuf_get_height(pb.get()), 20);
  for (int x : {0, 13, 29}) EXPECT_EQ(pixel(pb.get(), x, 10), (Bytes{128, 128, 128})) << x;

  // An image that fits keeps its own size and pixels.
  PngFile small{40, 30};
  // The factors keep the values within a byte: the last pixel is 39 * 6 = 234 and 29 * 8 = 232.
  // Each position has its own colour, so a shifted or swapped row would show.
  small.row = rgb_rows(40, 3, [](int x, int y) { return Bytes{(unsigned char)(x * 6), (unsigned char)(y * 8), 7}; });
  pb = read(small, 128, 128);
  ASSERT_TRUE(pb);
  EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 40);
  EXPECT_EQ(pixel(pb.get(), 39, 29), (Bytes{234, 232, 7}));

  // A thin strip keeps at least one pixel across.
  PngFile strip{5000, 3};
  // The width shrinks by 5000 / 128, about 39, which would leave a height of 3 / 39, less than one
  // pixel. The single colour makes the mean the same however the uneven columns are shared out.
  strip.row = rgb_rows(5000, 3, [](int, int) { return Bytes{1, 2, 3}; });
  pb = read(strip, 128, 128);
  ASSERT_TRUE(pb);
  EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 128);
  EXPECT_EQ(gdk_pixbuf_get_height(pb.get()), 1);
  EXPECT_EQ(pixel(pb.get(), 100, 0), (Bytes{1, 2, 3}));
}

// Transparent pixels give no colour to their neighbours, only their
// transparency.
TEST_F(ThumbPngTest, TransparencyIsAveragedApartFromColour) {
  // Halved both ways, so thumbnail column 0 covers image columns 0 and 1, both transparent, and
  // column 1 covers one transparent and one opaque column.
  PngFile edge{10, 10, PNG_COLOR_TYPE_RGB_ALPHA};
  edge.row = rgb_rows(10, 4, [](int x, int) { return x < 3 ? Bytes{0, 0, 0, 0} : Bytes{20, 200, 20, 255}; });
  auto pb = read(edge, 5, 5);
  ASSERT_TRUE(pb);
  ASSERT_TRUE(gdk_pixbuf_get_has_alpha(pb.get()));
  EXPECT_EQ(pixel(pb.get(), 0, 2), (Bytes{0, 0, 0, 0}));
  // Alpha is (0 + 255) / 2 = 127.5, rounded to 128. The colour is weighted by alpha and stays 20,
  // 200, 20; a plain mean would darken it to 10, 100, 10.
  EXPECT_EQ(pixel(pb.get(), 1, 2), (Bytes{20, 200, 20, 128}));  // one of two pixels opaque
  EXPECT_EQ(pixel(pb.get(), 4, 2), (Bytes{20, 200, 20, 255}));
}

// Each image is one solid colour, so averaging 4 x 4 pixels changes nothing and a wrong result
// points to the conversion of the layout.
TEST_F(ThumbPngTest, EveryPixelLayoutComesOutAsRgb) {
  struct Case {
    const char* name;
    PngFile png;
    bool alpha;
    Bytes expected;  // every pixel
  };
  PngFile palette{64, 64, PNG_COLOR_TYPE_PALETTE};
  palette.palette = {{10, 20, 30}, {200, 100, 50}};
  // All pixels use index 1, the second palette entry; index 0 would hide a loader that ignored the
  // indices.
  palette.row = [](int) { return Bytes(64, 1); };
  PngFile palette_alpha = palette;
  // One alpha value for each palette entry: index 1, the one in use, gets 64.
  palette_alpha.transparency = {255, 64};
  PngFile grey16{64, 64, PNG_COLOR_TYPE_GRAY, 16};
  grey16.row = [](int) {
    Bytes row;
    // PNG stores 16-bit samples high byte first, so this is 0x8010, which comes to 128 in 8 bits.
    // Reading the bytes the other way round would give about 16.
    for (int x = 0; x < 64; ++x) row.insert(row.end(), {0x80, 0x10});
    return row;
  };
  PngFile grey_alpha{64, 64, PNG_COLOR_TYPE_GRAY_ALPHA};
  grey_alpha.row = [](int) {
    Bytes row;
    // Fully opaque, yet the thumbnail must keep its alpha channel: the layout decides that, not
    // the values.
    for (int x = 0; x < 64; ++x) row.insert(row.end(), {90, 255});
    return row;
  };
  PngFile grey2{64, 64, PNG_COLOR_TYPE_GRAY, 2};  // 4 pixels a byte, value 2 of 3
  // 0xAA is 10 10 10 10 in binary, four pixels of value 2. Scaled from 0..3 to 0..255 that is 2 *
  // 85 = 170.
  grey2.row = [](int) { return Bytes(16, 0xAA); };
  PngFile rgb16{64, 64, PNG_COLOR_TYPE_RGB, 16};
  rgb16.row = [](int) {
    Bytes row;
    for (int x = 0; x < 64; ++x) row.insert(row.end(), {0xFF, 0xFF, 0x00, 0x00, 0x40, 0x00});
    return row;
  };
  const Case cases[] = {
      {"palette", palette, false, {200, 100, 50}},
      {"palette with transparency", palette_alpha, true, {200, 100, 50, 64}},
      {"16-bit grey", grey16, false, {128, 128, 128}},
      {"grey and alpha", grey_alpha, true, {90, 90, 90, 255}},
      {"2-bit grey", grey2, false, {170, 170, 170}},
      {"16-bit RGB", rgb16, false, {255, 0, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pb = read(c.png, 16, 16);
    ASSERT_TRUE(pb);
    EXPECT_EQ(gdk_pixbuf_get_width(pb.get()), 16);
    EXPECT_EQ(bool(gdk_pixbuf_get_has_alpha(pb.get())), c.alpha);
    EXPECT_EQ(pixel(pb.get(), 0, 0), c.expected);
    EXPECT_EQ(pixel(pb.get(), 15, 15), c.expected);
  }
}

// NULL leaves the file to the image library's loader.
TEST_F(ThumbPngTest, LeavesTheRestToTheLoader) {
  PngFile plain{100, 100};
  plain.row = rgb_rows(100, 3, [](int, int) { return Bytes{1, 2, 3}; });
  // The image has 100 * 100 = 10000 pixels, so a limit equal to the pixel count still passes and
  // one less refuses it.
  EXPECT_TRUE(read(plain, 10, 10, 10000));
  EXPECT_FALSE(read(plain, 10, 10, 9999));  // more pixels than allowed
  PngFile interlaced = plain;
  interlaced.interlaced = true;
  EXPECT_FALSE(read(interlaced, 10, 10));

  // The intact file is loaded first, so the refusals below come from the damage and not from the
  // image.
  write_png(path("whole.png"), plain);
  const std::string whole = read_file(path("whole.png"));
  auto load = [](const std::string& file) {
    return kal::adopt(_dravik_vfs_thumb_png_load_at_max_size(file.c_str(), 10, 10, G_MAXINT64));
  };
  EXPECT_TRUE(load(path("whole.png")));
  // Cut inside the image data, and before its end chunk.
  EXPECT_FALSE(load(write_file("cut.png", whole.substr(0, whole.size() / 2))));
  // The closing IEND chunk is 12 bytes: length, type and CRC of 4 bytes each, with no data. All
  // image data is still there, and the file is refused nonetheless.
  EXPECT_FALSE(load(write_file("no-end.png", whole.substr(0, whole.size() - 12))));
  std::string damaged = whole;
  // XOR with a non-zero value is sure to change the byte while the file keeps its length, so the
  // size gives nothing away.
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
  EXPECT_FALSE(load(write_file("damaged.png", damaged)));
  EXPECT_FALSE(load(write_file("not.png", "GIF89a and more")));
  EXPECT_FALSE(load(write_file("empty.png", "")));
  EXPECT_FALSE(load(path("missing.png")));
  // A folder, which exists but holds no bytes to read.
  EXPECT_FALSE(load(home()));
  // A named pipe is never waited on.
  ASSERT_EQ(mkfifo(path("fifo.png").c_str(), 0600), 0);
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
  // loader that waited would hang the test instead of failing it.
  EXPECT_FALSE(load(path("fifo.png")));
}

}  // namespace
}  // namespace kal::test

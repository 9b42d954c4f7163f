// Photos at an eighth from their DC coefficients: the very pixels the JPEG
// library gives at that scale, for every layout the reader takes on, NULL
// for the rest, and no crash on damaged data.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>
#include <stdio.h>
// After stdio.h, which it relies on.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "vfs/thumbs/dravik-vfs-thumb-jpeg-eighth.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Layout {
  const char* name;
  int width, height;
  int components;            // 1 grey, 3 colour
  int sampling[3][2];        // h, v per component
  int quality = 90;
  bool optimize = false;     // Huffman tables of the image's own, long codes
  int restart_rows = 0;      // restart markers every so many MCU rows
  int restart_interval = 0;  // or every so many MCUs
  J_COLOR_SPACE space = JCS_UNKNOWN;  // other than the library's default
  bool progressive = false;
  bool arithmetic = false;
};

// Gradients, hard edges and noise, so that every kind of code turns up.
Bytes picture(int width, int height, int components) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> noise(-40, 40);
  Bytes pixels(size_t(width) * height * components);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      for (int c = 0; c < components; ++c) {
        int v = (x * 255 / std::max(1, width - 1) + c * 80 + y * 3) % 256;
        if ((x / 37 + y / 23) % 2 == 0) v = 255 - v;
        v += noise(random);
        pixels[(size_t(y) * width + x) * components + c] = (unsigned char)std::clamp(v, 0, 255);
      }
  return pixels;
}

Bytes encode(const Layout& l) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  // Coarse tables are meant: no caution about them.
  error.output_message = [](j_common_ptr) {};
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &out, &size);
  const int in_components = l.space == JCS_CMYK ? 4 : l.components;
  cinfo.image_width = l.width;
  cinfo.image_height = l.height;
  cinfo.input_components = in_components;
  cinfo.in_color_space = l.space == JCS_CMYK ? JCS_CMYK : l.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  if (l.space != JCS_UNKNOWN) jpeg_set_colorspace(&cinfo, l.space);
  jpeg_set_quality(&cinfo, l.quality, FALSE);
  for (int c = 0; c < l.components && l.space != JCS_CMYK; ++c) {
    cinfo.comp_info[c].h_samp_factor = l.sampling[c][0];
    cinfo.comp_info[c].v_samp_factor = l.sampling[c][1];
  }
  cinfo.optimize_coding = l.optimize;
  cinfo.restart_in_rows = l.restart_rows;
  cinfo.restart_interval = (unsigned)l.restart_interval;
  cinfo.arith_code = l.arithmetic;
  if (l.progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  Bytes pixels = picture(l.width, l.height, in_components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = pixels.data() + size_t(cinfo.next_scanline) * l.width * in_components;
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  Bytes bytes(out, out + size);
  free(out);
  return bytes;
}

// What the JPEG library makes of DATA at 1/8, as RGB rows.
Bytes library_eighth(const Bytes& data, int* width, int* height) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), data.size());
  jpeg_read_header(&cinfo, TRUE);
  cinfo.scale_num = 1;
  cinfo.scale_denom = 8;
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  *width = int(cinfo.output_width);
  *height = int(cinfo.output_height);
  Bytes rows(size_t(*width) * *height * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = rows.data() + size_t(cinfo.output_scanline) * *width * 3;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rows;
}

// The same from the coefficients as the library reads them: each block's
// mean (its dequantized DC coefficient / 8 around 128), subsampled
// components repeated, YCbCr turned into RGB in floating point. At 4:2:0
// the library instead makes two by two chroma pixels of every block from
// its first coefficients; the reader keeps to the means there too.
Bytes block_means(const Bytes& data) {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data.data(), data.size());
  jpeg_read_header(&cinfo, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
  const int width = int(cinfo.image_width + 7) / 8, height = int(cinfo.image_height + 7) / 8;
  const int n = cinfo.num_components;
  std::vector<std::vector<int>> means(static_cast<size_t>(n));
  std::vector<int> plane_width(static_cast<size_t>(n));
  for (int c = 0; c < n; ++c) {
    jpeg_component_info* comp = &cinfo.comp_info[c];
    plane_width[size_t(c)] = int(comp->width_in_blocks);
    for (JDIMENSION by = 0; by < comp->height_in_blocks; ++by) {
      JBLOCKARRAY row = (*cinfo.mem->access_virt_barray)(j_common_ptr(&cinfo), arrays[c], by, 1, FALSE);
      for (JDIMENSION bx = 0; bx < comp->width_in_blocks; ++bx) {
        const int dc = row[0][bx][0] * comp->quant_table->quantval[0];
        means[size_t(c)].push_back(std::clamp(int(std::floor(dc / 8.0 + 0.5)) + 128, 0, 255));
      }
    }
  }
  Bytes rgb(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      double v[3];
      for (int c = 0; c < n; ++c) {
        jpeg_component_info* comp = &cinfo.comp_info[c];
        const int bx = x * comp->h_samp_factor / cinfo.max_h_samp_factor;
        const int by = y * comp->v_samp_factor / cinfo.max_v_samp_factor;
        v[c] = means[size_t(c)][size_t(by) * plane_width[size_t(c)] + bx];
      }
      unsigned char* out = &rgb[(size_t(y) * width + x) * 3];
      if (n == 1) {
        out[0] = out[1] = out[2] = (unsigned char)v[0];
        continue;
      }
      const double l = v[0], b = v[1] - 128, r = v[2] - 128;
      const double rgb_values[3] = {l + 1.402 * r, l - 0.34414 * b - 0.71414 * r, l + 1.772 * b};
      for (int i = 0; i < 3; ++i)
        out[i] = (unsigned char)std::clamp(int(std::floor(rgb_values[i] + 0.5)), 0, 255);
    }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return rgb;
}

kal::Ref<GdkPixbuf> eighth(const Bytes& data, gint64 max_pixels = G_MAXINT64) {
  return kal::adopt(_dravik_vfs_thumb_jpeg_decode_eighth(data.data(), data.size(), max_pixels));
}

TEST(ThumbJpegEighthTest, SamePixelsAsTheJpegLibrary) {
  struct Case {
    Layout layout;
    bool as_the_library;  // no 4:2:0: the library's own eighth is the same
  };
  const Case cases[] = {
      {{"4:4:4", 640, 480, 3, {{1, 1}, {1, 1}, {1, 1}}}, true},
      {{"4:2:0 at an odd size", 203, 157, 3, {{2, 2}, {1, 1}, {1, 1}}}, false},
      {{"4:2:2", 330, 250, 3, {{2, 1}, {1, 1}, {1, 1}}}, true},
      {{"4:4:0", 250, 330, 3, {{1, 2}, {1, 1}, {1, 1}}}, true},
      {{"4:1:1", 300, 100, 3, {{4, 1}, {1, 1}, {1, 1}}}, true},
      {{"grey", 321, 123, 1, {{1, 1}}}, true},
      {{"grey, sampled 2x2", 100, 60, 1, {{2, 2}}}, true},
      {{"restart every MCU row", 400, 300, 3, {{2, 2}, {1, 1}, {1, 1}}, 90, false, 1}, false},
      {{"restart every 7 MCUs", 400, 300, 3, {{1, 1}, {1, 1}, {1, 1}}, 90, false, 0, 7}, true},
      {{"grey, restart every 3 blocks", 200, 64, 1, {{1, 1}}, 90, false, 0, 3}, true},
      {{"own tables, every coefficient", 512, 384, 3, {{2, 2}, {1, 1}, {1, 1}}, 100, true}, false},
      {{"own tables, 4:4:4", 256, 192, 3, {{1, 1}, {1, 1}, {1, 1}}, 100, true}, true},
      {{"coarse, 16-bit tables", 300, 200, 3, {{2, 2}, {1, 1}, {1, 1}}, 2}, false},
      {{"one pixel", 1, 1, 3, {{2, 2}, {1, 1}, {1, 1}}}, false},
      {{"one block and one more column", 9, 8, 3, {{1, 1}, {1, 1}, {1, 1}}}, true},
      {{"a long strip", 2000, 9, 3, {{2, 2}, {1, 1}, {1, 1}}}, false},
  };
  for (const Case& c : cases) {
    const Layout& l = c.layout;
    SCOPED_TRACE(l.name);
    const Bytes data = encode(l);
    int width, height;
    const Bytes library = library_eighth(data, &width, &height);
    const Bytes means = block_means(data);
    auto pb = eighth(data);
    ASSERT_TRUE(pb);
    ASSERT_EQ(gdk_pixbuf_get_width(pb.get()), width);
    ASSERT_EQ(gdk_pixbuf_get_height(pb.get()), height);
    EXPECT_EQ(width, (l.width + 7) / 8);
    EXPECT_FALSE(gdk_pixbuf_get_has_alpha(pb.get()));
    int from_library = 0, from_means = 0;
    for (int y = 0; y < height; ++y) {
      const guchar* row = gdk_pixbuf_read_pixels(pb.get()) + size_t(y) * gdk_pixbuf_get_rowstride(pb.get());
      for (int x = 0; x < width * 3; ++x) {
        const size_t i = size_t(y) * width * 3 + x;
        if (row[x] != library[i]) ++from_library;
        // Fixed point against floating point: one step apart at most.
        if (std::abs(row[x] - means[i]) > 1) ++from_means;
      }
    }
    EXPECT_EQ(from_means, 0);
    if (c.as_the_library) {
      EXPECT_EQ(from_library, 0);
    }
  }
}

// The reader declines what it does not know; the caller then decodes with
// the library.
TEST(ThumbJpegEighthTest, DeclinesWhatItDoesNotRead) {
  Layout base{"", 160, 120, 3, {{2, 2}, {1, 1}, {1, 1}}};
  Layout progressive = base, arithmetic = base, rgb = base, cmyk = base;
  progressive.progressive = true;
  arithmetic.arithmetic = true;
  rgb.space = JCS_RGB;
  rgb.sampling[0][0] = rgb.sampling[0][1] = 1;
  cmyk.space = JCS_CMYK;
  const Bytes good = encode(base);
  Bytes cut(good.begin(), good.begin() + long(good.size() / 2));
  Bytes no_end(good.begin(), good.end() - 2);
  Bytes not_jpeg = good;
  not_jpeg[0] = 0x89;
  struct Case {
    const char* name;
    Bytes data;
  };
  const Case cases[] = {
      {"progressive", encode(progressive)},
      {"arithmetic coding", encode(arithmetic)},
      {"RGB components", encode(rgb)},
      {"CMYK", encode(cmyk)},
      {"cut in half", cut},
      {"without its end marker", no_end},
      {"no start of image", not_jpeg},
      {"empty", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(eighth(c.data));
  }
  // The bound on the result: 20 x 15 pixels.
  EXPECT_TRUE(eighth(good, 300));
  EXPECT_FALSE(eighth(good, 299));
}

// Damage anywhere, in the tables or the coded data: a result of the right
// size, or none, and never a read outside the data (the sanitizer build
// checks that).
TEST(ThumbJpegEighthTest, DamagedDataNeverCrashes) {
  Layout l{"", 96, 72, 3, {{2, 2}, {1, 1}, {1, 1}}, 75, true, 0, 5};
  const Bytes good = encode(l);
  std::mt19937 random(11);
  std::uniform_int_distribution<size_t> where(0, good.size() - 1);
  std::uniform_int_distribution<int> value(0, 255);
  int decoded = 0;
  for (int round = 0; round < 400; ++round) {
    Bytes bad = good;
    for (int n = 0; n <= round % 4; ++n) bad[where(random)] = (unsigned char)value(random);
    // Cut to a random length as well, now and then.
    if (round % 5 == 0) bad.resize(where(random));
    if (auto pb = eighth(bad)) {
      ++decoded;
      EXPECT_LE(gdk_pixbuf_get_width(pb.get()), 8192);
      EXPECT_LE(gdk_pixbuf_get_height(pb.get()), 8192);
    }
  }
  // Some damage goes unnoticed (a changed sample), most does not.
  EXPECT_LT(decoded, 400);
  for (size_t length = 0; length < good.size(); length += 7) {
    Bytes cut(good.begin(), good.begin() + long(length));
    EXPECT_FALSE(eighth(cut)) << length;
  }
}

}  // namespace

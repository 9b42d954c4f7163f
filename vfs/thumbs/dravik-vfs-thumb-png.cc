#include "vfs/thumbs/dravik-vfs-thumb-png.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <math.h>
#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Everything the reading allocates, released by whoever set it up: the
// reading itself leaves by longjmp on a libpng error, past any destructor.
struct PngRead {
  FILE* file = nullptr;
  gint max_width = 0;
  gint max_height = 0;
  gint64 max_pixels = 0;
  guchar* row = nullptr;
  gint* column = nullptr;     // the thumbnail column of each image column
  guint32* per_column = nullptr;  // how many image columns each one averages
  guint64* sums = nullptr;    // one row of sums, per thumbnail pixel and channel
  GdkPixbuf* pixbuf = nullptr;
};

void on_error(png_structp png, png_const_charp) { longjmp(png_jmpbuf(png), 1); }
void on_warning(png_structp, png_const_charp) {}

// The thumbnail size of an image of W x H: its own when it fits, else the
// larger ratio decides.
void fit(gint64 w, gint64 h, gint max_w, gint max_h, gint* out_w, gint* out_h) {
  if (w <= max_w && h <= max_h) {
    *out_w = gint(w);
    *out_h = gint(h);
    return;
  }
  const double wr = double(w) / max_w, hr = double(h) / max_h;
  if (hr > wr) {
    *out_w = std::max(1, gint(rint(double(w) / hr)));
    *out_h = max_h;
  } else {
    *out_w = max_w;
    *out_h = std::max(1, gint(rint(double(h) / wr)));
  }
}

// One finished row of sums into the thumbnail: colour weighted by alpha,
// so that transparent pixels give no colour to their neighbours.
void emit_row(PngRead* r, gint out_y, gint channels, guint32 rows) {
  const gint width = gdk_pixbuf_get_width(r->pixbuf);
  guchar* out = gdk_pixbuf_get_pixels(r->pixbuf) + gsize(out_y) * gsize(gdk_pixbuf_get_rowstride(r->pixbuf));
  for (gint x = 0; x < width; ++x, out += channels) {
    const guint64* s = r->sums + gsize(x) * gsize(channels);
    const guint64 n = guint64(r->per_column[x]) * rows;
    if (channels == 3) {
      for (int c = 0; c < 3; ++c) out[c] = guchar((s[c] + n / 2) / n);
    } else {
      const guint64 alpha = s[3];
      for (int c = 0; c < 3; ++c) out[c] = alpha != 0 ? guchar((s[c] + alpha / 2) / alpha) : 0;
      out[3] = guchar((alpha + n / 2) / n);
    }
  }
  std::fill_n(r->sums, gsize(width) * gsize(channels), 0);
}

// Kept free of objects with destructors: errors leave it by longjmp.
bool read_scaled(PngRead* r) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, r, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, r->file);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  const int depth = png_get_bit_depth(png, info), type = png_get_color_type(png, info);
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE || width == 0 || height == 0 ||
      gint64(width) * gint64(height) > r->max_pixels) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (type == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  if (depth == 16) png_set_strip_16(png);
  if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  if ((channels != 3 && channels != 4) || png_get_rowbytes(png, info) != gsize(width) * gsize(channels)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  gint out_w, out_h;
  fit(width, height, r->max_width, r->max_height, &out_w, &out_h);
  r->pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, channels == 4, 8, out_w, out_h);
  r->row = static_cast<guchar*>(g_try_malloc(gsize(width) * gsize(channels)));
  r->column = static_cast<gint*>(g_try_malloc(gsize(width) * sizeof(gint)));
  r->per_column = static_cast<guint32*>(g_try_malloc0(gsize(out_w) * sizeof(guint32)));
  r->sums = static_cast<guint64*>(g_try_malloc0(gsize(out_w) * gsize(channels) * sizeof(guint64)));
  if (r->pixbuf == nullptr || r->row == nullptr || r->column == nullptr || r->per_column == nullptr ||
      r->sums == nullptr) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (png_uint_32 x = 0; x < width; ++x) {
    r->column[x] = gint(guint64(x) * guint64(out_w) / width);
    ++r->per_column[r->column[x]];
  }

  gint out_y = 0;
  guint32 rows = 0;
  for (png_uint_32 y = 0; y < height; ++y) {
    png_read_row(png, r->row, nullptr);
    const gint target = gint(guint64(y) * guint64(out_h) / height);
    if (target != out_y) {
      emit_row(r, out_y, channels, rows);
      out_y = target;
      rows = 0;
    }
    ++rows;
    const guchar* p = r->row;
    if (channels == 3) {
      for (png_uint_32 x = 0; x < width; ++x, p += 3) {
        guint64* s = r->sums + gsize(r->column[x]) * 3;
        s[0] += p[0];
        s[1] += p[1];
        s[2] += p[2];
      }
    } else {
      for (png_uint_32 x = 0; x < width; ++x, p += 4) {
        guint64* s = r->sums + gsize(r->column[x]) * 4;
        const guint a = p[3];
        s[0] += p[0] * a;
        s[1] += p[1] * a;
        s[2] += p[2] * a;
        s[3] += a;
      }
    }
  }
  emit_row(r, out_y, channels, rows);
  // The chunks after the image data, up to its end: a file cut short
  // there is damaged too.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

GdkPixbuf* _dravik_vfs_thumb_png_load_at_max_size(const gchar* filename, gint max_width,
                                                  gint max_height, gint64 max_pixels) {
  if (filename == nullptr || max_width < 1 || max_height < 1) return nullptr;
  // A named pipe or a device is never waited on.
  int fd = g_open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  PngRead r;
  r.file = fdopen(fd, "rb");
  if (r.file == nullptr) {
    close(fd);
    return nullptr;
  }
  guchar signature[8];
  bool ok = fread(signature, 1, 8, r.file) == 8 && png_sig_cmp(signature, 0, 8) == 0 &&
            fseek(r.file, 0, SEEK_SET) == 0;
  if (ok) {
    r.max_width = max_width;
    r.max_height = max_height;
    r.max_pixels = max_pixels;
    ok = read_scaled(&r);
  }
  fclose(r.file);
  g_free(r.row);
  g_free(r.column);
  g_free(r.per_column);
  g_free(r.sums);
  if (!ok) {
    if (r.pixbuf != nullptr) g_object_unref(r.pixbuf);
    return nullptr;
  }
  return r.pixbuf;
}

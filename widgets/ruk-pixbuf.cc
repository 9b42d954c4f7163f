/*
 * Makes altered copies of pixbufs (tinted, brightened, made translucent, framed, scaled) and loads
 * image files within a size limit. The colour effects allocate through new_like and fill the
 * result through for_each_pixel, leaving the source untouched. Proportional scaling goes through
 * fit_size, both for finished pixbufs and while a file is loading. The file loader feeds chunks to
 * a GdkPixbufLoader, whose size-prepared signal calls size_prepared to pick the size before the
 * pixels are decoded. Pixbufs returned carry a reference that the caller must drop.
 */
#include "widgets/ruk-pixbuf.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <math.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-utils.h"

namespace {

// Runs FN(src_pixel, dst_pixel) over every pixel of two images of the same
// size; both are 8-bit RGB(A), each addressed through its own row stride.
template <typename Fn>
void for_each_pixel(const GdkPixbuf* src, GdkPixbuf* dst, Fn fn) {
  int width = gdk_pixbuf_get_width(src);
  int height = gdk_pixbuf_get_height(src);
  int src_channels = gdk_pixbuf_get_n_channels(src);
  int dst_channels = gdk_pixbuf_get_n_channels(dst);
  int src_stride = gdk_pixbuf_get_rowstride(src);
  int dst_stride = gdk_pixbuf_get_rowstride(dst);
  // The source is read through the read-only accessor, because gdk_pixbuf_get_pixels may first
  // copy pixel data that is held as immutable bytes.
  const guchar* src_row = gdk_pixbuf_read_pixels(src);
  guchar* dst_row = gdk_pixbuf_get_pixels(dst);
  // Rows advance by stride and not by width times channels, since rows may end in padding. The two
  // strides differ when only one image has alpha.
  for (int y = 0; y < height; ++y, src_row += src_stride, dst_row += dst_stride) {
    const guchar* s = src_row;
    guchar* d = dst_row;
    for (int x = 0; x < width; ++x, s += src_channels, d += dst_channels) fn(s, d);
  }
}

// Alpha is a separate choice because ruk_gdk_pixbuf_lucent adds it to opaque images. The new
// pixels are uninitialised, so the callback must write every channel, alpha included.
GdkPixbuf* new_like(const GdkPixbuf* src, gboolean has_alpha) {
  return gdk_pixbuf_new(gdk_pixbuf_get_colorspace(src), has_alpha,
                        gdk_pixbuf_get_bits_per_sample(src), gdk_pixbuf_get_width(src),
                        gdk_pixbuf_get_height(src));
}

int round_even(double value) { return std::max(1, int(rint(value))); }

// Fits W x H into MAX_W x MAX_H by the larger of the two ratios.
void fit_size(int w, int h, int max_w, int max_h, int* out_w, int* out_h) {
  // The side with the larger ratio gets its full limit and the other is divided by that ratio. 400
  // x 200 into 100 x 100 has ratios 4 and 2, giving 100 x 50. Ratios below 1 enlarge, so callers
  // that only want to shrink must test the size first.
  double wr = double(w) / max_w;
  double hr = double(h) / max_h;
  if (hr > wr) {
    *out_w = round_even(w / hr);
    *out_h = max_h;
  } else {
    *out_w = max_w;
    *out_h = round_even(h / wr);
  }
}

struct SizeBounds {
  int max_width;
  int max_height;
  gboolean preserve_aspect_ratio;
};

// Runs inside the loader once the image's size is known. Returning without setting a size keeps
// the image's own.
void size_prepared(GdkPixbufLoader* loader, int width, int height, gpointer user_data) {
  const SizeBounds* bounds = static_cast<const SizeBounds*>(user_data);
  if (width <= 0 || height <= 0) return;
  GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader);
  gboolean scalable = format != nullptr && gdk_pixbuf_format_is_scalable(format);
  // Only scalable formats such as SVG go on when they already fit, as they can be enlarged to the
  // bounds without loss.
  if (!scalable && width <= bounds->max_width && height <= bounds->max_height) return;

  int w, h;
  if (bounds->preserve_aspect_ratio) {
    fit_size(width, height, bounds->max_width, bounds->max_height, &w, &h);
  } else if (scalable) {
    w = bounds->max_width;
    h = bounds->max_height;
  } else {
    // Each side is limited by itself, so 300 x 50 within 100 x 100 becomes 100 x 50 and the
    // proportions change.
    w = std::min(width, bounds->max_width);
    h = std::min(height, bounds->max_height);
  }
  gdk_pixbuf_loader_set_size(loader, std::max(w, 1), std::max(h, 1));
}

// FORMAT must hold two %s, first for the file name and then for the system's message. The error
// number comes as an argument because the calls made here may change errno. The name is converted
// for display since file names need not be valid UTF-8.
void set_file_error(GError** error, int err, const char* format, const gchar* filename) {
  kal::GChars display(g_filename_display_name(filename));
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(err), format, display.get(),
              g_strerror(err));
}

}  // namespace

GdkPixbuf* ruk_gdk_pixbuf_colorize(const GdkPixbuf* src, const GdkColor* color) {
  // Maps 0..65535 to 0..257, so that full intensity leaves a channel unchanged: 255 * 257 >> 8 is
  // 255. Half intensity, 32768, gives 128, which turns 200 into 100.
  int red = int(color->red / 255.0);
  int green = int(color->green / 255.0);
  int blue = int(color->blue / 255.0);
  gboolean has_alpha = gdk_pixbuf_get_has_alpha(src);
  GdkPixbuf* dst = new_like(src, has_alpha);
  for_each_pixel(src, dst, [&](const guchar* s, guchar* d) {
    d[0] = guchar((s[0] * red) >> 8);
    d[1] = guchar((s[1] * green) >> 8);
    d[2] = guchar((s[2] * blue) >> 8);
    if (has_alpha) d[3] = s[3];
  });
  return dst;
}

GdkPixbuf* ruk_gdk_pixbuf_brighten(const GdkPixbuf* src) {
  gboolean has_alpha = gdk_pixbuf_get_has_alpha(src);
  GdkPixbuf* dst = new_like(src, has_alpha);
  for_each_pixel(src, dst, [&](const guchar* s, guchar* d) {
    // Adds an eighth plus 24, so that black also gets lighter: 0 becomes 24 and 200 becomes 249.
    // From 206 upwards the result is held at 255, as it would otherwise wrap to a dark value.
    for (int i = 0; i < 3; ++i) d[i] = guchar(std::min(255, s[i] + (s[i] >> 3) + 24));
    if (has_alpha) d[3] = s[3];
  });
  return dst;
}

GdkPixbuf* ruk_gdk_pixbuf_lucent(const GdkPixbuf* src, gint percent) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (src), nullptr);
  kal_return_val_if_fail(percent >= 0 && percent <= 100, nullptr);
  gboolean has_alpha = gdk_pixbuf_get_has_alpha(src);
  // Used for sources without alpha, where it is the same for every pixel: 50 percent gives 127.
  // Existing alpha is scaled instead, so transparent pixels stay transparent.
  guchar constant_alpha = guchar(255 * percent / 100);
  GdkPixbuf* dst = new_like(src, TRUE);
  for_each_pixel(src, dst, [&](const guchar* s, guchar* d) {
    d[0] = s[0];
    d[1] = s[1];
    d[2] = s[2];
    d[3] = has_alpha ? guchar(s[3] * percent / 100) : constant_alpha;
  });
  return dst;
}

GdkPixbuf* ruk_gdk_pixbuf_frame(GdkPixbuf* src, GdkPixbuf* frame, gint left_offset,
                                gint top_offset, gint right_offset, gint bottom_offset) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (frame), nullptr);
  kal_return_val_if_fail(GDK_IS_PIXBUF (src), nullptr);

  const int L = left_offset, T = top_offset, R = right_offset, B = bottom_offset;
  const int sw = gdk_pixbuf_get_width(src), sh = gdk_pixbuf_get_height(src);
  const int fw = gdk_pixbuf_get_width(frame), fh = gdk_pixbuf_get_height(frame);
  const int ew = fw - L - R, eh = fh - T - B;
  // The edges are tiled from the frame's inner pieces; a frame without any
  // inner piece could never cover them.
  kal_return_val_if_fail(L >= 0 && T >= 0 && R >= 0 && B >= 0, nullptr);
  kal_return_val_if_fail(ew >= 1 && eh >= 1, nullptr);

  GdkPixbuf* dst = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, sw + L + R, sh + T + B);
  if (dst == nullptr) return nullptr;
  if (gdk_pixbuf_get_has_alpha(src)) gdk_pixbuf_fill(dst, 0xffffffff);

  // An offset of 0 is allowed and makes its corners and edge empty; those copies are skipped here.
  auto copy = [&](GdkPixbuf* from, int x, int y, int w, int h, int to_x, int to_y) {
    if (w > 0 && h > 0) gdk_pixbuf_copy_area(from, x, y, w, h, dst, to_x, to_y);
  };
  // Repeats the frame's inner strip along the width and cuts the last piece: a source 25 wide with
  // an inner strip of 10 takes 10, 10 and 5. The loop ends only because ew is at least 1, as
  // checked above.
  auto horizontal = [&](int frame_y, int height, int to_y) {
    for (int done = 0; done < sw;) {
      int piece = std::min(sw - done, ew);
      copy(frame, L, frame_y, piece, height, L + done, to_y);
      done += piece;
    }
  };
  auto vertical = [&](int frame_x, int width, int to_x) {
    for (int done = 0; done < sh;) {
      int piece = std::min(sh - done, eh);
      copy(frame, frame_x, T, width, piece, to_x, T + done);
      done += piece;
    }
  };

  copy(frame, 0, 0, L, T, 0, 0);
  horizontal(0, T, 0);
  copy(frame, fw - R, 0, R, T, sw + L, 0);
  vertical(0, L, 0);
  copy(frame, fw - R, fh - B, R, B, sw + L, sh + T);
  horizontal(fh - B, B, sh + T);
  copy(frame, 0, fh - B, L, B, 0, sh + T);
  vertical(fw - R, R, sw + L);
  copy(src, 0, 0, sw, sh, L, T);
  return dst;
}

GdkPixbuf* ruk_gdk_pixbuf_scale_down(GdkPixbuf* source, gboolean preserve_aspect_ratio,
                                     gint dest_width, gint dest_height) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (source), nullptr);
  kal_return_val_if_fail(dest_width > 0, nullptr);
  kal_return_val_if_fail(dest_height > 0, nullptr);

  int w = gdk_pixbuf_get_width(source), h = gdk_pixbuf_get_height(source);
  // An image that fits is returned itself with a new reference, not as a copy. The caller can
  // unref the result in either case, but changing its pixels would change the source.
  if (w <= dest_width && h <= dest_height) return GDK_PIXBUF(g_object_ref(source));
  // The limits are passed by value, so writing the results into the same two variables is fine.
  // One side is too large here, so this can only shrink.
  if (preserve_aspect_ratio) fit_size(w, h, dest_width, dest_height, &dest_width, &dest_height);
  return gdk_pixbuf_scale_simple(source, std::max(dest_width, 1), std::max(dest_height, 1),
                                 GDK_INTERP_BILINEAR);
}

GdkPixbuf* ruk_gdk_pixbuf_scale_ratio(GdkPixbuf* source, gint dest_size) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (source), nullptr);
  kal_return_val_if_fail(dest_size > 0, nullptr);
  int w, h;
  // No size test comes first, so small images are enlarged: 10 x 20 with a size of 100 becomes 50
  // x 100.
  fit_size(gdk_pixbuf_get_width(source), gdk_pixbuf_get_height(source), dest_size, dest_size, &w,
           &h);
  return gdk_pixbuf_scale_simple(source, w, h, GDK_INTERP_BILINEAR);
}

GdkPixbuf* ruk_gdk_pixbuf_new_from_file_at_max_size(const gchar* filename, gint max_width,
                                                    gint max_height,
                                                    gboolean preserve_aspect_ratio,
                                                    GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  kal_return_val_if_fail(filename != NULL, nullptr);
  kal_return_val_if_fail(max_height > 0, nullptr);
  kal_return_val_if_fail(max_width > 0, nullptr);
  ruk_i18n_init();

  // Non-blocking, and the type is looked at before anything is read: a
  // named pipe or a device must never make the caller wait for data.
  kal::Fd fd(g_open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (!fd) {
    set_file_error(error, errno, _("Failed to open file \"%s\": %s"), filename);
    return nullptr;
  }
  struct stat st;
  // Opening a directory for reading succeeds, so it is turned away here with EINVAL, like pipes
  // and devices.
  int err = 0;
  if (fstat(fd.get(), &st) < 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  if (err != 0) {
    set_file_error(error, err, _("Failed to open file \"%s\": %s"), filename);
    return nullptr;
  }

  // The signal handler gets a pointer to this local, so it must outlive all loader activity; the
  // loader is declared after it and is released first.
  SizeBounds bounds{max_width, max_height, preserve_aspect_ratio};
  auto loader = kal::adopt(gdk_pixbuf_loader_new());
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(size_prepared), &bounds);

  // Read, not mapped: a file that shrinks while it is decoded must only end
  // the image early, never fault the process.
  constexpr gsize kChunk = 64 * 1024;
  kal::GMem<guchar> buffer(static_cast<guchar*>(g_malloc(kChunk)));
  gboolean ok = TRUE;
  for (;;) {
    ssize_t n = read(fd.get(), buffer.get(), kChunk);
    // A signal interrupted the read before any data arrived, so it is simply tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      set_file_error(error, errno, _("Failed to read file \"%s\": %s"), filename);
      ok = FALSE;
      break;
    }
    if (n == 0) break;
    if (!gdk_pixbuf_loader_write(loader.get(), buffer.get(), gsize(n), error)) {
      ok = FALSE;
      break;
    }
  }
  fd.reset();

  if (!ok) {
    // A loader has to be closed before its last reference goes. The error is not passed on,
    // because the failed read or write has already set it and a GError must not be set twice.
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return nullptr;
  }
  // Closing tells the loader that no more data follows, so a truncated file may be reported only
  // here.
  if (!gdk_pixbuf_loader_close(loader.get(), error)) return nullptr;

  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  if (pixbuf == nullptr) {
    kal::GChars display(g_filename_display_name(filename));
    g_set_error(error, GDK_PIXBUF_ERROR, GDK_PIXBUF_ERROR_FAILED,
                _("Failed to load image \"%s\": Unknown reason, probably a corrupt image file"),
                display.get());
    return nullptr;
  }
  // The loader owns the pixbuf and is released on return; the extra reference keeps the image
  // alive for the caller.
  return GDK_PIXBUF(g_object_ref(pixbuf));
}

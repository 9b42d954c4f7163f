#include "vfs/thumbs/dravik-vfs-thumb-jpeg.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <math.h>
#include <setjmp.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
// After stdio.h, which it relies on.
#include <jpeglib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "vfs/thumbs/dravik-vfs-thumb-jpeg-eighth.h"
#include "widgets/ruk-exif.h"

namespace {

using Bytes = std::vector<guchar>;

constexpr double kFitHigh = 1.4;
constexpr double kFitLow = 1 / 1.4;

struct Size {
  gint width;
  gint height;
};
// Tried largest first: a decoded image is also stored at the largest of
// these it suits, so later requests for that size find it in the cache.
constexpr Size kExtraSizes[] = {{1920, 1080}, {512, 512}, {160, 120}};

constexpr guint16 kTagCompression = 0x0103;
constexpr guint16 kTagOrientation = 0x0112;
constexpr guint16 kTagThumbnailOffset = 0x0201;
constexpr guint16 kTagThumbnailLength = 0x0202;
constexpr guint16 kTagMpEntry = 0xB002;
constexpr guint16 kCompressionJpeg = 6;

// The header area of a photo is read whole; this bounds what a file full of
// application segments can make us read before the image data.
constexpr gsize kHeaderMax = 4 * 1024 * 1024;
// Embedded previews larger than this are not previews.
constexpr gsize kEmbeddedMax = 16 * 1024 * 1024;

inline guint16 be16(const guchar* p) { return guint16(p[0] << 8 | p[1]); }

double size_ratio(gint w, gint h, gint width, gint height) {
  return std::max(double(w) / width, double(h) / height);
}

Size fit(gint w, gint h, gint width, gint height) {
  double wr = double(w) / width, hr = double(h) / height;
  if (hr > wr) return {std::max(1, gint(rint(w / hr))), height};
  return {width, std::max(1, gint(rint(h / wr)))};
}

// The fd of a regular file opened without blocking (a named pipe or device
// is never waited on), and its size.
int open_regular(const gchar* filename, gsize* size) {
  int fd = g_open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    close(fd);
    return -1;
  }
  *size = gsize(st.st_size);
  return fd;
}

gsize pread_full(int fd, guchar* buffer, gsize length, gsize offset) {
  gsize got = 0;
  while (got < length) {
    ssize_t n = pread(fd, buffer + got, length - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += gsize(n);
  }
  return got;
}

// The file's bytes up to its start of scan (marker and length included),
// read with pread: every segment before the image data, and nothing of the
// image data itself. Whatever a short read leaves out is simply not there.
Bytes read_header_area(int fd, gsize file_size) {
  Bytes buffer(std::min(file_size, gsize(128 * 1024)));
  buffer.resize(pread_full(fd, buffer.data(), buffer.size(), 0));
  auto ensure = [&](gsize needed) {
    if (needed <= buffer.size()) return true;
    if (needed > kHeaderMax || needed > file_size) return false;
    gsize want = std::min({file_size, kHeaderMax, std::max(needed, buffer.size() * 2)});
    gsize old = buffer.size();
    buffer.resize(want);
    buffer.resize(old + pread_full(fd, buffer.data() + old, want - old, old));
    return needed <= buffer.size();
  };
  if (buffer.size() < 2 || buffer[0] != 0xFF || buffer[1] != 0xD8) return buffer;
  gsize pos = 2;
  while (ensure(pos + 4)) {
    if (buffer[pos] != 0xFF) break;
    if (buffer[pos + 1] == 0xFF) {  // fill byte
      ++pos;
      continue;
    }
    if (buffer[pos + 1] == 0xDA) {
      buffer.resize(pos + 4);
      break;
    }
    gsize length = be16(&buffer[pos + 2]);
    if (length < 2) break;
    pos += 2 + length;
  }
  return buffer;
}

// What the Exif and MPF walks found out about the embedded preview.
struct Embedded {
  guint16 compression = 0;
  guint16 orientation = 1;
  // Exif preview: its offset and length within the TIFF block at base.
  const guchar* base = nullptr;
  gsize base_length = 0;
  bool has_offset = false;
  bool has_length = false;
  guint32 offset = 0;
  guint32 length = 0;
  // Multi-picture preview: a position in the file.
  const guchar* header = nullptr;  // the header area, a prefix of the file
  bool from_mpf = false;
  gsize mpf_position = 0;
  gsize mpf_length = 0;
};

guint32 read_number(const RukExifReader* reader, guint16 type, const guchar* value) {
  if (type == RUK_EXIF_TYPE_SHORT) return ruk_exif_read_uint16(reader, value);
  if (type == RUK_EXIF_TYPE_LONG) return ruk_exif_read_uint32(reader, value);
  return 0;
}

gboolean collect_exif(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count,
                      const guchar* value, gpointer user_data) {
  auto* e = static_cast<Embedded*>(user_data);
  if (count < 1) return TRUE;
  switch (tag) {
    case kTagCompression:
      if (type == RUK_EXIF_TYPE_SHORT) e->compression = ruk_exif_read_uint16(reader, value);
      break;
    case kTagOrientation:
      if (type == RUK_EXIF_TYPE_SHORT) e->orientation = ruk_exif_read_uint16(reader, value);
      break;
    case kTagThumbnailOffset:
      e->offset = read_number(reader, type, value);
      e->has_offset = true;
      e->base = reader->base;
      e->base_length = reader->length;
      e->from_mpf = false;
      break;
    case kTagThumbnailLength:
      e->length = read_number(reader, type, value);
      e->has_length = true;
      break;
    default: break;
  }
  return TRUE;
}

// The MP entries list images by attribute, size and offset; the offset
// counts from the MP header's byte-order mark. The first JPEG large
// thumbnail (VGA or full HD class, or an undefined type) is taken.
gboolean collect_mpf(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count,
                     const guchar* value, gpointer user_data) {
  auto* e = static_cast<Embedded*>(user_data);
  if (tag != kTagMpEntry || type != RUK_EXIF_TYPE_UNDEFINED || count <= 11) return TRUE;
  const gsize header_position = gsize(reader->base - e->header);
  for (guint32 at = 0; at + 16 <= count; at += 16) {
    guint32 attribute = ruk_exif_read_uint32(reader, value + at);
    guint32 size = ruk_exif_read_uint32(reader, value + at + 4);
    guint32 offset = ruk_exif_read_uint32(reader, value + at + 8);
    guint32 flags = attribute >> 27, format = (attribute >> 24) & 7, kind = attribute & 0xFFFFFF;
    bool thumbnail_kind = kind == 0 || kind == 0x10001 || kind == 0x10002;
    if ((flags == 0 || flags == 4) && format == 0 && thumbnail_kind && offset != 0 && size != 0) {
      e->compression = kCompressionJpeg;
      e->from_mpf = true;
      e->mpf_position = header_position + offset;
      e->mpf_length = size;
      return FALSE;
    }
  }
  return TRUE;
}

// The orientation table: counter-clockwise rotation, then a horizontal
// mirror.
GdkPixbuf* orient(GdkPixbuf* pixbuf, guint16 orientation) {
  static const struct {
    GdkPixbufRotation rotation;
    bool mirror;
  } table[9] = {
      {GDK_PIXBUF_ROTATE_NONE, false},             {GDK_PIXBUF_ROTATE_NONE, false},
      {GDK_PIXBUF_ROTATE_NONE, true},              {GDK_PIXBUF_ROTATE_UPSIDEDOWN, false},
      {GDK_PIXBUF_ROTATE_UPSIDEDOWN, true},        {GDK_PIXBUF_ROTATE_CLOCKWISE, true},
      {GDK_PIXBUF_ROTATE_CLOCKWISE, false},        {GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE, true},
      {GDK_PIXBUF_ROTATE_COUNTERCLOCKWISE, false},
  };
  if (orientation < 1 || orientation > 8) orientation = 1;
  auto result = kal::ref(pixbuf);
  if (table[orientation].rotation != GDK_PIXBUF_ROTATE_NONE)
    result = kal::adopt(gdk_pixbuf_rotate_simple(result.get(), table[orientation].rotation));
  if (result && table[orientation].mirror)
    result = kal::adopt(gdk_pixbuf_flip(result.get(), TRUE));
  return result.release();
}

// How large to decode. A preview is decoded at the larger of what the
// wanted size and the largest extra size it suits will keep. A whole photo
// is decoded only as large as the wanted size needs: its Huffman data costs
// the same at every scale, everything after it grows with the scale, and at
// an eighth (one pixel per block) the coefficients need not even be
// decoded. What comes out at that eighth is kept unscaled when it is more
// than twice the wanted size, so that it is stored at the extra size it
// suits as well and is not wasted.
struct DecodeBounds {
  gint width;
  gint height;
  guint16 orientation;
  bool whole_photo;
  // The most pixels to decode a photo at (0: no bound).
  gint64 max_pixels = 0;
};

Size target_for(gint w, gint h, gint width, gint height) {
  double r = size_ratio(w, h, width, height);
  return r >= kFitHigh ? fit(w, h, width, height) : Size{w, h};
}

// The JPEG library's size for an image of W x H at NUM / 8.
Size at_eighths(gint w, gint h, int num) { return {(w * num + 7) / 8, (h * num + 7) / 8}; }

// The size to decode an image of WIDTH x HEIGHT (as stored, before
// turning) at; FALSE when that is its natural size.
bool decode_target(const DecodeBounds* bounds, gint width, gint height, Size* decoded) {
  if (width <= 0 || height <= 0) return false;
  const bool turned = bounds->orientation >= 5 && bounds->orientation <= 8;
  gint w = turned ? height : width, h = turned ? width : height;
  Size target = target_for(w, h, bounds->width, bounds->height);
  if (bounds->whole_photo) {
    const Size eighth = at_eighths(w, h, 1);
    if (eighth.width > 2 * target.width && eighth.height > 2 * target.height) target = eighth;
  } else {
    for (const Size& extra : kExtraSizes) {
      if (size_ratio(w, h, extra.width, extra.height) >= kFitLow) {
        Size t = target_for(w, h, extra.width, extra.height);
        if (gint64(t.width) * t.height > gint64(target.width) * target.height) target = t;
        break;
      }
    }
  }
  if (target.width == w && target.height == h) return false;
  if (turned) std::swap(target.width, target.height);
  *decoded = target;
  return true;
}

void bound_decode(GdkPixbufLoader* loader, gint width, gint height, gpointer user_data) {
  Size target;
  if (decode_target(static_cast<const DecodeBounds*>(user_data), width, height, &target))
    gdk_pixbuf_loader_set_size(loader, target.width, target.height);
}

// Decodes JPEG bytes handed over by FEED (which returns FALSE on a read
// failure) at bounded size.
template <typename Feed>
GdkPixbuf* decode(const DecodeBounds& bounds, Feed feed) {
  kal::Error error;
  auto loader = kal::adopt(gdk_pixbuf_loader_new_with_type("jpeg", error.out()));
  if (!loader) return nullptr;
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(bound_decode),
                   const_cast<DecodeBounds*>(&bounds));
  if (!feed(loader.get())) {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
    return nullptr;
  }
  if (!gdk_pixbuf_loader_close(loader.get(), nullptr)) return nullptr;
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  return pixbuf != nullptr ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

GdkPixbuf* decode_file(int fd, const DecodeBounds& bounds) {
  return decode(bounds, [fd](GdkPixbufLoader* loader) {
    constexpr gsize kChunk = 64 * 1024;
    Bytes chunk(kChunk);
    for (gsize offset = 0;;) {
      ssize_t n = pread(fd, chunk.data(), kChunk, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      if (!gdk_pixbuf_loader_write(loader, chunk.data(), gsize(n), nullptr)) return false;
      offset += gsize(n);
    }
  });
}

// Bilinear scaling of an RGB image to a size a little smaller than its own
// (the decoder's eighths come within a few percent of the target): two by
// two samples are all such a step needs, and this costs a fraction of the
// image library's general filters, which dominate the time otherwise.
GdkPixbuf* scale_near(GdkPixbuf* source, gint width, gint height) {
  const gint sw = gdk_pixbuf_get_width(source), sh = gdk_pixbuf_get_height(source);
  if (gdk_pixbuf_get_n_channels(source) != 3 || gdk_pixbuf_get_has_alpha(source) ||
      width > sw || height > sh || width * 2 < sw || height * 2 < sh)
    return gdk_pixbuf_scale_simple(source, width, height, GDK_INTERP_BILINEAR);
  GdkPixbuf* result = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (result == nullptr) return nullptr;
  const guchar* in = gdk_pixbuf_read_pixels(source);
  guchar* out = gdk_pixbuf_get_pixels(result);
  const gsize in_stride = gsize(gdk_pixbuf_get_rowstride(source));
  const gsize out_stride = gsize(gdk_pixbuf_get_rowstride(result));
  // Source positions of the output pixels' centres, in 1/256 of a pixel.
  auto position = [](gint d, gint dst, gint src) {
    gint64 p = ((2 * gint64(d) + 1) * src * 256) / (2 * gint64(dst)) - 128;
    return gint(CLAMP(p, 0, gint64(src - 1) * 256));
  };
  // Per output column: the byte offsets of its two source pixels and the
  // weight of the right one.
  std::vector<gint> left(static_cast<gsize>(width)), right(static_cast<gsize>(width));
  std::vector<gint> weight(static_cast<gsize>(width));
  for (gint x = 0; x < width; ++x) {
    const gint p = position(x, width, sw);
    left[gsize(x)] = (p >> 8) * 3;
    right[gsize(x)] = std::min((p >> 8) + 1, sw - 1) * 3;
    weight[gsize(x)] = p & 255;
  }
  // Each output row blends its two source rows first (in 1/256 steps, which
  // fit 16 bits), then the columns; the same sums as blending both ways at
  // once, with a fraction of the work.
  std::vector<guint16> blended(gsize(sw) * 3);
  for (gint y = 0; y < height; ++y) {
    const gint p = position(y, height, sh);
    const gint y0 = p >> 8, fy = p & 255;
    const guchar* top = in + gsize(y0) * in_stride;
    const guchar* bottom = in + gsize(std::min(y0 + 1, sh - 1)) * in_stride;
    for (gsize i = 0; i < blended.size(); ++i)
      blended[i] = guint16(top[i] * (256 - fy) + bottom[i] * fy);
    guchar* row = out + gsize(y) * out_stride;
    for (gint x = 0; x < width; ++x) {
      const guint16* a = &blended[gsize(left[gsize(x)])];
      const guint16* b = &blended[gsize(right[gsize(x)])];
      const guint f = guint(weight[gsize(x)]);
      for (gint c = 0; c < 3; ++c)
        row[x * 3 + c] = guchar((a[c] * (256 - f) + b[c] * f + 32768) >> 16);
    }
  }
  return result;
}

struct JpegError {
  struct jpeg_error_mgr manager;
  jmp_buf jump;
};

void jpeg_fail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpeg_quiet(j_common_ptr) {}

// Scales what a decoder gave to the decoding target, unless it is that
// size already.
GdkPixbuf* to_target(GdkPixbuf* decoded, Size target) {
  if (gdk_pixbuf_get_width(decoded) == target.width && gdk_pixbuf_get_height(decoded) == target.height)
    return decoded;
  GdkPixbuf* scaled = scale_near(decoded, target.width, target.height);
  g_object_unref(decoded);
  return scaled;
}

// Photos larger than this at an eighth (a gigapixel) are left to the
// library's loader.
constexpr gint64 kEighthPixelsMax = 128 * 1024 * 1024 / 3;

// Decodes DATA at the smallest eighth of its size that covers the bounds'
// target; NULL on any error or warning, and for colour spaces the image
// library handles better (CMYK). Kept free of objects with destructors:
// errors leave by longjmp.
//
// The image library only scales a photo down by halves while decoding, so
// a 4000x3000 photo wanted at 1440x1080 is decoded at 2000x1500 and then
// scaled; the JPEG library itself scales by eighths, which gives 1500x1125,
// a quarter of the samples less to decode and almost no scaling afterwards.
// At one eighth our own decoder of the DC coefficients does the work.
GdkPixbuf* decode_scaled_rows(const guchar* data, gsize length, const DecodeBounds* bounds) {
  struct jpeg_decompress_struct cinfo;
  JpegError error;
  GdkPixbuf* volatile pixbuf = nullptr;
  // Cleared, so that destroying it is safe even when creating it failed.
  memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpeg_fail;
  error.manager.output_message = jpeg_quiet;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&cinfo);
    if (pixbuf != nullptr) g_object_unref(pixbuf);
    return nullptr;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(length));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK ||
      (cinfo.jpeg_color_space != JCS_YCbCr && cinfo.jpeg_color_space != JCS_GRAYSCALE &&
       cinfo.jpeg_color_space != JCS_RGB)) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  Size target{gint(cinfo.image_width), gint(cinfo.image_height)};
  if (!decode_target(bounds, target.width, target.height, &target))
    target = {gint(cinfo.image_width), gint(cinfo.image_height)};
  cinfo.out_color_space = JCS_RGB;
  cinfo.scale_denom = 8;
  for (cinfo.scale_num = 1; cinfo.scale_num < 8; ++cinfo.scale_num) {
    jpeg_calc_output_dimensions(&cinfo);
    if (gint(cinfo.output_width) >= target.width && gint(cinfo.output_height) >= target.height) break;
  }
  if (bounds->max_pixels > 0 &&
      gint64(cinfo.output_width) * gint64(cinfo.output_height) > bounds->max_pixels) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  if (cinfo.scale_num == 1 && cinfo.num_components != 4) {
    if (GdkPixbuf* eighth = _dravik_vfs_thumb_jpeg_decode_eighth(data, length, kEighthPixelsMax)) {
      jpeg_destroy_decompress(&cinfo);
      return to_target(eighth, target);
    }
  }
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_components != 3) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, gint(cinfo.output_width),
                          gint(cinfo.output_height));
  if (pixbuf == nullptr) {
    jpeg_destroy_decompress(&cinfo);
    return nullptr;
  }
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const gsize stride = gsize(gdk_pixbuf_get_rowstride(pixbuf));
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels + cinfo.output_scanline * stride;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
  }
  const bool complete = cinfo.output_scanline == cinfo.output_height;
  if (complete) jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // A damaged photo (cut short, bad data) is left to the image library's
  // loader, so it is judged exactly as every other image is.
  GdkPixbuf* result = pixbuf;
  if (!complete || error.manager.num_warnings != 0) {
    g_object_unref(result);
    return nullptr;
  }
  return to_target(result, target);
}

GdkPixbuf* decode_file_scaled(int fd, gsize file_size, const DecodeBounds& bounds) {
  Bytes data(file_size);
  data.resize(pread_full(fd, data.data(), data.size(), 0));
  if (data.size() < 4) return nullptr;
  return decode_scaled_rows(data.data(), data.size(), &bounds);
}

GdkPixbuf* decode_bytes(const guchar* data, gsize length, const DecodeBounds& bounds) {
  return decode(bounds, [data, length](GdkPixbufLoader* loader) {
    return gdk_pixbuf_loader_write(loader, data, length, nullptr) != FALSE;
  });
}

// Where a preview's JPEG starts: its start-of-image marker within the
// first 1024 bytes.
gssize find_start_of_image(const guchar* data, gsize length) {
  gsize limit = std::min(length, gsize(1024));
  for (gsize i = 0; i + 1 < limit; ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xD8) return gssize(i);
  return -1;
}

// Scales to fit when 1.4 times too large, then stores; OUTPUT NULL stores
// into the cache (atomically, through a temporary file).
gboolean store_scaled(gint width, GdkPixbuf* pixbuf, gint height, const DravikVfsInfo* info,
                      const gchar* output) {
  auto image = kal::ref(pixbuf);
  if (size_ratio(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf), width, height) >=
      kFitHigh)
    image = kal::adopt(dravik_vfs_gdk_pixbuf_scale_ratio(pixbuf, width, height));
  return image && dravik_vfs_thumb_factory_store_thumbnail_at(width, height, image.get(), info,
                                                              output, nullptr);
}

struct IdentityCheck {
  const DravikVfsThumbMeta* meta;
  int matches = 0;
  bool differs = false;
};

gboolean check_identity(const RukExifReader*, guint16 tag, guint16 type, guint32 count,
                        const guchar* value, gpointer user_data) {
  auto* check = static_cast<IdentityCheck*>(user_data);
  if (type != RUK_EXIF_TYPE_ASCII || count == 0 || value[count - 1] != '\0') return TRUE;
  const gchar* expected = nullptr;
  switch (tag) {
    case 0xA001: expected = check->meta->uri; break;
    case 0xA002: expected = check->meta->size; break;
    case 0xA003: expected = check->meta->mtime; break;
    default: return FALSE;
  }
  if (expected == nullptr || strcmp(reinterpret_cast<const char*>(value), expected) != 0) {
    check->differs = true;
    return FALSE;
  }
  return ++check->matches < 3;
}

struct FrameInfo {
  gint32 width = 0;
  gint32 height = 0;
  gint32 samples = 0;
  gint32 bits = 0;
};

gboolean read_frame(const guchar* payload, gsize length, gpointer user_data) {
  auto* frame = static_cast<FrameInfo*>(user_data);
  if (length > 9) {
    frame->bits = payload[0];
    frame->height = be16(payload + 1);
    frame->width = be16(payload + 3);
    frame->samples = payload[5];
  }
  return TRUE;
}

gboolean read_frame_tags(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count,
                         const guchar* value, gpointer user_data) {
  auto* frame = static_cast<FrameInfo*>(user_data);
  if (count < 1) return TRUE;
  switch (tag) {
    case 0x0100:
      if (guint32 v = read_number(reader, type, value)) frame->width = gint32(v);
      break;
    case 0x0101:
      if (guint32 v = read_number(reader, type, value)) frame->height = gint32(v);
      break;
    case 0x0115:
      if (type == RUK_EXIF_TYPE_SHORT) frame->samples = ruk_exif_read_uint16(reader, value);
      break;
    case 0x0102:
      if (type == RUK_EXIF_TYPE_SHORT) frame->bits = ruk_exif_read_uint16(reader, value);
      break;
    default: break;
  }
  return TRUE;
}

// What a thumbnailer in the caller's own process may take on: photos of up
// to this size, decoded at up to this many pixels, by our decoders only.
constexpr gsize kInProcessFileMax = 128 * 1024 * 1024;
constexpr gint64 kInProcessPixelsMax = 4096 * 4096;

GdkPixbuf* generate(const gchar* filename, gint width, gint height, gboolean use_embedded,
                    DravikVfsThumbMeta* meta, bool in_process) {
  if (filename == nullptr || meta == nullptr || width <= 0 || height <= 0) return nullptr;
  gsize file_size = 0;
  int fd = open_regular(filename, &file_size);
  if (fd < 0) return nullptr;
  if (in_process && file_size > kInProcessFileMax) {
    close(fd);
    return nullptr;
  }

  Bytes header = read_header_area(fd, file_size);
  Embedded embedded;
  embedded.header = header.data();
  ruk_exif_scan_data(header.data(), header.size(), RUK_EXIF_MARKER_APP1, collect_exif, &embedded);
  // The Exif preview (usually 160x120) is too small for the larger sizes;
  // only they look at the multi-picture previews.
  if (width > 200 || height > 150)
    ruk_exif_scan_data(header.data(), header.size(), RUK_EXIF_MARKER_APP2, collect_mpf, &embedded);
  guint16 orientation = embedded.orientation;
  if (orientation < 1 || orientation > 8) orientation = 1;
  const DecodeBounds bounds{width, height, orientation, false};

  kal::Ref<GdkPixbuf> decoded;
  if (!use_embedded) {
    const DecodeBounds photo{width, height, orientation, true, in_process ? kInProcessPixelsMax : 0};
    decoded = kal::adopt(decode_file_scaled(fd, file_size, photo));
    // The image library's loader runs only in a thumbnailer's process.
    if (!decoded && !in_process) decoded = kal::adopt(decode_file(fd, photo));
    close(fd);
    if (!decoded) return nullptr;
    auto upright = kal::adopt(orient(decoded.get(), orientation));
    if (!upright) return nullptr;
    gboolean stored = FALSE;
    GdkPixbuf* result = dravik_vfs_store_thumbnail_at_optimal_size(
        upright.get(), meta, nullptr, meta->output, width, height, &stored);
    if (result == nullptr) return upright.release();
    if (stored) meta->output = nullptr;
    return result;
  }

  // Only JPEG previews with a position and a length are used.
  Bytes mpf_bytes;
  const guchar* data = nullptr;
  gsize length = 0;
  if (embedded.compression == kCompressionJpeg && embedded.from_mpf) {
    if (embedded.mpf_position < file_size) {
      length = std::min({embedded.mpf_length, file_size - embedded.mpf_position, kEmbeddedMax});
      mpf_bytes.resize(length);
      mpf_bytes.resize(pread_full(fd, mpf_bytes.data(), length, embedded.mpf_position));
      data = mpf_bytes.data();
      length = mpf_bytes.size();
    }
  } else if (embedded.compression == kCompressionJpeg && embedded.has_offset &&
             embedded.has_length && embedded.base != nullptr &&
             embedded.offset < embedded.base_length) {
    // The preview lies inside the Exif segment; a length reaching past it
    // is cut to what is there.
    data = embedded.base + embedded.offset;
    length = std::min(gsize(embedded.length), embedded.base_length - embedded.offset);
  }
  close(fd);
  if (data == nullptr || length < 4) return nullptr;

  gssize start = find_start_of_image(data, length);
  if (start < 0) return nullptr;
  decoded = kal::adopt(decode_bytes(data + start, length - gsize(start), bounds));
  if (!decoded) return nullptr;
  auto upright = kal::adopt(orient(decoded.get(), orientation));
  if (!upright) return nullptr;

  // The preview is stored as a PNG like every other thumbnail, whatever its
  // orientation, so it carries its source's URI and modification time.
  gboolean stored = FALSE;
  GdkPixbuf* result = dravik_vfs_store_thumbnail_at_optimal_size(upright.get(), meta, nullptr,
                                                                 meta->output, width, height,
                                                                 &stored);
  if (result != nullptr && stored) meta->output = nullptr;
  return result;
}

}  // namespace

GdkPixbuf* _dravik_vfs_thumb_jpeg_generate(const gchar* filename, gint width, gint height,
                                           gboolean use_embedded, DravikVfsThumbMeta* meta) {
  return generate(filename, width, height, use_embedded, meta, false);
}

GdkPixbuf* _dravik_vfs_thumb_jpeg_generate_in_process(const gchar* filename, gint width,
                                                      gint height, DravikVfsThumbMeta* meta) {
  return generate(filename, width, height, FALSE, meta, true);
}

gboolean _dravik_vfs_thumb_jpeg_read_info(const gchar* filename, gpointer record,
                                          gsize record_length) {
  if (filename == nullptr) return FALSE;
  FrameInfo frame;
  ruk_exif_scan_file(filename, RUK_EXIF_MARKER_SOF0, read_frame, nullptr, &frame);
  ruk_exif_scan_file(filename, RUK_EXIF_MARKER_APP1, nullptr, read_frame_tags, &frame);
  if (frame.samples == 0) frame.samples = 3;
  if (frame.bits == 0) frame.bits = 8;
  if (record != nullptr) {
    gint32 words[5] = {frame.width, frame.height, frame.samples, frame.bits, 0};
    memset(record, 0, record_length);
    memcpy(record, words, std::min(record_length, sizeof(words)));
  }
  return frame.width > 0 && frame.height > 0;
}

GdkPixbuf* dravik_vfs_store_thumbnail_at_optimal_size(GdkPixbuf* pixbuf, DravikVfsThumbMeta* meta,
                                                      const gchar* embedded_file,
                                                      const gchar* output, gint width,
                                                      gint height, gboolean* stored) {
  kal_return_val_if_fail(pixbuf == NULL || GDK_IS_PIXBUF (pixbuf), nullptr);
  kal_return_val_if_fail(meta != NULL, nullptr);
  kal_return_val_if_fail(width > 0 && width <= 8192, nullptr);
  kal_return_val_if_fail(height > 0 && height <= 8192, nullptr);
  if (stored != nullptr) *stored = TRUE;
  // The preview's JPEG is never the thumbnail itself: thumbnails are PNGs
  // with their source's identity, so the bytes are not needed any more.
  if (embedded_file != nullptr) g_unlink(embedded_file);
  if (pixbuf == nullptr) return nullptr;

  const gint w = gdk_pixbuf_get_width(pixbuf), h = gdk_pixbuf_get_height(pixbuf);
  const double r = size_ratio(w, h, width, height);
  if (r >= kFitLow && r <= kFitHigh) {
    gboolean ok = dravik_vfs_thumb_store_thumbnail_at_size(width, pixbuf, height, meta->info, output);
    if (stored != nullptr) *stored = ok;
    return GDK_PIXBUF(g_object_ref(pixbuf));
  }

  for (const Size& extra : kExtraSizes) {
    if (size_ratio(w, h, extra.width, extra.height) >= kFitLow) {
      store_scaled(extra.width, pixbuf, extra.height, meta->info, nullptr);
      break;
    }
  }
  if (r < kFitLow) return nullptr;

  auto scaled = kal::adopt(dravik_vfs_gdk_pixbuf_scale_ratio(pixbuf, width, height));
  if (!scaled) return nullptr;
  gboolean ok = dravik_vfs_thumb_store_thumbnail_at_size(width, scaled.get(), height, meta->info,
                                                         output);
  if (stored != nullptr) *stored = ok;
  return scaled.release();
}

gboolean dravik_vfs_thumb_store_thumbnail_at_size(gint width, GdkPixbuf* pixbuf, gint height,
                                                  const DravikVfsInfo* info, const gchar* output) {
  kal_return_val_if_fail(GDK_IS_PIXBUF (pixbuf), FALSE);
  kal_return_val_if_fail(info != NULL, FALSE);
  if (output == nullptr) return FALSE;
  return store_scaled(width, pixbuf, height, info, output);
}

gboolean _dravik_vfs_thumb_jpeg_write_identity(const gchar* filename, const gchar* uri,
                                               const gchar* size, const gchar* mtime) {
  if (filename == nullptr || uri == nullptr || size == nullptr || mtime == nullptr) return FALSE;
  const gsize lengths[3] = {strlen(uri) + 1, strlen(size) + 1, strlen(mtime) + 1};
  // A value of at most four bytes sits in its entry, as TIFF readers
  // (ours included) expect; longer ones follow the entries.
  auto out_of_line = [&](int i) { return lengths[i] > 4 ? lengths[i] : 0; };
  const gsize segment_length = 54 + out_of_line(0) + out_of_line(1) + out_of_line(2);
  if (segment_length > 0xFFFF) return FALSE;

  int fd = g_open(filename, O_RDWR | O_CLOEXEC | O_NOCTTY, 0);
  if (fd < 0) return FALSE;
  auto fail = [fd]() {
    close(fd);
    return FALSE;
  };
  struct stat st;
  if (fstat(fd, &st) < 0 || !S_ISREG(st.st_mode)) return fail();
  const gsize file_size = gsize(st.st_size);
  guchar b[4];
  if (pread_full(fd, b, 2, 0) != 2 || b[0] != 0xFF || b[1] != 0xD8) return fail();

  // The segment goes right before the first quantization table.
  gsize pos = 2, insert_at = 0;
  for (;;) {
    if (pread_full(fd, b, 1, pos) != 1 || b[0] != 0xFF) return fail();
    gsize marker_pos = pos + 1;
    do {
      if (pread_full(fd, b, 1, marker_pos) != 1) return fail();
    } while (b[0] == 0xFF && ++marker_pos);
    if (b[0] == 0xDB) {
      insert_at = marker_pos - 1;
      break;
    }
    if (b[0] == 0xDA || b[0] == 0xD9) return fail();
    if (pread_full(fd, b, 2, marker_pos + 1) != 2) return fail();
    gsize length = be16(b);
    if (length < 2) return fail();
    pos = marker_pos + 1 + length;
  }

  Bytes rest(file_size - insert_at);
  if (pread_full(fd, rest.data(), rest.size(), insert_at) != rest.size()) return fail();

  Bytes segment;
  auto u16le = [&](guint v) {
    segment.push_back(guchar(v));
    segment.push_back(guchar(v >> 8));
  };
  auto u32le = [&](guint32 v) {
    u16le(v & 0xFFFF);
    u16le(v >> 16);
  };
  segment.insert(segment.end(), {0xFF, 0xE1, guchar(segment_length >> 8), guchar(segment_length)});
  segment.insert(segment.end(), {'E', 'x', 'i', 'f', 0, 0, 'I', 'I'});
  u16le(42);
  u32le(8);
  u16le(3);
  const gchar* strings[3] = {uri, size, mtime};
  guint32 offset = 46;
  for (int i = 0; i < 3; ++i) {
    u16le(0xA001 + i);
    u16le(RUK_EXIF_TYPE_ASCII);
    u32le(guint32(lengths[i]));
    if (out_of_line(i)) {
      u32le(offset);
      offset += guint32(lengths[i]);
    } else {
      guchar inline_value[4] = {0, 0, 0, 0};
      memcpy(inline_value, strings[i], lengths[i]);
      segment.insert(segment.end(), inline_value, inline_value + 4);
    }
  }
  for (int i = 0; i < 3; ++i)
    if (out_of_line(i)) segment.insert(segment.end(), strings[i], strings[i] + lengths[i]);

  bool ok = pwrite(fd, segment.data(), segment.size(), off_t(insert_at)) == ssize_t(segment.size()) &&
            pwrite(fd, rest.data(), rest.size(), off_t(insert_at + segment.size())) ==
                ssize_t(rest.size());
  close(fd);
  return ok;
}

gboolean _dravik_vfs_thumb_jpeg_save(GdkPixbuf* pixbuf, const gchar* filename, GError** error,
                                     const gchar* uri, const gchar* size, const gchar* mtime) {
  if (!gdk_pixbuf_save(pixbuf, filename, "jpeg", error, NULL)) {
    g_unlink(filename);
    return FALSE;
  }
  if (_dravik_vfs_thumb_jpeg_write_identity(filename, uri, size, mtime)) return TRUE;
  g_unlink(filename);
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_FAILED,
              "Failed to write the thumbnail's identity into \"%s\"", filename);
  return FALSE;
}

gboolean _dravik_vfs_thumb_jpeg_identity_matches(const gchar* filename,
                                                 const DravikVfsThumbMeta* meta) {
  if (filename == nullptr || meta == nullptr) return FALSE;
  IdentityCheck check{meta};
  ruk_exif_scan_file(filename, RUK_EXIF_MARKER_APP1, nullptr, check_identity, &check);
  return !check.differs;
}

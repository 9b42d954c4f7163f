#include "widgets/ruk-exif.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "config/kal-holders.h"

namespace {

constexpr guchar kMarkerStartOfScan = 0xDA;
constexpr guint16 kTagExifIfd = 0x8769;
constexpr guint16 kTagInteroperabilityIfd = 0xA005;

// Bytes of one value of each TIFF field type; 0 for types never handed out.
constexpr guint kTypeSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

// Data already in memory.
class MemorySource {
 public:
  MemorySource(const guchar* data, gsize length) : data_(data), length_(length) {}
  gsize size() const { return length_; }
  // LEN bytes at POS, or NULL when they are not all there.
  const guchar* span(gsize pos, gsize len) {
    return (pos <= length_ && len <= length_ - pos) ? data_ + pos : nullptr;
  }

 private:
  const guchar* data_;
  gsize length_;
};

// A file read with pread through a small window: only the segment headers
// and the payloads asked for are read, and a file that shrinks meanwhile
// yields short reads, which end the walk, instead of faulting a mapping.
class FileSource {
 public:
  FileSource(int fd, gsize length) : fd_(fd), length_(length) {}
  gsize size() const { return length_; }
  const guchar* span(gsize pos, gsize len) {
    if (pos > length_ || len > length_ - pos) return nullptr;
    if (pos >= start_ && pos - start_ <= filled_ && len <= filled_ - (pos - start_))
      return buffer_.data() + (pos - start_);
    // Headers are small; read ahead a little so the next ones come along.
    gsize want = MAX(len, gsize(4096));
    want = MIN(want, length_ - pos);
    if (buffer_.size() < want) buffer_.resize(want);
    gsize got = 0;
    while (got < want) {
      ssize_t n = pread(fd_, buffer_.data() + got, want - got, off_t(pos + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += gsize(n);
    }
    start_ = pos;
    filled_ = got;
    return got >= len ? buffer_.data() : nullptr;
  }

 private:
  int fd_;
  gsize length_;
  std::vector<guchar> buffer_;
  gsize start_ = 0;
  gsize filled_ = 0;
};

// The marker-segment walk: calls FN(payload, length) for every segment with
// MARKER until the start of scan. The last two bytes of the data are never
// examined; a segment whose length field is below 2, or whose bytes cannot
// be read, ends the walk.
template <typename Source, typename Fn>
gboolean walk_segments(Source& source, guchar marker, Fn fn) {
  gsize n = source.size();
  if (n <= 1) return TRUE;
  const guchar* soi = source.span(0, 2);
  if (soi == nullptr || soi[0] != 0xFF || soi[1] != 0xD8) return TRUE;
  const gsize end = n - 2;

  gsize pos = 2;
  for (;;) {
    if (pos >= end) break;
    const guchar* p = source.span(pos, 1);
    if (p == nullptr || p[0] != 0xFF) break;
    // Fill bytes: the first byte that is not 255 is the marker.
    gsize marker_pos = pos + 1;
    guchar found = 0;
    bool have_marker = false;
    while (marker_pos < end) {
      const guchar* m = source.span(marker_pos, 1);
      if (m == nullptr) break;
      if (m[0] != 0xFF) {
        found = m[0];
        have_marker = true;
        break;
      }
      ++marker_pos;
    }
    if (!have_marker) break;
    const gsize s = marker_pos - 1;
    if (found == kMarkerStartOfScan || s + 4 >= end) break;
    const guchar* header = source.span(s, 4);
    if (header == nullptr) break;
    const gsize length = ruk_exif_read_be16(header + 2);
    if (length < 2) break;
    if (found == marker && s + 2 + length <= end) {
      const guchar* payload = source.span(s + 4, length - 2);
      if (payload == nullptr) break;
      if (!fn(payload, length - 2)) return FALSE;
    }
    pos = s + 2 + length;
  }
  return TRUE;
}

// The directories of one TIFF block, each walked at most once: pointers that
// lead back (or to a directory reached along another path) are not
// followed, so the work stays bounded by the size of the data.
class DirectoryWalk {
 public:
  DirectoryWalk(const RukExifReader* reader, RukExifTagFunc tag_func, gpointer user_data)
      : reader_(reader),
        tag_func_(tag_func),
        user_data_(user_data),
        visited_((reader->length + 7) / 8, 0) {}

  gboolean run(gsize first) {
    enter(first);
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      if (frame.index == frame.count) {
        gsize next_pos = frame.offset + 2 + 12 * gsize(frame.count);
        stack_.pop_back();
        if (next_pos + 4 <= reader_->length) {
          guint32 next = ruk_exif_read_uint32(reader_, reader_->base + next_pos);
          if (next != 0 && next < reader_->length) enter(next);
        }
        continue;
      }
      const guchar* entry = reader_->base + frame.offset + 2 + 12 * gsize(frame.index);
      ++frame.index;  // FRAME may move when a sub-directory is entered
      if (!visit_entry(entry)) return FALSE;
    }
    return TRUE;
  }

 private:
  struct Frame {
    gsize offset;
    guint count;
    guint index;
  };

  void enter(gsize offset) {
    const gsize length = reader_->length;
    if (offset >= length || length - offset < 2) return;
    if (visited_[offset / 8] & (1u << (offset % 8))) return;
    visited_[offset / 8] |= guchar(1u << (offset % 8));
    guint count = ruk_exif_read_uint16(reader_, reader_->base + offset);
    count = MIN(count, guint((length - offset - 2) / 12));
    stack_.push_back(Frame{offset, count, 0});
  }

  gboolean visit_entry(const guchar* entry) {
    guint16 tag = ruk_exif_read_uint16(reader_, entry);
    guint16 type = ruk_exif_read_uint16(reader_, entry + 2);
    guint32 count = ruk_exif_read_uint32(reader_, entry + 4);
    if (tag == kTagExifIfd || tag == kTagInteroperabilityIfd) {
      guint32 offset = ruk_exif_read_uint32(reader_, entry + 8);
      if (offset < reader_->length) enter(offset);
      return TRUE;
    }
    if (type < 1 || type > 12) return TRUE;
    // 64-bit arithmetic: no count can wrap the size around.
    guint64 size = guint64(kTypeSizes[type]) * count;
    const guchar* value = entry + 8;
    if (size > 4) {
      gint64 offset = gint64(ruk_exif_read_uint32(reader_, entry + 8)) + reader_->value_adjust;
      gint64 length = gint64(reader_->length);
      // A value may end at the very last byte: the identity segments of
      // JPEG thumbnails end with their last string.
      if (offset < 0 || offset >= length || guint64(offset) + size > guint64(length)) return TRUE;
      value = reader_->base + offset;
    }
    return tag_func_(reader_, tag, type, count, value, user_data_);
  }

  const RukExifReader* reader_;
  RukExifTagFunc tag_func_;
  gpointer user_data_;
  std::vector<guchar> visited_;
  std::vector<Frame> stack_;
};

// The segment callback behind the Exif walk: finds the TIFF block of an
// Exif or MPF payload and walks its directories.
gboolean exif_segment(const guchar* payload, gsize p, RukExifTagFunc tag_func,
                      gpointer user_data) {
  if (p < 14) return FALSE;
  RukExifReader reader;
  if (memcmp(payload, "Exif\0\0", 6) == 0) {
    reader.base = payload + 6;
    reader.length = p - 6;
  } else if (memcmp(payload, "MPF\0", 4) == 0) {
    reader.base = payload + 4;
    reader.length = p - 4;
  } else {
    return FALSE;
  }
  // Out-of-line values of MPF data count from the byte-order mark just as
  // Exif values do.
  reader.value_adjust = 0;
  if (reader.base[0] == 'I' && reader.base[1] == 'I')
    reader.big_endian = FALSE;
  else if (reader.base[0] == 'M' && reader.base[1] == 'M')
    reader.big_endian = TRUE;
  else
    return TRUE;
  if (ruk_exif_read_uint16(&reader, reader.base + 2) != 42) return TRUE;
  guint32 first = ruk_exif_read_uint32(&reader, reader.base + 4);
  if (first >= reader.length) return TRUE;
  return DirectoryWalk(&reader, tag_func, user_data).run(first);
}

}  // namespace

guint16 ruk_exif_read_uint16(const RukExifReader* reader, const guchar* p) {
  return reader->big_endian ? guint16(p[0] << 8 | p[1]) : guint16(p[1] << 8 | p[0]);
}

guint32 ruk_exif_read_uint32(const RukExifReader* reader, const guchar* p) {
  if (reader->big_endian)
    return guint32(p[0]) << 24 | guint32(p[1]) << 16 | guint32(p[2]) << 8 | guint32(p[3]);
  return guint32(p[3]) << 24 | guint32(p[2]) << 16 | guint32(p[1]) << 8 | guint32(p[0]);
}

gboolean ruk_exif_scan_data(const guchar* data, gsize length, guchar marker,
                            RukExifTagFunc tag_func, gpointer user_data) {
  if (data == nullptr || tag_func == nullptr) return TRUE;
  MemorySource source(data, length);
  return walk_segments(source, marker, [&](const guchar* payload, gsize p) {
    return exif_segment(payload, p, tag_func, user_data);
  });
}

gboolean ruk_exif_scan_file(const gchar* filename, guchar marker, RukExifSegmentFunc segment_func,
                            RukExifTagFunc tag_func, gpointer user_data) {
  if (filename == nullptr) return FALSE;
  // Never wait on a named pipe or a device: only regular files are read.
  kal::Fd fd(g_open(filename, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0));
  if (!fd) return FALSE;
  struct stat st;
  if (fstat(fd.get(), &st) < 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return FALSE;
  FileSource source(fd.get(), gsize(st.st_size));
  if (segment_func != nullptr)
    walk_segments(source, marker, [&](const guchar* payload, gsize p) {
      return segment_func(payload, p, user_data);
    });
  if (tag_func != nullptr)
    walk_segments(source, marker, [&](const guchar* payload, gsize p) {
      return exif_segment(payload, p, tag_func, user_data);
    });
  return TRUE;
}

// A reader of tagged metadata in JPEG files that decodes no image: it walks
// the marker segments and, for APP segments carrying Exif or MPF data, the
// TIFF directories inside, handing every entry to a callback. It interprets
// no tag but the Exif and interoperability sub-directory pointers.
//
// Every offset and length is checked against the data actually present, a
// directory is walked at most once per segment, and files are read with
// pread (never mapped), so a truncated, hostile or shrinking file only ends
// the walk early.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// One walk over one block of TIFF data.
typedef struct _RukExifReader RukExifReader;
struct _RukExifReader {
  const guchar* base;   // the byte-order mark of the TIFF header
  gsize length;         // bytes from base to the end of the segment payload
  gssize value_adjust;  // added to offsets of out-of-line values
  gboolean big_endian;  // "MM" data
};

// TIFF field types with their sizes; others are never handed out.
enum {
  RUK_EXIF_TYPE_BYTE = 1,
  RUK_EXIF_TYPE_ASCII = 2,
  RUK_EXIF_TYPE_SHORT = 3,
  RUK_EXIF_TYPE_LONG = 4,
  RUK_EXIF_TYPE_RATIONAL = 5,
  RUK_EXIF_TYPE_SBYTE = 6,
  RUK_EXIF_TYPE_UNDEFINED = 7,
  RUK_EXIF_TYPE_SSHORT = 8,
  RUK_EXIF_TYPE_SLONG = 9,
  RUK_EXIF_TYPE_SRATIONAL = 10,
  RUK_EXIF_TYPE_FLOAT = 11,
  RUK_EXIF_TYPE_DOUBLE = 12,
};

// Markers in use.
#define RUK_EXIF_MARKER_SOF0 0xC0
#define RUK_EXIF_MARKER_APP1 0xE1
#define RUK_EXIF_MARKER_APP2 0xE2

// PAYLOAD is what follows the segment's two length bytes. TRUE goes on.
typedef gboolean (*RukExifSegmentFunc)(const guchar* payload, gsize length, gpointer user_data);
// VALUE points at the entry's own value field when the value takes at most 4
// bytes, else at the out-of-line value; type size times COUNT bytes of it
// lie within the data. TRUE goes on.
typedef gboolean (*RukExifTagFunc)(const RukExifReader* reader, guint16 tag, guint16 type,
                                   guint32 count, const guchar* value, gpointer user_data);

// Walks the segments with MARKER of the file: first with SEGMENT_FUNC, then
// through the Exif handler with TAG_FUNC (either may be NULL). FALSE when the
// file cannot be opened or read, is not a regular file, or is empty.
gboolean ruk_exif_scan_file(const gchar* filename, guchar marker, RukExifSegmentFunc segment_func,
                            RukExifTagFunc tag_func, gpointer user_data);
// The Exif walk over data in memory; FALSE only when TAG_FUNC ended it.
gboolean ruk_exif_scan_data(const guchar* data, gsize length, guchar marker,
                            RukExifTagFunc tag_func, gpointer user_data);
guint16 ruk_exif_read_uint16(const RukExifReader* reader, const guchar* p);
guint32 ruk_exif_read_uint32(const RukExifReader* reader, const guchar* p);

// A big-endian 16-bit field of JPEG data itself (segment lengths, frame
// sizes), whatever the byte order of the TIFF data inside.
static inline guint16 ruk_exif_read_be16(const guchar* p) { return (guint16)(p[0] << 8 | p[1]); }

G_END_DECLS

// The fast road to thumbnails of JPEG photos: the preview that cameras embed
// in the Exif data (or, for large sizes, in the multi-picture segment) is
// used instead of decoding the photo, turned upright by the Exif
// orientation, and stored not only at the wanted size but also at the
// largest extra size it suits (1920x1080, 512x512, 160x120).
//
// Photos are read with pread, never mapped, and every offset and length in
// them is checked against what was actually read.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

G_BEGIN_DECLS

typedef struct _DravikVfsInfo DravikVfsInfo;

// The identity of a thumbnail's source while it is being made.
typedef struct _DravikVfsThumbMeta DravikVfsThumbMeta;
struct _DravikVfsThumbMeta {
  // Where the thumbnail goes; cleared when the road has put the finished
  // thumbnail file there itself.
  const gchar* output;
  const gchar* uri;
  const gchar* size;   // the source's size in bytes, decimal
  const gchar* mtime;  // the source's modification time, decimal
  const DravikVfsInfo* info;
};

// Embedded (or, without USE_EMBEDDED, the whole decoded) image of the photo
// at FILENAME, oriented and stored at optimal size; NULL when that gave
// nothing at the wanted size.
GdkPixbuf* _dravik_vfs_thumb_jpeg_generate(const gchar* filename, gint width, gint height,
                                           gboolean use_embedded, DravikVfsThumbMeta* meta)
    G_GNUC_MALLOC;
// The whole photo's road (as without USE_EMBEDDED) for a caller that is no
// thumbnailer process of its own: NULL, leaving the photo to one, for
// anything the JPEG library (or our own reading of the DC coefficients)
// cannot decode, and for photos of more than 128 MiB or decoded at more
// than 4096 x 4096 pixels.
GdkPixbuf* _dravik_vfs_thumb_jpeg_generate_in_process(const gchar* filename, gint width,
                                                      gint height, DravikVfsThumbMeta* meta)
    G_GNUC_MALLOC;
// Fills RECORD (cleared to RECORD_LENGTH bytes, at most 20 filled) with
// width, height, samples per pixel and bits per sample as 32-bit integers;
// TRUE when a positive width and height were found.
gboolean _dravik_vfs_thumb_jpeg_read_info(const gchar* filename, gpointer record,
                                          gsize record_length);

// Stores PIXBUF at WIDTH x HEIGHT into OUTPUT and, when it suits one, at an
// extra size into the cache. EMBEDDED_FILE, when given, holds the JPEG the
// pixbuf was decoded from; it is removed. *STORED tells whether OUTPUT was
// written.
GdkPixbuf* dravik_vfs_store_thumbnail_at_optimal_size(GdkPixbuf* pixbuf, DravikVfsThumbMeta* meta,
                                                      const gchar* embedded_file,
                                                      const gchar* output, gint width,
                                                      gint height, gboolean* stored)
    G_GNUC_MALLOC;
// Scales PIXBUF to fit when it is 1.4 times too large, then stores it as
// INFO's thumbnail into OUTPUT (nothing without OUTPUT: FALSE).
gboolean dravik_vfs_thumb_store_thumbnail_at_size(gint width, GdkPixbuf* pixbuf, gint height,
                                                  const DravikVfsInfo* info, const gchar* output);

// JPEG files carrying their source's identity (URI, size and mtime texts in
// the Exif tags 0xA001 to 0xA003 of an APP1 segment before the first DQT).
gboolean _dravik_vfs_thumb_jpeg_save(GdkPixbuf* pixbuf, const gchar* filename, GError** error,
                                     const gchar* uri, const gchar* size, const gchar* mtime);
gboolean _dravik_vfs_thumb_jpeg_write_identity(const gchar* filename, const gchar* uri,
                                               const gchar* size, const gchar* mtime);
gboolean _dravik_vfs_thumb_jpeg_identity_matches(const gchar* filename,
                                                 const DravikVfsThumbMeta* meta);

G_END_DECLS

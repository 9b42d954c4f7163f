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

G_END_DECLS

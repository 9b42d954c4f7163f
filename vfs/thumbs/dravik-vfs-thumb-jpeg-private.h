// The JPEG steps the thumbnail factory uses: embedded images, image facts and
// thumbnails that carry their source's identity.
#pragma once

#include "vfs/thumbs/dravik-vfs-thumb-jpeg.h"

G_BEGIN_DECLS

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

// JPEG files carrying their source's identity (URI, size and mtime texts in
// the Exif tags 0xA001 to 0xA003 of an APP1 segment before the first DQT).
gboolean _dravik_vfs_thumb_jpeg_save(GdkPixbuf* pixbuf, const gchar* filename, GError** error,
                                     const gchar* uri, const gchar* size, const gchar* mtime);
gboolean _dravik_vfs_thumb_jpeg_write_identity(const gchar* filename, const gchar* uri,
                                               const gchar* size, const gchar* mtime);
gboolean _dravik_vfs_thumb_jpeg_identity_matches(const gchar* filename,
                                                 const DravikVfsThumbMeta* meta);

G_END_DECLS

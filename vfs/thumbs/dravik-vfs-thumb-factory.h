// Thumbnails of files in the per-user cache shared with other desktop
// programs (the freedesktop layout under "$XDG_CACHE_HOME/thumbnails",
// sizes "normal", "large" and "x-large"; the old "~/.thumbnails" is still
// read where the shared cache has nothing, and never written): look-up with
// validation against the source's URI and modification time, generation by
// the built-in JPEG road or by thumbnailer programs, and storage, with
// failure records under "fail/dravik-vfs" so that a file version that
// cannot be thumbnailed is not tried again.
//
// Every thumbnail and failure record is a PNG named after the MD5 digest of
// the source's URI, carrying "Thumb::URI" and "Thumb::MTime", written to a
// unique temporary file in the same folder and renamed into place.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib-object.h>
#include <time.h>

#include "vfs/paths/dravik-vfs-enum-types.h"

G_BEGIN_DECLS

typedef struct _DravikVfsInfo DravikVfsInfo;
typedef struct _DravikVfsPath DravikVfsPath;

// What is known of an image file's pixels: the JPEG road fills the first
// four words for photos, the thumbnail generator's probe width, height and
// the valid flag. Attached to file objects under "dravik-vfs-image-meta-data".
typedef struct {
  gint32 width;
  gint32 height;
  gint32 samples_per_pixel;
  gint32 bits_per_sample;
  gint32 valid;
} DravikVfsImageMetaData;

#define DRAVIK_VFS_TYPE_THUMB_FACTORY (dravik_vfs_thumb_factory_get_type())
#define DRAVIK_VFS_THUMB_FACTORY(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_THUMB_FACTORY, DravikVfsThumbFactory))
#define DRAVIK_VFS_IS_THUMB_FACTORY(obj) \
  (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_THUMB_FACTORY))

typedef struct _DravikVfsThumbFactory DravikVfsThumbFactory;
typedef struct _DravikVfsThumbFactoryClass DravikVfsThumbFactoryClass;

GType dravik_vfs_thumb_factory_get_type(void) G_GNUC_CONST;

// A factory for a standard size (128 << size pixels square).
DravikVfsThumbFactory* dravik_vfs_thumb_factory_new(DravikVfsThumbSize size) G_GNUC_MALLOC;
// An internal factory never runs thumbnailer programs and never uses the
// previews embedded in image files.
DravikVfsThumbFactory* dravik_vfs_thumb_factory_new_internal(DravikVfsThumbSize size,
                                                             gboolean internal) G_GNUC_MALLOC;
DravikVfsThumbFactory* dravik_vfs_thumb_factory_new_at_size(gint width, gint height,
                                                            gboolean internal) G_GNUC_MALLOC;

// The smallest standard size whose dimensions times 3 / 2 cover WIDTH x
// HEIGHT, or -1.
gint dravik_vfs_thumb_size_for_dimensions(gint width, gint height);

// The cache path (FAILED: the failure record's) of INFO's thumbnail at
// WIDTH x HEIGHT; with TEMPORARY a new, empty, unique file next to it. The
// folder is created when missing.
gchar* dravik_vfs_get_thumb_path(gint width, gint height, gboolean failed, gboolean temporary,
                                 const DravikVfsInfo* info, GError** error) G_GNUC_MALLOC;

// The cache path at the factory's size, without looking into the file:
// the shared cache's, or the old cache's when only that one has a file.
gchar* dravik_vfs_thumb_factory_get_thumbnail_path(DravikVfsThumbFactory* factory,
                                                   const DravikVfsInfo* info) G_GNUC_MALLOC;
// Whether FILENAME lies in a thumbnail cache, the shared one or the old one.
gboolean dravik_vfs_thumb_is_cache_file(const gchar* filename);
// The path of a valid thumbnail, or NULL.
gchar* dravik_vfs_thumb_factory_lookup_thumbnail(DravikVfsThumbFactory* factory,
                                                 const DravikVfsInfo* info) G_GNUC_MALLOC;
// The same, also handing back the thumbnail loaded to fit the factory size.
gchar* dravik_vfs_thumb_factory_lookup_thumbnail_with_pixbuf(DravikVfsThumbFactory* factory,
                                                             const DravikVfsInfo* info,
                                                             GdkPixbuf** pixbuf_return)
    G_GNUC_MALLOC;
gchar* dravik_vfs_thumb_factory_lookup_thumbnail_any(DravikVfsThumbFactory* factory,
                                                     gboolean validate, const DravikVfsInfo* info,
                                                     GdkPixbuf** pixbuf_return) G_GNUC_MALLOC;
gboolean dravik_vfs_thumb_factory_has_failed_thumbnail(DravikVfsThumbFactory* factory,
                                                       const DravikVfsInfo* info);
gboolean dravik_vfs_thumb_factory_can_thumbnail(DravikVfsThumbFactory* factory,
                                                const DravikVfsInfo* info);

// Makes INFO's thumbnail and stores it: into OUTPUT when given, else into
// the cache (a failure record when nothing could be made). META_RECORD, when
// given, is cleared to RECORD_LENGTH bytes and, for JPEG sources, receives
// width, height, samples per pixel and bits per sample (32-bit each).
GdkPixbuf* dravik_vfs_thumb_factory_generate_thumbnail_wmeta_at(DravikVfsThumbFactory* factory,
                                                                const DravikVfsInfo* info,
                                                                const gchar* output,
                                                                gpointer meta_record,
                                                                gsize record_length)
    G_GNUC_MALLOC;
GdkPixbuf* dravik_vfs_thumb_factory_generate_thumbnail_at(DravikVfsThumbFactory* factory,
                                                          const DravikVfsInfo* info,
                                                          const gchar* output) G_GNUC_MALLOC;
GdkPixbuf* dravik_vfs_thumb_factory_generate_thumbnail(DravikVfsThumbFactory* factory,
                                                       const DravikVfsInfo* info) G_GNUC_MALLOC;

// Stores PIXBUF (NULL: a failure record) as INFO's thumbnail at WIDTH x
// HEIGHT into OUTPUT, or into the cache when OUTPUT is NULL. A failed write
// leaves nothing behind.
gboolean dravik_vfs_thumb_factory_store_thumbnail_at(gint width, gint height, GdkPixbuf* pixbuf,
                                                     const DravikVfsInfo* info,
                                                     const gchar* output, GError** error);
gboolean dravik_vfs_thumb_factory_store_thumbnail(DravikVfsThumbFactory* factory,
                                                  GdkPixbuf* pixbuf, const DravikVfsInfo* info,
                                                  GError** error);

// A new image that fits WIDTH x HEIGHT with its aspect ratio kept.
GdkPixbuf* dravik_vfs_gdk_pixbuf_scale_ratio(GdkPixbuf* pixbuf, gint width,
                                             gint height) G_GNUC_MALLOC;

G_END_DECLS

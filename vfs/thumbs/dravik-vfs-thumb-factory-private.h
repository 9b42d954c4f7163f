// What the file-system layer's file operations ask of the thumbnail cache.
#pragma once

#include "vfs/thumbs/dravik-vfs-thumb-factory.h"

G_BEGIN_DECLS

// Removes PATH's thumbnails of the standard sizes (moved or deleted files)
// from the shared cache and from the old one; failure records stay.
void _dravik_vfs_thumbnail_remove_for_path(const DravikVfsPath* path);
// Whether the cache holds any normal, large or larger thumbnail: a job
// removing many files looks each one's up only then.
gboolean _dravik_vfs_thumbnails_present(void);

// Whether a loaded thumbnail belongs to the source of URI at MTIME.
gboolean _dravik_vfs_thumbnail_is_valid(GdkPixbuf* thumbnail, const gchar* uri,
                                        const gchar* thumb_path, time_t mtime);

G_END_DECLS

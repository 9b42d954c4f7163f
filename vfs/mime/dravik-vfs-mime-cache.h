// Provider over the compiled "mime.cache" of one "mime" directory, read in
// place from a read-only mapping.
#pragma once

#include "vfs/mime/dravik-vfs-mime-provider.h"

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_CACHE (dravik_vfs_mime_cache_get_type())
#define DRAVIK_VFS_MIME_CACHE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_CACHE, DravikVfsMimeCache))
#define DRAVIK_VFS_IS_MIME_CACHE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_CACHE))

typedef struct _DravikVfsMimeCache DravikVfsMimeCache;
typedef struct _DravikVfsMimeCacheClass DravikVfsMimeCacheClass;

GType dravik_vfs_mime_cache_get_type(void) G_GNUC_CONST;

// NULL when the directory has no usable version 1.0 "mime.cache" (missing,
// too short, unmappable, another version, or any table that does not fit
// in the file); the database then uses the plain-text files.
DravikVfsMimeProvider* dravik_vfs_mime_cache_new(const gchar* directory);

G_END_DECLS

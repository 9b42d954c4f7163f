// Provider over the plain-text files of one "mime" directory: "globs",
// "magic", "aliases" and "subclasses".
#pragma once

#include "vfs/mime/dravik-vfs-mime-provider.h"

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_LEGACY (dravik_vfs_mime_legacy_get_type())
#define DRAVIK_VFS_MIME_LEGACY(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_LEGACY, DravikVfsMimeLegacy))
#define DRAVIK_VFS_IS_MIME_LEGACY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_LEGACY))

typedef struct _DravikVfsMimeLegacy DravikVfsMimeLegacy;
typedef struct _DravikVfsMimeLegacyClass DravikVfsMimeLegacyClass;

GType dravik_vfs_mime_legacy_get_type(void) G_GNUC_CONST;

// NULL when the directory has no readable "globs" file.
DravikVfsMimeProvider* dravik_vfs_mime_legacy_new(const gchar* directory);

G_END_DECLS

// Lists a folder as paths, optionally with everything below it.
#pragma once

#include <glib.h>

#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

typedef enum /*< flags >*/ {
  DRAVIK_VFS_IO_SCANDIR_RECURSIVE = 1 << 0,
  DRAVIK_VFS_IO_SCANDIR_FOLLOW_LINKS = 1 << 1,
} DravikVfsIOScandirFlags;

// The entries of PATH as new paths. Recursive scans place every folder's
// descendants before the folder's own entry, so removing the list in order
// empties each folder before it is removed. CANCELLED (may be NULL) is
// tested before every subfolder: a set flag fails with G_FILE_ERROR_INTR.
GList* _dravik_vfs_io_scandir(DravikVfsPath* path, volatile gboolean* cancelled, DravikVfsIOScandirFlags flags,
                              GError** error);

G_END_DECLS

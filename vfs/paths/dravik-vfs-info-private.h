// File information the layer makes for any path, trash paths included.
#pragma once

#include "vfs/paths/dravik-vfs-info.h"

G_BEGIN_DECLS

DravikVfsInfo* _dravik_vfs_info_new_for_path_any(DravikVfsPath* path, gboolean fast, GError** error);

G_END_DECLS

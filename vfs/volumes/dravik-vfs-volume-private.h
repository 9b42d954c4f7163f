// What volume back ends of the file-system layer call on a volume.
#pragma once

#include "vfs/volumes/dravik-vfs-volume.h"

G_BEGIN_DECLS

// For back ends.
void _dravik_vfs_volume_changed(DravikVfsVolume* volume);
void _dravik_vfs_volume_pre_unmount(DravikVfsVolume* volume);

G_END_DECLS

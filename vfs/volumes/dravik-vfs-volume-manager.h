// DravikVfsVolumeManager: the list of known volumes, re-emitting their
// mount signals. The only back end, DravikVfsVolumeManagerNone, knows no
// volumes at all.
#pragma once

#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/volumes/dravik-vfs-volume.h"

G_BEGIN_DECLS

typedef struct _DravikVfsVolumeManagerClass DravikVfsVolumeManagerClass;
typedef struct _DravikVfsVolumeManager DravikVfsVolumeManager;

#define DRAVIK_VFS_TYPE_VOLUME_MANAGER (dravik_vfs_volume_manager_get_type())
#define DRAVIK_VFS_VOLUME_MANAGER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_VOLUME_MANAGER, DravikVfsVolumeManager))
#define DRAVIK_VFS_VOLUME_MANAGER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_VOLUME_MANAGER, DravikVfsVolumeManagerClass))
#define DRAVIK_VFS_IS_VOLUME_MANAGER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_VOLUME_MANAGER))
#define DRAVIK_VFS_VOLUME_MANAGER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_VOLUME_MANAGER, DravikVfsVolumeManagerClass))

struct _DravikVfsVolumeManagerClass {
  GObjectClass __parent__;

  DravikVfsVolume* (*get_volume_by_info)(DravikVfsVolumeManager* manager, const DravikVfsInfo* info);

  void (*volumes_added)(DravikVfsVolumeManager* manager, GList* volumes);
  void (*volumes_removed)(DravikVfsVolumeManager* manager, GList* volumes);
  void (*volume_mounted)(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
  void (*volume_pre_unmount)(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
  void (*volume_unmounted)(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
};

struct _DravikVfsVolumeManager {
  GObject __parent__;

  GList* volumes;  // one reference each
};

GType dravik_vfs_volume_manager_get_type(void) G_GNUC_CONST;
GType dravik_vfs_volume_manager_none_get_type(void) G_GNUC_CONST;

// A new reference to the singleton (held weakly: it goes with its last
// reference).
DravikVfsVolumeManager* dravik_vfs_volume_manager_get_default(void);

// Owned by the manager.
GList* dravik_vfs_volume_manager_get_volumes(DravikVfsVolumeManager* manager);
// No reference added; NULL when no known volume holds the file.
DravikVfsVolume* dravik_vfs_volume_manager_get_volume_by_info(DravikVfsVolumeManager* manager,
                                                              const DravikVfsInfo* info);

// For back ends.
void dravik_vfs_volume_manager_add(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
void dravik_vfs_volume_manager_remove(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
void dravik_vfs_volume_manager_volume_mounted(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
void dravik_vfs_volume_manager_volume_pre_unmount(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);
void dravik_vfs_volume_manager_volume_unmounted(DravikVfsVolumeManager* manager, DravikVfsVolume* volume);

G_END_DECLS

// DravikVfsVolume: one removable volume (kind, name, status, mount point)
// with mount, unmount and eject operations. Abstract: back ends fill the
// class operations.
#pragma once

#include <gtk/gtk.h>

#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

typedef struct _DravikVfsVolumeClass DravikVfsVolumeClass;
typedef struct _DravikVfsVolume DravikVfsVolume;

#define DRAVIK_VFS_TYPE_VOLUME (dravik_vfs_volume_get_type())
#define DRAVIK_VFS_VOLUME(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_VOLUME, DravikVfsVolume))
#define DRAVIK_VFS_VOLUME_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_VOLUME, DravikVfsVolumeClass))
#define DRAVIK_VFS_IS_VOLUME(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_VOLUME))
#define DRAVIK_VFS_VOLUME_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_VOLUME, DravikVfsVolumeClass))

// Slots a back end leaves alone stay null. Those from get_kind to is_ejectable are called
// unconditionally and must be set; the icon, eject, mount and unmount slots may stay null.
struct _DravikVfsVolumeClass {
  GObjectClass __parent__;

  DravikVfsVolumeKind (*get_kind)(DravikVfsVolume* volume);
  const gchar* (*get_name)(DravikVfsVolume* volume);
  DravikVfsVolumeStatus (*get_status)(DravikVfsVolume* volume);
  DravikVfsPath* (*get_mount_point)(DravikVfsVolume* volume);
  gboolean (*is_ejectable)(DravikVfsVolume* volume);
  // May return null to get the icon chosen by kind.
  const gchar* (*lookup_icon_name)(DravikVfsVolume* volume, GtkIconTheme* icon_theme);
  // The three operations return TRUE only on success and set error otherwise. The public wrappers
  // emit the mounted and unmounted signals, so an implementation that emits them too would notify
  // listeners twice.
  gboolean (*eject)(DravikVfsVolume* volume, GtkWidget* window, GError** error);
  gboolean (*mount)(DravikVfsVolume* volume, GtkWidget* window, GError** error);
  gboolean (*unmount)(DravikVfsVolume* volume, GtkWidget* window, GError** error);

  // Default handlers for the signals of the same names; null is allowed.
  void (*changed)(DravikVfsVolume* volume);
  void (*mounted)(DravikVfsVolume* volume);
  void (*pre_unmount)(DravikVfsVolume* volume);
  void (*unmounted)(DravikVfsVolume* volume);
};

// Holds no state of its own: a back end keeps name, status and mount point in its derived
// instance, with this struct as first member.
struct _DravikVfsVolume {
  GObject __parent__;
};

GType dravik_vfs_volume_get_type(void) G_GNUC_CONST;

DravikVfsVolumeKind dravik_vfs_volume_get_kind(DravikVfsVolume* volume);
const gchar* dravik_vfs_volume_get_name(DravikVfsVolume* volume);
DravikVfsVolumeStatus dravik_vfs_volume_get_status(DravikVfsVolume* volume);
DravikVfsPath* dravik_vfs_volume_get_mount_point(DravikVfsVolume* volume);
gboolean dravik_vfs_volume_is_disc(DravikVfsVolume* volume);
gboolean dravik_vfs_volume_is_ejectable(DravikVfsVolume* volume);
gboolean dravik_vfs_volume_is_mounted(DravikVfsVolume* volume);
gboolean dravik_vfs_volume_is_present(DravikVfsVolume* volume);
gboolean dravik_vfs_volume_is_mountable(DravikVfsVolume* volume);
gboolean dravik_vfs_volume_is_removable(DravikVfsVolume* volume);
// The string is const and not for the caller to free.
const gchar* dravik_vfs_volume_lookup_icon_name(DravikVfsVolume* volume, GtkIconTheme* icon_theme);

// For all three operations window may be null, and error must be null or point to a null GError
// pointer. The result is known when the call returns.
gboolean dravik_vfs_volume_eject(DravikVfsVolume* volume, GtkWidget* window, GError** error);
gboolean dravik_vfs_volume_mount(DravikVfsVolume* volume, GtkWidget* window, GError** error);
gboolean dravik_vfs_volume_unmount(DravikVfsVolume* volume, GtkWidget* window, GError** error);

G_END_DECLS

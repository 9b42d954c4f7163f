/*
 * Keeps the list of known volumes, finds the one a file lies on, and passes volume events on to
 * its own listeners. Adding a volume takes a reference and connects to its signals; each later
 * mount event of that volume is emitted again on the manager, so a listener needs to connect just
 * once. Removing a volume undoes both steps. The shared default manager is created on demand and
 * goes with its last reference.
 */
#include "vfs/volumes/dravik-vfs-volume-manager.h"

#include "config/kal-check.h"
#include "vfs/paths/dravik-vfs-path-private.h"

// The class the default manager is made from. It adds nothing to its parent, so the inherited
// lookup applies and its list holds just what is passed to dravik_vfs_volume_manager_add().
struct _DravikVfsVolumeManagerNone {
  DravikVfsVolumeManager __parent__;
};
struct _DravikVfsVolumeManagerNoneClass {
  DravikVfsVolumeManagerClass __parent__;
};
typedef struct _DravikVfsVolumeManagerNone DravikVfsVolumeManagerNone;
typedef struct _DravikVfsVolumeManagerNoneClass DravikVfsVolumeManagerNoneClass;

namespace {

enum { VOLUMES_ADDED, VOLUMES_REMOVED, VOLUME_MOUNTED, VOLUME_PRE_UNMOUNT, VOLUME_UNMOUNTED, LAST_SIGNAL };
// Signal ids indexed by the enum above, filled in when the class is set up.
guint manager_signals[LAST_SIGNAL];

DravikVfsVolumeManager* default_manager = nullptr;

// A volume matches when its mount point is the file's path or an ancestor of it. For
// /media/disk/a, mount points / and /media/disk both match, and /media/disk wins as the deeper
// one. The result is NULL when the path has no file-scheme form or nothing matches, and it carries
// no added reference.
DravikVfsVolume* real_get_volume_by_info(DravikVfsVolumeManager* manager, const DravikVfsInfo* info) {
  DravikVfsPath* path = _dravik_vfs_path_translate(info->path, DRAVIK_VFS_PATH_SCHEME_FILE, nullptr);
  if (path == nullptr) return nullptr;
  DravikVfsVolume* best = nullptr;
  DravikVfsPath* best_mount_point = nullptr;
  for (GList* lp = manager->volumes; lp != nullptr; lp = lp->next) {
    DravikVfsVolume* volume = DRAVIK_VFS_VOLUME(lp->data);
    if (!dravik_vfs_volume_is_mounted(volume)) continue;
    DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(volume);
    if (mount_point == nullptr) continue;
    if (!dravik_vfs_path_equal(mount_point, path) && !dravik_vfs_path_is_ancestor(path, mount_point)) continue;
    // The deepest mount point wins; of equal ones, the last in the list.
    if (best_mount_point == nullptr || dravik_vfs_path_equal(best_mount_point, mount_point) ||
        dravik_vfs_path_is_ancestor(mount_point, best_mount_point)) {
      best = volume;
      best_mount_point = mount_point;
    }
  }
  dravik_vfs_path_unref(path);
  return best;
}

}  // namespace

G_DEFINE_TYPE(DravikVfsVolumeManager, dravik_vfs_volume_manager, G_TYPE_OBJECT)
G_DEFINE_TYPE(DravikVfsVolumeManagerNone, dravik_vfs_volume_manager_none, DRAVIK_VFS_TYPE_VOLUME_MANAGER)

static void dravik_vfs_volume_manager_finalize(GObject* object) {
  DravikVfsVolumeManager* manager = DRAVIK_VFS_VOLUME_MANAGER(object);
  while (manager->volumes != nullptr) {
    DravikVfsVolume* volume = DRAVIK_VFS_VOLUME(manager->volumes->data);
    // One reference is the manager's own, so a higher count means that someone else still holds
    // the volume.
    if (G_OBJECT(volume)->ref_count > 1)
      g_warning(
          "Attempt detected to finalize the DravikVfsVolumeManager, while there are still DravikVfsVolume "
          "instances with a reference count of 2 or more. This usually presents a bug in the application.");
    // Unlinks the head of the list, which is what brings the loop to its end.
    dravik_vfs_volume_manager_remove(manager, volume);
  }
  G_OBJECT_CLASS(dravik_vfs_volume_manager_parent_class)->finalize(object);
}

static void dravik_vfs_volume_manager_class_init(DravikVfsVolumeManagerClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_volume_manager_finalize;
  // The default lookup; a subclass can put its own function in this slot.
  klass->get_volume_by_info = real_get_volume_by_info;
  GType type = G_TYPE_FROM_CLASS(klass);
  // The two list signals carry a plain pointer to a GList of volumes, the three mount signals the
  // volume itself. With G_SIGNAL_RUN_LAST a subclass's handler in the class slot runs after the
  // handlers connected normally.
  manager_signals[VOLUMES_ADDED] = g_signal_new(
      "volumes-added", type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(DravikVfsVolumeManagerClass, volumes_added),
      nullptr, nullptr, g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
  manager_signals[VOLUMES_REMOVED] = g_signal_new(
      "volumes-removed", type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(DravikVfsVolumeManagerClass, volumes_removed),
      nullptr, nullptr, g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
  manager_signals[VOLUME_MOUNTED] = g_signal_new(
      "volume-mounted", type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(DravikVfsVolumeManagerClass, volume_mounted),
      nullptr, nullptr, g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, DRAVIK_VFS_TYPE_VOLUME);
  manager_signals[VOLUME_PRE_UNMOUNT] = g_signal_new(
      "volume-pre-unmount", type, G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(DravikVfsVolumeManagerClass, volume_pre_unmount), nullptr, nullptr,
      g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, DRAVIK_VFS_TYPE_VOLUME);
  manager_signals[VOLUME_UNMOUNTED] = g_signal_new(
      "volume-unmounted", type, G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(DravikVfsVolumeManagerClass, volume_unmounted), nullptr, nullptr,
      g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, DRAVIK_VFS_TYPE_VOLUME);
}

// Nothing to set: the instance starts zero-filled, and a NULL list is an empty one.
static void dravik_vfs_volume_manager_init(DravikVfsVolumeManager*) {}

static void dravik_vfs_volume_manager_none_class_init(DravikVfsVolumeManagerNoneClass*) {}

static void dravik_vfs_volume_manager_none_init(DravikVfsVolumeManagerNone*) {}

DravikVfsVolumeManager* dravik_vfs_volume_manager_get_default(void) {
  if (default_manager != nullptr) return DRAVIK_VFS_VOLUME_MANAGER(g_object_ref(default_manager));
  default_manager = DRAVIK_VFS_VOLUME_MANAGER(g_object_new(dravik_vfs_volume_manager_none_get_type(), nullptr));
  // Resets default_manager to NULL when the last reference goes, so the next call makes a new
  // manager. The first caller owns the creation reference, later callers an added one.
  g_object_add_weak_pointer(G_OBJECT(default_manager), reinterpret_cast<gpointer*>(&default_manager));
  return default_manager;
}

// This is the manager's own list, not a copy: the caller must not free or change it, and adding or
// removing a volume alters it.
GList* dravik_vfs_volume_manager_get_volumes(DravikVfsVolumeManager* manager) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME_MANAGER (manager), nullptr);
  return manager->volumes;
}

DravikVfsVolume* dravik_vfs_volume_manager_get_volume_by_info(DravikVfsVolumeManager* manager,
                                                              const DravikVfsInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_VOLUME_MANAGER (manager), nullptr);
  kal_return_val_if_fail(info != NULL, nullptr);
  return DRAVIK_VFS_VOLUME_MANAGER_GET_CLASS(manager)->get_volume_by_info(manager, info);
}

void dravik_vfs_volume_manager_add(DravikVfsVolumeManager* manager, DravikVfsVolume* volume) {
  kal_return_if_fail(DRAVIK_VFS_IS_VOLUME (volume));
  kal_return_if_fail(DRAVIK_VFS_IS_VOLUME_MANAGER (manager));
  // A volume listed twice would have its handlers connected twice, and each of its events would be
  // reported twice.
  kal_return_if_fail(g_list_find (manager->volumes, volume) == NULL);
  manager->volumes = g_list_prepend(manager->volumes, g_object_ref(volume));
  // The swapped form passes the manager first and the emitting volume last, the parameter order of
  // the functions called here. Connecting takes no reference to the manager, so the handlers must
  // be disconnected before it goes.
  g_signal_connect_swapped(volume, "mounted", G_CALLBACK(dravik_vfs_volume_manager_volume_mounted), manager);
  g_signal_connect_swapped(volume, "pre-unmount", G_CALLBACK(dravik_vfs_volume_manager_volume_pre_unmount),
                           manager);
  g_signal_connect_swapped(volume, "unmounted", G_CALLBACK(dravik_vfs_volume_manager_volume_unmounted), manager);
  // A one-element list on the stack, valid only during the emission; a handler that wants the
  // volume for longer must take a reference.
  GList list = {volume, nullptr, nullptr};
  g_signal_emit(manager, manager_signals[VOLUMES_ADDED], 0, &list);
}

void dravik_vfs_volume_manager_remove(DravikVfsVolumeManager* manager, DravikVfsVolume* volume) {
  kal_return_if_fail(DRAVIK_VFS_IS_VOLUME (volume));
  kal_return_if_fail(DRAVIK_VFS_IS_VOLUME_MANAGER (manager));
  kal_return_if_fail(g_list_find (manager->volumes, volume) != NULL);
  // The volume leaves the list before the signal, so handlers already see the list without it.
  manager->volumes = g_list_remove(manager->volumes, volume);
  // Matching on the manager as handler data drops all three connections made when the volume was
  // added.
  g_signal_handlers_disconnect_matched(volume, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, manager);
  GList list = {volume, nullptr, nullptr};
  g_signal_emit(manager, manager_signals[VOLUMES_REMOVED], 0, &list);
  // The manager's reference goes last because this may free the volume, which the handlers above
  // still receive.
  g_object_unref(volume);
}

// Defines a function that passes a volume's event on as the manager's own signal. When a listed
// volume emits "mounted", dravik_vfs_volume_manager_volume_mounted() runs and emits
// "volume-mounted" with that volume as argument. The volume must be in the list.
#define KAL_REEMITTER(function, signal)                                              \
  void function(DravikVfsVolumeManager* manager, DravikVfsVolume* volume) {          \
    kal_return_if_fail(DRAVIK_VFS_IS_VOLUME (volume));                              \
    kal_return_if_fail(DRAVIK_VFS_IS_VOLUME_MANAGER (manager));                     \
    kal_return_if_fail(g_list_find (manager->volumes, volume) != NULL);             \
    g_signal_emit(manager, manager_signals[signal], 0, volume);                      \
  }

// Emission is synchronous, so handlers of the manager's "volume-pre-unmount" have finished before
// the volume's own "pre-unmount" emission returns.
KAL_REEMITTER(dravik_vfs_volume_manager_volume_mounted, VOLUME_MOUNTED)
KAL_REEMITTER(dravik_vfs_volume_manager_volume_pre_unmount, VOLUME_PRE_UNMOUNT)
KAL_REEMITTER(dravik_vfs_volume_manager_volume_unmounted, VOLUME_UNMOUNTED)

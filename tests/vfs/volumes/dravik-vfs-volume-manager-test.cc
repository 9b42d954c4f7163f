// Volumes and the volume manager: the empty default back end and the
// contract a back end with volumes meets.
#include <gtest/gtest.h>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"

namespace {

// The parent instance must stay the first member: the casts between the GObject types and
// FakeVolume rely on both having the same address. MOUNT_POINT holds a reference that finalize
// gives back.
struct FakeVolume {
  DravikVfsVolume parent;
  DravikVfsVolumeKind kind;
  DravikVfsPath* mount_point;
};
struct FakeVolumeClass {
  DravikVfsVolumeClass parent;
};

GType fake_volume_get_type();
// Also declares the init functions and defines fake_volume_parent_class, which finalize needs to
// reach the parent.
G_DEFINE_TYPE(FakeVolume, fake_volume, DRAVIK_VFS_TYPE_VOLUME)

void fake_volume_finalize(GObject* object) {
  dravik_vfs_path_unref(reinterpret_cast<FakeVolume*>(object)->mount_point);
  // Chaining up comes last, after the fake's own field is released; without it the parent classes
  // would never free their share.
  G_OBJECT_CLASS(fake_volume_parent_class)->finalize(object);
}
void fake_volume_class_init(FakeVolumeClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = fake_volume_finalize;
  auto* vc = DRAVIK_VFS_VOLUME_CLASS(klass);
  vc->get_kind = [](DravikVfsVolume* v) { return reinterpret_cast<FakeVolume*>(v)->kind; };
  vc->get_status = [](DravikVfsVolume*) { return DRAVIK_VFS_VOLUME_STATUS_MOUNTED; };
  // Lends the pointer without adding a reference, so it is valid only as long as the volume.
  vc->get_mount_point = [](DravikVfsVolume* v) { return reinterpret_cast<FakeVolume*>(v)->mount_point; };
  // The return type is spelled out because TRUE is a bool in C++, and a lambda returning bool
  // would not fit a slot that returns gboolean.
  vc->mount = [](DravikVfsVolume*, GtkWidget*, GError**) -> gboolean { return TRUE; };
}
void fake_volume_init(FakeVolume*) {}

// The caller owns the returned volume and must unref it.
DravikVfsVolume* fake(DravikVfsVolumeKind kind, const char* mount_point) {
  auto* v = static_cast<FakeVolume*>(g_object_new(fake_volume_get_type(), nullptr));
  v->kind = kind;
  v->mount_point = dravik_vfs_path_new(mount_point, nullptr);
  return &v->parent;
}

class VolumeManager : public kal::test::VfsJobTest {};

TEST_F(VolumeManager, DefaultManagerKnowsNoVolumes) {
  // Each call hands out its own reference even though the object is the same, hence the two unrefs
  // at the end.
  DravikVfsVolumeManager* a = dravik_vfs_volume_manager_get_default();
  DravikVfsVolumeManager* b = dravik_vfs_volume_manager_get_default();
  EXPECT_EQ(a, b);
  EXPECT_STREQ(G_OBJECT_TYPE_NAME(a), "DravikVfsVolumeManagerNone");
  EXPECT_EQ(dravik_vfs_volume_manager_get_volumes(a), nullptr);
  kal::Ref<DravikVfsPath> home = kal::adopt(dravik_vfs_path_get_for_home());
  DravikVfsInfo* info = dravik_vfs_info_new_for_path(home.get(), nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(dravik_vfs_volume_manager_get_volume_by_info(a, info), nullptr);
  dravik_vfs_info_unref(info);
  g_object_unref(b);
  g_object_unref(a);
}

TEST_F(VolumeManager, DeepestMountPointWinsAndSignalsAreReemitted) {
  DravikVfsVolumeManager* manager = dravik_vfs_volume_manager_get_default();
  int added = 0, mounted = 0;
  // Connected swapped, the handler gets the counter as its first argument and can ignore the rest.
  // The plus sign turns the lambda into the plain function pointer that G_CALLBACK casts.
  g_signal_connect_swapped(manager, "volumes-added", G_CALLBACK(+[](int* n) { ++*n; }), &added);
  g_signal_connect_swapped(manager, "volume-mounted", G_CALLBACK(+[](int* n) { ++*n; }), &mounted);
  kal::test::put(w("media/usb/file"), "x");
  DravikVfsVolume* outer = fake(DRAVIK_VFS_VOLUME_KIND_HARDDISK, w("media").c_str());
  DravikVfsVolume* inner = fake(DRAVIK_VFS_VOLUME_KIND_USBSTICK, w("media/usb").c_str());
  // The inner volume goes in first, so neither "last added wins" nor a match on any enclosing
  // folder in list order from the end would find it.
  dravik_vfs_volume_manager_add(manager, inner);
  dravik_vfs_volume_manager_add(manager, outer);
  EXPECT_EQ(added, 2);
  kal::Ref<DravikVfsPath> file = kal::adopt(kal::test::vpath(w("media/usb/file")));
  DravikVfsInfo* info = dravik_vfs_info_new_for_path(file.get(), nullptr);
  // Both "media" and "media/usb" contain the file; the longer path must win.
  EXPECT_EQ(dravik_vfs_volume_manager_get_volume_by_info(manager, info), inner);
  dravik_vfs_info_unref(info);

  EXPECT_TRUE(dravik_vfs_volume_mount(inner, nullptr, nullptr));
  // The fake's mount only returns TRUE and emits nothing, so the signal comes from the common
  // mount call and reaches the handler through the manager.
  EXPECT_EQ(mounted, 1);
  // The fake overrides nothing for this; the two volumes differ in kind and mount point, and the
  // USB stick counts as removable while the hard disk does not.
  EXPECT_TRUE(dravik_vfs_volume_is_removable(inner));
  EXPECT_FALSE(dravik_vfs_volume_is_removable(outer));
  EXPECT_FALSE(dravik_vfs_volume_is_disc(inner));

  // Removal comes before the test drops its own references, so both volumes are still alive during
  // the calls.
  dravik_vfs_volume_manager_remove(manager, inner);
  dravik_vfs_volume_manager_remove(manager, outer);
  g_object_unref(inner);
  g_object_unref(outer);
  g_object_unref(manager);
}

}  // namespace

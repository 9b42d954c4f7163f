/*
 * Implements a GObject subclass of the program's volume type whose answers come from a
 * TestVolumeSetup held in memory, so no device is touched. Mount, unmount and eject each pass
 * through begin(), which counts the call and may consume a queued failure, and then finish(),
 * which stores the new status and emits "changed". TestVolumes creates these objects, registers
 * them with the shared manager and holds a reference to each until it is removed.
 */
#include "tests/support/kal-test-volumes.h"

#include <algorithm>
#include <map>

namespace {

// GObject hands out zeroed memory and runs no C++ constructors, so the C++ members are pointers:
// init allocates them and finalize deletes them. The parent must stay the first field for the
// casts to work.
struct KalTestVolume {
  DravikVfsVolume parent;
  kal::test::TestVolumeSetup* setup;
  DravikVfsPath* mount_point;
  std::map<std::string, std::string>* failures;
  std::map<std::string, int>* calls;
};
struct KalTestVolumeClass {
  DravikVfsVolumeClass parent;
};

GType kal_test_volume_get_type();
G_DEFINE_TYPE(KalTestVolume, kal_test_volume, DRAVIK_VFS_TYPE_VOLUME)

KalTestVolume* self(DravikVfsVolume* volume) {
  return G_TYPE_CHECK_INSTANCE_CAST(volume, kal_test_volume_get_type(), KalTestVolume);
}

// Counts the call; FALSE with the queued failure, if any.
gboolean begin(DravikVfsVolume* volume, const char* operation, GError** error) {
  KalTestVolume* v = self(volume);
  // Counted before the failure check, so failed calls show up in test_volume_calls() too.
  ++(*v->calls)[operation];
  auto failure = v->failures->find(operation);
  if (failure == v->failures->end()) return TRUE;
  g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_FAILED, failure->second.c_str());
  // Erasing the entry limits the failure to one call; the error already has its own copy of the
  // message.
  v->failures->erase(failure);
  return FALSE;
}

gboolean finish(DravikVfsVolume* volume, guint status) {
  kal::test::test_volume_set_status(volume, status);
  return TRUE;
}

void kal_test_volume_finalize(GObject* object) {
  KalTestVolume* v = self(DRAVIK_VFS_VOLUME(object));
  if (v->mount_point != nullptr) dravik_vfs_path_unref(v->mount_point);
  delete v->setup;
  delete v->failures;
  delete v->calls;
  // Chaining up comes last, since the parent's finalize leads to the instance memory being freed.
  G_OBJECT_CLASS(kal_test_volume_parent_class)->finalize(object);
}

void kal_test_volume_class_init(KalTestVolumeClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = kal_test_volume_finalize;
  auto* vc = DRAVIK_VFS_VOLUME_CLASS(klass);
  vc->get_kind = [](DravikVfsVolume* v) { return self(v)->setup->kind; };
  vc->get_name = [](DravikVfsVolume* v) { return self(v)->setup->name.c_str(); };
  vc->get_status = [](DravikVfsVolume* v) { return DravikVfsVolumeStatus(self(v)->setup->status); };
  vc->get_mount_point = [](DravikVfsVolume* v) { return self(v)->mount_point; };
  vc->is_ejectable = [](DravikVfsVolume* v) -> gboolean { return self(v)->setup->ejectable; };
  vc->mount = [](DravikVfsVolume* v, GtkWidget*, GError** error) -> gboolean {
    return begin(v, "mount", error) && finish(v, self(v)->setup->status | DRAVIK_VFS_VOLUME_STATUS_MOUNTED);
  };
  vc->unmount = [](DravikVfsVolume* v, GtkWidget*, GError** error) -> gboolean {
    return begin(v, "unmount", error) && finish(v, self(v)->setup->status & ~DRAVIK_VFS_VOLUME_STATUS_MOUNTED);
  };
  // Clears two bits and keeps the rest: PRESENT | MOUNTABLE | MOUNTED becomes MOUNTABLE. After a
  // queued failure && skips finish(), so the status stays and "changed" is not emitted.
  vc->eject = [](DravikVfsVolume* v, GtkWidget*, GError** error) -> gboolean {
    return begin(v, "eject", error) &&
           finish(v, self(v)->setup->status & ~(DRAVIK_VFS_VOLUME_STATUS_MOUNTED | DRAVIK_VFS_VOLUME_STATUS_PRESENT));
  };
}

void kal_test_volume_init(KalTestVolume* v) {
  v->setup = new kal::test::TestVolumeSetup();
  v->failures = new std::map<std::string, std::string>();
  v->calls = new std::map<std::string, int>();
}

}  // namespace

namespace kal::test {

TestVolumes::TestVolumes() : manager_(dravik_vfs_volume_manager_get_default()) {}

TestVolumes::~TestVolumes() {
  while (!volumes_.empty()) remove(volumes_.back());
  g_object_unref(manager_);
}

DravikVfsVolume* TestVolumes::add(const TestVolumeSetup& setup) {
  auto* v = static_cast<KalTestVolume*>(g_object_new(kal_test_volume_get_type(), nullptr));
  *v->setup = setup;
  // Set before the manager learns of the volume, so "volumes-added" handlers already see it. With
  // an empty name the field stays null.
  if (!setup.mount_point.empty()) v->mount_point = dravik_vfs_path_new(setup.mount_point.c_str(), nullptr);
  volumes_.push_back(&v->parent);
  dravik_vfs_volume_manager_add(manager_, &v->parent);
  return &v->parent;
}

void TestVolumes::remove(DravikVfsVolume* volume) {
  auto it = std::find(volumes_.begin(), volumes_.end(), volume);
  if (it == volumes_.end()) return;
  volumes_.erase(it);
  dravik_vfs_volume_manager_remove(manager_, volume);
  // Released last because the manager call above still needs the object.
  g_object_unref(volume);
}

void test_volume_set_status(DravikVfsVolume* volume, guint status) {
  self(volume)->setup->status = status;
  // Handlers run before this returns and read the status just stored; it is emitted even when the
  // bits are the same.
  g_signal_emit_by_name(volume, "changed");
}

void test_volume_fail_next(DravikVfsVolume* volume, const std::string& operation, const std::string& message) {
  (*self(volume)->failures)[operation] = message;
}

int test_volume_calls(DravikVfsVolume* volume, const std::string& operation) {
  auto& calls = *self(volume)->calls;
  auto it = calls.find(operation);
  return it == calls.end() ? 0 : it->second;
}

}  // namespace kal::test

// A volume back end of the tests' own. The program's volume manager knows no
// volumes, so tests that need volume rows, mounting, unmounting, ejecting or
// their failures add volumes of this kind to the shared manager.
//
// A test volume keeps its state in plain fields: kind, name, status bits,
// mount point and whether it ejects. Mount, unmount and eject succeed and
// change the status (and report "changed"), or fail once with a message of
// the test's choosing; every call is counted.
#pragma once

#include <string>
#include <vector>

#include "vfs/volumes/dravik-vfs-volume-manager.h"

namespace kal::test {

struct TestVolumeSetup {
  std::string name = "Test Stick";
  DravikVfsVolumeKind kind = DRAVIK_VFS_VOLUME_KIND_USBSTICK;
  // DRAVIK_VFS_VOLUME_STATUS_* bits.
  guint status = DRAVIK_VFS_VOLUME_STATUS_PRESENT | DRAVIK_VFS_VOLUME_STATUS_MOUNTABLE;
  // An absolute folder name; the folder is not made.
  std::string mount_point;
  bool ejectable = false;
};

// Adds volumes to the shared volume manager and takes them out again when
// it goes. Keeps a reference to the manager meanwhile (the manager goes
// with its last reference).
class TestVolumes {
 public:
  TestVolumes();
  ~TestVolumes();
  TestVolumes(const TestVolumes&) = delete;
  TestVolumes& operator=(const TestVolumes&) = delete;

  // The new volume, known to the manager ("volumes-added"); owned by this.
  DravikVfsVolume* add(const TestVolumeSetup& setup);
  // Takes it out of the manager ("volumes-removed").
  void remove(DravikVfsVolume* volume);

  DravikVfsVolumeManager* manager() const { return manager_; }

 private:
  DravikVfsVolumeManager* manager_;
  std::vector<DravikVfsVolume*> volumes_;
};

// Sets the status bits and reports "changed".
void test_volume_set_status(DravikVfsVolume* volume, guint status);
// The next call of OPERATION ("mount", "unmount" or "eject") fails with
// MESSAGE and changes nothing.
void test_volume_fail_next(DravikVfsVolume* volume, const std::string& operation, const std::string& message);
// How often OPERATION was called.
int test_volume_calls(DravikVfsVolume* volume, const std::string& operation);

}  // namespace kal::test

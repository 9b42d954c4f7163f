/*
 * Checks how news about files travels through the default monitor: at once, gathered into one
 * batch during a freeze, or nowhere while nobody holds the monitor. A recorder turns the monitor's
 * three signals into lines of text, so a single comparison covers names, grouping and order. A
 * test has to take the monitor before it connects a recorder, and it must balance each freeze with
 * a thaw, because the freeze count belongs to the shared monitor.
 */
#include "app/core/dravik-file-monitor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/core/file-fixture.h"

namespace {

using kal::test::FileTest;

// Records what the broadcaster says, in order: "changed NAME",
// "batch NAME,NAME,..." and "destroyed NAME".
struct Recorder {
  // The handlers receive the address of this object, so it must stay where it is while the
  // connections exist.
  explicit Recorder(DravikFileMonitor* monitor)
      : changed(monitor, g_signal_connect(monitor, "file-changed", G_CALLBACK(on_changed), this)),
        batch(monitor, g_signal_connect(monitor, "files-changed", G_CALLBACK(on_batch), this)),
        destroyed(monitor, g_signal_connect(monitor, "file-destroyed", G_CALLBACK(on_destroyed), this)) {}

  static std::string name(gpointer file) { return dravik_vfs_path_get_name(DRAVIK_FILE(file)->info->path); }
  static void on_changed(DravikFileMonitor*, DravikFile* file, Recorder* self) {
    self->events.push_back("changed " + name(file));
  }
  static void on_batch(DravikFileMonitor*, GList* files, Recorder* self) {
    std::string text = "batch ";
    for (GList* l = files; l != nullptr; l = l->next) text += name(l->data) + (l->next ? "," : "");
    self->events.push_back(text);
  }
  static void on_destroyed(DravikFileMonitor*, DravikFile* file, Recorder* self) {
    self->events.push_back("destroyed " + name(file));
  }

  std::vector<std::string> events;
  kal::Connection changed, batch, destroyed;
};

class FileMonitorTest : public FileTest {
 protected:
  // Two file objects are enough to tell order and grouping apart. They are released before the
  // base class takes its own set-up down.
  void SetUp() override {
    FileTest::SetUp();
    a = file_for(make_file("a"));
    b = file_for(make_file("b"));
  }
  void TearDown() override {
    a.reset();
    b.reset();
    FileTest::TearDown();
  }
  kal::Ref<DravikFile> a, b;
};

using Events = std::vector<std::string>;

// A single report gives both a "file-changed" and a batch of one, while a list gives just the
// batch.
TEST_F(FileMonitorTest, UnfrozenChangesGoOutAtOnceBothWays) {
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  Recorder recorder(monitor.get());
  dravik_file_monitor_file_changed(a.get());
  GList* list = g_list_append(g_list_append(nullptr, a.get()), b.get());
  dravik_file_monitor_files_changed(list);
  g_list_free(list);
  EXPECT_EQ(recorder.events, (Events{"changed a", "batch a", "batch a,b"}));
}

TEST_F(FileMonitorTest, AFreezeGathersOneBatchMostRecentFirst) {
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  Recorder recorder(monitor.get());
  dravik_file_monitor_freeze_thaw(TRUE);
  dravik_file_monitor_file_changed(a.get());
  // Freezes nest. The count is now two, so the first thaw below must not send the batch.
  dravik_file_monitor_freeze_thaw(TRUE);
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(b.get()));  // through the file's own signal
  GList* list = g_list_append(g_list_append(nullptr, a.get()), b.get());
  dravik_file_monitor_files_changed(list);
  g_list_free(list);
  dravik_file_monitor_file_destroyed(b.get());
  dravik_file_monitor_freeze_thaw(FALSE);
  EXPECT_EQ(recorder.events, (Events{"destroyed b"})) << "a vanished file is never held back; inner thaw: nothing";
  dravik_file_monitor_freeze_thaw(FALSE);
  // The reports came in as a, b, a, b. Each goes to the front of the pending list, which gives
  // b,a,b,a. Repeats are kept, and the destruction of b does not take it out.
  EXPECT_EQ(recorder.events, (Events{"destroyed b", "batch b,a,b,a"})) << "no single changes for a batch";
  dravik_file_monitor_freeze_thaw(FALSE);
  EXPECT_EQ(recorder.events.size(), 2u) << "a thaw at zero does nothing";
  dravik_file_monitor_file_changed(a.get());
  EXPECT_EQ(recorder.events.back(), "batch a") << "thawed for good";
}

TEST_F(FileMonitorTest, WithoutAHolderReportsDoNothing) {
  // No monitor exists yet, so these three reports must neither crash nor create one that remembers
  // them.
  dravik_file_monitor_file_changed(a.get());
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(a.get()));
  dravik_file_destroy(b.get());
  // The instance made now has nothing from before.
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  Recorder recorder(monitor.get());
  dravik_file_monitor_freeze_thaw(TRUE);
  dravik_file_monitor_freeze_thaw(FALSE);
  EXPECT_TRUE(recorder.events.empty());

  // Its last holder gone, it is forgotten; pending files are released.
  GObject* first = G_OBJECT(monitor.get());
  // The weak pointer is set to null when the object is finalized, which shows that neither the
  // freeze nor the pending file keeps the monitor alive.
  gpointer watch = first;
  g_object_add_weak_pointer(first, &watch);
  dravik_file_monitor_freeze_thaw(TRUE);
  dravik_file_monitor_file_changed(a.get());
  monitor.reset();
  EXPECT_EQ(watch, nullptr);
  EXPECT_EQ(G_OBJECT(a.get())->ref_count, 1u) << "the pending reference went with it";
}

}  // namespace

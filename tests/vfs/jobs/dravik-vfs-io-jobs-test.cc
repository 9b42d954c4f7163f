// Deleting trees: any depth, the monitor told only what somebody watches,
// and a cancel that says how far it got.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

#include "config/kal-holders.h"
#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

// A job to cancel once that many more items were removed (counted from
// before the job starts, so the hook may have to wait to learn the job).
std::atomic<DravikVfsJob*> cancel_job{nullptr};
std::atomic<int> cancel_after{0};
std::atomic<bool> armed{false};

}  // namespace

// Every unlinkat of this test program passes through here (the layer's
// code is linked into it).
extern "C" int unlinkat(int dirfd, const char* name, int flags) {
  static auto real = reinterpret_cast<int (*)(int, const char*, int)>(dlsym(RTLD_NEXT, "unlinkat"));
  int result = real(dirfd, name, flags);
  if (result == 0 && armed.load() && --cancel_after == 0) {
    while (cancel_job.load() == nullptr) g_usleep(100);
    armed = false;
    dravik_vfs_job_cancel(cancel_job.exchange(nullptr));
  }
  return result;
}

namespace {

using kal::test::exists;
using kal::test::JobRecorder;
using kal::test::put;

class DeleteJob : public kal::test::VfsJobTest {
 protected:
  JobRecorder remove(const std::string& name, int cancel_after_items = 0, kal::GChars* summary = nullptr) {
    GList* paths = kal::test::vlist({name});
    if (cancel_after_items > 0) {
      cancel_after = cancel_after_items;
      armed = true;
    }
    DravikVfsJob* job = DRAVIK_VFS_JOB(g_object_ref(dravik_vfs_unlink_files(paths)));
    dravik_vfs_path_list_free(paths);
    if (cancel_after_items > 0) cancel_job = job;
    JobRecorder recorder;
    recorder.run(job);
    armed = false;
    cancel_job = nullptr;
    if (summary != nullptr) summary->reset(dravik_vfs_job_dup_summary(job));
    g_object_unref(job);
    return recorder;
  }
};

// A tree far deeper than the longest path a name can have still goes
// entirely, without a question.
TEST_F(DeleteJob, ATreeDeeperThanThePathLimitGoes) {
  const std::string segment(200, 'd');
  g_mkdir_with_parents(w("deep").c_str(), 0755);
  kal::Fd fd(open(w("deep").c_str(), O_RDONLY | O_DIRECTORY));
  for (int level = 0; level < 40; ++level) {  // 8 000 bytes of path below "deep"
    ASSERT_EQ(mkdirat(fd.get(), segment.c_str(), 0755), 0);
    kal::Fd file(openat(fd.get(), "f", O_WRONLY | O_CREAT, 0644));
    fd.reset(openat(fd.get(), segment.c_str(), O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(fd);
  }
  fd.reset();
  JobRecorder recorder = remove(w("deep"));
  EXPECT_EQ(recorder.count("ask") + recorder.count("error"), 0) << recorder.dump();
  EXPECT_FALSE(exists(w("deep")));
}

// Cancelled, a delete stops at the next item, leaves the rest whole and
// says how many of how many items went.
TEST_F(DeleteJob, ACancelSaysHowManyItemsWent) {
  for (int i = 0; i < 300; ++i) put(w("t/s" + std::to_string(i % 3) + "/f" + std::to_string(i)), "x");
  kal::GChars summary;
  JobRecorder recorder = remove(w("t"), 100, &summary);
  EXPECT_TRUE(recorder.cancelled());
  EXPECT_EQ(recorder.count("ask") + recorder.count("error"), 0) << recorder.dump();
  ASSERT_TRUE(summary);
  // 300 files, 3 folders and the tree itself.
  EXPECT_STREQ(summary.get(), "Cancelled: 100 of 304 items were deleted; the others were left where they were.");
  int left = 0;
  for (int i = 0; i < 300; ++i) left += exists(w("t/s" + std::to_string(i % 3) + "/f" + std::to_string(i)));
  EXPECT_EQ(left, 200);
}

// Windows on a folder inside the tree hear of each removed file; nobody
// else is told about every single file.
// Deleted files lose their thumbnails in the shared cache and in the old
// one, also when only the old cache holds any.
TEST_F(DeleteJob, DeletedFilesLoseTheirThumbnailsInBothCaches) {
  auto thumbnail_of = [&](const std::string& root, const std::string& file) {
    kal::GChars uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    kal::GChars digest(g_compute_checksum_for_string(G_CHECKSUM_MD5, uri.get(), -1));
    return home() + root + "/normal/" + digest.get() + ".png";
  };
  for (const char* root : {"/.thumbnails", "/.cache/thumbnails"}) {
    SCOPED_TRACE(root);
    put(w("t/picture.png"), "not really a picture");
    const std::string thumbnail = thumbnail_of(root, w("t/picture.png"));
    put(thumbnail, "a thumbnail");
    remove(w("t"));
    EXPECT_FALSE(exists(w("t")));
    EXPECT_FALSE(exists(thumbnail));
  }
}

TEST_F(DeleteJob, TheMonitorHearsWhatSomebodyWatches) {
  put(w("w/watched/a"), "a");
  put(w("w/watched/b"), "b");
  put(w("w/other/c"), "c");
  kal::Ref<DravikVfsMonitor> monitor = kal::adopt(dravik_vfs_monitor_get_default());
  kal::Ref<DravikVfsPath> watched = kal::adopt(kal::test::vpath(w("w/watched")));
  std::vector<std::string> heard;
  DravikVfsMonitorHandle* handle = dravik_vfs_monitor_add_directory(
      monitor.get(), watched.get(),
      +[](DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event, DravikVfsPath*, DravikVfsPath* path,
          gpointer data) {
        if (event == DRAVIK_VFS_MONITOR_EVENT_DELETED && path != nullptr)
          static_cast<std::vector<std::string>*>(data)->push_back(dravik_vfs_path_get_name(path));
      },
      &heard);
  JobRecorder recorder = remove(w("w"));
  for (gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC; heard.size() < 2 && g_get_monotonic_time() < end;)
    g_main_context_iteration(nullptr, FALSE);
  // What the monitor still had queued for the other folder would be here by now.
  for (int i = 0; i < 50; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  dravik_vfs_monitor_remove(monitor.get(), handle);
  EXPECT_FALSE(exists(w("w")));
  std::sort(heard.begin(), heard.end());
  heard.erase(std::unique(heard.begin(), heard.end()), heard.end());
  EXPECT_TRUE(std::find(heard.begin(), heard.end(), "a") != heard.end()) << recorder.dump();
  EXPECT_TRUE(std::find(heard.begin(), heard.end(), "b") != heard.end());
  EXPECT_TRUE(std::find(heard.begin(), heard.end(), "c") == heard.end());
}

}  // namespace

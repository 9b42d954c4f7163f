/*
 * Tests how a file monitor turns changes into callbacks, from two sources: news handed in with
 * dravik_vfs_monitor_feed and inotify events caused by real files under the test's folder. Most
 * tests share a fixture that takes the default monitor, adds handles whose callback appends to a
 * list of events, and then queries that list. Delivery is asynchronous, so a test must turn the
 * main loop after it makes a change, and keep turning it for a while when it wants to prove that
 * nothing more comes. The queue overflow test stands apart: it creates its own monitor and starts
 * and shuts down the VFS itself.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using kal::test::LogCapture;

// One callback call as the tests remember it. The paths are kept as strings, so an entry stays
// readable after the path objects of the callback are gone.
struct Event {
  // Used for identity only. Tests compare it after the handle was removed, so it must not be
  // dereferenced.
  DravikVfsMonitorHandle* handle;
  DravikVfsMonitorEvent event;
  std::string handle_path;
  std::string event_path;
  // Monotonic time in microseconds at which the callback ran; the timer test measures delivery
  // delays with it.
  gint64 when;
};

class MonitorTest : public kal::test::VfsHomeTest {
 protected:
  // The base fixture is set up first and torn down last, so the monitor is taken and released
  // while the base environment stands.
  void SetUp() override {
    VfsHomeTest::SetUp();
    monitor_ = dravik_vfs_monitor_get_default();
  }
  void TearDown() override {
    g_object_unref(monitor_);
    VfsHomeTest::TearDown();
  }

  // Static because the monitor takes a plain function pointer; the fixture travels in data. The
  // cast needs data to be a MonitorTest pointer, so a callback with other user data has to pass
  // its fixture on explicitly.
  static void record(DravikVfsMonitor*, DravikVfsMonitorHandle* handle, DravikVfsMonitorEvent event,
                     DravikVfsPath* handle_path, DravikVfsPath* event_path, gpointer data) {
    auto* self = static_cast<MonitorTest*>(data);
    kal::GChars h(dravik_vfs_path_dup_string(handle_path));
    kal::GChars e(dravik_vfs_path_dup_string(event_path));
    self->events_.push_back({handle, event, h.get(), e.get(), g_get_monotonic_time()});
  }

  // The returned Ref owns the new path, so a test must keep it in a variable while it uses the raw
  // pointer from get().
  kal::Ref<DravikVfsPath> make(const std::string& name) {
    return kal::adopt(dravik_vfs_path_new(name.c_str(), nullptr));
  }
  DravikVfsMonitorHandle* watch_dir(DravikVfsPath* path) {
    return dravik_vfs_monitor_add_directory(monitor_, path, record, this);
  }
  DravikVfsMonitorHandle* watch_file(DravikVfsPath* path) {
    return dravik_vfs_monitor_add_file(monitor_, path, record, this);
  }

  // Runs the main loop until pred holds or the time is up.
  template <typename Pred>
  bool run_until(Pred pred, int ms = 5000) {
    // g_get_monotonic_time counts microseconds: the default 5000 ms becomes 5,000,000.
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (!pred() && g_get_monotonic_time() < end) {
      // The iteration doesn't block, so the deadline is checked even when no source is ready. The
      // 1 ms sleep keeps an idle wait from spinning.
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    }
    // Asked once more, so a condition that came true in the last iteration counts even if the time
    // is up.
    return pred();
  }
  void run_for(int ms) {
    // The predicate never holds, so the loop is turned for the whole period. Tests use this to
    // give unwanted extra events a chance to show up.
    run_until([] { return false; }, ms);
  }
  // Without a handle, an event from any handle matches. Pass one when several handles can report
  // the same path.
  bool has(DravikVfsMonitorEvent event, const std::string& path, DravikVfsMonitorHandle* handle = nullptr) const {
    for (const Event& e : events_)
      if (e.event == event && e.event_path == path && (handle == nullptr || e.handle == handle)) return true;
    return false;
  }
  // Counts over all handles: two handles that each hear one creation give 2.
  int count(DravikVfsMonitorEvent event, const std::string& path) const {
    int n = 0;
    for (const Event& e : events_)
      if (e.event == event && e.event_path == path) ++n;
    return n;
  }
  static void touch(const std::string& file, const char* text = "x") {
    // Append mode creates a missing file and otherwise adds to it, so the same helper causes both
    // creations and changes. The temporary stream is closed at the end of the statement, which
    // flushes the text before the caller goes on.
    std::ofstream(file, std::ios::app) << text;
  }

  // The reference is held from SetUp to TearDown.
  DravikVfsMonitor* monitor_ = nullptr;
  // Grows in order of delivery. Tests clear it between phases so that an earlier event can't
  // satisfy a later check.
  std::vector<Event> events_;
};

TEST_F(MonitorTest, FeedsReachFileAndFolderHandles) {
  auto a = make("/a");
  auto ab = make("/a/b");
  DravikVfsMonitorHandle* folder = watch_dir(a.get());
  DravikVfsMonitorHandle* file = watch_file(ab.get());
  // Watches the parent as a file. It is expected to stay silent when news about /a/b is fed, which
  // the exact event counts below prove.
  DravikVfsMonitorHandle* file_on_a = watch_file(a.get());
  ASSERT_NE(folder, nullptr);
  ASSERT_NE(file, nullptr);

  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_CREATED, ab.get());
  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_CREATED, ab.get());  // duplicate
  ASSERT_TRUE(run_until([&] { return events_.size() >= 2; }));
  // Two feeds to two interested handles would make four events if duplicates were kept. The extra
  // 50 ms lets a third event arrive before the count is checked.
  run_for(50);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CREATED, "/a/b", folder));
  EXPECT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CREATED, "/a/b", file));
  // The handle path is what the handle watches, not what changed: /a for the folder handle, /a/b
  // for the file handle, while both events name /a/b.
  for (const Event& e : events_) EXPECT_EQ(e.handle_path, e.handle == folder ? "/a" : "/a/b");

  // A file handle does not receive the news of children.
  events_.clear();
  dravik_vfs_monitor_remove(monitor_, folder);
  // With the folder handle gone, only the handle on /a/b may report this; a second event would
  // come from the file handle on /a.
  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_DELETED, ab.get());
  ASSERT_TRUE(run_until([&] { return !events_.empty(); }));
  run_for(50);
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0].handle, file);
  dravik_vfs_monitor_remove(monitor_, file);
  dravik_vfs_monitor_remove(monitor_, file_on_a);
}

TEST_F(MonitorTest, TrashPathsGetFeedsOnly) {
  auto trash = kal::adopt(dravik_vfs_path_get_for_trash());
  DravikVfsMonitorHandle* handle = watch_dir(trash.get());
  ASSERT_NE(handle, nullptr);
  auto item = make("trash:///0-x");
  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_CREATED, item.get());
  ASSERT_TRUE(run_until([&] { return !events_.empty(); }));
  // The string form of a trash path has no scheme, as the check for "/0-x" below shows, so the
  // scheme is checked on the handle's own path.
  EXPECT_EQ(dravik_vfs_path_get_scheme(dravik_vfs_monitor_handle_get_path(handle)), DRAVIK_VFS_PATH_SCHEME_TRASH);
  EXPECT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CREATED, "/0-x"));
  dravik_vfs_monitor_remove(monitor_, handle);
}

TEST_F(MonitorTest, ProcAndDevAreNeverWatchedAndBadArgumentsAreCritical) {
  auto proc = make("/proc/self");
  auto dev = make("/dev/null");
  // Refusal is a null handle, and removing a null handle is allowed, so callers can pass on the
  // result without a check.
  EXPECT_EQ(watch_dir(proc.get()), nullptr);
  EXPECT_EQ(watch_file(dev.get()), nullptr);
  dravik_vfs_monitor_remove(monitor_, nullptr);  // ignored

  LogCapture log;
  auto a = make("/a");
  EXPECT_EQ(dravik_vfs_monitor_add_file(monitor_, a.get(), nullptr, nullptr), nullptr);
  EXPECT_EQ(dravik_vfs_monitor_add_file(monitor_, nullptr, record, this), nullptr);
  EXPECT_EQ(dravik_vfs_monitor_add_directory(nullptr, a.get(), record, this), nullptr);
  // 7 is not a valid event, so the feed must stop at its argument check.
  dravik_vfs_monitor_feed(monitor_, static_cast<DravikVfsMonitorEvent>(7), a.get());
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'callback != NULL'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'path != NULL'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_monitor_add_directory: assertion 'DRAVIK_VFS_IS_MONITOR (monitor)'"));
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "dravik_vfs_monitor_feed: assertion 'event == DRAVIK_VFS_MONITOR_EVENT_CHANGED"));

  DravikVfsMonitorHandle* handle = watch_file(a.get());
  dravik_vfs_monitor_remove(monitor_, handle);
  // Forget the messages so far, so that the next match can only come from the second removal.
  log.clear();
  dravik_vfs_monitor_remove(monitor_, handle);  // already gone
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "'handle == NULL || g_slist_find (monitor->handles, handle) != NULL'"));
}

TEST_F(MonitorTest, ReportsKernelEventsOfAWatchedFolder) {
  std::string dir = path("watched");
  std::string sub = dir + "/sub";
  // Creates the folder and its subfolder in one call, before any watch exists, so their own
  // creation is not reported.
  ASSERT_EQ(g_mkdir_with_parents(sub.c_str(), 0755), 0);
  auto dir_path = make(dir);
  auto sub_path = make(sub);
  DravikVfsMonitorHandle* handle = watch_dir(dir_path.get());
  DravikVfsMonitorHandle* sub_handle = watch_dir(sub_path.get());

  touch(dir + "/new");
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/new"); }));
  events_.clear();
  touch(dir + "/new", "more");
  // Writing to a child is reported as a change of the watched folder, not under the child's name.
  // Creations and deletions do name the child.
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, dir); }));
  ASSERT_EQ(rename((dir + "/new").c_str(), (dir + "/renamed").c_str()), 0);
  // A rename inside the folder shows up as two events, the old name deleted and the new name
  // created. Both are awaited together, so their order doesn't matter.
  ASSERT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_DELETED, dir + "/new") &&
           has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/renamed");
  }));
  ASSERT_EQ(unlink((dir + "/renamed").c_str()), 0);
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_DELETED, dir + "/renamed"); }));

  // A watched folder that goes reports itself deleted.
  ASSERT_EQ(rmdir(sub.c_str()), 0);
  // The handle is given because the parent folder is watched too and may report the same path.
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_DELETED, sub, sub_handle); }));
  // Removing the handle of a watch the kernel dropped by itself is quiet.
  LogCapture log;
  dravik_vfs_monitor_remove(monitor_, sub_handle);
  dravik_vfs_monitor_remove(monitor_, handle);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();

  // Nothing arrives after the removal.
  events_.clear();
  touch(dir + "/late");
  // 400 ms is twice the 200 ms inotify timer, so an event still on its way would have been
  // delivered by then.
  run_for(400);
  EXPECT_TRUE(events_.empty());
}

TEST_F(MonitorTest, HandlesOnOneFileShareTheKernelWatch) {
  std::string dir = path("shared");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  auto dir_path = make(dir);
  DravikVfsMonitorHandle* first = watch_dir(dir_path.get());
  DravikVfsMonitorHandle* second = watch_dir(dir_path.get());
  // A file handle on a folder hears kernel news about children here, unlike news that is fed. It
  // later serves as the last handle that keeps the watch alive.
  DravikVfsMonitorHandle* third = watch_file(dir_path.get());

  touch(dir + "/one");
  ASSERT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/one", first) &&
           has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/one", second) &&
           has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/one", third);
  }));

  // The watch stays while any handle on it is left.
  dravik_vfs_monitor_remove(monitor_, second);
  // Two of three handles are gone now, including the one that was added first. The remaining one
  // must still hear about "two", so the kernel watch can't belong to a particular handle.
  dravik_vfs_monitor_remove(monitor_, first);
  events_.clear();
  touch(dir + "/two");
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/two", third); }));
  dravik_vfs_monitor_remove(monitor_, third);

  // A new handle after the last one went gets a fresh watch.
  DravikVfsMonitorHandle* again = watch_dir(dir_path.get());
  // Clears what came before, so that the creation of "three" has to come through the new watch.
  events_.clear();
  touch(dir + "/three");
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/three", again); }));
  dravik_vfs_monitor_remove(monitor_, again);
}

// A link to a folder and the folder itself get one kernel watch; each
// handle still hears the news under the path it watches.
TEST_F(MonitorTest, HandlesOnALinkAndItsFolderEachHearTheirOwnPath) {
  std::string real = path("real");
  std::string link = path("link");
  ASSERT_EQ(g_mkdir_with_parents(real.c_str(), 0755), 0);
  ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
  auto real_path = make(real);
  auto link_path = make(link);
  DravikVfsMonitorHandle* on_real = watch_dir(real_path.get());
  DravikVfsMonitorHandle* on_link = watch_dir(link_path.get());

  // The file is made through the real folder only; the handle on the link must still report it
  // under the link's path.
  touch(real + "/new");
  ASSERT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_CREATED, real + "/new", on_real) &&
           has(DRAVIK_VFS_MONITOR_EVENT_CREATED, link + "/new", on_link);
  }));
  touch(real + "/new", "more");
  ASSERT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, real, on_real) && has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, link, on_link);
  }));
  for (const Event& e : events_) {
    // Neither of the two folder paths is a prefix of the other, so an event delivered to the wrong
    // handle fails the comparison.
    const std::string& own = e.handle == on_real ? real : link;
    EXPECT_EQ(e.event_path.compare(0, own.size(), own), 0) << e.event_path;
  }
  dravik_vfs_monitor_remove(monitor_, on_link);
  dravik_vfs_monitor_remove(monitor_, on_real);
}

TEST_F(MonitorTest, AFeedJoinsPendingKernelNewsWithoutASecondTimer) {
  std::string dir = path("mixed");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  auto dir_path = make(dir);
  DravikVfsMonitorHandle* handle = watch_dir(dir_path.get());
  touch(dir + "/kernel");
  // Let the watch read the kernel's news; that starts the 200 ms timer.
  gint64 start = g_get_monotonic_time();
  // Long enough for the kernel's news to be read, but well short of the 200 ms at which it is
  // delivered, so the feed finds it still pending.
  run_for(80);
  auto fed = make(dir + "/fed");
  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_CREATED, fed.get());
  // Two events are expected, one from each source. The times checked below tell whether they
  // shared a delivery: a feed with its own 10 ms timer would arrive about 90 ms after the start,
  // below the 150 ms limit.
  ASSERT_TRUE(run_until([&] { return events_.size() >= 2; }));
  ASSERT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/kernel"));
  ASSERT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/fed"));
  // Both in the one delivery of the inotify timer, not 10 ms after the feed.
  for (const Event& e : events_) EXPECT_GE(e.when - start, 150 * 1000);
  // Handled in one dispatch, the two callbacks run almost together; 20 ms leaves room for a slow
  // machine.
  EXPECT_LE(events_[1].when - events_[0].when, 20 * 1000);
  dravik_vfs_monitor_remove(monitor_, handle);
}

TEST_F(MonitorTest, WaitReturnsOnceDeliveredAndAtOnceWhenIdle) {
  // Nothing is pending yet, so the wait has to return without the main loop being turned.
  gint64 start = g_get_monotonic_time();
  dravik_vfs_monitor_wait(monitor_);
  EXPECT_LT(g_get_monotonic_time() - start, 100 * 1000);

  auto a = make("/waited");
  DravikVfsMonitorHandle* handle = watch_file(a.get());
  struct Shared {
    DravikVfsMonitor* monitor;
    DravikVfsPath* path;
    // Atomic because the worker sets it while the main thread polls it.
    std::atomic<bool> done{false};
    size_t seen_before_return = 0;
    std::vector<Event>* events;
  } shared{monitor_, a.get(), {}, 0, &events_};
  // The feed and the wait run on a second thread because this thread has to turn the main loop
  // meanwhile.
  GThread* worker = g_thread_new("feeder", [](gpointer data) -> gpointer {
    auto* s = static_cast<Shared*>(data);
    dravik_vfs_monitor_feed(s->monitor, DRAVIK_VFS_MONITOR_EVENT_CHANGED, s->path);
    dravik_vfs_monitor_wait(s->monitor);
    s->done = true;
    return nullptr;
  }, &shared);
  // The loop must run before the join. Joining first would block this thread while the worker
  // waits for a delivery that only the main loop can make.
  ASSERT_TRUE(run_until([&] { return shared.done.load(); }));
  g_thread_join(worker);
  // Read after the join: the one event must have been recorded by the time the wait is over.
  EXPECT_EQ(events_.size(), 1u);
  dravik_vfs_monitor_remove(monitor_, handle);
}

TEST_F(MonitorTest, CallbacksMayRemoveHandlesAndFeedDuringDelivery) {
  auto a = make("/x");
  auto b = make("/x/y");
  // User data for the callback below. A non-null other also marks that the removal and the nested
  // feed are still to be done.
  struct Ctx {
    MonitorTest* self;
    DravikVfsMonitorHandle* other = nullptr;
    DravikVfsPath* feed = nullptr;
    int calls = 0;
  } ctx{this};
  // It captures nothing, so it converts to the C callback type; all state comes through data.
  auto cb = [](DravikVfsMonitor* monitor, DravikVfsMonitorHandle* handle, DravikVfsMonitorEvent event,
               DravikVfsPath* hp, DravikVfsPath* ep, gpointer data) {
    auto* c = static_cast<Ctx*>(data);
    ++c->calls;
    if (c->other != nullptr) {
      dravik_vfs_monitor_remove(monitor, c->other);
      // Makes this branch run once. Otherwise each delivery would remove the handle again and feed
      // again.
      c->other = nullptr;
      dravik_vfs_monitor_feed(monitor, DRAVIK_VFS_MONITOR_EVENT_DELETED, c->feed);
    }
    // data points to the Ctx here, so the fixture is passed on explicitly for record to cast.
    record(monitor, handle, event, hp, ep, c->self);
  };
  DravikVfsMonitorHandle* h1 = dravik_vfs_monitor_add_directory(monitor_, a.get(), cb, &ctx);
  ctx.other = dravik_vfs_monitor_add_file(monitor_, b.get(), cb, &ctx);
  ctx.feed = b.get();
  // Keeps the address for the comparison below, since the callback clears ctx.other.
  DravikVfsMonitorHandle* removed = ctx.other;
  // Queued: the folder's own change, then the file handle's and the
  // folder's news of the child. The first callback removes the file handle.
  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_CHANGED, a.get());
  dravik_vfs_monitor_feed(monitor_, DRAVIK_VFS_MONITOR_EVENT_CREATED, b.get());
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_DELETED, "/x/y"); }));
  // Three calls are expected, all on h1: /x changed, /x/y created, and /x/y deleted from the
  // nested feed. The extra 50 ms would reveal a fourth, such as queued news of the removed handle.
  run_for(50);
  // The removed handle's queued news was dropped; the feed from inside the
  // callback arrived in the same run.
  EXPECT_EQ(ctx.calls, 3);
  for (const Event& e : events_) EXPECT_NE(e.handle, removed);
  EXPECT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, "/x", h1));
  EXPECT_TRUE(has(DRAVIK_VFS_MONITOR_EVENT_CREATED, "/x/y", h1));
  dravik_vfs_monitor_remove(monitor_, h1);
}

// A burst of kernel events must not end the monitor's use of inotify: news
// made after the burst still arrives.
TEST_F(MonitorTest, SurvivesABurstOfFiveThousandFiles) {
  std::string dir = path("burst");
  ASSERT_EQ(g_mkdir_with_parents(dir.c_str(), 0755), 0);
  auto dir_path = make(dir);
  DravikVfsMonitorHandle* handle = watch_dir(dir_path.get());
  // The main loop doesn't turn during this loop, so the records pile up in the kernel. Each name
  // takes 64 bytes after padding, plus a 16 byte header: 80 bytes a record, or 400,000 for the
  // creations alone.
  for (int i = 0; i < 5000; ++i) {
    // Long names make the records big, so reads fill the buffer.
    std::string name = dir + "/file-with-a-rather-long-name-to-fill-the-read-buffer-" + std::to_string(i);
    int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    close(fd);
  }
  std::string last = dir + "/file-with-a-rather-long-name-to-fill-the-read-buffer-4999";
  // The last file is awaited because the kernel queues events in order. The limit is raised to 20
  // seconds for the amount of news.
  ASSERT_TRUE(run_until([&] { return has(DRAVIK_VFS_MONITOR_EVENT_CREATED, last); }, 20000));
  // A file from early in the burst must be reported, and only once.
  EXPECT_EQ(count(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir + "/file-with-a-rather-long-name-to-fill-the-read-buffer-17"), 1);

  // Drops the burst's events, so the checks below need news that is delivered from here on.
  events_.clear();
  touch(dir + "/file-with-a-rather-long-name-to-fill-the-read-buffer-10", "changed");
  ASSERT_EQ(unlink((dir + "/file-with-a-rather-long-name-to-fill-the-read-buffer-20").c_str()), 0);
  ASSERT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, dir) &&
           has(DRAVIK_VFS_MONITOR_EVENT_DELETED, dir + "/file-with-a-rather-long-name-to-fill-the-read-buffer-20");
  }));
  dravik_vfs_monitor_remove(monitor_, handle);
}

// The kernel's queue limit is machine-wide and read whenever any process
// makes an inotify instance, so it is never lowered here (other tests and
// programs start monitors at the same time); the queue is filled instead.
int queue_limit() {
  gchar* text = nullptr;
  // Used when the limit can't be read. In that case text stays null, which g_free accepts.
  int limit = 16384;
  if (g_file_get_contents("/proc/sys/fs/inotify/max_queued_events", &text, nullptr, nullptr))
    limit = std::atoi(text);
  g_free(text);
  return limit;
}

// Fills the kernel's event queue until it drops events. The names of the lost files can't be
// recovered then, so the monitor is expected to report every watched folder as changed.
TEST(MonitorOverflow, AnOverflowReportsEveryWatchedFolderChanged) {
  gchar* root = g_dir_make_tmp("kalmora-overflow-XXXXXX", nullptr);
  ASSERT_NE(root, nullptr);
  std::string dir = std::string(root) + "/full";
  std::string other = std::string(root) + "/other";
  g_mkdir_with_parents(dir.c_str(), 0755);
  g_mkdir_with_parents(other.c_str(), 0755);

  const int limit = queue_limit();
  // A limit that is not a positive number can't be used, and a very large one would need too many
  // files. Skipping happens before the VFS is started, so only the temporary folder needs cleaning
  // up.
  if (limit <= 0 || limit > 200000) {
    kal::test::remove_tree(root);
    g_free(root);
    GTEST_SKIP() << "queue limit " << limit << " is too large to fill";
  }

  dravik_vfs_init();
  // A separate instance, so the overflow doesn't touch the default monitor.
  auto* monitor = static_cast<DravikVfsMonitor*>(g_object_new(DRAVIK_VFS_TYPE_MONITOR, nullptr));
  std::vector<std::pair<DravikVfsMonitorEvent, std::string>> events;
  auto cb = [](DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event, DravikVfsPath*,
               DravikVfsPath* ep, gpointer data) {
    kal::GChars e(dravik_vfs_path_dup_string(ep));
    static_cast<std::vector<std::pair<DravikVfsMonitorEvent, std::string>>*>(data)->push_back({event, e.get()});
  };
  auto dir_path = kal::adopt(dravik_vfs_path_new(dir.c_str(), nullptr));
  auto other_path = kal::adopt(dravik_vfs_path_new(other.c_str(), nullptr));
  DravikVfsMonitorHandle* h1 = dravik_vfs_monitor_add_directory(monitor, dir_path.get(), cb, &events);
  DravikVfsMonitorHandle* h2 = dravik_vfs_monitor_add_directory(monitor, other_path.get(), cb, &events);
  // Without the main loop running, the kernel queue fills and overflows.
  for (int i = 0; i < limit + 100; ++i) {
    int fd = open((dir + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
    close(fd);
  }
  auto has = [&](DravikVfsMonitorEvent event, const std::string& p) {
    for (auto& e : events)
      if (e.first == event && e.second == p) return true;
    return false;
  };
  auto run_until = [&](auto pred) {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (!pred() && g_get_monotonic_time() < end)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    return pred();
  };
  // Nothing was done inside the other folder, so its change can only come from the handling of the
  // overflow. That makes it the telling half of this check.
  EXPECT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, dir) && has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, other);
  }));
  // And the monitor keeps working after it.
  events.clear();
  std::ofstream(dir + "/f3", std::ios::app) << "changed";
  // f5 was made in the loop above, so its deletion is an ordinary event with a name, which shows
  // that single events are reported again.
  unlink((dir + "/f5").c_str());
  EXPECT_TRUE(run_until([&] {
    return has(DRAVIK_VFS_MONITOR_EVENT_CHANGED, dir) && has(DRAVIK_VFS_MONITOR_EVENT_DELETED, dir + "/f5");
  }));

  // Handles go before their monitor, and the monitor and the paths are released before the VFS
  // shuts down.
  dravik_vfs_monitor_remove(monitor, h1);
  dravik_vfs_monitor_remove(monitor, h2);
  g_object_unref(monitor);
  dir_path.reset();
  other_path.reset();
  dravik_vfs_shutdown();
  kal::test::remove_tree(root);
  g_free(root);
}

}  // namespace

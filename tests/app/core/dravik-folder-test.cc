#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/io/dravik-vfs-monitor.h"

namespace {

std::string name_of(DravikFile* file) { return dravik_vfs_path_get_name(file->info->path); }

// Names of a list of files, sorted and joined with commas.
std::string names(GList* files) {
  std::vector<std::string> all;
  for (GList* lp = files; lp != nullptr; lp = lp->next) all.push_back(name_of(DRAVIK_FILE(lp->data)));
  std::sort(all.begin(), all.end());
  std::string joined;
  for (const auto& n : all) joined += (joined.empty() ? "" : ",") + n;
  return joined;
}

// Writes down what a folder and the broadcaster say, in order. Made before
// the folder, so that it hears the broadcaster ahead of the folder.
class Recorder {
 public:
  Recorder() : broadcaster_(dravik_file_monitor_get_default()) {
    broadcaster_id_ = g_signal_connect(broadcaster_, "file-destroyed", G_CALLBACK(on_file_destroyed), this);
  }
  ~Recorder() {
    if (folder_ != nullptr) {
      for (gulong id : ids_) g_signal_handler_disconnect(folder_, id);
      g_object_remove_weak_pointer(G_OBJECT(folder_), reinterpret_cast<gpointer*>(&folder_));
    }
    g_signal_handler_disconnect(broadcaster_, broadcaster_id_);
    g_object_unref(broadcaster_);
  }
  void attach(DravikFolder* folder) {
    folder_ = folder;
    g_object_add_weak_pointer(G_OBJECT(folder), reinterpret_cast<gpointer*>(&folder_));
    ids_.push_back(g_signal_connect(folder, "files-added", G_CALLBACK(on_added), this));
    ids_.push_back(g_signal_connect(folder, "files-removed", G_CALLBACK(on_removed), this));
    ids_.push_back(g_signal_connect(folder, "notify::loading", G_CALLBACK(on_loading), this));
    ids_.push_back(g_signal_connect(folder, "destroy", G_CALLBACK(on_destroy), this));
    ids_.push_back(g_signal_connect(folder, "error", G_CALLBACK(on_error), this));
  }

  std::vector<std::string> log;
  std::vector<std::string> errors;  // the messages of "error"

 private:
  static void on_added(DravikFolder*, GList* files, Recorder* self) {
    self->log.push_back("added " + names(files));
  }
  static void on_removed(DravikFolder*, GList* files, Recorder* self) {
    // The files are still alive while the signal runs.
    for (GList* lp = files; lp != nullptr; lp = lp->next) EXPECT_TRUE(DRAVIK_IS_FILE(lp->data));
    self->log.push_back("removed " + names(files));
  }
  static void on_loading(DravikFolder*, GParamSpec*, Recorder* self) { self->log.push_back("loading"); }
  static void on_destroy(DravikFolder*, Recorder* self) { self->log.push_back("destroy"); }
  static void on_error(DravikFolder*, const GError* error, Recorder* self) {
    self->log.push_back("error");
    self->errors.push_back(error->message);
  }
  static void on_file_destroyed(DravikFileMonitor*, DravikFile* file, Recorder* self) {
    self->log.push_back("file-destroyed " + name_of(file));
  }

  DravikFolder* folder_ = nullptr;
  DravikFileMonitor* broadcaster_;
  std::vector<gulong> ids_;
  gulong broadcaster_id_ = 0;
};

class FolderTest : public kal::test::VfsHomeTest {
 protected:
  void SetUp() override {
    VfsHomeTest::SetUp();
    dir_ = path("dir");
    ASSERT_EQ(g_mkdir(dir_.c_str(), 0755), 0);
  }

  void touch(const std::string& name, const std::string& contents = "") {
    std::ofstream(dir_ + "/" + name) << contents;
  }

  DravikFile* dir_file() {
    DravikFile* file = dravik_file_get_for_uri(dir_.c_str(), nullptr);
    EXPECT_NE(file, nullptr);
    return file;
  }

  // Runs the main loop until pred holds or ms pass.
  template <typename Pred>
  static bool wait_for(Pred pred, int ms = 10000) {
    gint64 end = g_get_monotonic_time() + ms * 1000LL;
    while (!pred() && g_get_monotonic_time() < end)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
    return pred();
  }
  // Runs the main loop until the monitor has nothing more to deliver (its
  // longest delay is 200 ms).
  static void settle() {
    gint64 end = g_get_monotonic_time() + 400 * 1000LL;
    while (g_get_monotonic_time() < end)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }

  std::string dir_;
};

TEST_F(FolderTest, AnEmptyFolderEmitsNothingThenFollowsACreation) {
  DravikFile* file = dir_file();
  Recorder recorder;
  DravikFolder* folder = dravik_folder_get_for_file(file);
  recorder.attach(folder);
  EXPECT_EQ(dravik_folder_get_files(folder), nullptr);
  EXPECT_FALSE(dravik_folder_get_loading(folder));
  EXPECT_EQ(dravik_folder_get_corresponding_file(folder), file);

  touch("new");
  ASSERT_TRUE(wait_for([&] { return dravik_folder_get_files(folder) != nullptr; }));
  EXPECT_EQ(recorder.log, std::vector<std::string>{"added new"});
  EXPECT_EQ(names(dravik_folder_get_files(folder)), "new");

  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, TheFirstListingArrivesInOneSignal) {
  for (const char* name : {"a", "b", ".hidden"}) touch(name);
  DravikFile* file = dir_file();
  std::vector<std::string> log;
  // Connect before the listing: through the class, on every new folder.
  g_type_class_unref(g_type_class_ref(DRAVIK_TYPE_FOLDER));
  gulong hook = g_signal_add_emission_hook(
      g_signal_lookup("files-added", DRAVIK_TYPE_FOLDER), 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        static_cast<std::vector<std::string>*>(data)->push_back(
            "added " + names(static_cast<GList*>(g_value_get_pointer(&values[1]))));
        return TRUE;
      },
      &log, nullptr);
  DravikFolder* folder = dravik_folder_get_for_file(file);
  g_signal_remove_emission_hook(g_signal_lookup("files-added", DRAVIK_TYPE_FOLDER), hook);

  EXPECT_EQ(log, std::vector<std::string>{"added .hidden,a,b"});
  EXPECT_EQ(names(dravik_folder_get_files(folder)), ".hidden,a,b");
  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, ReloadReportsOnlyTheDifferences) {
  struct Case {
    const char* name;
    std::vector<std::string> create, remove;
    std::vector<std::string> expected_log;
    std::string expected_files;
  } cases[] = {
      {"nothing changed", {}, {}, {"loading"}, "a,b,c"},
      {"one in, one out", {"d"}, {"a"}, {"added d", "removed a", "loading"}, "b,c,d"},
      {"emptied", {}, {"a", "b", "c"}, {"removed a,b,c", "loading"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"a", "b", "c"}) touch(name);
    DravikFile* file = dir_file();
    DravikFolder* folder = dravik_folder_get_for_file(file);
    Recorder recorder;
    recorder.attach(folder);

    // Changed behind the folder's back, and reloaded before the monitor
    // says anything.
    for (const auto& name : c.create) touch(name);
    for (const auto& name : c.remove) ASSERT_EQ(unlink((dir_ + "/" + name).c_str()), 0);
    dravik_folder_reload(folder);
    EXPECT_EQ(recorder.log, c.expected_log);
    EXPECT_EQ(names(dravik_folder_get_files(folder)), c.expected_files);

    // The news that follows changes nothing more.
    recorder.log.clear();
    settle();
    EXPECT_EQ(recorder.log, std::vector<std::string>{});
    EXPECT_EQ(names(dravik_folder_get_files(folder)), c.expected_files);

    g_object_unref(folder);
    g_object_unref(file);
    kal::test::remove_tree(dir_);
    ASSERT_EQ(g_mkdir(dir_.c_str(), 0755), 0);
  }
}

TEST_F(FolderTest, ARemovedFileIsReleasedAfterTheSignal) {
  touch("a");
  DravikFile* file = dir_file();
  DravikFolder* folder = dravik_folder_get_for_file(file);
  DravikFile* a = DRAVIK_FILE(g_object_ref(dravik_folder_get_files(folder)->data));
  guint refs = G_OBJECT(a)->ref_count;
  ASSERT_EQ(unlink((dir_ + "/a").c_str()), 0);
  dravik_folder_reload(folder);
  EXPECT_EQ(G_OBJECT(a)->ref_count, refs - 1);
  g_object_unref(a);
  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, DeletingAListedFileAnnouncesItThenRemovesIt) {
  for (const char* name : {"a", "b"}) touch(name);
  DravikFile* file = dir_file();
  Recorder recorder;
  DravikFolder* folder = dravik_folder_get_for_file(file);
  recorder.attach(folder);

  ASSERT_EQ(unlink((dir_ + "/b").c_str()), 0);
  ASSERT_TRUE(wait_for([&] { return names(dravik_folder_get_files(folder)) == "a"; }));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"file-destroyed b", "removed b"}));
  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, DeletingTheDirectoryDestroysItsFileAndThenTheFolder) {
  touch("a");
  DravikFile* file = dir_file();
  Recorder recorder;
  DravikFolder* folder = dravik_folder_get_for_file(file);
  recorder.attach(folder);
  bool file_destroyed = false;
  g_signal_connect(file, "destroy", G_CALLBACK(+[](DravikFile*, bool* flag) { *flag = true; }), &file_destroyed);

  kal::test::remove_tree(dir_);
  ASSERT_TRUE(wait_for([&] { return !recorder.log.empty() && recorder.log.back() == "destroy"; }))
      << testing::PrintToString(recorder.log);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"file-destroyed a", "removed a", "file-destroyed dir", "destroy"}));
  EXPECT_TRUE(file_destroyed);
  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, OneFolderPerDirectoryUntilTheLastReleaseThenAFreshListing) {
  touch("a");
  DravikFile* file = dir_file();
  DravikFolder* first = dravik_folder_get_for_file(file);
  DravikFolder* again = dravik_folder_get_for_file(file);
  EXPECT_EQ(first, again);
  EXPECT_FALSE(g_object_is_floating(first));
  EXPECT_EQ(G_OBJECT(first)->ref_count, 2u);  // the callers' two, nothing floating
  EXPECT_EQ(g_object_get_data(G_OBJECT(file), "dravik-folder"), first);

  bool gone = false;
  g_object_weak_ref(G_OBJECT(first), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &gone);
  g_object_unref(again);
  g_object_unref(first);
  ASSERT_TRUE(gone);
  EXPECT_EQ(g_object_get_data(G_OBJECT(file), "dravik-folder"), nullptr);

  touch("b");
  DravikFolder* fresh = dravik_folder_get_for_file(file);
  EXPECT_EQ(names(dravik_folder_get_files(fresh)), "a,b");
  g_object_unref(fresh);
  g_object_unref(file);
}

// Each branch of the directory watch, driven by the monitor's feed so that
// the news is exact.
TEST_F(FolderTest, WatchNewsForTheFolderItsFilesAndStrangers) {
  for (const char* name : {"listed", "stranger"}) touch(name);
  DravikFile* file = dir_file();
  DravikFolder* folder = dravik_folder_get_for_file(file);
  ASSERT_EQ(unlink((dir_ + "/stranger").c_str()), 0);
  dravik_folder_reload(folder);
  Recorder recorder;
  recorder.attach(folder);
  DravikFile* listed = DRAVIK_FILE(dravik_folder_get_files(folder)->data);
  int listed_changes = 0;
  g_signal_connect(listed, "changed", G_CALLBACK(+[](DravikFile*, int* n) { ++*n; }), &listed_changes);

  DravikVfsMonitor* monitor = dravik_vfs_monitor_get_default();
  auto feed = [&](DravikVfsMonitorEvent event, const std::string& where) {
    auto path = kal::adopt(dravik_vfs_path_new(where.c_str(), nullptr));
    dravik_vfs_monitor_feed(monitor, event, path.get());
    settle();
  };

  // A listed file that changed is read again.
  feed(DRAVIK_VFS_MONITOR_EVENT_CHANGED, dir_ + "/listed");
  EXPECT_EQ(listed_changes, 1);
  // A file the folder does not know joins it; a vanished stranger is no news.
  touch("stranger");
  feed(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir_ + "/stranger");
  feed(DRAVIK_VFS_MONITOR_EVENT_DELETED, dir_ + "/nobody");
  // A stranger that is already gone again cannot be looked up: nothing.
  feed(DRAVIK_VFS_MONITOR_EVENT_CREATED, dir_ + "/ghost");
  EXPECT_EQ(recorder.log, std::vector<std::string>{"added stranger"});
  EXPECT_EQ(names(dravik_folder_get_files(folder)), "listed,stranger");
  // The folder's own directory changed: it lists again.
  recorder.log.clear();
  feed(DRAVIK_VFS_MONITOR_EVENT_CHANGED, dir_);
  EXPECT_EQ(recorder.log, std::vector<std::string>{"loading"});

  g_object_unref(monitor);
  g_object_unref(folder);
  g_object_unref(file);
}

// Another process creates, renames and deletes a thousand files while the
// folder follows. The folder must end up with exactly what is on disk, one
// object per path, never a file added twice, and nothing kept alive after
// the folder goes.
TEST_F(FolderTest, FollowsAThousandChangesMadeByAnotherProcess) {
  touch("keep");
  DravikFile* file = dir_file();
  DravikFolder* folder = dravik_folder_get_for_file(file);

  std::map<std::string, DravikFile*> seen;  // what the signals said
  int duplicates = 0, foreign = 0, unknown_removals = 0;
  struct Watch {
    std::map<std::string, DravikFile*>* seen;
    int* duplicates;
    int* foreign;
    int* unknown_removals;
  } watch{&seen, &duplicates, &foreign, &unknown_removals};
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next)
    seen[name_of(DRAVIK_FILE(lp->data))] = DRAVIK_FILE(lp->data);
  g_signal_connect(folder, "files-added", G_CALLBACK(+[](DravikFolder*, GList* files, Watch* w) {
                     for (GList* lp = files; lp != nullptr; lp = lp->next) {
                       auto* f = DRAVIK_FILE(lp->data);
                       if (w->seen->count(name_of(f)) != 0) ++*w->duplicates;
                       if (dravik_file_cache_lookup(f->info->path) != f) ++*w->foreign;
                       (*w->seen)[name_of(f)] = f;
                     }
                   }),
                   &watch);
  g_signal_connect(folder, "files-removed", G_CALLBACK(+[](DravikFolder*, GList* files, Watch* w) {
                     for (GList* lp = files; lp != nullptr; lp = lp->next) {
                       auto it = w->seen->find(name_of(DRAVIK_FILE(lp->data)));
                       if (it == w->seen->end() || it->second != lp->data)
                         ++*w->unknown_removals;
                       else
                         w->seen->erase(it);
                     }
                   }),
                   &watch);

  // Writing into the files also makes the directory report changes of its
  // own, so the folder reloads while the other process goes on.
  const char* script =
      "cd \"$1\" || exit 1\n"
      "i=1; while [ $i -le 1000 ]; do echo $i > f$i; i=$((i+1)); done\n"
      "i=1; while [ $i -le 500 ]; do mv f$i g$i; i=$((i+1)); done\n"
      "i=501; while [ $i -le 1000 ]; do rm f$i; i=$((i+1)); done\n"
      "i=1; while [ $i -le 100 ]; do mv g$i f$i; i=$((i+1)); done\n";
  const gchar* argv[] = {"/bin/sh", "-c", script, "sh", dir_.c_str(), nullptr};
  GPid pid = 0;
  ASSERT_TRUE(g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_DO_NOT_REAP_CHILD, nullptr,
                            nullptr, &pid, nullptr));
  int status = -1;
  g_child_watch_add(pid, [](GPid, gint st, gpointer data) { *static_cast<int*>(data) = st; }, &status);

  std::set<std::string> expected = {"keep"};
  for (int i = 1; i <= 100; ++i) expected.insert("f" + std::to_string(i));
  for (int i = 101; i <= 500; ++i) expected.insert("g" + std::to_string(i));
  auto held = [&] {
    std::set<std::string> all;
    for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next)
      all.insert(name_of(DRAVIK_FILE(lp->data)));
    return all;
  };
  ASSERT_TRUE(wait_for([&] { return status != -1; }, 120000));
  ASSERT_TRUE(g_spawn_check_wait_status(status, nullptr));
  EXPECT_TRUE(wait_for([&] { return held() == expected; }, 30000)) << held().size() << " files held";
  settle();
  EXPECT_EQ(held(), expected);

  // One object per path, the cache's own, and the signals told the truth.
  std::set<DravikFile*> objects;
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next) {
    auto* f = DRAVIK_FILE(lp->data);
    objects.insert(f);
    EXPECT_EQ(dravik_file_cache_lookup(f->info->path), f) << name_of(f);
    EXPECT_EQ(seen[name_of(f)], f) << name_of(f);
  }
  EXPECT_EQ(objects.size(), expected.size());
  EXPECT_EQ(seen.size(), expected.size());
  EXPECT_EQ(duplicates, 0);
  EXPECT_EQ(foreign, 0);
  EXPECT_EQ(unknown_removals, 0);

  // Nothing outlives the folder: every file object it held goes with it.
  int alive = 0;
  for (DravikFile* f : objects) {
    ++alive;
    g_object_weak_ref(G_OBJECT(f), [](gpointer data, GObject*) { --*static_cast<int*>(data); }, &alive);
  }
  g_object_unref(folder);
  EXPECT_EQ(alive, 0);
  g_object_unref(file);
}

TEST_F(FolderTest, ABackgroundListingComesInFromTheMainLoop) {
  for (const char* name : {"a", "b"}) touch(name);
  DravikFile* file = dir_file();
  DravikFolder* folder = dravik_folder_get_for_file_in_background(file);
  Recorder recorder;
  recorder.attach(folder);
  // Nothing yet: the listing is read while the caller goes on.
  EXPECT_TRUE(dravik_folder_get_loading(folder));
  EXPECT_EQ(dravik_folder_get_files(folder), nullptr);
  // Asked for again meanwhile, the folder is the same one, still loading.
  DravikFolder* again = dravik_folder_get_for_file(file);
  EXPECT_EQ(again, folder);
  EXPECT_TRUE(dravik_folder_get_loading(again));
  g_object_unref(again);

  ASSERT_TRUE(wait_for([&] { return !dravik_folder_get_loading(folder); }));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"added a,b", "loading"}));
  EXPECT_EQ(names(dravik_folder_get_files(folder)), "a,b");
  // A file made while it loaded arrives as news.
  touch("c");
  EXPECT_TRUE(wait_for([&] { return names(dravik_folder_get_files(folder)) == "a,b,c"; }));
  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, AReloadOrTheLastReleaseWhileLoadingIsClean) {
  for (const char* name : {"a", "b"}) touch(name);
  DravikFile* file = dir_file();

  // Reloaded at once: the listing read now counts, the one on its way is
  // dropped when it comes.
  DravikFolder* folder = dravik_folder_get_for_file_in_background(file);
  Recorder recorder;
  recorder.attach(folder);
  dravik_folder_reload(folder);
  EXPECT_FALSE(dravik_folder_get_loading(folder));
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"added a,b", "loading"}));
  settle();
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"added a,b", "loading"}));
  EXPECT_EQ(names(dravik_folder_get_files(folder)), "a,b");
  g_object_unref(folder);

  // Released before its listing came (the window went to another folder):
  // the listing goes nowhere, and the next folder lists anew.
  folder = dravik_folder_get_for_file_in_background(file);
  int alive = 1;
  g_object_weak_ref(G_OBJECT(folder), [](gpointer data, GObject*) { --*static_cast<int*>(data); }, &alive);
  g_object_unref(folder);
  EXPECT_EQ(alive, 0);
  settle();
  touch("c");
  folder = dravik_folder_get_for_file(file);
  EXPECT_FALSE(dravik_folder_get_loading(folder));
  EXPECT_EQ(names(dravik_folder_get_files(folder)), "a,b,c");
  g_object_unref(folder);
  g_object_unref(file);
}

TEST_F(FolderTest, AListingThatFailsIsToldThroughErrorAndKeepsTheFiles) {
  // What is no directory (any more) cannot be listed; the folder says why
  // and ends its loading.
  for (const char* name : {"a", "b"}) touch(name);
  std::string plain = path("plain");
  std::ofstream(plain) << "x";
  struct Case {
    const char* name;
    bool in_background;
  } const cases[] = {{"in the background", true}, {"at once", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DravikFile* file = dravik_file_get_for_uri(plain.c_str(), nullptr);
    ASSERT_NE(file, nullptr);
    Recorder recorder;
    DravikFolder* folder = c.in_background ? dravik_folder_get_for_file_in_background(file) : nullptr;
    if (folder == nullptr) {
      // Nobody listens to the first listing of a folder made at once: it
      // is listed again for the recorder.
      folder = dravik_folder_get_for_file(file);
      recorder.attach(folder);
      dravik_folder_reload(folder);
    } else {
      recorder.attach(folder);
      ASSERT_TRUE(wait_for([&] { return !dravik_folder_get_loading(folder); }));
    }
    EXPECT_EQ(recorder.log, (std::vector<std::string>{"loading", "error"}));
    ASSERT_EQ(recorder.errors.size(), 1u);
    EXPECT_NE(recorder.errors[0].find(g_strerror(ENOTDIR)), std::string::npos) << recorder.errors[0];
    EXPECT_EQ(dravik_folder_get_files(folder), nullptr);
    g_object_unref(folder);
    g_object_unref(file);
  }

  // A folder that was listed and then cannot be: its files stay.
  DravikFile* file = dir_file();
  DravikFolder* folder = dravik_folder_get_for_file(file);
  Recorder recorder;
  recorder.attach(folder);
  std::string moved = path("moved");
  ASSERT_EQ(rename(dir_.c_str(), moved.c_str()), 0);
  ASSERT_EQ(rename(plain.c_str(), dir_.c_str()), 0);
  dravik_folder_reload(folder);
  EXPECT_EQ(recorder.log, (std::vector<std::string>{"loading", "error"}));
  EXPECT_EQ(names(dravik_folder_get_files(folder)), "a,b");
  g_object_unref(folder);
  g_object_unref(file);
  ASSERT_EQ(unlink(dir_.c_str()), 0);
  ASSERT_EQ(rename(moved.c_str(), dir_.c_str()), 0);
}

TEST_F(FolderTest, AReloadReadsTheFilesKnownInFullAgainAndTellsOfTheChangedOnes) {
  touch("grows", "12345");
  touch("stays", "123");
  touch("unread", "1");
  DravikFile* file = dir_file();
  DravikFolder* folder = dravik_folder_get_for_file(file);
  std::map<std::string, DravikFile*> by_name;
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next)
    by_name[name_of(DRAVIK_FILE(lp->data))] = DRAVIK_FILE(lp->data);
  dravik_file_refresh_if_stale(by_name["grows"]);
  dravik_file_refresh_if_stale(by_name["stays"]);
  ASSERT_EQ(by_name["grows"]->info->size, 5);

  std::vector<std::string> changed;
  DravikFileMonitor* broadcaster = dravik_file_monitor_get_default();
  gulong id = g_signal_connect(broadcaster, "files-changed",
                               G_CALLBACK(+[](DravikFileMonitor*, GList* files, std::vector<std::string>* log) {
                                 log->push_back(names(files));
                               }),
                               &changed);
  // Written behind the folder's back, and reloaded before the monitor says
  // anything.
  touch("grows", "1234567890");
  dravik_folder_reload(folder);
  EXPECT_EQ(by_name["grows"]->info->size, 10);
  EXPECT_EQ(changed, std::vector<std::string>{"grows"});
  EXPECT_NE(by_name["unread"]->info->flags & DRAVIK_VFS_INFO_FLAG_FAST, 0u) << "a stub is not read for a reload";

  // Written in place by another program: the monitor tells of a change
  // of the folder, and the file whose status changed is read again.
  changed.clear();
  std::ofstream(dir_ + "/stays", std::ios::app) << "4567";
  ASSERT_TRUE(wait_for([&] { return by_name["stays"]->info->size == 7; })) << by_name["stays"]->info->size;
  settle();
  // Told once, beside the folder's own file; the others are not.
  EXPECT_EQ(std::count(changed.begin(), changed.end(), "stays"), 1);
  for (const std::string& batch : changed) EXPECT_TRUE(batch == "stays" || batch == "dir") << batch;
  g_signal_handler_disconnect(broadcaster, id);
  g_object_unref(broadcaster);
  g_object_unref(folder);
  g_object_unref(file);
}

}  // namespace

// The trash back end: records, names, listing, restore, and working with
// trash-cli in both directions.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "vfs/io/dravik-vfs-monitor.h"

namespace {

// What was flushed while a test watched, and whether the watched file was
// still in its place at that moment.
struct FsyncLog {
  GMutex lock;
  std::string watched;  // empty: nobody watches
  std::vector<std::pair<std::string, bool>> flushed;
} fsync_log;

// A job to cancel at the next syncfs, armed before the job starts (so the
// hook may have to wait to learn which job it is).
std::atomic<bool> cancel_armed{false};
std::atomic<DravikVfsJob*> cancel_at_sync{nullptr};

}  // namespace

// Every fsync of this test program passes through here on its way to the
// system's (the layer's code is linked into the program).
extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  g_mutex_lock(&fsync_log.lock);
  if (!fsync_log.watched.empty()) {
    gchar* name = g_file_read_link(("/proc/self/fd/" + std::to_string(fd)).c_str(), nullptr);
    fsync_log.flushed.emplace_back(name != nullptr ? name : "", access(fsync_log.watched.c_str(), F_OK) == 0);
    g_free(name);
  }
  g_mutex_unlock(&fsync_log.lock);
  return real(fd);
}

// And every sync of a whole file system, logged as "syncfs" with the file
// system's folder the descriptor names.
extern "C" int syncfs(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "syncfs"));
  g_mutex_lock(&fsync_log.lock);
  if (!fsync_log.watched.empty()) {
    gchar* name = g_file_read_link(("/proc/self/fd/" + std::to_string(fd)).c_str(), nullptr);
    fsync_log.flushed.emplace_back(std::string("syncfs:") + (name != nullptr ? name : ""),
                                   access(fsync_log.watched.c_str(), F_OK) == 0);
    g_free(name);
  }
  g_mutex_unlock(&fsync_log.lock);
  if (cancel_armed.exchange(false)) {
    while (cancel_at_sync.load() == nullptr) g_usleep(100);
    dravik_vfs_job_cancel(cancel_at_sync.exchange(nullptr));
  }
  return real(fd);
}

namespace {

// Records the flushes made while it lives.
class FsyncWatch {
 public:
  explicit FsyncWatch(const std::string& watched) {
    g_mutex_lock(&fsync_log.lock);
    fsync_log.watched = watched;
    fsync_log.flushed.clear();
    g_mutex_unlock(&fsync_log.lock);
  }
  ~FsyncWatch() {
    g_mutex_lock(&fsync_log.lock);
    fsync_log.watched.clear();
    g_mutex_unlock(&fsync_log.lock);
  }
  std::vector<std::pair<std::string, bool>> flushed() {
    g_mutex_lock(&fsync_log.lock);
    auto copy = fsync_log.flushed;
    g_mutex_unlock(&fsync_log.lock);
    return copy;
  }
};

std::string real_path(const std::string& name) {
  char* real = realpath(name.c_str(), nullptr);
  std::string out = real != nullptr ? real : name;
  free(real);
  return out;
}

using kal::test::exists;
using kal::test::JobRecorder;
using kal::test::put;
using kal::test::slurp;

// "YYYY-MM-DDTHH:MM:SS\n" (with a blank for the T unless RECORD).
bool is_date(const std::string& text, bool record) {
  const std::string shape = record ? "dddd-dd-ddTdd:dd:dd\n" : "dddd-dd-dd dd:dd:dd\n";
  if (text.size() != shape.size()) return false;
  for (size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !g_ascii_isdigit(text[i]) : text[i] != shape[i]) return false;
  return true;
}

class Trash : public kal::test::VfsJobTest {
 protected:
  std::string trash(const std::string& relative) const { return path("home/.local/share/Trash/" + relative); }

  // Moves the files into the trash with a move job, as the application does.
  JobRecorder trash_files(std::initializer_list<std::string> names) {
    GList* sources = nullptr;
    GList* targets = nullptr;
    kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
    for (const auto& n : names) {
      DravikVfsPath* source = kal::test::vpath(n);
      sources = g_list_append(sources, source);
      targets = g_list_append(targets, dravik_vfs_path_relative(root.get(), dravik_vfs_path_get_name(source)));
    }
    JobRecorder recorder;
    recorder.run(dravik_vfs_move_files(sources, targets, nullptr));
    dravik_vfs_path_list_free(sources);
    dravik_vfs_path_list_free(targets);
    return recorder;
  }

  JobRecorder restore(const std::string& uri, std::vector<DravikVfsJobResponse> answers = {}) {
    kal::Ref<DravikVfsPath> item = kal::adopt(kal::test::vpath(uri));
    gchar* original = nullptr;
    kal::Error error;
    EXPECT_TRUE(_dravik_vfs_io_trash_get_trash_info(item.get(), &original, nullptr, error.out())) << error.message();
    kal::Ref<DravikVfsPath> target = kal::adopt(kal::test::vpath(original ? original : "/nonexistent"));
    g_free(original);
    JobRecorder recorder(answers);
    recorder.run(dravik_vfs_move_file(item.get(), target.get(), nullptr));
    return recorder;
  }
};

TEST_F(Trash, TrashingWritesFreedesktopRecordsAndDuplicatesGetNumbers) {
  put(w("my notes.txt"), "one");
  JobRecorder first = trash_files({w("my notes.txt")});
  put(w("my notes.txt"), "two");
  JobRecorder second = trash_files({w("my notes.txt")});
  EXPECT_EQ(first.new_files(), "trash:///0-my%20notes.txt");
  EXPECT_EQ(second.new_files(), "trash:///0-my%20notes.txt$1");
  EXPECT_FALSE(exists(w("my notes.txt")));
  EXPECT_EQ(slurp(trash("files/my notes.txt")), "one");
  EXPECT_EQ(slurp(trash("files/my notes.txt$1")), "two");

  std::string record = slurp(trash("info/my notes.txt.trashinfo"));
  std::string head = "[Trash Info]\nPath=" + w("my%20notes.txt") + "\nDeletionDate=";
  ASSERT_EQ(record.substr(0, head.size()), head) << record;
  EXPECT_TRUE(is_date(record.substr(head.size()), true)) << record;
  struct stat st;
  ASSERT_EQ(stat(trash("info/my notes.txt.trashinfo").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(stat(trash("info").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(trash("files").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // Both show their original name; the record gives path and date back.
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  GList* infos = dravik_vfs_list_directory_sync(root.get(), nullptr, FALSE);
  ASSERT_EQ(g_list_length(infos), 2u);
  for (GList* lp = infos; lp; lp = lp->next)
    EXPECT_STREQ(static_cast<DravikVfsInfo*>(lp->data)->display_name, "my notes.txt");
  dravik_vfs_info_list_free(infos);
  kal::Ref<DravikVfsPath> item = kal::adopt(kal::test::vpath("trash:///0-my%20notes.txt$1"));
  gchar* original = nullptr;
  gchar* date = nullptr;
  ASSERT_TRUE(_dravik_vfs_io_trash_get_trash_info(item.get(), &original, &date, nullptr));
  EXPECT_EQ(std::string(original), w("my notes.txt"));
  EXPECT_EQ(std::string(date).size(), 19u);
  g_free(original);
  g_free(date);

  // Where the trashed file really is; the trash's own root has no file.
  kal::Error error;
  kal::GChars local(dravik_vfs_path_dup_local_name(item.get(), error.out()));
  EXPECT_STREQ(local.get(), trash("files/my notes.txt$1").c_str()) << error.message();
  EXPECT_EQ(kal::GChars(dravik_vfs_path_dup_local_name(root.get(), error.out())), nullptr);
  EXPECT_TRUE(error);
  kal::Ref<DravikVfsPath> plain = kal::adopt(kal::test::vpath(w("my notes.txt").c_str()));
  EXPECT_STREQ(kal::GChars(dravik_vfs_path_dup_local_name(plain.get(), nullptr)).get(), w("my notes.txt").c_str());
}

// A crash between the two steps of trashing must never leave a trashed
// file without its original location: the record and its folder entry are
// on the disk before the file moves.
TEST_F(Trash, TheRecordIsOnDiskBeforeTheFileMoves) {
  put(w("a.txt"), "x");
  std::vector<std::pair<std::string, bool>> flushed;
  {
    FsyncWatch watch(w("a.txt"));
    JobRecorder recorder = trash_files({w("a.txt")});
    EXPECT_EQ(recorder.count("error"), 0) << recorder.dump();
    flushed = watch.flushed();
  }
  ASSERT_FALSE(exists(w("a.txt")));
  std::string record = real_path(trash("info/a.txt.trashinfo"));
  std::string folder = real_path(trash("info"));
  auto position = [&](const std::string& name) {
    for (size_t i = 0; i < flushed.size(); ++i)
      if (flushed[i].first == name) return i;
    return flushed.size();
  };
  // One sync of the whole file system (with the record on it) does both.
  size_t whole_at = position("syncfs:" + folder);
  if (whole_at < flushed.size()) {
    EXPECT_TRUE(flushed[whole_at].second) << "the file moved before its record was synced";
    return;
  }
  size_t record_at = position(record);
  size_t folder_at = position(folder);
  ASSERT_LT(record_at, flushed.size()) << "the record was not flushed";
  ASSERT_LT(folder_at, flushed.size()) << "the info folder was not flushed";
  EXPECT_TRUE(flushed[record_at].second) << "the file moved before its record was flushed";
  EXPECT_TRUE(flushed[folder_at].second) << "the file moved before the info folder was flushed";
  EXPECT_LT(record_at, folder_at);
}

TEST_F(Trash, AnIdTakenInFilesIsNeverReusedNorRemoved) {
  // An entry in "files" without a record, as another program may leave.
  put(trash("files/a.txt"), "older item");
  put(w("a.txt"), "new");
  JobRecorder recorder = trash_files({w("a.txt")});
  EXPECT_EQ(recorder.new_files(), "trash:///0-a.txt$1");
  EXPECT_EQ(slurp(trash("files/a.txt")), "older item");
  EXPECT_EQ(slurp(trash("files/a.txt$1")), "new");
  EXPECT_FALSE(exists(trash("info/a.txt.trashinfo")));
}

TEST_F(Trash, AFailedMoveIntoTheTrashRemovesOnlyItsRecord) {
  put(trash("files/keep"), "older");
  kal::Ref<DravikVfsPath> missing = kal::adopt(kal::test::vpath(w("gone")));
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  kal::Ref<DravikVfsPath> target = kal::adopt(dravik_vfs_path_relative(root.get(), "gone"));
  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_trash_move_file(missing.get(), target.get(), nullptr, error.out()));
  EXPECT_FALSE(exists(trash("info/gone.trashinfo")));
  EXPECT_EQ(slurp(trash("files/keep")), "older");
}

TEST_F(Trash, RestoreRoundTripAndRefusals) {
  put(w("dir/file"), "data");
  trash_files({w("dir")});
  EXPECT_FALSE(exists(w("dir")));
  JobRecorder restored = restore("trash:///0-dir");
  EXPECT_EQ(restored.count("error"), 0) << restored.dump();
  EXPECT_EQ(slurp(w("dir/file")), "data");
  EXPECT_FALSE(exists(trash("files/dir")));
  EXPECT_FALSE(exists(trash("info/dir.trashinfo")));

  // A restore onto an existing file leaves the item in the trash; the
  // fallback copy asks, and "no" keeps both.
  put(w("f"), "trashed");
  trash_files({w("f")});
  put(w("f"), "new");
  JobRecorder refused = restore("trash:///0-f", {DRAVIK_VFS_JOB_RESPONSE_NO});
  EXPECT_EQ(refused.count("ask-replace"), 1) << refused.dump();
  EXPECT_EQ(slurp(w("f")), "new");
  EXPECT_EQ(slurp(trash("files/f")), "trashed");

  // Moving between trash paths is refused.
  kal::Ref<DravikVfsPath> a = kal::adopt(kal::test::vpath("trash:///0-f"));
  kal::Ref<DravikVfsPath> b = kal::adopt(kal::test::vpath("trash:///0-g"));
  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_trash_move_file(a.get(), b.get(), nullptr, error.out()));
  EXPECT_STREQ(error.message(), "Cannot move or copy files within the trash");
}

TEST_F(Trash, RecordsThatPointElsewhereAreNotRestored) {
  struct Record {
    const char* path_value;
    bool valid;
  };
  const Record records[] = {
      {"/plain/name", true},
      {"relative/name", true},  // below the home folder
      {"/a/../../etc/x", false},
      {"../outside", false},
      {"/a/./b", false},
      {"/a%2Fb", false},  // escaped slash
      {"/a\\Tb", false},   // an escape the key-file reader refuses
  };
  int n = 0;
  for (const auto& r : records) {
    SCOPED_TRACE(r.path_value);
    std::string id = "r" + std::to_string(n++);
    put(trash("files/" + id), "x");
    put(trash("info/" + id + ".trashinfo"),
        std::string("[Trash Info]\nPath=") + r.path_value + "\nDeletionDate=2020-01-02T03:04:05\n");
    kal::Ref<DravikVfsPath> item = kal::adopt(kal::test::vpath("trash:///0-" + id));
    gchar* original = nullptr;
    kal::Error error;
    EXPECT_EQ(_dravik_vfs_io_trash_get_trash_info(item.get(), &original, nullptr, error.out()), r.valid);
    // A refused record fails with its error and gives no place to go.
    EXPECT_EQ(bool(error), !r.valid);
    EXPECT_EQ(original != nullptr, r.valid);
    if (r.valid && std::string(r.path_value)[0] != '/') {
      EXPECT_EQ(std::string(original), home() + "/relative/name");
    }
    g_free(original);
  }
}

// The same refusal wherever the record is read: the metadata, the date,
// and the name the item shows (it keeps its trash name).
TEST_F(Trash, ARecordTheKeyFileReaderRefusesIsNoAnswer) {
  struct Record {
    const char* name;
    const char* text;
    gint metadata;
  } records[] = {
      {"bad-path", "Path=/home/a\\Tb\nDeletionDate=2020-01-02T03:04:05\n", DRAVIK_VFS_METADATA_TRASH_ORIGINAL_PATH},
      {"bad-date", "Path=/home/ab\nDeletionDate=2020\\T01\n", DRAVIK_VFS_METADATA_TRASH_DELETION_DATE},
  };
  for (const Record& r : records) {
    SCOPED_TRACE(r.name);
    put(trash(std::string("files/") + r.name), "x");
    put(trash(std::string("info/") + r.name + ".trashinfo"), std::string("[Trash Info]\n") + r.text);
    kal::Ref<DravikVfsPath> item = kal::adopt(kal::test::vpath(std::string("trash:///0-") + r.name));
    gchar* original = nullptr;
    gchar* date = nullptr;
    kal::Error error;
    EXPECT_FALSE(_dravik_vfs_io_trash_get_trash_info(item.get(), &original, &date, error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_KEY_FILE_ERROR, G_KEY_FILE_ERROR_INVALID_VALUE)) << error.message();
    EXPECT_EQ(original, nullptr);
    EXPECT_EQ(date, nullptr);
    kal::Error metadata_error;
    EXPECT_EQ(_dravik_vfs_io_trash_get_metadata(item.get(), r.metadata, metadata_error.out()), nullptr);
    EXPECT_TRUE(metadata_error);
  }
  kal::Ref<DravikVfsPath> item = kal::adopt(kal::test::vpath("trash:///0-bad-path"));
  DravikVfsInfo* info = _dravik_vfs_io_trash_get_info(item.get(), nullptr, FALSE);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->display_name, "0-bad-path");
  dravik_vfs_info_unref(info);
}

TEST_F(Trash, TrashPathsThatDoNotParse) {
  for (const char* uri : {"trash:///abc", "trash:///0-", "trash:///-x", "trash:///0-..", "trash:///0-x/../../y"}) {
    SCOPED_TRACE(uri);
    kal::Ref<DravikVfsPath> p = kal::adopt(kal::test::vpath(uri));
    if (!p) continue;  // refused even earlier
    kal::Error error;
    EXPECT_FALSE(_dravik_vfs_io_trash_path_parse(p.get(), nullptr, nullptr, nullptr, error.out()));
    EXPECT_NE(std::string(error.message()).find("does not refer to a valid resource in the trash"),
              std::string::npos);
  }
  kal::Ref<DravikVfsPath> deep = kal::adopt(kal::test::vpath("trash:///0-x$1/sub/leaf"));
  guint id = 9;
  gchar* file_id = nullptr;
  gchar* relative = nullptr;
  ASSERT_TRUE(_dravik_vfs_io_trash_path_parse(deep.get(), &id, &file_id, &relative, nullptr));
  EXPECT_EQ(id, 0u);
  EXPECT_STREQ(file_id, "x$1");
  EXPECT_STREQ(relative, "sub/leaf");
  g_free(file_id);
  g_free(relative);
}

TEST_F(Trash, RootInformationTellsEmptyOrFull) {
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  DravikVfsInfo* info = _dravik_vfs_io_trash_get_info(root.get(), nullptr, FALSE);
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->custom_icon, "gnome-fs-trash-empty");
  EXPECT_EQ(info->size, 0u);
  EXPECT_STREQ(info->display_name, "Trash");
  EXPECT_EQ(info->type, DRAVIK_VFS_FILE_TYPE_DIRECTORY);
  dravik_vfs_info_unref(info);

  put(w("x"), "x");
  trash_files({w("x")});
  _dravik_vfs_io_trash_rescan();
  info = _dravik_vfs_io_trash_get_info(root.get(), nullptr, FALSE);
  EXPECT_STREQ(info->custom_icon, "gnome-fs-trash-full");
  EXPECT_EQ(info->size, 4096u);
  dravik_vfs_info_unref(info);

  // Emptying deletes every item with its record.
  put(w("tree/a/b"), "b");
  trash_files({w("tree")});
  GList* items = _dravik_vfs_io_trash_listdir(root.get(), FALSE, nullptr, nullptr);
  EXPECT_EQ(g_list_length(items), 2u);
  JobRecorder recorder;
  recorder.run(dravik_vfs_unlink_files(items));
  dravik_vfs_path_list_free(items);
  EXPECT_EQ(recorder.count("error"), 0);
  EXPECT_EQ(recorder.count("ask"), 0) << recorder.dump();
  EXPECT_FALSE(exists(trash("files/tree")));
  EXPECT_FALSE(exists(trash("files/x")));
  EXPECT_FALSE(exists(trash("info/x.trashinfo")));
  EXPECT_FALSE(exists(trash("info/tree.trashinfo")));
}

TEST_F(Trash, CrossDeviceTrashingCopiesIntoTheTrash) {
  struct stat here, there;
  ASSERT_EQ(stat(root().c_str(), &here), 0);
  if (stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) GTEST_SKIP();
  gchar* shm = g_strdup("/dev/shm/kal-trash-XXXXXX");
  ASSERT_NE(g_mkdtemp(shm), nullptr);
  std::string dir = shm;
  g_free(shm);
  put(dir + "/t/inner", "inner");
  JobRecorder recorder = trash_files({dir + "/t"});
  EXPECT_EQ(recorder.count("error"), 0) << recorder.dump();
  EXPECT_FALSE(exists(dir + "/t"));
  EXPECT_EQ(slurp(trash("files/t/inner")), "inner");
  EXPECT_TRUE(exists(trash("info/t.trashinfo")));
  kal::test::remove_tree(dir);
}

// What this layer trashes, trash-cli lists and restores; what trash-put
// trashed, this layer lists and restores.
TEST_F(Trash, WorksWithTrashCli) {
  KAL_REQUIRE_PROGRAM("trash-list");
  KAL_REQUIRE_PROGRAM("trash-put");
  KAL_REQUIRE_PROGRAM("trash-restore");
  put(w("ours.txt"), "ours");
  trash_files({w("ours.txt")});
  std::vector<std::string> env = {"HOME=" + home(), "XDG_DATA_HOME=" + path("home/.local/share")};
  // Other file systems of the machine may have trashes of their own.
  std::string list = kal::test::trash_list_below(root(), env);
  // "YYYY-MM-DD HH:MM:SS /path"
  std::string suffix = " " + w("ours.txt") + "\n";
  ASSERT_EQ(list.size(), suffix.size() + 19) << list;
  EXPECT_EQ(list.substr(19), suffix) << list;
  EXPECT_TRUE(is_date(list.substr(0, 19) + "\n", false)) << list;
  auto restore_cli = kal::test::run_command({"sh", "-c", "cd \"$1\" && echo 0 | trash-restore \"$2\"", "sh", dir_,
                                             w("ours.txt")},
                                            env);
  EXPECT_EQ(slurp(w("ours.txt")), "ours") << restore_cli.out << restore_cli.err;
  EXPECT_FALSE(exists(trash("info/ours.txt.trashinfo")));

  put(w("theirs file.txt"), "theirs");
  auto put_cli = kal::test::run_command({"trash-put", w("theirs file.txt")}, env);
  ASSERT_EQ(put_cli.status, 0) << put_cli.err;
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  GList* infos = dravik_vfs_list_directory_sync(root.get(), nullptr, FALSE);
  ASSERT_EQ(g_list_length(infos), 1u);
  DravikVfsInfo* info = static_cast<DravikVfsInfo*>(infos->data);
  EXPECT_STREQ(info->display_name, "theirs file.txt");
  gchar* uri = dravik_vfs_path_dup_uri(info->path);
  std::string item = uri;
  g_free(uri);
  dravik_vfs_info_list_free(infos);
  JobRecorder restored = restore(item);
  EXPECT_EQ(restored.count("error"), 0) << restored.dump();
  EXPECT_EQ(slurp(w("theirs file.txt")), "theirs");
  EXPECT_FALSE(exists(trash("files/theirs file.txt")));
}

TEST_F(Trash, ProbeListsAndEmpties) {
  std::string probe = kal::test::probe_program();
  put(w("p q"), "x");
  auto t = kal::test::run_command({probe, "trash", w("p q")});
  EXPECT_EQ(t.status, 0) << t.out << t.err;
  EXPECT_NE(t.out.find("new-files\ttrash:///0-p%20q\n"), std::string::npos) << t.out;
  EXPECT_NE(t.out.find("finished\n"), std::string::npos);
  auto l = kal::test::run_command({probe, "trash-list"});
  EXPECT_NE(l.out.find("trash:///0-p%20q\t" + w("p q") + "\t"), std::string::npos) << l.out;
  auto e = kal::test::run_command({probe, "empty-trash"});
  EXPECT_EQ(e.status, 0) << e.out;
  EXPECT_FALSE(exists(trash("files/p q")));
  auto r = kal::test::run_command({probe, "restore", "trash:///0-p%20q"});
  EXPECT_EQ(r.status, 1) << r.out;
}

TEST_F(Trash, ThePollNoticesChangesMadeByOthers) {
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  DravikVfsMonitor* monitor = dravik_vfs_monitor_get_default();
  struct Seen {
    int changed = 0;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  } seen;
  DravikVfsMonitorHandle* handle = dravik_vfs_monitor_add_file(
      monitor, root.get(),
      [](DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event, DravikVfsPath*, DravikVfsPath*,
         gpointer data) {
        auto* s = static_cast<Seen*>(data);
        if (event == DRAVIK_VFS_MONITOR_EVENT_CHANGED) s->changed++;
        g_main_loop_quit(s->loop);
      },
      &seen);
  // The first look at the trash starts the poll.
  DravikVfsInfo* info = _dravik_vfs_io_trash_get_info(root.get(), nullptr, FALSE);
  dravik_vfs_info_unref(info);
  // Something else trashes a file, a second later so the folder's time moves.
  g_usleep(1100000);
  put(trash("files/other"), "x");
  guint timeout = g_timeout_add_seconds(7, [](gpointer l) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(l));
    return FALSE;
  }, seen.loop);
  while (seen.changed == 0) {
    g_main_loop_run(seen.loop);
    if (seen.changed == 0) break;
  }
  EXPECT_GE(seen.changed, 1);
  if (seen.changed) g_source_remove(timeout);
  info = _dravik_vfs_io_trash_get_info(root.get(), nullptr, FALSE);
  EXPECT_STREQ(info->custom_icon, "gnome-fs-trash-full");
  dravik_vfs_info_unref(info);
  dravik_vfs_monitor_remove(monitor, handle);
  g_object_unref(monitor);
  g_main_loop_unref(seen.loop);
}

}  // namespace

using kal::test::names_in;

// Many files go in with one sync of their records per batch, never one
// per file, and each record is on disk before its file moves.
TEST_F(Trash, ManyFilesGoInWithOneSyncPerBatch) {
  const int n = 2500;
  for (int i = 0; i < n; ++i) put(w("many/f" + std::to_string(i)), "x");
  std::vector<std::pair<std::string, bool>> flushed;
  {
    FsyncWatch watch(w("many/f" + std::to_string(n - 1)));
    GList* sources = nullptr;
    GList* targets = nullptr;
    kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
    for (int i = 0; i < n; ++i) {
      std::string name = "f" + std::to_string(i);
      sources = g_list_append(sources, kal::test::vpath(w("many/" + name)));
      targets = g_list_append(targets, dravik_vfs_path_relative(root.get(), name.c_str()));
    }
    JobRecorder recorder;
    recorder.run(dravik_vfs_move_files(sources, targets, nullptr));
    dravik_vfs_path_list_free(sources);
    dravik_vfs_path_list_free(targets);
    EXPECT_EQ(recorder.count("error"), 0) << recorder.dump();
    flushed = watch.flushed();
  }
  EXPECT_EQ(names_in(w("many")).size(), 0u);
  EXPECT_EQ(names_in(trash("files")).size(), size_t(n));
  EXPECT_EQ(names_in(trash("info")).size(), size_t(n));
  ASSERT_FALSE(flushed.empty());
  EXPECT_LE(flushed.size(), size_t(n / 1024 + 1)) << "more than one sync per batch";
  // The last file was still in its place at the first sync.
  EXPECT_TRUE(flushed.front().second);
}

// A cancelled trash stops between batches: each file is either still in its
// place or in the trash with its record, and the job says how many went.
TEST_F(Trash, ACancelledTrashLeavesEveryFileInOnePlaceAndSaysHowMany) {
  const int n = 2500;
  for (int i = 0; i < n; ++i) put(w("c/f" + std::to_string(i)), std::to_string(i));
  GList* sources = nullptr;
  GList* targets = nullptr;
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  for (int i = 0; i < n; ++i) {
    std::string name = "f" + std::to_string(i);
    sources = g_list_append(sources, kal::test::vpath(w("c/" + name)));
    targets = g_list_append(targets, dravik_vfs_path_relative(root.get(), name.c_str()));
  }
  cancel_armed = true;
  DravikVfsJob* job = DRAVIK_VFS_JOB(g_object_ref(dravik_vfs_move_files(sources, targets, nullptr)));
  cancel_at_sync = job;
  JobRecorder recorder;
  recorder.run(job);
  cancel_armed = false;
  cancel_at_sync = nullptr;
  dravik_vfs_path_list_free(sources);
  dravik_vfs_path_list_free(targets);

  EXPECT_TRUE(recorder.cancelled());
  EXPECT_EQ(recorder.count("error"), 0) << recorder.dump();
  EXPECT_EQ(recorder.count("new-files"), 0);
  std::set<std::string> trashed = names_in(trash("files"));
  std::set<std::string> left = names_in(w("c"));
  // The batch under way when the cancel came was finished, nothing after.
  EXPECT_EQ(trashed.size(), 1024u);
  EXPECT_EQ(trashed.size() + left.size(), size_t(n));
  EXPECT_EQ(names_in(trash("info")).size(), trashed.size());
  for (const std::string& name : trashed) {
    EXPECT_FALSE(exists(w("c/" + name))) << name;
    EXPECT_EQ(slurp(trash("files/" + name)), name.substr(1)) << name;
  }
  kal::GChars summary(dravik_vfs_job_dup_summary(job));
  ASSERT_TRUE(summary);
  EXPECT_STREQ(summary.get(),
               "Cancelled: 1024 of 2500 items were moved into the trash; the others were left where they were.");
  g_object_unref(job);
}

// Names of up to 255 bytes go in under a shortened id whose record name
// fits the folder, whole characters and the extension kept; the record
// keeps the whole original path, so listing and restore give the name back.
TEST_F(Trash, LongNamesGoInUnderAShortenedIdAndComeBackWhole) {
  struct Case {
    const char* what;
    std::string name;
  } cases[] = {
      {"ascii", std::string(251, 'n') + ".txt"},
      {"two-byte characters", std::string("x") + [] {
         std::string e;
         for (int i = 0; i < 125; ++i) e += "\xc3\xa9";
         return e;
       }() + ".odt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.name.size(), 255u);
    put(w(c.name), "first");
    JobRecorder first = trash_files({w(c.name)});
    EXPECT_EQ(first.count("error"), 0) << first.dump();
    put(w(c.name), "second");
    JobRecorder second = trash_files({w(c.name)});
    EXPECT_EQ(second.count("error"), 0) << second.dump();
    EXPECT_FALSE(exists(w(c.name)));

    std::set<std::string> records = names_in(trash("info"));
    ASSERT_EQ(records.size(), 2u);
    for (const std::string& record : records) {
      EXPECT_LE(record.size(), 255u);
      ASSERT_TRUE(g_str_has_suffix(record.c_str(), ".trashinfo")) << record;
      std::string id = record.substr(0, record.size() - strlen(".trashinfo"));
      EXPECT_TRUE(g_utf8_validate(id.c_str(), -1, nullptr)) << id;
      EXPECT_NE(id.find(c.name.substr(c.name.size() - 4)), std::string::npos) << "extension lost: " << id;
      kal::Ref<DravikVfsPath> item = kal::adopt(_dravik_vfs_io_trash_path_new(0, id.c_str(), nullptr));
      gchar* original = nullptr;
      ASSERT_TRUE(_dravik_vfs_io_trash_get_trash_info(item.get(), &original, nullptr, nullptr));
      EXPECT_EQ(std::string(original), w(c.name));
      g_free(original);
    }
    kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
    GList* infos = dravik_vfs_list_directory_sync(root.get(), nullptr, FALSE);
    ASSERT_EQ(g_list_length(infos), 2u);
    std::string item;
    for (GList* lp = infos; lp; lp = lp->next) {
      auto* info = static_cast<DravikVfsInfo*>(lp->data);
      EXPECT_EQ(std::string(info->display_name), c.name);
      kal::GChars uri(dravik_vfs_path_dup_uri(info->path));
      item = uri.get();
    }
    dravik_vfs_info_list_free(infos);
    JobRecorder restored = restore(item);
    EXPECT_EQ(restored.count("error"), 0) << restored.dump();
    EXPECT_TRUE(exists(w(c.name)));
    kal::test::remove_tree(trash(""));
    unlink(w(c.name).c_str());
  }
}

// A record left without its file (a trasher killed between the two steps)
// is not listed, gives its name back to the next trashing once nobody holds
// it, and goes with Empty Trash; one that a live trasher holds stays.
TEST_F(Trash, RecordsWithoutTheirFileAreLeftovers) {
  put(trash("files/kept"), "k");
  put(trash("info/kept.trashinfo"), "[Trash Info]\nPath=" + w("kept") + "\nDeletionDate=2020-01-01T00:00:00\n");
  for (const char* name : {"old", "fresh", "held"})
    put(trash(std::string("info/") + name + ".trashinfo"),
        "[Trash Info]\nPath=" + w(name) + "\nDeletionDate=2020-01-01T00:00:00\n");
  struct timeval long_ago[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimes(trash("info/old.trashinfo").c_str(), long_ago), 0);
  ASSERT_EQ(utimes(trash("info/held.trashinfo").c_str(), long_ago), 0);
  // Another trasher at work on "held".
  kal::Fd held(open(trash("info/held.trashinfo").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(flock(held.get(), LOCK_EX), 0);

  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_trash());
  GList* infos = dravik_vfs_list_directory_sync(root.get(), nullptr, FALSE);
  ASSERT_EQ(g_list_length(infos), 1u);
  EXPECT_STREQ(static_cast<DravikVfsInfo*>(infos->data)->display_name, "kept");
  dravik_vfs_info_list_free(infos);

  struct Case {
    const char* name;
    const char* id;
  } cases[] = {
      {"old", "old"},        // a leftover: its name is taken again
      {"fresh", "fresh$1"},  // too young to tell from a trasher that locks nothing
      {"held", "held$1"},    // somebody is at it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    put(w(c.name), c.name);
    JobRecorder recorder = trash_files({w(c.name)});
    EXPECT_EQ(recorder.new_files(), std::string("trash:///0-") + c.id) << recorder.dump();
  }

  // Empty Trash takes the items and every leftover that nobody holds.
  JobRecorder emptied;
  GList* trash_root = g_list_append(nullptr, dravik_vfs_path_ref(root.get()));
  emptied.run(dravik_vfs_unlink_files(trash_root));
  dravik_vfs_path_list_free(trash_root);
  EXPECT_EQ(emptied.count("error") + emptied.count("ask"), 0) << emptied.dump();
  EXPECT_EQ(names_in(trash("files")), std::set<std::string>{});
  EXPECT_EQ(names_in(trash("info")), std::set<std::string>{"held.trashinfo"});
  held.reset();

  KAL_REQUIRE_PROGRAM("trash-list");
  // trash-cli sees the same: nothing of ours is listed any more.
  ASSERT_EQ(unlink(trash("info/held.trashinfo").c_str()), 0);
  put(trash("info/gone.trashinfo"), "[Trash Info]\nPath=" + w("gone") + "\nDeletionDate=2020-01-01T00:00:00\n");
  JobRecorder again;
  trash_root = g_list_append(nullptr, dravik_vfs_path_ref(root.get()));
  again.run(dravik_vfs_unlink_files(trash_root));
  dravik_vfs_path_list_free(trash_root);
  std::vector<std::string> env = {"HOME=" + home(), "XDG_DATA_HOME=" + path("home/.local/share")};
  EXPECT_EQ(kal::test::trash_list_below(HomeTest::root(), env), "");
}

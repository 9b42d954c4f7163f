// The local copy engine, moves, links, the I/O operations and the scan.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/kal-io.h"
#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/io/dravik-vfs-io-ops-private.h"
#include "vfs/io/dravik-vfs-io-scandir-private.h"
#include "vfs/io/dravik-vfs-xfer-private.h"
#include "widgets/ruk-md5.h"

namespace {

using kal::test::exists;
using kal::test::put;
using kal::test::slurp;

// Runs the copy, move, rename, remove and scan functions on real files in the fixture's folder,
// then checks both the error they report and what is left on disk. The helpers turn short names
// into path objects, so a test sets files up by string and hands the same names to the functions
// under test. The last two tests deal with partial copies: one kills a copier running in a process
// of its own, the other plays a live copier by holding a lock. They choose between unnamed files
// and named partial copies, a setting the in-process test must put back when it ends.
class Xfer : public kal::test::VfsJobTest {
 protected:
  // A name that starts with a slash is used as it stands, and any other is placed under the
  // fixture's folder. In calls like p("a").get() the temporary Ref lasts until the whole call has
  // returned, so the raw pointer stays valid that long.
  kal::Ref<DravikVfsPath> p(const std::string& relative) {
    return kal::adopt(kal::test::vpath(relative[0] == '/' ? relative : w(relative)));
  }
  // With the same path as source and target, the copier has to choose a free name, which comes
  // back through made. The name is copied into a string before the reference is dropped. A failed
  // copy gives an empty string, so the caller's comparison fails too.
  std::string copy_onto_itself(const std::string& name) {
    DravikVfsPath* made = nullptr;
    kal::Error error;
    EXPECT_TRUE(_dravik_vfs_io_local_copy_file(p(name).get(), p(name).get(), &made, nullptr, nullptr, error.out()))
        << error.message();
    if (!made) return "";
    std::string result = dravik_vfs_path_get_name(made);
    dravik_vfs_path_unref(made);
    return result;
  }
};

TEST_F(Xfer, DuplicateNames) {
  put(w("N"), "n");
  // Copies from earlier rounds stay in the folder, so each round has to find the next free name:
  // three in words, then numbers from 4 on.
  for (const char* expected : {"copy of N", "another copy of N", "third copy of N", "4th copy of N", "5th copy of N"})
    EXPECT_EQ(copy_onto_itself("N"), expected);
  // A copy of a copy keeps the base name.
  EXPECT_EQ(copy_onto_itself("another copy of N"), "6th copy of N");
  // There is no plain "my notes.txt" here. The prefix is taken off to find the base name, and as
  // "copy of" is already used by the source itself, "another copy of" comes next.
  put(w("copy of my notes.txt"), "m");
  EXPECT_EQ(copy_onto_itself("copy of my notes.txt"), "another copy of my notes.txt");
  EXPECT_EQ(slurp(w("another copy of my notes.txt")), "m");

  // A folder copied onto itself gets a new folder; onto another folder it
  // merges.
  put(w("f/x"), "x");
  EXPECT_EQ(copy_onto_itself("f"), "copy of f");
  mkdir(w("g").c_str(), 0755);
  kal::Error error;
  EXPECT_TRUE(_dravik_vfs_io_local_copy_file(p("f").get(), p("g").get(), nullptr, nullptr, nullptr, error.out()));
}

TEST_F(Xfer, CopyNeverOverwritesAndKeepsTimes) {
  put(w("src"), "new");
  put(w("other"), "other");
  // The target is a link to an existing file, so a copier that opened it for writing in the usual
  // way would truncate "other".
  ASSERT_EQ(symlink(w("other").c_str(), w("dst").c_str()), 0);
  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_local_xfer_copy(p("src").get(), p("dst").get(), nullptr, nullptr, TRUE, error.out()));
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST));
  EXPECT_EQ(std::string(error.message()), "The file \"" + w("dst") + "\" already exists");
  EXPECT_EQ(slurp(w("other")), "other");  // the link at the target was not followed

  // The access time comes first and the modification time second. They differ, so swapping them
  // would show up below. Reading the source may move its own access time, so the copier has to use
  // the value from before it read the data.
  struct timespec times[2] = {{1000000000, 0}, {1100000000, 0}};
  utimensat(AT_FDCWD, w("src").c_str(), times, 0);
  ASSERT_TRUE(_dravik_vfs_io_local_xfer_copy(p("src").get(), p("copy").get(), nullptr, nullptr, FALSE, nullptr));
  struct stat st;
  ASSERT_EQ(stat(w("copy").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtime, 1100000000);
  EXPECT_EQ(st.st_atime, 1000000000);
  EXPECT_EQ(slurp(w("copy")), "new");
}

TEST_F(Xfer, StoppedCopyLeavesNothing) {
  // The file must be large enough for progress to be reported at least twice, because the callback
  // stops the copy on its second call.
  put(w("big"), std::string(20 * 1024 * 1024, 'q'));
  int calls = 0;
  // The plus sign turns the lambda into a plain function pointer, which cannot capture, so the
  // counter travels through data. The first call makes it 1, and 1 < 2 lets the copy go on; the
  // second makes it 2 and returns FALSE, which stops it.
  auto stop = +[](guint64, gpointer data) -> gboolean { return ++*static_cast<int*>(data) < 2; };
  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_local_xfer_copy(p("big").get(), p("copy").get(), stop, &calls, FALSE, error.out()));
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INTR));
  EXPECT_FALSE(exists(w("copy")));
}

TEST_F(Xfer, SpecialFilesAndUnreadableSources) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::string sock = w("sock");
  // The comparison is strict because strcpy also writes the closing zero byte. A longer path ends
  // the test here instead of running past the array.
  ASSERT_LT(sock.size(), sizeof(addr.sun_path));
  strcpy(addr.sun_path, sock.c_str());
  // Binding is what creates the socket file under that name.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_local_xfer_copy(p("sock").get(), p("copy").get(), nullptr, nullptr, FALSE, error.out()));
  EXPECT_STREQ(error.message(), "Special files cannot be copied");
  close(fd);

  // Unlike a socket, a fifo can be copied, by making a new one. Opening it to read its contents
  // would block, as nobody writes to it.
  ASSERT_EQ(mkfifo(w("fifo").c_str(), 0640), 0);
  EXPECT_TRUE(_dravik_vfs_io_local_xfer_copy(p("fifo").get(), p("fifo2").get(), nullptr, nullptr, FALSE, nullptr));
  struct stat st;
  ASSERT_EQ(lstat(w("fifo2").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A file of another user's is readable and writable by the copier.
  if (kal::test::running_as_root()) {
    // Only root can give a file away, hence the check above. The source has mode 0444, yet its
    // copy must have both owner bits of 0600 set.
    put(w("theirs"), "t", 0444);
    kal::test::give_to_unprivileged(w("theirs"));
    ASSERT_TRUE(_dravik_vfs_io_local_xfer_copy(p("theirs").get(), p("mine").get(), nullptr, nullptr, FALSE, nullptr));
    EXPECT_EQ(stat(w("mine").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0600, 0600u);
  }
}

TEST_F(Xfer, MovesRefuseExistingTargets) {
  put(w("a"), "a");
  put(w("b"), "b");
  // A test for existence that follows links would report nothing at this name. The move has to
  // look at the link itself in order to refuse it.
  ASSERT_EQ(symlink("nowhere", w("dangling").c_str()), 0);
  for (const char* target : {"b", "dangling"}) {
    SCOPED_TRACE(target);
    kal::Error error;
    EXPECT_FALSE(_dravik_vfs_io_local_move_file(p("a").get(), p(target).get(), error.out()));
    EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST));
  }
  EXPECT_EQ(slurp(w("a")), "a");
  EXPECT_EQ(slurp(w("b")), "b");

  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_ops_move_file(p("a").get(), p("b").get(), nullptr, error.out()));
  // Searching backwards from position 0 and expecting 0 is a test for a prefix. The reason that
  // follows the colon is left open.
  EXPECT_EQ(std::string(error.message()).rfind("Failed to move \"" + w("a") + "\" to \"" + w("b") + "\": ", 0), 0u)
      << error.message();

  kal::Ref<DravikVfsPath> trash = kal::adopt(kal::test::vpath("trash:///0-a"));
  kal::Error link_error;
  EXPECT_FALSE(_dravik_vfs_io_ops_link_file(p("a").get(), trash.get(), nullptr, link_error.out()));
  EXPECT_NE(std::string(link_error.message()).find("Failed to link"), std::string::npos);
  EXPECT_NE(std::string(link_error.message()).find("Operation not supported"), std::string::npos);

  // The same missing file is removed twice: with the flag its absence counts as success, without
  // it as an error.
  EXPECT_TRUE(_dravik_vfs_io_ops_remove(p("gone").get(), DRAVIK_VFS_IO_OPS_IGNORE_ENOENT, nullptr));
  kal::Error remove_error;
  EXPECT_FALSE(_dravik_vfs_io_ops_remove(p("gone").get(), DRAVIK_VFS_IO_OPS_NONE, remove_error.out()));
  // This message holds the bare file name, while the one for a failed move holds both full paths.
  EXPECT_EQ(std::string(remove_error.message()).rfind("Failed to remove \"gone\": ", 0), 0u);
}

TEST_F(Xfer, RenameOfAnInfo) {
  put(w("old.txt"), "text");
  DravikVfsInfo* info = dravik_vfs_info_new_for_path(p("old.txt").get(), nullptr);
  ASSERT_NE(info, nullptr);
  // The rename updates info in place, name and flags alike, so the next rename starts from the
  // file's new name.
  ASSERT_TRUE(_dravik_vfs_io_local_rename(info, ".hidden", nullptr));
  EXPECT_STREQ(info->display_name, ".hidden");
  EXPECT_TRUE(info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN);
  EXPECT_EQ(slurp(w(".hidden")), "text");
  // The new name has no leading dot, so the hidden flag must be cleared as well as set.
  ASSERT_TRUE(_dravik_vfs_io_local_rename(info, "x", nullptr));
  EXPECT_FALSE(info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN);
  put(w("taken"), "t");
  kal::Error error;
  EXPECT_FALSE(_dravik_vfs_io_local_rename(info, "taken", error.out()));
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST));
  EXPECT_EQ(slurp(w("taken")), "t");
  dravik_vfs_info_unref(info);
}

TEST_F(Xfer, RenamingADesktopEntryChangesItsName) {
  put(w("app.desktop"), "[Desktop Entry]\nType=Application\nName=Old\nExec=true\n");
  DravikVfsInfo* info = dravik_vfs_info_new_for_path(p("app.desktop").get(), nullptr);
  ASSERT_NE(info, nullptr);
  // For a desktop entry the new name goes into the Name key of the file, and the file keeps its
  // name on disk.
  ASSERT_TRUE(_dravik_vfs_io_local_rename(info, "New Name", nullptr));
  EXPECT_STREQ(info->display_name, "New Name");
  EXPECT_TRUE(exists(w("app.desktop")));
  EXPECT_NE(slurp(w("app.desktop")).find("Name=New Name"), std::string::npos) << slurp(w("app.desktop"));
  dravik_vfs_info_unref(info);

  // This has the contents of a desktop entry as well, but here it is the file itself that is
  // renamed.
  put(w(".directory"), "[Desktop Entry]\nName=Dir\n");
  info = dravik_vfs_info_new_for_path(p(".directory").get(), nullptr);
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(_dravik_vfs_io_local_rename(info, "renamed", nullptr));
  EXPECT_TRUE(exists(w("renamed")));
  dravik_vfs_info_unref(info);
}

TEST_F(Xfer, RecursiveScanOrderIndexFileAndCancel) {
  put(w("s/a/b/c"), "c");
  put(w("s/d"), "d");
  // A prepared index file must not decide what a job sees.
  put(w("s/this-directory-raw-index"), "ghost\n");
  kal::Error error;
  GList* list = _dravik_vfs_io_scandir(p("s").get(), nullptr, DRAVIK_VFS_IO_SCANDIR_RECURSIVE, error.out());
  std::vector<std::string> names;
  for (GList* lp = list; lp; lp = lp->next) {
    gchar* s = dravik_vfs_path_dup_string(static_cast<DravikVfsPath*>(lp->data));
    names.push_back(std::string(s).substr(w("s/").size()));
    g_free(s);
  }
  dravik_vfs_path_list_free(list);
  // Gives the position of a name, or names.size() when it is absent. Being less than the size
  // therefore means found, and being equal means not found.
  auto at = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
  // The five are a, a/b, a/b/c, d and the index file itself; s, the folder scanned, is not in the
  // list.
  ASSERT_EQ(names.size(), 5u);
  // Contents come before their folder, so a caller that deletes in list order finds each folder
  // already emptied.
  EXPECT_LT(at("a/b/c"), at("a/b"));
  EXPECT_LT(at("a/b"), at("a"));
  EXPECT_LT(at("d"), (long)names.size());
  EXPECT_EQ(at("ghost"), (long)names.size());

  gboolean cancelled = TRUE;
  kal::Error cancel_error;
  // An empty GList is NULL too, so it is the error that tells a cancelled scan from one that found
  // nothing.
  EXPECT_EQ(_dravik_vfs_io_scandir(p("s").get(), &cancelled, DRAVIK_VFS_IO_SCANDIR_RECURSIVE, cancel_error.out()),
            nullptr);
  EXPECT_TRUE(g_error_matches(cancel_error.get(), G_FILE_ERROR, G_FILE_ERROR_INTR));
}

TEST_F(Xfer, MovesAndRemovalsDropStaleThumbnails) {
  // The thumbnail's name is the MD5 sum of the file's URI, so it depends on the path alone and can
  // still be worked out after the file has been moved or removed.
  auto thumbnail = [&](const std::string& file) {
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    gchar* md5 = ruk_str_get_md5_str(uri);
    std::string name = home() + "/.thumbnails/normal/" + md5 + ".png";
    g_free(md5);
    g_free(uri);
    return name;
  };
  put(w("a.png"), "png");
  put(thumbnail(w("a.png")), "thumb");
  ASSERT_TRUE(_dravik_vfs_io_ops_move_file(p("a.png").get(), p("b.png").get(), nullptr, nullptr));
  EXPECT_FALSE(exists(thumbnail(w("a.png"))));
  put(thumbnail(w("b.png")), "thumb");
  ASSERT_TRUE(_dravik_vfs_io_ops_remove(p("b.png").get(), DRAVIK_VFS_IO_OPS_NONE, nullptr));
  EXPECT_FALSE(exists(thumbnail(w("b.png"))));
}

}  // namespace

namespace {

// Whether process PID has a file open in FOLDER (its copy under way).
bool writes_into(GPid pid, const std::string& folder) {
  std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  GDir* dir = g_dir_open(fds.c_str(), 0, nullptr);
  if (dir == nullptr) return false;
  bool found = false;
  while (const gchar* fd = g_dir_read_name(dir)) {
    // The link of an unnamed file also reads as a path inside its folder, so this finds both kinds
    // of copy. It is null when the descriptor was closed in the meantime.
    gchar* target = g_file_read_link((fds + "/" + fd).c_str(), nullptr);
    if (target != nullptr && g_str_has_prefix(target, (folder + "/").c_str())) found = true;
    g_free(target);
  }
  g_dir_close(dir);
  return found;
}

// Hidden files count, while "." and ".." are skipped by GLib. A folder that cannot be opened gives
// -1, which keeps it apart from an empty one.
int entries_in(const std::string& folder) {
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (dir == nullptr) return -1;
  int entries = 0;
  while (g_dir_read_name(dir) != nullptr) ++entries;
  g_dir_close(dir);
  return entries;
}

// A copy killed halfway (kill -9 of the copier) leaves nothing under the
// file's name: at most a partial copy that says what it is, which the next
// copy of the file into that folder removes.
TEST_F(Xfer, AKilledCopyLeavesNoFileUnderItsNameAndTheNextCopyCleansUp) {
  std::string probe = kal::test::probe_program();
  // Unnamed files where the file system has them, and the named partial
  // copy that file systems without them get.
  for (const char* way : {"", "--named-partials"}) {
    SCOPED_TRACE(*way ? way : "unnamed");
    // 2 GiB of holes: big enough to take a while to copy, cheap to make.
    {
      kal::Fd big(open(w("big").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
      // The shift is done in off_t because 2 << 30 does not fit in a 32-bit int.
      ASSERT_EQ(ftruncate(big.get(), off_t(2) << 30), 0);
    }
    kal::remove_tree(w("to"));
    g_mkdir_with_parents(w("to").c_str(), 0755);
    // argv holds bare pointers into these strings, so they need names of their own to outlive the
    // spawn call.
    std::string big_arg = w("big"), to_arg = w("to");
    std::vector<gchar*> argv = {const_cast<gchar*>(probe.c_str()), const_cast<gchar*>("copy")};
    if (*way) argv.push_back(const_cast<gchar*>(way));
    argv.insert(argv.end(), {const_cast<gchar*>(big_arg.c_str()), const_cast<gchar*>(to_arg.c_str()), nullptr});
    GPid pid;
    // Without DO_NOT_REAP_CHILD GLib would collect the child itself, and waitpid below could not
    // tell how it ended.
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr,
                              GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr,
                              &pid, nullptr));
    // Polls every 200 microseconds for up to 20 seconds, to catch the copy soon after it opens its
    // target. If the copy has ended by itself before the kill, the WIFSIGNALED check reports it.
    for (gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
         !writes_into(pid, w("to")) && g_get_monotonic_time() < end;)
      g_usleep(200);
    g_usleep(20000);  // some of the data written
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    g_spawn_close_pid(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the copy ended before it could be killed";
    EXPECT_FALSE(exists(w("to/big"))) << "a part of the file under its name";
    // A named partial copy stays behind, and says what it is.
    if (*way) {
      EXPECT_EQ(entries_in(w("to")), 1) << "no partial copy: the way under test was not taken";
    }
    EXPECT_LE(entries_in(w("to")), 1);

    std::vector<std::string> again_argv = {probe, "copy"};
    if (*way) again_argv.push_back(way);
    // The short text makes the second copy quick, and its contents cannot be mistaken for the
    // holes of the first.
    put(w("big"), "whole");
    again_argv.insert(again_argv.end(), {w("big"), w("to")});
    auto again = kal::test::run_command(again_argv);
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_EQ(slurp(w("to/big")), "whole");
    EXPECT_EQ(entries_in(w("to")), 1) << "a partial copy was left";
  }
}

// Only a partial copy nobody writes any more goes: one that a live copier
// holds stays, and the copy is made beside it all the same.
TEST_F(Xfer, APartialCopyInUseIsLeftAlone) {
  struct Case {
    const char* what;
    bool held;
  } cases[] = {{"left by a dead copier", false}, {"held by a live copier", true}};
  // Where unnamed files can be made no partial copy is ever written: try
  // the file systems that cannot.
  _dravik_vfs_io_local_xfer_set_unnamed_files(FALSE);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    put(w("s/n.txt"), "data");
    // The partial copy's name is a dot, the target's name and a fixed ending, so n.txt gives
    // .n.txt.kalmora-partial.
    put(w("d/.n.txt.kalmora-partial"), "half");
    kal::Fd holder;
    if (c.held) {
      holder.reset(open(w("d/.n.txt.kalmora-partial").c_str(), O_RDONLY | O_CLOEXEC));
      // A flock lock belongs to the open file, not to the process, so this descriptor shuts out
      // the copier even though both run in one process. It is released when holder closes at the
      // end of the round.
      ASSERT_EQ(flock(holder.get(), LOCK_EX), 0);
    }
    kal::Error error;
    EXPECT_TRUE(_dravik_vfs_io_local_copy_file(p("s/n.txt").get(), p("d/n.txt").get(), nullptr, nullptr, nullptr,
                                               error.out()))
        << error.message();
    EXPECT_EQ(slurp(w("d/n.txt")), "data");
    EXPECT_EQ(exists(w("d/.n.txt.kalmora-partial")), c.held);
    // Nothing else is left beside the copy.
    EXPECT_EQ(entries_in(w("d")), c.held ? 2 : 1);
    // The next round needs an empty place for n.txt, since a copy does not overwrite.
    kal::test::remove_tree(w("d"));
  }
  // The setting is not tied to any object and would otherwise carry over into later tests of this
  // program.
  _dravik_vfs_io_local_xfer_set_unnamed_files(TRUE);
}

}  // namespace

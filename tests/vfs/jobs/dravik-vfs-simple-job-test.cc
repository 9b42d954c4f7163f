// The simple job bodies: change mode and group, create, link, make
// folders, delete.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

using kal::test::exists;
using kal::test::JobRecorder;
using kal::test::put;
using kal::test::slurp;

// Fixture for jobs that move no data: a test builds a small tree below its work folder, runs a job
// through JobRecorder, then checks the recorded signals and the disk.
class SimpleJob : public kal::test::VfsJobTest {
 protected:
  // Uses lstat, so a link reports its own mode and not its target's. The mask 07777 drops the file
  // type and keeps the permission bits plus setuid, setgid and sticky.
  mode_t mode_of(const std::string& name) {
    struct stat st;
    EXPECT_EQ(lstat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }
  // A mask selects the bits to change and the mode supplies their new values, with one pair for
  // folders and one for files. For a file at 04700, mask 0777 and mode 0644 give 04000 | 0644 =
  // 04644.
  JobRecorder chmod_job(const std::string& name, guint dir_mask, guint dir_mode, guint file_mask, guint file_mode,
                        bool recursive) {
    kal::Ref<DravikVfsPath> p = kal::adopt(kal::test::vpath(name));
    JobRecorder r;
    r.run(dravik_vfs_change_mode(p.get(), (DravikVfsFileMode)dir_mask, (DravikVfsFileMode)dir_mode,
                                 (DravikVfsFileMode)file_mask, (DravikVfsFileMode)file_mode, recursive, nullptr));
    return r;
  }
};

TEST_F(SimpleJob, RecursiveChangeModeStaysInsideTheTree) {
  put(w("t/f"), "f", 0600);
  put(w("t/s/g"), "g", 04700);
  chmod(w("t/s").c_str(), 0700);
  put(w("outside"), "o", 0600);
  ASSERT_EQ(symlink(w("outside").c_str(), w("t/link").c_str()), 0);

  JobRecorder r = chmod_job(w("t"), 0777, 0755, 0777, 0644, true);
  EXPECT_EQ(r.count("ask"), 0) << r.dump();
  EXPECT_EQ(mode_of(w("t")), 0755u);
  EXPECT_EQ(mode_of(w("t/s")), 0755u);
  EXPECT_EQ(mode_of(w("t/f")), 0644u);
  EXPECT_EQ(mode_of(w("t/s/g")), 04644u);  // bits outside the mask stay
  EXPECT_EQ(mode_of(w("outside")), 0600u);  // the link inside is not followed

  // A mask of 0 changes nothing; a top item that is a link is followed.
  chmod_job(w("t"), 0, 0, 0, 0, true);
  EXPECT_EQ(mode_of(w("t/f")), 0644u);
  // The link leads to a regular file, so the file pair applies: the result is 0640, not the folder
  // mode 0700.
  chmod_job(w("t/link"), 0777, 0700, 0777, 0640, false);
  EXPECT_EQ(mode_of(w("outside")), 0640u);

  // A trash path is refused when the job is created: the starter returns null and fills the error,
  // so there is nothing to run.
  kal::Ref<DravikVfsPath> trash = kal::adopt(kal::test::vpath("trash:///0-x"));
  kal::Error error;
  EXPECT_EQ(dravik_vfs_change_mode(trash.get(), (DravikVfsFileMode)0, (DravikVfsFileMode)0, (DravikVfsFileMode)0,
                                   (DravikVfsFileMode)0, FALSE, error.out()),
            nullptr);
  EXPECT_STREQ(error.message(), "Operation not supported");
}

TEST_F(SimpleJob, ChangeGroupKeepsTheOwner) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "needs another group";
  put(w("g/x"), "x");
  kal::test::give_to_unprivileged(w("g"));
  gid_t gid = 0;
  kal::Ref<DravikVfsPath> p = kal::adopt(kal::test::vpath(w("g")));
  JobRecorder r;
  r.run(dravik_vfs_change_group(p.get(), gid, TRUE, nullptr));
  EXPECT_EQ(r.count("ask"), 0) << r.dump();
  struct stat st;
  ASSERT_EQ(stat(w("g/x").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, gid);
  EXPECT_EQ(st.st_uid, kal::test::unprivileged_uid());

  // As the unprivileged user a failure names the group.
  std::string probe = kal::test::probe_program();
  // The user still owns x, but an owner without privileges may only change a file's group to one
  // he belongs to, so group 1 is refused with EPERM.
  auto result = kal::test::run_command_unprivileged({probe, "chgrp", "--answer=yes", "1", w("g/x")});
  EXPECT_NE(result.out.find("ask\tFailed to change file group of \"x\": Operation not permitted"), std::string::npos)
      << result.out;
}

TEST_F(SimpleJob, CreateAsksOncePerExistingFile) {
  put(w("b"), "old");
  put(w("c"), "old");
  JobRecorder r({DRAVIK_VFS_JOB_RESPONSE_NO_ALL});
  GList* paths = kal::test::vlist({w("a"), w("b"), w("c")});
  r.run(dravik_vfs_create_files(paths, nullptr));
  dravik_vfs_path_list_free(paths);
  ASSERT_EQ(r.count("ask"), 1) << r.dump();
  EXPECT_EQ(r.first("ask")->text, "The file \"b\" already exists.\n\nDo you want to overwrite it?");
  EXPECT_TRUE(exists(w("a")));
  EXPECT_EQ(slurp(w("b")), "old");
  EXPECT_EQ(slurp(w("c")), "old");
  // Files that were kept are reported too, so the list holds all three paths in the order given.
  EXPECT_EQ(r.new_files(), w("a") + "\n" + w("b") + "\n" + w("c"));

  JobRecorder yes({DRAVIK_VFS_JOB_RESPONSE_YES});
  paths = kal::test::vlist({w("b")});
  yes.run(dravik_vfs_create_files(paths, nullptr));
  dravik_vfs_path_list_free(paths);
  EXPECT_EQ(slurp(w("b")), "");
}

TEST_F(SimpleJob, LinkOntoItselfMakesLinkToAndNeverReplacesItsSource) {
  put(w("N"), "n");
  // The links stay in place between rounds, so each round finds the earlier names taken and moves
  // on to the next one.
  for (const char* expected : {"link to N", "another link to N", "third link to N", "4th link to N"}) {
    JobRecorder r;
    GList* s = kal::test::vlist({w("N")});
    GList* t = kal::test::vlist({w("N")});
    r.run(dravik_vfs_link_files(s, t, nullptr));
    dravik_vfs_path_list_free(s);
    dravik_vfs_path_list_free(t);
    EXPECT_EQ(r.new_files(), w(expected));
    gchar* target = g_file_read_link(w(expected).c_str(), nullptr);
    EXPECT_EQ(std::string(target ? target : ""), w("N"));
    g_free(target);
  }

  // Linking onto the source under another name, answered "yes": refused.
  ASSERT_EQ(symlink(w("").c_str(), w("alias").c_str()), 0);
  JobRecorder r({DRAVIK_VFS_JOB_RESPONSE_YES});
  GList* s = kal::test::vlist({w("N")});
  GList* t = kal::test::vlist({w("alias/N")});
  r.run(dravik_vfs_link_files(s, t, nullptr));
  dravik_vfs_path_list_free(s);
  dravik_vfs_path_list_free(t);
  EXPECT_EQ(r.count("ask"), 1) << r.dump();
  EXPECT_EQ(r.count("error"), 1);
  EXPECT_EQ(slurp(w("N")), "n");

  kal::test::LogCapture log;
  // Sources and targets are matched by position, so lists of length 2 and 3 are a caller error: a
  // critical is logged, no job is made, and the lists still have to be freed here.
  GList* two = kal::test::vlist({w("a"), w("b")});
  GList* three = kal::test::vlist({w("a"), w("b"), w("c")});
  EXPECT_EQ(dravik_vfs_link_files(two, three, nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL,
                      "assertion 'g_list_length (source_path_list) == g_list_length (target_path_list)' failed"));
  dravik_vfs_path_list_free(two);
  dravik_vfs_path_list_free(three);
}

TEST_F(SimpleJob, MakeFoldersStopsAtTheFirstFailure) {
  // Makes the second of the three folders fail, with one done before it and three still to come.
  mkdir(w("two").c_str(), 0755);
  JobRecorder r;
  GList* paths = kal::test::vlist({w("one"), w("two"), w("three")});
  r.run(dravik_vfs_make_directories(paths, nullptr));
  dravik_vfs_path_list_free(paths);
  EXPECT_TRUE(exists(w("one")));
  EXPECT_FALSE(exists(w("three")));
  ASSERT_EQ(r.count("error"), 1);
  EXPECT_EQ(r.first("error")->text, "Failed to create directory \"" + w("two") + "\": File exists");
  // The folder one was made, yet the failed job announces no new files.
  EXPECT_EQ(r.count("new-files"), 0);
}

TEST_F(SimpleJob, DeleteRemovesTreesDeepestFirst) {
  put(w("d/a/b/c"), "c");
  put(w("d/x"), "x");
  ASSERT_EQ(symlink(w("keep").c_str(), w("d/link").c_str()), 0);
  put(w("keep/file"), "keep");
  JobRecorder r;
  // vanished does not exist. Deleting it counts as done, so it raises neither a question nor an
  // error.
  GList* paths = kal::test::vlist({w("d"), w("vanished")});
  r.run(dravik_vfs_unlink_files(paths));
  dravik_vfs_path_list_free(paths);
  EXPECT_EQ(r.count("ask"), 0) << r.dump();
  EXPECT_EQ(r.count("error"), 0);
  EXPECT_FALSE(exists(w("d")));
  EXPECT_EQ(slurp(w("keep/file")), "keep");  // the link went, not its target
  EXPECT_EQ(r.count("new-files"), 0);
}

TEST_F(SimpleJob, DeleteAsksToSkipWhatCannotBeRemoved) {
  put(w("p/locked/inner"), "i");
  kal::test::give_to_unprivileged(w("p"));
  std::string probe = kal::test::probe_program();
  chmod(w("p/locked").c_str(), 0555);
  // Yes skips the item and lets the job go on, which is how the question about locked follows the
  // one about inner. Removing an entry needs write permission on the folder holding it, and 0555
  // denies that.
  auto result = kal::test::run_command_unprivileged({probe, "delete", "--answer=yes", "--answer=yes", w("p")});
  chmod(w("p/locked").c_str(), 0755);
  // The file cannot go, so neither can its folders: each is asked about.
  EXPECT_NE(result.out.find("ask\tFailed to remove \"inner\": Permission denied"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("ask\tFailed to remove \"locked\""), std::string::npos) << result.out;
  EXPECT_EQ(slurp(w("p/locked/inner")), "i");
}

TEST_F(SimpleJob, ListingHandsOverRecords) {
  put(w("l/a"), "a");
  put(w("l/b"), "b");
  kal::Ref<DravikVfsPath> folder = kal::adopt(kal::test::vpath(w("l")));
  JobRecorder r;
  r.run(dravik_vfs_list_directory(folder.get()));
  // One signal carrying two records: the text is their count, and a second batch would add another
  // element.
  EXPECT_EQ(r.texts("infos-ready"), std::vector<std::string>{"2"});

  kal::Ref<DravikVfsPath> missing = kal::adopt(kal::test::vpath(w("none")));
  JobRecorder m;
  m.run(dravik_vfs_list_directory(missing.get()));
  EXPECT_EQ(m.count("error"), 1);
  EXPECT_EQ(m.count("infos-ready"), 0);
}

}  // namespace

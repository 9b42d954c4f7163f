// Deep count: sizes and counts, links followed or not, loops, trash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

using kal::test::JobRecorder;
using kal::test::put;

// Runs deep counts to their end and compares the recorded totals, errors and number of status
// reports with trees built for the purpose. Sizes of folders and links depend on the file system,
// so the expected totals are partly measured with size_of instead of written down. The case of a
// closed folder runs in a separate unprivileged process, because root can read a folder whatever
// its mode.
class DeepCount : public kal::test::VfsJobTest {
 protected:
  JobRecorder count(const std::string& name, bool follow) {
    kal::Ref<DravikVfsPath> p = kal::adopt(kal::test::vpath(name));
    JobRecorder recorder;
    recorder.run(dravik_vfs_deep_count(
        p.get(), follow ? DRAVIK_VFS_DEEP_COUNT_FLAGS_FOLLOW_SYMLINKS : DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE, nullptr));
    return recorder;
  }
  // By default this gives the size of a link itself, not of what it points to.
  guint64 size_of(const std::string& name, bool follow = false) {
    struct stat st;
    EXPECT_EQ(follow ? stat(name.c_str(), &st) : lstat(name.c_str(), &st), 0);
    return st.st_size;
  }
};

TEST_F(DeepCount, Counts) {
  put(w("file"), "12345");
  mkdir(w("empty").c_str(), 0755);
  put(w("tree/sub/a"), "aa");
  put(w("tree/sub/b"), "bbb");
  mkdir(w("withlink").c_str(), 0755);
  ASSERT_EQ(symlink(w("tree/sub").c_str(), w("withlink/tosub").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", w("withlink/dangling").c_str()), 0);

  struct Case {
    const char* name;
    std::string path;
    bool follow;
    // The folder counted adds nothing for itself, but each subfolder adds its own size: tree gives
    // the size of sub plus 2 + 3 bytes. A link to a folder that is not followed counts as a file
    // with the size of that folder, and a dangling link counts with its own size.
    guint64 size;
    guint files, folders, unreadable;
  } cases[] = {
      {"regular file", w("file"), false, 5, 1, 0, 0},
      {"empty folder", w("empty"), false, 0, 0, 0, 0},
      {"folder with a subfolder of two files", w("tree"), false, size_of(w("tree/sub")) + 5, 2, 1, 0},
      {"link to a folder, not followed", w("withlink"), false,
       size_of(w("tree/sub")) + size_of(w("withlink/dangling")), 2, 0, 0},
      {"link to a folder, followed", w("withlink"), true,
       size_of(w("tree/sub")) + 5 + size_of(w("withlink/dangling")), 3, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    JobRecorder r = count(c.path, c.follow);
    EXPECT_EQ(r.count("error"), 0) << r.dump();
    EXPECT_EQ(r.size, c.size);
    EXPECT_EQ(r.files, c.files);
    EXPECT_EQ(r.folders, c.folders);
    EXPECT_EQ(r.unreadable, c.unreadable);
    EXPECT_EQ(r.events().back().signal, "finished");
  }
}

TEST_F(DeepCount, LinkLoopsEndAtOnce) {
  put(w("loop/a/file"), "x");
  // From loop/a this leads back to loop, as does the absolute link below, so one loop is reached
  // through two different link texts.
  ASSERT_EQ(symlink("..", w("loop/a/up").c_str()), 0);
  ASSERT_EQ(symlink(w("loop").c_str(), w("loop/a/top").c_str()), 0);
  JobRecorder r = count(w("loop"), true);
  EXPECT_EQ(r.count("error"), 0);
  // "a" is a folder; "file" plus the two links back up (counted, never
  // entered) are files.
  EXPECT_EQ(r.folders, 1u);
  EXPECT_EQ(r.files, 3u);
  EXPECT_EQ(r.unreadable, 0u);
}

TEST_F(DeepCount, UnreadableSubfolderAndMissingTop) {
  put(w("t/closed/x"), "x");
  put(w("t/open/y"), "y");
  kal::test::give_to_unprivileged(w("t"));
  // Mode 0 keeps even the owner from listing the folder, so x inside it is not counted.
  chmod(w("t/closed").c_str(), 0);
  std::string probe = kal::test::probe_program();
  auto result = kal::test::run_command_unprivileged({probe, "count", w("t")});
  // The mode is put back before the checks, so the folder can be entered again whatever they find.
  chmod(w("t/closed").c_str(), 0755);
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  // One readable folder, one unreadable, one file.
  EXPECT_NE(result.out.find("\t1\t1\t1\nfinished"), std::string::npos) << result.out;

  JobRecorder missing = count(w("nothing-here"), false);
  // This has to be an ASSERT, as the next line dereferences the first error. A missing top is an
  // error of the job, not one more unreadable folder.
  ASSERT_EQ(missing.count("error"), 1);
  EXPECT_EQ(missing.first("error")->code, G_FILE_ERROR_NOENT);
  EXPECT_EQ(missing.status_reports, 0);
}

TEST_F(DeepCount, LargeTreeReportsSparingly) {
  for (int d = 0; d < 10; ++d)
    for (int f = 0; f < 300; ++f) put(w("big/d" + std::to_string(d) + "/f" + std::to_string(f)), "");
  JobRecorder r = count(w("big"), false);
  EXPECT_EQ(r.files, 3000u);
  EXPECT_EQ(r.folders, 10u);
  // The first entry always reports; then at most every 250 ms.
  EXPECT_GE(r.status_reports, 2);
  // A report for each of the 3010 entries would break this bound at once. Six reports 250 ms apart
  // leave room for a count of about a second.
  EXPECT_LE(r.status_reports, 6);
}

TEST_F(DeepCount, TheTrashCountsAsOneFolderWithItsItems) {
  // Two items lie at the top of the trash, the file x and the folder d with y inside, so x and y
  // make up the two files.
  put(path("home/.local/share/Trash/files/x"), "12");
  put(path("home/.local/share/Trash/files/d/y"), "345");
  JobRecorder r = count("trash:///", false);
  EXPECT_EQ(r.count("error"), 0) << r.dump();
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(r.folders, 1u);  // the trash itself; "d" is an item, counted inside
}

}  // namespace

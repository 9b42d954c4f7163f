// Transfers: which questions are asked, what each answer does, and that no
// source is ever lost.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "vfs/jobs/dravik-vfs-transfer-job.h"

namespace {

using kal::test::exists;
using kal::test::JobRecorder;
using kal::test::put;
using kal::test::slurp;

constexpr auto YES = DRAVIK_VFS_JOB_RESPONSE_YES;
constexpr auto YES_ALL = DRAVIK_VFS_JOB_RESPONSE_YES_ALL;
constexpr auto NO = DRAVIK_VFS_JOB_RESPONSE_NO;
constexpr auto NO_ALL = DRAVIK_VFS_JOB_RESPONSE_NO_ALL;
constexpr auto CANCEL = DRAVIK_VFS_JOB_RESPONSE_CANCEL;

// Fixture for copy and move jobs. transfer builds the path lists and runs the job into a recorder,
// and questions reduces the recording to the prompts and errors that the tests compare.
class TransferJob : public kal::test::VfsJobTest {
 protected:
  // Runs also when a test stops at a failed ASSERT, so the folder on the second file system goes
  // as long as shm_ was set first. It is outside the work folder and has to be removed separately.
  void TearDown() override {
    if (!shm_.empty()) kal::test::remove_tree(shm_);
    kal::test::VfsJobTest::TearDown();
  }

  // Runs a copy or move of the pairs (relative names below the work folder,
  // or absolute ones) and returns what the job did.
  void transfer(bool move, std::vector<std::pair<std::string, std::string>> pairs,
                std::vector<DravikVfsJobResponse> answers, JobRecorder& recorder) {
    GList* sources = nullptr;
    GList* targets = nullptr;
    for (auto& [s, t] : pairs) {
      sources = g_list_append(sources, kal::test::vpath(s[0] == '/' ? s : w(s)));
      targets = g_list_append(targets, kal::test::vpath(t[0] == '/' ? t : w(t)));
    }
    recorder = JobRecorder(answers);
    kal::Error error;
    DravikVfsJob* job = move ? dravik_vfs_move_files(sources, targets, error.out())
                             : dravik_vfs_copy_files(sources, targets, error.out());
    // The lists are freed before the job runs, so the job has to keep its own references to the
    // paths or copies of them.
    dravik_vfs_path_list_free(sources);
    dravik_vfs_path_list_free(targets);
    // A fatal assertion only works in a function returning void, which is why the recorder is an
    // out parameter. On failure it returns from here alone, and the caller goes on with an empty
    // recorder.
    ASSERT_NE(job, nullptr) << error.message();
    recorder.run(job);
  }

  // Keeps the order of the signals, since some rows expect ask-replace to come before ask. Others
  // such as new-files are dropped.
  std::vector<std::string> questions(const JobRecorder& r) {
    std::vector<std::string> out;
    for (const auto& e : r.events())
      if (e.signal == "ask" || e.signal == "ask-replace" || e.signal == "error") out.push_back(e.signal);
    return out;
  }

  std::string shm_;
};

// One row of the table. setup fills an empty work folder, the job runs over pairs with the answers
// used in order, and the prompts and errors must equal questions exactly, so an empty list means
// none may come. check then looks at the disk.
struct Case {
  const char* name;
  bool move;
  std::function<void(TransferJob*)> setup;
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<DravikVfsJobResponse> answers;
  std::vector<std::string> questions;  // "ask", "ask-replace", "error" in order
  std::function<void(TransferJob*, const JobRecorder&)> check;
};

TEST_F(TransferJob, Table) {
  auto file = [](TransferJob* t, const char* name, const char* text) { put(t->w(name), text); };
  const std::vector<Case> cases = {
      {"copy file", false, [&](TransferJob* t) { file(t, "a", "A"); }, {{"a", "b"}}, {}, {},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("b")), "A");
         EXPECT_EQ(slurp(t->w("a")), "A");
         EXPECT_EQ(r.new_files(), t->w("b"));
       }},
      {"copy folder tree", false,
       [&](TransferJob* t) {
         file(t, "tree/x", "X");
         file(t, "tree/sub/y", "Y");
         chmod(t->w("tree/sub").c_str(), 0750);
       },
       {{"tree", "copy"}}, {}, {},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("copy/x")), "X");
         EXPECT_EQ(slurp(t->w("copy/sub/y")), "Y");
         struct stat st;
         ASSERT_EQ(stat(t->w("copy/sub").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0750u);
         EXPECT_TRUE(exists(t->w("tree/sub/y")));
         // The top item alone is announced, not x or sub/y.
         EXPECT_EQ(r.new_files(), t->w("copy"));
       }},
      {"copy symlink and dangling symlink", false,
       [&](TransferJob* t) {
         file(t, "a", "A");
         ASSERT_EQ(symlink("a", t->w("l").c_str()), 0);
         ASSERT_EQ(symlink("nowhere", t->w("d").c_str()), 0);
         mkdir(t->w("out").c_str(), 0755);
       },
       {{"l", "out/l"}, {"d", "out/d"}}, {}, {},
       [](TransferJob* t, const JobRecorder&) {
         // The link text must arrive unchanged. From out, "a" no longer resolves, and "nowhere"
         // did not before, so a job that followed the links could not give these results.
         gchar* l = g_file_read_link(t->w("out/l").c_str(), nullptr);
         gchar* d = g_file_read_link(t->w("out/d").c_str(), nullptr);
         EXPECT_STREQ(l, "a");
         EXPECT_STREQ(d, "nowhere");
         g_free(l);
         g_free(d);
       }},
      {"copy file onto itself makes a duplicate", false, [&](TransferJob* t) { file(t, "n.txt", "N"); },
       {{"n.txt", "n.txt"}}, {}, {},
       [](TransferJob* t, const JobRecorder& r) {
         // A copy onto its own path picks a free name, so no question about an existing target
         // comes up.
         EXPECT_EQ(slurp(t->w("copy of n.txt")), "N");
         EXPECT_EQ(r.new_files(), t->w("copy of n.txt"));
       }},
      {"move to its own path does nothing", true, [&](TransferJob* t) { file(t, "a", "A"); }, {{"a", "a"}}, {}, {},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("a")), "A");
         EXPECT_EQ(r.count("new-files"), 0);
       }},
      {"move file by rename", true, [&](TransferJob* t) { file(t, "a", "A"); }, {{"a", "b"}}, {}, {},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_FALSE(exists(t->w("a")));
         EXPECT_EQ(slurp(t->w("b")), "A");
         EXPECT_EQ(r.new_files(), t->w("b"));
       }},
      {"existing target, yes replaces", true,
       [&](TransferJob* t) {
         file(t, "a", "A");
         file(t, "b", "B");
       },
       {{"a", "b"}}, {YES}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_FALSE(exists(t->w("a")));
         EXPECT_EQ(slurp(t->w("b")), "A");
       }},
      {"existing target, no keeps both", true,
       [&](TransferJob* t) {
         file(t, "a", "A");
         file(t, "b", "B");
       },
       {{"a", "b"}}, {NO}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_EQ(slurp(t->w("a")), "A");
         EXPECT_EQ(slurp(t->w("b")), "B");
       }},
      {"existing targets, yes to all asks once", false,
       [&](TransferJob* t) {
         // Each file holds its own name, so the contents tell where it came from: d/1 reading
         // "s/1" was replaced.
         for (auto n : {"s/1", "s/2", "d/1", "d/2"}) file(t, n, n);
       },
       {{"s/1", "d/1"}, {"s/2", "d/2"}}, {YES_ALL}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_EQ(slurp(t->w("d/1")), "s/1");
         EXPECT_EQ(slurp(t->w("d/2")), "s/2");
       }},
      {"existing targets, no to all asks once", true,
       [&](TransferJob* t) {
         for (auto n : {"s/1", "s/2", "d/1", "d/2"}) file(t, n, n);
       },
       {{"s/1", "d/1"}, {"s/2", "d/2"}}, {NO_ALL}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_EQ(slurp(t->w("d/1")), "d/1");
         EXPECT_EQ(slurp(t->w("s/2")), "s/2");
       }},
      {"existing target, cancel stops silently", true,
       [&](TransferJob* t) {
         file(t, "a", "A");
         file(t, "b", "B");
       },
       {{"a", "b"}}, {CANCEL}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("a")), "A");
         EXPECT_EQ(slurp(t->w("b")), "B");
         EXPECT_EQ(r.count("new-files"), 0);
         EXPECT_TRUE(r.cancelled());
       }},
      {"dangling symbolic link at the target is an existing target", true,
       [&](TransferJob* t) {
         file(t, "a", "A");
         // stat on b would report nothing there, because it follows the link. The job has to look
         // at the link itself, or the move would replace it unasked.
         ASSERT_EQ(symlink("nowhere", t->w("b").c_str()), 0);
       },
       {{"a", "b"}}, {NO}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_EQ(slurp(t->w("a")), "A");
         gchar* target = g_file_read_link(t->w("b").c_str(), nullptr);
         EXPECT_STREQ(target, "nowhere");
         g_free(target);
       }},
      {"same file by two paths is never replaced", true,
       [&](TransferJob* t) {
         file(t, "real/a", "only copy");
         // real/a and alias/a are the same directory entry. Removing the target to make room would
         // delete the source, so after the yes to replacing, a second question reports the same
         // file and the next yes skips it.
         ASSERT_EQ(symlink(t->w("real").c_str(), t->w("alias").c_str()), 0);
       },
       {{"real/a", "alias/a"}}, {YES, YES}, {"ask-replace", "ask"},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("real/a")), "only copy");
         ASSERT_NE(r.first("ask"), nullptr);
         EXPECT_NE(r.first("ask")->text.find("same file"), std::string::npos) << r.first("ask")->text;
       }},
      {"hard link of the source is never replaced", false,
       [&](TransferJob* t) {
         file(t, "x/a", "only data");
         mkdir(t->w("y").c_str(), 0755);
         // Two names for one inode: comparing paths would not notice it, and truncating y/a to
         // write the copy would empty x/a as well.
         ASSERT_EQ(link(t->w("x/a").c_str(), t->w("y/a").c_str()), 0);
       },
       {{"x/a", "y/a"}}, {YES, YES}, {"ask-replace", "ask"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_EQ(slurp(t->w("x/a")), "only data");
         EXPECT_EQ(slurp(t->w("y/a")), "only data");
       }},
      {"moving a folder onto itself by another name keeps every item", true,
       [&](TransferJob* t) {
         file(t, "real/m/f", "only copy");
         // An empty folder has nothing to ask about, so it would vanish unnoticed if the job
         // merged m into itself and then removed source folders that are empty.
         g_mkdir_with_parents(t->w("real/m/empty").c_str(), 0755);
         ASSERT_EQ(symlink(t->w("real").c_str(), t->w("alias").c_str()), 0);
       },
       {{"real/m", "alias/m"}}, {YES_ALL, YES_ALL}, {"ask"},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("real/m/f")), "only copy");
         EXPECT_TRUE(exists(t->w("real/m/empty")));
         ASSERT_NE(r.first("ask"), nullptr);
         EXPECT_NE(r.first("ask")->text.find("source folder itself"), std::string::npos) << r.first("ask")->text;
       }},
      {"copy a folder into itself is refused", false, [&](TransferJob* t) { file(t, "tree/sub/y", "Y"); },
       {{"tree", "tree/sub/tree"}}, {}, {"error"},
       [](TransferJob* t, const JobRecorder& r) {
         // Copying tree below tree/sub would keep finding its own output to copy. The job gives an
         // error instead of a choice to skip, and creates nothing.
         EXPECT_FALSE(exists(t->w("tree/sub/tree")));
         EXPECT_EQ(slurp(t->w("tree/sub/y")), "Y");
         EXPECT_NE(r.first("error")->text.find("into itself"), std::string::npos);
       }},
      {"move a folder into itself is refused", true, [&](TransferJob* t) { file(t, "tree/sub/y", "Y"); },
       {{"tree", "tree/sub/tree"}}, {}, {"error"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_FALSE(exists(t->w("tree/sub/tree")));
         EXPECT_EQ(slurp(t->w("tree/sub/y")), "Y");
       }},
      {"moving a folder onto a folder merges it", true,
       [&](TransferJob* t) {
         // Three kinds of items: new exists in the source alone, same on both sides, keep in the
         // target alone. The folders themselves raise no question; the one that comes is for same.
         file(t, "s/m/new", "N");
         file(t, "s/m/same", "S");
         file(t, "d/m/same", "old");
         file(t, "d/m/keep", "K");
       },
       {{"s/m", "d/m"}}, {YES}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder&) {
         EXPECT_EQ(slurp(t->w("d/m/new")), "N");
         EXPECT_EQ(slurp(t->w("d/m/same")), "S");
         EXPECT_EQ(slurp(t->w("d/m/keep")), "K");
         EXPECT_FALSE(exists(t->w("s/m")));
       }},
      {"a skipped item keeps its folder in a move", true,
       [&](TransferJob* t) {
         file(t, "s/m/a", "A");
         file(t, "s/m/b", "B");
         file(t, "d/m/b", "old");
       },
       {{"s/m", "d/m"}}, {NO}, {"ask-replace"},
       [](TransferJob* t, const JobRecorder& r) {
         EXPECT_EQ(slurp(t->w("d/m/a")), "A");
         EXPECT_EQ(slurp(t->w("d/m/b")), "old");
         EXPECT_FALSE(exists(t->w("s/m/a")));
         // b was declined, so s/m is not empty and has to stay. That is the expected outcome of a
         // skip and not an error.
         EXPECT_EQ(slurp(t->w("s/m/b")), "B");
         EXPECT_EQ(r.count("error"), 0);
       }},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows reuse names such as a and b, so leftovers of one row would show up as existing
    // targets in the next.
    kal::test::remove_tree(dir_);
    g_mkdir_with_parents(dir_.c_str(), 0755);
    c.setup(this);
    JobRecorder recorder;
    transfer(c.move, c.pairs, c.answers, recorder);
    EXPECT_EQ(questions(recorder), c.questions) << recorder.dump();
    c.check(this, recorder);
  }
}

TEST_F(TransferJob, RootPathsAreRefusedAtCreation) {
  kal::Ref<DravikVfsPath> root = kal::adopt(dravik_vfs_path_get_for_root());
  kal::Ref<DravikVfsPath> target = kal::adopt(kal::test::vpath(w("x")));
  // List nodes on the stack, with data, next and prev in that order; they are not freed, and the
  // paths stay owned by the Refs.
  GList sources = {root.get(), nullptr, nullptr};
  GList targets = {target.get(), nullptr, nullptr};
  kal::Error error;
  EXPECT_EQ(dravik_vfs_transfer_job_new(&sources, &targets, FALSE, error.out()), nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOSYS));
  EXPECT_STREQ(error.message(), "Operation not supported");
}

TEST_F(TransferJob, CrossDeviceMoveCopiesThenRemoves) {
  struct stat here, there;
  ASSERT_EQ(stat(dir_.c_str(), &here), 0);
  // Between two file systems rename fails with EXDEV, so the device numbers must differ or this
  // would test a plain rename. The result of stat is checked first because there is unset when it
  // fails.
  if (stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) GTEST_SKIP() << "no second file system";
  // g_mkdtemp writes the chosen name into its argument, so it needs a writable copy and not a
  // literal.
  gchar* shm = g_strdup("/dev/shm/kal-transfer-XXXXXX");
  ASSERT_NE(g_mkdtemp(shm), nullptr);
  shm_ = shm;
  g_free(shm);

  // 3145745 bytes: the odd length leaves a short last block for any even block size, and a lost
  // remainder would show in the comparison.
  std::string big(3 * 1024 * 1024 + 17, 'x');
  put(w("tree/big"), big);
  put(w("tree/sub/small"), "s");
  ASSERT_EQ(symlink("big", w("tree/link").c_str()), 0);
  struct stat before;
  ASSERT_EQ(stat(w("tree/big").c_str(), &before), 0);

  JobRecorder recorder;
  transfer(true, {{w("tree"), shm_ + "/tree"}}, {}, recorder);
  EXPECT_EQ(questions(recorder), std::vector<std::string>{}) << recorder.dump();
  EXPECT_FALSE(exists(w("tree")));
  EXPECT_EQ(slurp(shm_ + "/tree/big"), big);
  EXPECT_EQ(slurp(shm_ + "/tree/sub/small"), "s");
  gchar* link = g_file_read_link((shm_ + "/tree/link").c_str(), nullptr);
  EXPECT_STREQ(link, "big");
  g_free(link);
  struct stat after;
  ASSERT_EQ(stat((shm_ + "/tree/big").c_str(), &after), 0);
  // A newly written file gets the current time; the move has to carry the old one over, compared
  // here in whole seconds.
  EXPECT_EQ(after.st_mtime, before.st_mtime);
  EXPECT_EQ(recorder.new_files(), shm_ + "/tree");
  // Stops here on an empty list, as back() below needs at least one element. Progress may repeat a
  // value but must not fall or pass 100.
  ASSERT_FALSE(recorder.percents.empty());
  for (size_t i = 1; i < recorder.percents.size(); ++i) EXPECT_GE(recorder.percents[i], recorder.percents[i - 1]);
  EXPECT_LE(recorder.percents.back(), 100.0);
}

// A full file system: the error is reported once and nothing is lost or
// half-written. A folder's entries come in whatever order its file system
// keeps them, so a move may have finished some files before one fails: every
// file is then whole at its source or at its target, and a copy keeps every
// source.
TEST_F(TransferJob, FullFileSystemLeavesNoPartialTargetAndKeepsSources) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "needs a tmpfs mount";
  std::string small = path("small");
  g_mkdir_with_parents(small.c_str(), 0755);
  // 256k is 262144 bytes, a quarter of one big file, so the failure does not depend on how full
  // the machine's disk is.
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount tmpfs";

  // Neither megabyte fits, the small file does.
  const std::string big(1024 * 1024, 'b');
  const std::vector<std::pair<std::string, std::string>> files = {{"big", big}, {"tree/one", big}, {"tree/two", "2"}};
  for (bool move : {false, true}) {
    SCOPED_TRACE(move ? "move" : "copy");
    // Written again for each round. The second round moves, so it needs the sources in place when
    // it starts.
    for (const auto& [name, contents] : files) put(w(name), contents);
    JobRecorder recorder;
    transfer(move, {{"big", small + "/big"}, {"tree", small + "/tree"}}, {}, recorder);
    // No question for a full disk: one error at the end.
    EXPECT_EQ(recorder.count("ask"), 0) << recorder.dump();
    ASSERT_EQ(recorder.count("error"), 1) << recorder.dump();
    EXPECT_EQ(recorder.first("error")->code, G_FILE_ERROR_NOSPC);
    for (const auto& [name, contents] : files) {
      SCOPED_TRACE(name);
      const std::string source = w(name);
      const std::string target = small + "/" + name;
      EXPECT_TRUE(exists(source) || exists(target)) << "lost";
      if (exists(source)) {
        EXPECT_EQ(slurp(source), contents) << "source changed";
      }
      if (exists(target)) {
        EXPECT_EQ(slurp(target), contents) << "partial target";
      }
      if (!move) {
        EXPECT_TRUE(exists(source));
      }
    }
    // Clears what fitted, or the move would meet existing targets and ask about them. big leaves
    // nothing to clear because it does not fit.
    kal::test::remove_tree(small + "/tree");
  }
  umount(small.c_str());
}

// The file-size limit makes writes fail with EFBIG: a skip question, no
// partial target, the source kept. Run through the probe so that the limit
// applies to its process alone.
TEST_F(TransferJob, FileSizeLimitThroughTheProbe) {
  std::string probe = kal::test::probe_program();
  put(w("big"), std::string(512 * 1024, 'z'));
  // The move goes to another file system, so that it has to copy.
  gchar* shm = g_strdup("/dev/shm/kal-fsize-XXXXXX");
  ASSERT_NE(g_mkdtemp(shm), nullptr);
  shm_ = shm;
  g_free(shm);
  mkdir(w("out").c_str(), 0755);
  for (const char* op : {"copy", "move"}) {
    SCOPED_TRACE(op);
    std::string target = std::string(op) == "copy" ? w("out/big") : shm_ + "/big";
    // An ignored signal stays ignored across exec, so a write past the limit returns EFBIG instead
    // of killing the probe with SIGXFSZ. The argument after the script becomes $0, here the probe,
    // then $1 and $2 are source and target. The limit counts blocks of 512 or 1024 bytes depending
    // on the shell, so 32 or 64 KiB, both below the 512 KiB file.
    std::string script = "trap '' XFSZ; ulimit -f 64; exec \"$0\" " + std::string(op) + " --answer=yes \"$1\" \"$2\"";
    auto result = kal::test::run_command({"sh", "-c", script, probe, w("big"), target});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("ask\tFailed to copy"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Failed to write data to"), std::string::npos) << result.out;
    EXPECT_FALSE(exists(target));
    EXPECT_EQ(slurp(w("big")).size(), 512u * 1024);
  }
}

TEST_F(TransferJob, PermissionDeniedAsUnprivilegedUser) {
  std::string probe = kal::test::probe_program();
  put(w("mine/a"), "A");
  kal::test::give_to_unprivileged(w("mine"));
  mkdir(w("locked").c_str(), 0755);  // not writable for the unprivileged user
  // Without root the folder belongs to the test's own user, whom 0755 would let write, so the
  // write bits have to go.
  if (!kal::test::running_as_root()) chmod(w("locked").c_str(), 0555);

  auto copy = kal::test::run_command_unprivileged({probe, "copy", "--answer=yes", w("mine/a"), w("locked")});
  EXPECT_NE(copy.out.find("ask\tFailed to copy"), std::string::npos) << copy.out << copy.err;
  EXPECT_NE(copy.out.find("Permission denied"), std::string::npos) << copy.out;
  EXPECT_FALSE(exists(w("locked/a")));

  // A move out of a folder the user may not change: the copy is made, the
  // source cannot be removed, and it stays where it was.
  if (!kal::test::running_as_root()) return;
  put(w("theirs/b"), "B");
  kal::test::give_to_unprivileged(w("mine"));
  mkdir(w("mine/out").c_str(), 0755);
  // out was just made by root, so it has to be handed over before the user can write the copy
  // there.
  kal::test::give_to_unprivileged(w("mine/out"));
  auto move = kal::test::run_command_unprivileged({probe, "move", "--answer=yes", w("theirs/b"), w("mine/out")});
  EXPECT_NE(move.out.find("Failed to remove"), std::string::npos) << move.out << move.err;
  EXPECT_EQ(slurp(w("theirs/b")), "B");
  EXPECT_EQ(slurp(w("mine/out/b")), "B");
  EXPECT_EQ(slurp(w("mine/a")), "A");
}

TEST_F(TransferJob, CancelDuringCopyReportsNothingAndLeavesNoPartialFile) {
  put(w("big"), std::string(64 * 1024 * 1024, 'c'));
  kal::Ref<DravikVfsPath> s = kal::adopt(kal::test::vpath(w("big")));
  kal::Ref<DravikVfsPath> t = kal::adopt(kal::test::vpath(w("copy")));
  DravikVfsJob* job = dravik_vfs_copy_file(s.get(), t.get(), nullptr);
  ASSERT_NE(job, nullptr);
  g_signal_connect(job, "percent", G_CALLBACK(+[](DravikVfsJob* j, gdouble) { dravik_vfs_job_cancel(j); }), nullptr);
  // The request comes before the job is run. A cancelled job must end without an error, without
  // new files and without a target.
  dravik_vfs_job_cancel(job);
  JobRecorder recorder;
  recorder.run(job);
  EXPECT_EQ(recorder.count("error"), 0) << recorder.dump();
  EXPECT_EQ(recorder.count("new-files"), 0);
  EXPECT_FALSE(exists(w("copy")));
  EXPECT_TRUE(exists(w("big")));
}

// More jobs than pool threads, each blocked on a question at the same
// time: every one is answered and finishes.
TEST_F(TransferJob, ManyJobsAskAtOnce) {
  const int jobs = 12;
  // Shared by the finished handlers through a pointer, so it has to outlive the loop run below.
  // The counter is a plain int and relies on the handlers running one at a time.
  struct State {
    int finished = 0;
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  } state;
  for (int i = 0; i < jobs; ++i) {
    std::string n = std::to_string(i);
    put(w("s" + n), "new " + n);
    put(w("d" + n), "old");
    // These references end with each pass of the loop while the job may still be pending, so the
    // job must hold its own.
    kal::Ref<DravikVfsPath> s = kal::adopt(kal::test::vpath(w("s" + n)));
    kal::Ref<DravikVfsPath> t = kal::adopt(kal::test::vpath(w("d" + n)));
    DravikVfsJob* job = dravik_vfs_copy_file(s.get(), t.get(), nullptr);
    ASSERT_NE(job, nullptr);
    g_signal_connect(job, "ask-replace", G_CALLBACK(+[](DravikVfsJob*, DravikVfsInfo*, DravikVfsInfo*, gpointer) {
                       // 20 ms per answer keeps questions waiting: handled one after another, 12
                       // of them take about 240 ms, during which the remaining jobs stay blocked.
                       g_usleep(20000);
                       return (guint)DRAVIK_VFS_JOB_RESPONSE_YES;
                     }),
                     nullptr);
    g_signal_connect(job, "finished", G_CALLBACK(+[](DravikVfsJob* j, State* st) {
                       // The twelfth finish ends the loop. The reference returned by the starter
                       // is dropped here, after the job has finished.
                       if (++st->finished == jobs) g_main_loop_quit(st->loop);
                       g_object_unref(j);
                     }),
                     &state);
  }
  g_main_loop_run(state.loop);
  g_main_loop_unref(state.loop);
  EXPECT_EQ(state.finished, jobs);
  for (int i = 0; i < jobs; ++i) EXPECT_EQ(slurp(w("d" + std::to_string(i))), "new " + std::to_string(i));
}

}  // namespace

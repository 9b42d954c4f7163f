// Replacing existing files: whatever happens after the answer (a cancel
// with it, a cancel at the next progress, a write that fails), the target's
// name holds the old content or the whole new one, no temporary file is
// left beside it, and a copy's source is untouched.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <set>

#include "tests/vfs/jobs/dravik-vfs-job-test-util.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

using kal::test::exists;
using kal::test::JobRecorder;
using kal::test::put;
using kal::test::slurp;

enum class Road { COPY, MOVE_ACROSS, LINK };
enum class CancelAt { NEVER, ANSWER, FIRST_PROGRESS };

const char* road_name(Road road) {
  switch (road) {
    case Road::COPY: return "copy";
    case Road::MOVE_ACROSS: return "move to another file system";
    default: return "link";
  }
}
const char* cancel_name(CancelAt at) {
  switch (at) {
    case CancelAt::NEVER: return "not cancelled";
    case CancelAt::ANSWER: return "cancelled with the answer";
    default: return "cancelled at the first progress after the answer";
  }
}

// Answers every question from the list and cancels the job at the chosen
// moment, through the job engine's own signals.
class CancellingRecorder : public JobRecorder {
 public:
  CancellingRecorder(std::vector<DravikVfsJobResponse> answers, CancelAt at) : JobRecorder(answers), at_(at) {}

  void run(DravikVfsJob* job) {
    job_ = job;
    JobRecorder::run(job);
  }
  DravikVfsJobResponse ask(const gchar* message, guint choices) override {
    return answered(JobRecorder::ask(message, choices));
  }
  DravikVfsJobResponse ask_replace(DravikVfsInfo* source, DravikVfsInfo* target) override {
    return answered(JobRecorder::ask_replace(source, target));
  }
  void percent(gdouble value) override {
    JobRecorder::percent(value);
    if (at_ == CancelAt::FIRST_PROGRESS && answered_) dravik_vfs_job_cancel(job_);
  }
  void info_message(const gchar* message) override {
    JobRecorder::info_message(message);
    if (at_ == CancelAt::FIRST_PROGRESS && answered_) dravik_vfs_job_cancel(job_);
  }

 private:
  DravikVfsJobResponse answered(DravikVfsJobResponse response) {
    answered_ = true;
    if (at_ == CancelAt::ANSWER) dravik_vfs_job_cancel(job_);
    return response;
  }

  CancelAt at_;
  DravikVfsJob* job_ = nullptr;
  bool answered_ = false;
};

std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) names.insert(name);
    g_dir_close(dir);
  }
  return names;
}

std::string link_target(const std::string& file) {
  kal::GChars target(g_file_read_link(file.c_str(), nullptr));
  return target ? target.get() : "";
}

class Replace : public kal::test::VfsJobTest {
 protected:
  void TearDown() override {
    if (!shm_.empty()) kal::test::remove_tree(shm_);
    kal::test::VfsJobTest::TearDown();
  }

  // A folder on another file system than the work folder, or "" when the
  // machine has none.
  std::string other_file_system() {
    if (!shm_.empty()) return shm_;
    struct stat here, there;
    if (stat(dir_.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 || here.st_dev == there.st_dev) return "";
    gchar* shm = g_strdup("/dev/shm/kal-replace-XXXXXX");
    if (g_mkdtemp(shm) != nullptr) shm_ = shm;
    g_free(shm);
    return shm_;
  }

  DravikVfsJob* start(Road road, const std::vector<std::string>& sources, const std::vector<std::string>& targets) {
    GList* s = nullptr;
    GList* t = nullptr;
    for (const auto& name : sources) s = g_list_append(s, kal::test::vpath(name));
    for (const auto& name : targets) t = g_list_append(t, kal::test::vpath(name));
    kal::Error error;
    DravikVfsJob* job = road == Road::COPY          ? dravik_vfs_copy_files(s, t, error.out())
                        : road == Road::MOVE_ACROSS ? dravik_vfs_move_files(s, t, error.out())
                                                    : dravik_vfs_link_files(s, t, error.out());
    dravik_vfs_path_list_free(s);
    dravik_vfs_path_list_free(t);
    EXPECT_NE(job, nullptr) << error.message();
    return job;
  }

  std::string shm_;
};

// Two sources over two existing targets, "replace" answered for each or
// "replace all" once, on every road and with every moment of cancelling.
// The new files span several steps of the copy engine so that a cancel at
// the first progress can land in the middle of one.
TEST_F(Replace, OldOrWholeNewAfterEveryAnswerAndCancel) {
  const std::string fresh_f(9 * 1024 * 1024 + 5, 'n');
  const std::string fresh_g(3 * 1024 * 1024 + 1, 'm');
  const std::vector<std::pair<std::string, std::string>> files = {{"f", fresh_f}, {"g", fresh_g}};

  for (Road road : {Road::COPY, Road::MOVE_ACROSS, Road::LINK}) {
    std::string target_folder = w("d");
    if (road == Road::MOVE_ACROSS) {
      target_folder = other_file_system();
      if (target_folder.empty()) {
        ADD_FAILURE() << "no second file system at /dev/shm";
        continue;
      }
    }
    for (DravikVfsJobResponse answer : {DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_YES_ALL}) {
      for (CancelAt at : {CancelAt::NEVER, CancelAt::ANSWER, CancelAt::FIRST_PROGRESS}) {
        SCOPED_TRACE(std::string(road_name(road)) + ", " +
                     (answer == DRAVIK_VFS_JOB_RESPONSE_YES ? "replace" : "replace all") + ", " + cancel_name(at));
        kal::test::remove_tree(w("s"));
        kal::test::remove_tree(target_folder);
        std::vector<std::string> sources, targets;
        for (const auto& [name, contents] : files) {
          put(w("s/" + name), contents);
          put(target_folder + "/" + name, "old " + name);
          sources.push_back(w("s/" + name));
          targets.push_back(target_folder + "/" + name);
        }

        CancellingRecorder recorder({answer, answer}, at);
        recorder.run(start(road, sources, targets));
        EXPECT_EQ(recorder.count("error"), 0) << recorder.dump();

        std::set<std::string> names;
        for (const auto& [name, contents] : files) {
          SCOPED_TRACE(name);
          names.insert(name);
          const std::string source = w("s/" + name);
          const std::string target = target_folder + "/" + name;
          const std::string old = "old " + name;
          const bool replaced = road == Road::LINK ? link_target(target) == source : slurp(target) == contents;
          if (!replaced) {
            EXPECT_EQ(slurp(target), old) << "neither the old nor the whole new content";
          }
          if (at == CancelAt::NEVER) {
            EXPECT_TRUE(replaced);
          }
          if (at == CancelAt::ANSWER) {
            EXPECT_FALSE(replaced) << "a cancel given with the answer replaced a file";
          }
          // A move removes its source only once the copy is whole.
          if (road == Road::MOVE_ACROSS && replaced) {
            EXPECT_TRUE(!exists(source) || slurp(source) == contents);
          } else {
            EXPECT_EQ(slurp(source), contents) << "source lost or changed";
          }
        }
        EXPECT_EQ(entries(target_folder), names) << "a temporary file was left";
        if (road != Road::MOVE_ACROSS) {
          EXPECT_EQ(entries(w("s")), names);
        }
      }
    }
  }
}

// Replacing a non-folder with a file, a link or an empty file: the new item
// takes the name, whatever was there before (a link, a fifo, an empty
// folder), with the source's mode and times; a folder that is not empty
// stays untouched and the question is asked.
TEST_F(Replace, WhatStandsAtTheTarget) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make_old;
    bool replaced;
  };
  const std::vector<Case> cases = {
      {"a symbolic link", [](const std::string& t) { ASSERT_EQ(symlink("elsewhere", t.c_str()), 0); }, true},
      {"a fifo", [](const std::string& t) { ASSERT_EQ(mkfifo(t.c_str(), 0600), 0); }, true},
      {"an empty folder", [](const std::string& t) { ASSERT_EQ(mkdir(t.c_str(), 0755), 0); }, true},
      {"a folder with a file", [](const std::string& t) { put(t + "/keep", "K"); }, false},
  };
  for (Road road : {Road::COPY, Road::LINK}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(road_name(road)) + " over " + c.name);
      kal::test::remove_tree(w("s"));
      kal::test::remove_tree(w("d"));
      put(w("s/f"), "new", 0640);
      struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, w("s/f").c_str(), times, 0), 0);
      g_mkdir_with_parents(w("d").c_str(), 0755);
      c.make_old(w("d/f"));

      JobRecorder recorder({DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_YES});
      recorder.run(start(road, {w("s/f")}, {w("d/f")}));
      if (!c.replaced) {
        EXPECT_EQ(slurp(w("d/f/keep")), "K");
        EXPECT_NE(recorder.dump().find("Directory not empty"), std::string::npos) << recorder.dump();
      } else if (road == Road::LINK) {
        EXPECT_EQ(link_target(w("d/f")), w("s/f"));
      } else {
        EXPECT_EQ(slurp(w("d/f")), "new");
        struct stat st;
        ASSERT_EQ(lstat(w("d/f").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(st.st_mtime, 1200000000);
      }
      EXPECT_EQ(slurp(w("s/f")), "new");
      EXPECT_EQ(entries(w("d")), std::set<std::string>{"f"});
    }
  }

  // Creating an empty file over an existing one, answered "overwrite".
  put(w("e"), "old");
  JobRecorder recorder({DRAVIK_VFS_JOB_RESPONSE_YES});
  GList* paths = kal::test::vlist({w("e")});
  recorder.run(dravik_vfs_create_files(paths, nullptr));
  dravik_vfs_path_list_free(paths);
  EXPECT_EQ(recorder.count("ask"), 1) << recorder.dump();
  EXPECT_TRUE(exists(w("e")));
  EXPECT_EQ(slurp(w("e")), "");
}

// A write that fails while replacing (a full file system): the old target
// stays whole, no temporary file is left and the source is kept.
TEST_F(Replace, FullFileSystemKeepsTheOldTarget) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "needs a tmpfs mount";
  std::string small = path("small");
  g_mkdir_with_parents(small.c_str(), 0755);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "cannot mount tmpfs";
  const std::string fresh(1024 * 1024, 'b');
  for (Road road : {Road::COPY, Road::MOVE_ACROSS}) {
    SCOPED_TRACE(road_name(road));
    put(w("big"), fresh);
    put(small + "/big", "old");
    JobRecorder recorder({DRAVIK_VFS_JOB_RESPONSE_YES_ALL});
    recorder.run(start(road, {w("big")}, {small + "/big"}));
    ASSERT_EQ(recorder.count("error"), 1) << recorder.dump();
    EXPECT_EQ(recorder.first("error")->code, G_FILE_ERROR_NOSPC);
    EXPECT_EQ(slurp(small + "/big"), "old");
    EXPECT_EQ(entries(small), std::set<std::string>{"big"});
    EXPECT_EQ(slurp(w("big")), fresh);
  }
  umount(small.c_str());
}

// The same with the file-size limit (EFBIG), through the probe so that the
// limit applies to its process alone: the skip question, then the old
// target as it was.
TEST_F(Replace, FileSizeLimitKeepsTheOldTarget) {
  std::string probe = kal::test::probe_program();
  const std::string fresh(512 * 1024, 'z');
  std::string other = other_file_system();
  for (Road road : {Road::COPY, Road::MOVE_ACROSS}) {
    SCOPED_TRACE(road_name(road));
    if (road == Road::MOVE_ACROSS && other.empty()) continue;
    std::string folder = road == Road::COPY ? w("out") : other;
    put(w("big"), fresh);
    put(folder + "/big", "old");
    std::string op = road == Road::COPY ? "copy" : "move";
    std::string script = "trap '' XFSZ; ulimit -f 64; exec \"$0\" " + op + " --answer=yes --answer=yes \"$1\" \"$2\"";
    auto result = kal::test::run_command({"sh", "-c", script, probe, w("big"), folder + "/big"});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("ask-replace"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("Failed to write data to"), std::string::npos) << result.out;
    EXPECT_EQ(slurp(folder + "/big"), "old");
    EXPECT_EQ(entries(folder), std::set<std::string>{"big"});
    EXPECT_EQ(slurp(w("big")), fresh);
  }
}

}  // namespace

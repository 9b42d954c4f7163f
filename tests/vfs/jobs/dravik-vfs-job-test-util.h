// Runs one file job on the main loop, recording every signal it emits and
// answering its questions from a list, as the application's dialogs would.
#pragma once

#include <gtest/gtest.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "tools/support/kal-job-watch.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/jobs/dravik-vfs-job.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace kal::test {

// One signal as it was delivered. Members that a signal has no use for keep their zero defaults,
// so an event can be built from its signal and text alone.
struct JobEvent {
  std::string signal;
  std::string text;         // message, error text, paths joined by '\n'
  guint choices = 0;        // for "ask"
  int code = 0;             // for "error"
  GQuark domain = 0;        // for "error"
};

// While run() turns the main loop, the overrides below append to events_ in order of delivery, and
// the two questions also take their reply from answers_. Tests read the accessors once run() has
// returned.
class JobRecorder : public kal::JobListener {
 public:
  explicit JobRecorder(std::vector<DravikVfsJobResponse> answers = {}) : answers_(answers.begin(), answers.end()) {}

  // Takes over the creator's reference of a launched job and runs the main
  // loop until "finished" (or a generous timeout, which fails the test).
  void run(DravikVfsJob* job) {
    // A fatal assertion leaves run() alone, not the test: after a null job the caller goes on with
    // an empty recording.
    ASSERT_NE(job, nullptr);
    bool finished = kal::watch_job(job, this, replace_handler_, 60);
    // Copied before the unref, which may drop the last reference, so that cancelled() still
    // answers when the job is gone.
    job_cancelled_ = dravik_vfs_job_cancelled(job);
    g_object_unref(job);
    EXPECT_TRUE(finished) << "job did not finish";
  }

  // Without it the replace question reaches "ask" with its default text.
  void set_replace_handler(bool on) { replace_handler_ = on; }

  const std::vector<JobEvent>& events() const { return events_; }
  int count(const std::string& signal) const {
    int n = 0;
    for (const auto& e : events_) n += e.signal == signal;
    return n;
  }
  std::vector<std::string> texts(const std::string& signal) const {
    std::vector<std::string> out;
    for (const auto& e : events_)
      if (e.signal == signal) out.push_back(e.text);
    return out;
  }
  // The pointer leads into events_ and is null when the signal never came, so check the count
  // before following it.
  const JobEvent* first(const std::string& signal) const {
    for (const auto& e : events_)
      if (e.signal == signal) return &e;
    return nullptr;
  }
  // Empty both when the signal never came and when it came with an empty list; count("new-files")
  // tells the two apart.
  std::string new_files() const {
    const JobEvent* e = first("new-files");
    return e ? e->text : "";
  }
  bool cancelled() const { return job_cancelled_; }
  std::vector<double> percents;
  // The figures of the latest "status-ready" alone, each report overwriting the one before;
  // status_reports counts them.
  guint64 size = 0;
  guint files = 0, folders = 0, unreadable = 0;
  int status_reports = 0;
  std::string dump() const {
    std::ostringstream out;
    for (const auto& e : events_) out << e.signal << " [" << e.text << "]\n";
    return out.str();
  }

  DravikVfsJobResponse ask(const gchar* message, guint choices) override {
    events_.push_back({"ask", message, choices});
    return next();
  }
  DravikVfsJobResponse ask_replace(DravikVfsInfo* src, DravikVfsInfo* dst) override {
    events_.push_back({"ask-replace", kal::job_path_text(src->path) + "\n" + kal::job_path_text(dst->path)});
    return next();
  }
  // The message is copied into the event, so the record does not depend on how long the GError
  // lives.
  void error(GError* error) override {
    JobEvent e{"error", error->message};
    e.code = error->code;
    e.domain = error->domain;
    events_.push_back(e);
  }
  void percent(gdouble percent) override {
    percents.push_back(percent);
    events_.push_back({"percent", std::to_string(percent)});
  }
  void info_message(const gchar* message) override { events_.push_back({"info-message", message}); }
  void new_files(GList* paths) override {
    std::string text;
    for (GList* lp = paths; lp; lp = lp->next) {
      if (!text.empty()) text += "\n";
      text += kal::job_path_text(static_cast<DravikVfsPath*>(lp->data));
    }
    events_.push_back({"new-files", text});
  }
  void infos_ready(GList* infos) override {
    // Keeps just the length of the list, "0" for an empty one.
    events_.push_back({"infos-ready", std::to_string(g_list_length(infos))});
  }
  void status_ready(guint64 size_, guint files_, guint folders_, guint unreadable_) override {
    size = size_;
    files = files_;
    folders = folders_;
    unreadable = unreadable_;
    status_reports++;
    events_.push_back({"status-ready", std::to_string(size_) + " " + std::to_string(files_) + " " +
                                           std::to_string(folders_) + " " + std::to_string(unreadable_)});
  }
  void finished() override { events_.push_back({"finished", ""}); }

 private:
  // Both kinds of question draw on this one list in the order they come. Once it is empty the
  // answer is CANCEL, so a question the test did not foresee ends the job instead of waiting: with
  // {YES}, the second question gets CANCEL.
  DravikVfsJobResponse next() {
    if (answers_.empty()) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
    DravikVfsJobResponse r = answers_.front();
    answers_.pop_front();
    return r;
  }

  std::deque<DravikVfsJobResponse> answers_;
  std::vector<JobEvent> events_;
  // Handed to the watcher when run() starts, so a change has to come before that.
  bool replace_handler_ = true;
  bool job_cancelled_ = false;
};

// Small file-system helpers for fixtures.
inline void put(const std::string& file, const std::string& contents, int mode = 0644) {
  // The name must hold a '/': what precedes the last one is created as the folder.
  std::string dir = file.substr(0, file.rfind('/'));
  g_mkdir_with_parents(dir.c_str(), 0755);
  // The unnamed stream is closed at the end of this statement, so the contents are written out
  // before the mode changes, even to a read-only one.
  std::ofstream(file, std::ios::binary) << contents;
  chmod(file.c_str(), mode);
}
// A file that cannot be opened reads as "", just like an empty one; add exists() where the
// difference matters.
inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
// lstat does not follow links, so a dangling symbolic link counts as existing.
inline bool exists(const std::string& file) {
  struct stat st;
  return lstat(file.c_str(), &st) == 0;
}
// The caller owns the result; tests wrap it in kal::adopt or put it in a list.
inline DravikVfsPath* vpath(const std::string& name) {
  return dravik_vfs_path_new(name.c_str(), nullptr);
}
// Keeps the order of the names. The caller frees list and paths with dravik_vfs_path_list_free.
inline GList* vlist(std::initializer_list<std::string> names) {
  GList* list = nullptr;
  for (const auto& n : names) list = g_list_append(list, vpath(n));
  return list;
}

// The file-system layer up, with a work folder in the home.
class VfsJobTest : public VfsHomeTest {
 protected:
  void SetUp() override {
    VfsHomeTest::SetUp();
    dir_ = path("work");
    g_mkdir_with_parents(dir_.c_str(), 0755);
  }

 public:
  std::string w(const std::string& relative) const { return dir_ + "/" + relative; }

 protected:
  std::string dir_;
};

}  // namespace kal::test

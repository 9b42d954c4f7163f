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
#include "vfs/dravik-vfs-init.h"
#include "vfs/jobs/dravik-vfs-job.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace kal::test {

struct JobEvent {
  std::string signal;
  std::string text;         // message, error text, paths joined by '\n'
  guint choices = 0;        // for "ask"
  int code = 0;             // for "error"
  GQuark domain = 0;        // for "error"
};

class JobRecorder {
 public:
  explicit JobRecorder(std::vector<DravikVfsJobResponse> answers = {}) : answers_(answers.begin(), answers.end()) {}

  // Takes over the creator's reference of a launched job and runs the main
  // loop until "finished" (or a generous timeout, which fails the test).
  void run(DravikVfsJob* job) {
    ASSERT_NE(job, nullptr);
    loop_ = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(job, "ask", G_CALLBACK(on_ask), this);
    if (replace_handler_) g_signal_connect(job, "ask-replace", G_CALLBACK(on_ask_replace), this);
    g_signal_connect(job, "error", G_CALLBACK(on_error), this);
    g_signal_connect(job, "percent", G_CALLBACK(on_percent), this);
    g_signal_connect(job, "info-message", G_CALLBACK(on_info_message), this);
    g_signal_connect(job, "new-files", G_CALLBACK(on_new_files), this);
    g_signal_connect(job, "infos-ready", G_CALLBACK(on_infos_ready), this);
    if (g_signal_lookup("status-ready", G_OBJECT_TYPE(job)) != 0)
      g_signal_connect(job, "status-ready", G_CALLBACK(on_status_ready), this);
    g_signal_connect(job, "finished", G_CALLBACK(on_finished), this);
    guint timeout = g_timeout_add_seconds(60, on_timeout, this);
    g_main_loop_run(loop_);
    if (!timed_out_) g_source_remove(timeout);
    g_main_loop_unref(loop_);
    loop_ = nullptr;
    job_cancelled_ = dravik_vfs_job_cancelled(job);
    g_object_unref(job);
    EXPECT_FALSE(timed_out_) << "job did not finish";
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
  const JobEvent* first(const std::string& signal) const {
    for (const auto& e : events_)
      if (e.signal == signal) return &e;
    return nullptr;
  }
  std::string new_files() const {
    const JobEvent* e = first("new-files");
    return e ? e->text : "";
  }
  bool cancelled() const { return job_cancelled_; }
  std::vector<double> percents;
  guint64 size = 0;
  guint files = 0, folders = 0, unreadable = 0;
  int status_reports = 0;
  std::string dump() const {
    std::ostringstream out;
    for (const auto& e : events_) out << e.signal << " [" << e.text << "]\n";
    return out.str();
  }

 private:
  DravikVfsJobResponse next() {
    if (answers_.empty()) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
    DravikVfsJobResponse r = answers_.front();
    answers_.pop_front();
    return r;
  }

  static std::string path_text(DravikVfsPath* path) {
    gchar* s = dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH ? dravik_vfs_path_dup_uri(path)
                                                                                 : dravik_vfs_path_dup_string(path);
    std::string out = s;
    g_free(s);
    return out;
  }

  static guint on_ask(DravikVfsJob*, const gchar* message, guint choices, JobRecorder* self) {
    self->events_.push_back({"ask", message, choices});
    return self->next();
  }
  static guint on_ask_replace(DravikVfsJob*, DravikVfsInfo* src, DravikVfsInfo* dst, JobRecorder* self) {
    self->events_.push_back({"ask-replace", path_text(src->path) + "\n" + path_text(dst->path)});
    return self->next();
  }
  static void on_error(DravikVfsJob*, GError* error, JobRecorder* self) {
    JobEvent e{"error", error->message};
    e.code = error->code;
    e.domain = error->domain;
    self->events_.push_back(e);
  }
  static void on_percent(DravikVfsJob*, gdouble percent, JobRecorder* self) {
    self->percents.push_back(percent);
    self->events_.push_back({"percent", std::to_string(percent)});
  }
  static void on_info_message(DravikVfsJob*, const gchar* message, JobRecorder* self) {
    self->events_.push_back({"info-message", message});
  }
  static void on_new_files(DravikVfsJob*, GList* paths, JobRecorder* self) {
    std::string text;
    for (GList* lp = paths; lp; lp = lp->next) {
      if (!text.empty()) text += "\n";
      text += path_text(static_cast<DravikVfsPath*>(lp->data));
    }
    self->events_.push_back({"new-files", text});
  }
  static gboolean on_infos_ready(DravikVfsJob*, GList* infos, JobRecorder* self) {
    self->events_.push_back({"infos-ready", std::to_string(g_list_length(infos))});
    return FALSE;
  }
  static void on_status_ready(DravikVfsJob*, guint64 size, guint files, guint folders, guint unreadable,
                              JobRecorder* self) {
    self->size = size;
    self->files = files;
    self->folders = folders;
    self->unreadable = unreadable;
    self->status_reports++;
    self->events_.push_back({"status-ready", std::to_string(size) + " " + std::to_string(files) + " " +
                                                 std::to_string(folders) + " " + std::to_string(unreadable)});
  }
  static void on_finished(DravikVfsJob*, JobRecorder* self) {
    self->events_.push_back({"finished", ""});
    g_main_loop_quit(self->loop_);
  }
  static gboolean on_timeout(gpointer data) {
    auto* self = static_cast<JobRecorder*>(data);
    self->timed_out_ = true;
    g_main_loop_quit(self->loop_);
    return FALSE;
  }

  std::deque<DravikVfsJobResponse> answers_;
  std::vector<JobEvent> events_;
  GMainLoop* loop_ = nullptr;
  bool timed_out_ = false;
  bool replace_handler_ = true;
  bool job_cancelled_ = false;
};

// Small file-system helpers for fixtures.
inline void put(const std::string& file, const std::string& contents, int mode = 0644) {
  std::string dir = file.substr(0, file.rfind('/'));
  g_mkdir_with_parents(dir.c_str(), 0755);
  std::ofstream(file, std::ios::binary) << contents;
  chmod(file.c_str(), mode);
}
inline std::string slurp(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}
inline bool exists(const std::string& file) {
  struct stat st;
  return lstat(file.c_str(), &st) == 0;
}
inline DravikVfsPath* vpath(const std::string& name) {
  return dravik_vfs_path_new(name.c_str(), nullptr);
}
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

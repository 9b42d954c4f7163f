// Watches one launched job of the file-system layer on the main loop until
// it finishes: every signal it emits goes to a listener, and every question
// gets the listener's answer, as the application's dialogs would give it.
// The tests, the probe and the benchmarks all run their jobs through it.
#pragma once

#include <glib-object.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "vfs/jobs/dravik-vfs-job.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace kal {

// What a watcher hears of a job; each call is one emission of the signal of
// that name ("ask-replace", "info-message", ...). Unanswered questions are
// answered "cancel".
class JobListener {
 public:
  virtual ~JobListener() = default;
  virtual DravikVfsJobResponse ask(const gchar* /*message*/, guint /*choices*/) { return DRAVIK_VFS_JOB_RESPONSE_CANCEL; }
  virtual DravikVfsJobResponse ask_replace(DravikVfsInfo* /*source*/, DravikVfsInfo* /*target*/) {
    return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  }
  virtual void error(GError* /*error*/) {}
  virtual void percent(gdouble /*percent*/) {}
  virtual void info_message(const gchar* /*message*/) {}
  virtual void new_files(GList* /*paths*/) {}
  virtual void infos_ready(GList* /*infos*/) {}
  virtual void status_ready(guint64 /*size*/, guint /*files*/, guint /*folders*/, guint /*unreadable*/) {}
  virtual void finished() {}
};

namespace job_watch_detail {

struct Watch {
  JobListener* listener;
  GMainLoop* loop;
  bool timed_out;
};

inline guint on_ask(DravikVfsJob*, const gchar* message, guint choices, Watch* w) {
  return w->listener->ask(message, choices);
}
inline guint on_ask_replace(DravikVfsJob*, DravikVfsInfo* source, DravikVfsInfo* target, Watch* w) {
  return w->listener->ask_replace(source, target);
}
inline void on_error(DravikVfsJob*, GError* error, Watch* w) { w->listener->error(error); }
inline void on_percent(DravikVfsJob*, gdouble percent, Watch* w) { w->listener->percent(percent); }
inline void on_info_message(DravikVfsJob*, const gchar* message, Watch* w) { w->listener->info_message(message); }
inline void on_new_files(DravikVfsJob*, GList* paths, Watch* w) { w->listener->new_files(paths); }
inline gboolean on_infos_ready(DravikVfsJob*, GList* infos, Watch* w) {
  w->listener->infos_ready(infos);
  return FALSE;
}
inline void on_status_ready(DravikVfsJob*, guint64 size, guint files, guint folders, guint unreadable, Watch* w) {
  w->listener->status_ready(size, files, folders, unreadable);
}
inline void on_finished(DravikVfsJob*, Watch* w) {
  w->listener->finished();
  g_main_loop_quit(w->loop);
}
inline gboolean on_timeout(gpointer data) {
  auto* w = static_cast<Watch*>(data);
  w->timed_out = true;
  g_main_loop_quit(w->loop);
  return FALSE;
}

}  // namespace job_watch_detail

// Runs the main loop until JOB (borrowed) emits "finished". Without
// ASK_REPLACE nothing answers "ask-replace", so that question reaches "ask"
// with its default text. TIMEOUT_SECONDS (0: none) ends the wait early, and
// the result is false then. The listener hears nothing once this returns.
inline bool watch_job(DravikVfsJob* job, JobListener* listener, bool ask_replace = true, guint timeout_seconds = 0) {
  namespace d = job_watch_detail;
  d::Watch watch{listener, g_main_loop_new(nullptr, FALSE), false};
  std::vector<Connection> handlers;
  auto on = [&](const char* signal, GCallback handler) {
    handlers.emplace_back(job, g_signal_connect(job, signal, handler, &watch));
  };
  on("ask", G_CALLBACK(d::on_ask));
  if (ask_replace) on("ask-replace", G_CALLBACK(d::on_ask_replace));
  on("error", G_CALLBACK(d::on_error));
  on("percent", G_CALLBACK(d::on_percent));
  on("info-message", G_CALLBACK(d::on_info_message));
  on("new-files", G_CALLBACK(d::on_new_files));
  on("infos-ready", G_CALLBACK(d::on_infos_ready));
  // Only the deep-count job reports a status.
  if (g_signal_lookup("status-ready", G_OBJECT_TYPE(job)) != 0) on("status-ready", G_CALLBACK(d::on_status_ready));
  on("finished", G_CALLBACK(d::on_finished));
  {
    Source timeout(timeout_seconds > 0 ? g_timeout_add_seconds(timeout_seconds, d::on_timeout, &watch) : 0);
    g_main_loop_run(watch.loop);
    if (watch.timed_out) timeout.forget();
  }
  g_main_loop_unref(watch.loop);
  return !watch.timed_out;
}

// How the watchers show a path: a trash path as its URI, any other as its
// file name.
inline std::string job_path_text(DravikVfsPath* path) {
  GChars text(dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH ? dravik_vfs_path_dup_uri(path)
                                                                               : dravik_vfs_path_dup_string(path));
  return text.get();
}

}  // namespace kal

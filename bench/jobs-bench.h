// Shared by the job benchmarks: runs a job on the main loop, times it, and
// runs a command-line tool for comparison.
#pragma once

#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "config/kal-io.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/jobs/dravik-vfs-job.h"
#include "tools/support/kal-job-watch.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace kal::bench {

inline double now() { return g_get_monotonic_time() / 1e6; }

struct JobRun {
  double seconds = 0;
  bool failed = false;
  double max_progress_gap = 0;  // seconds between two "percent" signals
  int percents = 0;
};

// Runs the launched job until "finished", answering every question with
// "cancel" (a benchmark asks none).
inline JobRun run_job(DravikVfsJob* job, double started) {
  struct Timer : kal::JobListener {
    JobRun run;
    double last;
    explicit Timer(double started) : last(started) {}
    void error(GError* e) override {
      std::fprintf(stderr, "job error: %s\n", e->message);
      run.failed = true;
    }
    void percent(gdouble) override {
      double t = now();
      if (t - last > run.max_progress_gap) run.max_progress_gap = t - last;
      last = t;
      run.percents++;
    }
  } timer(started);
  kal::watch_job(job, &timer);
  timer.run.seconds = now() - started;
  g_object_unref(job);
  return timer.run;
}

inline double run_tool(const std::string& command) {
  double t = now();
  int status = std::system(command.c_str());
  double seconds = now() - t;
  if (status != 0) std::fprintf(stderr, "command failed (%d): %s\n", status, command.c_str());
  return seconds;
}

inline std::string temp_dir(const char* base, const char* name) {
  std::string templ = std::string(base) + "/kal-bench-" + name + "-XXXXXX";
  std::vector<char> buffer(templ.begin(), templ.end());
  buffer.push_back('\0');
  if (!g_mkdtemp(buffer.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return buffer.data();
}

using kal::remove_tree;

// A tree of FILES small files of SIZE bytes in folders of PER_FOLDER.
inline void make_tree(const std::string& root, int files, int per_folder, size_t size) {
  std::string data(size, 'k');
  g_mkdir_with_parents(root.c_str(), 0755);
  for (int i = 0; i < files; ++i) {
    std::string folder = root + "/d" + std::to_string(i / per_folder);
    if (i % per_folder == 0) g_mkdir_with_parents(folder.c_str(), 0755);
    std::string file = folder + "/f" + std::to_string(i);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
      std::perror(file.c_str());
      std::exit(1);
    }
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
  }
}

inline DravikVfsPath* path(const std::string& name) { return dravik_vfs_path_new(name.c_str(), nullptr); }

inline void report(const char* what, double ours, double theirs, const char* tool, double units, const char* unit) {
  std::printf("%-34s kalmora %8.3f s (%10.1f %s/s)   %-10s %8.3f s (%10.1f %s/s)   ratio %.3f\n", what, ours,
              units / ours, unit, tool, theirs, units / theirs, unit, ours / theirs);
}

}  // namespace kal::bench

// Shared by the job benchmarks: runs a job on the main loop, runs a
// command-line tool for comparison, and reports medians of interleaved
// rounds. Every figure of a tool is its own: the wall time from its start to
// its end and the CPU time of its process and children (wait4); ours are the
// job's wall time and this process's CPU time over the job. A run that
// passes its time limit prints "timed out", never a number.
#pragma once

#include <glib.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// Seconds after which a run counts as timed out.
constexpr guint kTimeLimit = 300;

struct Run {
  double seconds = 0;
  double cpu = 0;
  bool timed_out = false;
  bool failed = false;
};

struct JobRun : Run {
  double max_progress_gap = 0;  // seconds between two "percent" signals
  int percents = 0;
};

inline double self_cpu() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the launched job until "finished", answering every question with
// "cancel" (a benchmark asks none).
inline JobRun run_job(DravikVfsJob* job, double started, double cpu_started) {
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
  bool finished = kal::watch_job(job, &timer, true, kTimeLimit);
  timer.run.seconds = now() - started;
  timer.run.cpu = self_cpu() - cpu_started;
  timer.run.timed_out = !finished;
  if (!finished) dravik_vfs_job_cancel(job);
  g_object_unref(job);
  return timer.run;
}

// Runs COMMAND with /bin/sh, timing it and taking its CPU time (with that
// of its children) from the kernel.
inline Run run_tool(const std::string& command) {
  Run run;
  sync();  // nobody pays for the writes of the set-up
  double t = now();
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    if (now() - t > kTimeLimit) {
      kill(-pid, SIGKILL);
      wait4(pid, &status, 0, &usage);
      run.timed_out = true;
      break;
    }
    g_usleep(1000);
  }
  run.seconds = now() - t;
  run.cpu = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  if (!run.timed_out && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    std::fprintf(stderr, "command failed (%d): %s\n", status, command.c_str());
    run.failed = true;
  }
  return run;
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

// The rounds of one comparison, ours and the tool's, taken in turn.
struct Series {
  std::vector<Run> ours;
  std::vector<Run> theirs;
};

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline bool any_timed_out(const std::vector<Run>& runs) {
  for (const Run& r : runs)
    if (r.timed_out) return true;
  return false;
}

inline std::string figure(const std::vector<Run>& runs, bool cpu) {
  if (runs.empty()) return "n/a";
  if (any_timed_out(runs)) return "timed out";
  std::vector<double> values;
  for (const Run& r : runs) values.push_back(cpu ? r.cpu : r.seconds);
  char text[64];
  g_snprintf(text, sizeof(text), "%.3f s", median(values));
  return text;
}

inline void print_header(int rounds) {
  std::printf("medians of %d interleaved rounds; wall = start to end, cpu = user + system time of the process\n",
              rounds);
  std::printf("%-34s %12s %12s   %-10s %12s %12s   %s\n", "what", "kalmora wall", "kalmora cpu", "peer",
              "peer wall", "peer cpu", "ratio (wall)");
}

inline void report(const char* what, const Series& series, const char* tool) {
  std::string ratio = "n/a";
  if (!series.ours.empty() && !series.theirs.empty()) {
    if (any_timed_out(series.ours) || any_timed_out(series.theirs)) {
      ratio = "timed out";
    } else {
      std::vector<double> ours, theirs;
      for (const Run& r : series.ours) ours.push_back(r.seconds);
      for (const Run& r : series.theirs) theirs.push_back(r.seconds);
      char text[32];
      g_snprintf(text, sizeof(text), "%.3f", median(ours) / median(theirs));
      ratio = text;
    }
  }
  bool failed = false;
  for (const Run& r : series.ours) failed = failed || r.failed;
  for (const Run& r : series.theirs) failed = failed || r.failed;
  std::printf("%-34s %12s %12s   %-10s %12s %12s   %s%s\n", what, figure(series.ours, false).c_str(),
              figure(series.ours, true).c_str(), tool, figure(series.theirs, false).c_str(),
              figure(series.theirs, true).c_str(), ratio.c_str(), failed ? "  (a run failed, see above)" : "");
  // Every round, so a median is never taken on trust.
  auto rounds = [](const std::vector<Run>& runs) {
    std::string text;
    for (const Run& r : runs) {
      char one[32];
      if (r.timed_out)
        g_snprintf(one, sizeof(one), " timed out");
      else
        g_snprintf(one, sizeof(one), " %.3f", r.seconds);
      text += one;
    }
    return text;
  };
  std::printf("%-34s wall of each round: kalmora%s; %s%s\n", "", rounds(series.ours).c_str(), tool,
              rounds(series.theirs).c_str());
}

// Rounds from the command line ("--rounds=N", at least 3).
inline int rounds_from(int* argc, char** argv) {
  int rounds = 3;
  int out = 1;
  for (int i = 1; i < *argc; ++i) {
    if (g_str_has_prefix(argv[i], "--rounds="))
      rounds = std::max(3, atoi(argv[i] + strlen("--rounds=")));
    else
      argv[out++] = argv[i];
  }
  *argc = out;
  return rounds;
}

}  // namespace kal::bench

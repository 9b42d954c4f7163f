// What the benchmarks that run a program beside a peer share: the folder of
// test files, a fresh home for each run, and a child process whose output
// lines are read as they come, with their arrival times.
#pragma once

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace kal::bench {

inline gint64 now_us() { return g_get_monotonic_time(); }

// The name of the I-th test file: six shapes, as real folders mix them.
inline std::string make_name(int i) {
  char name[128];
  switch (i % 6) {
    case 0: snprintf(name, sizeof name, "file%d.txt", i); break;
    case 1: snprintf(name, sizeof name, "IMG_%05d.JPG", i); break;
    case 2: snprintf(name, sizeof name, "Track %d - Song.mp3", i); break;
    case 3: snprintf(name, sizeof name, "report-v%d.%d.pdf", i / 100, i % 100); break;
    case 4: snprintf(name, sizeof name, "notes_%06d", i); break;
    default: snprintf(name, sizeof name, "data%dpart%d.csv", i % 97, i); break;
  }
  return name;
}

// COUNT files in DIR, empty or, with VARIED_SIZES, of sizes up to 5 MB
// (holes: nothing is written).
inline void populate(const std::string& dir, int count, bool varied_sizes = false) {
  g_mkdir_with_parents(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    std::string file = dir + "/" + make_name(i);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      perror(file.c_str());
      exit(1);
    }
    if (varied_sizes && ftruncate(fd, off_t((i * 7919LL) % 5000000)) != 0) perror(file.c_str());
    close(fd);
  }
}

inline void remove_tree(const std::string& path) {
  std::string command = "rm -rf '" + path + "'";
  if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", path.c_str());
}

// BASE/NAME emptied, with a .config folder.
inline std::string fresh_home(const std::string& base, const std::string& name) {
  std::string home = base + "/" + name;
  remove_tree(home);
  g_mkdir_with_parents((home + "/.config").c_str(), 0700);
  return home;
}

inline std::vector<std::string> home_env(const std::string& home) {
  return {"HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config", "XDG_CACHE_HOME=" + home + "/.cache",
          "XDG_DATA_HOME=" + home + "/.local/share"};
}

// A child process with its standard output read line by line.
struct Child {
  GPid pid = 0;
  int out = -1;
  gint64 started = 0;
  std::string pending;
  std::vector<std::pair<gint64, std::string>> lines;  // arrival time, text

  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> c_argv;
    for (auto& a : argv) c_argv.push_back(const_cast<char*>(a.c_str()));
    c_argv.push_back(nullptr);
    gchar** envp = g_get_environ();
    for (const std::string& e : env) {
      auto eq = e.find('=');
      envp = g_environ_setenv(envp, e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), TRUE);
    }
    GError* error = nullptr;
    started = now_us();
    gboolean ok = g_spawn_async_with_pipes(
        nullptr, c_argv.data(), envp,
        GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
        &pid, nullptr, &out, nullptr, &error);
    g_strfreev(envp);
    if (!ok) {
      fprintf(stderr, "%s: %s\n", argv[0].c_str(), error->message);
      g_error_free(error);
      return false;
    }
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    return true;
  }
  void poll_output() {
    char buffer[4096];
    ssize_t n;
    while ((n = read(out, buffer, sizeof buffer)) > 0) {
      pending.append(buffer, size_t(n));
      size_t at;
      while ((at = pending.find('\n')) != std::string::npos) {
        lines.emplace_back(now_us(), pending.substr(0, at));
        pending.erase(0, at + 1);
      }
    }
  }
  // The arrival (ms after the start) and text of the first line starting
  // with PREFIX, waiting at most TIMEOUT_S; -1 on time-out.
  double first_line(const std::string& prefix, std::string* text, double timeout_s) {
    gint64 end = now_us() + gint64(timeout_s * 1e6);
    for (;;) {
      poll_output();
      for (auto& [t, line] : lines)
        if (line.rfind(prefix, 0) == 0) {
          if (text) *text = line;
          return double(t - started) / 1000;
        }
      if (now_us() > end) return -1;
      g_usleep(1000);
    }
  }
  // Whether the child ended by itself within 30 s.
  bool wait_exit() {
    for (int i = 0; i < 3000; i++) {
      poll_output();
      if (waitpid(pid, nullptr, WNOHANG) == pid) {
        g_spawn_close_pid(pid);
        pid = 0;
        return true;
      }
      g_usleep(10000);
    }
    return false;
  }
  void stop() {
    if (pid) {
      kill(pid, SIGTERM);
      for (int i = 0; i < 200 && waitpid(pid, nullptr, WNOHANG) != pid; i++) g_usleep(10000);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, WNOHANG);
      g_spawn_close_pid(pid);
    }
    if (out >= 0) close(out);
    pid = 0;
    out = -1;
  }
};

}  // namespace kal::bench

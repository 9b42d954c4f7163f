// What the benchmarks that run a program beside a peer share: the folder of
// test files, a fresh home for each run, a child process whose output
// lines are read as they come, with their arrival times, and what is read
// of a program's window from the X server: the window found by the
// process id (as `xdotool search --onlyvisible --pid PID` finds it), what
// it shows, how long its main loop takes to answer, and the process's own
// CPU time.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <gmodule.h>

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/kal-io.h"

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

using kal::remove_tree;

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

// utime + stime of a process in ms, -1 when it is gone.
inline double cpu_ms_of(GPid pid) {
  gchar* text = nullptr;
  std::string file = "/proc/" + std::to_string(pid) + "/stat";
  if (!g_file_get_contents(file.c_str(), &text, nullptr, nullptr)) return -1;
  // The fields after the command name, which may hold blanks.
  const char* after = strrchr(text, ')');
  double ms = -1;
  if (after != nullptr) {
    unsigned long utime = 0, stime = 0;
    if (sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
      ms = double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
  }
  g_free(text);
  return ms;
}

// The program to time: GIVEN, or the kalmora installed in PATH ("" when
// there is none).
inline std::string locate_kalmora(const std::string& given) {
  if (!given.empty()) return given;
  gchar* found = g_find_program_in_path("kalmora");
  std::string program = found ? found : "";
  g_free(found);
  return program;
}

// The options both window benchmarks take: --keep, --rounds N,
// --kalmora PROGRAM and the file counts; OPTION(name, value) takes the
// others with a value and answers whether it knew them.
struct WindowBenchOptions {
  std::vector<int> counts;
  bool keep = false;
  int rounds = 3;
  std::string kalmora;
};
template <typename Other>
WindowBenchOptions parse_window_bench_options(int argc, char** argv, Other option) {
  WindowBenchOptions o;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--keep") == 0)
      o.keep = true;
    else if (strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
      o.rounds = std::max(1, atoi(argv[++i]));
    else if (strcmp(argv[i], "--kalmora") == 0 && i + 1 < argc)
      o.kalmora = argv[++i];
    else if (i + 1 < argc && option(argv[i], argv[i + 1]))
      ++i;
    else
      o.counts.push_back(atoi(argv[i]));
  }
  o.kalmora = locate_kalmora(o.kalmora);
  return o;
}

// A figure in ms, or "timed out" (never a number standing for a time-out).
inline std::string ms_cell(double ms, int width = 10) {
  char text[64];
  if (ms < 0)
    snprintf(text, sizeof text, "%*s", width, "timed out");
  else
    snprintf(text, sizeof text, "%*.0f", width, ms);
  return text;
}

// The median of rounds; a round that timed out makes the figure "timed
// out" (-1).
inline double median(std::vector<double> values) {
  if (values.empty()) return -1;
  for (double v : values)
    if (v < 0) return -1;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

inline std::string ratio_cell(double ours, double theirs) {
  if (ours < 0 || theirs <= 0) return "       -";
  char text[32];
  snprintf(text, sizeof text, "%7.2fx", ours / theirs);
  return text;
}

// The X server as the window benchmarks read it.
class XSession {
 public:
  XSession() : display_(XOpenDisplay(nullptr)) {
    if (display_ == nullptr) return;
    // A window that goes away between two requests must not end the
    // benchmark (BadDrawable, BadWindow, BadMatch): the error is noted and
    // the request counts as failed.
    XSetErrorHandler(+[](Display*, XErrorEvent*) -> int {
      errors()++;
      return 0;
    });
    net_wm_pid_ = XInternAtom(display_, "_NET_WM_PID", False);
    wm_protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    net_wm_ping_ = XInternAtom(display_, "_NET_WM_PING", False);
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  }
  ~XSession() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Display* display() const { return display_; }

  // How many top-level windows of process PID are viewable.
  int viewable_windows(GPid pid) {
    int count = 0;
    for_each_viewable(pid, [&](Window, const XWindowAttributes&) { count++; });
    return count;
  }

  // The largest viewable top-level window of process PID, or 0.
  Window find_window(GPid pid) {
    Window found = 0;
    long best = 0;
    for_each_viewable(pid, [&](Window window, const XWindowAttributes& attributes) {
      long area = long(attributes.width) * attributes.height;
      if (area > best) {
        best = area;
        found = window;
      }
    });
    return found;
  }

  // The spread of the pixels' brightness in a rectangle of the window (a
  // plain background has none), with a fingerprint of them; -1 when the
  // window cannot be read.
  double spread(Window window, int x, int y, int width, int height, unsigned long* hash = nullptr) {
    XWindowAttributes attributes;
    int before = errors();
    if (!XGetWindowAttributes(display_, window, &attributes) || errors() != before) return -1;
    if (attributes.map_state != IsViewable) return -1;
    width = std::min(width, attributes.width - x);
    height = std::min(height, attributes.height - y);
    if (width <= 1 || height <= 1) return -1;
    XImage* image = XGetImage(display_, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    XSync(display_, False);
    if (image == nullptr) return -1;
    double sum = 0, sum2 = 0;
    unsigned long h = 5381;
    for (int j = 0; j < height; j += 2)
      for (int i = 0; i < width; i += 2) {
        unsigned long pixel = XGetPixel(image, i, j);
        double v = double((pixel >> 16) & 255) + double((pixel >> 8) & 255) + double(pixel & 255);
        sum += v;
        sum2 += v * v;
        h = h * 33 + pixel;
      }
    XDestroyImage(image);
    double n = double((width / 2) * (height / 2));
    if (hash) *hash = h;
    double mean = sum / n;
    return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
  }

  // Real input through XTest, loaded at run time as the tests do.
  void key(KeySym modifier, KeySym keysym) {
    if (!xtest().key) return;
    KeyCode k = XKeysymToKeycode(display_, keysym);
    if (modifier != NoSymbol) xtest().key(display_, XKeysymToKeycode(display_, modifier), True, 0);
    xtest().key(display_, k, True, 0);
    xtest().key(display_, k, False, 0);
    if (modifier != NoSymbol) xtest().key(display_, XKeysymToKeycode(display_, modifier), False, 0);
    XFlush(display_);
  }
  // A click of button 1 at (X, Y) of the window.
  void click(Window window, int x, int y) {
    if (!xtest().motion || !xtest().button) return;
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rx, &ry, &child);
    xtest().motion(display_, -1, rx, ry, 0);
    XFlush(display_);
    g_usleep(50000);
    xtest().button(display_, 1, True, 0);
    xtest().button(display_, 1, False, 0);
    XFlush(display_);
  }
  void focus(Window window) {
    XSetInputFocus(display_, window, RevertToParent, CurrentTime);
    XSync(display_, False);
  }

  // Sends a ping through the window manager protocol; the toolkit answers
  // from its main loop, so the time to the answer is how long the loop was
  // held up. Call poll_pong() until it answers.
  void ping(Window window) {
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = wm_protocols_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(net_wm_ping_);
    event.xclient.data.l[1] = ++ping_serial_;
    event.xclient.data.l[2] = long(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
  }
  // Whether the answer to the last ping arrived.
  bool poll_pong() {
    bool answered = false;
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == net_wm_ping_ &&
          event.xclient.data.l[1] == ping_serial_)
        answered = true;
    }
    return answered;
  }

 private:
  // Calls FN(window, attributes) for each viewable top-level window of PID.
  template <typename Fn>
  void for_each_viewable(GPid pid, Fn fn) {
    Window root = DefaultRootWindow(display_), parent, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(display_, root, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; i++) {
      XWindowAttributes attributes;
      int before = errors();
      if (!XGetWindowAttributes(display_, children[i], &attributes) || errors() != before) continue;
      if (attributes.map_state == IsViewable && window_pid(children[i]) == long(pid)) fn(children[i], attributes);
    }
    if (children) XFree(children);
  }
  static int& errors() {
    static int count = 0;
    return count;
  }
  long window_pid(Window window) {
    Atom type;
    int format;
    unsigned long n = 0, left = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display_, window, net_wm_pid_, 0, 1, False, XA_CARDINAL, &type, &format, &n, &left,
                           &data) == Success &&
        data != nullptr && n == 1 && format == 32)
      pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }
  struct XTest {
    int (*key)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*button)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*motion)(Display*, int, int, int, unsigned long) = nullptr;
  };
  static XTest& xtest() {
    static XTest t = [] {
      XTest x;
      GModule* module = g_module_open("libXtst.so.6", G_MODULE_BIND_LAZY);
      if (module) {
        g_module_symbol(module, "XTestFakeKeyEvent", reinterpret_cast<gpointer*>(&x.key));
        g_module_symbol(module, "XTestFakeButtonEvent", reinterpret_cast<gpointer*>(&x.button));
        g_module_symbol(module, "XTestFakeMotionEvent", reinterpret_cast<gpointer*>(&x.motion));
      }
      return x;
    }();
    return t;
  }

  Display* display_;
  Atom net_wm_pid_ = 0, wm_protocols_ = 0, net_wm_ping_ = 0;
  long ping_serial_ = 0;
};

// A rectangle of a window, in its own coordinates.
struct Area {
  int x, y, width, height;
};

// One run of a program on a folder, timed from the start of its process:
// the window mapped, the area showing items, the process idle.
struct WindowRun {
  Child child;
  Window window = 0;

  bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    return child.start(argv, env);
  }
  double since_start() const { return double(now_us() - child.started) / 1000; }
  // Until the process's own window is viewable; ms, or -1.
  double wait_mapped(XSession& x, double timeout_s) {
    gint64 end = now_us() + gint64(timeout_s * 1e6);
    while (now_us() < end) {
      child.poll_output();
      if ((window = x.find_window(child.pid)) != 0) return since_start();
      g_usleep(1000);
    }
    return -1;
  }
  // Until AREA of that window shows more than a plain background.
  double wait_painted(XSession& x, const Area& area, double timeout_s) {
    gint64 end = now_us() + gint64(timeout_s * 1e6);
    while (window != 0 && now_us() < end) {
      child.poll_output();
      if (x.spread(window, area.x, area.y, area.width, area.height) > 20) return since_start();
      g_usleep(2000);
    }
    return -1;
  }
  // Until the process's CPU time stops growing for QUIET_S: the ms (from
  // FROM_US, or the start) of its last growth, or -1. CPU_MS receives the
  // CPU time spent since FROM_CPU.
  double wait_idle(double timeout_s, gint64 from_us = 0, double from_cpu = 0, double* cpu_ms = nullptr,
                   double quiet_s = 1.5) {
    if (from_us == 0) from_us = child.started;
    gint64 end = now_us() + gint64(timeout_s * 1e6);
    double last_cpu = cpu_ms_of(child.pid);
    gint64 last_change = now_us();
    while (now_us() < end) {
      g_usleep(20000);
      child.poll_output();
      double cpu = cpu_ms_of(child.pid);
      if (cpu < 0) return -1;
      if (cpu != last_cpu) {
        last_cpu = cpu;
        last_change = now_us();
      } else if (now_us() - last_change > gint64(quiet_s * 1e6)) {
        if (cpu_ms) *cpu_ms = cpu - from_cpu;
        return double(last_change - from_us) / 1000;
      }
    }
    return -1;
  }
  void stop() { child.stop(); }
};

// The longest time the window's main loop took to answer a ping while
// DONE() is false (pinging every 20 ms), or -1 when DONE() never held
// within TIMEOUT_S.
// AT receives when the longest stall began (monotonic us).
template <typename Done>
double longest_stall(XSession& x, Window window, double timeout_s, Done done, gint64* at = nullptr) {
  gint64 end = now_us() + gint64(timeout_s * 1e6);
  double longest = 0;
  gint64 sent = 0;
  auto note = [&](gint64 now) {
    double ms = double(now - sent) / 1000;
    if (ms > longest) {
      longest = ms;
      if (at) *at = sent;
    }
  };
  while (now_us() < end) {
    gint64 now = now_us();
    if (sent == 0) {
      x.ping(window);
      sent = now;
    } else if (x.poll_pong()) {
      note(now);
      sent = 0;
      g_usleep(20000);
      if (done()) return longest;
      continue;
    } else {
      note(now);
    }
    g_usleep(1000);
  }
  return -1;
}

}  // namespace kal::bench

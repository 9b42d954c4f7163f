// Opening a folder of 10 000 and of 100 000 files in the icon view and in
// the compact view, side by side with pcmanfm opening the same folder in
// its icon and compact views, in one run on one X server (run it under
// Xvfb: `xvfb-run -a -s "-screen 0 1280x1024x24" bench-views`).
//
// Ours runs as view-demo, a process of its own like pcmanfm, and each run
// starts from a fresh process and a fresh home. Figures, in ms from the
// start of the process:
//   mapped+shown  the window is mapped and its file area shows items (read
//                 from the screen, the same way for both programs)
//   first paint   view-demo's own report of its first expose with rows
//   status        view-demo's status text final after the loading
//   select-all    one select-all with the status text and the redraw
//                 (ours, timed inside); pcmanfm: Control+A until its file
//                 area changes on the screen
// Usage: bench-views [COUNT...] [--keep]   (default 10000 100000)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gmodule.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "bench/peer-bench.h"

namespace {

using namespace kal::bench;

// Everything read from the X server.
struct XScreenProbe {
  Display* display = XOpenDisplay(nullptr);

  // A mapped top-level window of the process class (WM_CLASS), or 0.
  Window find_window(const char* klass) {
    Window root = DefaultRootWindow(display), parent, *children = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
      XClassHint hint;
      if (XGetClassHint(display, children[i], &hint)) {
        if ((hint.res_class && g_ascii_strcasecmp(hint.res_class, klass) == 0) ||
            (hint.res_name && g_ascii_strcasecmp(hint.res_name, klass) == 0))
          found = children[i];
        if (hint.res_name) XFree(hint.res_name);
        if (hint.res_class) XFree(hint.res_class);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // A fingerprint of a rectangle of the window and whether it shows more
  // than a plain background: the spread of its pixels' brightness.
  double spread(Window window, int x, int y, int width, int height, unsigned long* hash) {
    XImage* image = XGetImage(display, window, x, y, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!image) return 0;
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

  // Real key presses through XTest, loaded at run time as the tests do.
  void key(KeySym modifier, KeySym keysym) {
    using Fake = int (*)(Display*, unsigned int, Bool, unsigned long);
    static Fake fake = [] {
      Fake f = nullptr;
      GModule* module = g_module_open("libXtst.so.6", G_MODULE_BIND_LAZY);
      if (module) g_module_symbol(module, "XTestFakeKeyEvent", reinterpret_cast<gpointer*>(&f));
      return f;
    }();
    if (!fake) return;
    KeyCode m = XKeysymToKeycode(display, modifier), k = XKeysymToKeycode(display, keysym);
    fake(display, m, True, 0);
    fake(display, k, True, 0);
    fake(display, k, False, 0);
    fake(display, m, False, 0);
    XFlush(display);
  }
};

struct Figures {
  double shown = -1, paint = -1, status = -1, select_all = -1;
};

// The file area of each program's window: where items show once loaded.
struct Area {
  int x, y, width, height;
};

// Waits until the window of KLASS is mapped and AREA shows items; ms from
// the child's start, or -1.
double wait_shown(XScreenProbe& screen, Child& child, const char* klass, const Area& area, Window* window_out,
                  double timeout_s = 120) {
  gint64 end = now_us() + gint64(timeout_s * 1e6);
  Window window = 0;
  while (now_us() < end) {
    child.poll_output();
    if (!window) window = screen.find_window(klass);
    if (window && screen.spread(window, area.x, area.y, area.width, area.height, nullptr) > 20) {
      *window_out = window;
      return double(now_us() - child.started) / 1000;
    }
    g_usleep(2000);
  }
  return -1;
}

// Control+A in pcmanfm until its file area changes.
double pcmanfm_select_all(XScreenProbe& screen, Window window, const Area& area) {
  unsigned long before = 0, after = 0;
  screen.spread(window, area.x, area.y, area.width, area.height, &before);
  gint64 start = now_us();
  screen.key(XK_Control_L, XK_a);
  while (now_us() - start < 30 * G_USEC_PER_SEC) {
    screen.spread(window, area.x, area.y, area.width, area.height, &after);
    if (after != before) return double(now_us() - start) / 1000;
    g_usleep(1000);
  }
  return -1;
}



Figures run_ours(XScreenProbe& screen, const std::string& demo, const std::string& folder, const std::string& view,
                 const std::string& home) {
  Figures f;
  Child child;
  if (!child.start({demo, "--folder=" + folder, "--view=" + view, "--geometry=640x480", "--max-rows=0",
                    "--select-all"},
                   home_env(home)))
    return f;
  Window window = 0;
  // The view below the menu bar.
  f.shown = wait_shown(screen, child, "view-demo", {10, 40, 600, 400}, &window);
  f.paint = child.first_line("first-paint", nullptr, 120);
  f.status = child.first_line("status-final", nullptr, 120);
  std::string line;
  if (child.first_line("select-all", &line, 120) >= 0) {
    auto fields = g_strsplit(line.c_str(), "\t", 3);
    if (fields[1]) f.select_all = g_ascii_strtod(fields[1], nullptr);
    g_strfreev(fields);
  }
  child.stop();
  return f;
}

Figures run_pcmanfm(XScreenProbe& screen, const std::string& folder, int view_mode, const std::string& home) {
  Figures f;
  std::string conf_dir = home + "/.config/pcmanfm/default";
  g_mkdir_with_parents(conf_dir.c_str(), 0700);
  std::string conf = "[ui]\nwin_width=640\nwin_height=480\nsplitter_pos=150\nside_pane_mode=1\nview_mode=" +
                     std::to_string(view_mode) + "\nshow_hidden=0\nsort_type=0\nsort_by=2\n";
  g_file_set_contents((conf_dir + "/pcmanfm.conf").c_str(), conf.c_str(), -1, nullptr);
  Child child;
  if (!child.start({"pcmanfm", "-n", folder}, home_env(home))) return f;
  Window window = 0;
  // Right of the side pane, below the tool and location bars.
  Area area = {180, 110, 440, 300};
  f.shown = wait_shown(screen, child, "pcmanfm", area, &window);
  if (window) {
    g_usleep(300000);  // let it settle, as ours has its status text by then
    f.select_all = pcmanfm_select_all(screen, window, area);
  }
  child.stop();
  return f;
}

std::string cell(double v) {
  if (v < 0) return "       -";
  char text[32];
  snprintf(text, sizeof text, "%8.0f", v);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  bool keep = false;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--keep") == 0) keep = true;
    else counts.push_back(atoi(argv[i]));
  }
  if (counts.empty()) counts = {10000, 100000};

  XScreenProbe screen;
  if (!screen.display) {
    fprintf(stderr, "bench-views: no X display (run it under xvfb-run)\n");
    return 1;
  }
  gchar* self = g_file_read_link("/proc/self/exe", nullptr);
  gchar* bench_dir = g_path_get_dirname(self);
  std::string demo = std::string(bench_dir) + "/../tools/view-demo/view-demo";
  g_free(self);
  g_free(bench_dir);
  if (!g_file_test(demo.c_str(), G_FILE_TEST_IS_EXECUTABLE)) {
    fprintf(stderr, "bench-views: %s is missing\n", demo.c_str());
    return 1;
  }
  gchar* pcmanfm = g_find_program_in_path("pcmanfm");
  if (!pcmanfm) fprintf(stderr, "bench-views: pcmanfm is not installed: only our figures\n");

  gchar* base_c = g_dir_make_tmp("bench-views-XXXXXX", nullptr);
  std::string base = base_c;
  g_free(base_c);

  printf("%-8s %-8s %-10s %8s %8s %8s %8s\n", "files", "view", "program", "shown", "paint", "status", "sel-all");
  struct Row {
    int count;
    std::string view;
    Figures ours, theirs;
  };
  std::vector<Row> rows;
  for (int count : counts) {
    std::string folder = base + "/folder-" + std::to_string(count);
    populate(folder, count);
    for (auto [view, mode] : {std::pair<const char*, int>{"icon", 0}, {"compact", 1}}) {
      Row row{count, view, {}, {}};
      // Each program once to warm the disk cache, then measured.
      run_ours(screen, demo, folder, view, fresh_home(base, "home-ours"));
      row.ours = run_ours(screen, demo, folder, view, fresh_home(base, "home-ours"));
      if (pcmanfm) {
        run_pcmanfm(screen, folder, mode, fresh_home(base, "home-pcmanfm"));
        row.theirs = run_pcmanfm(screen, folder, mode, fresh_home(base, "home-pcmanfm"));
      }
      printf("%-8d %-8s %-10s %s %s %s %s\n", count, view, "kalmora", cell(row.ours.shown).c_str(),
             cell(row.ours.paint).c_str(), cell(row.ours.status).c_str(), cell(row.ours.select_all).c_str());
      if (pcmanfm)
        printf("%-8d %-8s %-10s %s %s %s %s\n", count, view, "pcmanfm", cell(row.theirs.shown).c_str(),
               cell(-1).c_str(), cell(-1).c_str(), cell(row.theirs.select_all).c_str());
      fflush(stdout);
      rows.push_back(row);
    }
  }

  printf("\n");
  for (const Row& row : rows)
    if (row.ours.shown > 0 && row.theirs.shown > 0)
      printf("%d files, %s view: shown %.2fx as fast as pcmanfm\n", row.count, row.view.c_str(),
             row.theirs.shown / row.ours.shown);
  for (const char* view : {"icon", "compact"}) {
    const Row* small = nullptr;
    const Row* large = nullptr;
    for (const Row& row : rows)
      if (row.view == view) (small == nullptr ? small : large) = &row;
    if (small && large && small->ours.shown > 0 && large->ours.shown > 0)
      printf("%s view: %dx the files, %.2fx the time until shown (paint %.2fx, status %.2fx)\n", view,
             large->count / small->count, large->ours.shown / small->ours.shown,
             large->ours.paint / std::max(1.0, small->ours.paint),
             large->ours.status / std::max(1.0, small->ours.status));
  }
  g_free(pcmanfm);
  if (!keep) remove_tree(base);
  XCloseDisplay(screen.display);
  return 0;
}

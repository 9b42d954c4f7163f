// Thumbnails of a folder of images as a view shows them, side by side with
// gdk-pixbuf-thumbnailer: N images (half photos without a preview, half
// PNGs) in a fresh cache; the "view" shows a screenful of 160x120 icon
// boxes (the icon renderer's box at 128 pixels), asks the icon factory for
// each visible icon with the queue limit a view of that size passes, asks
// again for what changed whenever a batch of thumbnails arrives, and pages
// on once every thumbnail of the screen is there. Measured: the time until
// all thumbnails have arrived and the longest stall of the main loop (the
// largest gap between two ticks of a 1 ms timer, and the most processor
// time the main thread spent in one such gap, which leaves out the time a
// busy machine kept it waiting). gdk-pixbuf-thumbnailer
// then makes the same thumbnails, one run per file; both run at nice 5.
//
//   bench-icon-factory [--count N]
//
// Images are generated (ImageMagick), nothing is downloaded.
#include <gtk/gtk.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-icon-factory.h"
#include "bench/image-bench.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"

using namespace kal::bench;

namespace {

constexpr int kColumns = 7, kRows = 6;    // what a 1280x1024 window shows
constexpr int kBoxWidth = 160, kBoxHeight = 120;
constexpr int kCellWidth = 176, kCellHeight = 152;  // with the name below

struct View {
  DravikIconFactory* factory;
  std::vector<DravikFile*> files;
  size_t top = 0;  // the first item on the screen
  int limit = 8;
  guint redraw_id = 0;
  GMainLoop* loop = nullptr;
  gint64 last_tick = 0;
  gint64 last_cpu = 0;
  gint64 longest_stall = 0;
  // The most processor time the main thread spent between two ticks: the
  // stall that is the program's own work, not the machine's other load.
  gint64 longest_busy = 0;
  gint64 longest_redraw = 0;  // the view's own part of it
  int requests = 0;
};

bool done(DravikFile* file, GdkPixbuf* icon) {
  if (dravik_file_get_thumb_state(file) == DRAVIK_FILE_THUMB_STATE_NONE) return true;
  return dravik_file_get_thumb_state(file) != DRAVIK_FILE_THUMB_STATE_LOADING &&
         g_object_get_data(G_OBJECT(icon), "dravik-icon-thumb-path") != nullptr;
}

// One expose of the screen: every visible icon asked for; pages on while
// the whole screen shows thumbnails.
gboolean redraw(gpointer data) {
  auto* view = static_cast<View*>(data);
  view->redraw_id = 0;
  const gint64 start = g_get_monotonic_time();
  struct Timed {
    View* view;
    gint64 start;
    ~Timed() { view->longest_redraw = std::max(view->longest_redraw, g_get_monotonic_time() - start); }
  } timed{view, start};
  for (;;) {
    const size_t end = std::min(view->files.size(), view->top + size_t(kColumns * kRows));
    bool all = true;
    for (size_t i = view->top; i < end; ++i) {
      GdkPixbuf* icon = dravik_icon_factory_load_file_icon_at_size(
          view->factory, view->files[i], DRAVIK_FILE_ICON_STATE_DEFAULT, kBoxWidth, kBoxHeight, view->limit);
      ++view->requests;
      all = done(view->files[i], icon) && all;
      g_object_unref(icon);
    }
    if (!all) return FALSE;
    if (end == view->files.size()) {
      g_main_loop_quit(view->loop);
      return FALSE;
    }
    view->top = end;
  }
}

void files_changed(DravikFileMonitor*, GList*, View* view) {
  if (view->redraw_id == 0) view->redraw_id = g_idle_add(redraw, view);
}

gint64 thread_cpu_time() {
  struct timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return gint64(ts.tv_sec) * G_USEC_PER_SEC + ts.tv_nsec / 1000;
}

gboolean tick(gpointer data) {
  auto* view = static_cast<View*>(data);
  const gint64 now = g_get_monotonic_time(), cpu = thread_cpu_time();
  view->longest_stall = std::max(view->longest_stall, now - view->last_tick);
  view->longest_busy = std::max(view->longest_busy, cpu - view->last_cpu);
  view->last_tick = now;
  view->last_cpu = cpu;
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  // The factory may start the image thumbnailer as this very executable.
  if (int status = 0; internal_command(argc, argv, &status)) return status;
  int count = 1000;
  if (argc == 3 && strcmp(argv[1], "--count") == 0) count = std::max(2, atoi(argv[2]));

  // A fresh cache: the home is a new folder.
  const std::string dir = scratch_with_fresh_home("kalmora-bench-icons-XXXXXX");
  if (dir.empty()) return 1;

  std::printf("generating %d images (photos 1600x1200 without a preview, PNGs 800x600) in %s\n", count, dir.c_str());
  std::fflush(stdout);
  const std::string convert = convert_program();
  const std::string folder = dir + "/pictures";
  g_mkdir_with_parents(folder.c_str(), 0755);
  std::vector<std::string> bases;
  for (const char* seed : {"1", "2"}) {
    const std::string jpeg = dir + "/base-" + seed + ".jpg", png = dir + "/base-" + seed + ".png";
    if (!run({convert, "-seed", seed, "-size", "800x600", "plasma:fractal", "-blur", "0x1", "-resize", "1600x1200!",
              "-attenuate", "0.3", "+noise", "Gaussian", "-quality", "88", jpeg}) ||
        !run({convert, "-seed", seed, "-size", "800x600", "plasma:fractal", "-blur", "0x2", png})) {
      std::fprintf(stderr, "bench-icon-factory: generating the images failed (ImageMagick)\n");
      return 1;
    }
    bases.push_back(jpeg);
    bases.push_back(png);
  }
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string& base = bases[size_t(i) % bases.size()];
    // The same bytes under many names (hard links): each name is a source
    // of its own for both tools.
    const std::string name = folder + "/img-" + std::to_string(i) + base.substr(base.rfind('.'));
    if (link(base.c_str(), name.c_str()) != 0) return 1;
    names.push_back(name);
  }

  const bool display = gtk_init_check(&argc, &argv);
  kal::Ref<GtkIconTheme> theme;
  if (display) {
    theme = kal::ref(gtk_icon_theme_get_default());
  } else {
    theme = kal::adopt(gtk_icon_theme_new());
    gtk_icon_theme_set_custom_theme(theme.get(), "hicolor");
  }
  gtk_icon_theme_append_search_path(theme.get(), KAL_SOURCE_DIR "/data/icons");
  dravik_vfs_init();

  double ours = 0;
  View view{};
  {
    auto factory = kal::adopt(dravik_icon_factory_get_for_icon_theme(theme.get()));
    g_object_set(factory.get(), "show-thumbnails", TRUE, nullptr);
    auto broadcaster = kal::adopt(dravik_file_monitor_get_default());
    view.factory = factory.get();
    // As the icon renderer counts: the cells that fit into the window.
    view.limit = std::max(8, (1280 * 1024) / std::max(256, kCellWidth * kCellHeight));
    view.loop = g_main_loop_new(nullptr, FALSE);
    for (const std::string& name : names) {
      DravikFile* file = dravik_file_get_for_uri(name.c_str(), nullptr);
      if (file == nullptr) return 1;
      view.files.push_back(file);
    }
    kal::Connection changed(broadcaster.get(), g_signal_connect(broadcaster.get(), "files-changed",
                                                                G_CALLBACK(files_changed), &view));
    kal::Source ticker(g_timeout_add(1, tick, &view));
    const gint64 start = g_get_monotonic_time();
    view.last_tick = start;  // the first screen counts too
    view.last_cpu = thread_cpu_time();
    view.redraw_id = g_idle_add(redraw, &view);
    g_main_loop_run(view.loop);
    ours = seconds_since(start);
    for (DravikFile* file : view.files) g_object_unref(file);
    g_main_loop_unref(view.loop);
  }

  const std::string out = dir + "/gdk-pixbuf";
  g_mkdir_with_parents(out.c_str(), 0700);
  int made = 0;
  const gint64 start = g_get_monotonic_time();
  for (size_t i = 0; i < names.size(); ++i)
    if (run({"gdk-pixbuf-thumbnailer", "-s", "128", names[i], out + "/" + std::to_string(i) + ".png"}, true)) ++made;
  const double theirs = seconds_since(start);

  std::printf("\n%d images, every icon at 128 pixels (a 160x120 box), %d on a screen, queue limit %d%s\n", count,
              kColumns * kRows, view.limit, display ? "" : " (no display)");
  std::printf("%-34s %10s %10s %16s\n", "", "seconds", "files/s", "longest stall");
  std::printf("%-34s %10.2f %10.1f %13.1f ms\n", "Kalmora icon factory", ours, count / ours,
              double(view.longest_stall) / 1000.0);
  std::printf("%-34s %10s %10s %13.1f ms\n", "  main thread busy (processor time)", "", "",
              double(view.longest_busy) / 1000.0);
  std::printf("%-34s %10s %10s %13.1f ms\n", "  one screen's icon requests", "", "",
              double(view.longest_redraw) / 1000.0);
  std::printf("%-34s %10.2f %10.1f %16s\n", "gdk-pixbuf-thumbnailer", theirs, made / theirs, "-");
  std::printf("ratio (files/s)                    %10.2fx\n", (count / ours) / (made / theirs));
  if (made != count) std::printf("  (gdk-pixbuf-thumbnailer made %d)\n", made);
  std::printf("icon requests: %d\n", view.requests);

  dravik_vfs_shutdown();
  run({"rm", "-rf", dir});
  return 0;
}

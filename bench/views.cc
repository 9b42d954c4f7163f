// The real kalmora opening a folder of 10 000 and of 100 000 files in its
// icon and compact views, side by side with pcmanfm in the same views, in
// one run on one X server (run it under Xvfb:
// `xvfb-run -a -s "-screen 0 1280x1024x24" bench-views`).
//
// Each run is a fresh process with a fresh home; the rounds interleave the
// two programs and the figures are medians. Every figure of a program
// comes from its own window, found by its process id, and its own CPU
// time, in ms from the start of the process:
//   mapped   its window is viewable
//   painted  its file area shows items
//   idle     its CPU time stopped growing for 1.5 s (the figure is the
//            last growth); cpu: the CPU time until then
// A figure that did not come within its time limit reads "timed out".
//
// With --delete N: N files in a folder of the home are selected with
// Control+A and deleted (moved to the trash) with Delete in kalmora's icon
// view, then in its details view; when a second window of kalmora (the
// progress dialog) shows, the longest time its main loop took to answer (a
// ping every 20 ms) until the last file left the folder, and the time from
// then until kalmora is idle.
//
// Usage: bench-views [--rounds N] [--kalmora PROGRAM] [--delete N] [--keep] [COUNT...]
//   (default: 3 rounds, the kalmora in PATH, 10000 100000)
#include <dirent.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/peer-bench.h"

namespace {

using namespace kal::bench;

constexpr double kLimitS = 120;

struct Figures {
  double mapped = -1, painted = -1, idle = -1, cpu = -1;
};

// Kalmora with the view TYPE, no side pane and a 640x480 window.
std::vector<std::string> kalmora_home(const std::string& home, const std::string& view_type) {
  std::string rc = "[Configuration]\nDefaultView=" + view_type + "\nLastView=" + view_type +
                   "\nLastSidePane=void\nLastWindowWidth=640\nLastWindowHeight=480\n";
  g_mkdir_with_parents((home + "/.config/Dravik").c_str(), 0700);
  g_file_set_contents((home + "/.config/Dravik/dravikrc").c_str(), rc.c_str(), -1, nullptr);
  return home_env(home);
}

// pcmanfm with the view MODE and a 640x480 window.
std::vector<std::string> pcmanfm_home(const std::string& home, const std::string& mode) {
  std::string conf_dir = home + "/.config/pcmanfm/default";
  g_mkdir_with_parents(conf_dir.c_str(), 0700);
  std::string conf = "[ui]\nwin_width=640\nwin_height=480\nsplitter_pos=150\nside_pane_mode=1\nview_mode=" + mode +
                     "\nshow_hidden=0\nsort_type=0\nsort_by=2\n";
  g_file_set_contents((conf_dir + "/pcmanfm.conf").c_str(), conf.c_str(), -1, nullptr);
  return home_env(home);
}

// The file area of each program's 640x480 window.
const Area kKalmoraArea = {10, 80, 600, 330};
const Area kPcmanfmArea = {180, 110, 440, 300};

Figures open_folder(XSession& x, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const Area& area) {
  Figures f;
  WindowRun run;
  if (!run.start(argv, env)) return f;
  f.mapped = run.wait_mapped(x, kLimitS);
  if (f.mapped >= 0) f.painted = run.wait_painted(x, area, kLimitS);
  if (f.painted >= 0) f.idle = run.wait_idle(kLimitS, 0, 0, &f.cpu);
  run.stop();
  return f;
}

size_t entries_in(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  size_t n = 0;
  while (struct dirent* e = readdir(d))
    if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) n++;
  closedir(d);
  return n;
}

// Control+A and Delete on COUNT files in kalmora's view of type VIEW.
int bench_delete(XSession& x, const std::string& kalmora, const std::string& base, int count, const char* view) {
  std::string home = fresh_home(base, "home-delete");
  std::string folder = home + "/many";
  populate(folder, count);
  WindowRun run;
  if (!run.start({kalmora, folder}, kalmora_home(home, view))) return 1;
  double mapped = run.wait_mapped(x, kLimitS);
  double idle = mapped >= 0 ? run.wait_idle(kLimitS) : -1;
  double stall = -1, after = -1, job = -1, dialog = -1, stall_start = -1;
  if (idle >= 0) {
    x.focus(run.window);
    x.key(XK_Control_L, XK_a);
    run.wait_idle(kLimitS);
    gint64 pressed = now_us();
    x.key(NoSymbol, XK_Delete);
    gint64 last_check = 0, emptied = 0, stall_at = 0;
    stall = longest_stall(x, run.window, 900, [&] {
      if (dialog < 0 && x.viewable_windows(run.child.pid) > 1) dialog = double(now_us() - pressed) / 1000;
      if (now_us() - last_check < 200000) return false;
      last_check = now_us();
      if (entries_in(folder) != 0) return false;
      emptied = now_us();
      return true;
    }, &stall_at);
    if (stall_at) stall_start = double(stall_at - pressed) / 1000;
    if (emptied != 0) {
      job = double(emptied - pressed) / 1000;
      double quiet = run.wait_idle(kLimitS, emptied);
      after = quiet < 0 ? -1 : std::max(0.0, quiet);
    }
  }
  run.stop();
  printf("\nControl+A, Delete of %d files in kalmora's %s (%s)\n", count, view, kalmora.c_str());
  printf("  %-44s %s\n", "Delete to a second window (progress dialog)", ms_cell(dialog).c_str());
  printf("  %-44s %s\n", "Delete to the last file out of the folder", ms_cell(job).c_str());
  printf("  %-44s %s\n", "longest main-loop stall until then", ms_cell(stall).c_str());
  printf("  %-44s %s\n", "  which began after Delete at", ms_cell(stall_start).c_str());
  printf("  %-44s %s\n", "from the last file out to kalmora idle", ms_cell(after).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int delete_count = 0;
  WindowBenchOptions options = parse_window_bench_options(argc, argv, [&](const char* name, const char* value) {
    if (strcmp(name, "--delete") != 0) return false;
    delete_count = atoi(value);
    return true;
  });
  std::vector<int> counts = options.counts;
  if (counts.empty() && delete_count == 0) counts = {10000, 100000};
  const int rounds = options.rounds;

  XSession x;
  if (!x.display()) {
    fprintf(stderr, "bench-views: no X display (run it under xvfb-run)\n");
    return 1;
  }
  const std::string& kalmora = options.kalmora;
  if (kalmora.empty()) {
    fprintf(stderr, "bench-views: no kalmora in PATH (install it or give --kalmora)\n");
    return 1;
  }
  gchar* pcmanfm = g_find_program_in_path("pcmanfm");
  if (!pcmanfm) fprintf(stderr, "bench-views: pcmanfm is not installed: only kalmora's figures\n");

  gchar* base_c = g_dir_make_tmp("bench-views-XXXXXX", nullptr);
  std::string base = base_c;
  g_free(base_c);

  if (!counts.empty()) {
    printf("kalmora: %s; medians of %d interleaved rounds, ms from the start of the process\n", kalmora.c_str(),
           rounds);
    printf("%-8s %-8s %-9s %10s %10s %10s %10s\n", "files", "view", "program", "mapped", "painted", "idle", "cpu");
  }
  struct View {
    const char* name;
    const char* ours;
    const char* theirs;
  } const views[] = {{"icon", "DravikIconView", "icon"}, {"compact", "DravikCompactView", "compact"}};
  struct Row {
    int count;
    const char* view;
    Figures ours, theirs;
  };
  std::vector<Row> rows;
  for (int count : counts) {
    std::string folder = base + "/folder-" + std::to_string(count);
    populate(folder, count);
    for (const View& view : views) {
      std::vector<Figures> ours, theirs;
      // One run of each first to warm the disk cache, then the rounds.
      open_folder(x, {kalmora, folder}, kalmora_home(fresh_home(base, "home-ours"), view.ours), kKalmoraArea);
      if (pcmanfm)
        open_folder(x, {pcmanfm, "-n", folder}, pcmanfm_home(fresh_home(base, "home-pcmanfm"), view.theirs),
                    kPcmanfmArea);
      for (int r = 0; r < rounds; r++) {
        ours.push_back(
            open_folder(x, {kalmora, folder}, kalmora_home(fresh_home(base, "home-ours"), view.ours), kKalmoraArea));
        if (pcmanfm)
          theirs.push_back(open_folder(x, {pcmanfm, "-n", folder},
                                       pcmanfm_home(fresh_home(base, "home-pcmanfm"), view.theirs), kPcmanfmArea));
      }
      auto med = [](const std::vector<Figures>& all) {
        Figures m;
        std::vector<double> a, b, c, d;
        for (const Figures& f : all) {
          a.push_back(f.mapped);
          b.push_back(f.painted);
          c.push_back(f.idle);
          d.push_back(f.cpu);
        }
        m.mapped = median(a);
        m.painted = median(b);
        m.idle = median(c);
        m.cpu = median(d);
        return m;
      };
      Row row{count, view.name, med(ours), pcmanfm ? med(theirs) : Figures{}};
      auto print = [&](const char* who, const Figures& f) {
        printf("%-8d %-8s %-9s %s %s %s %s\n", count, view.name, who, ms_cell(f.mapped).c_str(),
               ms_cell(f.painted).c_str(), ms_cell(f.idle).c_str(), ms_cell(f.cpu).c_str());
      };
      print("kalmora", row.ours);
      if (pcmanfm) print("pcmanfm", row.theirs);
      fflush(stdout);
      rows.push_back(row);
    }
  }
  if (pcmanfm && !rows.empty()) {
    printf("\nkalmora / pcmanfm (ratio of medians; below 1 is faster)\n");
    printf("%-8s %-8s %10s %10s %10s\n", "files", "view", "mapped", "painted", "idle");
    for (const Row& row : rows)
      printf("%-8d %-8s %10s %10s %10s\n", row.count, row.view, ratio_cell(row.ours.mapped, row.theirs.mapped).c_str(),
             ratio_cell(row.ours.painted, row.theirs.painted).c_str(),
             ratio_cell(row.ours.idle, row.theirs.idle).c_str());
  }
  if (delete_count > 0)
    for (const char* view : {"DravikIconView", "DravikDetailsView"}) bench_delete(x, kalmora, base, delete_count, view);
  g_free(pcmanfm);
  if (!options.keep) remove_tree(base);
  return 0;
}

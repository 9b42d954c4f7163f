// The real kalmora opening a folder of 10 000 and of 100 000 files in its
// details view and re-sorting it by Size with a click on the column header,
// side by side with pcmanfm in its detailed list view, in one run on one X
// server (run it under Xvfb:
// `xvfb-run -a -s "-screen 0 1280x1024x24" bench-details-view`).
//
// Each folder comes twice: every file empty (equal sizes, the sort breaks
// the ties) and files of varied sizes. Each run is a fresh process with a
// fresh home; the rounds interleave the two programs and the figures are
// medians. Every figure of a program comes from its own window, found by
// its process id, and its own CPU time:
//   mapped   ms from the start until its window is viewable
//   painted  ms from the start until its list shows rows
//   idle     ms from the start until its CPU time stopped growing for 1.5 s
//   sort     a click on the Size header to the process idle again (the last
//            growth of its CPU time); sort-cpu the CPU time it took
// A figure that did not come within its time limit, or a click that sorted
// nothing (kalmora keeps the sort column in its preferences; pcmanfm must
// at least spend CPU time on it), reads "timed out".
//
// Usage: bench-details-view [--rounds N] [--kalmora PROGRAM] [--keep] [COUNT...]
//   (default: 3 rounds, the kalmora in PATH, 10000 100000)
#include <glib.h>
#include <glib/gstdio.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/peer-bench.h"

namespace {

using namespace kal::bench;

constexpr double kLimitS = 180;

struct Figures {
  double mapped = -1, painted = -1, idle = -1, sort = -1, sort_cpu = -1;
};

// The details view with Name, Size, Type and Date Modified at fixed widths
// of 200 pixels (the Size header spans x 200 to 400), sorted by name, no
// side pane, a 640x480 window.
std::vector<std::string> kalmora_home(const std::string& home) {
  const char* columns = "DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE,DRAVIK_COLUMN_DATE_MODIFIED";
  std::string rc = std::string("[Configuration]\nDefaultView=DravikDetailsView\nLastView=DravikDetailsView\n") +
                   "LastSidePane=void\nLastWindowWidth=640\nLastWindowHeight=480\nLastDetailsViewFixedColumns=TRUE\n" +
                   "LastDetailsViewColumnOrder=" + columns + "\nLastDetailsViewVisibleColumns=" + columns +
                   "\nLastDetailsViewColumnWidths=200,200,200,200,200,200,200,200,200,200\n" +
                   "LastSortColumn=DRAVIK_COLUMN_NAME\nLastSortOrder=GTK_SORT_ASCENDING\n";
  g_mkdir_with_parents((home + "/.config/Dravik").c_str(), 0700);
  g_file_set_contents((home + "/.config/Dravik/dravikrc").c_str(), rc.c_str(), -1, nullptr);
  return home_env(home);
}

bool kalmora_sorted_by_size(const std::string& home) {
  gchar* text = nullptr;
  if (!g_file_get_contents((home + "/.config/Dravik/dravikrc").c_str(), &text, nullptr, nullptr)) return false;
  bool sorted = strstr(text, "LastSortColumn=DRAVIK_COLUMN_SIZE") != nullptr;
  g_free(text);
  return sorted;
}

std::vector<std::string> pcmanfm_home(const std::string& home) {
  std::string conf_dir = home + "/.config/pcmanfm/default";
  g_mkdir_with_parents(conf_dir.c_str(), 0700);
  std::string conf =
      "[ui]\nwin_width=640\nwin_height=480\nsplitter_pos=150\nside_pane_mode=1\nview_mode=list\nshow_hidden=0\n"
      "sort_type=0\nsort_by=2\n";
  g_file_set_contents((conf_dir + "/pcmanfm.conf").c_str(), conf.c_str(), -1, nullptr);
  return home_env(home);
}

struct Program {
  const char* name;
  Area rows;             // where the list shows rows
  int size_x, size_y;    // the middle of the Size header
};
const Program kKalmora = {"kalmora", {10, 100, 580, 300}, 300, 80};
const Program kPcmanfm = {"pcmanfm", {180, 95, 440, 300}, 528, 77};

Figures run(XSession& x, const Program& program, const std::vector<std::string>& argv, const std::string& home,
            const std::vector<std::string>& env) {
  Figures f;
  WindowRun w;
  if (!w.start(argv, env)) return f;
  f.mapped = w.wait_mapped(x, kLimitS);
  if (f.mapped >= 0) f.painted = w.wait_painted(x, program.rows, kLimitS);
  if (f.painted >= 0) f.idle = w.wait_idle(kLimitS);
  if (f.idle >= 0) {
    double cpu_before = cpu_ms_of(w.child.pid);
    gint64 clicked = now_us();
    x.click(w.window, program.size_x, program.size_y);
    double cpu = -1;
    double sorted = w.wait_idle(kLimitS, clicked, cpu_before, &cpu);
    bool took_effect = &program == &kKalmora ? kalmora_sorted_by_size(home) : cpu > 0;
    if (sorted >= 0 && took_effect) {
      f.sort = std::max(0.0, sorted);
      f.sort_cpu = cpu;
    }
  }
  w.stop();
  return f;
}

Figures medians(const std::vector<Figures>& all) {
  std::vector<double> a, b, c, d, e;
  for (const Figures& f : all) {
    a.push_back(f.mapped);
    b.push_back(f.painted);
    c.push_back(f.idle);
    d.push_back(f.sort);
    e.push_back(f.sort_cpu);
  }
  return {median(a), median(b), median(c), median(d), median(e)};
}

}  // namespace

int main(int argc, char** argv) {
  WindowBenchOptions options = parse_window_bench_options(argc, argv, [](const char*, const char*) { return false; });
  std::vector<int> counts = options.counts;
  if (counts.empty()) counts = {10000, 100000};
  const int rounds = options.rounds;

  XSession x;
  if (!x.display()) {
    fprintf(stderr, "bench-details-view: no X display (run it under xvfb-run)\n");
    return 1;
  }
  const std::string& kalmora = options.kalmora;
  if (kalmora.empty()) {
    fprintf(stderr, "bench-details-view: no kalmora in PATH (install it or give --kalmora)\n");
    return 1;
  }
  gchar* pcmanfm = g_find_program_in_path("pcmanfm");
  if (!pcmanfm) fprintf(stderr, "bench-details-view: pcmanfm is not installed: only kalmora's figures\n");

  gchar* base_c = g_dir_make_tmp("bench-details-XXXXXX", nullptr);
  std::string base = base_c;
  g_free(base_c);

  printf("kalmora: %s; medians of %d interleaved rounds; mapped, painted and idle in ms from the start, sort in ms "
         "from the click\n",
         kalmora.c_str(), rounds);
  printf("%-8s %-7s %-9s %10s %10s %10s %10s %10s\n", "files", "sizes", "program", "mapped", "painted", "idle", "sort",
         "sort-cpu");
  struct Row {
    int count;
    const char* sizes;
    Figures ours, theirs;
  };
  std::vector<Row> rows;
  for (int count : counts) {
    for (bool varied : {false, true}) {
      const char* sizes = varied ? "varied" : "equal";
      std::string folder = base + "/folder-" + std::to_string(count) + "-" + sizes;
      populate(folder, count, varied);
      std::vector<Figures> ours, theirs;
      auto one = [&](bool mine) {
        std::string home = fresh_home(base, mine ? "home-ours" : "home-pcmanfm");
        return mine ? run(x, kKalmora, {kalmora, folder}, home, kalmora_home(home))
                    : run(x, kPcmanfm, {pcmanfm, "-n", folder}, home, pcmanfm_home(home));
      };
      // One run of each first to warm the disk cache, then the rounds.
      one(true);
      if (pcmanfm) one(false);
      for (int r = 0; r < rounds; r++) {
        ours.push_back(one(true));
        if (pcmanfm) theirs.push_back(one(false));
      }
      Row row{count, sizes, medians(ours), pcmanfm ? medians(theirs) : Figures{}};
      auto print = [&](const char* who, const Figures& f) {
        printf("%-8d %-7s %-9s %s %s %s %s %s\n", count, sizes, who, ms_cell(f.mapped).c_str(),
               ms_cell(f.painted).c_str(), ms_cell(f.idle).c_str(), ms_cell(f.sort).c_str(),
               ms_cell(f.sort_cpu).c_str());
      };
      print("kalmora", row.ours);
      if (pcmanfm) print("pcmanfm", row.theirs);
      fflush(stdout);
      rows.push_back(row);
    }
  }
  if (pcmanfm) {
    printf("\nkalmora / pcmanfm (ratio of medians; below 1 is faster)\n");
    printf("%-8s %-7s %10s %10s %10s %10s\n", "files", "sizes", "mapped", "painted", "idle", "sort");
    for (const Row& row : rows)
      printf("%-8d %-7s %10s %10s %10s %10s\n", row.count, row.sizes,
             ratio_cell(row.ours.mapped, row.theirs.mapped).c_str(),
             ratio_cell(row.ours.painted, row.theirs.painted).c_str(),
             ratio_cell(row.ours.idle, row.theirs.idle).c_str(), ratio_cell(row.ours.sort, row.theirs.sort).c_str());
  }
  g_free(pcmanfm);
  if (!options.keep) remove_tree(base);
  return 0;
}

// The details view on a folder of 10 000 and of 100 000 files of varied
// sizes, side by side with a plain GtkTreeView over a GtkListStore of the
// same rows and with pcmanfm in its detailed list view, in one run on one X
// server (run it under Xvfb: `xvfb-run -a -s "-screen 0 1280x1024x24"
// bench-details-view`).
//
// Each figure comes from a fresh process (this program run again as a
// child, or pcmanfm with a private home):
//   ours, path     the details view from the folder's path: process start
//                  to the first paint with rows (wall, and the process's CPU
//                  time read from /proc)
//   ours, loaded   the folder loaded first, then a new details view of it
//                  until its first paint with rows
//   plain          the rows' ten texts and a 64-bit size key made first,
//                  then a GtkListStore filled and shown in a GtkTreeView of
//                  ten columns until its first paint
//   pcmanfm        process start until its window shows rows
// then a click on the Size header until the view is repainted (ours and
// plain, timed inside), for pcmanfm an xdotool click on its Size header
// until its process is idle (its CPU time in /proc stops moving), each with
// fixed columns off and on (ours and plain); and the resident size at the
// end. Usage: bench-details-view [COUNT...] [--keep]
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <grp.h>
#include <gtk/gtk.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/views/dravik-details-view.h"
#include "app/views/dravik-list-model.h"
#include "bench/peer-bench.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"

namespace {

using namespace kal::bench;

double cpu_ms_self() {
  struct rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// utime + stime of a process in ms, -1 when it is gone.
double cpu_ms_of(GPid pid) {
  gchar* text = nullptr;
  std::string file = "/proc/" + std::to_string(pid) + "/stat";
  if (!g_file_get_contents(file.c_str(), &text, nullptr, nullptr)) return -1;
  const char* p = strrchr(text, ')');
  double ms = -1;
  unsigned long utime = 0, stime = 0;
  // Fields after the name: state is field 3; utime and stime are 14 and 15.
  if (p && sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) == 2)
    ms = double(utime + stime) * 1000.0 / double(sysconf(_SC_CLK_TCK));
  g_free(text);
  return ms;
}

long rss_kb_of(const std::string& pid) {
  gchar* text = nullptr;
  if (!g_file_get_contents(("/proc/" + pid + "/status").c_str(), &text, nullptr, nullptr)) return -1;
  const char* at = strstr(text, "VmRSS:");
  long kb = at ? atol(at + 6) : -1;
  g_free(text);
  return kb;
}


// ---- The child: one view, timed from inside --------------------------------

struct Paint {
  GtkWidget* tree_view = nullptr;
  gint rows_wanted = 0;
  bool painted = false;
  gint64 start_us = 0;
  double start_cpu = 0;
  double wall_ms = -1, cpu_ms = -1;
};

Paint paint;

gboolean on_expose(GtkWidget* widget, GdkEventExpose* event, gpointer) {
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(widget));
  if (paint.painted || !model || event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(widget))) return FALSE;
  if (gtk_tree_model_iter_n_children(model, nullptr) < paint.rows_wanted) return FALSE;
  paint.painted = true;
  paint.wall_ms = double(now_us() - paint.start_us) / 1000;
  paint.cpu_ms = cpu_ms_self() - paint.start_cpu;
  return FALSE;
}

void start_timer() {
  paint.painted = false;
  paint.start_us = now_us();
  paint.start_cpu = cpu_ms_self();
}

void wait_painted() {
  gint64 end = now_us() + 300 * G_USEC_PER_SEC;
  while (!paint.painted && now_us() < end) gtk_main_iteration_do(TRUE);
}

GtkWidget* new_window() {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 640, 480);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  return window;
}

void watch(GtkWidget* tree_view, gint rows) {
  paint.tree_view = tree_view;
  paint.rows_wanted = rows;
  g_signal_connect_after(tree_view, "expose-event", G_CALLBACK(on_expose), nullptr);
}

// A click on the Size header until the rows are painted again.
void resort(GtkTreeViewColumn* size_column) {
  start_timer();
  gtk_tree_view_column_clicked(size_column);
  gdk_window_invalidate_rect(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(paint.tree_view)), nullptr, TRUE);
  wait_painted();
  printf("sorted\t%.1f\t%.1f\n", paint.wall_ms, paint.cpu_ms);
}

GtkTreeViewColumn* column_sorting(GtkTreeView* tree_view, gint id) {
  GList* columns = gtk_tree_view_get_columns(tree_view);
  GtkTreeViewColumn* found = nullptr;
  for (GList* lp = columns; lp; lp = lp->next)
    if (gtk_tree_view_column_get_sort_column_id(GTK_TREE_VIEW_COLUMN(lp->data)) == id)
      found = GTK_TREE_VIEW_COLUMN(lp->data);
  g_list_free(columns);
  return found;
}

int run_ours(const std::string& folder, int count, bool fixed, bool loaded) {
  dravik_register_value_transforms();
  dravik_vfs_init();
  auto preferences = kal::adopt(dravik_preferences_get_default());
  g_object_set(preferences.get(), "last-details-view-fixed-columns", fixed, "last-sort-column", DRAVIK_COLUMN_NAME,
               nullptr);
  kal::Error error;
  auto directory = kal::adopt(dravik_file_get_for_uri(folder.c_str(), error.out()));
  if (!directory) {
    fprintf(stderr, "%s\n", error.message());
    return 1;
  }
  kal::Ref<DravikFolder> held;
  if (loaded) {
    held = kal::adopt(dravik_folder_get_for_file(directory.get()));
    while (dravik_folder_get_loading(held.get())) gtk_main_iteration_do(TRUE);
    start_timer();
  }
  GtkWidget* window = new_window();
  GtkWidget* view = GTK_WIDGET(g_object_new(DRAVIK_TYPE_DETAILS_VIEW, nullptr));
  gtk_container_add(GTK_CONTAINER(window), view);
  watch(gtk_bin_get_child(GTK_BIN(view)), count);
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(view), directory.get());
  gtk_widget_show_all(window);
  wait_painted();
  printf("painted\t%.1f\t%.1f\n", paint.wall_ms, paint.cpu_ms);
  fflush(stdout);
  resort(column_sorting(GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(view))), DRAVIK_COLUMN_SIZE));
  printf("rss\t%ld\n", rss_kb_of("self"));
  fflush(stdout);
  gtk_widget_destroy(window);
  held.reset();
  directory.reset();
  preferences.reset();
  while (gtk_events_pending()) gtk_main_iteration();
  dravik_vfs_shutdown();
  return 0;
}

enum { SIZE_KEY = 10, N_STORE_COLUMNS = 11 };

std::string format_time(time_t t) {
  char text[64];
  struct tm tm;
  localtime_r(&t, &tm);
  strftime(text, sizeof text, "%x %X", &tm);
  return text;
}

int run_plain(const std::string& folder, int count, bool fixed) {
  // The texts first: what the list model would show.
  struct Row {
    std::string texts[10];
    gint64 size;
  };
  std::vector<Row> rows;
  rows.reserve(size_t(count));
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  for (const gchar* name; dir && (name = g_dir_read_name(dir)) != nullptr;) {
    struct stat st;
    std::string path = folder + "/" + name;
    if (stat(path.c_str(), &st) != 0) continue;
    Row row;
    gchar* size = g_format_size(guint64(st.st_size));
    struct passwd* pw = getpwuid(st.st_uid);
    struct group* gr = getgrgid(st.st_gid);
    row.texts[DRAVIK_COLUMN_DATE_ACCESSED] = format_time(st.st_atime);
    row.texts[DRAVIK_COLUMN_DATE_MODIFIED] = format_time(st.st_mtime);
    row.texts[DRAVIK_COLUMN_GROUP] = gr ? gr->gr_name : "";
    row.texts[DRAVIK_COLUMN_MIME_TYPE] = "text/plain";
    row.texts[DRAVIK_COLUMN_NAME] = name;
    row.texts[DRAVIK_COLUMN_OWNER] = pw ? pw->pw_name : "";
    row.texts[DRAVIK_COLUMN_PERMISSIONS] = "-rw-r--r--";
    row.texts[DRAVIK_COLUMN_SIZE] = size;
    row.texts[DRAVIK_COLUMN_TYPE] = "plain text document";
    row.texts[DRAVIK_COLUMN_NONE] = name;
    row.size = st.st_size;
    g_free(size);
    rows.push_back(std::move(row));
  }
  if (dir) g_dir_close(dir);

  start_timer();
  GType types[N_STORE_COLUMNS];
  for (int i = 0; i < 10; i++) types[i] = G_TYPE_STRING;
  types[SIZE_KEY] = G_TYPE_INT64;
  GtkListStore* store = gtk_list_store_newv(N_STORE_COLUMNS, types);
  for (const Row& row : rows) {
    GtkTreeIter iter;
    gtk_list_store_insert_with_values(store, &iter, -1, 0, row.texts[0].c_str(), 1, row.texts[1].c_str(), 2,
                                      row.texts[2].c_str(), 3, row.texts[3].c_str(), 4, row.texts[4].c_str(), 5,
                                      row.texts[5].c_str(), 6, row.texts[6].c_str(), 7, row.texts[7].c_str(), 8,
                                      row.texts[8].c_str(), 9, row.texts[9].c_str(), SIZE_KEY, row.size, -1);
  }
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(store), DRAVIK_COLUMN_NAME, GTK_SORT_ASCENDING);
  GtkWidget* window = new_window();
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  GtkWidget* tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  const gint order[] = {DRAVIK_COLUMN_NAME, DRAVIK_COLUMN_SIZE, DRAVIK_COLUMN_TYPE, DRAVIK_COLUMN_DATE_MODIFIED,
                        DRAVIK_COLUMN_DATE_ACCESSED, DRAVIK_COLUMN_OWNER, DRAVIK_COLUMN_PERMISSIONS,
                        DRAVIK_COLUMN_MIME_TYPE, DRAVIK_COLUMN_GROUP, DRAVIK_COLUMN_NONE};
  for (gint id : order) {
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", renderer, "text", id, nullptr);
    gtk_tree_view_column_set_sort_column_id(column, id == DRAVIK_COLUMN_SIZE ? SIZE_KEY : id);
    gtk_tree_view_column_set_resizable(column, TRUE);
    gtk_tree_view_column_set_visible(column, id == DRAVIK_COLUMN_NAME || id == DRAVIK_COLUMN_SIZE ||
                                                 id == DRAVIK_COLUMN_TYPE || id == DRAVIK_COLUMN_DATE_MODIFIED);
    if (fixed) {
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, id == DRAVIK_COLUMN_NAME ? 200 : 50);
    }
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree_view), column);
  }
  if (fixed) gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(tree_view), TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), tree_view);
  gtk_container_add(GTK_CONTAINER(window), scrolled);
  watch(tree_view, count);
  gtk_widget_show_all(window);
  wait_painted();
  printf("painted\t%.1f\t%.1f\n", paint.wall_ms, paint.cpu_ms);
  fflush(stdout);
  // The size column sorts by the key.
  GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(tree_view));
  GtkTreeViewColumn* size_column = GTK_TREE_VIEW_COLUMN(g_list_nth_data(columns, 1));
  g_list_free(columns);
  resort(size_column);
  printf("rss\t%ld\n", rss_kb_of("self"));
  fflush(stdout);
  gtk_widget_destroy(window);
  return 0;
}

// ---- The parent ---------------------------------------------------------------

// The fields after KIND of the child's first line of that kind, and its
// arrival in ms after the start; empty on time-out.
std::vector<std::string> wait_fields(Child& child, const std::string& kind, double* at_ms = nullptr,
                                     double timeout_s = 300) {
  std::string line;
  double at = child.first_line(kind + "\t", &line, timeout_s);
  if (at < 0) return {};
  if (at_ms) *at_ms = at;
  std::vector<std::string> fields;
  gchar** parts = g_strsplit(line.c_str(), "\t", -1);
  for (gchar** p = parts + 1; *p; p++) fields.push_back(*p);
  g_strfreev(parts);
  return fields;
}

struct Figures {
  double paint_wall = -1, paint_cpu = -1, start_wall = -1, start_cpu = -1, sort_wall = -1, sort_cpu = -1;
  long rss_kb = -1;
};



Figures run_child(const std::string& self, const std::string& mode, const std::string& folder, int count, bool fixed,
                  const std::string& home) {
  Figures f;
  Child child;
  if (!child.start({self, "--child=" + mode, "--folder=" + folder, "--count=" + std::to_string(count),
                    fixed ? "--fixed" : "--grow"},
                   home_env(home)))
    return f;
  double at = -1;
  auto painted = wait_fields(child, "painted", &at);
  if (painted.size() == 2) {
    f.paint_wall = g_ascii_strtod(painted[0].c_str(), nullptr);
    f.paint_cpu = g_ascii_strtod(painted[1].c_str(), nullptr);
    f.start_wall = at;
    f.start_cpu = cpu_ms_of(child.pid);
  }
  auto sorted = wait_fields(child, "sorted");
  if (sorted.size() == 2) {
    f.sort_wall = g_ascii_strtod(sorted[0].c_str(), nullptr);
    f.sort_cpu = g_ascii_strtod(sorted[1].c_str(), nullptr);
  }
  auto rss = wait_fields(child, "rss");
  if (rss.size() == 1) f.rss_kb = atol(rss[0].c_str());
  if (!child.wait_exit()) child.stop();
  return f;
}

// How long pcmanfm may take for each step.
constexpr int kPeerTimeoutS = 180;

// The spread of the brightness of a rectangle of the screen.
double screen_spread(Display* display, int x, int y, int width, int height) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, unsigned(width), unsigned(height), AllPlanes,
                            ZPixmap);
  if (!image) return 0;
  double sum = 0, sum2 = 0;
  for (int j = 0; j < height; j += 2)
    for (int i = 0; i < width; i += 2) {
      unsigned long pixel = XGetPixel(image, i, j);
      double v = double((pixel >> 16) & 255) + double((pixel >> 8) & 255) + double(pixel & 255);
      sum += v;
      sum2 += v * v;
    }
  XDestroyImage(image);
  double n = double((width / 2) * (height / 2));
  double mean = sum / n;
  return std::sqrt(std::max(0.0, sum2 / n - mean * mean));
}

// pcmanfm in its detailed list: start until its file area shows rows, then
// an xdotool click on its Size header until its process is idle.
Figures run_pcmanfm(const std::string& folder, const std::string& home) {
  Figures f;
  std::string conf_dir = home + "/.config/pcmanfm/default";
  g_mkdir_with_parents(conf_dir.c_str(), 0700);
  std::string conf =
      "[ui]\nwin_width=640\nwin_height=480\nsplitter_pos=150\nside_pane_mode=1\nview_mode=list\nshow_hidden=0\n"
      "sort_type=0\nsort_by=2\n";
  g_file_set_contents((conf_dir + "/pcmanfm.conf").c_str(), conf.c_str(), -1, nullptr);
  Child child;
  if (!child.start({"pcmanfm", "-n", folder}, home_env(home))) return f;
  // Its window shows rows once the file area shows more than a plain
  // background, read from the screen.
  Display* display = XOpenDisplay(nullptr);
  gint64 end = now_us() + kPeerTimeoutS * G_USEC_PER_SEC;
  bool shown = false;
  while (display && !shown && now_us() < end) {
    shown = screen_spread(display, 160, 95, 440, 300) > 20;
    if (!shown) g_usleep(2000);
  }
  if (display) XCloseDisplay(display);
  if (shown) {
    f.start_wall = double(now_us() - child.started) / 1000;
    f.start_cpu = cpu_ms_of(child.pid);
  } else {
    fprintf(stderr, "bench-details-view: pcmanfm showed no rows within %d s\n", kPeerTimeoutS);
  }
  // Idle: its CPU time stays put for half a second. Returns the CPU time
  // then and, in BUSY_MS, when it last moved after SINCE.
  auto wait_idle = [&](double cpu, gint64 since, double* busy_ms) {
    gint64 changed = since;
    while (now_us() - changed < 500000 && now_us() - since < kPeerTimeoutS * G_USEC_PER_SEC) {
      g_usleep(10000);
      double c = cpu_ms_of(child.pid);
      if (c != cpu) {
        cpu = c;
        changed = now_us();
      }
    }
    *busy_ms = double(changed - since) / 1000;
    return cpu;
  };
  double busy = 0;
  double cpu_before = wait_idle(cpu_ms_of(child.pid), now_us(), &busy);
  gint64 clicked = now_us();
  if (shown && system("xdotool mousemove 540 77 click 1") == 0) {
    double cpu_after = wait_idle(cpu_before, clicked, &busy);
    f.sort_wall = busy;
    f.sort_cpu = cpu_after - cpu_before;
  }
  f.rss_kb = rss_kb_of(std::to_string(child.pid));
  child.stop();
  return f;
}

std::string cell(double v) {
  if (v < 0) return "      -";
  char text[32];
  snprintf(text, sizeof text, "%7.0f", v);
  return text;
}

int child_main(int argc, char** argv) {
  gchar* mode = nullptr;
  gchar* folder = nullptr;
  gint count = 0;
  gboolean fixed = FALSE, grow = FALSE;
  GOptionEntry entries[] = {
      {"child", 0, 0, G_OPTION_ARG_STRING, &mode, "ours-path, ours-loaded or plain", "MODE"},
      {"folder", 0, 0, G_OPTION_ARG_FILENAME, &folder, "the folder", "DIR"},
      {"count", 0, 0, G_OPTION_ARG_INT, &count, "its number of files", "N"},
      {"fixed", 0, 0, G_OPTION_ARG_NONE, &fixed, "fixed columns", nullptr},
      {"grow", 0, 0, G_OPTION_ARG_NONE, &grow, "growing columns", nullptr},
      {},
  };
  start_timer();
  if (!gtk_init_with_args(&argc, &argv, nullptr, entries, nullptr, nullptr) || !mode || !folder) return 1;
  std::string m = mode;
  int status = m == "plain" ? run_plain(folder, count, fixed)
                            : run_ours(folder, count, fixed, m == "ours-loaded");
  g_free(mode);
  g_free(folder);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++)
    if (g_str_has_prefix(argv[i], "--child=")) return child_main(argc, argv);
  std::vector<int> counts;
  bool keep = false;
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--keep") == 0) keep = true;
    else counts.push_back(atoi(argv[i]));
  }
  if (counts.empty()) counts = {10000, 100000};
  if (!g_getenv("DISPLAY")) {
    fprintf(stderr, "bench-details-view: no X display (run it under xvfb-run)\n");
    return 1;
  }
  gchar* self_c = g_file_read_link("/proc/self/exe", nullptr);
  std::string self = self_c;
  g_free(self_c);
  gchar* pcmanfm = g_find_program_in_path("pcmanfm");
  gchar* xdotool = g_find_program_in_path("xdotool");
  if (!pcmanfm || !xdotool) fprintf(stderr, "bench-details-view: pcmanfm or xdotool missing: only our figures\n");

  gchar* base_c = g_dir_make_tmp("bench-details-view-XXXXXX", nullptr);
  std::string base = base_c;
  g_free(base_c);

  printf("%-7s %-13s %-5s %7s %7s %7s %7s %7s %7s %7s\n", "files", "program", "cols", "start", "cpu", "paint", "cpu",
         "sort", "cpu", "rss-MB");
  struct Row {
    int count;
    std::string program, columns;
    Figures f;
  };
  std::vector<Row> rows;
  auto print = [&](const Row& r) {
    printf("%-7d %-13s %-5s %s %s %s %s %s %s %7.1f\n", r.count, r.program.c_str(), r.columns.c_str(),
           cell(r.f.start_wall).c_str(), cell(r.f.start_cpu).c_str(), cell(r.f.paint_wall).c_str(),
           cell(r.f.paint_cpu).c_str(), cell(r.f.sort_wall).c_str(), cell(r.f.sort_cpu).c_str(), r.f.rss_kb / 1024.0);
    fflush(stdout);
  };
  for (int count : counts) {
    std::string folder = base + "/folder-" + std::to_string(count);
    populate(folder, count, true);
    for (bool fixed : {false, true}) {
      for (const char* mode : {"ours-path", "ours-loaded", "plain"}) {
        // Once to warm the caches, then measured.
        run_child(self, mode, folder, count, fixed, fresh_home(base, "home"));
        Row row{count, mode, fixed ? "fixed" : "grow", run_child(self, mode, folder, count, fixed, fresh_home(base, "home"))};
        print(row);
        rows.push_back(row);
      }
    }
    if (pcmanfm && xdotool) {
      // The folder is in the disk cache by now; a warm-up run of the peer
      // only where it is quick.
      if (count <= 10000) run_pcmanfm(folder, fresh_home(base, "home-pcmanfm"));
      Row row{count, "pcmanfm", "-", run_pcmanfm(folder, fresh_home(base, "home-pcmanfm"))};
      print(row);
      rows.push_back(row);
    }
  }

  printf("\n");
  auto find = [&](int count, const std::string& program, const std::string& columns) -> const Figures* {
    for (const Row& r : rows)
      if (r.count == count && r.program == program && (columns.empty() || r.columns == columns)) return &r.f;
    return nullptr;
  };
  for (int count : counts) {
    for (const char* columns : {"grow", "fixed"}) {
      const Figures* loaded = find(count, "ours-loaded", columns);
      const Figures* plain = find(count, "plain", columns);
      if (loaded && plain && loaded->paint_wall > 0 && plain->paint_wall > 0)
        printf("%d files, %s columns: loaded folder painted in %.2fx the plain tree view's time, re-sorted in %.2fx\n",
               count, columns, loaded->paint_wall / plain->paint_wall,
               loaded->sort_wall / std::max(1.0, plain->sort_wall));
      const Figures* path = find(count, "ours-path", columns);
      const Figures* theirs = find(count, "pcmanfm", "");
      if (path && theirs && path->start_wall > 0 && theirs->start_wall > 0)
        printf("%d files, %s columns: from the path shown in %.2fx pcmanfm's time (sort %.2fx)\n", count, columns,
               path->start_wall / theirs->start_wall, path->sort_wall / std::max(1.0, theirs->sort_wall));
    }
  }
  if (counts.size() >= 2) {
    int small = counts.front(), large = counts.back();
    for (const char* columns : {"grow", "fixed"}) {
      const Figures* a = find(small, "ours-path", columns);
      const Figures* b = find(large, "ours-path", columns);
      if (a && b && a->start_wall > 0)
        printf("%s columns: %dx the files, %.2fx the time from the path (paint after load %.2fx, sort %.2fx)\n",
               columns, large / small, b->start_wall / a->start_wall,
               find(large, "ours-loaded", columns)->paint_wall / std::max(1.0, find(small, "ours-loaded", columns)->paint_wall),
               b->sort_wall / std::max(1.0, a->sort_wall));
    }
  }
  g_free(pcmanfm);
  g_free(xdotool);
  if (!keep) remove_tree(base);
  return 0;
}

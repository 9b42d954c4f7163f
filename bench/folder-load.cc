// Loading a folder of 100 000 files into a DravikFolder and sorting its
// files in natural order, side by side with GLib (reading the same names
// and sorting them by g_utf8_collate_key_for_filename) and with `ls -l`
// (which lists, stats and sorts), in one run on the same folder (made here,
// in /tmp). Then a reload that finds everything unchanged, which is what
// every change inside a big folder costs.
// Usage: bench-folder-load [COUNT] [--keep]
#include <glib.h>
#include <glib/gstdio.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"
#include "vfs/dravik-vfs-init.h"

namespace {

double now() { return double(g_get_monotonic_time()) / 1e6; }

// Names where natural order matters: numbered photos, tracks, versions,
// mixed case and some non-ASCII names.
std::string make_name(int i) {
  char name[128];
  switch (i % 8) {
    case 0: snprintf(name, sizeof name, "file%d.txt", i); break;
    case 1: snprintf(name, sizeof name, "IMG_%05d.JPG", i); break;
    case 2: snprintf(name, sizeof name, "Track %d - Song.mp3", i); break;
    case 3: snprintf(name, sizeof name, "report-v%d.%d.pdf", i / 100, i % 100); break;
    case 4: snprintf(name, sizeof name, "Résumé %d.odt", i); break;
    case 5: snprintf(name, sizeof name, "notes_%06d", i); break;
    case 6: snprintf(name, sizeof name, "Über %d.png", i); break;
    default: snprintf(name, sizeof name, "data%dpart%d.csv", i % 97, i); break;
  }
  return name;
}

void populate(const std::string& dir, int count) {
  for (int i = 0; i < count; ++i) {
    std::string file = dir + "/" + make_name(i);
    FILE* fp = fopen(file.c_str(), "w");
    if (fp == nullptr) {
      perror(file.c_str());
      exit(1);
    }
    fclose(fp);
  }
}

gint compare_files(gconstpointer a, gconstpointer b) {
  return dravik_file_compare_by_name(DRAVIK_FILE(const_cast<gpointer>(a)), DRAVIK_FILE(const_cast<gpointer>(b)),
                                     FALSE);
}

struct OursTimes {
  double load = 0, sort = 0, list_sort = 0, reload = 0;
  guint n = 0;
};

// Everything from a cold file cache: the folder is the only holder of its
// files, so releasing it empties the cache again.
OursTimes run_ours(DravikFile* dir_file) {
  OursTimes t;
  double t0 = now();
  DravikFolder* folder = dravik_folder_get_for_file(dir_file);
  t.load = now() - t0;

  t0 = now();
  GList* sorted = g_list_sort(g_list_copy(dravik_folder_get_files(folder)), compare_files);
  t.list_sort = now() - t0;
  t.n = g_list_length(sorted);
  g_list_free(sorted);

  // As a list model sorts its rows: an array of the files.
  t0 = now();
  std::vector<DravikFile*> rows;
  rows.reserve(t.n);
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next) rows.push_back(DRAVIK_FILE(lp->data));
  std::sort(rows.begin(), rows.end(),
            [](DravikFile* a, DravikFile* b) { return dravik_file_compare_by_name(a, b, FALSE) < 0; });
  t.sort = now() - t0;

  t0 = now();
  dravik_folder_reload(folder);
  t.reload = now() - t0;

  g_object_unref(folder);
  return t;
}

double run_glib(const std::string& dir, guint* n) {
  double t0 = now();
  GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
  std::vector<std::pair<gchar*, gchar*>> entries;  // collation key, name
  while (const gchar* name = g_dir_read_name(d)) {
    // Display names are UTF-8, as the folder's are.
    gchar* display = g_filename_display_name(name);
    entries.emplace_back(g_utf8_collate_key_for_filename(display, -1), display);
  }
  g_dir_close(d);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return strcmp(a.first, b.first) < 0; });
  double t = now() - t0;
  *n = entries.size();
  for (auto& e : entries) {
    g_free(e.first);
    g_free(e.second);
  }
  return t;
}

double run_ls(const std::string& dir, const char* options) {
  std::string command = std::string("ls ") + options + " '" + dir + "' > /dev/null";
  double t0 = now();
  if (system(command.c_str()) != 0) fprintf(stderr, "ls failed\n");
  return now() - t0;
}

void print_row(const char* what, double seconds, guint n) {
  printf("%-52s %9.1f ms  %10.0f files/s\n", what, seconds * 1e3, n / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  int count = 100000;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--keep") == 0)
      keep = true;
    else
      count = atoi(argv[i]);
  }
  // Natural order and GLib's keys both follow the locale's collation; ls
  // is run under the same locale.
  if (setlocale(LC_ALL, "") == nullptr || strstr(setlocale(LC_ALL, nullptr), "UTF-8") == nullptr) {
    if (setlocale(LC_ALL, "C.UTF-8") != nullptr) g_setenv("LC_ALL", "C.UTF-8", TRUE);
  }
  printf("locale %s\n", setlocale(LC_ALL, nullptr));

  gchar* dir = g_strdup("/tmp/kalmora-bench-folder-load-XXXXXX");
  if (g_mkdtemp(dir) == nullptr) {
    perror("mkdtemp");
    return 1;
  }
  printf("folder %s: making %d files\n", dir, count);
  populate(dir, count);

  dravik_vfs_init();
  DravikFile* dir_file = dravik_file_get_for_uri(dir, nullptr);
  if (dir_file == nullptr) {
    fprintf(stderr, "cannot open %s\n", dir);
    return 1;
  }

  // One untimed pass of each warms the caches; then the best of three.
  guint n_glib = 0;
  run_ours(dir_file);
  run_glib(dir, &n_glib);
  run_ls(dir, "-l");
  OursTimes best;
  best.load = best.sort = best.list_sort = best.reload = 1e9;
  double glib = 1e9, ls = 1e9, ls_v = 1e9, ours_total = 1e9;
  for (int run = 0; run < 3; ++run) {
    OursTimes t = run_ours(dir_file);
    best.load = std::min(best.load, t.load);
    best.sort = std::min(best.sort, t.sort);
    best.list_sort = std::min(best.list_sort, t.list_sort);
    best.reload = std::min(best.reload, t.reload);
    ours_total = std::min(ours_total, t.load + t.sort);
    best.n = t.n;
    glib = std::min(glib, run_glib(dir, &n_glib));
    ls = std::min(ls, run_ls(dir, "-l"));
    ls_v = std::min(ls_v, run_ls(dir, "-lv"));
  }

  print_row("DravikFolder: list into file objects", best.load, best.n);
  print_row("DravikFolder: natural-order sort (array)", best.sort, best.n);
  print_row("DravikFolder: natural-order sort (g_list_sort)", best.list_sort, best.n);
  print_row("DravikFolder: load + sort", ours_total, best.n);
  print_row("DravikFolder: reload, nothing changed", best.reload, best.n);
  print_row("GLib: read names + collate keys for file names + sort", glib, n_glib);
  print_row("ls -l", ls, count);
  print_row("ls -lv (version sort)", ls_v, count);
  printf("ratio GLib / ours (load + sort):  %.2fx\n", glib / ours_total);
  printf("ratio ls -l / ours (load + sort): %.2fx\n", ls / ours_total);
  if (best.n != n_glib) printf("note: %u files, GLib %u\n", best.n, n_glib);

  g_object_unref(dir_file);
  dravik_vfs_shutdown();
  if (!keep) {
    std::string command = std::string("rm -rf '") + dir + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir);
  }
  g_free(dir);
  return 0;
}

// Listing a folder of 100 000 files with full information: this layer side
// by side with `ls -l` and with GLib's enumeration of the standard
// attributes, in one run on the same folder (made here, in /tmp).
// Usage: bench-folder-list [COUNT] [--keep]
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "config/kal-io.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

// Seconds as a double, taken from GLib's monotonic microsecond clock, so a change of the system
// time during a run can't distort a difference of two calls.
double now() {
  return double(g_get_monotonic_time()) / 1e6;
}

// A mix that a real folder has: most names typed by their suffix, some by
// contents, a few folders, links and launchers.
void populate(const std::string& dir, int count) {
  static const char* const kSuffixes[] = {".txt", ".c",  ".jpg", ".png", ".pdf", ".html", ".tar.gz",
                                          ".mp3", ".odt", ".py",  ".h",   "",     ".log",  ".conf"};
  const int n_suffixes = int(G_N_ELEMENTS(kSuffixes));
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::string file;
    // Of each full thousand entries, remainders 1, 2 and 3 become a folder, a link and a launcher,
    // and the other 997 are plain files. Remainder 0 stays a plain file, which the links below
    // rely on.
    if (i % 1000 == 1) {
      snprintf(name, sizeof name, "/folder%06d", i);
      mkdir((dir + name).c_str(), 0755);
      continue;
    }
    if (i % 1000 == 2) {
      snprintf(name, sizeof name, "/link%06d.txt", i);
      // The target is relative, so it resolves inside the folder itself. It is the entry made for
      // i = 0, whose suffix is kSuffixes[0], ".txt", so it exists before the first link is made at
      // i = 2.
      if (symlink("file000000.txt", (dir + name).c_str()) != 0) perror("symlink");
      continue;
    }
    if (i % 1000 == 3) {
      snprintf(name, sizeof name, "/launcher%06d.desktop", i);
      file = dir + name;
      g_file_set_contents(file.c_str(), "[Desktop Entry]\nType=Application\nName=Launcher\nExec=true\n", -1, nullptr);
      continue;
    }
    // The suffixes repeat every 14 entries: i = 16 gives 16 % 14 = 2 and so "/file000016.jpg",
    // while i = 11 gets no suffix at all.
    snprintf(name, sizeof name, "/file%06d%s", i, kSuffixes[i % n_suffixes]);
    file = dir + name;
    FILE* fp = fopen(file.c_str(), "w");
    if (fp == nullptr) {
      perror(file.c_str());
      exit(1);
    }
    fprintf(fp, "line %d\n", i);
    fclose(fp);
  }
}

// The clock stops as soon as the list is returned, so neither counting the records nor freeing
// them is part of the time. A failed listing ends the program, as there would be nothing to
// compare.
double list_ours(DravikVfsPath* path, gboolean fast, guint* n) {
  double t0 = now();
  GError* error = nullptr;
  GList* infos = dravik_vfs_list_directory_sync(path, &error, fast);
  double t = now() - t0;
  if (error != nullptr) {
    fprintf(stderr, "listing failed: %s\n", error->message);
    exit(1);
  }
  *n = g_list_length(infos);
  dravik_vfs_info_list_free(infos);
  return t;
}

double list_glib(const std::string& dir, guint* n) {
  double t0 = now();
  GFile* folder = g_file_new_for_path(dir.c_str());
  GFileEnumerator* e = g_file_enumerate_children(folder, "standard::*", G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  *n = 0;
  while (GFileInfo* info = g_file_enumerator_next_file(e, nullptr, nullptr)) {
    ++*n;
    // Each record is released before the next is fetched, so this time includes the releases.
    g_object_unref(info);
  }
  g_object_unref(e);
  g_object_unref(folder);
  return now() - t0;
}

// The time includes starting the shell and ls. Output goes to /dev/null, which keeps terminal
// drawing out of it, and the C locale makes ls sort by plain byte order.
double list_ls(const std::string& dir) {
  std::string command = "LC_ALL=C ls -l '" + dir + "' > /dev/null";
  double t0 = now();
  if (system(command.c_str()) != 0) fprintf(stderr, "ls failed\n");
  return now() - t0;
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

  // g_mkdtemp writes the final name over the X characters, so it needs a writable copy and not the
  // literal.
  gchar* dir = g_strdup("/tmp/kalmora-bench-folder-XXXXXX");
  if (g_mkdtemp(dir) == nullptr) {
    perror("mkdtemp");
    return 1;
  }
  printf("folder %s: making %d entries\n", dir, count);
  populate(dir, count);

  dravik_vfs_init();
  DravikVfsPath* path = dravik_vfs_path_new(dir, nullptr);

  // One untimed pass of each warms the caches (directory, inodes, MIME
  // database); then the best of three runs counts.
  guint n_ours = 0, n_fast = 0, n_glib = 0;
  list_ours(path, FALSE, &n_ours);
  list_glib(dir, &n_glib);
  list_ls(dir);
  double ours = 1e9, fast = 1e9, glib = 1e9, ls = 1e9;
  for (int run = 0; run < 3; ++run) {
    ours = MIN(ours, list_ours(path, FALSE, &n_ours));
    fast = MIN(fast, list_ours(path, TRUE, &n_fast));
    glib = MIN(glib, list_glib(dir, &n_glib));
    ls = MIN(ls, list_ls(dir));
  }

  printf("%-40s %8.1f ms  %9.0f files/s\n", "this layer, full information", ours * 1e3, n_ours / ours);
  printf("%-40s %8.1f ms  %9.0f files/s\n", "this layer, fast mode", fast * 1e3, n_fast / fast);
  // ls reports no number of entries, so its rate uses the requested count.
  printf("%-40s %8.1f ms  %9.0f files/s\n", "ls -l", ls * 1e3, count / ls);
  printf("%-40s %8.1f ms  %9.0f files/s\n", "GLib enumeration, standard::*", glib * 1e3, n_glib / glib);
  // Above 1 means this layer took less time: 0.50 s against 0.25 s prints 2.00x.
  printf("ratio ls -l / this layer:   %.2fx\n", ls / ours);
  printf("ratio GLib / this layer:    %.2fx\n", glib / ours);
  if (n_ours != n_glib) printf("note: %u records, GLib %u\n", n_ours, n_glib);

  dravik_vfs_path_unref(path);
  dravik_vfs_shutdown();
  if (!keep) kal::remove_tree(dir);
  g_free(dir);
  return 0;
}

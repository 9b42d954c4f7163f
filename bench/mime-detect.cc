// MIME detection of this layer side by side with GLib's content-type
// guessing, on the same inputs in one run:
//   1. the first look-up, including loading the database;
//   2. types by name for every file name under /usr;
//   3. types by file (name and contents) for 20 000 real files.
// Usage: bench-mime-detect [ROOT] (default /usr).
#include <dirent.h>
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "vfs/dravik-vfs-mime-database.h"

namespace {

double now() {
  return double(g_get_monotonic_time()) / 1e6;
}

// Every regular file and every name below root, without following links.
void walk(const std::string& dir, std::vector<std::string>& names, std::vector<std::string>& files) {
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string full = dir + "/" + e->d_name;
    if (g_utf8_validate(e->d_name, -1, nullptr)) names.push_back(e->d_name);
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (lstat(full.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    if (type == DT_DIR)
      walk(full, names, files);
    else if (type == DT_REG)
      files.push_back(full);
  }
  closedir(d);
}

void report(const char* what, size_t n, double ours, double glib) {
  printf("%-34s %9zu items  ours %10.0f/s  GLib %10.0f/s  ratio %.2fx\n", what, n, double(n) / ours,
         double(n) / glib, glib / ours);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/usr";

  // 1. First look-up, database loading included, before anything else has
  // touched either database.
  double t0 = now();
  DravikVfsMimeDatabase* db = dravik_vfs_mime_database_get_default();
  dravik_vfs_mime_info_unref(dravik_vfs_mime_database_get_info_for_name(db, "first.txt"));
  double ours_first = now() - t0;
  t0 = now();
  g_free(g_content_type_guess("first.txt", nullptr, 0, nullptr));
  double glib_first = now() - t0;
  printf("%-34s ours %8.2f ms  GLib %8.2f ms  ratio %.2fx\n", "first look-up (with loading)", ours_first * 1e3,
         glib_first * 1e3, glib_first / ours_first);

  std::vector<std::string> names, files;
  walk(root, names, files);

  // 2. By name.
  size_t agree = 0;
  t0 = now();
  std::vector<DravikVfsMimeInfo*> ours_types;
  ours_types.reserve(names.size());
  for (const std::string& name : names)
    ours_types.push_back(dravik_vfs_mime_database_get_info_for_name(db, name.c_str()));
  double ours_names = now() - t0;
  std::vector<gchar*> glib_types;
  glib_types.reserve(names.size());
  t0 = now();
  for (const std::string& name : names) glib_types.push_back(g_content_type_guess(name.c_str(), nullptr, 0, nullptr));
  double glib_names = now() - t0;
  for (size_t i = 0; i < names.size(); ++i) {
    agree += strcmp(dravik_vfs_mime_info_get_name(ours_types[i]), glib_types[i]) == 0;
    dravik_vfs_mime_info_unref(ours_types[i]);
    g_free(glib_types[i]);
  }
  report("types by name", names.size(), ours_names, glib_names);
  printf("%-34s %zu of %zu the same\n", "", agree, names.size());

  // 3. By file: 20 000 files spread over the tree, read once beforehand so
  // that both sides find them in the page cache.
  std::vector<std::string> sample;
  size_t step = MAX(files.size() / 20000, size_t(1));
  for (size_t i = 0; i < files.size() && sample.size() < 20000; i += step) sample.push_back(files[i]);
  for (const std::string& file : sample) {
    FILE* fp = fopen(file.c_str(), "rb");
    if (fp == nullptr) continue;
    char buffer[4096];
    if (fread(buffer, 1, sizeof buffer, fp) == 0) {
    }
    fclose(fp);
  }
  t0 = now();
  for (const std::string& file : sample)
    dravik_vfs_mime_info_unref(dravik_vfs_mime_database_get_info_for_file(db, file.c_str(), nullptr));
  double ours_files = now() - t0;
  t0 = now();
  for (const std::string& file : sample) {
    GFile* f = g_file_new_for_path(file.c_str());
    GFileInfo* info = g_file_query_info(f, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr,
                                        nullptr);
    if (info != nullptr) g_object_unref(info);
    g_object_unref(f);
  }
  double glib_files = now() - t0;
  report("types by file (name and contents)", sample.size(), ours_files, glib_files);

  g_object_unref(db);
  return 0;
}

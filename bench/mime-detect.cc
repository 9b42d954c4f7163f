// MIME detection of this layer side by side with GLib's content-type
// guessing, on the same inputs in one run:
//   1. the first look-up, including loading the database;
//   2. types by name for every file name under /usr;
//   3. types by file (name and contents) for 20 000 real files.
// Usage: bench-mime-detect [ROOT] (default /usr); with KAL_BENCH_VERBOSE set
// it lists the files typed otherwise than by GLib, with the rule that says so.
#include <dirent.h>
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "vfs/mime/dravik-vfs-mime-database.h"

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

// Why an answer differs from GLib's, by the rules this layer follows where
// the two readings of the database part.
const char* classify(DravikVfsMimeDatabase* db, const std::string& file, const char* ours, const char* glib) {
  gchar* base = g_path_get_basename(file.c_str());
  gchar* lower = g_utf8_strdown(base, -1);
  DravikVfsMimeInfo* by_name = dravik_vfs_mime_database_get_info_for_name(db, base);
  DravikVfsMimeInfo* by_lower = dravik_vfs_mime_database_get_info_for_name(db, lower);
  const char* rule;
  if (strcmp(dravik_vfs_mime_info_get_name(by_lower), glib) == 0 && by_lower != by_name)
    rule = "case of the name (a suffix ignores it only in a second pass)";
  else if (g_str_has_prefix(ours, "application/x-extension-"))
    rule = "unknown contents get the per-extension type";
  else if (strcmp(dravik_vfs_mime_info_get_name(by_name), "application/octet-stream") != 0)
    rule = "a name match decides without the contents";
  else if (strcmp(ours, "text/plain") == 0 || strcmp(glib, "text/plain") == 0)
    rule = "text check (UTF-8, else the locale)";
  else if (strcmp(ours, "application/octet-stream") != 0 && strcmp(glib, "application/octet-stream") != 0)
    rule = "magic of equal priority: the later rule first";
  else
    rule = "other";
  dravik_vfs_mime_info_unref(by_lower);
  dravik_vfs_mime_info_unref(by_name);
  g_free(lower);
  g_free(base);
  return rule;
}

void print_rules(const std::map<std::string, size_t>& rules) {
  for (const auto& [rule, count] : rules) printf("%-34s   %6zu  %s\n", "", count, rule.c_str());
}

void report(const char* what, size_t n, double ours, double glib) {
  printf("%-34s %9zu items  ours %10.0f/s  GLib %10.0f/s  ratio %.2fx\n", what, n, double(n) / ours,
         double(n) / glib, glib / ours);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string root = argc > 1 ? argv[1] : "/usr";
  // KAL_BENCH_VERBOSE=1 lists every file typed otherwise than by GLib.
  const bool verbose = g_getenv("KAL_BENCH_VERBOSE") != nullptr;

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
  std::map<std::string, size_t> rules;
  for (size_t i = 0; i < names.size(); ++i) {
    const char* ours = dravik_vfs_mime_info_get_name(ours_types[i]);
    if (strcmp(ours, glib_types[i]) == 0)
      ++agree;
    else
      ++rules[classify(db, names[i], ours, glib_types[i])];
    dravik_vfs_mime_info_unref(ours_types[i]);
    g_free(glib_types[i]);
  }
  report("types by name", names.size(), ours_names, glib_names);
  printf("%-34s %zu of %zu the same as GLib; the others:\n", "", agree, names.size());
  print_rules(rules);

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
  std::vector<DravikVfsMimeInfo*> ours_by_file;
  ours_by_file.reserve(sample.size());
  t0 = now();
  for (const std::string& file : sample)
    ours_by_file.push_back(dravik_vfs_mime_database_get_info_for_file(db, file.c_str(), nullptr));
  double ours_files = now() - t0;
  std::vector<std::string> glib_by_file;
  glib_by_file.reserve(sample.size());
  t0 = now();
  for (const std::string& file : sample) {
    GFile* f = g_file_new_for_path(file.c_str());
    GFileInfo* info = g_file_query_info(f, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr,
                                        nullptr);
    const char* type = info ? g_file_info_get_content_type(info) : nullptr;
    glib_by_file.push_back(type ? type : "");
    if (info != nullptr) g_object_unref(info);
    g_object_unref(f);
  }
  double glib_files = now() - t0;
  report("types by file (name and contents)", sample.size(), ours_files, glib_files);
  agree = 0;
  rules.clear();
  for (size_t i = 0; i < sample.size(); ++i) {
    const char* ours = dravik_vfs_mime_info_get_name(ours_by_file[i]);
    if (glib_by_file[i] == ours)
      ++agree;
    else {
      const char* rule = classify(db, sample[i], ours, glib_by_file[i].c_str());
      ++rules[rule];
      if (verbose) printf("  %s\t%s\tGLib %s\t(%s)\n", sample[i].c_str(), ours, glib_by_file[i].c_str(), rule);
    }
    dravik_vfs_mime_info_unref(ours_by_file[i]);
  }
  printf("%-34s %zu of %zu the same as GLib; the others:\n", "", agree, sample.size());
  print_rules(rules);

  g_object_unref(db);
  return 0;
}

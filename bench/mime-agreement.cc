// Types by file of this layer against GIO's on a sample of real files:
// one file per name ending (the text after the last dot) where the trees
// have that many endings, filled up with names without a dot, then with
// further files. Our per-extension type application/x-extension-EXT counts
// as agreeing with GIO's application/octet-stream.
// Usage: bench-mime-agreement [COUNT [ROOT...]] (default 2000 /usr /etc);
// with KAL_BENCH_VERBOSE set every differing file is listed.
#include <dirent.h>
#include <gio/gio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

// Seconds as a double, from GLib's monotonic clock in microseconds, so setting the system date
// during a run does not distort a difference of two calls.
double now() {
  return double(g_get_monotonic_time()) / 1e6;
}

// Regular files below dir, without following links.
void walk(const std::string& dir, std::vector<std::string>& files) {
  DIR* d = opendir(dir.c_str());
  // A folder that cannot be opened is passed over silently; its files are missing from the totals
  // printed later.
  if (d == nullptr) return;
  while (struct dirent* e = readdir(d)) {
    if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
    std::string full = dir + "/" + e->d_name;
    struct stat st;
    // lstat describes a link itself, so a link to a folder is neither S_ISDIR nor S_ISREG here.
    // That keeps the recursion out of link cycles.
    if (lstat(full.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      walk(full, files);
    else if (S_ISREG(st.st_mode) && g_utf8_validate(e->d_name, -1, nullptr))
      files.push_back(full);
  }
  closedir(d);
}

std::string base_name(const std::string& file) {
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back.
  return file.substr(file.rfind('/') + 1);
}

// One file per ending first, in an order fixed by the seed; then one per
// name without a dot; then the files left.
std::vector<std::string> pick_sample(std::vector<std::string> files, size_t count) {
  // The constant seed makes both shuffles repeatable for the same files listed in the same order.
  std::mt19937 rng(20240611);
  std::shuffle(files.begin(), files.end(), rng);
  // emplace keeps the first index stored under a key. As the files are already shuffled, that is a
  // random file of each group, not the first one walked.
  std::map<std::string, size_t> by_ending, by_plain_name;
  for (size_t i = 0; i < files.size(); ++i) {
    std::string name = base_name(files[i]);
    size_t dot = name.rfind('.');
    // "a.tar.gz" counts under "gz", while ".profile" (dot at 0) and "name." (nothing after the
    // dot) count as plain names.
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size())
      by_ending.emplace(name.substr(dot + 1), i);
    else
      by_plain_name.emplace(name, i);
  }
  // Marks by index what the groups used, so that the final filling adds no file twice.
  std::vector<bool> taken(files.size(), false);
  std::vector<std::string> sample;
  auto take_from = [&](const std::map<std::string, size_t>& groups) {
    std::vector<size_t> picks;
    for (const auto& [key, index] : groups) picks.push_back(index);
    // The map yields its keys in sorted order. With 3000 endings and a count of 2000, leaving out
    // this shuffle would always drop the endings last in the alphabet.
    std::shuffle(picks.begin(), picks.end(), rng);
    for (size_t index : picks) {
      // Leaves only the lambda; once the endings fill the sample, the call for plain names returns
      // at its first pick.
      if (sample.size() == count) return;
      taken[index] = true;
      sample.push_back(files[index]);
    }
  };
  take_from(by_ending);
  take_from(by_plain_name);
  for (size_t i = 0; i < files.size() && sample.size() < count; ++i)
    if (!taken[i]) sample.push_back(files[i]);
  printf("%zu files, %zu name endings, %zu names without one; sample of %zu\n", files.size(), by_ending.size(),
         by_plain_name.size(), sample.size());
  return sample;
}

// A failed query gives an empty string instead of dropping the file, which keeps the results
// aligned with the sample by index.
std::string gio_type(const std::string& file) {
  GFile* f = g_file_new_for_path(file.c_str());
  GFileInfo* info =
      g_file_query_info(f, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr);
  const char* type = info ? g_file_info_get_content_type(info) : nullptr;
  std::string result = type ? type : "";
  if (info != nullptr) g_object_unref(info);
  g_object_unref(f);
  return result;
}

bool agree(const std::string& ours, const std::string& gio) {
  // The allowance runs one way: our application/octet-stream against a per-extension type from GIO
  // still counts as a difference.
  return ours == gio || (g_str_has_prefix(ours.c_str(), "application/x-extension-") &&
                         gio == "application/octet-stream");
}

// Why the two answers part, as far as the name and the contents tell.
std::string classify(DravikVfsMimeDatabase* db, const std::string& file, const std::string& ours,
                     const std::string& gio) {
  std::string name = base_name(file);
  DravikVfsMimeInfo* by_name = dravik_vfs_mime_database_get_info_for_name(db, name.c_str());
  std::string named = dravik_vfs_mime_info_get_name(by_name);
  dravik_vfs_mime_info_unref(by_name);
  // With no data passed, GIO guesses from the name alone, the counterpart of our look-up by name
  // above.
  gchar* guessed = g_content_type_guess(name.c_str(), nullptr, 0, nullptr);
  std::string gio_named = guessed;
  g_free(guessed);

  // The order of the tests matters. From here on a name we know is known to GIO by the same type,
  // so a remaining difference must come from more than the name.
  if (named != "application/octet-stream" && gio_named != named)
    return "the name alone: ours " + named + ", GIO " + gio_named;
  struct stat st;
  if (named != "application/octet-stream" && stat(file.c_str(), &st) == 0 && st.st_size == 0)
    return "an empty file: GIO says text/plain whatever the name";
  if (named != "application/octet-stream")
    return "GIO's contents override a name match (ours " + named + ", GIO " + gio + ")";
  // Only names that gave us application/octet-stream get this far, so the contents decided our
  // answer.
  if (ours == "text/plain" || gio == "text/plain") return "the text check (which bytes are text)";
  if (g_str_has_prefix(ours.c_str(), "application/x-extension-") || ours == "application/x-executable")
    return "no type here, one by GIO's contents";
  return "magic of other rules: ours " + ours + ", GIO " + gio;
}

}  // namespace

int main(int argc, char** argv) {
  // A COUNT that is not a number parses as 0 and gives an empty sample, for which the percentage
  // below is printed as 0.
  size_t count = argc > 1 ? size_t(strtoul(argv[1], nullptr, 10)) : 2000;
  std::vector<std::string> roots;
  for (int i = 2; i < argc; ++i) roots.push_back(argv[i]);
  if (roots.empty()) roots = {"/usr", "/etc"};
  const bool verbose = g_getenv("KAL_BENCH_VERBOSE") != nullptr;

  std::vector<std::string> files;
  for (const std::string& root : roots) walk(root, files);
  std::vector<std::string> sample = pick_sample(files, count);

  // Both sides find the files in the page cache.
  for (const std::string& file : sample) {
    if (FILE* fp = fopen(file.c_str(), "rb")) {
      char buffer[4096];
      size_t got = fread(buffer, 1, sizeof buffer, fp);
      (void) got;
      fclose(fp);
    }
  }

  // Fetched before the clock starts, so this call is not part of our time.
  DravikVfsMimeDatabase* db = dravik_vfs_mime_database_get_default();
  std::vector<std::string> ours;
  double t0 = now();
  for (const std::string& file : sample) {
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info_for_file(db, file.c_str(), nullptr);
    // The vector stores its own std::string, so the info can be released right after.
    ours.push_back(dravik_vfs_mime_info_get_name(info));
    dravik_vfs_mime_info_unref(info);
  }
  double ours_time = now() - t0;
  std::vector<std::string> gio;
  t0 = now();
  for (const std::string& file : sample) gio.push_back(gio_type(file));
  double gio_time = now() - t0;

  size_t agreed = 0;
  std::map<std::string, size_t> classes;
  for (size_t i = 0; i < sample.size(); ++i) {
    if (agree(ours[i], gio[i])) {
      ++agreed;
      continue;
    }
    std::string why = classify(db, sample[i], ours[i], gio[i]);
    // The key is the whole sentence, type names included, so each pair of types named in it gets
    // its own count.
    ++classes[why];
    if (verbose)
      printf("  %s\tours %s\tGIO %s\t(%s)\n", sample[i].c_str(), ours[i].c_str(), gio[i].c_str(), why.c_str());
  }
  printf("types by file: %zu of %zu agree with GIO (%.2f %%)\n", agreed, sample.size(),
         sample.empty() ? 0.0 : 100.0 * double(agreed) / double(sample.size()));
  std::vector<std::pair<size_t, std::string>> sorted;
  for (const auto& [why, n] : classes) sorted.emplace_back(n, why);
  // Sorting through reverse iterators puts the largest count first; equal counts follow in
  // descending order of text.
  std::sort(sorted.rbegin(), sorted.rend());
  for (const auto& [n, why] : sorted) printf("  %5zu  %s\n", n, why.c_str());
  // The ratio is GIO's time over ours: 2 s against 1 s prints 2.00x, so above 1 this layer is
  // faster.
  printf("time: ours %.0f files/s, GIO %.0f files/s, ratio %.2fx\n", double(sample.size()) / ours_time,
         double(sample.size()) / gio_time, gio_time / ours_time);

  g_object_unref(db);
  return 0;
}

/*
 * Keeps, for each resource type, one writable directory and an ordered search list, and resolves
 * relative names and glob patterns against them. The lists are built from the environment on first
 * use, which also creates the user's cache, data and config directories. After that, look-ups copy
 * the list under the lock and touch the file system without it, while push and pop change the
 * shared list in place. Strings and arrays returned to callers are newly allocated.
 */
#include "config/velk-resource.h"

#include <string.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-resource-match.h"
#include "config/velk-utils.h"

// The unsigned cast turns a negative value into a huge one, so a single comparison guards the
// array indexes 0 to 4. It relies on VELK_RESOURCE_THEMES being the last enumerator.
#define TYPE_VALID(t) (guint(t) <= guint(VELK_RESOURCE_THEMES))

namespace {

// Must equal the number of VelkResourceType values, which index the arrays in Lists.
constexpr int kTypes = 5;
constexpr size_t kPathMax = 4095;

// The save entry is where new files go; the search entry lists the directories to read from,
// highest priority first.
struct Lists {
  std::string save[kTypes];
  std::vector<std::string> search[kTypes];
};

// Built once by whichever thread comes first; push and pop change the
// lists later, so every reader takes a copy under the lock.
GMutex lists_lock;
Lists* lists = nullptr;

// A variable that is set is used exactly as it stands. Otherwise the '~' of the fallback is
// replaced by the home directory: "~/.cache" with home "/home/u" gives "/home/u/.cache". Only this
// built path is cut to kPathMax.
std::string home_default(const char* variable, const char* fallback) {
  const char* value = g_getenv(variable);
  if (value != nullptr) return value;
  std::string path = std::string(velk_get_homedir()) + (fallback + 1);  // fallback starts with '~'
  if (path.size() > kPathMax) path.resize(kPathMax);
  return path;
}

std::string make_user_dir(const char* variable, const char* fallback) {
  std::string dir = home_default(variable, fallback);
  // A failure only warns; the path is still returned and put in the lists, so later saves below it
  // may fail on their own.
  if (!velk_mkdirhier(dir.c_str(), 0700, nullptr))
    g_warning("Invalid %s directory `%s', program may behave incorrectly.", variable, dir.c_str());
  return dir;
}

void append_absolute(std::vector<std::string>& list, const char* value) {
  kal::GStrv parts(g_strsplit(value, ":", -1));
  // Relative and empty pieces are dropped: "/a:b::/c" adds "/a" and "/c".
  for (gchar** p = parts.get(); *p != nullptr; ++p)
    if (g_path_is_absolute(*p)) list.push_back(*p);
}

// Strips trailing slashes before comparing, so "/usr/share/" and "/usr/share" count as one
// directory. The first occurrence stays, which preserves the priority order.
void clean(std::vector<std::string>& list) {
  std::vector<std::string> out;
  for (std::string entry : list) {
    while (!entry.empty() && entry.back() == '/') entry.pop_back();
    // A root entry loses its only character above and is restored here.
    if (entry.empty()) entry = "/";
    bool seen = false;
    for (const auto& e : out) seen = seen || e == entry;
    if (!seen) out.push_back(entry);
  }
  list.swap(out);
}

// Runs with lists_lock held and takes the lock inside velk_get_homedir as well. Code holding that
// inner lock must not call back into the resource functions, or the two could deadlock.
Lists* build() {
  auto* l = new Lists;
  const std::string home = velk_get_homedir();
  l->save[VELK_RESOURCE_CACHE] = make_user_dir("XDG_CACHE_HOME", "~/.cache");
  l->save[VELK_RESOURCE_DATA] = make_user_dir("XDG_DATA_HOME", "~/.local/share");
  l->save[VELK_RESOURCE_CONFIG] = make_user_dir("XDG_CONFIG_HOME", "~/.config");
  l->search[VELK_RESOURCE_CACHE].push_back(l->save[VELK_RESOURCE_CACHE]);

  auto& data = l->search[VELK_RESOURCE_DATA];
  data.push_back(l->save[VELK_RESOURCE_DATA]);
  const char* dirs = g_getenv("XDG_DATA_DIRS");
  append_absolute(data, dirs ? dirs : "/usr/share:/usr/local/share:/usr/share");
  // Keeps the system directory in the list even when XDG_DATA_DIRS omits it; if it is already
  // there, clean removes this later copy.
  append_absolute(data, "/usr/share");

  auto& config = l->search[VELK_RESOURCE_CONFIG];
  config.push_back(l->save[VELK_RESOURCE_CONFIG]);
  dirs = g_getenv("XDG_CONFIG_DIRS");
  append_absolute(config, dirs ? dirs : "/etc/xdg:/etc/velk4:/etc/xdg");
  append_absolute(config, "/etc/xdg");

  l->save[VELK_RESOURCE_ICONS] = l->save[VELK_RESOURCE_DATA] + "/icons";
  auto& icons = l->search[VELK_RESOURCE_ICONS];
  icons.push_back(l->save[VELK_RESOURCE_ICONS]);
  icons.push_back(home + "/.icons");
  // The icon and theme lists derive from the data list, so that one must be complete by now. Its
  // first entry repeats the icon save directory pushed above, and clean drops the repeat.
  for (const auto& d : data) icons.push_back(d + "/icons");
  for (const char* d : {"/usr/share/pixmaps", "/usr/local/share/pixmaps", "/usr/share/share/pixmaps"})
    icons.push_back(d);

  l->save[VELK_RESOURCE_THEMES] = home + "/.themes";
  auto& themes = l->search[VELK_RESOURCE_THEMES];
  themes.push_back(l->save[VELK_RESOURCE_THEMES]);
  for (const auto& d : data) themes.push_back(d + "/themes");

  for (auto& list : l->search) clean(list);
  return l;
}

// Caller holds lists_lock.
Lists& ensure_locked() {
  if (lists == nullptr) lists = build();
  return *lists;
}

std::vector<std::string> search_list(VelkResourceType type) {
  // The returned vector is copied before the lock is released, so callers can walk it while
  // another thread pushes or pops.
  kal::MutexLock lock(&lists_lock);
  return ensure_locked().search[type];
}

// Returns with the lock released, because GMutex is not recursive and the callers lock it again
// themselves. After this call lists is never null.
void ensure_lists() {
  kal::MutexLock lock(&lists_lock);
  ensure_locked();
}

bool passes(const std::string& path, bool want_dir) {
  return g_file_test(path.c_str(), want_dir ? G_FILE_TEST_IS_DIR : G_FILE_TEST_IS_REGULAR);
}

}  // namespace

namespace velk {

bool ends_with_slash(const char* name) {
  size_t n = strlen(name);
  return n > 0 && name[n - 1] == '/';
}

bool resource_test(const std::string& path, const char* name) { return passes(path, ends_with_slash(name)); }

void match_tree(const std::string& dir, const char* pattern, const std::string& prefix,
                std::vector<std::string>& results) {
  if (*pattern == '\0' || *pattern == '/') return;
  GDir* handle = g_dir_open(dir.c_str(), 0, nullptr);
  if (handle == nullptr) return;

  std::string component;
  const char* rest = nullptr;
  bool want_dir = false;
  const char* slash = strchr(pattern, '/');
  // A slash at the very end does not start another level; it marks the last component as a
  // directory.
  if (slash != nullptr && slash[1] != '\0') {
    component.assign(pattern, slash - pattern);
    rest = slash + 1;
  } else {
    component = pattern;
    if (!component.empty() && component.back() == '/') {
      component.pop_back();
      want_dir = true;
    }
  }

  GPatternSpec* spec = g_pattern_spec_new(component.c_str());
  std::vector<std::string> below;
  while (const char* name = g_dir_read_name(handle)) {
    // GLib's '*' also matches names that begin with a dot; "." and ".." are never delivered by
    // g_dir_read_name.
    if (!g_pattern_spec_match_string(spec, name)) continue;
    std::string full = dir + "/" + name;
    if (rest != nullptr) {
      if (g_file_test(full.c_str(), G_FILE_TEST_IS_DIR))
        match_tree(full, rest, prefix + name + "/", below);
    } else if (passes(full, want_dir)) {
      results.push_back(prefix + name + (want_dir ? "/" : ""));
    }
  }
  g_pattern_spec_free(spec);
  g_dir_close(handle);
  results.insert(results.end(), below.begin(), below.end());
}

void remove_duplicates(std::vector<std::string>& list) {
  std::vector<std::string> out;
  for (auto& s : list) {
    bool seen = false;
    for (const auto& o : out) seen = seen || o == s;
    // Moving s is fine because list is replaced by out below.
    if (!seen) out.push_back(std::move(s));
  }
  list.swap(out);
}

gchar** to_strv(const std::vector<std::string>& list) {
  // The extra zeroed slot is the terminating NULL, so an empty list gives an empty array rather
  // than NULL. g_strfreev releases the result.
  gchar** v = g_new0(gchar*, list.size() + 1);
  for (size_t i = 0; i < list.size(); ++i) v[i] = g_strdup(list[i].c_str());
  return v;
}

}  // namespace velk

gchar** velk_resource_dirs(VelkResourceType type) {
  ensure_lists();
  kal_return_val_if_fail(TYPE_VALID (type), NULL);
  return velk::to_strv(search_list(type));
}

gchar* velk_resource_lookup(VelkResourceType type, const gchar* filename) {
  ensure_lists();
  kal_return_val_if_fail(TYPE_VALID (type), NULL);
  kal_return_val_if_fail(filename != NULL && strlen (filename) > 0, NULL);
  for (const auto& dir : search_list(type)) {
    std::string path = dir + "/" + filename;
    // The trailing slash is judged on filename, which decides between directory and regular file;
    // a hit of the wrong kind is passed over and the search goes on.
    if (velk::resource_test(path, filename)) return g_strdup(path.c_str());
  }
  return nullptr;
}

gchar** velk_resource_lookup_all(VelkResourceType type, const gchar* filename) {
  ensure_lists();
  kal_return_val_if_fail(TYPE_VALID (type), NULL);
  kal_return_val_if_fail(filename != NULL && strlen (filename) > 0, NULL);
  std::vector<std::string> found;
  for (const auto& dir : search_list(type)) {
    std::string path = dir + "/" + filename;
    if (velk::resource_test(path, filename)) found.push_back(path);
  }
  return velk::to_strv(found);
}

gchar** velk_resource_match(VelkResourceType type, const gchar* pattern, gboolean unique) {
  ensure_lists();
  kal_return_val_if_fail(TYPE_VALID (type), NULL);
  kal_return_val_if_fail(pattern != NULL, NULL);
  std::vector<std::string> results;
  // Matches are relative to their search directory, so a file present in two directories yields
  // the same string twice unless unique is set.
  for (const auto& dir : search_list(type)) velk::match_tree(dir, pattern, "", results);
  if (unique) velk::remove_duplicates(results);
  return velk::to_strv(results);
}

gchar** velk_resource_match_custom(VelkResourceType type, gboolean unique, VelkMatchFunc func,
                                   gpointer user_data) {
  (void)unique;
  (void)user_data;
  ensure_lists();
  kal_return_val_if_fail(TYPE_VALID (type), NULL);
  kal_return_val_if_fail(func != NULL, NULL);
  return g_new0(gchar*, 1);
}

void velk_resource_push_path(VelkResourceType type, const gchar* path) {
  ensure_lists();
  kal_return_if_fail(TYPE_VALID (type));
  kal_return_if_fail(path != NULL);
  kal::MutexLock lock(&lists_lock);
  // Added without clean or a duplicate test, so each push adds exactly one entry and the matching
  // pop removes that one.
  lists->search[type].push_back(path);
}

void velk_resource_pop_path(VelkResourceType type) {
  ensure_lists();
  kal_return_if_fail(TYPE_VALID (type));
  kal::MutexLock lock(&lists_lock);
  // Takes whatever is last, so pops must pair with pushes; an extra one would drop a built-in
  // directory.
  if (!lists->search[type].empty()) lists->search[type].pop_back();
}

gchar* velk_resource_save_location(VelkResourceType type, const gchar* filename, gboolean create) {
  ensure_lists();
  kal_return_val_if_fail(TYPE_VALID (type), NULL);
  std::string save;
  {
    kal::MutexLock lock(&lists_lock);
    save = lists->save[type];
  }

  if (filename == nullptr || *filename == '\0') return g_strdup(save.c_str());
  std::string path = save + "/" + filename;
  if (create) {
    std::string dir = path;
    if (!velk::ends_with_slash(filename)) {
      // The temporary holder lives until the end of the statement, by which time dir has its own
      // copy. "Dravik/dravikrc" creates only "Dravik" below the save directory, not the file.
      dir = kal::GChars(g_path_get_dirname(path.c_str())).get();
    }
    if (!velk_mkdirhier(dir.c_str(), 0700, nullptr)) return nullptr;
  }
  return g_strdup(path.c_str());
}

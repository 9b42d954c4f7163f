// The messages of these look-ups go to the file-system layer's log domain:
// they are its entry points to the installation's resources.
#undef G_LOG_DOMAIN
#define G_LOG_DOMAIN "dravik-vfs"

#include "config/extra-resource.h"

#include <string.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-resource-match.h"

// The cast to unsigned turns a negative value into a huge one, so a single comparison rejects both
// ends. extra_paths needs a slot for each value that passes, since the type indexes it directly.
#define TYPE_VALID(t) (guint(t) <= guint(VELK_RESOURCE_THEMES))

namespace {

GMutex extra_lock;
std::vector<std::string> extra_paths[5];

// Hands out a copy, so callers walk the list and touch the disk without holding extra_lock, and a
// path pushed meanwhile cannot invalidate their iteration.
std::vector<std::string> extra_list(VelkResourceType type) {
  kal::MutexLock lock(&extra_lock);
  return extra_paths[type];
}

// The extra array first, then the other; equal strings after the first
// are dropped. Either array may be NULL, then the other is the answer.
gchar** merge(gchar** extra, gchar** standard) {
  // Takes ownership of both arrays: either one is handed straight back, or both are freed once
  // their strings are copied. {"/a", "/b"} and {"/b", "/c"} give /a, /b, /c.
  if (extra == nullptr) return standard;
  if (standard == nullptr) return extra;
  std::vector<std::string> all;
  for (gchar** p = extra; *p != nullptr; ++p) all.push_back(*p);
  for (gchar** p = standard; *p != nullptr; ++p) all.push_back(*p);
  g_strfreev(extra);
  g_strfreev(standard);
  velk::remove_duplicates(all);
  return velk::to_strv(all);
}

}  // namespace

void extra_resource_push_path(VelkResourceType type, const gchar* path) {
  kal_return_if_fail(TYPE_VALID (type));
  kal_return_if_fail(path != NULL);
  kal::MutexLock lock(&extra_lock);
  extra_paths[type].push_back(path);
}

gchar* extra_resource_lookup(VelkResourceType type, const gchar* filename) {
  // A failed check logs a warning and still answers, with whatever the plain look-up returns for
  // the same arguments.
  kal_return_val_if_fail(TYPE_VALID (type), velk_resource_lookup(type, filename));
  kal_return_val_if_fail(filename != NULL && strlen (filename) > 0, velk_resource_lookup(type, filename));
  for (const auto& dir : extra_list(type)) {
    std::string path = dir + "/" + filename;
    // The first hit ends the search, so the order in which paths were pushed is their priority.
    if (velk::resource_test(path, filename)) return g_strdup(path.c_str());
  }
  return velk_resource_lookup(type, filename);
}

gchar** extra_resource_lookup_all(VelkResourceType type, const gchar* filename) {
  kal_return_val_if_fail(TYPE_VALID (type), velk_resource_lookup_all(type, filename));
  kal_return_val_if_fail(filename != NULL && strlen (filename) > 0, velk_resource_lookup_all(type, filename));
  gchar** standard = velk_resource_lookup_all(type, filename);
  std::vector<std::string> found;
  for (const auto& dir : extra_list(type)) {
    std::string path = dir + "/" + filename;
    if (velk::resource_test(path, filename)) found.push_back(path);
  }
  return merge(velk::to_strv(found), standard);
}

gchar** extra_resource_match(VelkResourceType type, const gchar* pattern, gboolean unique) {
  kal_return_val_if_fail(TYPE_VALID (type), velk_resource_match(type, pattern, unique));
  kal_return_val_if_fail(pattern != NULL, velk_resource_match(type, pattern, unique));
  gchar** standard = velk_resource_match(type, pattern, unique);
  std::vector<std::string> found;
  for (const auto& dir : extra_list(type)) velk::match_tree(dir, pattern, "", found);
  // merge() makes no duplicate pass when standard is NULL, so a name found under several extra
  // directories has to be dropped here.
  if (unique) velk::remove_duplicates(found);
  return merge(velk::to_strv(found), standard);
}

gchar** extra_resource_dirs(VelkResourceType type) {
  kal_return_val_if_fail(TYPE_VALID (type), velk_resource_dirs(type));
  return merge(velk::to_strv(extra_list(type)), velk_resource_dirs(type));
}

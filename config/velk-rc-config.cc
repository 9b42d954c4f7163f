// The layered configuration back end: the user's file over the system
// files of one configuration name. Reads fall through the layers in search
// order; every change goes to the user's file only.
#include <errno.h>
#include <string.h>

#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc-private.h"
#include "config/velk-utils.h"

namespace {

struct Layers {
  std::string user_path;
  VelkRc* user = nullptr;
  std::vector<VelkRc*> handles;  // the user handle first, then the system files
};

}  // namespace

struct _VelkRcConfig {
  VelkRc rc;
  Layers* priv;
};

namespace {

Layers* L(const VelkRc* rc) { return reinterpret_cast<const VelkRcConfig*>(rc)->priv; }

// "/x//a/" and "/x/a" name the same file; the save location is built from
// the variable as the user wrote it, the search list from cleaned entries.
std::string normalize_path(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out += c;
  }
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The names of the first list, then those of later lists not yet present.
gchar** union_of(const std::vector<gchar**>& lists) {
  std::vector<std::string> all;
  bool any = false;
  for (gchar** list : lists) {
    if (list == nullptr) continue;
    any = true;
    for (gchar** p = list; *p != nullptr; ++p) {
      bool seen = false;
      for (const auto& s : all) seen = seen || s == *p;
      if (!seen) all.push_back(*p);
    }
    g_strfreev(list);
  }
  if (!any) return nullptr;
  gchar** v = g_new0(gchar*, all.size() + 1);
  for (size_t i = 0; i < all.size(); ++i) v[i] = g_strdup(all[i].c_str());
  return v;
}

void close_op(VelkRc* rc) {
  Layers* l = L(rc);
  // The user handle first, so its changes are written.
  for (VelkRc* h : l->handles) velk_rc_close(h);
  delete l;
  reinterpret_cast<VelkRcConfig*>(rc)->priv = nullptr;
}

void flush_op(VelkRc* rc) {
  Layers* l = L(rc);
  kal::GChars dir(g_path_get_dirname(l->user_path.c_str()));
  if (!velk_mkdirhier(dir.get(), 0700, nullptr))
    g_critical("Unable to create base directory %s. Saving to file %s is likely to fail.", dir.get(),
               l->user_path.c_str());
  velk_rc_flush(l->user);
}

void rollback_op(VelkRc* rc) { velk_rc_rollback(L(rc)->user); }
gboolean is_dirty_op(const VelkRc* rc) { return velk_rc_is_dirty(L(rc)->user); }
gboolean is_readonly_op(const VelkRc* rc) { return velk_rc_is_readonly(L(rc)->user); }

gchar** get_groups_op(const VelkRc* rc) {
  std::vector<gchar**> lists;
  for (VelkRc* h : L(rc)->handles) lists.push_back(velk_rc_get_groups(h));
  return union_of(lists);
}

gchar** get_entries_op(const VelkRc* rc, const gchar* group) {
  std::vector<gchar**> lists;
  for (VelkRc* h : L(rc)->handles) lists.push_back(velk_rc_get_entries(h, group));
  return union_of(lists);
}

void delete_group_op(VelkRc* rc, const gchar* group, gboolean global) {
  velk_rc_delete_group(L(rc)->user, group, global);
}

const gchar* get_group_op(const VelkRc* rc) { return velk_rc_get_group(L(rc)->user); }

gboolean has_group_op(const VelkRc* rc, const gchar* group) {
  for (VelkRc* h : L(rc)->handles)
    if (velk_rc_has_group(h, group)) return TRUE;
  return FALSE;
}

void set_group_op(VelkRc* rc, const gchar* group) {
  for (VelkRc* h : L(rc)->handles) velk_rc_set_group(h, group);
}

void delete_entry_op(VelkRc* rc, const gchar* key, gboolean global) {
  velk_rc_delete_entry(L(rc)->user, key, global);
}

gboolean has_entry_op(const VelkRc* rc, const gchar* key) {
  for (VelkRc* h : L(rc)->handles)
    if (velk_rc_has_entry(h, key)) return TRUE;
  return FALSE;
}

const gchar* read_entry_op(const VelkRc* rc, const gchar* key, gboolean translated) {
  for (VelkRc* h : L(rc)->handles) {
    const gchar* value = translated ? velk_rc_read_entry(h, key, nullptr)
                                    : velk_rc_read_entry_untranslated(h, key, nullptr);
    if (value != nullptr) return value;
  }
  return nullptr;
}

void write_entry_op(VelkRc* rc, const gchar* key, const gchar* value) {
  velk_rc_write_entry(L(rc)->user, key, value);
}

}  // namespace

VelkRcConfig* _velk_rc_config_new(VelkResourceType type, const gchar* resource, gboolean readonly) {
  kal_return_val_if_fail(resource != NULL, NULL);
  kal_return_val_if_fail(strlen (resource) > 0, NULL);
  kal_return_val_if_fail(resource[strlen (resource) - 1] != '/', NULL);
  kal_return_val_if_fail(guint (type) <= VELK_RESOURCE_THEMES, NULL);

  kal::GChars user_path(velk_resource_save_location(type, resource, FALSE));
  if (!user_path) return nullptr;
  kal::GStrv paths(velk_resource_lookup_all(type, resource));
  const std::string user_key = normalize_path(user_path.get());

  VelkRcSimple* first = nullptr;  // the handle whose string store all share
  std::vector<VelkRc*> system;
  bool user_exists = false;
  for (gchar** p = paths.get(); p != nullptr && *p != nullptr; ++p) {
    if (normalize_path(*p) == user_key) {
      user_exists = true;
      continue;
    }
    VelkRcSimple* simple = _velk_rc_simple_new(first, *p, TRUE);
    if (!_velk_rc_simple_parse(simple)) {
      g_critical("Failed to parse file %s, ignoring.", *p);
      velk_rc_close(reinterpret_cast<VelkRc*>(simple));
      continue;
    }
    if (first == nullptr) first = simple;
    system.push_back(reinterpret_cast<VelkRc*>(simple));
  }
  paths.reset();

  VelkRcSimple* user = _velk_rc_simple_new(first, user_path.get(), readonly);
  if (user_exists && !_velk_rc_simple_parse(user)) {
    int saved = errno;
    g_critical("Failed to parse file %s, ignoring.", user_path.get());
    // The values in it are unknown here; writing only the new keys would
    // throw the rest away.
    _velk_rc_simple_protect(user, g_strerror(saved));
  }

  // The user's file is the one that other programs (and other windows of
  // this one) write too.
  if (!readonly) _velk_rc_simple_share(user);

  auto* config = g_new0(VelkRcConfig, 1);
  VelkRc* rc = &config->rc;
  _velk_rc_init(rc);
  auto* l = new Layers;
  l->user_path = user_path.get();
  l->user = reinterpret_cast<VelkRc*>(user);
  l->handles.push_back(l->user);
  l->handles.insert(l->handles.end(), system.begin(), system.end());
  config->priv = l;

  rc->close = close_op;
  rc->get_groups = get_groups_op;
  rc->get_entries = get_entries_op;
  rc->delete_group = delete_group_op;
  rc->get_group = get_group_op;
  rc->has_group = has_group_op;
  rc->set_group = set_group_op;
  rc->delete_entry = delete_entry_op;
  rc->has_entry = has_entry_op;
  rc->read_entry = read_entry_op;
  if (!readonly) {
    rc->flush = flush_op;
    rc->rollback = rollback_op;
    rc->is_dirty = is_dirty_op;
    rc->is_readonly = is_readonly_op;
    rc->write_entry = write_entry_op;
  }
  return config;
}

/*
 * Describes a user by id and fills in the login name, full name and primary group together, the
 * first time one of them is asked for. The password entry is read once per object, and groups come
 * from the shared user manager, so users with the same group can share its object. The group list
 * is built separately, on its own first request, and takes in supplementary groups just for the
 * process's effective user.
 */
#include "vfs/users/dravik-vfs-user.h"
#include "vfs/users/dravik-vfs-user-private.h"

#include <pwd.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/users/dravik-vfs-user-manager.h"
#include "widgets/ruk-utils.h"

struct _DravikVfsUserClass {
  GObjectClass __parent__;
};

struct _DravikVfsUser {
  GObject __parent__;
  // Built on first request. The list has its own reference to each group, the primary one
  // included, apart from the reference in primary_group; finalize drops both.
  GList* groups;
  DravikVfsGroup* primary_group;
  uid_t id;
  // Doubles as the loaded flag: while it is NULL the password entry has not been read.
  gchar* name;
  gchar* real_name;
};

namespace {

GObjectClass* dravik_vfs_user_parent_class = nullptr;
// Read once when the class is set up, which happens before the first user object exists.
uid_t dravik_vfs_user_effective_uid = 0;

void dravik_vfs_user_finalize(GObject* object) {
  auto* user = DRAVIK_VFS_USER(object);
  g_list_free_full(user->groups, g_object_unref);
  if (user->primary_group != nullptr) g_object_unref(user->primary_group);
  g_free(user->real_name);
  g_free(user->name);
  dravik_vfs_user_parent_class->finalize(object);
}

void dravik_vfs_user_class_init(DravikVfsUserClass* klass) {
  dravik_vfs_user_parent_class = static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_user_finalize;
  dravik_vfs_user_effective_uid = geteuid();
}

// Reads the password entry once.
void dravik_vfs_user_load(DravikVfsUser* user) {
  kal_return_if_fail(user->name == NULL);

  struct passwd* entry = getpwuid(user->id);
  // The name is set even without an entry, so the lookup is not repeated; primary_group and
  // real_name stay NULL.
  if (entry == nullptr) {
    user->name = g_strdup_printf("%u", static_cast<guint>(user->id));
    return;
  }
  user->name = g_strdup(entry->pw_name);
  gid_t gid = entry->pw_gid;
  gchar* gecos = entry->pw_gecos != nullptr ? g_strdup(entry->pw_gecos) : nullptr;

  // The entry is static storage that the manager's calls may overwrite;
  // everything needed was copied above.
  DravikVfsUserManager* manager = dravik_vfs_user_manager_get_default();
  user->primary_group = dravik_vfs_user_manager_get_group_by_id(manager, gid);
  // The user has its own reference to the group, so the group survives even if this was the
  // manager's last reference.
  g_object_unref(manager);

  user->real_name = _dravik_vfs_user_real_name_from_gecos(gecos, user->name);
  g_free(gecos);
}

}  // namespace

// With the login name "ann", the field "& Lee,Room 4" is cut at the comma to "& Lee" and becomes
// "Ann Lee". Without a comma the whole field is used, and an empty field gives NULL. The caller
// frees the result.
gchar* _dravik_vfs_user_real_name_from_gecos(const gchar* gecos, const gchar* login) {
  if (gecos == nullptr) return nullptr;
  gchar* real_name = nullptr;
  const gchar* comma = strchr(gecos, ',');
  if (comma != nullptr)
    real_name = g_strndup(gecos, comma - gecos);
  else if (*gecos != '\0')
    real_name = g_strdup(gecos);
  // "&" in the comment field stands for the login name, capitalised.
  if (real_name != nullptr && login != nullptr && strchr(real_name, '&') != nullptr) {
    gchar* capitalised = g_strdup(login);
    capitalised[0] = g_ascii_toupper(capitalised[0]);
    gchar* replaced = ruk_str_replace(real_name, "&", capitalised);
    g_free(real_name);
    real_name = replaced;
    g_free(capitalised);
  }
  return real_name;
}

GType dravik_vfs_user_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(
        G_TYPE_OBJECT, "DravikVfsUser", sizeof(DravikVfsUserClass),
        reinterpret_cast<gpointer>(dravik_vfs_user_class_init), sizeof(DravikVfsUser), nullptr);
    g_once_init_leave(&type, t);
  }
  return type;
}

DravikVfsUser* _dravik_vfs_user_new(uid_t id) {
  auto* user = static_cast<DravikVfsUser*>(g_object_new(DRAVIK_VFS_TYPE_USER, nullptr));
  user->id = id;
  return user;
}

// With primary group 100 and supplementary groups 27, 100 and 1000, the loop skips 100 and appends
// 27 and 1000, then 100 goes in front: 100, 27, 1000. The skip is needed because getgroups() may
// list the primary group too. A user without any group keeps a NULL list, which is worked out
// again on the next call.
GList* dravik_vfs_user_get_groups(DravikVfsUser* user) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER (user), nullptr);
  if (user->groups != nullptr) return user->groups;

  DravikVfsGroup* primary = dravik_vfs_user_get_primary_group(user);
  if (dravik_vfs_user_is_me(user)) {
    // The first call asks only for the count, to size the buffer. On failure n is -1, so the loop
    // does not run and only the primary group is listed.
    int n = getgroups(0, nullptr);
    std::vector<gid_t> ids(n > 0 ? static_cast<size_t>(n) : 0);
    if (n > 0) n = getgroups(n, ids.data());
    DravikVfsUserManager* manager = dravik_vfs_user_manager_get_default();
    for (int i = 0; i < n; ++i) {
      if (primary != nullptr && dravik_vfs_group_get_id(primary) == ids[i]) continue;
      user->groups =
          g_list_append(user->groups, dravik_vfs_user_manager_get_group_by_id(manager, ids[i]));
    }
    g_object_unref(manager);
  }
  if (primary != nullptr) user->groups = g_list_prepend(user->groups, g_object_ref(primary));
  return user->groups;
}

DravikVfsGroup* dravik_vfs_user_get_primary_group(DravikVfsUser* user) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER (user), nullptr);
  if (user->name == nullptr) dravik_vfs_user_load(user);
  return user->primary_group;
}

uid_t dravik_vfs_user_get_id(DravikVfsUser* user) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER (user), 0);
  return user->id;
}

const gchar* dravik_vfs_user_get_name(DravikVfsUser* user) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER (user), nullptr);
  if (user->name == nullptr) dravik_vfs_user_load(user);
  return user->name;
}

const gchar* dravik_vfs_user_get_real_name(DravikVfsUser* user) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER (user), nullptr);
  if (user->name == nullptr) dravik_vfs_user_load(user);
  return user->real_name;
}

gboolean dravik_vfs_user_is_me(DravikVfsUser* user) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER (user), FALSE);
  return user->id == dravik_vfs_user_effective_uid;
}

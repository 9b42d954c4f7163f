/*
 * Hands out shared user and group objects by id, created on first request and kept in two hash
 * tables until the next flush. A timer empties both tables at intervals, while objects that
 * callers still hold live on with whatever they have loaded. The manager is itself a shared object
 * that goes with its last reference, taking the timer and the tables with it.
 */
#include "vfs/users/dravik-vfs-user-manager.h"
#include "vfs/users/dravik-vfs-user-manager-private.h"

#include <gdk/gdk.h>
#include <grp.h>
#include <pwd.h>

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/users/dravik-vfs-group-private.h"
#include "vfs/users/dravik-vfs-user-private.h"

struct _DravikVfsUserManagerClass {
  GObjectClass __parent__;
};

struct _DravikVfsUserManager {
  GObject __parent__;
  // The ids are stored in the key pointers themselves, so keys need no freeing; id 0 becomes a
  // NULL key, which direct hashing accepts. Each table owns one reference to each of its values.
  GHashTable* groups;
  GHashTable* users;
  // Set to -1 once the source is gone, so that finalize does not remove it again.
  gint flush_timer_id;
};

namespace {

GObjectClass* dravik_vfs_user_manager_parent_class = nullptr;
DravikVfsUserManager* default_manager = nullptr;

gboolean flush_timer(gpointer data) {
  // GLib runs timeouts without the GDK lock, so it is taken around the flush.
  gdk_threads_enter();
  _dravik_vfs_user_manager_flush(DRAVIK_VFS_USER_MANAGER(data));
  gdk_threads_leave();
  return TRUE;
}

void flush_timer_destroyed(gpointer data) {
  DRAVIK_VFS_USER_MANAGER(data)->flush_timer_id = -1;
}

void dravik_vfs_user_manager_init(DravikVfsUserManager* manager) {
  manager->groups = g_hash_table_new_full(g_direct_hash, g_direct_equal, nullptr, g_object_unref);
  manager->users = g_hash_table_new_full(g_direct_hash, g_direct_equal, nullptr, g_object_unref);
  // Accounts change rarely; a low-priority flush every ten minutes lets
  // renamed users and groups show up.
  manager->flush_timer_id = static_cast<gint>(
      g_timeout_add_full(300, 600000, flush_timer, manager, flush_timer_destroyed));
}

void dravik_vfs_user_manager_finalize(GObject* object) {
  auto* manager = DRAVIK_VFS_USER_MANAGER(object);
  // The timer has a plain pointer to the manager and no reference, so it must go before the object
  // does. Removing it runs flush_timer_destroyed(), which still writes to the manager.
  if (manager->flush_timer_id != -1) g_source_remove(static_cast<guint>(manager->flush_timer_id));
  g_hash_table_destroy(manager->groups);
  g_hash_table_destroy(manager->users);
  endgrent();
  endpwent();
  dravik_vfs_user_manager_parent_class->finalize(object);
}

void dravik_vfs_user_manager_class_init(DravikVfsUserManagerClass* klass) {
  dravik_vfs_user_manager_parent_class =
      static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_user_manager_finalize;
}

}  // namespace

GType dravik_vfs_user_manager_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(
        G_TYPE_OBJECT, "DravikVfsUserManager", sizeof(DravikVfsUserManagerClass),
        reinterpret_cast<gpointer>(dravik_vfs_user_manager_class_init),
        sizeof(DravikVfsUserManager), reinterpret_cast<gpointer>(dravik_vfs_user_manager_init));
    g_once_init_leave(&type, t);
  }
  return type;
}

DravikVfsUserManager* dravik_vfs_user_manager_get_default(void) {
  if (default_manager == nullptr) {
    default_manager =
        static_cast<DravikVfsUserManager*>(g_object_new(DRAVIK_VFS_TYPE_USER_MANAGER, nullptr));
    // Sets default_manager back to NULL when the manager goes. The first caller gets the creation
    // reference itself; an extra one here would keep the manager alive for good.
    g_object_add_weak_pointer(G_OBJECT(default_manager),
                              reinterpret_cast<gpointer*>(&default_manager));
    return default_manager;
  }
  return static_cast<DravikVfsUserManager*>(g_object_ref(default_manager));
}

DravikVfsGroup* dravik_vfs_user_manager_get_group_by_id(DravikVfsUserManager* manager, gid_t id) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER_MANAGER (manager), nullptr);
  auto* group = static_cast<DravikVfsGroup*>(g_hash_table_lookup(manager->groups, GUINT_TO_POINTER(id)));
  if (group == nullptr) {
    group = _dravik_vfs_group_new(id);
    // The table takes over the creation reference and the return adds one for the caller, so a
    // flush does not free an object still in use.
    g_hash_table_insert(manager->groups, GUINT_TO_POINTER(id), group);
  }
  return static_cast<DravikVfsGroup*>(g_object_ref(group));
}

DravikVfsUser* dravik_vfs_user_manager_get_user_by_id(DravikVfsUserManager* manager, uid_t id) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER_MANAGER (manager), nullptr);
  auto* user = static_cast<DravikVfsUser*>(g_hash_table_lookup(manager->users, GUINT_TO_POINTER(id)));
  if (user == nullptr) {
    user = _dravik_vfs_user_new(id);
    g_hash_table_insert(manager->users, GUINT_TO_POINTER(id), user);
  }
  return static_cast<DravikVfsUser*>(g_object_ref(user));
}

GList* dravik_vfs_user_manager_get_all_groups(DravikVfsUserManager* manager) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_USER_MANAGER (manager), nullptr);
  GList* groups = nullptr;
  // Closing the database makes getgrent() start at the first entry again, wherever an earlier walk
  // stopped. The loop makes groups without looking up their names, so it does not disturb the
  // walk.
  endgrent();
  for (struct group* entry = getgrent(); entry != nullptr; entry = getgrent())
    groups = g_list_prepend(groups, dravik_vfs_user_manager_get_group_by_id(manager, entry->gr_gid));
  return g_list_reverse(groups);
}

// Afterwards the same id gives a new object, so an old and a new one can exist side by side:
// compare ids, not pointers. The sizes are added up first because both are 0 once the tables are
// emptied.
void _dravik_vfs_user_manager_flush(DravikVfsUserManager* manager) {
  kal_return_if_fail(DRAVIK_VFS_IS_USER_MANAGER (manager));
  guint removed = g_hash_table_size(manager->groups) + g_hash_table_size(manager->users);
  g_hash_table_remove_all(manager->groups);
  g_hash_table_remove_all(manager->users);
  if (removed > 0) {
    endgrent();
    endpwent();
  }
}

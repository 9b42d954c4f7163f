// The cache of users and groups by numeric id. Main thread only (the
// account database functions are not reentrant). Forgets everything every
// ten minutes so that changed accounts show up.
#pragma once

#include <glib-object.h>
#include <sys/types.h>

#include "vfs/users/dravik-vfs-group.h"
#include "vfs/users/dravik-vfs-user.h"

G_BEGIN_DECLS

typedef struct _DravikVfsUserManagerClass DravikVfsUserManagerClass;
typedef struct _DravikVfsUserManager DravikVfsUserManager;

#define DRAVIK_VFS_TYPE_USER_MANAGER (dravik_vfs_user_manager_get_type())
#define DRAVIK_VFS_USER_MANAGER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_USER_MANAGER, DravikVfsUserManager))
#define DRAVIK_VFS_USER_MANAGER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_USER_MANAGER, DravikVfsUserManagerClass))
#define DRAVIK_VFS_IS_USER_MANAGER(obj) \
  (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_USER_MANAGER))
#define DRAVIK_VFS_IS_USER_MANAGER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_VFS_TYPE_USER_MANAGER))
#define DRAVIK_VFS_USER_MANAGER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_USER_MANAGER, DravikVfsUserManagerClass))

GType dravik_vfs_user_manager_get_type(void) G_GNUC_CONST;

// A reference to the manager; it lives while referenced, and the next call
// after its last reference went makes a new one.
DravikVfsUserManager* dravik_vfs_user_manager_get_default(void);

// New references to the cached objects, made on first request.
DravikVfsGroup* dravik_vfs_user_manager_get_group_by_id(DravikVfsUserManager* manager, gid_t id);
DravikVfsUser* dravik_vfs_user_manager_get_user_by_id(DravikVfsUserManager* manager, uid_t id);

// A new list of group references, one per group database entry, in its
// order. Free with g_list_free_full (list, g_object_unref).
GList* dravik_vfs_user_manager_get_all_groups(DravikVfsUserManager* manager);

G_END_DECLS

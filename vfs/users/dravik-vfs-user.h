// A user of the system's password database, loaded lazily.
#pragma once

#include <glib-object.h>
#include <sys/types.h>

#include "vfs/users/dravik-vfs-group.h"

G_BEGIN_DECLS

typedef struct _DravikVfsUserClass DravikVfsUserClass;
typedef struct _DravikVfsUser DravikVfsUser;

#define DRAVIK_VFS_TYPE_USER (dravik_vfs_user_get_type())
#define DRAVIK_VFS_USER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_USER, DravikVfsUser))
#define DRAVIK_VFS_USER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_USER, DravikVfsUserClass))
#define DRAVIK_VFS_IS_USER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_USER))
#define DRAVIK_VFS_IS_USER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_VFS_TYPE_USER))
#define DRAVIK_VFS_USER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_USER, DravikVfsUserClass))

GType dravik_vfs_user_get_type(void) G_GNUC_CONST;

// The user's groups, primary group first; for another user only the
// primary group. Owned by the user.
GList* dravik_vfs_user_get_groups(DravikVfsUser* user);
// No reference added; may be NULL.
DravikVfsGroup* dravik_vfs_user_get_primary_group(DravikVfsUser* user);
uid_t dravik_vfs_user_get_id(DravikVfsUser* user);
// The login name, or the id in decimal without a password entry.
const gchar* dravik_vfs_user_get_name(DravikVfsUser* user);
// The full name from the comment field; may be NULL.
const gchar* dravik_vfs_user_get_real_name(DravikVfsUser* user);
// TRUE for the effective user of this process.
gboolean dravik_vfs_user_is_me(DravikVfsUser* user);

G_END_DECLS

// A group of the system's group database, named lazily.
#pragma once

#include <glib-object.h>
#include <sys/types.h>

G_BEGIN_DECLS

typedef struct _DravikVfsGroupClass DravikVfsGroupClass;
typedef struct _DravikVfsGroup DravikVfsGroup;

#define DRAVIK_VFS_TYPE_GROUP (dravik_vfs_group_get_type())
#define DRAVIK_VFS_GROUP(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_GROUP, DravikVfsGroup))
#define DRAVIK_VFS_GROUP_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_GROUP, DravikVfsGroupClass))
#define DRAVIK_VFS_IS_GROUP(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_GROUP))
#define DRAVIK_VFS_IS_GROUP_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_VFS_TYPE_GROUP))
#define DRAVIK_VFS_GROUP_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_GROUP, DravikVfsGroupClass))

GType dravik_vfs_group_get_type(void) G_GNUC_CONST;

gid_t dravik_vfs_group_get_id(DravikVfsGroup* group);
// The group's name, or its id in decimal when the database has no entry.
// Owned by the group.
const gchar* dravik_vfs_group_get_name(DravikVfsGroup* group);

G_END_DECLS

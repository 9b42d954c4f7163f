// One desktop action of an application ("Desktop Action NAME" group).
#pragma once

#include "vfs/apps/dravik-vfs-mime-handler.h"

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_ACTION (dravik_vfs_mime_action_get_type())
#define DRAVIK_VFS_MIME_ACTION(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_ACTION, DravikVfsMimeAction))
#define DRAVIK_VFS_IS_MIME_ACTION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_ACTION))

typedef struct _DravikVfsMimeAction DravikVfsMimeAction;
typedef struct _DravikVfsMimeActionClass DravikVfsMimeActionClass;

struct _DravikVfsMimeActionClass {
  DravikVfsMimeHandlerClass __parent__;
};

struct _DravikVfsMimeAction {
  DravikVfsMimeHandler __parent__;
};

GType dravik_vfs_mime_action_get_type(void) G_GNUC_CONST;

G_END_DECLS

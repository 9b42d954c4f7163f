// How the user manager makes a group object.
#pragma once

#include "vfs/users/dravik-vfs-group.h"

G_BEGIN_DECLS

// For the user manager: a group object with only its id set.
DravikVfsGroup* _dravik_vfs_group_new(gid_t id);

G_END_DECLS

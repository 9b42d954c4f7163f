// The user manager's flush, for its timer and its tests.
#pragma once

#include "vfs/users/dravik-vfs-user-manager.h"

G_BEGIN_DECLS

// Runs the periodic flush now (tests and the flush timer).
void _dravik_vfs_user_manager_flush(DravikVfsUserManager* manager);

G_END_DECLS

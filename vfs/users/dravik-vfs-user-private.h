// How the user manager makes a user object and reads a full name.
#pragma once

#include "vfs/users/dravik-vfs-user.h"

G_BEGIN_DECLS

// For the user manager: a user object with only its id set.
DravikVfsUser* _dravik_vfs_user_new(uid_t id);

// The full name from a password entry's comment field (the text before the
// first ",", "&" standing for the capitalised login name); NULL for none.
gchar* _dravik_vfs_user_real_name_from_gecos(const gchar* gecos, const gchar* login) G_GNUC_MALLOC;

G_END_DECLS

// What the two halves of the file object share: the object itself with its
// cache and life cycle (dravik-file.cc), and the names, emblems,
// presentation and actions built on it (dravik-file-names.cc).
#pragma once

#include <sys/types.h>

#include "app/core/dravik-file.h"
#include "vfs/users/dravik-vfs-user-manager.h"

// The user manager and the effective user id, fixed when the class is set
// up and kept for the process.
DravikVfsUserManager* _dravik_file_get_user_manager(void);
uid_t _dravik_file_get_effective_user(void);

// Whether the information needs a re-read (a stub, or a symbolic link not
// asked about for more than 0.9 s).
gboolean _dravik_file_is_stale(DravikFile* file);

// dravik_file_reload, but "changed" only when the information read differs
// from what the file had (a folder re-reading all its files tells only of
// those that changed).
void _dravik_file_reload_if_changed(DravikFile* file);

// The natural name order of dravik_file_compare_by_name on two display
// names.
gint _dravik_file_compare_names(const gchar* name_a, const gchar* name_b, gboolean case_sensitive);

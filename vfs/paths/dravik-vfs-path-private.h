// Paths as the file-system layer itself builds and translates them.
#pragma once

#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

// The child named NAME without argument checks; shared home nodes are
// reused.
DravikVfsPath* _dravik_vfs_path_child(DravikVfsPath* parent, const gchar* name);

// Appends the components of a relative file name below PARENT.
DravikVfsPath* _dravik_vfs_path_new_relative(DravikVfsPath* parent, const gchar* relative_path);
void _dravik_vfs_path_set_type_hint(DravikVfsPath* path, guint d_type);
guint _dravik_vfs_path_get_type_hint(const DravikVfsPath* path);

// The same file in the other scheme (a trash path to the local file of the
// trashed item), or NULL with G_FILE_ERROR_INVAL.
DravikVfsPath* _dravik_vfs_path_translate(DravikVfsPath* path, DravikVfsPathScheme scheme,
                                          GError** error);
gchar* _dravik_vfs_path_translate_dup_string(DravikVfsPath* path, DravikVfsPathScheme scheme,
                                             GError** error);
extern DravikVfsPath* _dravik_vfs_path_trash_root;

// Called by dravik_vfs_init / dravik_vfs_shutdown only.
void _dravik_vfs_path_init(void);
void _dravik_vfs_path_shutdown(void);

G_END_DECLS

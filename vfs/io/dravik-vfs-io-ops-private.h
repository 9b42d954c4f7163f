// The primitive file operations job bodies call on their worker thread.
//
// Each picks the local implementation or the trash back end by the scheme
// of its paths, reports what it changed to the file monitor, drops stale
// thumbnails and wraps failures into messages that name the files. Every
// returned path is a new reference.
#pragma once

#include <glib.h>

#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

// Told the number of bytes one step of a copy wrote; FALSE stops the copy.
typedef gboolean (*DravikVfsIOOpsProgressFunc)(guint64 amount, gpointer user_data);

typedef enum /*< flags >*/ {
  DRAVIK_VFS_IO_OPS_NONE = 0,
  DRAVIK_VFS_IO_OPS_IGNORE_EEXIST = 1 << 0,  // a folder that exists counts as made
  DRAVIK_VFS_IO_OPS_IGNORE_ENOENT = 1 << 1,  // a file that does not exist counts as removed
} DravikVfsIOOpsFlags;

gboolean _dravik_vfs_io_ops_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                      gpointer user_data, GError** error);
gboolean _dravik_vfs_io_ops_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, GError** error);
// Copy and link over an existing TARGET the user chose to replace: the old
// item stays at its name until the new one is complete, and stays as it was
// when the copy fails or is stopped (see _dravik_vfs_io_local_xfer_replace).
gboolean _dravik_vfs_io_ops_replace_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                         DravikVfsIOOpsProgressFunc progress, gpointer user_data, GError** error);
gboolean _dravik_vfs_io_ops_replace_link(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error);
gboolean _dravik_vfs_io_ops_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, GError** error);
// Moves local files into the trash in one batch (see
// _dravik_vfs_io_trash_move_batch); MADE[i] is the new trash path or NULL.
guint _dravik_vfs_io_ops_move_into_trash(DravikVfsPath** sources, guint n_sources, DravikVfsPath** made);
gboolean _dravik_vfs_io_ops_mkdir(DravikVfsPath* path, mode_t mode, DravikVfsIOOpsFlags flags, GError** error);
gboolean _dravik_vfs_io_ops_remove(DravikVfsPath* path, DravikVfsIOOpsFlags flags, GError** error);
// The size and the file type (st_mode >> 12) of the item itself (lstat).
gboolean _dravik_vfs_io_ops_get_file_size_and_type(DravikVfsPath* path, guint64* size_return,
                                                   gint* type_return, GError** error);

// Whether two local file names name the same file (device and inode, the
// names themselves not followed). FALSE when either cannot be examined.
gboolean _dravik_vfs_io_ops_same_file(DravikVfsPath* a, DravikVfsPath* b);

G_END_DECLS

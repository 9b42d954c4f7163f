// The local copy engine, links, moves by rename, duplicate names and the
// rename of a file information record.
#pragma once

#include <glib.h>

#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/io/dravik-vfs-io-ops-private.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

// Copies SOURCE to TARGET; the same path makes a duplicate ("copy of N")
// in the folder, returned in TARGET_PATH_RETURN. An existing target is
// never overwritten (G_FILE_ERROR_EXIST); a folder target is merged into.
gboolean _dravik_vfs_io_local_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                        gpointer user_data, GError** error);
gboolean _dravik_vfs_io_local_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, GError** error);
// Renames; an existing target (a dangling symbolic link included) is
// refused atomically with G_FILE_ERROR_EXIST.
gboolean _dravik_vfs_io_local_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error);
gboolean _dravik_vfs_io_local_rename(DravikVfsInfo* info, const gchar* name, GError** error);

// One item: a folder is created (or, with MERGE, an existing folder
// reused), a regular file copied with its data, a link or fifo recreated.
gboolean _dravik_vfs_io_local_xfer_copy(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsIOOpsProgressFunc progress, gpointer user_data, gboolean merge,
                                        GError** error);
gboolean _dravik_vfs_io_local_xfer_link(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error);

// The same over an existing TARGET that is to be replaced. A file, link or
// fifo is made under a temporary name beside the target and renamed over
// it once complete, so the target's name always holds the old item or the
// whole new one; a failure or a stop leaves the old one as it was (a
// folder at the target goes only when empty, and only once the new item is
// whole). A folder source replaces a non-folder target at once and merges
// into a folder target: its items follow one by one.
gboolean _dravik_vfs_io_local_xfer_replace(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                           DravikVfsIOOpsProgressFunc progress, gpointer user_data,
                                           GError** error);
// A symbolic link to SOURCE replacing TARGET the same way.
gboolean _dravik_vfs_io_local_xfer_replace_link(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                                GError** error);
// An empty file replacing the file named TARGET (absolute) the same way.
gboolean _dravik_vfs_io_local_replace_with_empty_file(const gchar* target, GError** error);
// The N-th duplicate name of SOURCE in TARGET_DIRECTORY.
DravikVfsPath* _dravik_vfs_io_local_xfer_next_path(DravikVfsPath* source_path, DravikVfsPath* target_directory_path,
                                                   guint n, gboolean link, GError** error);
// Whether NAME is that of a copy still being written (or left by a copy
// that died): new files are written under such a name until whole.
gboolean _dravik_vfs_io_local_xfer_is_partial_name(const gchar* name);
// Whether new files may be written as unnamed files (where the file system
// makes them) rather than under a partial name; tests of the partial names
// on such a file system turn it off.
void _dravik_vfs_io_local_xfer_set_unnamed_files(gboolean allowed);

G_END_DECLS

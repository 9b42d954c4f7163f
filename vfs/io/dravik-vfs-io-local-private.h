// Local back end of file information and folder listing.
//
// Listings read through a directory descriptor (openat/fstatat), never by
// changing the working directory, so they may run in any number of threads
// beside code that depends on the current directory.
#pragma once

#include <glib.h>

#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

// A new record for the file named FILENAME (absolute), or NULL with a
// G_FILE_ERROR from errno.
DravikVfsInfo* _dravik_vfs_io_local_get_info(DravikVfsPath* path, const gchar* filename, GError** error,
                                             gboolean fast);

// The same for a listing: RELATIVE names the entry in the open folder
// DIRFD (for the system calls), ABSOLUTE is the same file's absolute name
// (for content sniffing and desktop entries).
DravikVfsInfo* _dravik_vfs_io_local_get_info_at(DravikVfsPath* path, int dirfd, const gchar* relative,
                                                const gchar* absolute, GError** error, gboolean fast);

// Bytes available to the user on the file system that holds PATH.
gboolean _dravik_vfs_io_local_get_free_space(DravikVfsPath* path, guint64* free_space_return);

// DRAVIK_VFS_METADATA_LINK_TARGET only; others fail with "Operation not
// supported".
gchar* _dravik_vfs_io_local_get_metadata(DravikVfsPath* path, gint metadata, GError** error);

// The children of a folder as new paths (reverse reading order), with the
// directory-entry type as type hint. Without a folders list a prepared
// index file "this-directory-raw-index" stands in for the folder. With
// FOLDERS_RETURN the children that are folders are also prepended there
// (sharing the result's references); this form always reads the real
// folder, as job scans do.
GList* _dravik_vfs_io_local_list_paths(DravikVfsPath* folder_path, const gchar* absolute_folder_path,
                                       gboolean follow_links, GList** folders_return, GError** error);

// The children of a folder as new records (entries that vanish meanwhile are
// left out).
GList* _dravik_vfs_io_local_listdir(DravikVfsPath* folder_path, GError** error, gboolean fast);

// TRUE when the folder has no entry besides "." and ".." (or cannot be
// opened).
gboolean _dravik_vfs_io_local_folder_is_empty(const gchar* absolute_folder_path);

G_END_DECLS

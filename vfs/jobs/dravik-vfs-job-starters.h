// The public job starters of the file-system layer, and the synchronous
// folder listing. Each starter checks its arguments and returns the
// launched job (owned by the caller, who connects to its signals), or NULL
// with a critical message or an error.
#pragma once

#include <glib.h>

#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/jobs/dravik-vfs-job.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

DravikVfsJob* dravik_vfs_list_directory(DravikVfsPath* folder_path) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_create_files(GList* path_list, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_create_file(DravikVfsPath* path, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_copy_files(GList* source_path_list, GList* target_path_list, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                   GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_link_files(GList* source_path_list, GList* target_path_list, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                   GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_move_files(GList* source_path_list, GList* target_path_list, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                   GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_unlink_files(GList* path_list) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_unlink_file(DravikVfsPath* path, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_make_directories(GList* path_list, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_make_directory(DravikVfsPath* path, GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_change_mode(DravikVfsPath* path, DravikVfsFileMode dir_mask, DravikVfsFileMode dir_mode,
                                     DravikVfsFileMode file_mask, DravikVfsFileMode file_mode, gboolean recursive,
                                     GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_change_group(DravikVfsPath* path, gid_t gid, gboolean recursive,
                                      GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_change_owner(DravikVfsPath* path, uid_t uid, gboolean recursive,
                                      GError** error) G_GNUC_MALLOC;
DravikVfsJob* dravik_vfs_deep_count(DravikVfsPath* path, DravikVfsDeepCountFlags flags,
                                    GError** error) G_GNUC_MALLOC;

// The records of a folder's entries: local folders through the local
// listing, trash paths through the trash back end (FAST does not apply
// there).
GList* dravik_vfs_list_directory_sync(DravikVfsPath* folder_path, GError** error, gboolean fast);
GList* dravik_vfs_list_directory_fast(DravikVfsPath* folder_path, GError** error);

G_END_DECLS

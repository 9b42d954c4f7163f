#include "vfs/jobs/dravik-vfs-job-starters.h"

#include "config/kal-check.h"
#include "vfs/jobs/dravik-vfs-deep-count-job.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/jobs/dravik-vfs-io-jobs-private.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/jobs/dravik-vfs-simple-job.h"
#include "vfs/jobs/dravik-vfs-transfer-job.h"
#include "vfs/dravik-vfs-util-private.h"

namespace {

// A one-element list on the caller's stack; the simple job copies it.
struct OneList {
  GList link;
  explicit OneList(DravikVfsPath* path) : link{path, nullptr, nullptr} {}
  GList* get() { return &link; }
};

// Modes and owners of items in the trash are not changed through it.
gboolean refuse_in_trash(DravikVfsPath* path, GError** error) {
  if (!_dravik_vfs_path_in_trash(path)) return FALSE;
  _dravik_vfs_set_g_error_not_supported(error);
  return TRUE;
}

// A change of owner or of group: -1 keeps each item's own id.
DravikVfsJob* launch_chown(DravikVfsPath* path, gint uid, gint gid, gboolean recursive, GError** error) {
  if (refuse_in_trash(path, error)) return nullptr;
  OneList list(path);
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_chown, 4, DRAVIK_VFS_TYPE_PATH_LIST, list.get(), G_TYPE_INT,
                                      uid, G_TYPE_INT, gid, G_TYPE_BOOLEAN, recursive);
}

}  // namespace

DravikVfsJob* dravik_vfs_list_directory(DravikVfsPath* folder_path) {
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_listdir, 1, DRAVIK_VFS_TYPE_PATH, folder_path);
}

DravikVfsJob* dravik_vfs_create_files(GList* path_list, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  if (!_dravik_vfs_check_only_local(path_list, error)) return nullptr;
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_create, 1, DRAVIK_VFS_TYPE_PATH_LIST, path_list);
}

DravikVfsJob* dravik_vfs_create_file(DravikVfsPath* path, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  OneList list(path);
  return dravik_vfs_create_files(list.get(), error);
}

DravikVfsJob* dravik_vfs_copy_files(GList* source_path_list, GList* target_path_list, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  DravikVfsJob* job = dravik_vfs_transfer_job_new(source_path_list, target_path_list, FALSE, error);
  return job != nullptr ? dravik_vfs_job_launch(job) : nullptr;
}

DravikVfsJob* dravik_vfs_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error) {
  kal_return_val_if_fail(source_path != NULL, nullptr);
  kal_return_val_if_fail(target_path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  OneList sources(source_path);
  OneList targets(target_path);
  return dravik_vfs_copy_files(sources.get(), targets.get(), error);
}

DravikVfsJob* dravik_vfs_link_files(GList* source_path_list, GList* target_path_list, GError** error) {
  kal_return_val_if_fail(g_list_length (source_path_list) == g_list_length (target_path_list), nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_link, 2, DRAVIK_VFS_TYPE_PATH_LIST, source_path_list,
                                      DRAVIK_VFS_TYPE_PATH_LIST, target_path_list);
}

DravikVfsJob* dravik_vfs_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error) {
  kal_return_val_if_fail(!dravik_vfs_path_is_root (source_path), nullptr);
  kal_return_val_if_fail(!dravik_vfs_path_is_root (target_path), nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  OneList sources(source_path);
  OneList targets(target_path);
  return dravik_vfs_link_files(sources.get(), targets.get(), error);
}

DravikVfsJob* dravik_vfs_move_files(GList* source_path_list, GList* target_path_list, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  DravikVfsJob* job = dravik_vfs_transfer_job_new(source_path_list, target_path_list, TRUE, error);
  return job != nullptr ? dravik_vfs_job_launch(job) : nullptr;
}

DravikVfsJob* dravik_vfs_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error) {
  kal_return_val_if_fail(source_path != NULL, nullptr);
  kal_return_val_if_fail(target_path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  OneList sources(source_path);
  OneList targets(target_path);
  return dravik_vfs_move_files(sources.get(), targets.get(), error);
}

DravikVfsJob* dravik_vfs_unlink_files(GList* path_list) {
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_unlink, 1, DRAVIK_VFS_TYPE_PATH_LIST, path_list);
}

DravikVfsJob* dravik_vfs_unlink_file(DravikVfsPath* path, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  OneList list(path);
  return dravik_vfs_unlink_files(list.get());
}

DravikVfsJob* dravik_vfs_make_directories(GList* path_list, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  if (!_dravik_vfs_check_only_local(path_list, error)) return nullptr;
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_mkdir, 1, DRAVIK_VFS_TYPE_PATH_LIST, path_list);
}

DravikVfsJob* dravik_vfs_make_directory(DravikVfsPath* path, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  OneList list(path);
  return dravik_vfs_make_directories(list.get(), error);
}

DravikVfsJob* dravik_vfs_change_mode(DravikVfsPath* path, DravikVfsFileMode dir_mask, DravikVfsFileMode dir_mode,
                                     DravikVfsFileMode file_mask, DravikVfsFileMode file_mode, gboolean recursive,
                                     GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  if (refuse_in_trash(path, error)) return nullptr;
  OneList list(path);
  return dravik_vfs_simple_job_launch(_dravik_vfs_io_jobs_chmod, 6, DRAVIK_VFS_TYPE_PATH_LIST, list.get(),
                                      DRAVIK_VFS_TYPE_FILE_MODE, dir_mask, DRAVIK_VFS_TYPE_FILE_MODE, dir_mode,
                                      DRAVIK_VFS_TYPE_FILE_MODE, file_mask, DRAVIK_VFS_TYPE_FILE_MODE, file_mode,
                                      G_TYPE_BOOLEAN, recursive);
}

DravikVfsJob* dravik_vfs_change_group(DravikVfsPath* path, gid_t gid, gboolean recursive, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  return launch_chown(path, -1, (gint)gid, recursive, error);
}

DravikVfsJob* dravik_vfs_change_owner(DravikVfsPath* path, uid_t uid, gboolean recursive, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  return launch_chown(path, (gint)uid, -1, recursive, error);
}

DravikVfsJob* dravik_vfs_deep_count(DravikVfsPath* path, DravikVfsDeepCountFlags flags, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  return dravik_vfs_job_launch(dravik_vfs_deep_count_job_new(path, flags));
}

GList* dravik_vfs_list_directory_sync(DravikVfsPath* folder_path, GError** error, gboolean fast) {
  if (_dravik_vfs_path_in_trash(folder_path)) return _dravik_vfs_io_trash_list_infos(folder_path, error);
  return _dravik_vfs_io_local_listdir(folder_path, error, fast);
}

GList* dravik_vfs_list_directory_fast(DravikVfsPath* folder_path, GError** error) {
  return dravik_vfs_list_directory_sync(folder_path, error, TRUE);
}

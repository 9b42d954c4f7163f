// The bodies of the simple jobs (run on the job's worker thread).
#pragma once

#include <glib-object.h>

#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

// Folder path (DravikVfsPath).
gboolean _dravik_vfs_io_jobs_listdir(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);
// Paths (DravikVfsPathList).
gboolean _dravik_vfs_io_jobs_create(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);
// Source paths, target paths (two DravikVfsPathList of equal length).
gboolean _dravik_vfs_io_jobs_link(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);
// Paths.
gboolean _dravik_vfs_io_jobs_mkdir(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);
// Paths.
gboolean _dravik_vfs_io_jobs_unlink(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);
// Paths (one path), folder mask, folder mode, file mask, file mode
// (DravikVfsFileMode), recursive (boolean).
gboolean _dravik_vfs_io_jobs_chmod(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);
// Paths (one path), user id, group id (integers, -1 keeps), recursive.
gboolean _dravik_vfs_io_jobs_chown(DravikVfsJob* job, GValue* param_values, guint n_param_values, GError** error);

// Everything below the paths, each folder after its contents, followed by
// the path itself.
GList* _dravik_vfs_io_jobs_collect(DravikVfsJob* job, GList* paths, GError** error);

G_END_DECLS

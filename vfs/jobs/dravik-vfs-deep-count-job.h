// DravikVfsDeepCountJob: counts, in the background, the size and the
// number of files and folders below a path, and the folders it could not
// read. Intermediate and final counts arrive through "status-ready".
#pragma once

#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

typedef struct _DravikVfsDeepCountJobClass DravikVfsDeepCountJobClass;
typedef struct _DravikVfsDeepCountJob DravikVfsDeepCountJob;

#define DRAVIK_VFS_TYPE_DEEP_COUNT_JOB (dravik_vfs_deep_count_job_get_type())
#define DRAVIK_VFS_DEEP_COUNT_JOB(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_DEEP_COUNT_JOB, DravikVfsDeepCountJob))
#define DRAVIK_VFS_IS_DEEP_COUNT_JOB(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_DEEP_COUNT_JOB))

GType dravik_vfs_deep_count_job_get_type(void) G_GNUC_CONST;

// A job, not launched.
DravikVfsJob* dravik_vfs_deep_count_job_new(DravikVfsPath* path, DravikVfsDeepCountFlags flags) G_GNUC_MALLOC;

G_END_DECLS

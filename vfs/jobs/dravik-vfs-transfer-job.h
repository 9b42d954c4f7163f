// DravikVfsTransferJob: copies or moves files and folder trees, each
// source to its own target, in the background. Moves are tried as renames
// first; everything else is collected into trees and copied item by item.
#pragma once

#include "vfs/jobs/dravik-vfs-interactive-job.h"

G_BEGIN_DECLS

typedef struct _DravikVfsTransferJobClass DravikVfsTransferJobClass;
typedef struct _DravikVfsTransferJob DravikVfsTransferJob;

#define DRAVIK_VFS_TYPE_TRANSFER_JOB (dravik_vfs_transfer_job_get_type())
#define DRAVIK_VFS_TRANSFER_JOB(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_TRANSFER_JOB, DravikVfsTransferJob))
#define DRAVIK_VFS_IS_TRANSFER_JOB(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_TRANSFER_JOB))

GType dravik_vfs_transfer_job_get_type(void) G_GNUC_CONST;

// A job (not launched) for the pairs of the two lists, which must have the
// same length. A root path on either side fails with "Operation not
// supported"; a move onto its own path is dropped.
DravikVfsJob* dravik_vfs_transfer_job_new(GList* source_path_list, GList* target_path_list, gboolean move,
                                          GError** error) G_GNUC_MALLOC;

G_END_DECLS

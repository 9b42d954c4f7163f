// DravikVfsSimpleJob: a job whose body is a plain function over typed
// argument values given at launch.
#pragma once

#include "vfs/jobs/dravik-vfs-interactive-job.h"

G_BEGIN_DECLS

typedef struct _DravikVfsSimpleJobClass DravikVfsSimpleJobClass;
typedef struct _DravikVfsSimpleJob DravikVfsSimpleJob;

#define DRAVIK_VFS_TYPE_SIMPLE_JOB (dravik_vfs_simple_job_get_type())
#define DRAVIK_VFS_SIMPLE_JOB(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_SIMPLE_JOB, DravikVfsSimpleJob))
#define DRAVIK_VFS_IS_SIMPLE_JOB(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_SIMPLE_JOB))

// FALSE means failure with the error set.
typedef gboolean (*DravikVfsSimpleJobFunc)(DravikVfsJob* job, GValue* param_values, guint n_param_values,
                                           GError** error);

struct _DravikVfsSimpleJobClass {
  DravikVfsInteractiveJobClass __parent__;
};

struct _DravikVfsSimpleJob {
  DravikVfsInteractiveJob __parent__;

  DravikVfsSimpleJobFunc func;
  GValue* param_values;
  guint n_param_values;
};

GType dravik_vfs_simple_job_get_type(void) G_GNUC_CONST;

// Makes and launches a job running FUNC. Then, for each of the
// N_PARAM_VALUES arguments, its GType and its value; the values are
// copied (path lists with a reference on each path, strings duplicated).
DravikVfsJob* dravik_vfs_simple_job_launch(DravikVfsSimpleJobFunc func, guint n_param_values,
                                           ...) G_GNUC_MALLOC;

G_END_DECLS

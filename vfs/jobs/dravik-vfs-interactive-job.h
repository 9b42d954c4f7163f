// DravikVfsInteractiveJob: the abstract parent of the jobs that ask
// questions (simple jobs and transfer jobs).
#pragma once

#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

typedef struct _DravikVfsInteractiveJobClass DravikVfsInteractiveJobClass;
typedef struct _DravikVfsInteractiveJob DravikVfsInteractiveJob;

#define DRAVIK_VFS_TYPE_INTERACTIVE_JOB (dravik_vfs_interactive_job_get_type())
#define DRAVIK_VFS_INTERACTIVE_JOB(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_INTERACTIVE_JOB, DravikVfsInteractiveJob))
#define DRAVIK_VFS_IS_INTERACTIVE_JOB(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_INTERACTIVE_JOB))

struct _DravikVfsInteractiveJobClass {
  DravikVfsJobClass __parent__;
};

// The parent instance must stay the first member, because GObject casts treat the same pointer as
// a DravikVfsJob. Derived jobs embed this struct in the same way, so a field added here shifts the
// layout of each of them.
struct _DravikVfsInteractiveJob {
  DravikVfsJob __parent__;
};

GType dravik_vfs_interactive_job_get_type(void) G_GNUC_CONST;

G_END_DECLS

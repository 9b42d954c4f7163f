/*
 * Registers an abstract type under DravikVfsJob, which GObject refuses to instantiate; both init
 * functions add nothing.
 */
#include "vfs/jobs/dravik-vfs-interactive-job.h"

G_DEFINE_ABSTRACT_TYPE(DravikVfsInteractiveJob, dravik_vfs_interactive_job, DRAVIK_VFS_TYPE_JOB)

static void dravik_vfs_interactive_job_class_init(DravikVfsInteractiveJobClass*) {}

static void dravik_vfs_interactive_job_init(DravikVfsInteractiveJob*) {}

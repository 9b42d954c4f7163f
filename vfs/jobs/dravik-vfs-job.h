// DravikVfsJob: the base class of background file jobs.
//
// A job's body runs on a thread of one shared pool; everything it reports
// reaches the listeners as signals emitted in the main thread (inside the
// GDK lock) from a main-loop source of the job. "percent" and
// "info-message" are queued and merged; questions, errors and result
// lists block the worker until the main thread has emitted them.
#pragma once

#include <glib-object.h>
#include <stdarg.h>

#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-enum-types.h"

G_BEGIN_DECLS

typedef struct _DravikVfsJobPrivate DravikVfsJobPrivate;
typedef struct _DravikVfsJobClass DravikVfsJobClass;
typedef struct _DravikVfsJob DravikVfsJob;

#define DRAVIK_VFS_TYPE_JOB (dravik_vfs_job_get_type())
#define DRAVIK_VFS_JOB(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_JOB, DravikVfsJob))
#define DRAVIK_VFS_JOB_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_JOB, DravikVfsJobClass))
#define DRAVIK_VFS_IS_JOB(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_JOB))
#define DRAVIK_VFS_IS_JOB_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_VFS_TYPE_JOB))
#define DRAVIK_VFS_JOB_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_JOB, DravikVfsJobClass))

struct _DravikVfsJobClass {
  GObjectClass __parent__;

  // The body; runs on a pool thread.
  void (*execute)(DravikVfsJob* job);

  // Class handlers of "ask" and "ask-replace" (main thread).
  DravikVfsJobResponse (*ask)(DravikVfsJob* job, const gchar* message, DravikVfsJobResponse choices);
  DravikVfsJobResponse (*ask_replace)(DravikVfsJob* job, DravikVfsInfo* src_info, DravikVfsInfo* dst_info);
};

struct _DravikVfsJob {
  GObject __parent__;

  DravikVfsJobPrivate* priv;

  // Set by the main thread, read by the body between steps.
  volatile gboolean cancelled;
};

GType dravik_vfs_job_get_type(void) G_GNUC_CONST;

DravikVfsJob* dravik_vfs_job_launch(DravikVfsJob* job);
void dravik_vfs_job_cancel(DravikVfsJob* job);
gboolean dravik_vfs_job_cancelled(const DravikVfsJob* job);
// What a cancelled job did before it stopped ("12 of 40 files were ..."),
// for the user; NULL when it said nothing. Complete once "finished" came.
gchar* dravik_vfs_job_dup_summary(DravikVfsJob* job) G_GNUC_MALLOC;

G_END_DECLS

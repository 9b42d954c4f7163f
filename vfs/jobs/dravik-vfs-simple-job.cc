/*
 * Runs a caller's function as a job over its own copies of the launch arguments. The launch call
 * collects the variable arguments into a GValue array and starts the job; the execute handler then
 * passes that array to the function on a pool thread and turns a FALSE result into a job error.
 * The array lives until finalize.
 */
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/jobs/dravik-vfs-simple-job.h"

#include <gobject/gvaluecollector.h>

G_DEFINE_TYPE(DravikVfsSimpleJob, dravik_vfs_simple_job, DRAVIK_VFS_TYPE_INTERACTIVE_JOB)

static void dravik_vfs_simple_job_execute(DravikVfsJob* job) {
  DravikVfsSimpleJob* simple_job = DRAVIK_VFS_SIMPLE_JOB(job);
  GError* error = nullptr;
  if (!simple_job->func(job, simple_job->param_values, simple_job->n_param_values, &error)) {
    _dravik_vfs_job_error(job, error);
    g_error_free(error);
  }
}

static void dravik_vfs_simple_job_finalize(GObject* object) {
  DravikVfsSimpleJob* simple_job = DRAVIK_VFS_SIMPLE_JOB(object);
  // Unsetting releases whatever each value holds. Every slot is initialised by then, as a failed
  // collection ends the process through g_error().
  for (guint n = simple_job->n_param_values; n > 0; --n) g_value_unset(&simple_job->param_values[n - 1]);
  g_free(simple_job->param_values);
  G_OBJECT_CLASS(dravik_vfs_simple_job_parent_class)->finalize(object);
}

static void dravik_vfs_simple_job_class_init(DravikVfsSimpleJobClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_simple_job_finalize;
  DRAVIK_VFS_JOB_CLASS(klass)->execute = dravik_vfs_simple_job_execute;
}

static void dravik_vfs_simple_job_init(DravikVfsSimpleJob*) {}

DravikVfsJob* dravik_vfs_simple_job_launch(DravikVfsSimpleJobFunc func, guint n_param_values, ...) {
  DravikVfsSimpleJob* simple_job =
      DRAVIK_VFS_SIMPLE_JOB(g_object_new(DRAVIK_VFS_TYPE_SIMPLE_JOB, nullptr));
  simple_job->func = func;
  simple_job->n_param_values = n_param_values;
  // Collecting expects zero-filled values, so the array is cleared on allocation. With no
  // arguments this is NULL, which g_free() accepts.
  simple_job->param_values = g_new0(GValue, n_param_values);

  va_list var_args;
  va_start(var_args, n_param_values);
  for (guint n = 0; n < n_param_values; ++n) {
    GType type = va_arg(var_args, GType);
    gchar* error_message = nullptr;
    G_VALUE_COLLECT_INIT(&simple_job->param_values[n], type, var_args, 0, &error_message);
    if (G_UNLIKELY(error_message != nullptr))
      g_error("dravik_vfs_simple_job_launch: argument %u: %s", n, error_message);
  }
  va_end(var_args);

  // Launched last, because the pool thread may read the function and the values from here on.
  return dravik_vfs_job_launch(DRAVIK_VFS_JOB(simple_job));
}

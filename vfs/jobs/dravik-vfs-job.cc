#include "vfs/jobs/dravik-vfs-job.h"
#include "vfs/jobs/dravik-vfs-job-private.h"

#include <gdk/gdk.h>
#include <glib/gi18n-lib.h>
#include <gobject/gvaluecollector.h>

#include <cstring>
#include <utility>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/io/dravik-vfs-monitor.h"

// One queued emission: the signal and a copy of its arguments, the job in
// front. Records of the same signal and detail are merged in place, so a
// fast body never floods the main loop with progress.
struct DravikVfsJobNotify {
  DravikVfsJobNotify* next;
  guint signal_id;
  GQuark signal_detail;
  guint n_values;
  GValue* values;
};

// One blocking emission; lives on the stack of the waiting worker. The
// arguments are collected on the worker, so the main thread never walks
// another thread's argument list.
struct DravikVfsJobEmission {
  guint signal_id;
  GQuark signal_detail;
  guint n_values;
  GValue* values;
  GType return_type;
  gpointer result_location;
  gboolean pending;
};

struct _DravikVfsJobPrivate {
  DravikVfsJobNotify* notify_queue;
  DravikVfsJobEmission* pending;
  gboolean running;
  guint answers;
  GList* total_paths;
  // Position cache for the progress over the total list, so walking the
  // list item by item stays linear.
  GList* last_link;
  guint last_index;
  guint total_length;
  // What a cancelled body says it did; written by the body, read after
  // "finished".
  gchar* summary;
};

namespace {

enum {
  ASK,
  ASK_REPLACE,
  ERROR,
  FINISHED,
  INFO_MESSAGE,
  INFOS_READY,
  NEW_FILES,
  PERCENT,
  LAST_SIGNAL,
};

// Remembered answers.
enum {
  ANSWER_OVERWRITE_ALL = 1 << 0,
  ANSWER_SKIP_ALL = 1 << 1,
  ANSWER_SKIP_ALL_ERRORS = 1 << 2,
};

constexpr guint kChoicesOverwrite = DRAVIK_VFS_JOB_RESPONSE_YES | DRAVIK_VFS_JOB_RESPONSE_YES_ALL |
                                    DRAVIK_VFS_JOB_RESPONSE_NO | DRAVIK_VFS_JOB_RESPONSE_CANCEL |
                                    DRAVIK_VFS_JOB_RESPONSE_NO_ALL;
constexpr guint kChoicesSkip = DRAVIK_VFS_JOB_RESPONSE_YES | DRAVIK_VFS_JOB_RESPONSE_YES_ALL |
                               DRAVIK_VFS_JOB_RESPONSE_CANCEL | DRAVIK_VFS_JOB_RESPONSE_RETRY;

guint job_signals[LAST_SIGNAL];

GThreadPool* job_pool = nullptr;
GMutex job_mutex;
GCond job_cond;
guint jobs_running = 0;  // main thread only

struct JobSource {
  GSource source;
  DravikVfsJob* job;
};

void free_values(GValue* values, guint n_values) {
  for (guint n = n_values; n > 0; --n) g_value_unset(&values[n - 1]);
  g_free(values);
}

void notify_free(DravikVfsJobNotify* notify) {
  free_values(notify->values, notify->n_values);
  g_free(notify);
}

// Collects the signal's parameters from the argument list into values[1..];
// values[0] holds the job. Returns the number of values.
guint collect_values(DravikVfsJob* job, guint signal_id, va_list* var_args, GValue** values_return,
                     GType* return_type) {
  GSignalQuery query;
  g_signal_query(signal_id, &query);
  if (query.signal_id == 0) g_error("dravik_vfs_job: unknown signal %u", signal_id);

  guint n_values = query.n_params + 1;
  GValue* values = g_new0(GValue, n_values);
  g_value_init(&values[0], G_TYPE_FROM_INSTANCE(job));
  g_value_set_object(&values[0], job);
  for (guint n = 0; n < query.n_params; ++n) {
    GType type = query.param_types[n] & ~G_SIGNAL_TYPE_STATIC_SCOPE;
    gchar* error = nullptr;
    G_VALUE_COLLECT_INIT(&values[n + 1], type, *var_args, 0, &error);
    if (G_UNLIKELY(error != nullptr))
      g_error("dravik_vfs_job: failed to collect argument %u of \"%s\": %s", n, query.signal_name, error);
  }
  *values_return = values;
  if (return_type) *return_type = query.return_type & ~G_SIGNAL_TYPE_STATIC_SCOPE;
  return n_values;
}

gboolean job_source_ready(JobSource* source) {
  DravikVfsJobPrivate* priv = source->job->priv;
  kal::MutexLock lock(&job_mutex);
  return !priv->running || priv->notify_queue != nullptr || priv->pending != nullptr;
}

gboolean job_source_prepare(GSource* source, gint* timeout) {
  if (job_source_ready(reinterpret_cast<JobSource*>(source))) {
    *timeout = 0;
    return TRUE;
  }
  // Queued progress does not wake the main loop: it is picked up at the
  // next poll, so at most five dispatches a second carry it.
  *timeout = 200;
  return FALSE;
}

gboolean job_source_check(GSource* source) {
  return job_source_ready(reinterpret_cast<JobSource*>(source));
}

void store_result(const GValue* value, GType return_type, gpointer location) {
  if (location == nullptr) return;
  switch (G_TYPE_FUNDAMENTAL(return_type)) {
    case G_TYPE_BOOLEAN:
      *static_cast<gboolean*>(location) = g_value_get_boolean(value);
      break;
    case G_TYPE_FLAGS:
      *static_cast<guint*>(location) = g_value_get_flags(value);
      break;
    case G_TYPE_ENUM:
      *static_cast<gint*>(location) = g_value_get_enum(value);
      break;
    case G_TYPE_INT:
      *static_cast<gint*>(location) = g_value_get_int(value);
      break;
    case G_TYPE_UINT:
      *static_cast<guint*>(location) = g_value_get_uint(value);
      break;
    case G_TYPE_POINTER:
      *static_cast<gpointer*>(location) = g_value_get_pointer(value);
      break;
    default:
      g_error("dravik_vfs_job: unsupported result type %s", g_type_name(return_type));
  }
}

gboolean dravik_vfs_job_source_dispatch(GSource* gsource, GSourceFunc, gpointer) {
  DravikVfsJob* job = reinterpret_cast<JobSource*>(gsource)->job;
  DravikVfsJobPrivate* priv = job->priv;

  for (;;) {
    DravikVfsJobNotify* notify;
    {
      kal::MutexLock lock(&job_mutex);
      notify = priv->notify_queue;
      if (notify) priv->notify_queue = notify->next;
    }
    if (!notify) break;
    gdk_threads_enter();
    g_signal_emitv(notify->values, notify->signal_id, notify->signal_detail, nullptr);
    gdk_threads_leave();
    notify_free(notify);
  }

  gboolean running;
  {
    kal::MutexLock lock(&job_mutex);
    running = priv->running;
  }
  if (!running) {
    gdk_threads_enter();
    g_signal_emit(job, job_signals[FINISHED], 0);
    gdk_threads_leave();
    return FALSE;
  }

  DravikVfsJobEmission* emission;
  {
    kal::MutexLock lock(&job_mutex);
    emission = std::exchange(priv->pending, nullptr);
  }
  if (emission) {
    gdk_threads_enter();
    if (emission->return_type != G_TYPE_NONE) {
      GValue result = G_VALUE_INIT;
      g_value_init(&result, emission->return_type);
      g_signal_emitv(emission->values, emission->signal_id, emission->signal_detail, &result);
      store_result(&result, emission->return_type, emission->result_location);
      g_value_unset(&result);
    } else {
      g_signal_emitv(emission->values, emission->signal_id, emission->signal_detail, nullptr);
    }
    gdk_threads_leave();
    kal::MutexLock lock(&job_mutex);
    emission->pending = FALSE;
    g_cond_broadcast(&job_cond);
  }
  return TRUE;
}

void job_source_finalize(GSource* gsource) {
  JobSource* source = reinterpret_cast<JobSource*>(gsource);
  --jobs_running;
  gdk_threads_enter();
  g_object_unref(source->job);
  gdk_threads_leave();
}

GSourceFuncs job_source_funcs = {
    job_source_prepare, job_source_check, dravik_vfs_job_source_dispatch, job_source_finalize, nullptr, nullptr,
};

void dravik_vfs_job_execute(gpointer data, gpointer) {
  DravikVfsJob* job = DRAVIK_VFS_JOB(data);
  DRAVIK_VFS_JOB_GET_CLASS(job)->execute(job);

  {
    kal::MutexLock lock(&job_mutex);
    DravikVfsJobNotify* notify = std::exchange(job->priv->notify_queue, nullptr);
    while (notify) notify_free(std::exchange(notify, notify->next));
    job->priv->running = FALSE;
  }
  // The job may be gone as soon as the main loop sees the end of the body.
  g_main_context_wakeup(nullptr);
}

gchar* display_location(DravikVfsPath* path) {
  if (dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH) return dravik_vfs_path_dup_uri(path);
  return dravik_vfs_path_dup_string(path);
}

DravikVfsJobResponse real_ask(DravikVfsJob*, const gchar*, DravikVfsJobResponse) {
  return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
}

DravikVfsJobResponse dravik_vfs_job_real_ask_replace(DravikVfsJob* job, DravikVfsInfo*, DravikVfsInfo* dst_info) {
  gchar* location = display_location(dst_info->path);
  gchar* message = g_strdup_printf(
      _("The file \"%s\" already exists. Would you like to replace it?\n\n"
        "If you replace an existing file, its contents will be overwritten."),
      location);
  guint response = DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  g_signal_emit(job, job_signals[ASK], 0, message, kChoicesOverwrite, &response);
  g_free(message);
  g_free(location);
  return static_cast<DravikVfsJobResponse>(response);
}

DravikVfsJobResponse _dravik_vfs_job_ask_valist(DravikVfsJob* job, const gchar* format, va_list var_args,
                                                const gchar* question, guint choices) {
  gchar* message = g_strdup_vprintf(format, var_args);
  gchar* text = g_strconcat(message, ".\n\n", question, nullptr);
  guint response = DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  _dravik_vfs_job_emit(job, job_signals[ASK], 0, text, choices, &response);
  if (response == DRAVIK_VFS_JOB_RESPONSE_CANCEL) dravik_vfs_job_cancel(job);
  g_free(text);
  g_free(message);
  return static_cast<DravikVfsJobResponse>(response);
}

}  // namespace

G_DEFINE_ABSTRACT_TYPE_WITH_PRIVATE(DravikVfsJob, dravik_vfs_job, G_TYPE_OBJECT)

static void dravik_vfs_job_finalize(GObject* object) {
  DravikVfsJob* job = DRAVIK_VFS_JOB(object);
  // A job is only finalized after its body ended, which empties the queue;
  // a never launched job has nothing queued either.
  DravikVfsJobNotify* notify = job->priv->notify_queue;
  while (notify) {
    DravikVfsJobNotify* next = notify->next;
    notify_free(notify);
    notify = next;
  }
  g_free(job->priv->summary);
  G_OBJECT_CLASS(dravik_vfs_job_parent_class)->finalize(object);
}

static void dravik_vfs_job_class_init(DravikVfsJobClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_vfs_job_finalize;

  klass->execute = nullptr;
  klass->ask = real_ask;
  klass->ask_replace = dravik_vfs_job_real_ask_replace;

  job_signals[ASK] = g_signal_new("ask", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                                  G_STRUCT_OFFSET(DravikVfsJobClass, ask), g_signal_accumulator_first_wins,
                                  nullptr, nullptr, dravik_vfs_job_response_get_type(), 2, G_TYPE_STRING,
                                  dravik_vfs_job_response_get_type());
  job_signals[ASK_REPLACE] = g_signal_new(
      "ask-replace", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(DravikVfsJobClass, ask_replace),
      g_signal_accumulator_first_wins, nullptr, nullptr, dravik_vfs_job_response_get_type(), 2,
      dravik_vfs_info_get_type(), dravik_vfs_info_get_type());
  job_signals[ERROR] = g_signal_new("error", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0, nullptr, nullptr,
                                    nullptr, G_TYPE_NONE, 1, G_TYPE_POINTER);
  job_signals[FINISHED] = g_signal_new("finished", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0, nullptr,
                                       nullptr, nullptr, G_TYPE_NONE, 0);
  job_signals[INFO_MESSAGE] = g_signal_new("info-message", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0,
                                           nullptr, nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_STRING);
  job_signals[INFOS_READY] =
      g_signal_new("infos-ready", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0, g_signal_accumulator_true_handled,
                   nullptr, nullptr, G_TYPE_BOOLEAN, 1, G_TYPE_POINTER);
  job_signals[NEW_FILES] = g_signal_new("new-files", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0, nullptr,
                                        nullptr, nullptr, G_TYPE_NONE, 1, G_TYPE_POINTER);
  job_signals[PERCENT] = g_signal_new("percent", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0, nullptr, nullptr,
                                      nullptr, G_TYPE_NONE, 1, G_TYPE_DOUBLE);
}

static void dravik_vfs_job_init(DravikVfsJob* job) {
  job->priv = static_cast<DravikVfsJobPrivate*>(dravik_vfs_job_get_instance_private(job));
  job->cancelled = FALSE;
}

DravikVfsJob* dravik_vfs_job_launch(DravikVfsJob* job) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_JOB(job), nullptr);
  kal_return_val_if_fail(!job->priv->running, nullptr);
  kal_return_val_if_fail(job_pool != NULL, nullptr);

  GSource* source = g_source_new(&job_source_funcs, sizeof(JobSource));
  g_source_set_priority(source, -100);
  g_source_set_can_recurse(source, FALSE);
  reinterpret_cast<JobSource*>(source)->job = DRAVIK_VFS_JOB(g_object_ref(job));
  ++jobs_running;

  {
    kal::MutexLock lock(&job_mutex);
    job->priv->running = TRUE;
  }

  g_thread_pool_push(job_pool, job, nullptr);
  g_source_attach(source, nullptr);
  g_source_unref(source);
  return job;
}

void dravik_vfs_job_cancel(DravikVfsJob* job) {
  kal_return_if_fail(DRAVIK_VFS_IS_JOB(job));
  g_atomic_int_set(&job->cancelled, TRUE);
}

gboolean dravik_vfs_job_cancelled(const DravikVfsJob* job) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_JOB(job), FALSE);
  return g_atomic_int_get(&job->cancelled);
}

void _dravik_vfs_job_notify(DravikVfsJob* job, guint signal_id, GQuark signal_detail, ...) {
  va_list var_args;
  va_start(var_args, signal_detail);
  _dravik_vfs_job_notify_valist(job, signal_id, signal_detail, var_args);
  va_end(var_args);
}

void _dravik_vfs_job_notify_valist(DravikVfsJob* job, guint signal_id, GQuark signal_detail, va_list var_args) {
  va_list args;
  va_copy(args, var_args);
  {
    kal::MutexLock lock(&job_mutex);
    DravikVfsJobNotify* notify = job->priv->notify_queue;
    while (notify && (notify->signal_id != signal_id || notify->signal_detail != signal_detail))
      notify = notify->next;
    if (notify) {
      free_values(notify->values, notify->n_values);
    } else {
      notify = g_new0(DravikVfsJobNotify, 1);
      notify->signal_id = signal_id;
      notify->signal_detail = signal_detail;
      notify->next = job->priv->notify_queue;
      job->priv->notify_queue = notify;
    }
    notify->n_values = collect_values(job, signal_id, &args, &notify->values, nullptr);
  }
  va_end(args);
}

void _dravik_vfs_job_emit(DravikVfsJob* job, guint signal_id, GQuark signal_detail, ...) {
  va_list var_args;
  va_start(var_args, signal_detail);
  _dravik_vfs_job_emit_valist(job, signal_id, signal_detail, var_args);
  va_end(var_args);
}

void _dravik_vfs_job_emit_valist(DravikVfsJob* job, guint signal_id, GQuark signal_detail, va_list var_args) {
  va_list args;
  va_copy(args, var_args);
  DravikVfsJobEmission emission;
  emission.signal_id = signal_id;
  emission.signal_detail = signal_detail;
  emission.n_values = collect_values(job, signal_id, &args, &emission.values, &emission.return_type);
  emission.result_location = emission.return_type != G_TYPE_NONE ? va_arg(args, gpointer) : nullptr;
  emission.pending = TRUE;
  va_end(args);

  {
    kal::MutexLock lock(&job_mutex);
    job->priv->pending = &emission;
    g_main_context_wakeup(nullptr);
    while (emission.pending) g_cond_wait(&job_cond, &job_mutex);
  }

  free_values(emission.values, emission.n_values);
}

namespace {

// An answer to an overwrite question as the job body takes it: the "to
// all" answers are remembered for the questions still to come.
DravikVfsJobResponse settle_overwrite_answer(DravikVfsJob* job, DravikVfsJobResponse response) {
  switch (response) {
    case DRAVIK_VFS_JOB_RESPONSE_YES_ALL:
      job->priv->answers |= ANSWER_OVERWRITE_ALL;
      return DRAVIK_VFS_JOB_RESPONSE_YES;
    case DRAVIK_VFS_JOB_RESPONSE_REPLACE:
      return DRAVIK_VFS_JOB_RESPONSE_YES;
    case DRAVIK_VFS_JOB_RESPONSE_NO_ALL:
      job->priv->answers |= ANSWER_SKIP_ALL;
      return DRAVIK_VFS_JOB_RESPONSE_NO;
    default:
      return response;
  }
}

}  // namespace

DravikVfsJobResponse _dravik_vfs_job_ask_overwrite(DravikVfsJob* job, const gchar* format, ...) {
  if (dravik_vfs_job_cancelled(job)) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  if (job->priv->answers & ANSWER_OVERWRITE_ALL) return DRAVIK_VFS_JOB_RESPONSE_YES;
  if (job->priv->answers & ANSWER_SKIP_ALL) return DRAVIK_VFS_JOB_RESPONSE_NO;

  va_list var_args;
  va_start(var_args, format);
  DravikVfsJobResponse response =
      _dravik_vfs_job_ask_valist(job, format, var_args, _("Do you want to overwrite it?"), kChoicesOverwrite);
  va_end(var_args);

  return settle_overwrite_answer(job, response);
}

DravikVfsJobResponse _dravik_vfs_job_ask_overwrite_explicitly(DravikVfsJob* job, gboolean several, const gchar* format,
                                                              ...) {
  if (dravik_vfs_job_cancelled(job)) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  if (job->priv->answers & ANSWER_SKIP_ALL) return DRAVIK_VFS_JOB_RESPONSE_NO;

  guint choices = DRAVIK_VFS_JOB_RESPONSE_REPLACE | DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  if (several) choices |= DRAVIK_VFS_JOB_RESPONSE_NO | DRAVIK_VFS_JOB_RESPONSE_NO_ALL;
  va_list var_args;
  va_start(var_args, format);
  DravikVfsJobResponse response =
      _dravik_vfs_job_ask_valist(job, format, var_args, _("Do you want to overwrite it?"), choices);
  va_end(var_args);

  return settle_overwrite_answer(job, response);
}

DravikVfsJobResponse _dravik_vfs_job_ask_replace(DravikVfsJob* job, DravikVfsPath* src_path,
                                                 DravikVfsPath* dst_path) {
  if (dravik_vfs_job_cancelled(job)) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  if (job->priv->answers & ANSWER_OVERWRITE_ALL) return DRAVIK_VFS_JOB_RESPONSE_YES;
  if (job->priv->answers & ANSWER_SKIP_ALL) return DRAVIK_VFS_JOB_RESPONSE_NO;

  DravikVfsInfo* src_info = dravik_vfs_info_new_for_path(src_path, nullptr);
  if (src_info == nullptr) return DRAVIK_VFS_JOB_RESPONSE_NO;
  DravikVfsInfo* dst_info = dravik_vfs_info_new_for_path(dst_path, nullptr);
  if (dst_info == nullptr) {
    dravik_vfs_info_unref(src_info);
    return DRAVIK_VFS_JOB_RESPONSE_RETRY;
  }

  guint response = DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  _dravik_vfs_job_emit(job, job_signals[ASK_REPLACE], 0, src_info, dst_info, &response);
  dravik_vfs_info_unref(dst_info);
  dravik_vfs_info_unref(src_info);

  switch (response) {
    case DRAVIK_VFS_JOB_RESPONSE_CANCEL:
      dravik_vfs_job_cancel(job);
      return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
    case DRAVIK_VFS_JOB_RESPONSE_NO_ALL:
      job->priv->answers |= ANSWER_SKIP_ALL;
      return DRAVIK_VFS_JOB_RESPONSE_NO;
    case DRAVIK_VFS_JOB_RESPONSE_YES_ALL:
      job->priv->answers |= ANSWER_OVERWRITE_ALL;
      return DRAVIK_VFS_JOB_RESPONSE_YES;
    default:
      return static_cast<DravikVfsJobResponse>(response);
  }
}

DravikVfsJobResponse _dravik_vfs_job_ask_skip(DravikVfsJob* job, const gchar* format, ...) {
  if (dravik_vfs_job_cancelled(job)) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  if (job->priv->answers & ANSWER_SKIP_ALL_ERRORS) return DRAVIK_VFS_JOB_RESPONSE_YES;

  va_list var_args;
  va_start(var_args, format);
  DravikVfsJobResponse response =
      _dravik_vfs_job_ask_valist(job, format, var_args, _("Do you want to skip it?"), kChoicesSkip);
  va_end(var_args);

  switch (response) {
    case DRAVIK_VFS_JOB_RESPONSE_YES_ALL:
      job->priv->answers |= ANSWER_SKIP_ALL_ERRORS;
      return DRAVIK_VFS_JOB_RESPONSE_YES;
    case DRAVIK_VFS_JOB_RESPONSE_YES:
    case DRAVIK_VFS_JOB_RESPONSE_CANCEL:
    case DRAVIK_VFS_JOB_RESPONSE_RETRY:
      return response;
    default:
      return static_cast<DravikVfsJobResponse>(0);
  }
}

void _dravik_vfs_job_error(DravikVfsJob* job, GError* error) {
  _dravik_vfs_job_emit(job, job_signals[ERROR], 0, error);
}

void _dravik_vfs_job_info_message(DravikVfsJob* job, const gchar* message) {
  _dravik_vfs_job_notify(job, job_signals[INFO_MESSAGE], 0, message);
}

gboolean _dravik_vfs_job_infos_ready(DravikVfsJob* job, GList* info_list) {
  gboolean handled = FALSE;
  _dravik_vfs_job_emit(job, job_signals[INFOS_READY], 0, info_list, &handled);
  return handled;
}

void _dravik_vfs_job_new_files(DravikVfsJob* job, GList* path_list) {
  if (path_list == nullptr) return;
  DravikVfsMonitor* monitor = dravik_vfs_monitor_get_default();
  dravik_vfs_monitor_wait(monitor);
  g_object_unref(monitor);
  _dravik_vfs_job_emit(job, job_signals[NEW_FILES], 0, path_list);
}

void _dravik_vfs_job_percent(DravikVfsJob* job, gdouble percent) {
  percent = CLAMP(percent, 0.0, 100.0);
  _dravik_vfs_job_notify(job, job_signals[PERCENT], 0, percent);
}

void _dravik_vfs_job_set_total_paths(DravikVfsJob* job, GList* total_paths) {
  job->priv->total_paths = total_paths;
  job->priv->last_link = nullptr;
  job->priv->last_index = 0;
  job->priv->total_length = g_list_length(total_paths);
}

void _dravik_vfs_job_process_path(DravikVfsJob* job, GList* path_list_link) {
  DravikVfsJobPrivate* priv = job->priv;
  DravikVfsPath* path = static_cast<DravikVfsPath*>(path_list_link->data);
  gchar* display_name = g_filename_display_name(dravik_vfs_path_get_name(path));
  _dravik_vfs_job_info_message(job, display_name);
  g_free(display_name);

  if (priv->total_paths == nullptr) return;
  gint index;
  if (priv->last_link != nullptr && priv->last_link == path_list_link)
    index = priv->last_index;
  else if (priv->last_link != nullptr && priv->last_link->next == path_list_link)
    index = priv->last_index + 1;
  else
    index = g_list_position(priv->total_paths, path_list_link);
  if (index < 0) return;
  priv->last_link = path_list_link;
  priv->last_index = index;
  if (index % 8 == 0 && priv->total_length > 0)
    _dravik_vfs_job_percent(job, (index * 100.0) / priv->total_length);
}

void _dravik_vfs_job_init(void) {
  g_cond_init(&job_cond);
  g_mutex_init(&job_mutex);
  job_pool = g_thread_pool_new(dravik_vfs_job_execute, nullptr, 8, FALSE, nullptr);
  g_thread_pool_set_max_unused_threads(4);
}

void _dravik_vfs_job_shutdown(void) {
  while (jobs_running > 0) g_main_context_iteration(nullptr, TRUE);
  g_thread_pool_free(job_pool, FALSE, TRUE);
  job_pool = nullptr;
  g_mutex_clear(&job_mutex);
  g_cond_clear(&job_cond);
}

void _dravik_vfs_job_set_summary(DravikVfsJob* job, const gchar* summary) {
  kal::MutexLock lock(&job_mutex);
  g_free(job->priv->summary);
  job->priv->summary = g_strdup(summary);
}

gchar* dravik_vfs_job_dup_summary(DravikVfsJob* job) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_JOB (job), NULL);
  kal::MutexLock lock(&job_mutex);
  return g_strdup(job->priv->summary);
}

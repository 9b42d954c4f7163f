// What job bodies call, on their worker thread, and the job pool's start and
// stop.
#pragma once

#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

// For job bodies: worker thread only.
void _dravik_vfs_job_notify(DravikVfsJob* job, guint signal_id, GQuark signal_detail, ...);
void _dravik_vfs_job_notify_valist(DravikVfsJob* job, guint signal_id, GQuark signal_detail, va_list var_args);
void _dravik_vfs_job_emit(DravikVfsJob* job, guint signal_id, GQuark signal_detail, ...);
void _dravik_vfs_job_emit_valist(DravikVfsJob* job, guint signal_id, GQuark signal_detail, va_list var_args);
DravikVfsJobResponse _dravik_vfs_job_ask_overwrite(DravikVfsJob* job, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
// Whether to replace an existing file with a new, empty one: only an
// explicit "replace" (answered as YES) goes ahead; "to all" choices only
// when SEVERAL files are being made.
DravikVfsJobResponse _dravik_vfs_job_ask_overwrite_explicitly(DravikVfsJob* job, gboolean several, const gchar* format,
                                                              ...) G_GNUC_PRINTF(3, 4);
DravikVfsJobResponse _dravik_vfs_job_ask_replace(DravikVfsJob* job, DravikVfsPath* src_path, DravikVfsPath* dst_path);
DravikVfsJobResponse _dravik_vfs_job_ask_skip(DravikVfsJob* job, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
void _dravik_vfs_job_error(DravikVfsJob* job, GError* error);
void _dravik_vfs_job_info_message(DravikVfsJob* job, const gchar* message);
gboolean _dravik_vfs_job_infos_ready(DravikVfsJob* job, GList* info_list);
void _dravik_vfs_job_new_files(DravikVfsJob* job, GList* path_list);
void _dravik_vfs_job_percent(DravikVfsJob* job, gdouble percent);
void _dravik_vfs_job_set_total_paths(DravikVfsJob* job, GList* total_paths);
void _dravik_vfs_job_process_path(DravikVfsJob* job, GList* path_list_link);
// Says what a cancelled body did, read with dravik_vfs_job_dup_summary.
void _dravik_vfs_job_set_summary(DravikVfsJob* job, const gchar* summary);

// Called by dravik_vfs_init and dravik_vfs_shutdown.
void _dravik_vfs_job_init(void);
void _dravik_vfs_job_shutdown(void);

G_END_DECLS

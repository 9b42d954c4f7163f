#include "vfs/jobs/dravik-vfs-io-jobs-private.h"

#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/io/dravik-vfs-io-ops-private.h"
#include "vfs/io/dravik-vfs-io-scandir-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/io/dravik-vfs-xfer-private.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory-private.h"
#include "vfs/dravik-vfs-util-private.h"

namespace {

gboolean cancelled(DravikVfsJob* job) {
  return dravik_vfs_job_cancelled(job);
}

GList* path_list_value(const GValue* value) {
  return static_cast<GList*>(g_value_get_boxed(value));
}

// The items a change of mode or owner walks: the whole tree when
// recursive, else the given paths.
GList* items_for(DravikVfsJob* job, GList* paths, gboolean recursive, GError** error) {
  if (recursive) return _dravik_vfs_io_jobs_collect(job, paths, error);
  return dravik_vfs_path_list_copy(paths);
}

gboolean is_top(GList* paths, DravikVfsPath* path) {
  for (GList* lp = paths; lp != nullptr; lp = lp->next)
    if (dravik_vfs_path_equal(lp->data, path)) return TRUE;
  return FALSE;
}

// Examines an item of a change of mode or owner. Only a given (top) item
// is followed when it is a symbolic link: links met inside a tree are not,
// so a recursive change never reaches outside the tree. FALSE with errno.
gboolean examine(const gchar* filename, gboolean top, struct stat* st) {
  if (top) return stat(filename, st) == 0;
  return lstat(filename, st) == 0;
}

// What a change of mode or owner did to one examined item: changed it,
// left it alone on purpose, or failed with errno set.
enum class Change { DONE, LEFT, FAILED };

// Walks the items of a change of mode or owner (the whole trees when
// recursive), applying `change` to each examined item. A failure asks
// whether to skip or retry, naming the item in `failure_format`; a vanished
// item is passed over.
template <typename ChangeFn>
gboolean change_items(DravikVfsJob* job, GList* paths, gboolean recursive, const gchar* failure_format,
                      ChangeFn change, GError** error) {
  GError* err = nullptr;
  GList* items = items_for(job, paths, recursive, &err);
  if (err != nullptr) {
    g_propagate_error(error, err);
    return FALSE;
  }

  _dravik_vfs_job_set_total_paths(job, items);
  for (GList* lp = items; lp != nullptr && !cancelled(job); lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    gboolean top = is_top(paths, path);
    for (;;) {
      _dravik_vfs_job_process_path(job, lp);
      gchar* filename = dravik_vfs_path_dup_string(path);
      struct stat st;
      errno = 0;
      Change result = examine(filename, top, &st) ? change(filename, top, st) : Change::FAILED;
      int serrno = errno;
      g_free(filename);
      if (result == Change::LEFT) break;
      if (result == Change::DONE) {
        _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, path);
        break;
      }
      if (serrno == ENOENT || serrno == 0) break;
      gchar* display_name = dravik_vfs_path_dup_display_name(path);
      gchar* message = g_strdup_printf(failure_format, display_name);
      DravikVfsJobResponse response = _dravik_vfs_job_ask_skip(job, "%s: %s", message, g_strerror(serrno));
      g_free(message);
      g_free(display_name);
      if (response != DRAVIK_VFS_JOB_RESPONSE_RETRY) break;
    }
  }
  _dravik_vfs_job_set_total_paths(job, nullptr);
  dravik_vfs_path_list_free(items);
  return TRUE;
}

}  // namespace

GList* _dravik_vfs_io_jobs_collect(DravikVfsJob* job, GList* paths, GError** error) {
  _dravik_vfs_job_info_message(job, _("Preparing..."));
  GList* result = nullptr;
  for (GList* lp = paths; lp != nullptr && !cancelled(job); lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    GError* err = nullptr;
    GList* below = _dravik_vfs_io_scandir(path, &job->cancelled, DRAVIK_VFS_IO_SCANDIR_RECURSIVE, &err);
    if (err != nullptr) {
      if (g_error_matches(err, G_FILE_ERROR, G_FILE_ERROR_NOENT) ||
          g_error_matches(err, G_FILE_ERROR, G_FILE_ERROR_NOTDIR)) {
        g_clear_error(&err);
      } else {
        g_propagate_error(error, err);
        dravik_vfs_path_list_free(result);
        return nullptr;
      }
    }
    below = g_list_append(below, dravik_vfs_path_ref(path));
    result = g_list_concat(below, result);
  }
  return result;
}

gboolean _dravik_vfs_io_jobs_chmod(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  GList* paths = path_list_value(&param_values[0]);
  guint dir_mask = g_value_get_flags(&param_values[1]);
  guint dir_mode = g_value_get_flags(&param_values[2]);
  guint file_mask = g_value_get_flags(&param_values[3]);
  guint file_mode = g_value_get_flags(&param_values[4]);
  gboolean recursive = g_value_get_boolean(&param_values[5]);

  return change_items(
      job, paths, recursive, _("Failed to change permissions of \"%s\""),
      [&](const gchar* filename, gboolean, const struct stat& st) {
        // A link inside the tree: its own mode means nothing, and changing
        // what it points to would reach outside the tree.
        if (S_ISLNK(st.st_mode)) return Change::LEFT;
        guint mask = S_ISDIR(st.st_mode) ? dir_mask : file_mask;
        guint mode = S_ISDIR(st.st_mode) ? dir_mode : file_mode;
        mode_t new_mode = ((st.st_mode & ~mask) | mode) & 07777;
        return chmod(filename, new_mode) == 0 ? Change::DONE : Change::FAILED;
      },
      error);
}

gboolean _dravik_vfs_io_jobs_chown(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  GList* paths = path_list_value(&param_values[0]);
  gint uid_arg = g_value_get_int(&param_values[1]);
  gint gid_arg = g_value_get_int(&param_values[2]);
  gboolean recursive = g_value_get_boolean(&param_values[3]);

  return change_items(
      job, paths, recursive,
      uid_arg < 0 ? _("Failed to change file group of \"%s\"") : _("Failed to change file owner of \"%s\""),
      [&](const gchar* filename, gboolean top, const struct stat& st) {
        uid_t uid = uid_arg < 0 ? st.st_uid : (uid_t)uid_arg;
        gid_t gid = gid_arg < 0 ? st.st_gid : (gid_t)gid_arg;
        // Inside a tree a link itself changes owner, never what it points to.
        int result = top ? chown(filename, uid, gid) : lchown(filename, uid, gid);
        return result == 0 ? Change::DONE : Change::FAILED;
      },
      error);
}

gboolean _dravik_vfs_io_jobs_create(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  GList* paths = path_list_value(&param_values[0]);
  _dravik_vfs_job_set_total_paths(job, paths);
  for (GList* lp = paths; lp != nullptr && !cancelled(job); lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    _dravik_vfs_job_process_path(job, lp);
    for (;;) {
      gchar* filename = dravik_vfs_path_dup_string(path);
      int fd = open(filename, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666);
      int serrno = errno;
      g_free(filename);
      if (fd >= 0) {
        _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, path);
        close(fd);
        break;
      }
      gchar* display_name = dravik_vfs_path_dup_display_name(path);
      if (serrno == EEXIST) {
        // Two presses of Enter must never empty a file: only an explicit
        // replace goes ahead.
        DravikVfsJobResponse response = _dravik_vfs_job_ask_overwrite_explicitly(
            job, paths->next != nullptr, _("The file \"%s\" already exists"), display_name);
        g_free(display_name);
        // A cancel that came with the answer replaces nothing.
        if (response != DRAVIK_VFS_JOB_RESPONSE_YES || cancelled(job)) break;
        // The old file keeps its name until the empty one is made beside it.
        filename = dravik_vfs_path_dup_string(path);
        gboolean replaced = _dravik_vfs_io_local_replace_with_empty_file(filename, error);
        g_free(filename);
        if (!replaced) {
          _dravik_vfs_job_set_total_paths(job, nullptr);
          return FALSE;
        }
        _dravik_vfs_thumbnail_remove_for_path(path);
        _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, path);
        break;
      }
      gchar* message = g_strdup_printf(_("Failed to create empty file \"%s\""), display_name);
      DravikVfsJobResponse response = _dravik_vfs_job_ask_skip(job, "%s: %s", message, g_strerror(serrno));
      g_free(message);
      g_free(display_name);
      if (response != DRAVIK_VFS_JOB_RESPONSE_RETRY) break;
    }
  }
  _dravik_vfs_job_set_total_paths(job, nullptr);
  _dravik_vfs_job_new_files(job, paths);
  return TRUE;
}

gboolean _dravik_vfs_io_jobs_link(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  GList* sources = path_list_value(&param_values[0]);
  GList* targets = path_list_value(&param_values[1]);
  gboolean ok = TRUE;

  _dravik_vfs_job_set_total_paths(job, sources);
  GList* sp = sources;
  GList* tp = targets;
  for (; ok && sp != nullptr && tp != nullptr && !cancelled(job); sp = sp->next, tp = tp->next) {
    DravikVfsPath* source = static_cast<DravikVfsPath*>(sp->data);
    _dravik_vfs_job_process_path(job, sp);
    for (;;) {
      DravikVfsPath* target = static_cast<DravikVfsPath*>(tp->data);
      DravikVfsPath* made = nullptr;
      GError* err = nullptr;
      if (_dravik_vfs_io_ops_link_file(source, target, &made, &err)) {
        dravik_vfs_path_unref(target);
        tp->data = made;
        break;
      }
      if (!g_error_matches(err, G_FILE_ERROR, G_FILE_ERROR_EXIST)) {
        g_propagate_error(error, err);
        ok = FALSE;
        break;
      }
      DravikVfsJobResponse response = _dravik_vfs_job_ask_overwrite(job, "%s", err->message);
      g_error_free(err);
      // A cancel that came with the answer replaces nothing.
      if (response != DRAVIK_VFS_JOB_RESPONSE_YES || cancelled(job)) break;
      // The target may be the very file the link is to point at (through
      // another name): replacing it would leave a link to nothing.
      if (_dravik_vfs_io_ops_same_file(source, target)) {
        gchar* display_name = dravik_vfs_path_dup_display_name(target);
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                    _("Cannot replace \"%s\" with a link to itself"), display_name);
        g_free(display_name);
        ok = FALSE;
        break;
      }
      // The old item keeps its name until the link is made beside it.
      if (!_dravik_vfs_io_ops_replace_link(source, target, error)) ok = FALSE;
      break;
    }
  }
  _dravik_vfs_job_set_total_paths(job, nullptr);
  if (ok) _dravik_vfs_job_new_files(job, targets);
  return ok;
}

gboolean _dravik_vfs_io_jobs_mkdir(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  GList* paths = path_list_value(&param_values[0]);
  _dravik_vfs_job_set_total_paths(job, paths);
  for (GList* lp = paths; lp != nullptr && !cancelled(job); lp = lp->next) {
    _dravik_vfs_job_process_path(job, lp);
    if (!_dravik_vfs_io_ops_mkdir(static_cast<DravikVfsPath*>(lp->data), 0777, DRAVIK_VFS_IO_OPS_NONE, error)) {
      _dravik_vfs_job_set_total_paths(job, nullptr);
      return FALSE;
    }
  }
  _dravik_vfs_job_set_total_paths(job, nullptr);
  _dravik_vfs_job_new_files(job, paths);
  return TRUE;
}

gboolean _dravik_vfs_io_jobs_unlink(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  // The root folder is never deleted, and neither is everything below it:
  // a root in the list is dropped before anything is collected. (The trash
  // root stays: deleting it empties the trash.)
  GList* paths = nullptr;
  for (GList* lp = path_list_value(&param_values[0]); lp != nullptr; lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    if (!(dravik_vfs_path_is_root(path) && dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_FILE))
      paths = g_list_prepend(paths, path);
  }
  paths = g_list_reverse(paths);
  GError* err = nullptr;
  GList* items = _dravik_vfs_io_jobs_collect(job, paths, &err);
  g_list_free(paths);
  if (err != nullptr) {
    g_propagate_error(error, err);
    return FALSE;
  }
  _dravik_vfs_job_set_total_paths(job, items);
  for (GList* lp = items; lp != nullptr && !cancelled(job); lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    if (dravik_vfs_path_is_root(path)) continue;
    for (;;) {
      _dravik_vfs_job_process_path(job, lp);
      GError* remove_error = nullptr;
      if (_dravik_vfs_io_ops_remove(path, DRAVIK_VFS_IO_OPS_IGNORE_ENOENT, &remove_error)) break;
      DravikVfsJobResponse response = _dravik_vfs_job_ask_skip(job, "%s", remove_error->message);
      g_error_free(remove_error);
      if (response != DRAVIK_VFS_JOB_RESPONSE_RETRY) break;
    }
  }
  _dravik_vfs_job_set_total_paths(job, nullptr);
  dravik_vfs_path_list_free(items);
  return TRUE;
}

gboolean _dravik_vfs_io_jobs_listdir(DravikVfsJob* job, GValue* param_values, guint, GError** error) {
  DravikVfsPath* path = static_cast<DravikVfsPath*>(g_value_get_boxed(&param_values[0]));
  GError* err = nullptr;
  GList* infos = dravik_vfs_list_directory_sync(path, &err, FALSE);
  if (err != nullptr) {
    g_propagate_error(error, err);
    return FALSE;
  }
  if (infos != nullptr && !_dravik_vfs_job_infos_ready(job, infos)) dravik_vfs_info_list_free(infos);
  return TRUE;
}

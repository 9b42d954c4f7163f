#include "vfs/io/dravik-vfs-io-ops-private.h"

#include <glib/gi18n-lib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory-private.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "vfs/dravik-vfs-util-private.h"
#include "vfs/io/dravik-vfs-xfer-private.h"

namespace {

// The form a message shows a file in: its URI inside the trash, else its
// absolute file name.
gchar* display_form(DravikVfsPath* path) {
  if (_dravik_vfs_path_in_trash(path)) return dravik_vfs_path_dup_uri(path);
  gchar* filename = dravik_vfs_path_dup_string(path);
  gchar* display = g_filename_display_name(filename);
  g_free(filename);
  return display;
}

// Prefixes the cause's message with "TEXT: ", keeping domain and code.
void wrap_error(GError** error, GError* cause, const gchar* text) {
  g_set_error(error, cause->domain, cause->code, "%s: %s", text, cause->message);
  g_error_free(cause);
}

void wrap_two(GError** error, GError* cause, const gchar* format, DravikVfsPath* source, DravikVfsPath* target) {
  gchar* source_display = display_form(source);
  gchar* target_display = display_form(target);
  gchar* text = g_strdup_printf(format, source_display, target_display);
  wrap_error(error, cause, text);
  g_free(text);
  g_free(target_display);
  g_free(source_display);
}

// Gives the caller the path an operation made, or drops it when the caller
// did not ask for it.
void hand_back(DravikVfsPath* made, DravikVfsPath** target_path_return) {
  if (target_path_return)
    *target_path_return = made;
  else
    dravik_vfs_path_unref(made);
}

gchar* local_file_name(DravikVfsPath* path, GError** error) {
  if (_dravik_vfs_path_in_trash(path)) return _dravik_vfs_io_trash_path_resolve(path, error);
  return dravik_vfs_path_dup_string(path);
}

}  // namespace

gboolean _dravik_vfs_io_ops_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                      gpointer user_data, GError** error) {
  DravikVfsPath* made = nullptr;
  GError* err = nullptr;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path))
    ok = _dravik_vfs_io_trash_copy_file(source_path, target_path, &made, progress, user_data, &err);
  else
    ok = _dravik_vfs_io_local_copy_file(source_path, target_path, &made, progress, user_data, &err);
  if (!ok) {
    wrap_two(error, err, _("Failed to copy \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made);
  hand_back(made, target_path_return);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, GError** error) {
  DravikVfsPath* made = nullptr;
  GError* err = nullptr;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path)) {
    _dravik_vfs_set_g_error_not_supported(&err);
    ok = FALSE;
  } else {
    ok = _dravik_vfs_io_local_link_file(source_path, target_path, &made, &err);
  }
  if (!ok) {
    wrap_two(error, err, _("Failed to link \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made);
  hand_back(made, target_path_return);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, GError** error) {
  DravikVfsPath* made = nullptr;
  GError* err = nullptr;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path)) {
    ok = _dravik_vfs_io_trash_move_file(source_path, target_path, &made, &err);
  } else {
    ok = _dravik_vfs_io_local_move_file(source_path, target_path, &err);
    if (ok) made = dravik_vfs_path_ref(target_path);
  }
  if (!ok) {
    wrap_two(error, err, _("Failed to move \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  _dravik_vfs_thumbnail_remove_for_path(source_path);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_DELETED, source_path);
  hand_back(made, target_path_return);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_mkdir(DravikVfsPath* path, mode_t mode, DravikVfsIOOpsFlags flags, GError** error) {
  gchar* filename = local_file_name(path, error);
  if (filename == nullptr) return FALSE;
  if (mkdir(filename, mode) < 0) {
    int serrno = errno;
    if (serrno == EEXIST && (flags & DRAVIK_VFS_IO_OPS_IGNORE_EEXIST) != 0) {
      g_free(filename);
      return TRUE;
    }
    gchar* display_name = g_filename_display_name(filename);
    _dravik_vfs_set_g_error_from_errno_format(error, serrno, _("Failed to create directory \"%s\""), display_name);
    g_free(display_name);
    g_free(filename);
    return FALSE;
  }
  g_free(filename);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, path);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_remove(DravikVfsPath* path, DravikVfsIOOpsFlags flags, GError** error) {
  GError* err = nullptr;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(path)) {
    ok = _dravik_vfs_io_trash_remove(path, &err);
  } else {
    gchar* filename = dravik_vfs_path_dup_string(path);
    ok = remove(filename) == 0;
    if (!ok) _dravik_vfs_set_g_error_from_errno(&err, errno);
    g_free(filename);
  }
  if (!ok) {
    if ((flags & DRAVIK_VFS_IO_OPS_IGNORE_ENOENT) != 0 && g_error_matches(err, G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
      g_error_free(err);
      return TRUE;
    }
    gchar* display_name = dravik_vfs_path_dup_display_name(path);
    gchar* text = g_strdup_printf(_("Failed to remove \"%s\""), display_name);
    wrap_error(error, err, text);
    g_free(text);
    g_free(display_name);
    return FALSE;
  }
  _dravik_vfs_thumbnail_remove_for_path(path);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_DELETED, path);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_get_file_size_and_type(DravikVfsPath* path, guint64* size_return, gint* type_return,
                                                   GError** error) {
  gchar* filename = local_file_name(path, error);
  if (filename == nullptr) return FALSE;
  struct stat st;
  if (lstat(filename, &st) < 0) {
    int serrno = errno;
    gchar* uri = dravik_vfs_path_dup_uri(path);
    _dravik_vfs_set_g_error_from_errno_format(error, serrno, _("Failed to determine file info for \"%s\""), uri);
    g_free(uri);
    g_free(filename);
    return FALSE;
  }
  g_free(filename);
  if (size_return) *size_return = st.st_size;
  if (type_return) *type_return = (st.st_mode & S_IFMT) >> 12;
  return TRUE;
}

gboolean _dravik_vfs_io_ops_same_file(DravikVfsPath* a, DravikVfsPath* b) {
  gchar* name_a = local_file_name(a, nullptr);
  gchar* name_b = local_file_name(b, nullptr);
  struct stat st_a;
  struct stat st_b;
  gboolean same = FALSE;
  if (name_a != nullptr && name_b != nullptr && lstat(name_a, &st_a) == 0 && lstat(name_b, &st_b) == 0) {
    same = st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
    // A symbolic link whose target is the other file: removing that file
    // would leave the link as the only "copy", pointing at nothing.
    struct stat st_t;
    if (!same && S_ISLNK(st_a.st_mode) && stat(name_a, &st_t) == 0)
      same = st_t.st_dev == st_b.st_dev && st_t.st_ino == st_b.st_ino;
  }
  g_free(name_a);
  g_free(name_b);
  return same;
}

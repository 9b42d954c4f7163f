/*
 * Runs single file operations and keeps the rest of the program in step with the disk. Copy, link,
 * replace, move and remove test their paths for the trash first, then go to the trash back end or
 * the local code, or fail as not supported. The cause of a failure lands in a local error, which
 * is rewrapped under the same domain and code with text naming the files. After a success, stale
 * thumbnails are dropped where a file was replaced, moved or removed, then the monitor is told,
 * and last any made path goes to the caller. No state is kept between calls.
 */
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
  // Both branches return a newly allocated string that the caller frees. The file name goes
  // through g_filename_display_name because names on disk need not be UTF-8, while error messages
  // must be.
  if (_dravik_vfs_path_in_trash(path)) return dravik_vfs_path_dup_uri(path);
  kal::GChars filename(dravik_vfs_path_dup_string(path));
  return g_filename_display_name(filename.get());
}

// Prefixes the cause's message with "TEXT: ", keeping domain and code.
void wrap_error(GError** error, const kal::Error& cause, const gchar* text) {
  // Callers can still match on the cause, such as G_FILE_ERROR_NOENT, after the text has changed.
  // A null error is allowed: g_set_error then does nothing.
  g_set_error(error, cause->domain, cause->code, "%s: %s", text, cause->message);
}

// The format must hold exactly two %s, source first and target second. Translations of it have to
// keep both, since it is passed to printf as it stands.
void wrap_two(GError** error, const kal::Error& cause, const gchar* format, DravikVfsPath* source,
              DravikVfsPath* target) {
  kal::GChars source_display(display_form(source));
  kal::GChars target_display(display_form(target));
  kal::GChars text(g_strdup_printf(format, source_display.get(), target_display.get()));
  wrap_error(error, cause, text.get());
}

// Gives the caller the path an operation made, or drops it when the caller
// did not ask for it.
void hand_back(kal::Ref<DravikVfsPath>& made, DravikVfsPath** target_path_return) {
  // Ownership leaves the smart reference here, so this has to come after the last use of
  // made.get(), which is the monitor event.
  if (target_path_return) *target_path_return = made.release();
}

}  // namespace

gboolean _dravik_vfs_io_ops_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                      gpointer user_data, GError** error) {
  kal::Ref<DravikVfsPath> made;
  kal::Error err;
  gboolean ok;
  // One path in the trash is enough to need the trash back end, so copies into, out of and within
  // it all arrive there, and that code decides which it accepts.
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path))
    ok = _dravik_vfs_io_trash_copy_file(source_path, target_path, kal::out(made), progress, user_data, err.out());
  else
    ok = _dravik_vfs_io_local_copy_file(source_path, target_path, kal::out(made), progress, user_data, err.out());
  if (!ok) {
    wrap_two(error, err, _("Failed to copy \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  // The event names the path the back end reported, not the one asked for, so watchers hear of the
  // item that was really made.
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made.get());
  hand_back(made, target_path_return);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, GError** error) {
  kal::Ref<DravikVfsPath> made;
  kal::Error err;
  gboolean ok;
  // Links touching the trash on either side are refused before anything on disk changes. The
  // refusal still passes through the wrapping below, so its message names both files.
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path)) {
    _dravik_vfs_set_g_error_not_supported(err.out());
    ok = FALSE;
  } else {
    ok = _dravik_vfs_io_local_link_file(source_path, target_path, kal::out(made), err.out());
  }
  if (!ok) {
    wrap_two(error, err, _("Failed to link \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made.get());
  hand_back(made, target_path_return);
  return TRUE;
}

namespace {

// Whether an existing TARGET can be replaced in place: anywhere outside the
// trash, or inside a trashed folder; a trash entry itself is only ever made
// new, and the trash cannot copy within itself.
gboolean replaceable(DravikVfsPath* source_path, DravikVfsPath* target_path) {
  // With a source outside the trash, a target directly below the trash root is refused, while one
  // a level deeper, inside a trashed folder, is accepted. A target outside the trash is accepted
  // whatever the source is.
  if (!_dravik_vfs_path_in_trash(target_path)) return TRUE;
  if (_dravik_vfs_path_in_trash(source_path)) return FALSE;
  DravikVfsPath* parent = dravik_vfs_path_get_parent(target_path);
  return parent != nullptr && !dravik_vfs_path_is_root(parent);
}

}  // namespace

gboolean _dravik_vfs_io_ops_replace_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                         DravikVfsIOOpsProgressFunc progress, gpointer user_data, GError** error) {
  kal::Error err;
  gboolean ok;
  if (!replaceable(source_path, target_path)) {
    _dravik_vfs_set_g_error_not_supported(err.out());
    ok = FALSE;
  } else {
    ok = _dravik_vfs_io_local_xfer_replace(source_path, target_path, progress, user_data, err.out());
  }
  if (!ok) {
    wrap_two(error, err, _("Failed to copy \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  // The target name now holds other content, so a thumbnail made from the old item would be wrong.
  // On failure this is not reached, and the old item keeps its thumbnail.
  _dravik_vfs_thumbnail_remove_for_path(target_path);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, target_path);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_replace_link(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error) {
  kal::Error err;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path)) {
    _dravik_vfs_set_g_error_not_supported(err.out());
    ok = FALSE;
  } else {
    ok = _dravik_vfs_io_local_xfer_replace_link(source_path, target_path, err.out());
  }
  if (!ok) {
    wrap_two(error, err, _("Failed to link \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  _dravik_vfs_thumbnail_remove_for_path(target_path);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, target_path);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                      DravikVfsPath** target_path_return, GError** error) {
  kal::Ref<DravikVfsPath> made;
  kal::Error err;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(source_path) || _dravik_vfs_path_in_trash(target_path)) {
    ok = _dravik_vfs_io_trash_move_file(source_path, target_path, kal::out(made), err.out());
  } else {
    ok = _dravik_vfs_io_local_move_file(source_path, target_path, err.out());
    // The local move reports no path of its own, so a new reference to the target is taken. Both
    // branches then leave a reference in made that can be handed to the caller.
    if (ok) made = kal::ref(target_path);
  }
  if (!ok) {
    wrap_two(error, err, _("Failed to move \"%s\" to \"%s\""), source_path, target_path);
    return FALSE;
  }
  _dravik_vfs_thumbnail_remove_for_path(source_path);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made.get());
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_DELETED, source_path);
  hand_back(made, target_path_return);
  return TRUE;
}

// MADE needs room for n_sources entries, and the references left in it belong to the caller. With
// three sources of which the second fails, MADE holds a path, NULL and a path: items 0 and 2 get
// their events and item 1 is passed over. There is no error argument, so a NULL slot is the only
// sign of which item failed.
guint _dravik_vfs_io_ops_move_into_trash(DravikVfsPath** sources, guint n_sources, DravikVfsPath** made) {
  guint moved = _dravik_vfs_io_trash_move_batch(sources, n_sources, made);
  for (guint i = 0; i < n_sources; ++i) {
    if (made[i] == nullptr) continue;
    _dravik_vfs_thumbnail_remove_for_path(sources[i]);
    _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, made[i]);
    _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_DELETED, sources[i]);
  }
  return moved;
}

gboolean _dravik_vfs_io_ops_mkdir(DravikVfsPath* path, mode_t mode, DravikVfsIOOpsFlags flags, GError** error) {
  kal::GChars filename(dravik_vfs_path_dup_local_name(path, error));
  if (!filename) return FALSE;
  if (mkdir(filename.get(), mode) < 0) {
    // Saved at once, because the calls that build the message may change errno.
    int serrno = errno;
    // Returns ahead of the monitor event, since nothing was created.
    if (serrno == EEXIST && (flags & DRAVIK_VFS_IO_OPS_IGNORE_EEXIST) != 0) return TRUE;
    kal::GChars display_name(g_filename_display_name(filename.get()));
    _dravik_vfs_set_g_error_from_errno_format(error, serrno, _("Failed to create directory \"%s\""),
                                              display_name.get());
    return FALSE;
  }
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CREATED, path);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_remove(DravikVfsPath* path, DravikVfsIOOpsFlags flags, GError** error) {
  kal::Error err;
  gboolean ok;
  if (_dravik_vfs_path_in_trash(path)) {
    ok = _dravik_vfs_io_trash_remove(path, err.out());
  } else {
    kal::GChars filename(dravik_vfs_path_dup_string(path));
    // The C library's remove unlinks a file and removes a directory only when it is empty, so a
    // folder's contents have to go first. A symbolic link is removed itself, not its target.
    ok = remove(filename.get()) == 0;
    if (!ok) _dravik_vfs_set_g_error_from_errno(err.out(), errno);
  }
  if (!ok) {
    // The test reads the unwrapped cause and works for either back end, provided it reports
    // G_FILE_ERROR_NOENT. An ignored absence leaves thumbnails and monitor untouched.
    if ((flags & DRAVIK_VFS_IO_OPS_IGNORE_ENOENT) != 0 && g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT))
      return TRUE;
    kal::GChars display_name(dravik_vfs_path_dup_display_name(path));
    kal::GChars text(g_strdup_printf(_("Failed to remove \"%s\""), display_name.get()));
    wrap_error(error, err, text.get());
    return FALSE;
  }
  _dravik_vfs_thumbnail_remove_for_path(path);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_DELETED, path);
  return TRUE;
}

gboolean _dravik_vfs_io_ops_get_file_size_and_type(DravikVfsPath* path, guint64* size_return, gint* type_return,
                                                   GError** error) {
  kal::GChars filename(dravik_vfs_path_dup_local_name(path, error));
  if (!filename) return FALSE;
  struct stat st;
  if (lstat(filename.get(), &st) < 0) {
    int serrno = errno;
    kal::GChars uri(dravik_vfs_path_dup_uri(path));
    _dravik_vfs_set_g_error_from_errno_format(error, serrno, _("Failed to determine file info for \"%s\""),
                                              uri.get());
    return FALSE;
  }
  if (size_return) *size_return = st.st_size;
  // The shift leaves the bare type number: a regular file, 0100000 octal, gives 8, a directory,
  // 0040000, gives 4 and a symbolic link, 0120000, gives 10.
  if (type_return) *type_return = (st.st_mode & S_IFMT) >> 12;
  return TRUE;
}

gboolean _dravik_vfs_io_ops_same_file(DravikVfsPath* a, DravikVfsPath* b) {
  kal::GChars name_a(dravik_vfs_path_dup_local_name(a, nullptr));
  kal::GChars name_b(dravik_vfs_path_dup_local_name(b, nullptr));
  struct stat st_a;
  struct stat st_b;
  gboolean same = FALSE;
  // The order matters: lstat runs only on names that exist as local names, and the two structures
  // are read only once both calls have filled them. Two hard links to one file compare as the
  // same.
  if (name_a && name_b && lstat(name_a.get(), &st_a) == 0 && lstat(name_b.get(), &st_b) == 0) {
    same = st_a.st_dev == st_b.st_dev && st_a.st_ino == st_b.st_ino;
    // A symbolic link whose target is the other file: removing that file
    // would leave the link as the only "copy", pointing at nothing.
    struct stat st_t;
    // Only A is followed, so the order of the arguments counts: with A a link to B the answer is
    // TRUE, with the two swapped it is FALSE. A dangling link fails stat and stays FALSE.
    if (!same && S_ISLNK(st_a.st_mode) && stat(name_a.get(), &st_t) == 0)
      same = st_t.st_dev == st_b.st_dev && st_t.st_ino == st_b.st_ino;
  }
  return same;
}

#include "vfs/io/dravik-vfs-io-trash-private.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <glib/gi18n-lib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/kal-holders.h"
#include "config/velk-utils.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/dravik-vfs-util-private.h"
#include "vfs/io/dravik-vfs-xfer-private.h"
#include "vfs/paths/dravik-vfs-path-private.h"

namespace {

struct Trash {
  kal::GChars top_dir;
  kal::GChars trash_dir;
  time_t mtime = 0;
  gboolean empty = TRUE;
};

// The trash table and the timer that polls it, from _init to _shutdown;
// under trash_lock.
struct TrashState {
  std::vector<Trash> table;
  kal::Source poll_timer;
};

GMutex trash_lock;
TrashState* trash_state = nullptr;

// Lock held.
guint table_size() { return trash_state != nullptr ? guint(trash_state->table.size()) : 0; }
const gchar* trash_dir_of(guint trash_id) { return trash_state->table[trash_id].trash_dir.get(); }

void set_invalid_resource(DravikVfsPath* path, GError** error) {
  kal::GChars uri(dravik_vfs_path_dup_uri(path));
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
              _("The URI \"%s\" does not refer to a valid resource in the trash"), uri.get());
}

gboolean is_dot_component(const gchar* name) {
  return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Whether a file name holds "." or ".." components (which would let it
// point somewhere else than it says).
gboolean has_dot_components(const gchar* filename) {
  kal::GStrv parts(g_strsplit(filename, "/", -1));
  gboolean found = FALSE;
  for (gchar** p = parts.get(); *p != nullptr && !found; ++p) found = is_dot_component(*p);
  return found;
}

gboolean rescan_timeout(gpointer) {
  _dravik_vfs_io_trash_rescan();
  return TRUE;
}

gchar* files_dir(guint trash_id) { return g_build_filename(trash_dir_of(trash_id), "files", nullptr); }

gchar* info_file_name(guint trash_id, const gchar* file_id) {
  kal::GChars name(g_strconcat(file_id, ".trashinfo", nullptr));
  return g_build_filename(trash_dir_of(trash_id), "info", name.get(), nullptr);
}

// Removes the record of a first-level item; the item itself is not touched.
gboolean remove_record(guint trash_id, const gchar* file_id) {
  kal::GChars record(info_file_name(trash_id, file_id));
  return unlink(record.get()) == 0 || errno == ENOENT;
}

// A value of a record. The key-file reader hands back a value it could not
// decode (a stray backslash) together with its error: such a value is no
// answer, or a restore would go to a place the record does not name.
gchar* record_string(GKeyFile* key_file, const gchar* key, GError** error) {
  kal::Error err;
  kal::GChars value(g_key_file_get_string(key_file, "Trash Info", key, err.out()));
  if (err) {
    g_propagate_error(error, err.release());
    return nullptr;
  }
  return value.release();
}

// fsync, where the file system has it (some refuse it for folders or
// special files; there is nothing more to do on them).
gboolean flush_to_disk(int fd) {
  int rc;
  while ((rc = fsync(fd)) != 0 && errno == EINTR) {
  }
  return rc == 0 || errno == EINVAL || errno == ENOTSUP;
}

// A folder we may not open for reading cannot be flushed; its entry was
// still written.
gboolean flush_folder_to_disk(const gchar* folder) {
  kal::Fd fd(open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return !fd || flush_to_disk(fd.get());
}

enum class Direction { WITHIN, OUT_OF, BELOW_TRASHED, INTO };

Direction direction_of(DravikVfsPath* source_path, DravikVfsPath* target_path) {
  if (_dravik_vfs_path_in_trash(source_path) && _dravik_vfs_path_in_trash(target_path)) return Direction::WITHIN;
  if (_dravik_vfs_path_in_trash(source_path)) return Direction::OUT_OF;
  DravikVfsPath* parent = dravik_vfs_path_get_parent(target_path);
  if (parent != nullptr && !dravik_vfs_path_is_root(parent)) return Direction::BELOW_TRASHED;
  return Direction::INTO;
}

// Records are named <file id>.trashinfo, and a folder takes names of at
// most NAME_MAX bytes: the id of a long name is shortened to leave room for
// the suffix (and a "$n" to tell duplicates apart). The record keeps the
// whole original path, so nothing of the name is lost.
const char kRecordSuffix[] = ".trashinfo";

// NAME cut to at most ROOM bytes: whole characters of a UTF-8 name, and a
// short extension kept so the trashed file keeps its type.
std::string shortened(const gchar* name, size_t room) {
  size_t length = strlen(name);
  if (length <= room) return name;
  const gchar* dot = strrchr(name, '.');
  std::string extension;
  if (dot != nullptr && dot != name && strlen(dot) <= 16 && strlen(dot) < room / 2) extension = dot;
  size_t keep = room - extension.size();
  if (g_utf8_validate(name, -1, nullptr)) {
    while (keep > 0 && (name[keep] & 0xC0) == 0x80) --keep;
  }
  return std::string(name, keep) + extension;
}

std::string candidate_id(const gchar* name, guint n) {
  std::string suffix = n == 0 ? std::string() : "$" + std::to_string(n);
  return shortened(name, NAME_MAX - strlen(kRecordSuffix) - suffix.size()) + suffix;
}

// A record left behind without its file (by a trasher that was killed
// between the two steps) must not hold its name for ever. It is ours to
// remove when no file has its id, no live trasher holds it (ours lock their
// records until the file is in) and, where MIN_AGE is given, it is older
// than that many seconds (programs that lock nothing take a moment between
// the record and the move).
gboolean remove_if_stale(const gchar* record, const gchar* entry, time_t min_age) {
  struct stat st;
  if (lstat(entry, &st) == 0 || errno != ENOENT) return FALSE;
  kal::Fd fd(open(record, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return FALSE;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid()) return FALSE;
  if (min_age > 0 && time(nullptr) - st.st_mtime < min_age) return FALSE;
  // Under the lock, the file may have come in meanwhile.
  if (lstat(entry, &st) == 0 || errno != ENOENT) return FALSE;
  return unlink(record) == 0;
}

// Seconds a lock-free record without its file must have been there to be
// taken for a leftover when its name is wanted again.
constexpr time_t kStaleAge = 30;

// The record of one file on its way into the trash: its id, and the record
// itself, open and locked until the file is in (see remove_if_stale).
struct Record {
  kal::GChars file_id;
  kal::Fd fd;
};

void set_record_error(GError** error, const gchar* record, int serrno) {
  kal::GChars display_name(g_filename_display_name(record));
  kal::GChars text(g_strdup_printf(_("Failed to open \"%s\" for writing"), display_name.get()));
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_IO, "%s: %s", text.get(), g_strerror(serrno));
}

// Makes the record of PATH in the trash at TRASH_DIR under the first free
// id. With SYNC the record and its name are on disk when this returns;
// without, the caller syncs a whole batch at once (sync_records).
gboolean create_record(DravikVfsPath* path, const gchar* trash_dir, gboolean sync, Record* record, GError** error) {
  kal::GChars info_dir(g_build_filename(trash_dir, "info", nullptr));
  kal::GChars files(g_build_filename(trash_dir, "files", nullptr));
  const gchar* name = dravik_vfs_path_get_name(path);
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

  for (guint n = 0;; ++n) {
    std::string id = candidate_id(name, n);
    kal::GChars candidate(g_strconcat(info_dir.get(), "/", id.c_str(), kRecordSuffix, nullptr));
    kal::GChars entry(g_build_filename(files.get(), id.c_str(), nullptr));
    kal::Fd fd(open(candidate.get(), flags, 0600));
    if (!fd && errno == ENOENT) {
      if (!velk_mkdirhier(info_dir.get(), 0700, error)) return FALSE;
      fd.reset(open(candidate.get(), flags, 0600));
    }
    if (!fd && errno == EEXIST) {
      // A leftover record gives its name back; try the same id again.
      if (remove_if_stale(candidate.get(), entry.get(), kStaleAge)) --n;
      continue;
    }
    if (!fd) {
      set_record_error(error, candidate.get(), errno);
      return FALSE;
    }
    struct stat record_stat;
    // Somebody cleaning leftovers may have taken the new record for one
    // before it was locked: then it is gone, and the same id is tried again.
    // (A file system without locks takes none; nobody cleans there.)
    while (flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    if (fstat(fd.get(), &record_stat) != 0) {
      int serrno = errno;
      unlink(candidate.get());
      set_record_error(error, candidate.get(), serrno);
      return FALSE;
    }
    if (record_stat.st_nlink == 0) {
      --n;
      continue;
    }

    // The id must be free in "files" too: an entry there without a record
    // (left by another program) must never be replaced or removed.
    struct stat st;
    if (lstat(entry.get(), &st) == 0) {
      unlink(candidate.get());
      continue;
    }

    struct tm tm;
    localtime_r(&record_stat.st_mtime, &tm);
    gchar date[64];
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &tm);
    kal::GChars uri(dravik_vfs_path_dup_uri(path));
    // The URI without its leading "file://": the escaped absolute name.
    kal::GChars text(
        g_strdup_printf("[Trash Info]\nPath=%s\nDeletionDate=%s\n", uri.get() + strlen("file://"), date));
    size_t length = strlen(text.get());
    ssize_t written = write(fd.get(), text.get(), length);
    int serrno = written < 0 ? errno : ENOSPC;
    gboolean ok = written == (ssize_t)length;
    // The record reaches the disk, and its name the folder, before the
    // file moves into the trash: after a crash no trashed file is left
    // without the record of where it came from.
    if (ok && sync && !(flush_to_disk(fd.get()) && flush_folder_to_disk(info_dir.get()))) {
      ok = FALSE;
      serrno = errno;
    }
    if (!ok) {
      unlink(candidate.get());
      set_record_error(error, candidate.get(), serrno);
      return FALSE;
    }
    record->file_id.reset(g_strdup(id.c_str()));
    record->fd = std::move(fd);
    return TRUE;
  }
}

// Puts the records of a batch on disk with one sync of their file system
// (which takes the info folder along) instead of two per record; where
// that is refused, record by record.
gboolean sync_records(const gchar* trash_dir, std::vector<Record>& records) {
  kal::GChars info_dir(g_build_filename(trash_dir, "info", nullptr));
  kal::Fd folder(open(info_dir.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder && syncfs(folder.get()) == 0) return TRUE;
  gboolean ok = TRUE;
  for (Record& record : records)
    if (record.fd && !flush_to_disk(record.fd.get())) ok = FALSE;
  return ok && flush_folder_to_disk(info_dir.get());
}

// Takes back the record of a file that did not go into the trash at
// TRASH_DIR.
void unlink_record(const gchar* trash_dir, const gchar* file_id) {
  kal::GChars record(g_strconcat(trash_dir, "/info/", file_id, kRecordSuffix, nullptr));
  if (unlink(record.get()) != 0 && errno != ENOENT) g_warning("Failed to remove stale trash handle %s in %u", file_id, 0u);
}

// Makes the "files" folder of the trash at TRASH_DIR.
gboolean make_files_dir(const gchar* trash_dir, GError** error) {
  kal::GChars files(g_build_filename(trash_dir, "files", nullptr));
  if (mkdir(files.get(), 0700) == 0 || errno == EEXIST) return TRUE;
  int serrno = errno;
  kal::GChars display_name(g_filename_display_name(files.get()));
  _dravik_vfs_set_g_error_from_errno_format(error, serrno, _("Failed to create directory \"%s\""),
                                            display_name.get());
  return FALSE;
}

// Moves or copies a file into the trash with `put`, which makes the entry
// the record names; the trash path made is handed back in
// `target_path_return`. A failed put takes its record back. The "files"
// entry is never removed here: the id was free when the record was made,
// so whatever is there now was not made by this operation.
template <typename PutFn>
gboolean put_into_trash(DravikVfsPath* source_path, DravikVfsPath** target_path_return, PutFn put, GError** error) {
  kal::GChars trash_dir(_dravik_vfs_io_trash_get_trash_dir(0, error));
  if (!trash_dir) return FALSE;
  Record record;
  if (!create_record(source_path, trash_dir.get(), TRUE, &record, error)) return FALSE;
  auto entry = kal::adopt(_dravik_vfs_io_trash_path_new(0, record.file_id.get(), nullptr));
  if (!make_files_dir(trash_dir.get(), error) || !put(entry.get(), error)) {
    unlink_record(trash_dir.get(), record.file_id.get());
    return FALSE;
  }
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
  if (target_path_return) *target_path_return = entry.release();
  return TRUE;
}

}  // namespace

void _dravik_vfs_io_trash_init(void) {
  kal::MutexLock lock(&trash_lock);
  delete trash_state;
  trash_state = new TrashState();
  Trash home;
  home.top_dir.reset(g_strdup(velk_get_homedir()));
  home.trash_dir.reset(g_build_filename(g_get_user_data_dir(), "Trash", nullptr));
  trash_state->table.push_back(std::move(home));
}

void _dravik_vfs_io_trash_shutdown(void) {
  // The poll timer goes with the table.
  kal::MutexLock lock(&trash_lock);
  delete std::exchange(trash_state, nullptr);
}

gchar* _dravik_vfs_io_trash_get_top_dir(guint trash_id, GError** error) {
  gchar* result;
  {
    kal::MutexLock lock(&trash_lock);
    result = trash_id < table_size() ? g_strdup(trash_state->table[trash_id].top_dir.get()) : nullptr;
  }
  if (result == nullptr) _dravik_vfs_set_g_error_from_errno(error, ENOENT);
  return result;
}

gchar* _dravik_vfs_io_trash_get_trash_dir(guint trash_id, GError** error) {
  gchar* result;
  {
    kal::MutexLock lock(&trash_lock);
    result = trash_id < table_size() ? g_strdup(trash_dir_of(trash_id)) : nullptr;
  }
  if (result == nullptr) _dravik_vfs_set_g_error_from_errno(error, ENOENT);
  return result;
}

DravikVfsPath* _dravik_vfs_io_trash_path_new(guint trash_id, const gchar* file_id, const gchar* relative_path) {
  kal::GChars name(g_strdup_printf("%u-%s", trash_id, file_id));
  auto item = kal::adopt(_dravik_vfs_path_child(_dravik_vfs_path_trash_root, name.get()));
  if (relative_path == nullptr || *relative_path == '\0') return item.release();
  return _dravik_vfs_path_new_relative(item.get(), relative_path);
}

gboolean _dravik_vfs_io_trash_path_parse(DravikVfsPath* path, guint* trash_id_return, gchar** file_id_return,
                                         gchar** relative_path_return, GError** error) {
  if (!_dravik_vfs_path_in_trash(path) || dravik_vfs_path_is_root(path)) {
    set_invalid_resource(path, error);
    return FALSE;
  }

  // Walk up to the first-level item, collecting the names below it.
  std::vector<const gchar*> below;
  DravikVfsPath* item = path;
  while (dravik_vfs_path_get_parent(item) != nullptr && !dravik_vfs_path_is_root(dravik_vfs_path_get_parent(item))) {
    below.push_back(dravik_vfs_path_get_name(item));
    item = dravik_vfs_path_get_parent(item);
  }

  const gchar* name = dravik_vfs_path_get_name(item);
  const gchar* p = name;
  while (g_ascii_isdigit(*p)) ++p;
  gboolean valid = p > name && *p == '-' && p[1] != '\0' && !is_dot_component(p + 1) && p - name < 10;
  // "." and ".." below an item would resolve outside of it.
  for (size_t n = 0; valid && n < below.size(); ++n) valid = !is_dot_component(below[n]);
  if (!valid) {
    set_invalid_resource(path, error);
    return FALSE;
  }

  if (trash_id_return) *trash_id_return = (guint)g_ascii_strtoull(name, nullptr, 10);
  if (file_id_return) *file_id_return = g_strdup(p + 1);
  if (relative_path_return) {
    if (below.empty()) {
      *relative_path_return = nullptr;
    } else {
      std::string relative;
      for (size_t n = below.size(); n > 0; --n) {
        if (!relative.empty()) relative += '/';
        relative += below[n - 1];
      }
      *relative_path_return = g_strdup(relative.c_str());
    }
  }
  return TRUE;
}

gchar* _dravik_vfs_io_trash_path_resolve(DravikVfsPath* path, GError** error) {
  guint trash_id;
  kal::GChars file_id, relative_path;
  if (!_dravik_vfs_io_trash_path_parse(path, &trash_id, kal::out(file_id), kal::out(relative_path), error))
    return nullptr;
  kal::GChars trash_dir(_dravik_vfs_io_trash_get_trash_dir(trash_id, error));
  if (!trash_dir) return nullptr;
  return g_build_filename(trash_dir.get(), "files", file_id.get(), relative_path.get(), nullptr);
}

gboolean _dravik_vfs_io_trash_new_trashinfo_file(DravikVfsPath* path, guint* trash_id_return,
                                                 gchar** file_id_return, GError** error) {
  kal::GChars trash_dir(_dravik_vfs_io_trash_get_trash_dir(0, error));
  if (!trash_dir) return FALSE;
  Record record;
  if (!create_record(path, trash_dir.get(), TRUE, &record, error)) return FALSE;
  if (trash_id_return) *trash_id_return = 0;
  if (file_id_return) *file_id_return = record.file_id.release();
  return TRUE;
}

gboolean _dravik_vfs_io_trash_get_trash_info(DravikVfsPath* path, gchar** original_path_return,
                                             gchar** deletion_date_return, GError** error) {
  guint trash_id;
  kal::GChars file_id, relative_path;
  if (!_dravik_vfs_io_trash_path_parse(path, &trash_id, kal::out(file_id), kal::out(relative_path), error))
    return FALSE;

  gboolean ok = FALSE;
  kal::GChars top_dir(_dravik_vfs_io_trash_get_top_dir(trash_id, error));
  auto key_file = kal::adopt(g_key_file_new());
  if (top_dir) {
    kal::GChars record;
    {
      kal::MutexLock lock(&trash_lock);
      record.reset(info_file_name(trash_id, file_id.get()));
    }
    ok = g_key_file_load_from_file(key_file.get(), record.get(), G_KEY_FILE_NONE, error);
  }
  if (ok && original_path_return != nullptr) {
    ok = FALSE;
    kal::GChars value(record_string(key_file.get(), "Path", error));
    kal::GChars original(value ? _dravik_vfs_unescape_uri_string(value.get(), -1, "/", FALSE, error) : nullptr);
    if (original && (*original.get() == '\0' || has_dot_components(original.get()))) {
      // Such a record could send a restore anywhere; refuse it.
      kal::GChars display_name(g_filename_display_name(original.get()));
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                  _("The trash record of \"%s\" names an invalid original location \"%s\""), file_id.get(),
                  display_name.get());
      original.reset();
    }
    if (original) {
      kal::GChars absolute(g_path_is_absolute(original.get()) ? g_strdup(original.get())
                                                             : g_build_filename(top_dir.get(), original.get(), nullptr));
      if (relative_path) absolute.reset(g_build_filename(absolute.get(), relative_path.get(), nullptr));
      *original_path_return = absolute.release();
      ok = TRUE;
    }
  }
  if (ok && deletion_date_return != nullptr) {
    *deletion_date_return = record_string(key_file.get(), "DeletionDate", error);
    if (*deletion_date_return == nullptr) {
      ok = FALSE;
      if (original_path_return) g_clear_pointer(original_path_return, g_free);
    }
  }
  return ok;
}

DravikVfsInfo* _dravik_vfs_io_trash_get_info(DravikVfsPath* path, GError** error, gboolean fast) {
  if (dravik_vfs_path_is_root(path)) {
    _dravik_vfs_io_trash_ensure_polling();
    time_t mtime = 0;
    gboolean empty = TRUE;
    {
      kal::MutexLock lock(&trash_lock);
      for (guint n = 0; n < table_size(); ++n) {
        mtime = MAX(mtime, trash_state->table[n].mtime);
        empty = empty && trash_state->table[n].empty;
      }
    }

    // The record is made by the local back end (which owns the way records
    // are allocated) from the home folder, then rewritten field by field.
    auto home = kal::adopt(dravik_vfs_path_get_for_home());
    DravikVfsInfo* info = _dravik_vfs_io_local_get_info(home.get(), velk_get_homedir(), error, TRUE);
    if (info == nullptr) return nullptr;
    if (info->display_name != dravik_vfs_path_get_name(info->path)) g_free(info->display_name);
    info->display_name = g_strdup(_("Trash"));
    dravik_vfs_path_unref(info->path);
    info->path = dravik_vfs_path_ref(path);
    info->type = DRAVIK_VFS_FILE_TYPE_DIRECTORY;
    info->mode = 0700;
    info->flags = DRAVIK_VFS_FILE_FLAGS_READABLE | DRAVIK_VFS_FILE_FLAGS_WRITABLE;
    info->uid = getuid();
    info->gid = getgid();
    info->size = empty ? 0 : 4096;
    info->atime = info->mtime = info->ctime = (gint64)mtime;
    auto database = kal::adopt(dravik_vfs_mime_database_get_default());
    DravikVfsMimeInfo* directory = dravik_vfs_mime_database_get_info(database.get(), "inode/directory");
    if (info->mime_info) dravik_vfs_mime_info_unref(info->mime_info);
    info->mime_info = directory;
    g_free(info->custom_icon);
    info->custom_icon = g_strdup(empty ? "gnome-fs-trash-empty" : "gnome-fs-trash-full");
    return info;
  }

  kal::GChars filename(_dravik_vfs_io_trash_path_resolve(path, error));
  if (!filename) return nullptr;
  DravikVfsInfo* info = _dravik_vfs_io_local_get_info(path, filename.get(), error, fast);
  if (info == nullptr) return nullptr;

  DravikVfsPath* parent = dravik_vfs_path_get_parent(path);
  if (parent != nullptr && dravik_vfs_path_is_root(parent) &&
      strcmp(info->display_name, dravik_vfs_path_get_name(path)) == 0) {
    kal::GChars original;
    if (_dravik_vfs_io_trash_get_trash_info(path, kal::out(original), nullptr, nullptr)) {
      kal::GChars base(g_path_get_basename(original.get()));
      if (info->display_name != dravik_vfs_path_get_name(info->path)) g_free(info->display_name);
      info->display_name = g_filename_display_name(base.get());
    }
  }
  return info;
}

gchar* _dravik_vfs_io_trash_get_metadata(DravikVfsPath* path, gint metadata, GError** error) {
  gchar* result = nullptr;
  switch (metadata) {
    case 0: {
      kal::GChars filename(_dravik_vfs_io_trash_path_resolve(path, error));
      return filename ? g_file_read_link(filename.get(), error) : nullptr;
    }
    case 64:
      _dravik_vfs_io_trash_get_trash_info(path, &result, nullptr, error);
      return result;
    case 65: {
      kal::GChars original;
      _dravik_vfs_io_trash_get_trash_info(path, kal::out(original), &result, error);
      return result;
    }
    default:
      _dravik_vfs_set_g_error_not_supported(error);
      return nullptr;
  }
}

GList* _dravik_vfs_io_trash_listdir(DravikVfsPath* path, gboolean follow_links, GList** folders_return,
                                    GError** error) {
  if (!dravik_vfs_path_is_root(path)) {
    kal::GChars filename(_dravik_vfs_io_trash_path_resolve(path, error));
    if (!filename) return nullptr;
    return _dravik_vfs_io_local_list_paths(path, filename.get(), follow_links, folders_return, error);
  }

  _dravik_vfs_io_trash_rescan();
  GList* list = nullptr;
  kal::MutexLock lock(&trash_lock);
  for (guint trash_id = 0; trash_id < table_size(); ++trash_id) {
    kal::GChars files(files_dir(trash_id));
    DIR* dir = opendir(files.get());
    if (dir != nullptr) {
      struct dirent* entry;
      while ((entry = readdir(dir)) != nullptr) {
        // A copy into the trash still being written is no item yet.
        if (is_dot_component(entry->d_name) || _dravik_vfs_io_local_xfer_is_partial_name(entry->d_name)) continue;
        DravikVfsPath* child = _dravik_vfs_io_trash_path_new(trash_id, entry->d_name, nullptr);
        if (entry->d_type != DT_UNKNOWN) _dravik_vfs_path_set_type_hint(child, entry->d_type);
        list = g_list_prepend(list, child);
        if (folders_return != nullptr) {
          struct stat st;
          gboolean folder = FALSE;
          if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISDIR(st.st_mode))
              folder = TRUE;
            else if (S_ISLNK(st.st_mode) && follow_links && fstatat(dirfd(dir), entry->d_name, &st, 0) == 0)
              folder = S_ISDIR(st.st_mode);
          }
          if (folder) *folders_return = g_list_prepend(*folders_return, child);
        }
      }
      closedir(dir);
    }
  }
  return list;
}

GList* _dravik_vfs_io_trash_list_infos(DravikVfsPath* path, GError** error) {
  kal::Error err;
  GList* paths = _dravik_vfs_io_trash_listdir(path, TRUE, nullptr, err.out());
  if (err) {
    g_propagate_error(error, err.release());
    return nullptr;
  }
  GList* infos = nullptr;
  for (GList* lp = paths; lp != nullptr; lp = lp->next) {
    DravikVfsInfo* info = _dravik_vfs_io_trash_get_info(static_cast<DravikVfsPath*>(lp->data), nullptr, FALSE);
    if (info != nullptr) infos = g_list_prepend(infos, info);
  }
  dravik_vfs_path_list_free(paths);
  return g_list_reverse(infos);
}

gboolean _dravik_vfs_io_trash_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, GError** error) {
  switch (direction_of(source_path, target_path)) {
    case Direction::WITHIN:
      g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Cannot move or copy files within the trash"));
      return FALSE;
    case Direction::OUT_OF:
      if (!_dravik_vfs_io_local_move_file(source_path, target_path, error)) return FALSE;
      _dravik_vfs_io_trash_remove(source_path, nullptr);
      if (target_path_return) *target_path_return = dravik_vfs_path_ref(target_path);
      return TRUE;
    case Direction::BELOW_TRASHED:
      if (!_dravik_vfs_io_local_move_file(source_path, target_path, error)) return FALSE;
      if (target_path_return) *target_path_return = dravik_vfs_path_ref(target_path);
      return TRUE;
    case Direction::INTO:
      break;
  }

  return put_into_trash(
      source_path, target_path_return,
      [&](DravikVfsPath* entry, GError** err) { return _dravik_vfs_io_local_move_file(source_path, entry, err); },
      error);
}

gboolean _dravik_vfs_io_trash_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                        gpointer user_data, GError** error) {
  switch (direction_of(source_path, target_path)) {
    case Direction::WITHIN:
      g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Cannot move or copy files within the trash"));
      return FALSE;
    case Direction::OUT_OF:
    case Direction::BELOW_TRASHED:
      return _dravik_vfs_io_local_copy_file(source_path, target_path, target_path_return, progress, user_data,
                                            error);
    case Direction::INTO:
      break;
  }

  return put_into_trash(
      source_path, target_path_return,
      [&](DravikVfsPath* entry, GError** err) {
        return _dravik_vfs_io_local_copy_file(source_path, entry, nullptr, progress, user_data, err);
      },
      error);
}

gboolean _dravik_vfs_io_trash_remove(DravikVfsPath* path, GError** error) {
  guint trash_id;
  kal::GChars file_id, relative_path;
  if (!_dravik_vfs_io_trash_path_parse(path, &trash_id, kal::out(file_id), kal::out(relative_path), error))
    return FALSE;
  kal::GChars trash_dir(_dravik_vfs_io_trash_get_trash_dir(trash_id, error));
  if (!trash_dir) return FALSE;
  kal::GChars filename(g_build_filename(trash_dir.get(), "files", file_id.get(), relative_path.get(), nullptr));
  gboolean ok = remove(filename.get()) == 0 || errno == ENOENT;
  if (!ok) _dravik_vfs_set_g_error_from_errno(error, errno);

  if (ok && !relative_path) {
    {
      kal::MutexLock lock(&trash_lock);
      remove_record(trash_id, file_id.get());
    }
    _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
  }
  return ok;
}

void _dravik_vfs_io_trash_rescan(void) {
  gboolean changed = FALSE;
  {
    kal::MutexLock lock(&trash_lock);
    if (trash_state == nullptr) return;
    if (!trash_state->poll_timer) trash_state->poll_timer = kal::Source(g_timeout_add(5000, rescan_timeout, nullptr));
    for (guint n = 0; n < table_size(); ++n) {
      Trash& trash = trash_state->table[n];
      kal::GChars files(files_dir(n));
      struct stat st;
      time_t mtime = lstat(files.get(), &st) == 0 ? st.st_mtime : 0;
      if (mtime != trash.mtime) {
        trash.mtime = mtime;
        trash.empty = _dravik_vfs_io_local_folder_is_empty(files.get());
        changed = TRUE;
      }
    }
  }
  if (changed) _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
}

void _dravik_vfs_io_trash_ensure_polling(void) {
  gboolean polling;
  {
    kal::MutexLock lock(&trash_lock);
    polling = trash_state != nullptr && trash_state->poll_timer;
  }
  if (!polling) _dravik_vfs_io_trash_rescan();
}

void _dravik_vfs_io_trash_rescan_mounts(void) {}

guint _dravik_vfs_io_trash_move_batch(DravikVfsPath** sources, guint n_sources, DravikVfsPath** made) {
  for (guint i = 0; i < n_sources; ++i) made[i] = nullptr;
  kal::GChars trash_dir(_dravik_vfs_io_trash_get_trash_dir(0, nullptr));
  if (!trash_dir) return 0;

  // A file on another file system than the trash cannot be renamed into
  // it: it gets no record here (the caller copies it in).
  struct stat trash_stat;
  kal::GChars trash_parent(g_path_get_dirname(trash_dir.get()));
  dev_t trash_dev = stat(trash_dir.get(), &trash_stat) == 0 || stat(trash_parent.get(), &trash_stat) == 0
                        ? trash_stat.st_dev
                        : 0;
  DravikVfsPath* last_parent = nullptr;
  gboolean last_same = FALSE;
  auto same_device = [&](DravikVfsPath* source) {
    DravikVfsPath* parent = dravik_vfs_path_get_parent(source);
    if (parent == nullptr) return FALSE;
    if (parent != last_parent) {
      last_parent = parent;
      kal::GChars folder(dravik_vfs_path_dup_string(parent));
      struct stat folder_stat;
      last_same = trash_dev == 0 || (stat(folder.get(), &folder_stat) == 0 && folder_stat.st_dev == trash_dev);
    }
    return last_same;
  };

  // Every record of the batch first, then one sync, then the moves: a
  // crash never leaves a trashed file without its record.
  std::vector<Record> records(n_sources);
  for (guint i = 0; i < n_sources; ++i)
    if (!same_device(sources[i]) || !create_record(sources[i], trash_dir.get(), FALSE, &records[i], nullptr))
      records[i].file_id.reset();
  // "files" after the records, which make the trash folder itself.
  if (!make_files_dir(trash_dir.get(), nullptr) || !sync_records(trash_dir.get(), records)) {
    for (Record& record : records)
      if (record.file_id) unlink_record(trash_dir.get(), record.file_id.get());
    return 0;
  }

  guint moved = 0;
  for (guint i = 0; i < n_sources; ++i) {
    if (!records[i].file_id) continue;
    auto entry = kal::adopt(_dravik_vfs_io_trash_path_new(0, records[i].file_id.get(), nullptr));
    if (_dravik_vfs_io_local_move_file(sources[i], entry.get(), nullptr)) {
      made[i] = entry.release();
      ++moved;
    } else {
      unlink_record(trash_dir.get(), records[i].file_id.get());
    }
    records[i].fd.reset();
  }
  if (moved > 0) _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
  return moved;
}

void _dravik_vfs_io_trash_remove_stale_records(void) {
  kal::GChars trash_dir(_dravik_vfs_io_trash_get_trash_dir(0, nullptr));
  if (!trash_dir) return;
  kal::GChars info_dir(g_build_filename(trash_dir.get(), "info", nullptr));
  DIR* dir = opendir(info_dir.get());
  if (dir == nullptr) return;
  const size_t suffix_length = strlen(kRecordSuffix);
  while (struct dirent* entry = readdir(dir)) {
    size_t length = strlen(entry->d_name);
    if (length <= suffix_length || strcmp(entry->d_name + length - suffix_length, kRecordSuffix) != 0) continue;
    std::string id(entry->d_name, length - suffix_length);
    kal::GChars record(g_build_filename(info_dir.get(), entry->d_name, nullptr));
    kal::GChars file(g_build_filename(trash_dir.get(), "files", id.c_str(), nullptr));
    remove_if_stale(record.get(), file.get(), 0);
  }
  closedir(dir);
}

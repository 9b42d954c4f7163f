#include "vfs/io/dravik-vfs-io-trash.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/velk-utils.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/dravik-vfs-util-private.h"
#include "vfs/io/dravik-vfs-xfer.h"

namespace {

struct Trash {
  gchar* top_dir;
  gchar* trash_dir;
  time_t mtime;
  gboolean empty;
};

GMutex trash_lock;
Trash* trash_table = nullptr;
guint trash_table_size = 0;
guint trash_timer_id = 0;

void set_invalid_resource(DravikVfsPath* path, GError** error) {
  gchar* uri = dravik_vfs_path_dup_uri(path);
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
              _("The URI \"%s\" does not refer to a valid resource in the trash"), uri);
  g_free(uri);
}

gboolean is_dot_component(const gchar* name) {
  return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

// Whether a file name holds "." or ".." components (which would let it
// point somewhere else than it says).
gboolean has_dot_components(const gchar* filename) {
  gchar** parts = g_strsplit(filename, "/", -1);
  gboolean found = FALSE;
  for (gchar** p = parts; *p != nullptr && !found; ++p) found = is_dot_component(*p);
  g_strfreev(parts);
  return found;
}

gboolean rescan_timeout(gpointer) {
  _dravik_vfs_io_trash_rescan();
  return TRUE;
}

gchar* files_dir(guint trash_id) {
  return g_build_filename(trash_table[trash_id].trash_dir, "files", nullptr);
}

gchar* info_file_name(guint trash_id, const gchar* file_id) {
  gchar* name = g_strconcat(file_id, ".trashinfo", nullptr);
  gchar* result = g_build_filename(trash_table[trash_id].trash_dir, "info", name, nullptr);
  g_free(name);
  return result;
}

// Removes the record of a first-level item; the item itself is not touched.
gboolean remove_record(guint trash_id, const gchar* file_id) {
  gchar* record = info_file_name(trash_id, file_id);
  gboolean ok = unlink(record) == 0 || errno == ENOENT;
  g_free(record);
  return ok;
}

// A value of a record. The key-file reader hands back a value it could not
// decode (a stray backslash) together with its error: such a value is no
// answer, or a restore would go to a place the record does not name.
gchar* record_string(GKeyFile* key_file, const gchar* key, GError** error) {
  GError* err = nullptr;
  gchar* value = g_key_file_get_string(key_file, "Trash Info", key, &err);
  if (err != nullptr) {
    g_free(value);
    g_propagate_error(error, err);
    return nullptr;
  }
  return value;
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
  int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return TRUE;
  gboolean ok = flush_to_disk(fd);
  close(fd);
  return ok;
}

enum class Direction { WITHIN, OUT_OF, BELOW_TRASHED, INTO };

Direction direction_of(DravikVfsPath* source_path, DravikVfsPath* target_path) {
  if (_dravik_vfs_path_in_trash(source_path) && _dravik_vfs_path_in_trash(target_path)) return Direction::WITHIN;
  if (_dravik_vfs_path_in_trash(source_path)) return Direction::OUT_OF;
  DravikVfsPath* parent = dravik_vfs_path_get_parent(target_path);
  if (parent != nullptr && !dravik_vfs_path_is_root(parent)) return Direction::BELOW_TRASHED;
  return Direction::INTO;
}

// Makes the record and the "files" folder for a file about to go into the
// trash, and gives the trash path it will have.
DravikVfsPath* prepare_entry(DravikVfsPath* source_path, guint* trash_id, gchar** file_id, GError** error) {
  if (!_dravik_vfs_io_trash_new_trashinfo_file(source_path, trash_id, file_id, error)) return nullptr;
  gchar* files = files_dir(*trash_id);
  if (mkdir(files, 0700) < 0 && errno != EEXIST) {
    int serrno = errno;
    gchar* display_name = g_filename_display_name(files);
    _dravik_vfs_set_g_error_from_errno_format(error, serrno, _("Failed to create directory \"%s\""), display_name);
    g_free(display_name);
    g_free(files);
    remove_record(*trash_id, *file_id);
    g_free(*file_id);
    return nullptr;
  }
  g_free(files);
  return _dravik_vfs_io_trash_path_new(*trash_id, *file_id, nullptr);
}

// A failed move or copy into the trash takes its record back. The "files"
// entry is never removed here: the id was free when the record was made,
// so whatever is there now was not made by this operation.
void drop_entry(guint trash_id, const gchar* file_id) {
  if (!remove_record(trash_id, file_id))
    g_warning("Failed to remove stale trash handle %s in %u", file_id, trash_id);
}

// Moves or copies a file into the trash with `put`, which makes the entry
// the record names; the trash path made is handed back in
// `target_path_return`.
template <typename PutFn>
gboolean put_into_trash(DravikVfsPath* source_path, DravikVfsPath** target_path_return, PutFn put, GError** error) {
  guint trash_id;
  gchar* file_id;
  DravikVfsPath* entry = prepare_entry(source_path, &trash_id, &file_id, error);
  if (entry == nullptr) return FALSE;
  if (!put(entry, error)) {
    drop_entry(trash_id, file_id);
    dravik_vfs_path_unref(entry);
    g_free(file_id);
    return FALSE;
  }
  g_free(file_id);
  _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
  if (target_path_return)
    *target_path_return = entry;
  else
    dravik_vfs_path_unref(entry);
  return TRUE;
}

}  // namespace

void _dravik_vfs_io_trash_init(void) {
  g_mutex_lock(&trash_lock);
  trash_table_size = 1;
  trash_table = g_new0(Trash, 1);
  trash_table[0].top_dir = g_strdup(velk_get_homedir());
  trash_table[0].trash_dir = g_build_filename(g_get_user_data_dir(), "Trash", nullptr);
  trash_table[0].mtime = 0;
  trash_table[0].empty = TRUE;
  g_mutex_unlock(&trash_lock);
}

void _dravik_vfs_io_trash_shutdown(void) {
  g_mutex_lock(&trash_lock);
  if (trash_timer_id != 0) g_source_remove(trash_timer_id);
  trash_timer_id = 0;
  for (guint n = 0; n < trash_table_size; ++n) {
    g_free(trash_table[n].top_dir);
    g_free(trash_table[n].trash_dir);
  }
  g_free(trash_table);
  trash_table = nullptr;
  trash_table_size = 0;
  g_mutex_unlock(&trash_lock);
}

gchar* _dravik_vfs_io_trash_get_top_dir(guint trash_id, GError** error) {
  g_mutex_lock(&trash_lock);
  gchar* result = trash_id < trash_table_size ? g_strdup(trash_table[trash_id].top_dir) : nullptr;
  g_mutex_unlock(&trash_lock);
  if (result == nullptr) _dravik_vfs_set_g_error_from_errno(error, ENOENT);
  return result;
}

gchar* _dravik_vfs_io_trash_get_trash_dir(guint trash_id, GError** error) {
  g_mutex_lock(&trash_lock);
  gchar* result = trash_id < trash_table_size ? g_strdup(trash_table[trash_id].trash_dir) : nullptr;
  g_mutex_unlock(&trash_lock);
  if (result == nullptr) _dravik_vfs_set_g_error_from_errno(error, ENOENT);
  return result;
}

DravikVfsPath* _dravik_vfs_io_trash_path_new(guint trash_id, const gchar* file_id, const gchar* relative_path) {
  gchar* name = g_strdup_printf("%u-%s", trash_id, file_id);
  DravikVfsPath* path = _dravik_vfs_path_child(_dravik_vfs_path_trash_root, name);
  g_free(name);
  if (relative_path != nullptr && *relative_path != '\0') {
    DravikVfsPath* below = _dravik_vfs_path_new_relative(path, relative_path);
    dravik_vfs_path_unref(path);
    path = below;
  }
  return path;
}

gboolean _dravik_vfs_io_trash_path_parse(DravikVfsPath* path, guint* trash_id_return, gchar** file_id_return,
                                         gchar** relative_path_return, GError** error) {
  if (!_dravik_vfs_path_in_trash(path) || dravik_vfs_path_is_root(path)) {
    set_invalid_resource(path, error);
    return FALSE;
  }

  // Walk up to the first-level item, collecting the names below it.
  GPtrArray* below = g_ptr_array_new();
  DravikVfsPath* item = path;
  while (dravik_vfs_path_get_parent(item) != nullptr && !dravik_vfs_path_is_root(dravik_vfs_path_get_parent(item))) {
    g_ptr_array_add(below, const_cast<gchar*>(dravik_vfs_path_get_name(item)));
    item = dravik_vfs_path_get_parent(item);
  }

  const gchar* name = dravik_vfs_path_get_name(item);
  const gchar* p = name;
  while (g_ascii_isdigit(*p)) ++p;
  gboolean valid = p > name && *p == '-' && p[1] != '\0' && !is_dot_component(p + 1) && p - name < 10;
  // "." and ".." below an item would resolve outside of it.
  for (guint n = 0; valid && n < below->len; ++n)
    valid = !is_dot_component(static_cast<const gchar*>(g_ptr_array_index(below, n)));
  if (!valid) {
    g_ptr_array_free(below, TRUE);
    set_invalid_resource(path, error);
    return FALSE;
  }

  if (trash_id_return) *trash_id_return = (guint)g_ascii_strtoull(name, nullptr, 10);
  if (file_id_return) *file_id_return = g_strdup(p + 1);
  if (relative_path_return) {
    if (below->len == 0) {
      *relative_path_return = nullptr;
    } else {
      GString* relative = g_string_new(nullptr);
      for (guint n = below->len; n > 0; --n) {
        if (relative->len > 0) g_string_append_c(relative, '/');
        g_string_append(relative, static_cast<const gchar*>(g_ptr_array_index(below, n - 1)));
      }
      *relative_path_return = g_string_free(relative, FALSE);
    }
  }
  g_ptr_array_free(below, TRUE);
  return TRUE;
}

gchar* _dravik_vfs_io_trash_path_resolve(DravikVfsPath* path, GError** error) {
  guint trash_id;
  gchar* file_id;
  gchar* relative_path;
  if (!_dravik_vfs_io_trash_path_parse(path, &trash_id, &file_id, &relative_path, error)) return nullptr;
  gchar* trash_dir = _dravik_vfs_io_trash_get_trash_dir(trash_id, error);
  gchar* result = nullptr;
  if (trash_dir != nullptr) result = g_build_filename(trash_dir, "files", file_id, relative_path, nullptr);
  g_free(trash_dir);
  g_free(file_id);
  g_free(relative_path);
  return result;
}

gboolean _dravik_vfs_io_trash_new_trashinfo_file(DravikVfsPath* path, guint* trash_id_return,
                                                 gchar** file_id_return, GError** error) {
  gchar* trash_dir = _dravik_vfs_io_trash_get_trash_dir(0, error);
  if (trash_dir == nullptr) return FALSE;
  gchar* info_dir = g_build_filename(trash_dir, "info", nullptr);
  gchar* files = g_build_filename(trash_dir, "files", nullptr);
  const gchar* name = dravik_vfs_path_get_name(path);
  gboolean ok = FALSE;

  gchar* candidate = g_strdup_printf("%s/%s.trashinfo", info_dir, name);
  for (guint n = 1;; ) {
    int fd = open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == ENOENT) {
      if (!velk_mkdirhier(info_dir, 0700, error)) break;
      fd = open(candidate, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0 && errno == EEXIST) {
      g_free(candidate);
      candidate = g_strdup_printf("%s/%s$%u.trashinfo", info_dir, name, n++);
      continue;
    }
    gchar* display_name = g_filename_display_name(candidate);
    if (fd < 0) {
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Failed to open \"%s\" for writing"), display_name);
      g_free(display_name);
      break;
    }

    gchar* base = g_path_get_basename(candidate);
    base[strlen(base) - strlen(".trashinfo")] = '\0';

    // The id must be free in "files" too: an entry there without a record
    // (left by another program) must never be replaced or removed.
    gchar* entry = g_build_filename(files, base, nullptr);
    struct stat st;
    gboolean taken = lstat(entry, &st) == 0;
    g_free(entry);
    if (taken) {
      close(fd);
      unlink(candidate);
      g_free(base);
      g_free(display_name);
      g_free(candidate);
      candidate = g_strdup_printf("%s/%s$%u.trashinfo", info_dir, name, n++);
      continue;
    }

    struct stat record_stat;
    time_t when = fstat(fd, &record_stat) == 0 ? record_stat.st_mtime : time(nullptr);
    struct tm tm;
    localtime_r(&when, &tm);
    gchar date[64];
    strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &tm);
    gchar* uri = dravik_vfs_path_dup_uri(path);
    // The URI without its leading "file://": the escaped absolute name.
    gchar* text = g_strdup_printf("[Trash Info]\nPath=%s\nDeletionDate=%s\n", uri + strlen("file://"), date);
    g_free(uri);
    size_t length = strlen(text);
    gboolean written = write(fd, text, length) == (ssize_t)length;
    g_free(text);
    // The record reaches the disk, and its name the folder, before the
    // file moves into the trash: after a crash no trashed file is left
    // without the record of where it came from.
    if (written && !flush_to_disk(fd)) written = FALSE;
    if (close(fd) < 0) written = FALSE;
    if (written && !flush_folder_to_disk(info_dir)) written = FALSE;
    if (!written) {
      unlink(candidate);
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Failed to open \"%s\" for writing"), display_name);
      g_free(display_name);
      g_free(base);
      break;
    }
    g_free(display_name);
    if (trash_id_return) *trash_id_return = 0;
    if (file_id_return)
      *file_id_return = base;
    else
      g_free(base);
    ok = TRUE;
    break;
  }
  g_free(candidate);
  g_free(files);
  g_free(info_dir);
  g_free(trash_dir);
  return ok;
}

gboolean _dravik_vfs_io_trash_get_trash_info(DravikVfsPath* path, gchar** original_path_return,
                                             gchar** deletion_date_return, GError** error) {
  guint trash_id;
  gchar* file_id;
  gchar* relative_path;
  if (!_dravik_vfs_io_trash_path_parse(path, &trash_id, &file_id, &relative_path, error)) return FALSE;

  gboolean ok = FALSE;
  gchar* top_dir = _dravik_vfs_io_trash_get_top_dir(trash_id, error);
  gchar* record = nullptr;
  GKeyFile* key_file = g_key_file_new();
  if (top_dir != nullptr) {
    g_mutex_lock(&trash_lock);
    record = info_file_name(trash_id, file_id);
    g_mutex_unlock(&trash_lock);
    ok = g_key_file_load_from_file(key_file, record, G_KEY_FILE_NONE, error);
  }
  if (ok && original_path_return != nullptr) {
    ok = FALSE;
    gchar* value = record_string(key_file, "Path", error);
    gchar* original = value ? _dravik_vfs_unescape_uri_string(value, -1, "/", FALSE, error) : nullptr;
    if (original != nullptr && (*original == '\0' || has_dot_components(original))) {
      // Such a record could send a restore anywhere; refuse it.
      gchar* display_name = g_filename_display_name(original);
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                  _("The trash record of \"%s\" names an invalid original location \"%s\""), file_id,
                  display_name);
      g_free(display_name);
      g_clear_pointer(&original, g_free);
    }
    if (original != nullptr) {
      gchar* absolute =
          g_path_is_absolute(original) ? g_strdup(original) : g_build_filename(top_dir, original, nullptr);
      if (relative_path != nullptr) {
        gchar* joined = g_build_filename(absolute, relative_path, nullptr);
        g_free(absolute);
        absolute = joined;
      }
      *original_path_return = absolute;
      ok = TRUE;
    }
    g_free(original);
    g_free(value);
  }
  if (ok && deletion_date_return != nullptr) {
    *deletion_date_return = record_string(key_file, "DeletionDate", error);
    if (*deletion_date_return == nullptr) {
      ok = FALSE;
      if (original_path_return) g_clear_pointer(original_path_return, g_free);
    }
  }
  g_key_file_free(key_file);
  g_free(record);
  g_free(top_dir);
  g_free(file_id);
  g_free(relative_path);
  return ok;
}

DravikVfsInfo* _dravik_vfs_io_trash_get_info(DravikVfsPath* path, GError** error, gboolean fast) {
  if (dravik_vfs_path_is_root(path)) {
    _dravik_vfs_io_trash_ensure_polling();
    g_mutex_lock(&trash_lock);
    time_t mtime = 0;
    gboolean empty = TRUE;
    for (guint n = 0; n < trash_table_size; ++n) {
      mtime = MAX(mtime, trash_table[n].mtime);
      empty = empty && trash_table[n].empty;
    }
    g_mutex_unlock(&trash_lock);

    // The record is made by the local back end (which owns the way records
    // are allocated) from the home folder, then rewritten field by field.
    DravikVfsPath* home = dravik_vfs_path_get_for_home();
    DravikVfsInfo* info = _dravik_vfs_io_local_get_info(home, velk_get_homedir(), error, TRUE);
    dravik_vfs_path_unref(home);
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
    DravikVfsMimeDatabase* database = dravik_vfs_mime_database_get_default();
    DravikVfsMimeInfo* directory = dravik_vfs_mime_database_get_info(database, "inode/directory");
    g_object_unref(database);
    if (info->mime_info) dravik_vfs_mime_info_unref(info->mime_info);
    info->mime_info = directory;
    g_free(info->custom_icon);
    info->custom_icon = g_strdup(empty ? "gnome-fs-trash-empty" : "gnome-fs-trash-full");
    return info;
  }

  gchar* filename = _dravik_vfs_io_trash_path_resolve(path, error);
  if (filename == nullptr) return nullptr;
  DravikVfsInfo* info = _dravik_vfs_io_local_get_info(path, filename, error, fast);
  g_free(filename);
  if (info == nullptr) return nullptr;

  DravikVfsPath* parent = dravik_vfs_path_get_parent(path);
  if (parent != nullptr && dravik_vfs_path_is_root(parent) &&
      strcmp(info->display_name, dravik_vfs_path_get_name(path)) == 0) {
    gchar* original = nullptr;
    if (_dravik_vfs_io_trash_get_trash_info(path, &original, nullptr, nullptr)) {
      gchar* base = g_path_get_basename(original);
      if (info->display_name != dravik_vfs_path_get_name(info->path)) g_free(info->display_name);
      info->display_name = g_filename_display_name(base);
      g_free(base);
      g_free(original);
    }
  }
  return info;
}

gchar* _dravik_vfs_io_trash_get_metadata(DravikVfsPath* path, gint metadata, GError** error) {
  gchar* result = nullptr;
  switch (metadata) {
    case 0: {
      gchar* filename = _dravik_vfs_io_trash_path_resolve(path, error);
      if (filename != nullptr) result = g_file_read_link(filename, error);
      g_free(filename);
      return result;
    }
    case 64:
      _dravik_vfs_io_trash_get_trash_info(path, &result, nullptr, error);
      return result;
    case 65: {
      gchar* original = nullptr;
      if (_dravik_vfs_io_trash_get_trash_info(path, &original, &result, error)) g_free(original);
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
    gchar* filename = _dravik_vfs_io_trash_path_resolve(path, error);
    if (filename == nullptr) return nullptr;
    GList* list = _dravik_vfs_io_local_list_paths(path, filename, follow_links, folders_return, error);
    g_free(filename);
    return list;
  }

  _dravik_vfs_io_trash_rescan();
  GList* list = nullptr;
  g_mutex_lock(&trash_lock);
  for (guint trash_id = 0; trash_id < trash_table_size; ++trash_id) {
    gchar* files = files_dir(trash_id);
    DIR* dir = opendir(files);
    if (dir != nullptr) {
      struct dirent* entry;
      while ((entry = readdir(dir)) != nullptr) {
        if (is_dot_component(entry->d_name)) continue;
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
    g_free(files);
  }
  g_mutex_unlock(&trash_lock);
  return list;
}

GList* _dravik_vfs_io_trash_list_infos(DravikVfsPath* path, GError** error) {
  GError* err = nullptr;
  GList* paths = _dravik_vfs_io_trash_listdir(path, TRUE, nullptr, &err);
  if (err != nullptr) {
    g_propagate_error(error, err);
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
  gchar* file_id;
  gchar* relative_path;
  if (!_dravik_vfs_io_trash_path_parse(path, &trash_id, &file_id, &relative_path, error)) return FALSE;
  gchar* trash_dir = _dravik_vfs_io_trash_get_trash_dir(trash_id, error);
  if (trash_dir == nullptr) {
    g_free(file_id);
    g_free(relative_path);
    return FALSE;
  }
  gchar* filename = g_build_filename(trash_dir, "files", file_id, relative_path, nullptr);
  gboolean ok = remove(filename) == 0 || errno == ENOENT;
  if (!ok) _dravik_vfs_set_g_error_from_errno(error, errno);
  g_free(filename);
  g_free(trash_dir);

  if (ok && relative_path == nullptr) {
    g_mutex_lock(&trash_lock);
    remove_record(trash_id, file_id);
    g_mutex_unlock(&trash_lock);
    _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
  }
  g_free(file_id);
  g_free(relative_path);
  return ok;
}

void _dravik_vfs_io_trash_rescan(void) {
  gboolean changed = FALSE;
  g_mutex_lock(&trash_lock);
  if (trash_table == nullptr) {
    g_mutex_unlock(&trash_lock);
    return;
  }
  if (trash_timer_id == 0) trash_timer_id = g_timeout_add(5000, rescan_timeout, nullptr);
  for (guint n = 0; n < trash_table_size; ++n) {
    gchar* files = files_dir(n);
    struct stat st;
    time_t mtime = lstat(files, &st) == 0 ? st.st_mtime : 0;
    if (mtime != trash_table[n].mtime) {
      trash_table[n].mtime = mtime;
      trash_table[n].empty = _dravik_vfs_io_local_folder_is_empty(files);
      changed = TRUE;
    }
    g_free(files);
  }
  g_mutex_unlock(&trash_lock);
  if (changed) _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_CHANGED, _dravik_vfs_path_trash_root);
}

void _dravik_vfs_io_trash_ensure_polling(void) {
  g_mutex_lock(&trash_lock);
  gboolean polling = trash_timer_id != 0;
  g_mutex_unlock(&trash_lock);
  if (!polling) _dravik_vfs_io_trash_rescan();
}

void _dravik_vfs_io_trash_rescan_mounts(void) {}

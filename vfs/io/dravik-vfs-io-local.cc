// Local file information and folder listing.
//
// Listings run in job threads while the rest of the program (and the
// children it spawns) depends on the working directory, so a listing never
// changes it: entries are read and examined through the folder's descriptor
// (fdopendir, fstatat, faccessat), which also saves the path walk for every
// entry.
#include "vfs/io/dravik-vfs-io-local-private.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/velk-rc.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/mime/dravik-vfs-mime-database-private.h"
#include "vfs/mime/dravik-vfs-mime-resources-private.h"
#include "vfs/paths/dravik-vfs-path-private.h"
#include "widgets/ruk-utils.h"

namespace {

constexpr gsize kPathBufferSize = 4097;
const char kIndexFileName[] = "this-directory-raw-index";

// Stat of a fast-mode entry made from its directory-entry type alone.
void fake_stat(guint type_hint, struct stat* st) {
  memset(st, 0, sizeof *st);
  st->st_nlink = 1;
  mode_t type;
  switch (type_hint) {
    case DT_REG: type = S_IFREG; break;
    case DT_LNK: type = S_IFLNK; break;
    case DT_BLK: type = S_IFBLK; break;
    case DT_CHR: type = S_IFCHR; break;
    case DT_FIFO: type = S_IFIFO; break;
    case DT_SOCK: type = S_IFSOCK; break;
    default: type = S_IFDIR; break;
  }
  st->st_mode = type | 0777;
}

bool is_plain_ascii(const gchar* name) {
  for (const guchar* p = reinterpret_cast<const guchar*>(name); *p != 0; ++p)
    if (*p < 0x20 || *p > 0x7F) return false;
  return true;
}

void fill_from_stat(DravikVfsInfo* info, const struct stat& st) {
  info->uid = st.st_uid;
  info->gid = st.st_gid;
  info->size = guint64(st.st_size);
  info->atime = gint64(st.st_atime);
  info->mtime = gint64(st.st_mtime);
  info->ctime = gint64(st.st_ctime);
  info->device = guint64(st.st_dev);
}

DravikVfsMimeInfo* named_type(DravikVfsMimeDatabase* database, const gchar* name) {
  return dravik_vfs_mime_database_get_info(database, name);
}

bool is_executable_type(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info) {
  if (info == dravik_vfs_mime_application_x_executable || info == dravik_vfs_mime_application_x_shellscript)
    return true;
  GList* infos = dravik_vfs_mime_database_get_infos_for_info(database, info);
  bool found = false;
  for (GList* l = infos; l != nullptr && !found; l = l->next)
    found = l->data == dravik_vfs_mime_application_x_executable || l->data == dravik_vfs_mime_application_x_shellscript;
  dravik_vfs_mime_info_list_free(infos);
  return found;
}

// Launchers in an applications folder of the data directories are the
// installed programs; anywhere else only an executable file may run.
bool in_applications_folder(const gchar* absolute) {
  kal::GStrv dirs(_dravik_vfs_mime_data_dirs());
  bool found = false;
  for (gchar** dir = dirs.get(); dir != nullptr && *dir != nullptr && !found; ++dir) {
    std::string prefix(*dir);
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    prefix += "/applications/";
    found = g_str_has_prefix(absolute, prefix.c_str());
  }
  return found;
}

// Icon file names lose a known image extension; a dotted icon name such as
// "org.example.App" is a name, not a file, and stays whole.
gchar* icon_from_entry(const gchar* value) {
  gchar* icon = g_strdup(value);
  if (g_path_is_absolute(icon)) return icon;
  gchar* dot = strrchr(icon, '.');
  if (dot != nullptr) {
    static const char* const kImageExtensions[] = {".png", ".xpm", ".svg", ".svgz"};
    for (const char* extension : kImageExtensions) {
      if (g_ascii_strcasecmp(dot, extension) == 0) {
        *dot = '\0';
        break;
      }
    }
  }
  return icon;
}

void read_desktop_entry(DravikVfsInfo* info, DravikVfsMimeDatabase* database, int dirfd, const gchar* relative,
                        const gchar* absolute) {
  VelkRc* rc = velk_rc_simple_open(absolute, TRUE);
  if (rc == nullptr) return;
  velk_rc_set_group(rc, "Desktop Entry");

  const gchar* icon = velk_rc_read_entry_untranslated(rc, "Icon", nullptr);
  if (icon != nullptr && *icon != '\0') {
    g_free(info->custom_icon);
    info->custom_icon = icon_from_entry(icon);
  }

  const gchar* type = velk_rc_read_entry_untranslated(rc, "Type", "Application");
  bool launcher = (strcmp(type, "Application") == 0 && velk_rc_read_entry(rc, "Exec", nullptr) != nullptr) ||
                  (strcmp(type, "Link") == 0 && velk_rc_read_entry(rc, "URL", nullptr) != nullptr);
  if (launcher) {
    bool may_run = ((info->mode & 0111) != 0 && faccessat(dirfd, relative, X_OK, 0) == 0) ||
                   in_applications_folder(absolute);
    if (may_run) info->flags |= DRAVIK_VFS_FILE_FLAGS_EXECUTABLE;
  }

  const gchar* name = velk_rc_read_entry(rc, "Name", nullptr);
  if (name != nullptr && *name != '\0' && g_utf8_validate(name, -1, nullptr) && strchr(name, '/') == nullptr) {
    bool disguised = false;
    if ((info->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE) != 0) {
      DravikVfsMimeInfo* by_name = dravik_vfs_mime_database_get_info_for_name(database, name);
      disguised = by_name != dravik_vfs_mime_application_octet_stream && by_name != info->mime_info;
      dravik_vfs_mime_info_unref(by_name);
    }
    if (disguised) {
      // A launcher named like a document ("photo.jpg") is the classic way
      // to get a program run by a double click.
      dravik_vfs_mime_info_unref(info->mime_info);
      info->mime_info = named_type(database, "x-dravik/suspected-malware");
      info->flags &= ~guint32(DRAVIK_VFS_FILE_FLAGS_EXECUTABLE);
      g_free(info->custom_icon);
      info->custom_icon = nullptr;
    } else {
      if (info->display_name != dravik_vfs_path_get_name(info->path)) g_free(info->display_name);
      // The name of a launcher may be megabytes long; every view, menu and
      // dialog that shows it would measure all of it on the main thread.
      info->display_name = ruk_str_ellipsize(name, RUK_NAME_MAX_CHARS);
      if (info->display_name == nullptr) info->display_name = g_strdup(name);
    }
  }
  velk_rc_close(rc);
}

}  // namespace

DravikVfsInfo* _dravik_vfs_io_local_get_info_at(DravikVfsPath* path, int dirfd, const gchar* relative,
                                                const gchar* absolute, GError** error, gboolean fast) {
  struct stat lst;
  guint type_hint = _dravik_vfs_path_get_type_hint(path);
  bool synthetic = fast && type_hint != 0;
  if (synthetic) {
    fake_stat(type_hint, &lst);
  } else if (fstatat(dirfd, relative, &lst, AT_SYMLINK_NOFOLLOW) != 0) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    return nullptr;
  }

  auto* info = g_new0(DravikVfsInfo, 1);
  info->ref_count = 1;
  info->path = dravik_vfs_path_ref(path);

  const gchar* name = dravik_vfs_path_get_name(path);
  info->display_name = is_plain_ascii(name) ? const_cast<gchar*>(name) : g_filename_display_name(name);

  gsize name_length = strlen(name);
  guint32 flags = 0;
  if (name_length >= 2 && (name[0] == '.' || name[name_length - 1] == '~')) flags |= DRAVIK_VFS_FILE_FLAGS_HIDDEN;

  mode_t file_mode = lst.st_mode;
  if (!fast && S_ISLNK(lst.st_mode)) {
    flags |= DRAVIK_VFS_FILE_FLAGS_SYMLINK;
    struct stat st;
    if (fstatat(dirfd, relative, &st, 0) == 0) {
      file_mode = st.st_mode;
      fill_from_stat(info, st);
    } else {
      // Dangling: the link itself, with its own permission bits.
      fill_from_stat(info, lst);
    }
    info->mode = file_mode & 07777;
  } else {
    fill_from_stat(info, lst);
    info->mode = S_ISLNK(file_mode) ? 0 : (file_mode & 07777);
  }
  info->type = (file_mode & S_IFMT) >> 12;

  if ((info->mode & 0444) != 0 && (fast || faccessat(dirfd, relative, R_OK, 0) == 0))
    flags |= DRAVIK_VFS_FILE_FLAGS_READABLE;
  if ((info->mode & 0222) != 0 && (fast || faccessat(dirfd, relative, W_OK, 0) == 0))
    flags |= DRAVIK_VFS_FILE_FLAGS_WRITABLE;
  if (fast) flags |= DRAVIK_VFS_INFO_FLAG_FAST;
  info->flags = flags;

  DravikVfsMimeDatabase* database = _dravik_vfs_mime_layer_database();
  switch (file_mode & S_IFMT) {
    case S_IFIFO: info->mime_info = named_type(database, "inode/fifo"); break;
    case S_IFCHR: info->mime_info = named_type(database, "inode/chardevice"); break;
    case S_IFDIR:
      info->mime_info = dravik_vfs_mime_inode_directory != nullptr
                            ? dravik_vfs_mime_info_ref(dravik_vfs_mime_inode_directory)
                            : named_type(database, "inode/directory");
      if (strcmp(absolute, "/") == 0) {
        info->custom_icon = g_strdup("gnome-dev-harddisk");
        if (info->display_name != name) g_free(info->display_name);
        info->display_name = g_strdup(_("File System"));
      }
      break;
    case S_IFBLK: info->mime_info = named_type(database, "inode/blockdevice"); break;
    case S_IFLNK: info->mime_info = named_type(database, "inode/symlink"); break;
    case S_IFSOCK: info->mime_info = named_type(database, "inode/socket"); break;
    case S_IFREG: {
      info->mime_info = dravik_vfs_mime_database_get_info_for_file_po(database, absolute, info->display_name, fast);
      // No execute bit: X_OK would fail anyway, so the call is saved.
      if ((info->mode & 0444) != 0 && (info->mode & 0111) != 0 && (fast || faccessat(dirfd, relative, X_OK, 0) == 0) &&
          is_executable_type(database, info->mime_info))
        info->flags |= DRAVIK_VFS_FILE_FLAGS_EXECUTABLE;
      if (!fast && info->mime_info == dravik_vfs_mime_application_x_desktop && strcmp(name, ".directory") != 0)
        read_desktop_entry(info, database, dirfd, relative, absolute);
      break;
    }
    default:
      if (info->type == DRAVIK_VFS_FILE_TYPE_DOOR)
        info->mime_info = named_type(database, "inode/door");
      else if (info->type == DRAVIK_VFS_FILE_TYPE_PORT)
        info->mime_info = named_type(database, "inode/port");
      break;
  }
  return info;
}

DravikVfsInfo* _dravik_vfs_io_local_get_info(DravikVfsPath* path, const gchar* filename, GError** error,
                                             gboolean fast) {
  return _dravik_vfs_io_local_get_info_at(path, AT_FDCWD, filename, filename, error, fast);
}

gboolean _dravik_vfs_io_local_get_free_space(DravikVfsPath* path, guint64* free_space_return) {
  gchar buffer[kPathBufferSize];
  if (dravik_vfs_path_to_string(path, buffer, sizeof buffer, nullptr) < 0) return FALSE;
  struct statfs st;
  if (statfs(buffer, &st) != 0) return FALSE;
  if (free_space_return != nullptr) *free_space_return = guint64(st.f_bavail) * guint64(st.f_bsize);
  return TRUE;
}

gchar* _dravik_vfs_io_local_get_metadata(DravikVfsPath* path, gint metadata, GError** error) {
  if (metadata != DRAVIK_VFS_METADATA_LINK_TARGET) {
    _dravik_vfs_set_g_error_not_supported(error);
    return nullptr;
  }
  kal::GChars filename(dravik_vfs_path_dup_string(path));
  return g_file_read_link(filename.get(), error);
}

namespace {

// A line of the index names one entry of the folder; anything that is not
// a plain name (empty, ".", "..", a slash inside, a NUL) is ignored, so a
// prepared index can never point outside its folder.
bool is_entry_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos && name.size() <= NAME_MAX;
}

// The index file, or FALSE when the folder has none.
bool read_index(DravikVfsPath* folder_path, const gchar* absolute_folder_path, GList** result) {
  std::string filename(absolute_folder_path);
  while (!filename.empty() && filename.back() == '/') filename.pop_back();
  filename += '/';
  filename += kIndexFileName;
  // Anyone may put an entry of that name into a shared folder such as /tmp:
  // only a regular file is an index, and it is opened without waiting, so a
  // FIFO or device under that name can never stall every listing of the
  // folder.
  int fd = open(filename.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  FILE* fp = fdopen(fd, "rb");
  if (fp == nullptr) {
    close(fd);
    return false;
  }

  GList* list = nullptr;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, fp)) >= 0) {
    std::string name(line, gsize(length));
    if (!name.empty() && name.back() == '\n') name.pop_back();
    guint hint = DT_REG;
    if (!name.empty() && name.back() == '/') {
      name.pop_back();
      hint = DT_DIR;
    }
    if (!is_entry_name(name)) continue;
    DravikVfsPath* child = _dravik_vfs_path_child(folder_path, name.c_str());
    _dravik_vfs_path_set_type_hint(child, hint);
    list = g_list_prepend(list, child);
  }
  free(line);
  fclose(fp);
  *result = list;
  return true;
}

// Opens the folder for reading after the checks of a listing. Returns the
// stream or NULL with the error set.
DIR* open_folder(const gchar* absolute_folder_path, gboolean follow_links, GError** error) {
  int fd = open(absolute_folder_path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    return nullptr;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    close(fd);
    return nullptr;
  }
  if (!follow_links) {
    struct stat lst;
    if (lstat(absolute_folder_path, &lst) != 0) {
      _dravik_vfs_set_g_error_from_current_errno(error);
      close(fd);
      return nullptr;
    }
    if (lst.st_dev != st.st_dev || lst.st_ino != st.st_ino) {
      _dravik_vfs_set_g_error_from_errno(error, ENOTDIR);
      close(fd);
      return nullptr;
    }
  }
  if ((st.st_mode & 0111) != 0111 && faccessat(fd, ".", X_OK, 0) != 0) {
    _dravik_vfs_set_g_error_from_errno(error, EACCES);
    close(fd);
    return nullptr;
  }
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    close(fd);
  }
  return dir;
}

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

GList* read_folder(DIR* dir, DravikVfsPath* folder_path, gboolean follow_links, GList** folders_return) {
  GList* list = nullptr;
  int fd = dirfd(dir);
  while (struct dirent* entry = readdir(dir)) {
    if (is_dot_or_dotdot(entry->d_name)) continue;
    DravikVfsPath* child = _dravik_vfs_path_child(folder_path, entry->d_name);
    if (entry->d_type != DT_UNKNOWN) _dravik_vfs_path_set_type_hint(child, entry->d_type);
    list = g_list_prepend(list, child);
    if (folders_return != nullptr) {
      struct stat st;
      if (fstatat(fd, entry->d_name, &st, follow_links ? 0 : AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        *folders_return = g_list_prepend(*folders_return, child);
    }
  }
  return list;
}

}  // namespace

GList* _dravik_vfs_io_local_list_paths(DravikVfsPath* folder_path, const gchar* absolute_folder_path,
                                       gboolean follow_links, GList** folders_return, GError** error) {
  GList* list = nullptr;
  // Scans of jobs (which ask for the folders) always read the real folder.
  // So does every listing inside the trash: the jobs that copy, move or
  // count trashed items list them without asking for the folders, and an
  // index file trashed with its folder must not decide what they take.
  if (folders_return == nullptr && dravik_vfs_path_get_scheme(folder_path) != DRAVIK_VFS_PATH_SCHEME_TRASH &&
      read_index(folder_path, absolute_folder_path, &list))
    return list;

  DIR* dir = open_folder(absolute_folder_path, follow_links, error);
  if (dir == nullptr) return nullptr;
  list = read_folder(dir, folder_path, follow_links, folders_return);
  closedir(dir);
  return list;
}

namespace {

constexpr gsize kEntriesPerThread = 2048;
constexpr gsize kMaxThreads = 8;
constexpr gsize kChunk = 64;

struct ListingWork {
  DravikVfsPath* folder_path;
  int fd;
  dev_t device;
  ino_t inode;
  const gchar* folder_name;
  gsize folder_name_length;
  gboolean fast;
  const std::vector<DravikVfsPath*>& entries;
  std::vector<DravikVfsInfo*>& infos;
  GThread* main_thread;
  gint next = 0;
};

// Helper threads read through a descriptor of their own: one shared by all
// makes every system call fight over its reference count. It must be the
// very folder of the listing, else the shared one is used.
int own_descriptor(const ListingWork* work) {
  int fd = open(work->folder_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (fstat(fd, &st) != 0 || st.st_dev != work->device || st.st_ino != work->inode)) {
    close(fd);
    fd = -1;
  }
  return fd;
}

gpointer list_worker(gpointer data) {
  auto* work = static_cast<ListingWork*>(data);
  int own_fd = g_thread_self() != work->main_thread ? own_descriptor(work) : -1;
  int fd = own_fd >= 0 ? own_fd : work->fd;
  // The absolute name of each entry is only needed for sniffing contents
  // and reading desktop entries; it is built in place behind the folder's.
  std::string entry_name(work->folder_name, work->folder_name_length);
  if (entry_name.empty() || entry_name.back() != '/') entry_name += '/';
  const gsize prefix = entry_name.size();
  const gsize total = work->entries.size();
  for (;;) {
    gsize start = gsize(g_atomic_int_add(&work->next, gint(kChunk)));
    if (start >= total) break;
    gsize end = MIN(start + kChunk, total);
    for (gsize n = start; n < end; ++n) {
      DravikVfsPath* path = work->entries[n];
      const gchar* name = dravik_vfs_path_get_name(path);
      entry_name.resize(prefix);
      entry_name += name;
      work->infos[n] = _dravik_vfs_io_local_get_info_at(path, fd, name, entry_name.c_str(), nullptr, work->fast);
    }
  }
  if (own_fd >= 0) close(own_fd);
  return nullptr;
}

}  // namespace

GList* _dravik_vfs_io_local_listdir(DravikVfsPath* folder_path, GError** error, gboolean fast) {
  gchar absolute[kPathBufferSize];
  gssize length = dravik_vfs_path_to_string(folder_path, absolute, sizeof absolute, error);
  if (length < 0) return nullptr;

  GList* paths = nullptr;
  DIR* dir = nullptr;
  if (!read_index(folder_path, absolute, &paths)) {
    dir = open_folder(absolute, TRUE, error);
    if (dir == nullptr) return nullptr;
    paths = read_folder(dir, folder_path, TRUE, nullptr);
  }
  if (paths == nullptr) {
    if (dir != nullptr) closedir(dir);
    return nullptr;
  }

  int fd = dir != nullptr ? dirfd(dir) : open(absolute, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(dravik_vfs_path_unref));
    return nullptr;
  }

  std::vector<DravikVfsPath*> entries;
  for (GList* l = paths; l != nullptr; l = l->next) entries.push_back(static_cast<DravikVfsPath*>(l->data));
  g_list_free(paths);
  std::vector<DravikVfsInfo*> infos(entries.size(), nullptr);

  struct stat st;
  if (fstat(fd, &st) != 0) memset(&st, 0, sizeof st);
  ListingWork work{folder_path, fd, st.st_dev, st.st_ino, absolute, gsize(length - 1), fast, entries, infos,
                   g_thread_self()};
  // Opening a large folder is the hot path: its entries are examined by a
  // few threads at once (each call is independent; the MIME database has
  // its own lock).
  // Fast mode makes no system call per entry, so it has nothing to overlap.
  guint n_threads =
      fast || entries.size() < kEntriesPerThread ? 1 : guint(MIN(entries.size() / kEntriesPerThread, kMaxThreads));
  n_threads = MIN(n_threads, MAX(g_get_num_processors(), 1u));
  std::vector<GThread*> threads;
  for (guint n = 1; n < n_threads; ++n) threads.push_back(g_thread_new("dravik-vfs-list", list_worker, &work));
  list_worker(&work);
  for (GThread* thread : threads) g_thread_join(thread);

  // Entries removed since the folder was read are left out.
  GList* result = nullptr;
  for (gsize n = entries.size(); n > 0; --n) {
    dravik_vfs_path_unref(entries[n - 1]);
    if (infos[n - 1] != nullptr) result = g_list_prepend(result, infos[n - 1]);
  }

  if (dir != nullptr)
    closedir(dir);
  else
    close(fd);
  return result;
}

gboolean _dravik_vfs_io_local_folder_is_empty(const gchar* absolute_folder_path) {
  DIR* dir = opendir(absolute_folder_path);
  if (dir == nullptr) return TRUE;
  gboolean empty = TRUE;
  while (struct dirent* entry = readdir(dir)) {
    if (!is_dot_or_dotdot(entry->d_name)) {
      empty = FALSE;
      break;
    }
  }
  closedir(dir);
  return empty;
}

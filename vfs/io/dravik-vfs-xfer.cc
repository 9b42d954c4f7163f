#include "vfs/io/dravik-vfs-xfer-private.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/random.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/paths/dravik-vfs-path-private.h"

namespace {

constexpr gsize kNameSize = 4097;

// Largest step of one data copy; also the granularity of progress and
// cancellation for big files.
constexpr size_t kCopyChunk = 8 * 1024 * 1024;

// Files up to this size are copied before anybody looks whether their
// name is free: the copy costs less than the look.
constexpr off_t kLookFirstSize = 64 * 1024;

// The local file name of a path (a trash path names its file inside the
// trash) in a buffer of kNameSize bytes; a longer name fails as
// dravik_vfs_path_to_string does.
gboolean local_name_in_buffer(DravikVfsPath* path, gchar* buffer, GError** error) {
  kal::GChars name(dravik_vfs_path_dup_local_name(path, error));
  if (!name) return FALSE;
  if (strlen(name.get()) >= kNameSize) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG, g_strerror(ENAMETOOLONG));
    return FALSE;
  }
  strcpy(buffer, name.get());
  return TRUE;
}

// "<text about "file"> (<system text>)", the code from errno.
void set_error_with_file(GError** error, int serrno, const gchar* format, const gchar* filename) {
  kal::GChars display_name(g_filename_display_name(filename));
  kal::GChars message(g_strdup_printf(format, display_name.get()));
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(serrno), "%s (%s)", message.get(), g_strerror(serrno));
}

// The source's own file information (a link is not followed).
gboolean lstat_source(const gchar* source, struct stat* st, GError** error) {
  if (lstat(source, st) == 0) return TRUE;
  set_error_with_file(error, errno, _("Failed to determine file info for \"%s\""), source);
  return FALSE;
}

gboolean write_with_progress(int fd, const char* data, size_t length, DravikVfsIOOpsProgressFunc progress,
                   gpointer user_data, gboolean* stopped, int* serrno) {
  while (length > 0) {
    ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        if (progress && !progress(0, user_data)) {
          *stopped = TRUE;
          return FALSE;
        }
        continue;
      }
      *serrno = errno;
      return FALSE;
    }
    data += n;
    length -= n;
    if (progress && !progress(n, user_data)) {
      *stopped = TRUE;
      return FALSE;
    }
  }
  return TRUE;
}

enum class DataResult { OK, READ_FAILED, WRITE_FAILED, STOPPED };

DataResult copy_data(int fd_in, int fd_out, const struct stat& source_stat, DravikVfsIOOpsProgressFunc progress,
                     gpointer user_data, int* serrno) {
  gboolean stopped = FALSE;
  guint64 copied = 0;

  // The kernel copies between the two descriptors without a trip through
  // user memory; a file system that cannot do that falls back to a buffer.
  // The source is never mapped, so a file that shrinks meanwhile only ends
  // the copy early.
  for (;;) {
    ssize_t n = copy_file_range(fd_in, nullptr, fd_out, nullptr, kCopyChunk, 0);
    if (n > 0) {
      copied += n;
      if (progress && !progress(n, user_data)) return DataResult::STOPPED;
      continue;
    }
    if (n == 0) {
      // The end. Files of pseudo file systems may claim to be empty to the
      // kernel copy, so a copy that got nothing reads the plain way to be
      // sure.
      if (copied > 0) return DataResult::OK;
      break;
    }
    if (errno == EINTR || errno == EAGAIN) {
      if (progress && !progress(0, user_data)) return DataResult::STOPPED;
      continue;
    }
    if (copied == 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
                        errno == EBADF || errno == ETXTBSY || errno == EPERM))
      break;
    // Tell a failing read from a failing write: the latter are the ones
    // that report full disks and quotas.
    *serrno = errno;
    if (errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EROFS) return DataResult::WRITE_FAILED;
    return DataResult::READ_FAILED;
  }

  size_t buffer_size = MAX(8 * (size_t)MAX(source_stat.st_blksize, 512), (size_t)256 * 1024);
  kal::GMem<char> buffer(static_cast<char*>(g_malloc(buffer_size)));
  for (;;) {
    ssize_t n = read(fd_in, buffer.get(), buffer_size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) {
        if (progress && !progress(0, user_data)) return DataResult::STOPPED;
        continue;
      }
      *serrno = errno;
      return DataResult::READ_FAILED;
    }
    if (!write_with_progress(fd_out, buffer.get(), n, progress, user_data, &stopped, serrno))
      return stopped ? DataResult::STOPPED : DataResult::WRITE_FAILED;
  }
  return DataResult::OK;
}

// SHOWN is the name messages give the target: the target itself, or the
// file a temporary copy is about to replace.
// OUT_FD, when not -1, is the target already made (and taken over here):
// it gets the copy's mode once the data is in. A TARGET of NULL asks for an
// unnamed file in the folder of SHOWN, handed back open in KEPT_FD when
// whole for the caller to give it its name; where the file system makes
// none, KEPT_FD is -2 and nothing is set in ERROR.
gboolean copy_regular(const gchar* source, const gchar* target, const gchar* shown, DravikVfsIOOpsProgressFunc progress,
                      gpointer user_data, GError** error, int out_fd = -1, int* kept_fd = nullptr) {
  kal::Fd made(out_fd);
  // Not blocking: a fifo that took the place of the file must not hang the
  // copy (it is refused below).
  kal::Fd fd_in(open(source, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd_in) {
    set_error_with_file(error, errno, _("Failed to open \"%s\" for reading"), source);
    return FALSE;
  }
  struct stat source_stat;
  if (fstat(fd_in.get(), &source_stat) < 0) {
    set_error_with_file(error, errno, _("Failed to determine file info for \"%s\""), source);
    return FALSE;
  }
  if (!S_ISREG(source_stat.st_mode)) {
    set_error_with_file(error, EINVAL, _("Failed to open \"%s\" for reading"), source);
    return FALSE;
  }

  // The copier must be able to read and write its copy when the source is
  // someone else's or lies on a read-only file system.
  static const uid_t real_uid = getuid();
  mode_t mode = source_stat.st_mode & 07777;
  struct statvfs fs;
  if ((mode & 0600) != 0600 &&
      (source_stat.st_uid != real_uid || (fstatvfs(fd_in.get(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0)))
    mode |= 0600;

  kal::Fd fd_out;
  if (made) {
    fd_out = std::move(made);
    fchmod(fd_out.get(), mode);
  } else if (target == nullptr) {
    // The name must be free before the data of a file worth a look is
    // copied; the linking at the end tells in any case (nothing is left
    // when it refuses), which is all a small file needs.
    struct stat target_stat;
    if (source_stat.st_size > kLookFirstSize && lstat(shown, &target_stat) == 0) {
      kal::GChars display_name(g_filename_display_name(shown));
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_EXIST, _("The file \"%s\" already exists"), display_name.get());
      return FALSE;
    }
    gchar folder[kNameSize];
    const gchar* slash = strrchr(shown, '/');
    size_t folder_length = slash == shown ? 1 : (size_t)(slash - shown);
    memcpy(folder, shown, folder_length);
    folder[folder_length] = '\0';
    fd_out.reset(open(folder, O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    if (!fd_out && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
      *kept_fd = -2;
      return FALSE;
    }
  } else {
    fd_out.reset(open(target, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  }
  if (!fd_out) {
    int serrno = errno;
    if (serrno == EISDIR || serrno == EMLINK) serrno = EEXIST;
    if (serrno == EEXIST) {
      kal::GChars display_name(g_filename_display_name(shown));
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_EXIST, _("The file \"%s\" already exists"), display_name.get());
    } else {
      set_error_with_file(error, serrno, _("Failed to open \"%s\" for writing"), shown);
    }
    return FALSE;
  }

  // Read-ahead advice only pays for files that need more than one step.
  if (source_stat.st_size > (off_t)(1024 * 1024)) posix_fadvise(fd_in.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

  int serrno = 0;
  DataResult result = copy_data(fd_in.get(), fd_out.get(), source_stat, progress, user_data, &serrno);
  if (result == DataResult::OK) {
    // Stamp the copy with the source's times (whole seconds) only once
    // all of its data is there.
    struct timespec times[2];
    times[0].tv_sec = source_stat.st_atim.tv_sec;
    times[0].tv_nsec = 0;
    times[1].tv_sec = source_stat.st_mtim.tv_sec;
    times[1].tv_nsec = 0;
    futimens(fd_out.get(), times);
  }
  if (target == nullptr && result == DataResult::OK) {
    *kept_fd = fd_out.release();
    return TRUE;
  }
  // A failed close can be the first report of data that never reached the
  // disk (network file systems, quotas): it fails the copy like a write.
  if (!fd_out.close() && result == DataResult::OK) {
    serrno = errno;
    result = DataResult::WRITE_FAILED;
  }
  fd_in.reset();

  if (result == DataResult::OK) return TRUE;

  // Never leave a partial copy behind that looks like a whole one (an
  // unnamed one went with its descriptor).
  if (target != nullptr && unlink(target) < 0 && errno != ENOENT) {
    set_error_with_file(error, errno, _("Failed to remove \"%s\""), target);
    return FALSE;
  }
  switch (result) {
    case DataResult::STOPPED:
      _dravik_vfs_set_g_error_from_errno(error, EINTR);
      break;
    case DataResult::READ_FAILED:
      set_error_with_file(error, serrno, _("Failed to read data from \"%s\""), source);
      break;
    default:
      set_error_with_file(error, serrno, _("Failed to write data to \"%s\""), shown);
      break;
  }
  return FALSE;
}

// Matches NAME against a template "<prefix>%s<suffix>" (or with a leading
// "%u" when COUNTED) and returns the part standing for %s, or NULL.
gchar* match_template(const gchar* name, const gchar* templ, gboolean counted) {
  const gchar* s = strstr(templ, "%s");
  if (s == nullptr) return nullptr;
  const gchar* p = name;
  const gchar* t = templ;
  if (counted) {
    const gchar* u = strstr(templ, "%u");
    if (u == nullptr || u > s) return nullptr;
    if (strncmp(p, t, u - t) != 0) return nullptr;
    p += u - t;
    if (!g_ascii_isdigit(*p)) return nullptr;
    while (g_ascii_isdigit(*p)) ++p;
    t = u + 2;
  }
  size_t prefix_length = s - t;
  if (strncmp(p, t, prefix_length) != 0) return nullptr;
  p += prefix_length;
  const gchar* suffix = s + 2;
  size_t suffix_length = strlen(suffix);
  size_t rest_length = strlen(p);
  if (rest_length <= suffix_length || strcmp(p + rest_length - suffix_length, suffix) != 0) return nullptr;
  return g_strndup(p, rest_length - suffix_length);
}

gchar* duplicate_name(const gchar* base, guint n, gboolean link) {
  static const gchar* const copy_names[] = {N_("copy of %s"), N_("another copy of %s"), N_("third copy of %s")};
  static const gchar* const link_names[] = {N_("link to %s"), N_("another link to %s"), N_("third link to %s")};
  if (n >= 1 && n <= 3) return g_strdup_printf(_(link ? link_names[n - 1] : copy_names[n - 1]), base);
  if (link) return g_strdup_printf(ngettext("%uth link to %s", "%uth link to %s", n), n, base);
  return g_strdup_printf(ngettext("%uth copy of %s", "%uth copy of %s", n), n, base);
}

}  // namespace

namespace {

// Makes one item at TARGET from SOURCE (examined in SOURCE_STAT); SHOWN is
// the name messages give the target.
gboolean copy_item(const gchar* source, const struct stat& source_stat, const gchar* target, const gchar* shown,
                   DravikVfsIOOpsProgressFunc progress, gpointer user_data, gboolean merge, GError** error) {
  if (S_ISDIR(source_stat.st_mode)) {
    struct stat target_stat;
    // An existing folder is merged into; a symbolic link to one is not
    // followed, it counts as an existing file.
    gboolean reuse = merge && lstat(target, &target_stat) == 0 && S_ISDIR(target_stat.st_mode);
    if (reuse && target_stat.st_dev == source_stat.st_dev && target_stat.st_ino == source_stat.st_ino) {
      // The target is the source folder under another name (a symbolic
      // link or bind mount above it): merging it into itself would let a
      // move delete the items it "copied" onto themselves.
      kal::GChars display_name(g_filename_display_name(shown));
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("The folder \"%s\" is the source folder itself"),
                  display_name.get());
      return FALSE;
    }
    if (!reuse) {
      if (mkdir(target, (source_stat.st_mode & 07777) | 0600) < 0) {
        set_error_with_file(error, errno, _("Failed to create directory \"%s\""), shown);
        return FALSE;
      }
    }
  } else if (S_ISFIFO(source_stat.st_mode)) {
    if (mkfifo(target, source_stat.st_mode & 07777) < 0) {
      set_error_with_file(error, errno, _("Failed to create named fifo \"%s\""), shown);
      return FALSE;
    }
  } else if (S_ISLNK(source_stat.st_mode)) {
    gchar content[kNameSize];
    ssize_t length = readlink(source, content, sizeof(content) - 1);
    if (length < 0) {
      set_error_with_file(error, errno, _("Failed to determine file info for \"%s\""), source);
      return FALSE;
    }
    content[length] = '\0';
    if (symlink(content, target) < 0) {
      set_error_with_file(error, errno, _("Failed to create symbolic link \"%s\""), shown);
      return FALSE;
    }
  } else if (S_ISREG(source_stat.st_mode)) {
    return copy_regular(source, target, shown, progress, user_data, error);
  } else {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Special files cannot be copied"));
    return FALSE;
  }

  if (progress) progress(source_stat.st_size, user_data);
  return TRUE;
}

// A name beside TARGET that nobody can guess: ".kalmora-partial-" and twelve
// random letters and digits, in a buffer of kNameSize bytes.
gboolean temporary_name(const gchar* target, gchar* buffer, GError** error) {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kRandomLength = 12;
  const gchar* slash = strrchr(target, '/');
  size_t folder_length = slash != nullptr ? (size_t)(slash - target) : 0;
  const char prefix[] = "/.kalmora-partial-";
  if (slash == nullptr || folder_length + sizeof(prefix) - 1 + kRandomLength >= kNameSize) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG, g_strerror(ENAMETOOLONG));
    return FALSE;
  }
  guint8 random[kRandomLength];
  if (getrandom(random, sizeof(random), 0) != (ssize_t)sizeof(random)) {
    for (guint8& r : random) r = (guint8)g_random_int();
  }
  memcpy(buffer, target, folder_length);
  gchar* p = buffer + folder_length;
  memcpy(p, prefix, sizeof(prefix) - 1);
  p += sizeof(prefix) - 1;
  for (guint8 r : random) *p++ = letters[r % (sizeof(letters) - 1)];
  *p = '\0';
  return TRUE;
}

// Replaces whatever is at TARGET with an item `make` creates, without ever
// leaving the name empty or half-written: the item is made under a
// temporary name in the target's folder (created exclusively, so a name
// somebody else took is passed over) and renamed over the target only once
// it is complete. A failure or a stop removes the temporary item and leaves
// the target as it was.
template <typename MakeFn>
gboolean replace_with(const gchar* target, gboolean new_is_folder, MakeFn make, GError** error) {
  struct stat target_stat;
  // rename() puts a file over a file (or link) atomically, not over a
  // folder: a folder at the target has to go first, which only an empty
  // one may. Test that before any data is copied.
  gboolean target_is_folder = lstat(target, &target_stat) == 0 && S_ISDIR(target_stat.st_mode);
  if (target_is_folder && !new_is_folder && !_dravik_vfs_io_local_folder_is_empty(target)) {
    set_error_with_file(error, ENOTEMPTY, _("Failed to remove \"%s\""), target);
    return FALSE;
  }

  gchar temporary[kNameSize];
  for (guint attempt = 0;; ++attempt) {
    if (!temporary_name(target, temporary, error)) return FALSE;
    kal::Error err;
    if (make(temporary, err.out())) break;
    // Only an existing name is tried again; what `make` failed to create
    // is not ours to remove.
    if (!g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST) || attempt >= 100) {
      g_propagate_error(error, err.release());
      return FALSE;
    }
  }

  // The new item is whole: now the (empty) folder may go.
  if (target_is_folder && !new_is_folder && rmdir(target) < 0 && errno != ENOENT) {
    int serrno = errno;
    unlink(temporary);
    set_error_with_file(error, serrno, _("Failed to remove \"%s\""), target);
    return FALSE;
  }
  if (rename(temporary, target) < 0) {
    int serrno = errno;
    if (new_is_folder)
      rmdir(temporary);
    else
      unlink(temporary);
    set_error_with_file(error, serrno, _("Failed to replace \"%s\""), target);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

gboolean _dravik_vfs_io_local_xfer_is_partial_name(const gchar* name) {
  return g_str_has_prefix(name, ".kalmora-partial-") ||
         (name[0] == '.' && g_str_has_suffix(name, ".kalmora-partial"));
}

namespace {

// The name a new file is written under until it is whole, beside TARGET:
// ".NAME.kalmora-partial", which tells anybody who sees it what it is, and
// which the next copy of the same file finds (a name too long for that
// gets a digest of itself instead).
gboolean partial_name(const gchar* target, gchar* buffer, GError** error) {
  const gchar* slash = strrchr(target, '/');
  if (slash == nullptr) return FALSE;
  const gchar* name = slash + 1;
  const char suffix[] = ".kalmora-partial";
  std::string partial;
  if (strlen(name) + 1 + sizeof(suffix) - 1 <= NAME_MAX) {
    partial = std::string(".") + name + suffix;
  } else {
    kal::GChars digest(g_compute_checksum_for_string(G_CHECKSUM_SHA1, name, -1));
    partial = std::string(".kalmora-partial-") + digest.get();
  }
  size_t folder_length = (size_t)(slash - target) + 1;
  if (folder_length + partial.size() >= kNameSize) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG, g_strerror(ENAMETOOLONG));
    return FALSE;
  }
  memcpy(buffer, target, folder_length);
  strcpy(buffer + folder_length, partial.c_str());
  return TRUE;
}

// A partial copy nobody writes any more: its copier holds a lock on it
// while it writes, which goes with the process, so an unlocked one of ours
// was left by a copy that died. Removed, under its lock.
gboolean remove_dead_partial(const gchar* partial) {
  kal::Fd fd(open(partial, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  struct stat st;
  if (!fd || flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return FALSE;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() || st.st_nlink == 0) return FALSE;
  return unlink(partial) == 0;
}

// Creates the partial copy for TARGET in PARTIAL, locked (the lock held by
// the returned descriptor and by LOCK, its duplicate); -1 with errno.
int create_partial(const gchar* target, gchar* partial, kal::Fd* lock, GError** error) {
  if (!partial_name(target, partial, error)) return -1;
  gboolean random_name = FALSE;
  for (int attempt = 0; attempt < 8; ++attempt) {
    kal::Fd fd(open(partial, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd) {
      if (errno != EEXIST) return -1;
      // A live copier of the same file: write beside it under a name of
      // our own.
      if (!remove_dead_partial(partial) && !random_name) {
        if (!temporary_name(target, partial, error)) return -1;
        random_name = TRUE;
      }
      continue;
    }
    struct stat st;
    // One who cleans up may have taken it for a dead copy before the lock
    // (a file system without locks takes none).
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) continue;
    if (fstat(fd.get(), &st) != 0 || st.st_nlink == 0) continue;
    lock->reset(dup(fd.get()));
    if (!*lock) return -1;
    return fd.release();
  }
  errno = EEXIST;
  return -1;
}

// rename() that never replaces anything at the target. The kernel refuses
// an existing target atomically; where the file system cannot do that, an
// lstat test (a dangling symbolic link exists too) comes first.
int rename_noreplace(const gchar* source, const gchar* target) {
  if (renameat2(AT_FDCWD, source, AT_FDCWD, target, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return -1;
  struct stat target_stat;
  if (lstat(target, &target_stat) == 0) {
    errno = EEXIST;
    return -1;
  }
  return rename(source, target);
}

void set_exists_error(GError** error, const gchar* target) {
  kal::GChars display_name(g_filename_display_name(target));
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_EXIST, _("The file \"%s\" already exists"), display_name.get());
}

std::atomic<bool> unnamed_files{true};
// Whether linkat() names an open file without /proc here (it takes a
// privilege); found out at the first try.
std::atomic<bool> link_by_descriptor{true};

// Gives the whole unnamed file FD the name TARGET, never over an existing
// one; closes FD. A failed close fails the copy (and takes the name back).
gboolean name_unnamed(int fd, const gchar* target, GError** error) {
  kal::Fd file(fd);
  int rc = -1;
  if (link_by_descriptor.load()) {
    rc = linkat(fd, "", AT_FDCWD, target, AT_EMPTY_PATH);
    if (rc != 0 && errno == ENOENT) link_by_descriptor = false;
  }
  if (rc != 0 && !link_by_descriptor.load()) {
    gchar proc[64];
    g_snprintf(proc, sizeof(proc), "/proc/self/fd/%d", fd);
    rc = linkat(AT_FDCWD, proc, AT_FDCWD, target, AT_SYMLINK_FOLLOW);
  }
  if (rc != 0) {
    if (errno == EEXIST)
      set_exists_error(error, target);
    else
      set_error_with_file(error, errno, _("Failed to open \"%s\" for writing"), target);
    return FALSE;
  }
  if (!file.close()) {
    int serrno = errno;
    unlink(target);
    set_error_with_file(error, serrno, _("Failed to write data to \"%s\""), target);
    return FALSE;
  }
  return TRUE;
}

// Copies a regular file to the new name TARGET without ever showing a part
// of it there. Where the file system makes unnamed files, the data goes
// into one that gets its name only once whole, and a crash leaves nothing.
// Elsewhere it goes into a locked partial copy beside it, renamed to
// TARGET once whole; a crash leaves the partial copy, which the next copy
// of the file into that folder removes.
gboolean copy_regular_whole(const gchar* source, const gchar* target, DravikVfsIOOpsProgressFunc progress,
                            gpointer user_data, GError** error) {
  if (unnamed_files.load()) {
    int whole = -1;
    if (copy_regular(source, nullptr, target, progress, user_data, error, -1, &whole))
      return name_unnamed(whole, target, error);
    if (whole != -2) return FALSE;
  }
  struct stat target_stat;
  if (lstat(target, &target_stat) == 0) {
    set_exists_error(error, target);
    return FALSE;
  }

  gchar partial[kNameSize];
  kal::Fd lock;
  kal::Error err;
  int fd = create_partial(target, partial, &lock, err.out());
  if (fd < 0) {
    if (err) {
      g_propagate_error(error, err.release());
    } else {
      set_error_with_file(error, errno, _("Failed to open \"%s\" for writing"), target);
    }
    return FALSE;
  }
  if (!copy_regular(source, partial, target, progress, user_data, error, fd)) {
    unlink(partial);  // still ours: the lock is held
    return FALSE;
  }
  if (rename_noreplace(partial, target) != 0) {
    int serrno = errno;
    unlink(partial);
    if (serrno == EEXIST)
      set_exists_error(error, target);
    else
      set_error_with_file(error, serrno, _("Failed to open \"%s\" for writing"), target);
    return FALSE;
  }
  return TRUE;
}

}  // namespace

void _dravik_vfs_io_local_xfer_set_unnamed_files(gboolean allowed) { unnamed_files = allowed != FALSE; }

gboolean _dravik_vfs_io_local_xfer_copy(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsIOOpsProgressFunc progress, gpointer user_data, gboolean merge,
                                        GError** error) {
  gchar source[kNameSize];
  gchar target[kNameSize];
  if (!local_name_in_buffer(source_path, source, error) || !local_name_in_buffer(target_path, target, error))
    return FALSE;

  // A file the folder listing told to be regular goes straight to the copy,
  // which examines what it opened anyway.
  if (_dravik_vfs_path_get_type_hint(source_path) == DT_REG)
    return copy_regular_whole(source, target, progress, user_data, error);
  struct stat source_stat;
  if (!lstat_source(source, &source_stat, error)) return FALSE;
  if (S_ISREG(source_stat.st_mode)) return copy_regular_whole(source, target, progress, user_data, error);
  return copy_item(source, source_stat, target, target, progress, user_data, merge, error);
}

gboolean _dravik_vfs_io_local_xfer_replace(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                           DravikVfsIOOpsProgressFunc progress, gpointer user_data,
                                           GError** error) {
  gchar source[kNameSize];
  gchar target[kNameSize];
  if (!local_name_in_buffer(source_path, source, error) || !local_name_in_buffer(target_path, target, error))
    return FALSE;

  struct stat source_stat;
  if (!lstat_source(source, &source_stat, error)) return FALSE;
  if (S_ISDIR(source_stat.st_mode)) {
    // A folder is made before its items are copied into it one by one (and,
    // in a move, their sources removed as they go): it cannot wait under
    // another name until it is whole, so it replaces the old item at once.
    struct stat target_stat;
    if (lstat(target, &target_stat) == 0 && !S_ISDIR(target_stat.st_mode) && unlink(target) < 0 && errno != ENOENT) {
      set_error_with_file(error, errno, _("Failed to remove \"%s\""), target);
      return FALSE;
    }
    return copy_item(source, source_stat, target, target, progress, user_data, TRUE, error);
  }
  return replace_with(target, FALSE,
                      [&](const gchar* temporary, GError** err) -> gboolean {
                        return copy_item(source, source_stat, temporary, target, progress, user_data, FALSE, err);
                      },
                      error);
}

gboolean _dravik_vfs_io_local_xfer_replace_link(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                                GError** error) {
  gchar source[kNameSize];
  gchar target[kNameSize];
  if (!local_name_in_buffer(source_path, source, error) || !local_name_in_buffer(target_path, target, error))
    return FALSE;
  struct stat source_stat;
  if (!lstat_source(source, &source_stat, error)) return FALSE;
  return replace_with(target, FALSE,
                      [&](const gchar* temporary, GError** err) -> gboolean {
                        if (symlink(source, temporary) == 0) return TRUE;
                        set_error_with_file(err, errno, _("Failed to create symbolic link \"%s\""), target);
                        return FALSE;
                      },
                      error);
}

gboolean _dravik_vfs_io_local_replace_with_empty_file(const gchar* target, GError** error) {
  return replace_with(target, FALSE,
                      [&](const gchar* temporary, GError** err) -> gboolean {
                        kal::Fd fd(open(temporary, O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0666));
                        const bool made = static_cast<bool>(fd);
                        if (made && fd.close()) return TRUE;
                        int serrno = errno;
                        if (made) unlink(temporary);
                        set_error_with_file(err, serrno, _("Failed to open \"%s\" for writing"), target);
                        return FALSE;
                      },
                      error);
}

gboolean _dravik_vfs_io_local_xfer_link(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error) {
  gchar source[kNameSize];
  gchar target[kNameSize];
  if (!local_name_in_buffer(source_path, source, error) || !local_name_in_buffer(target_path, target, error))
    return FALSE;
  struct stat source_stat;
  if (!lstat_source(source, &source_stat, error)) return FALSE;
  if (symlink(source, target) < 0) {
    set_error_with_file(error, errno, _("Failed to create symbolic link \"%s\""), target);
    return FALSE;
  }
  return TRUE;
}

DravikVfsPath* _dravik_vfs_io_local_xfer_next_path(DravikVfsPath* source_path, DravikVfsPath* target_directory_path,
                                                   guint n, gboolean link, GError** error) {
  kal::GChars name(g_filename_to_utf8(dravik_vfs_path_get_name(source_path), -1, nullptr, nullptr, error));
  if (!name) return nullptr;

  kal::GChars base;
  if (!link) {
    static const gchar* const prefixes[] = {N_("copy of %s"), N_("another copy of %s"), N_("third copy of %s")};
    for (const gchar* templ : prefixes) {
      base.reset(match_template(name.get(), _(templ), FALSE));
      if (base) break;
    }
    if (!base) base.reset(match_template(name.get(), ngettext("%uth copy of %s", "%uth copy of %s", 4), TRUE));
  }
  if (!base) base = std::move(name);

  kal::GChars utf8_name(duplicate_name(base.get(), n, link));
  kal::GChars filename(g_filename_from_utf8(utf8_name.get(), -1, nullptr, nullptr, error));
  if (!filename) return nullptr;
  return _dravik_vfs_path_child(target_directory_path, filename.get());
}

namespace {

// Makes TARGET from SOURCE with `make` (a copy or a link). Onto itself the
// item goes beside the source instead, under the first free name of the
// duplicate series; the path made is handed back in `target_path_return`.
template <typename MakeFn>
gboolean make_at_target(DravikVfsPath* source_path, DravikVfsPath* target_path, gboolean link,
                             DravikVfsPath** target_path_return, MakeFn make, GError** error) {
  if (dravik_vfs_path_equal(source_path, target_path)) {
    DravikVfsPath* folder = dravik_vfs_path_get_parent(target_path);
    if (folder == nullptr) {
      _dravik_vfs_set_g_error_not_supported(error);
      return FALSE;
    }
    for (guint n = 1;; ++n) {
      auto path = kal::adopt(_dravik_vfs_io_local_xfer_next_path(source_path, folder, n, link, error));
      if (!path) return FALSE;
      kal::Error err;
      if (make(path.get(), FALSE, err.out())) {
        if (target_path_return) *target_path_return = path.release();
        return TRUE;
      }
      if (!g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST) || n == G_MAXUINT) {
        g_propagate_error(error, err.release());
        return FALSE;
      }
    }
  }
  if (!make(target_path, TRUE, error)) return FALSE;
  if (target_path_return) *target_path_return = dravik_vfs_path_ref(target_path);
  return TRUE;
}

}  // namespace

gboolean _dravik_vfs_io_local_copy_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, DravikVfsIOOpsProgressFunc progress,
                                        gpointer user_data, GError** error) {
  return make_at_target(
      source_path, target_path, FALSE, target_path_return,
      [&](DravikVfsPath* path, gboolean merge, GError** err) {
        return _dravik_vfs_io_local_xfer_copy(source_path, path, progress, user_data, merge, err);
      },
      error);
}

gboolean _dravik_vfs_io_local_link_file(DravikVfsPath* source_path, DravikVfsPath* target_path,
                                        DravikVfsPath** target_path_return, GError** error) {
  return make_at_target(
      source_path, target_path, TRUE, target_path_return,
      [&](DravikVfsPath* path, gboolean, GError** err) {
        return _dravik_vfs_io_local_xfer_link(source_path, path, err);
      },
      error);
}

gboolean _dravik_vfs_io_local_move_file(DravikVfsPath* source_path, DravikVfsPath* target_path, GError** error) {
  gchar source[kNameSize];
  gchar target[kNameSize];
  if (!local_name_in_buffer(source_path, source, error) || !local_name_in_buffer(target_path, target, error))
    return FALSE;
  if (rename_noreplace(source, target) < 0) {
    _dravik_vfs_set_g_error_from_errno(error, errno);
    return FALSE;
  }
  return TRUE;
}

gboolean _dravik_vfs_io_local_rename(DravikVfsInfo* info, const gchar* name, GError** error) {
  gchar oldname[kNameSize];
  if (!local_name_in_buffer(info->path, oldname, error)) return FALSE;

  auto set_display_name = [info](const gchar* display_name) {
    if (info->display_name != dravik_vfs_path_get_name(info->path)) g_free(info->display_name);
    info->display_name = g_strdup(display_name);
  };

  if (info->mime_info == dravik_vfs_mime_application_x_desktop &&
      strcmp(dravik_vfs_path_get_name(info->path), ".directory") != 0) {
    if (!_dravik_vfs_desktop_file_set_value(oldname, "Name", name, error)) return FALSE;
    set_display_name(name);
    return TRUE;
  }

  kal::GChars filename(g_filename_from_utf8(name, -1, nullptr, nullptr, error));
  if (!filename) return FALSE;
  DravikVfsPath* parent = dravik_vfs_path_get_parent(info->path);
  if (parent == nullptr) {
    _dravik_vfs_set_g_error_not_supported(error);
    return FALSE;
  }
  auto new_path = kal::adopt(_dravik_vfs_path_child(parent, filename.get()));
  gchar newname[kNameSize];
  if (!local_name_in_buffer(new_path.get(), newname, error)) return FALSE;
  if (rename_noreplace(oldname, newname) < 0) {
    _dravik_vfs_set_g_error_from_errno(error, errno);
    return FALSE;
  }

  set_display_name(name);
  gsize length = strlen(name);
  if (g_utf8_strlen(name, -1) >= 2 && (name[0] == '.' || name[length - 1] == '~'))
    info->flags |= DRAVIK_VFS_FILE_FLAGS_HIDDEN;
  else
    info->flags &= ~DRAVIK_VFS_FILE_FLAGS_HIDDEN;
  // The display name may point into the old path: copy it before the old
  // path goes.
  auto old_path = kal::adopt(std::exchange(info->path, new_path.release()));

  if (info->type == DRAVIK_VFS_FILE_TYPE_REGULAR) {
    auto database = kal::adopt(dravik_vfs_mime_database_get_default());
    DravikVfsMimeInfo* mime_info =
        dravik_vfs_mime_database_get_info_for_file(database.get(), newname, info->display_name);
    if (mime_info != nullptr) {
      if (info->mime_info) dravik_vfs_mime_info_unref(info->mime_info);
      info->mime_info = mime_info;
    }
  }
  return TRUE;
}

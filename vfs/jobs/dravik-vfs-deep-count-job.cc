/*
 * Walks a folder tree depth first through open directory descriptors, adding what it finds to
 * counters kept in the job object. The execute function turns the path into a list of starting
 * items, the entries of the trash or else the path alone, and hands each folder to the recursive
 * walker. The walker emits running totals at intervals; execute emits the final ones, or reports
 * an error in their place. The counters run on across all starting items.
 */
#include "vfs/jobs/dravik-vfs-deep-count-job.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/paths/dravik-vfs-path-private.h"

struct DravikVfsDeepCountJobState;

struct _DravikVfsDeepCountJobClass {
  DravikVfsJobClass __parent__;

  void (*status_ready)(DravikVfsDeepCountJob* job, guint64 total_size, guint file_count, guint directory_count,
                       guint unreadable_directory_count);
};

struct _DravikVfsDeepCountJob {
  DravikVfsJob __parent__;

  DravikVfsPath* path;
  gboolean follow_symlinks;
  gint64 last_time;  // microseconds of the last intermediate report
  guint64 total_size;
  guint file_count;
  guint directory_count;
  guint unreadable_directory_count;
};

namespace {

enum { STATUS_READY, LAST_SIGNAL };
guint deep_count_signals[LAST_SIGNAL];

using Chain = std::vector<std::pair<dev_t, ino_t>>;

void emit_status(DravikVfsDeepCountJob* job) {
  _dravik_vfs_job_emit(DRAVIK_VFS_JOB(job), deep_count_signals[STATUS_READY], 0, (guint64)job->total_size,
                       (guint)job->file_count, (guint)job->directory_count, (guint)job->unreadable_directory_count);
}

// Device and inode together identify a folder whatever name led to it. With links followed, while
// A/B is being counted a link to A matches and is not entered; a link to a sibling C does not
// match, so C's contents count again through it.
gboolean on_chain(const Chain& chain, const struct stat& st) {
  for (const auto& entry : chain)
    if (entry.first == st.st_dev && entry.second == st.st_ino) return TRUE;
  return FALSE;
}

// Counts the entries of the open folder FD (taken over). The chain holds
// the device and inode of every folder being counted above, so a link
// back to one of them is counted, never entered.
void dravik_vfs_deep_count_job_process(DravikVfsDeepCountJob* job, int fd, Chain& chain) {
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    close(fd);
    return;
  }
  struct dirent* entry;
  struct stat st;
  // Cancellation is tested before each read, so after a cancel every level of the recursion leaves
  // its loop and still closes its folder.
  while (!dravik_vfs_job_cancelled(DRAVIK_VFS_JOB(job)) && (entry = readdir(dir)) != nullptr) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0) continue;

    // The clock is read when the counters add up to a multiple of 128, and a report needs a gap of
    // 250000 microseconds. At 256 entries, last_time 1000000 and now 1300000 give 300000, which is
    // enough. A clock set back also reports, or reports would stall until it caught up.
    if ((job->file_count + job->directory_count + job->unreadable_directory_count) % 128 == 0) {
      gint64 now = g_get_real_time();
      if (now - job->last_time >= 250000 || now < job->last_time) {
        job->last_time = now;
        emit_status(job);
      }
    }

    int dfd = dirfd(dir);
    if (fstatat(dfd, entry->d_name, &st, 0) < 0) {
      // Only a dangling symbolic link counts (as a file of its own size);
      // an entry that vanished meanwhile counts not at all.
      if (fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        job->total_size += st.st_size;
        job->file_count++;
      }
      continue;
    }
    // Added before the kind is known, so a folder's own size counts even when it cannot be opened.
    job->total_size += st.st_size;
    if (!S_ISDIR(st.st_mode)) {
      job->file_count++;
      continue;
    }
    struct stat lst;
    if (fstatat(dfd, entry->d_name, &lst, AT_SYMLINK_NOFOLLOW) < 0 ||
        (S_ISLNK(lst.st_mode) && !job->follow_symlinks) || on_chain(chain, st)) {
      job->file_count++;
      continue;
    }
    // When links are not followed, O_NOFOLLOW makes the open fail if the entry became a link after
    // the lstat; it then counts as unreadable.
    int child = openat(dfd, entry->d_name,
                       O_RDONLY | O_DIRECTORY | O_CLOEXEC | (job->follow_symlinks ? 0 : O_NOFOLLOW));
    if (child < 0) {
      job->unreadable_directory_count++;
      continue;
    }
    job->directory_count++;
    chain.emplace_back(st.st_dev, st.st_ino);
    dravik_vfs_deep_count_job_process(job, child, chain);
    chain.pop_back();
  }
  closedir(dir);
}

}  // namespace

G_DEFINE_TYPE(DravikVfsDeepCountJob, dravik_vfs_deep_count_job, DRAVIK_VFS_TYPE_JOB)

static void dravik_vfs_deep_count_job_execute(DravikVfsJob* base) {
  DravikVfsDeepCountJob* job = DRAVIK_VFS_DEEP_COUNT_JOB(base);
  GError* error = nullptr;
  GList* items;

  if (dravik_vfs_path_get_scheme(job->path) == DRAVIK_VFS_PATH_SCHEME_TRASH) {
    job->directory_count++;
    items = _dravik_vfs_io_trash_listdir(job->path, job->follow_symlinks, nullptr, &error);
  } else {
    items = g_list_prepend(nullptr, dravik_vfs_path_ref(job->path));
  }

  for (GList* lp = items; lp != nullptr && error == nullptr; lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    gchar* filename = _dravik_vfs_path_translate_dup_string(path, DRAVIK_VFS_PATH_SCHEME_FILE, &error);
    if (filename == nullptr) break;
    struct stat st;
    // stat follows a link given as the starting item, whatever follow_symlinks says. For a
    // dangling one lstat fills st instead, and the link counts as a file.
    if (stat(filename, &st) < 0 && lstat(filename, &st) < 0) {
      _dravik_vfs_set_g_error_from_errno(&error, errno);
    } else if (!S_ISDIR(st.st_mode)) {
      job->total_size += st.st_size;
      job->file_count++;
    } else {
      int fd = open(filename, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0) {
        g_set_error_literal(&error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Failed to read folder contents"));
      } else {
        // Each starting folder gets a fresh chain seeded with itself, so a link back to the start
        // is recognised.
        Chain chain;
        chain.emplace_back(st.st_dev, st.st_ino);
        dravik_vfs_deep_count_job_process(job, fd, chain);
      }
    }
    g_free(filename);
  }
  dravik_vfs_path_list_free(items);

  if (error != nullptr) {
    _dravik_vfs_job_error(base, error);
    g_error_free(error);
  } else {
    emit_status(job);
  }
}

static void dravik_vfs_deep_count_job_finalize(GObject* object) {
  DravikVfsDeepCountJob* job = DRAVIK_VFS_DEEP_COUNT_JOB(object);
  if (job->path) dravik_vfs_path_unref(job->path);
  G_OBJECT_CLASS(dravik_vfs_deep_count_job_parent_class)->finalize(object);
}

static void dravik_vfs_deep_count_job_class_init(DravikVfsDeepCountJobClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_deep_count_job_finalize;
  DRAVIK_VFS_JOB_CLASS(klass)->execute = dravik_vfs_deep_count_job_execute;
  klass->status_ready = nullptr;

  // The four values are size, files, folders and unreadable folders. emit_status passes them in
  // this order and with these widths, so both must change together.
  deep_count_signals[STATUS_READY] =
      g_signal_new("status-ready", G_TYPE_FROM_CLASS(klass), G_SIGNAL_NO_HOOKS, 0, nullptr, nullptr, nullptr,
                   G_TYPE_NONE, 4, G_TYPE_UINT64, G_TYPE_UINT, G_TYPE_UINT, G_TYPE_UINT);
}

// GObject zero-fills new instances, so the counters start at 0 and, with last_time 0, the first
// entry met triggers a report.
static void dravik_vfs_deep_count_job_init(DravikVfsDeepCountJob*) {}

// The job takes its own reference to the path, which finalize drops; the caller keeps theirs.
DravikVfsJob* dravik_vfs_deep_count_job_new(DravikVfsPath* path, DravikVfsDeepCountFlags flags) {
  kal_return_val_if_fail(path != NULL, nullptr);
  DravikVfsDeepCountJob* job = DRAVIK_VFS_DEEP_COUNT_JOB(g_object_new(DRAVIK_VFS_TYPE_DEEP_COUNT_JOB, nullptr));
  job->path = dravik_vfs_path_ref(path);
  job->follow_symlinks = (flags & DRAVIK_VFS_DEEP_COUNT_FLAGS_FOLLOW_SYMLINKS) != 0;
  return DRAVIK_VFS_JOB(job);
}

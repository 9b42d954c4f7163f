#include "vfs/jobs/dravik-vfs-io-jobs-private.h"

#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path-private.h"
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

// Removes trees with the *at calls and one open folder at a time (climbing
// back through ".."), so a tree of any depth goes whatever the length of
// its names, with no record made per file: only the changes somebody
// watches are fed to the monitor, and thumbnails are looked up only when
// the cache holds any.
class TreeRemover {
 public:
  explicit TreeRemover(DravikVfsJob* job)
      : job_(job), monitor_(kal::adopt(dravik_vfs_monitor_get_default())), thumbnails_(_dravik_vfs_thumbnails_present()) {}

  guint64 total() const { return total_; }
  guint64 done() const { return done_; }

  // Counts the items of the tree NAME in the folder PARENT_FD, itself
  // included; PARENT_NAME is that folder's absolute name.
  void count(int parent_fd, const std::string& parent_name, const char* name) {
    walk(parent_fd, parent_name, name, FALSE);
  }
  // Removes the tree, asking to skip what cannot go.
  void remove(int parent_fd, const std::string& parent_name, const char* name) {
    walk(parent_fd, parent_name, name, TRUE);
  }

 private:
  // One folder on the way down.
  struct Frame {
    std::string name;  // in its parent
    std::string absolute;  // empty when longer than any path we can make
    dev_t dev = 0;
    ino_t ino = 0;
    kal::Ref<DravikVfsPath> path;  // only while somebody may need it
    gboolean watched = FALSE;
    std::vector<std::string> folders;
    size_t next = 0;
  };

  // Asks about an item that cannot go; TRUE to try again.
  gboolean retry(const char* name, int serrno) {
    kal::GChars display_name(g_filename_display_name(name));
    DravikVfsJobResponse response =
        _dravik_vfs_job_ask_skip(job_, _("Failed to remove \"%s\": %s"), display_name.get(), g_strerror(serrno));
    return response == DRAVIK_VFS_JOB_RESPONSE_RETRY;
  }

  void removed(const Frame* folder, const char* name, gboolean regular) {
    ++done_;
    if (done_ % 64 == 0 && total_ > 0) {
      kal::GChars display_name(g_filename_display_name(name));
      _dravik_vfs_job_info_message(job_, display_name.get());
      _dravik_vfs_job_percent(job_, done_ * 100.0 / total_);
    }
    if (folder == nullptr || !folder->path || !(folder->watched || (regular && thumbnails_))) return;
    auto child = kal::adopt(_dravik_vfs_path_child(folder->path.get(), name));
    if (regular && thumbnails_) _dravik_vfs_thumbnail_remove_for_path(child.get());
    if (folder->watched) dravik_vfs_monitor_feed(monitor_.get(), DRAVIK_VFS_MONITOR_EVENT_DELETED, child.get());
  }

  // Removes one item of FD; the folder's own entry when FOLDER_ENTRY.
  void remove_entry(int fd, const Frame* folder, const char* name, gboolean folder_entry, gboolean regular) {
    for (;;) {
      if (unlinkat(fd, name, folder_entry ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT) {
        removed(folder, name, regular);
        return;
      }
      if (!retry(name, errno)) return;
    }
  }

  // Opens the folder NAME of FD and reads it: its folders are kept in the
  // frame, everything else is counted or removed at once.
  int enter(int fd, const std::string& parent_absolute, const std::string& name, gboolean removing,
            std::vector<Frame>* stack) {
    int folder_fd = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder_fd < 0) return -1;
    Frame frame;
    frame.name = name;
    struct stat st;
    if (fstat(folder_fd, &st) == 0) {
      frame.dev = st.st_dev;
      frame.ino = st.st_ino;
    }
    if (!parent_absolute.empty() && parent_absolute.size() + name.size() + 2 < 4096)
      frame.absolute = (parent_absolute == "/" ? std::string() : parent_absolute) + "/" + name;
    if (removing && !frame.absolute.empty()) {
      frame.path = kal::adopt(dravik_vfs_path_new(frame.absolute.c_str(), nullptr));
      if (frame.path) frame.watched = dravik_vfs_monitor_watches(monitor_.get(), frame.path.get());
    }

    std::vector<std::pair<std::string, gboolean>> leaves;  // name, regular
    int listing_fd = dup(folder_fd);
    DIR* dir = listing_fd >= 0 ? fdopendir(listing_fd) : nullptr;
    if (dir == nullptr && listing_fd >= 0) close(listing_fd);
    while (dir != nullptr) {
      struct dirent* entry = readdir(dir);
      if (entry == nullptr) break;
      const char* entry_name = entry->d_name;
      if (strcmp(entry_name, ".") == 0 || strcmp(entry_name, "..") == 0) continue;
      unsigned char type = entry->d_type;
      if (type == DT_UNKNOWN) {
        struct stat entry_stat;
        type = fstatat(folder_fd, entry_name, &entry_stat, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(entry_stat.st_mode)
                   ? DT_DIR
                   : (S_ISREG(entry_stat.st_mode) ? DT_REG : DT_UNKNOWN);
      }
      if (type == DT_DIR)
        frame.folders.emplace_back(entry_name);
      else
        leaves.emplace_back(entry_name, type == DT_REG);
    }
    if (dir != nullptr) closedir(dir);

    if (!removing) {
      total_ += leaves.size();
    } else {
      for (const auto& leaf : leaves) {
        if (cancelled(job_)) break;
        remove_entry(folder_fd, &frame, leaf.first.c_str(), FALSE, leaf.second);
      }
    }
    stack->push_back(std::move(frame));
    return folder_fd;
  }

  void walk(int parent_fd, const std::string& parent_name, const char* name, gboolean removing) {
    struct stat st;
    if (fstatat(parent_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (removing && errno != ENOENT) {
        int serrno = errno;
        if (retry(name, serrno)) walk(parent_fd, parent_name, name, removing);
      }
      return;
    }
    if (!S_ISDIR(st.st_mode)) {
      if (removing)
        remove_entry(parent_fd, nullptr, name, FALSE, FALSE);
      else
        ++total_;
      return;
    }

    std::vector<Frame> stack;
    int current = -1;
    for (;;) {
      current = enter(parent_fd, parent_name, name, removing, &stack);
      if (current >= 0 || !removing || errno == ENOENT || !retry(name, errno)) break;
    }
    if (current < 0) return;

    while (!stack.empty() && !cancelled(job_)) {
      Frame& top = stack.back();
      if (top.next < top.folders.size()) {
        const std::string child = top.folders[top.next++];
        int fd = enter(current, top.absolute, child, removing, &stack);
        if (fd >= 0) {
          close(current);
          current = fd;
        } else if (errno != ENOENT && removing && retry(child.c_str(), errno)) {
          --stack.back().next;
        }
        continue;
      }

      // This folder is done with: climb to its parent, which must still be
      // the folder we came down from, and remove it there.
      Frame finished = std::move(stack.back());
      stack.pop_back();
      int up = parent_fd;
      if (!stack.empty()) {
        up = openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat up_stat;
        if (up >= 0 && (fstat(up, &up_stat) != 0 || up_stat.st_dev != stack.back().dev ||
                        up_stat.st_ino != stack.back().ino)) {
          close(up);
          up = -1;
        }
      }
      close(current);
      current = -1;
      if (up < 0) {
        // Somebody moved the tree while it went: stop rather than remove
        // anything somewhere else.
        retry(finished.name.c_str(), ESTALE);
        stack.clear();
        break;
      }
      if (removing)
        remove_entry(up, stack.empty() ? nullptr : &stack.back(), finished.name.c_str(), TRUE, FALSE);
      else
        ++total_;
      if (!stack.empty()) current = up;
    }
    if (current >= 0) close(current);
  }

  DravikVfsJob* job_;
  kal::Ref<DravikVfsMonitor> monitor_;
  gboolean thumbnails_;
  guint64 total_ = 0;
  guint64 done_ = 0;
};

// Where an item to delete lies: the folder that holds it (open) and its
// name there.
struct Place {
  kal::Fd folder;
  std::string folder_name;
  std::string name;
};

gboolean place_of(DravikVfsPath* path, Place* place, GError** error) {
  kal::GChars filename(dravik_vfs_path_dup_local_name(path, error));
  if (!filename) return FALSE;
  kal::GChars folder(g_path_get_dirname(filename.get()));
  kal::GChars name(g_path_get_basename(filename.get()));
  place->folder.reset(open(folder.get(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!place->folder) {
    int serrno = errno;
    kal::GChars display_name(g_filename_display_name(name.get()));
    g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(serrno), _("Failed to remove \"%s\": %s"),
                display_name.get(), g_strerror(serrno));
    return FALSE;
  }
  place->folder_name = folder.get();
  place->name = name.get();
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

gboolean _dravik_vfs_io_jobs_unlink(DravikVfsJob* job, GValue* param_values, guint, GError**) {
  // The root folder is never deleted, and neither is everything below it.
  // The trash root stays: deleting it empties the trash, item by item.
  std::vector<kal::Ref<DravikVfsPath>> items;
  gboolean empties_trash = FALSE;
  _dravik_vfs_job_info_message(job, _("Preparing..."));
  for (GList* lp = path_list_value(&param_values[0]); lp != nullptr; lp = lp->next) {
    DravikVfsPath* path = static_cast<DravikVfsPath*>(lp->data);
    if (!dravik_vfs_path_is_root(path)) {
      items.push_back(kal::ref(path));
    } else if (_dravik_vfs_path_in_trash(path)) {
      empties_trash = TRUE;
      GList* trashed = _dravik_vfs_io_trash_listdir(path, FALSE, nullptr, nullptr);
      for (GList* tp = trashed; tp != nullptr; tp = tp->next) items.push_back(kal::ref(static_cast<DravikVfsPath*>(tp->data)));
      dravik_vfs_path_list_free(trashed);
    }
  }

  TreeRemover remover(job);
  for (size_t i = 0; i < items.size() && !cancelled(job); ++i) {
    Place place;
    if (place_of(items[i].get(), &place, nullptr)) remover.count(place.folder.get(), place.folder_name, place.name.c_str());
  }

  for (size_t i = 0; i < items.size() && !cancelled(job); ++i) {
    DravikVfsPath* path = items[i].get();
    Place place;
    kal::Error err;
    if (!place_of(path, &place, err.out())) {
      if (_dravik_vfs_job_ask_skip(job, "%s", err.message()) == DRAVIK_VFS_JOB_RESPONSE_RETRY) --i;
      continue;
    }
    kal::GChars display_name(g_filename_display_name(place.name.c_str()));
    _dravik_vfs_job_info_message(job, display_name.get());
    remover.remove(place.folder.get(), place.folder_name, place.name.c_str());
    struct stat st;
    if (fstatat(place.folder.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) continue;
    // The trash takes the record of an item that went.
    if (_dravik_vfs_path_in_trash(path)) _dravik_vfs_io_trash_remove(path, nullptr);
    _dravik_vfs_thumbnail_remove_for_path(path);
    _dravik_vfs_feed_monitor(DRAVIK_VFS_MONITOR_EVENT_DELETED, path);
  }
  if (empties_trash && !cancelled(job)) _dravik_vfs_io_trash_remove_stale_records();

  if (cancelled(job)) {
    kal::GChars summary(g_strdup_printf(
        ngettext("Cancelled: %lu of %lu item was deleted; the others were left where they were.",
                 "Cancelled: %lu of %lu items were deleted; the others were left where they were.",
                 gulong(remover.total())),
        gulong(remover.done()), gulong(remover.total())));
    _dravik_vfs_job_set_summary(job, summary.get());
  }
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

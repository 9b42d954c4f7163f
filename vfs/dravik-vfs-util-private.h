// Small steps the file-system layer's operations and job starters share.
#pragma once

#include <errno.h>
#include <unistd.h>

#include <string>

#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path.h"

// Whether PATH lies in the trash (trash:/// scheme).
inline gboolean _dravik_vfs_path_in_trash(DravikVfsPath* path) {
  return dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
}

// Tells the default monitor of a change the layer made itself, so views
// learn of it without waiting for the kernel's notification.
inline void _dravik_vfs_feed_monitor(DravikVfsMonitorEvent event, DravikVfsPath* path) {
  DravikVfsMonitor* monitor = dravik_vfs_monitor_get_default();
  dravik_vfs_monitor_feed(monitor, event, path);
  g_object_unref(monitor);
}

// Writes all of TEXT to FD, going on after interruptions; false (errno set)
// when a write fails. The callers write temporary files and unlink them on
// failure, so a half-written file never replaces the old one.
inline bool _dravik_vfs_write_all(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

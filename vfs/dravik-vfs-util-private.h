// Small steps the file-system layer's operations and job starters share.
#pragma once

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

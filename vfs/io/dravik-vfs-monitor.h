// The file monitor: watches files and folders and tells the watchers about
// changes on the main loop. News comes from inotify (changes made by
// anybody) and from feeds (changes the layer's own jobs make, also on trash
// paths). Identical news is queued once and delivered in one batch, 10 ms
// after a feed or 200 ms after inotify news started it.
//
// Adding, removing and feeding may happen in any thread; callbacks run in
// the main thread with the GDK lock held.
#pragma once

#include <glib-object.h>

#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

typedef struct _DravikVfsMonitorClass DravikVfsMonitorClass;
typedef struct _DravikVfsMonitor DravikVfsMonitor;
typedef struct _DravikVfsMonitorHandle DravikVfsMonitorHandle;

#define DRAVIK_VFS_TYPE_MONITOR (dravik_vfs_monitor_get_type())
#define DRAVIK_VFS_MONITOR(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MONITOR, DravikVfsMonitor))
#define DRAVIK_VFS_MONITOR_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_MONITOR, DravikVfsMonitorClass))
#define DRAVIK_VFS_IS_MONITOR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MONITOR))
#define DRAVIK_VFS_IS_MONITOR_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_VFS_TYPE_MONITOR))
#define DRAVIK_VFS_MONITOR_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_MONITOR, DravikVfsMonitorClass))

// The paths are lent for the call. event_path is the changed file: the
// handle's own path, or a child of a watched folder.
typedef void (*DravikVfsMonitorCallback)(DravikVfsMonitor* monitor,
                                         DravikVfsMonitorHandle* handle,
                                         DravikVfsMonitorEvent event,
                                         DravikVfsPath* handle_path,
                                         DravikVfsPath* event_path,
                                         gpointer user_data);

GType dravik_vfs_monitor_get_type(void) G_GNUC_CONST;

// A new reference to the layer's monitor.
DravikVfsMonitor* dravik_vfs_monitor_get_default(void);

// A watch on a folder (also reporting its direct children) or on a file.
// NULL for paths below /proc/ and /dev/, which are never watched; a path
// the kernel cannot watch still gets a handle that receives feeds.
DravikVfsMonitorHandle* dravik_vfs_monitor_add_directory(DravikVfsMonitor* monitor,
                                                         DravikVfsPath* path,
                                                         DravikVfsMonitorCallback callback,
                                                         gpointer user_data);
DravikVfsMonitorHandle* dravik_vfs_monitor_add_file(DravikVfsMonitor* monitor,
                                                    DravikVfsPath* path,
                                                    DravikVfsMonitorCallback callback,
                                                    gpointer user_data);
// A NULL handle is ignored.
void dravik_vfs_monitor_remove(DravikVfsMonitor* monitor, DravikVfsMonitorHandle* handle);

// Reports a change the caller made itself.
void dravik_vfs_monitor_feed(DravikVfsMonitor* monitor, DravikVfsMonitorEvent event,
                             DravikVfsPath* path);

// Whether anybody watches PATH: a job that changes many files feeds only
// the changes somebody hears.
gboolean dravik_vfs_monitor_watches(DravikVfsMonitor* monitor, DravikVfsPath* path);

// Blocks until no delivery is pending. For worker threads only: in the
// main thread it would wait for itself.
void dravik_vfs_monitor_wait(DravikVfsMonitor* monitor);

DravikVfsPath* dravik_vfs_monitor_handle_get_path(const DravikVfsMonitorHandle* handle);

G_END_DECLS

/*
 * Keeps watches on files and folders and passes queued news about them to callbacks from a timer
 * on the main loop. News enters from two sides, inotify records drained by inotify_watch_cb or
 * dravik_vfs_monitor_remove, and dravik_vfs_monitor_feed. Both meet in queue_notification, which
 * drops duplicates and starts the timer. deliver_notifications then empties the queue and finds
 * each handle by its id, so news for a handle removed in the meantime goes nowhere. One mutex
 * covers the queue, the lookup tables and the inotify state, and it is let go while a callback
 * runs. When inotify cannot be set up, feeds still work.
 */
#include "vfs/io/dravik-vfs-monitor.h"

#include <errno.h>
#include <fcntl.h>
#include <gdk/gdk.h>
#include <limits.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path-private.h"

namespace {

// Kernel watches all use this one mask. Adding a watch on a file already watched replaces its
// mask, so a different mask for one handle would change what its siblings on the same watch hear.
constexpr guint32 kWatchMask =
    IN_MODIFY | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;

// Room for whole records: a pass reads only while the largest record fits
// behind what is kept from the last pass.
constexpr gsize kBufferSize = 8226;
// The header is 16 bytes and the name at most NAME_MAX (255) bytes plus its terminator, which
// makes 272 bytes.
constexpr gsize kLargestRecord = sizeof(struct inotify_event) + NAME_MAX + 1;

// One queued piece of news. The struct and its name share a single allocation, with the name's
// bytes right behind the struct; only the key is allocated apart.
struct Notification {
  // An id and not a pointer, because the handle may be removed and freed while the news is still
  // waiting.
  guint handle_id;
  guint from_feed : 1;
  DravikVfsMonitorEvent event;
  Notification* next;
  gchar* name;  // NULL, absolute, or relative to the handle's path
  // Owned here and also used, without a copy, as the key in the monitor's queued table, so it must
  // leave that table before it is freed.
  gchar* key;   // the identity used to drop duplicates
};

}  // namespace

// One watch, owned by the monitor from add_watch until dravik_vfs_monitor_remove or finalize frees
// it. It holds its own reference on path.
struct _DravikVfsMonitorHandle {
  DravikVfsMonitorCallback callback;
  gpointer user_data;
  DravikVfsPath* path;
  // Decides whether feeds about direct children reach this handle.
  guint directory : 1;
  // The kernel watch, or -1 when there is none and the handle hears feeds only. Several handles
  // can carry the same number.
  gint wd;
  guint id;
};

struct _DravikVfsMonitorClass {
  GObjectClass __parent__;
};

struct _DravikVfsMonitor {
  GObject __parent__;

  GSList* handles;  // newest first
  // Zero when no delivery is scheduled; queue_notification starts a timer only then, and
  // dravik_vfs_monitor_wait waits for zero.
  guint notifications_timer_id;
  Notification* notifications;
  Notification* notifications_tail;
  // The first queued record that came from inotify; feed news is put
  // behind it.
  Notification* first_inotify;
  GHashTable* queued;  // key -> Notification*, to drop duplicates
  GCond cond;
  GMutex lock;
  // The last id given out; the first handle gets 1.
  guint handle_counter;

  GHashTable* handles_by_id;    // id -> handle
  GHashTable* handle_set;       // the live handles, so a stale one is never read
  // The tables take no references. Each key here is the path of the handle at the head of its
  // list, and both list helpers below keep it that way.
  GHashTable* handles_by_path;  // path -> GSList of handles
  GHashTable* handles_by_wd;    // wd -> GSList of handles sharing that kernel watch

  // 1 while the descriptor can be read, 0 before set-up and after shutdown_inotify.
  gint inotify_state;
  // The main loop source that polls the descriptor, or -1 when there is none.
  gint inotify_watch_id;
  gint inotify_fd;
  gchar* buffer;
  // Bytes of an incomplete record kept at the front of buffer for the next read.
  gsize buffer_used;
};

namespace {

GObjectClass* dravik_vfs_monitor_parent_class = nullptr;
// Holds no reference: a weak pointer sets it back to null when the monitor is finalized.
DravikVfsMonitor* default_monitor = nullptr;
GMutex default_monitor_lock;

// The name needs no free of its own, as it lies in the same block as the struct. The notification
// must already be out of the queue.
void notification_free(Notification* n) {
  g_free(n->key);
  g_free(n);
}

// Only under the monitor lock.
gboolean deliver_notifications(gpointer data);

// Call with the monitor lock held. A null name stands for the handle's own path, and the name is
// copied, so the caller may free it on return.
void queue_notification(DravikVfsMonitor* monitor, guint handle_id, gboolean from_feed,
                        DravikVfsMonitorEvent event, const gchar* name) {
  // Handle 7, a feed, event value 1 and the name a.txt give "7 1 1 +a.txt". The sign keeps a null
  // name apart from an empty one, and the source is part of the key, so a feed and an inotify
  // record about the same change are both queued.
  gchar* key = g_strdup_printf("%u %d %d %c%s", handle_id, from_feed ? 1 : 0,
                               static_cast<int>(event), name ? '+' : '-', name ? name : "");
  if (g_hash_table_contains(monitor->queued, key)) {
    g_free(key);
    return;
  }

  gsize name_length = name ? strlen(name) + 1 : 0;
  auto* n = static_cast<Notification*>(g_malloc(sizeof(Notification) + name_length));
  n->handle_id = handle_id;
  n->from_feed = from_feed ? 1 : 0;
  n->event = event;
  n->next = nullptr;
  n->name = nullptr;
  if (name != nullptr) {
    n->name = reinterpret_cast<gchar*>(n + 1);
    memcpy(n->name, name, name_length);
  }
  n->key = key;
  g_hash_table_insert(monitor->queued, key, n);

  // Inotify news goes to the tail; feed news behind the first inotify
  // record, or to the tail when there is none.
  Notification* after = from_feed ? monitor->first_inotify : nullptr;
  if (after == nullptr || after == monitor->notifications_tail) after = monitor->notifications_tail;
  if (after == nullptr) {
    monitor->notifications = n;
    monitor->notifications_tail = n;
  } else {
    n->next = after->next;
    after->next = n;
    if (monitor->notifications_tail == after) monitor->notifications_tail = n;
  }
  if (!from_feed && monitor->first_inotify == nullptr) monitor->first_inotify = n;

  // The first news of a batch sets the delay for the whole batch; later news joins without moving
  // the timer. The timer may fire in the main thread before its id is stored, but
  // deliver_notifications waits for the lock held here, so it cannot clear the id too early.
  if (g_atomic_int_get(&monitor->notifications_timer_id) == 0) {
    guint id = g_timeout_add(from_feed ? 10 : 200, deliver_notifications, monitor);
    g_atomic_int_set(&monitor->notifications_timer_id, id);
  }
}

// Takes the head off the queue and hands it to the caller, who must free it. Tail, first_inotify
// and the duplicate table are brought up to date here, so the same news can be queued again from
// this moment on.
Notification* pop_notification(DravikVfsMonitor* monitor) {
  Notification* n = monitor->notifications;
  if (n == nullptr) return nullptr;
  monitor->notifications = n->next;
  if (monitor->notifications == nullptr) monitor->notifications_tail = nullptr;
  if (monitor->first_inotify == n) {
    Notification* next = n->next;
    while (next != nullptr && next->from_feed) next = next->next;
    monitor->first_inotify = next;
  }
  // Must come before notification_free, since the table still points at the key of n.
  g_hash_table_remove(monitor->queued, n->key);
  return n;
}

// Ends kernel news for good; handles stay registered and go on receiving feeds. Their wd numbers
// are left as they are, which dravik_vfs_monitor_remove allows for.
void shutdown_inotify(DravikVfsMonitor* monitor, gboolean remove_watch) {
  if (monitor->inotify_fd >= 0) close(monitor->inotify_fd);
  monitor->inotify_fd = -1;
  monitor->inotify_state = 0;
  // Pass FALSE from inside the source's own callback: there the source goes because the callback
  // returns FALSE.
  if (remove_watch && monitor->inotify_watch_id >= 0)
    g_source_remove(static_cast<guint>(monitor->inotify_watch_id));
  monitor->inotify_watch_id = -1;
}

// After an overflow some news is lost: every watch is told that its file
// or folder changed, so that views read them again.
void queue_overflow(DravikVfsMonitor* monitor) {
  for (GSList* l = monitor->handles; l != nullptr; l = l->next) {
    auto* handle = static_cast<DravikVfsMonitorHandle*>(l->data);
    // Handles with another scheme never had a kernel watch, so they lost nothing.
    if (dravik_vfs_path_get_scheme(handle->path) == DRAVIK_VFS_PATH_SCHEME_FILE)
      queue_notification(monitor, handle->id, FALSE, DRAVIK_VFS_MONITOR_EVENT_CHANGED, nullptr);
  }
}

// The handles stay, but with wd at -1 they hear feeds only, and a later remove will not ask the
// kernel to drop a watch that is gone.
void forget_kernel_watch(DravikVfsMonitor* monitor, gint wd) {
  auto* list = static_cast<GSList*>(g_hash_table_lookup(monitor->handles_by_wd, GINT_TO_POINTER(wd)));
  for (GSList* l = list; l != nullptr; l = l->next)
    static_cast<DravikVfsMonitorHandle*>(l->data)->wd = -1;
  g_slist_free(list);
  g_hash_table_remove(monitor->handles_by_wd, GINT_TO_POINTER(wd));
}

void process_record(DravikVfsMonitor* monitor, const struct inotify_event* record) {
  // Tested before the lookup because an overflow record carries -1 as its wd and belongs to no
  // single watch.
  if (record->mask & IN_Q_OVERFLOW) {
    queue_overflow(monitor);
    return;
  }
  if (record->mask & IN_IGNORED) {
    // The kernel dropped the watch by itself (the file went).
    forget_kernel_watch(monitor, record->wd);
    return;
  }
  auto* handles = static_cast<GSList*>(
      g_hash_table_lookup(monitor->handles_by_wd, GINT_TO_POINTER(record->wd)));
  // Records can still arrive for a watch whose last handle has just been removed.
  if (handles == nullptr) return;

  DravikVfsMonitorEvent event;
  // A rename from a to b inside a watched folder comes as two records, giving DELETED for a and
  // CREATED for b.
  if (record->mask & (IN_CREATE | IN_MOVED_TO))
    event = DRAVIK_VFS_MONITOR_EVENT_CREATED;
  else if (record->mask & (IN_DELETE | IN_MOVED_FROM))
    event = DRAVIK_VFS_MONITOR_EVENT_DELETED;
  else
    event = DRAVIK_VFS_MONITOR_EVENT_CHANGED;

  // When the watched item itself is deleted or moved away, its handles are told it is gone.
  if (record->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) event = DRAVIK_VFS_MONITOR_EVENT_DELETED;
  gboolean about_child = !(record->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_MODIFY)) &&
                         record->len > 0 && record->name[0] != '\0';
  // Handles on one kernel watch may name the file differently (a link to a
  // folder and the folder itself share the watch): each hears the news
  // under its own path.
  for (GSList* l = handles; l != nullptr; l = l->next) {
    auto* handle = static_cast<DravikVfsMonitorHandle*>(l->data);
    gchar* own = dravik_vfs_path_dup_string(handle->path);
    // The root is joined as an empty string: "/" and "etc" give "/etc", not "//etc".
    gchar* name = about_child ? g_strconcat(strcmp(own, "/") == 0 ? "" : own, "/", record->name, nullptr)
                              : g_strdup(own);
    queue_notification(monitor, handle->id, FALSE, event, name);
    g_free(name);
    g_free(own);
  }
}

// Drains the descriptor, handing every whole record on after each read.
// Returns FALSE when reading failed for another reason than an empty
// queue, and inotify was shut down.
gboolean read_inotify(DravikVfsMonitor* monitor, gboolean from_watch) {
  while (monitor->inotify_state == 1) {
    if (kBufferSize - monitor->buffer_used < kLargestRecord) {
      // Cannot happen: whole records are handed on after each read.
      monitor->buffer_used = 0;
    }
    ssize_t got = read(monitor->inotify_fd, monitor->buffer + monitor->buffer_used,
                       kBufferSize - monitor->buffer_used);
    if (got < 0) {
      // A signal cut the read short before any data came, so it is simply tried again.
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return TRUE;
      shutdown_inotify(monitor, !from_watch);
      return FALSE;
    }
    if (got == 0) return TRUE;
    gsize end = monitor->buffer_used + static_cast<gsize>(got);
    gsize at = 0;
    // With 64 bytes holding two records of 32, at goes 0, 32, 64 and nothing is kept. A record cut
    // off at the end stops the loop and waits for its remaining bytes.
    while (end - at >= sizeof(struct inotify_event)) {
      struct inotify_event header;
      memcpy(&header, monitor->buffer + at, sizeof header);
      gsize size = sizeof(struct inotify_event) + header.len;
      if (end - at < size) break;
      process_record(monitor,
                     reinterpret_cast<const struct inotify_event*>(monitor->buffer + at));
      at += size;
    }
    memmove(monitor->buffer, monitor->buffer + at, end - at);
    monitor->buffer_used = end - at;
  }
  return TRUE;
}

// Runs on the main loop and only queues news, so no callback is called under the lock. Returning
// FALSE removes the source, which is why shutdown_inotify is told not to.
gboolean inotify_watch_cb(GIOChannel*, GIOCondition condition, gpointer data) {
  auto* monitor = static_cast<DravikVfsMonitor*>(data);
  kal::MutexLock lock(&monitor->lock);
  if (condition & (G_IO_ERR | G_IO_HUP | G_IO_NVAL)) {
    shutdown_inotify(monitor, FALSE);
    return FALSE;
  }
  return read_inotify(monitor, TRUE);
}

gboolean deliver_notifications(gpointer data) {
  // A callback may drop the last outside reference; this one keeps the monitor and its mutex alive
  // until the end.
  auto* monitor = static_cast<DravikVfsMonitor*>(g_object_ref(data));
  g_mutex_lock(&monitor->lock);
  // Cleared before the batch, so that news queued while a callback runs starts a timer of its own.
  // This loop usually delivers that news already, and the later timer then finds an empty queue
  // and only wakes the waiters.
  g_atomic_int_set(&monitor->notifications_timer_id, 0);
  while (Notification* n = pop_notification(monitor)) {
    auto* handle = static_cast<DravikVfsMonitorHandle*>(
        g_hash_table_lookup(monitor->handles_by_id, GUINT_TO_POINTER(n->handle_id)));
    // Null when the handle was removed after the news was queued.
    if (handle != nullptr) {
      DravikVfsPath* event_path;
      if (n->name == nullptr)
        event_path = dravik_vfs_path_ref(handle->path);
      else if (n->name[0] == '/')
        event_path = dravik_vfs_path_new(n->name, nullptr);
      else
        event_path = _dravik_vfs_path_child(handle->path, n->name);
      if (event_path != nullptr) {
        // The callback may add or remove watches and feed news, so it
        // runs with the lock released; the handle keeps its path alive.
        DravikVfsPath* handle_path = dravik_vfs_path_ref(handle->path);
        DravikVfsMonitorCallback callback = handle->callback;
        gpointer user_data = handle->user_data;
        gdk_threads_enter();
        g_mutex_unlock(&monitor->lock);
        callback(monitor, handle, n->event, handle_path, event_path, user_data);
        g_mutex_lock(&monitor->lock);
        gdk_threads_leave();
        dravik_vfs_path_unref(handle_path);
        dravik_vfs_path_unref(event_path);
      }
    }
    notification_free(n);
  }
  g_cond_broadcast(&monitor->cond);
  g_mutex_unlock(&monitor->lock);
  // Only after the unlock, as this may finalize the monitor and clear the mutex.
  g_object_unref(monitor);
  return FALSE;
}

// Puts value at the head of the list stored under key.
void slist_table_add(GHashTable* table, gpointer key, gpointer value) {
  auto* list = static_cast<GSList*>(g_hash_table_lookup(table, key));
  gboolean had = list != nullptr;
  list = g_slist_prepend(list, value);
  // Inserting over an existing entry would keep the old key. Taking the entry out first makes the
  // new handle's path the key, matching the new head of the list.
  if (had)
    g_hash_table_steal(table, key);
  g_hash_table_insert(table, key, list);
}

// Returns TRUE when the key has no values left. Path keys are the path of
// one of the handles in the list, so the key is renewed from a remaining
// handle.
gboolean slist_table_remove(GHashTable* table, gconstpointer key, gpointer value,
                            gboolean path_keys) {
  gpointer stored_key = nullptr;
  gpointer stored = nullptr;
  // An unknown key counts as having no values left.
  if (!g_hash_table_lookup_extended(table, key, &stored_key, &stored)) return TRUE;
  g_hash_table_steal(table, key);
  auto* list = g_slist_remove(static_cast<GSList*>(stored), value);
  if (list == nullptr) return TRUE;
  // If handles A and B watch equal paths and A supplied the key, removing A makes B's path the
  // key; otherwise the table would point at a path released together with A.
  if (path_keys) stored_key = static_cast<DravikVfsMonitorHandle*>(list->data)->path;
  g_hash_table_insert(table, stored_key, list);
  return FALSE;
}

// Registers a handle in every table. The kernel watch is optional: without inotify, for another
// scheme or when the kernel refuses, wd stays -1 and the handle still works for feeds.
DravikVfsMonitorHandle* add_watch(DravikVfsMonitor* monitor, DravikVfsPath* path,
                                  DravikVfsMonitorCallback callback, gpointer user_data,
                                  gboolean directory) {
  kal::GChars filename;
  if (dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_FILE) {
    filename.reset(dravik_vfs_path_dup_string(path));
    // Refused before anything is allocated or locked. The prefixes end in a slash, so /proc and
    // /dev themselves pass.
    if (g_str_has_prefix(filename.get(), "/proc/") || g_str_has_prefix(filename.get(), "/dev/")) return nullptr;
  }

  kal::MutexLock lock(&monitor->lock);
  auto* handle = g_new0(DravikVfsMonitorHandle, 1);
  handle->callback = callback;
  handle->user_data = user_data;
  handle->path = dravik_vfs_path_ref(path);
  handle->directory = directory ? 1 : 0;
  handle->wd = -1;
  handle->id = ++monitor->handle_counter;

  if (monitor->inotify_fd >= 0 && filename && monitor->inotify_state == 1) {
    // A second watch on the same file gets the same descriptor from the
    // kernel; all handles on it receive its news.
    handle->wd = inotify_add_watch(monitor->inotify_fd, filename.get(), kWatchMask);
    if (handle->wd >= 0) slist_table_add(monitor->handles_by_wd, GINT_TO_POINTER(handle->wd), handle);
  }

  monitor->handles = g_slist_prepend(monitor->handles, handle);
  g_hash_table_insert(monitor->handles_by_id, GUINT_TO_POINTER(handle->id), handle);
  g_hash_table_add(monitor->handle_set, handle);
  slist_table_add(monitor->handles_by_path, handle->path, handle);
  return handle;
}

void dravik_vfs_monitor_init(DravikVfsMonitor* monitor) {
  g_cond_init(&monitor->cond);
  g_mutex_init(&monitor->lock);
  monitor->queued = g_hash_table_new(g_str_hash, g_str_equal);
  monitor->handles_by_id = g_hash_table_new(g_direct_hash, g_direct_equal);
  monitor->handle_set = g_hash_table_new(g_direct_hash, g_direct_equal);
  monitor->handles_by_path = g_hash_table_new(dravik_vfs_path_hash, dravik_vfs_path_equal);
  monitor->handles_by_wd = g_hash_table_new(g_direct_hash, g_direct_equal);
  monitor->buffer = static_cast<gchar*>(g_malloc(kBufferSize));
  monitor->inotify_state = 0;
  monitor->inotify_fd = -1;
  monitor->inotify_watch_id = -1;

  monitor->inotify_fd = inotify_init1(IN_CLOEXEC);
  if (monitor->inotify_fd >= 0) {
    // read_inotify reads until EAGAIN; on a blocking descriptor it would hang there with the lock
    // held.
    fcntl(monitor->inotify_fd, F_SETFL, fcntl(monitor->inotify_fd, F_GETFL) | O_NONBLOCK);
    monitor->inotify_state = 1;
    GIOChannel* channel = g_io_channel_unix_new(monitor->inotify_fd);
    monitor->inotify_watch_id = static_cast<gint>(
        g_io_add_watch(channel, GIOCondition(G_IO_IN | G_IO_ERR | G_IO_HUP), inotify_watch_cb,
                       monitor));
    // The source keeps its own reference on the channel. The channel does not close the
    // descriptor, so shutdown_inotify has to.
    g_io_channel_unref(channel);
  }
}

// Both main loop sources hold a bare pointer to the monitor, so they are removed before anything
// they use is freed.
void dravik_vfs_monitor_finalize(GObject* object) {
  auto* monitor = DRAVIK_VFS_MONITOR(object);
  if (monitor->inotify_watch_id >= 0) shutdown_inotify(monitor, TRUE);
  if (monitor->inotify_fd >= 0) close(monitor->inotify_fd);
  guint timer = g_atomic_int_get(&monitor->notifications_timer_id);
  if (timer != 0) g_source_remove(timer);
  while (Notification* n = pop_notification(monitor)) notification_free(n);
  // Handles that nobody removed are freed here, so they must not be used once the monitor is gone.
  for (GSList* l = monitor->handles; l != nullptr; l = l->next) {
    auto* handle = static_cast<DravikVfsMonitorHandle*>(l->data);
    dravik_vfs_path_unref(handle->path);
    g_free(handle);
  }
  g_slist_free(monitor->handles);
  GHashTableIter iter;
  gpointer value;
  // The tables have no destroy functions, so the lists are freed by hand. The path keys are
  // already released by now; walking the table does not read them, but a lookup would.
  g_hash_table_iter_init(&iter, monitor->handles_by_path);
  while (g_hash_table_iter_next(&iter, nullptr, &value)) g_slist_free(static_cast<GSList*>(value));
  g_hash_table_iter_init(&iter, monitor->handles_by_wd);
  while (g_hash_table_iter_next(&iter, nullptr, &value)) g_slist_free(static_cast<GSList*>(value));
  g_hash_table_destroy(monitor->handles_by_path);
  g_hash_table_destroy(monitor->handles_by_wd);
  g_hash_table_destroy(monitor->handles_by_id);
  g_hash_table_destroy(monitor->handle_set);
  g_hash_table_destroy(monitor->queued);
  g_free(monitor->buffer);
  g_mutex_clear(&monitor->lock);
  g_cond_clear(&monitor->cond);
  dravik_vfs_monitor_parent_class->finalize(object);
}

void dravik_vfs_monitor_class_init(DravikVfsMonitorClass* klass) {
  dravik_vfs_monitor_parent_class = static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_monitor_finalize;
}

}  // namespace

// Registers the type on first use; g_once_init_enter lets one thread do it while others wait.
GType dravik_vfs_monitor_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(
        G_TYPE_OBJECT, "DravikVfsMonitor", sizeof(DravikVfsMonitorClass),
        reinterpret_cast<gpointer>(dravik_vfs_monitor_class_init), sizeof(DravikVfsMonitor),
        reinterpret_cast<gpointer>(dravik_vfs_monitor_init));
    g_once_init_leave(&type, t);
  }
  return type;
}

DravikVfsMonitor* dravik_vfs_monitor_get_default(void) {
  kal::MutexLock lock(&default_monitor_lock);
  if (default_monitor == nullptr) {
    default_monitor = static_cast<DravikVfsMonitor*>(g_object_new(DRAVIK_VFS_TYPE_MONITOR, nullptr));
    // Once the last reference is dropped the pointer becomes null, and the next call makes a new
    // monitor. The first caller receives the reference g_object_new made, later ones an added
    // reference.
    g_object_add_weak_pointer(G_OBJECT(default_monitor), reinterpret_cast<gpointer*>(&default_monitor));
    return default_monitor;
  }
  return DRAVIK_VFS_MONITOR(g_object_ref(default_monitor));
}

DravikVfsMonitorHandle* dravik_vfs_monitor_add_directory(DravikVfsMonitor* monitor,
                                                         DravikVfsPath* path,
                                                         DravikVfsMonitorCallback callback,
                                                         gpointer user_data) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MONITOR (monitor), nullptr);
  kal_return_val_if_fail(callback != NULL, nullptr);
  kal_return_val_if_fail(path != NULL, nullptr);
  return add_watch(monitor, path, callback, user_data, TRUE);
}

DravikVfsMonitorHandle* dravik_vfs_monitor_add_file(DravikVfsMonitor* monitor,
                                                    DravikVfsPath* path,
                                                    DravikVfsMonitorCallback callback,
                                                    gpointer user_data) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MONITOR (monitor), nullptr);
  kal_return_val_if_fail(callback != NULL, nullptr);
  kal_return_val_if_fail(path != NULL, nullptr);
  return add_watch(monitor, path, callback, user_data, FALSE);
}

// News already queued for the handle is not searched for; its id no longer resolves, so delivery
// drops it.
void dravik_vfs_monitor_remove(DravikVfsMonitor* monitor, DravikVfsMonitorHandle* handle) {
  kal_return_if_fail(DRAVIK_VFS_IS_MONITOR (monitor));
  if (handle == nullptr) return;

  g_mutex_lock(&monitor->lock);
  // Looks only at the pointer's value, so a handle that was already freed is not read.
  if (!g_hash_table_contains(monitor->handle_set, handle)) {
    g_mutex_unlock(&monitor->lock);
    g_return_if_fail_warning(G_LOG_DOMAIN, __func__,
                             "handle == NULL || g_slist_find (monitor->handles, handle) != NULL");
    return;
  }

  // Queue what the kernel still holds for this watch before it goes, so
  // that the news of its siblings on the same watch is not lost.
  if (monitor->inotify_watch_id >= 0 &&
      dravik_vfs_path_get_scheme(handle->path) == DRAVIK_VFS_PATH_SCHEME_FILE) {
    // Draining can change what follows: an IN_IGNORED record sets wd to -1, and a failed read
    // shuts inotify down.
    if (read_inotify(monitor, FALSE) && monitor->inotify_state == 1 && handle->wd >= 0) {
      // The kernel watch goes with the last handle on it. A watch the
      // kernel already dropped is simply forgotten.
      if (slist_table_remove(monitor->handles_by_wd, GINT_TO_POINTER(handle->wd), handle, FALSE))
        inotify_rm_watch(monitor->inotify_fd, handle->wd);
      handle->wd = -1;
    }
  }
  // Reached with a valid wd when inotify was shut down. The list must still lose this handle, but
  // there is no kernel watch left to remove.
  if (handle->wd >= 0) slist_table_remove(monitor->handles_by_wd, GINT_TO_POINTER(handle->wd), handle, FALSE);

  monitor->handles = g_slist_remove(monitor->handles, handle);
  g_hash_table_remove(monitor->handles_by_id, GUINT_TO_POINTER(handle->id));
  g_hash_table_remove(monitor->handle_set, handle);
  // Must come before the path is released, since that path may be the key stored in the table.
  slist_table_remove(monitor->handles_by_path, handle->path, handle, TRUE);
  dravik_vfs_path_unref(handle->path);
  g_free(handle);
  g_mutex_unlock(&monitor->lock);
}

// A feed for /a/x.txt reaches handles on that path with a null name, and folder handles on /a with
// the name x.txt, which delivery turns back into the full path.
void dravik_vfs_monitor_feed(DravikVfsMonitor* monitor, DravikVfsMonitorEvent event,
                             DravikVfsPath* path) {
  kal_return_if_fail(DRAVIK_VFS_IS_MONITOR (monitor));
  kal_return_if_fail(event == DRAVIK_VFS_MONITOR_EVENT_CHANGED || event == DRAVIK_VFS_MONITOR_EVENT_CREATED || event == DRAVIK_VFS_MONITOR_EVENT_DELETED);
  kal_return_if_fail(path != NULL);

  kal::MutexLock lock(&monitor->lock);
  auto* own = static_cast<GSList*>(g_hash_table_lookup(monitor->handles_by_path, path));
  for (GSList* l = own; l != nullptr; l = l->next)
    queue_notification(monitor, static_cast<DravikVfsMonitorHandle*>(l->data)->id, TRUE, event,
                       nullptr);
  DravikVfsPath* parent = dravik_vfs_path_get_parent(path);
  if (parent != nullptr) {
    auto* watchers = static_cast<GSList*>(g_hash_table_lookup(monitor->handles_by_path, parent));
    for (GSList* l = watchers; l != nullptr; l = l->next) {
      auto* handle = static_cast<DravikVfsMonitorHandle*>(l->data);
      // A handle added as a file hears nothing about children, even when its path is a folder.
      if (handle->directory)
        queue_notification(monitor, handle->id, TRUE, event, dravik_vfs_path_get_name(path));
    }
  }
}

// Looks up exactly this path; a watch on the parent folder does not count for its children.
gboolean dravik_vfs_monitor_watches(DravikVfsMonitor* monitor, DravikVfsPath* path) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MONITOR (monitor), FALSE);
  kal_return_val_if_fail(path != NULL, FALSE);
  kal::MutexLock lock(&monitor->lock);
  return g_hash_table_lookup(monitor->handles_by_path, path) != nullptr;
}

// The condition is tested again after each wake-up, because a callback may have fed news and so
// started another timer.
void dravik_vfs_monitor_wait(DravikVfsMonitor* monitor) {
  kal_return_if_fail(DRAVIK_VFS_IS_MONITOR (monitor));
  kal::MutexLock lock(&monitor->lock);
  while (g_atomic_int_get(&monitor->notifications_timer_id) != 0) g_cond_wait(&monitor->cond, &monitor->lock);
}

// The path is lent, with no reference added; it may go away when the handle is removed.
DravikVfsPath* dravik_vfs_monitor_handle_get_path(const DravikVfsMonitorHandle* handle) {
  kal_return_val_if_fail(handle != NULL, nullptr);
  return handle->path;
}

/*
 * Passes changes of files on to listeners as signals of one shared object. The report functions
 * read default_monitor without creating it, so a report costs almost nothing while nobody holds
 * the object. While the freeze count is above zero, changes collect in the pending list, and the
 * thaw that brings the count to zero sends them as one batch. Destruction is reported at once,
 * frozen or not.
 */
#include "app/core/dravik-file-monitor.h"

#include "app/core/dravik-file.h"
#include "config/kal-check.h"

namespace {

// Indexes into the signals array; LAST_SIGNAL is its size.
enum { FILE_CHANGED, FILES_CHANGED, FILE_DESTROYED, LAST_SIGNAL };

guint signals[LAST_SIGNAL];

// The one instance while somebody holds it; a weak pointer clears it.
DravikFileMonitor* default_monitor = nullptr;

}  // namespace

struct _DravikFileMonitor {
  GObject parent;

  // Files that changed while frozen, most recent first, one reference each.
  GList* pending;
  gint freeze_count;
};

G_DEFINE_TYPE(DravikFileMonitor, dravik_file_monitor, G_TYPE_OBJECT)

static void dravik_file_monitor_init(DravikFileMonitor*) {}

static void dravik_file_monitor_finalize(GObject* object) {
  auto* monitor = DRAVIK_FILE_MONITOR(object);
  // Releases changes still waiting when the last holder lets go; they are dropped without a
  // signal.
  dravik_file_list_free(monitor->pending);
  monitor->pending = nullptr;
  G_OBJECT_CLASS(dravik_file_monitor_parent_class)->finalize(object);
}

static void dravik_file_monitor_class_init(DravikFileMonitorClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_file_monitor_finalize;

  const auto flags = GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_NO_HOOKS);
  signals[FILE_CHANGED] = g_signal_new(g_intern_static_string("file-changed"), G_TYPE_FROM_CLASS(klass), flags, 0,
                                       nullptr, nullptr, g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1,
                                       DRAVIK_TYPE_FILE);
  signals[FILES_CHANGED] = g_signal_new(g_intern_static_string("files-changed"), G_TYPE_FROM_CLASS(klass), flags,
                                        0, nullptr, nullptr, g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1,
                                        G_TYPE_POINTER);
  signals[FILE_DESTROYED] = g_signal_new(g_intern_static_string("file-destroyed"), G_TYPE_FROM_CLASS(klass), flags,
                                         0, nullptr, nullptr, g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1,
                                         DRAVIK_TYPE_FILE);
}

DravikFileMonitor* dravik_file_monitor_get_default(void) {
  if (default_monitor == nullptr) {
    default_monitor = DRAVIK_FILE_MONITOR(g_object_new(DRAVIK_TYPE_FILE_MONITOR, nullptr));
    // Sets default_monitor back to null when the instance dies, so the next call makes a new one.
    // The first caller receives the creation reference and later callers an added one, so each has
    // one to release.
    g_object_add_weak_pointer(G_OBJECT(default_monitor), reinterpret_cast<gpointer*>(&default_monitor));
    return default_monitor;
  }
  return DRAVIK_FILE_MONITOR(g_object_ref(default_monitor));
}

void dravik_file_monitor_file_changed(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  DravikFileMonitor* monitor = default_monitor;
  if (monitor == nullptr) return;
  if (monitor->freeze_count > 0) {
    // The reference keeps the file alive until the thaw. Nothing looks for duplicates: a file
    // reported twice while frozen is in the batch twice.
    monitor->pending = g_list_prepend(monitor->pending, g_object_ref(file));
    return;
  }
  // A handler may release the last outside reference; this one keeps the monitor alive through
  // both emissions.
  auto keep = kal::ref(monitor);
  g_signal_emit(monitor, signals[FILE_CHANGED], 0, file);
  // A one-element list on the stack, so listeners to "files-changed" alone also hear of single
  // changes. It is gone after the emission, so a handler must not keep or free it.
  GList one = {file, nullptr, nullptr};
  g_signal_emit(monitor, signals[FILES_CHANGED], 0, &one);
}

void dravik_file_monitor_files_changed(GList* files) {
  DravikFileMonitor* monitor = default_monitor;
  if (monitor == nullptr || files == nullptr) return;
  if (monitor->freeze_count > 0) {
    for (GList* l = files; l != nullptr; l = l->next)
      monitor->pending = g_list_prepend(monitor->pending, g_object_ref(l->data));
    return;
  }
  auto keep = kal::ref(monitor);
  // FILES stays the caller's list; "file-changed" is not emitted for its members.
  g_signal_emit(monitor, signals[FILES_CHANGED], 0, files);
}

void dravik_file_monitor_file_destroyed(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  DravikFileMonitor* monitor = default_monitor;
  if (monitor == nullptr) return;
  auto keep = kal::ref(monitor);
  g_signal_emit(monitor, signals[FILE_DESTROYED], 0, file);
}

void dravik_file_monitor_freeze_thaw(gboolean freeze) {
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  if (freeze) {
    ++monitor->freeze_count;
    return;
  }
  // A thaw with no freeze to match is ignored, so the count cannot go below zero. This also covers
  // a freeze whose monitor has died since, as a new one starts at 0.
  if (monitor->freeze_count == 0) return;
  if (--monitor->freeze_count == 0 && monitor->pending != nullptr) {
    // Taken off first: a handler that freezes and reports again starts a
    // batch of its own.
    kal::FileList batch(monitor->pending);
    monitor->pending = nullptr;
    g_signal_emit(monitor.get(), signals[FILES_CHANGED], 0, batch.get());
  }
}

// DravikFileMonitor: the process-wide broadcaster of changes of DravikFile
// objects. Files report themselves here when their information changes;
// folders, list models and the tree listen. A freeze gathers the changes of
// a batch (the thumbnail generator's results) into one "files-changed".
//
// Signals (no class slots):
//   "file-changed"   (DravikFile*)  one file changed; never for a batch
//   "files-changed"  (GList* of DravikFile, owned by the broadcaster)
//   "file-destroyed" (DravikFile*)  emitted before the file's "destroy"
//
// Main thread only.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

typedef struct _DravikFile DravikFile;

#define DRAVIK_TYPE_FILE_MONITOR (dravik_file_monitor_get_type())
G_DECLARE_FINAL_TYPE(DravikFileMonitor, dravik_file_monitor, DRAVIK, FILE_MONITOR, GObject)

// A new reference to the broadcaster, made on first use.
DravikFileMonitor* dravik_file_monitor_get_default(void);

// The reports do nothing (and create nothing) while nobody holds the
// broadcaster.
void dravik_file_monitor_file_changed(DravikFile* file);
void dravik_file_monitor_files_changed(GList* files);
void dravik_file_monitor_file_destroyed(DravikFile* file);

// TRUE freezes, FALSE thaws; calls nest, and the outermost thaw delivers
// what changed meanwhile as one "files-changed" (most recent first).
void dravik_file_monitor_freeze_thaw(gboolean freeze);

G_END_DECLS

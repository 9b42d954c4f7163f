// DravikFolder: the content of one directory as DravikFile objects.
//
// At most one folder object exists per directory file; views, the list
// model and the folder tree take it with dravik_folder_get_for_file and
// follow "files-added" and "files-removed". The folder lists its directory
// at once through the file-system layer (or, for a window that is to show
// before a large folder is read, in a worker thread), diffs each new listing against the
// files it holds, and keeps itself current through a directory watch and
// the file-change broadcaster.
//
// Signals (run last):
//   "error"         (GError*)  the directory could not be listed (the
//                              files stay as they were)
//   "files-added"   (GList* of DravikFile, owned by the folder)
//   "files-removed" (GList* of DravikFile, owned by the folder; released
//                    after the emission)
//   "destroy"       (GtkObject) the directory is gone: holders let go
// Property "loading" (read only): TRUE while a listing is read in the
// background; notified when one starts and after each listing is in.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikFolderClass DravikFolderClass;
typedef struct _DravikFolder DravikFolder;

#define DRAVIK_TYPE_FOLDER (dravik_folder_get_type())
#define DRAVIK_FOLDER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_FOLDER, DravikFolder))
#define DRAVIK_FOLDER_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_FOLDER, DravikFolderClass))
#define DRAVIK_IS_FOLDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_FOLDER))
#define DRAVIK_IS_FOLDER_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_FOLDER))
#define DRAVIK_FOLDER_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_FOLDER, DravikFolderClass))

struct _DravikFolderClass {
  GtkObjectClass parent_class;

  // signals
  void (*error)(DravikFolder* folder, const GError* error);
  void (*files_added)(DravikFolder* folder, GList* files);
  void (*files_removed)(DravikFolder* folder, GList* files);
};

GType dravik_folder_get_type(void) G_GNUC_CONST;

// The one folder of the directory file, with a new reference; created,
// listed and watched on first use. The caller passes a folder.
DravikFolder* dravik_folder_get_for_file(DravikFile* file);

// No new reference.
DravikFile* dravik_folder_get_corresponding_file(DravikFolder* folder);
// The folder's own list of DravikFile: neither change nor free it.
GList* dravik_folder_get_files(DravikFolder* folder);
// The same folder, but one that does not exist yet is listed in a worker
// thread: it starts empty and "loading", and its files arrive through
// "files-added" from the main loop (after the pending redraws).
DravikFolder* dravik_folder_get_for_file_in_background(DravikFile* file);
// Whether a listing is still being read in the background.
gboolean dravik_folder_get_loading(DravikFolder* folder);

// Lists the directory again at once (a listing still read in the
// background is dropped), emits "files-added" with the files that are new
// and "files-removed" with those that are gone, reads the files known in
// full again (their changes go to the broadcaster in one batch), watches
// the directory again and notifies "loading"; "error" when it cannot be
// listed. (On the folder's own news of its directory, which is how a
// change inside one of its files is reported, only the files whose status
// changed are read again.)
void dravik_folder_reload(DravikFolder* folder);

G_END_DECLS

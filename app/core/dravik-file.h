// DravikFile: the one shared object of a file path.
//
// Every view, pane, dialog and operation that shows or acts on a file holds
// a reference to the same object, found through one process-wide cache
// keyed by DravikVfsPath. The object wraps the file's current information,
// replaces it when the file changes, tells about changes through the
// "changed" and "renamed" signals of DravikxFileInfo and the file-change
// broadcaster, and announces its end with "destroy" when the file goes.
//
// Information is read lazily: objects made from a listing or from a bare
// path start with a stub (the directory-entry type only), and the first
// accessor that needs more reads it in full. Main thread only, except
// dravik_file_deferred_reload_load.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-metafile.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-file-info.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/users/dravik-vfs-group.h"
#include "vfs/users/dravik-vfs-user.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"

G_BEGIN_DECLS

typedef struct _DravikFileClass DravikFileClass;
typedef struct _DravikFile DravikFile;

#define DRAVIK_TYPE_FILE (dravik_file_get_type())
#define DRAVIK_FILE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_FILE, DravikFile))
#define DRAVIK_FILE_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_FILE, DravikFileClass))
#define DRAVIK_IS_FILE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_FILE))
#define DRAVIK_IS_FILE_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_FILE))
#define DRAVIK_FILE_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_FILE, DravikFileClass))

// The thumbnail state, two bits of DravikFile.flags; the icon factory and
// the thumbnail generator read and write it.
typedef enum {
  DRAVIK_FILE_THUMB_STATE_UNKNOWN = 0,
  DRAVIK_FILE_THUMB_STATE_NONE = 1,
  DRAVIK_FILE_THUMB_STATE_LOADING = 3,
  DRAVIK_FILE_THUMB_STATE_MASK = 3,
} DravikFileThumbState;

// The icon variant renderers ask for.
typedef enum {
  DRAVIK_FILE_ICON_STATE_DEFAULT = 0,
  DRAVIK_FILE_ICON_STATE_DROP = 1,
  DRAVIK_FILE_ICON_STATE_OPEN = 2,
} DravikFileIconState;

typedef enum {
  DRAVIK_FILE_DATE_ACCESSED = 0,
  DRAVIK_FILE_DATE_CHANGED = 1,
  DRAVIK_FILE_DATE_MODIFIED = 2,
} DravikFileDateType;

// The bits of DravikFile.flags above the thumbnail state.
typedef enum {
  DRAVIK_FILE_IN_DESTRUCTION = 1 << 2,
  DRAVIK_FILE_OWNS_METAFILE_REFERENCE = 1 << 3,
  DRAVIK_FILE_EMBLEMS_LOADED = 1 << 4,
} DravikFileFlags;

struct _DravikFileClass {
  GObjectClass parent_class;

  // signals
  void (*destroy)(DravikFile* file);
};

struct _DravikFile {
  GObject parent;

  // The current information, one reference; never NULL.
  DravikVfsInfo* info;
  // Tenths of a second (wrapping) of the last refreshing access or
  // replacement of the information; 0 while never stamped.
  guint32 refresh_stamp;
  // DravikFileThumbState in bits 0-1, DravikFileFlags above.
  guint flags;
};

// A re-read of stale information in a worker thread, prepared and applied
// in the main thread. The record belongs to its caller.
typedef struct {
  gboolean armed;
  // A private copy of the file's path, parsed anew from its URI, so that no
  // path node of the file is shared with the worker.
  DravikVfsPath* path;
  DravikVfsInfo* info;
} DravikFileDeferredReload;

GType dravik_file_get_type(void) G_GNUC_CONST;

// Look-up (new references).
DravikFile* dravik_file_get_for_info(DravikVfsInfo* info);
DravikFile* dravik_file_get_for_path(DravikVfsPath* path, GError** error);
// A URI or an absolute file name.
DravikFile* dravik_file_get_for_uri(const gchar* uri, GError** error);
DravikFile* dravik_file_get_parent(DravikFile* file, GError** error);
// No new reference.
DravikFile* dravik_file_cache_lookup(DravikVfsPath* path);

void dravik_file_list_free(GList* file_list);
// A new DravikVfsPathList of the files' paths, same order.
GList* dravik_file_list_to_path_list(GList* file_list);

// Information. The accessors that say "refreshing" first re-read stale
// information (no "changed" is emitted for that).
void dravik_file_mark_stale(DravikFile* file);
void dravik_file_refresh_if_stale(DravikFile* file);
gboolean dravik_file_needs_background_refresh(DravikFile* file);
// Refreshing; no new reference.
DravikVfsMimeInfo* dravik_file_get_mime_info(DravikFile* file);
gboolean dravik_file_is_directory(DravikFile* file);
gboolean dravik_file_is_directory_no_refresh(DravikFile* file);
void dravik_file_assume_directory(DravikFile* file);
gboolean dravik_file_is_executable(DravikFile* file);
gboolean dravik_file_is_desktop_file(DravikFile* file);
// Owned by the system (an interned or theme string).
const gchar* dravik_file_get_icon_name(DravikFile* file, DravikFileIconState icon_state,
                                       GtkIconTheme* icon_theme);
// The text belongs to the metadata store and is valid until its next fetch.
const gchar* dravik_file_get_metafile_value(DravikFile* file, DravikMetafileKey key,
                                            const gchar* default_value);
// scope_mask: 1 the path itself, 2 its direct children, 4 all descendants.
void dravik_file_set_metafile_value(DravikFile* file, DravikMetafileKey key, const gchar* value,
                                    const gchar* default_value, guint scope_mask);

DravikFileThumbState dravik_file_get_thumb_state(DravikFile* file);
void dravik_file_set_thumb_state(DravikFile* file, DravikFileThumbState state);

// Deferred reload (the thumbnail generator's worker).
void dravik_file_deferred_reload_init(DravikFileDeferredReload* reload, DravikFile* file);
// Any thread.
DravikVfsInfo* dravik_file_deferred_reload_load(DravikFileDeferredReload* reload);
gboolean dravik_file_deferred_reload_apply(DravikFileDeferredReload* reload, DravikFile* file);
void dravik_file_deferred_reload_clear(DravikFileDeferredReload* reload);

// Watching (balanced calls), renaming, reloading, destruction.
void dravik_file_watch(DravikFile* file);
void dravik_file_unwatch(DravikFile* file);
gboolean dravik_file_rename(DravikFile* file, const gchar* name, GError** error);
void dravik_file_reload(DravikFile* file);
void dravik_file_destroy(DravikFile* file);

// Names, emblems, presentation.
gint dravik_file_compare_by_name(DravikFile* file_a, DravikFile* file_b, gboolean case_sensitive);
// A new list of names owned by the file or constant: free the list only.
GList* dravik_file_get_emblem_names(DravikFile* file);
void dravik_file_set_emblem_names(DravikFile* file, GList* emblem_names);
// Seconds since the epoch, -1 for an unknown date type.
gint64 dravik_file_get_date(DravikFile* file, DravikFileDateType date_type);
gchar* dravik_file_get_date_string(DravikFile* file, DravikFileDateType date_type,
                                   DravikDateStyle date_style) G_GNUC_MALLOC;
gchar* dravik_file_get_mode_string(DravikFile* file) G_GNUC_MALLOC;
gchar* dravik_file_get_size_string(DravikFile* file) G_GNUC_MALLOC;
gchar* dravik_file_get_metainfo_string(DravikFile* file) G_GNUC_MALLOC;
// New references or NULL.
DravikVfsUser* dravik_file_get_user(DravikFile* file);
DravikVfsGroup* dravik_file_get_group(DravikFile* file);
// No new reference; NULL when no known volume holds the file.
DravikVfsVolume* dravik_file_get_volume(DravikFile* file, DravikVfsVolumeManager* volume_manager);
gchar* dravik_file_get_original_path(DravikFile* file) G_GNUC_MALLOC;
gchar* dravik_file_get_deletion_date(DravikFile* file, DravikDateStyle date_style) G_GNUC_MALLOC;
gboolean dravik_file_is_chmodable(DravikFile* file);
gboolean dravik_file_is_renameable(DravikFile* file);
// FALSE with an error saying why when renaming FILE to the text NEW_NAME
// would silently change bytes of its name: its name holds bytes that are
// not text, shown as U+FFFD, and NEW_NAME still has such characters, which
// would be written as themselves.
gboolean dravik_file_check_new_name(DravikFile* file, const gchar* new_name, GError** error);
gboolean dravik_file_is_desktop_folder(DravikFile* file);
gboolean dravik_file_set_custom_icon(DravikFile* file, const gchar* custom_icon, GError** error);

// Actions.
GdkDragAction dravik_file_accepts_drop(DravikFile* file, GList* path_list, GdkDragContext* context,
                                       GdkDragAction* suggested_action_return);
// parent: a widget, a GdkScreen or NULL.
gboolean dravik_file_launch(DravikFile* file, gpointer parent, GError** error);
gboolean dravik_file_execute(DravikFile* file, GdkScreen* screen, GList* path_list, GError** error);
// The same with the question about an untrusted launcher over PARENT (a
// widget, a GdkScreen or NULL), on PARENT's screen.
gboolean dravik_file_execute_for(DravikFile* file, gpointer parent, GList* path_list, GError** error);
// FALSE with an error naming the target when FILE is a symbolic link to
// nothing, which no application can open; TRUE for anything else.
gboolean dravik_file_check_link_target(DravikFile* file, GError** error);
// A new list of DravikVfsMimeApplication references, or NULL.
GList* dravik_file_list_get_applications(GList* file_list);

G_END_DECLS

namespace kal {
struct FileListDeleter {
  void operator()(GList* l) const { dravik_file_list_free(l); }
};
// Owns a GList of DravikFile references.
using FileList = std::unique_ptr<GList, FileListDeleter>;
}  // namespace kal

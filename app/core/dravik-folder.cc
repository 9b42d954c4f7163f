#include "app/core/dravik-folder.h"

#include <limits.h>
#include <sys/stat.h>

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-file-private.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_LOADING };

enum { ERROR, FILES_ADDED, FILES_REMOVED, LAST_SIGNAL };

guint folder_signals[LAST_SIGNAL];

// Set on a directory file while its folder lives (a plain pointer).
GQuark folder_quark() {
  static const GQuark quark = g_quark_from_static_string("dravik-folder");
  return quark;
}

// One listing read in a worker thread. The worker touches only its path,
// the result, the error and the id of the idle that takes the result in;
// the main thread reads them after joining the worker.
struct Load {
  DravikFolder* folder;
  DravikVfsPath* path;  // one reference
  GList* infos = nullptr;
  GError* error = nullptr;
  GThread* thread = nullptr;  // joined once, by whoever ends the load
  guint idle = 0;             // the idle that takes the listing in
};

struct Private {
  // The listing a worker is reading, or none.
  Load* load = nullptr;
  // Where each file of `files` sits in that list. Membership tests and
  // removals take constant time, so that a reload and every event cost in
  // proportion to what they touch, not to the size of the folder (a
  // hundred thousand files would otherwise make each reload quadratic).
  std::unordered_map<DravikFile*, GList*> nodes;
};

}  // namespace

struct _DravikFolder {
  GtkObject parent;

  DravikFile* corresponding_file;
  GList* files;
  DravikFileMonitor* file_monitor;
  DravikVfsMonitor* vfs_monitor;
  DravikVfsMonitorHandle* monitor_handle;

  Private* priv;
};

G_DEFINE_TYPE(DravikFolder, dravik_folder, GTK_TYPE_OBJECT)

namespace {

bool holds(DravikFolder* folder, DravikFile* file) { return folder->priv->nodes.count(file) != 0; }

// Puts the file at the head of `files`; the folder takes over the caller's
// reference.
void take(DravikFolder* folder, DravikFile* file) {
  folder->files = g_list_prepend(folder->files, file);
  folder->priv->nodes.emplace(file, folder->files);
}

// Takes the file out of `files`; the caller gets the folder's reference.
void drop(DravikFolder* folder, DravikFile* file) {
  auto node = folder->priv->nodes.find(file);
  folder->files = g_list_delete_link(folder->files, node->second);
  folder->priv->nodes.erase(node);
}

void emit_files(DravikFolder* folder, guint signal, GList* files) {
  g_signal_emit(folder, folder_signals[signal], 0, files);
}

DravikVfsPath* folder_path(DravikFolder* folder) { return folder->corresponding_file->info->path; }

void remove_watch(DravikFolder* folder) {
  if (folder->monitor_handle == nullptr) return;
  dravik_vfs_monitor_remove(folder->vfs_monitor, folder->monitor_handle);
  folder->monitor_handle = nullptr;
}

void on_watch_event(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event, DravikVfsPath*,
                    DravikVfsPath* event_path, gpointer user_data) {
  // A handler below may drop the last outside reference (the directory's
  // own "destroy"): keep the folder until the event is handled.
  auto folder = kal::ref(DRAVIK_FOLDER(user_data));

  if (dravik_vfs_path_equal(event_path, folder_path(folder.get()))) {
    // The folder's own file; its "changed" reaches the broadcaster and
    // comes back as "file-changed", which reloads the folder.
    if (event == DRAVIK_VFS_MONITOR_EVENT_DELETED)
      dravik_file_destroy(folder->corresponding_file);
    else
      dravik_file_reload(folder->corresponding_file);
    return;
  }

  DravikFile* known = dravik_file_cache_lookup(event_path);
  if (known != nullptr && holds(folder.get(), known)) {
    // Its removal from `files` follows through "file-destroyed".
    if (event == DRAVIK_VFS_MONITOR_EVENT_DELETED)
      dravik_file_destroy(known);
    else
      dravik_file_reload(known);
    return;
  }

  if (event == DRAVIK_VFS_MONITOR_EVENT_DELETED) return;
  // Gone again already when the look-up fails: nothing to add.
  DravikFile* file = dravik_file_get_for_path(event_path, nullptr);
  if (file == nullptr) return;
  take(folder.get(), file);
  GList one = {file, nullptr, nullptr};
  emit_files(folder.get(), FILES_ADDED, &one);
}

void relist(DravikFolder* folder, bool read_known);

// The directory changed: its entries are listed again.
void on_file_changed(DravikFileMonitor*, DravikFile* file, gpointer user_data) {
  auto* folder = DRAVIK_FOLDER(user_data);
  if (file == folder->corresponding_file) relist(folder, false);
}

void on_file_destroyed(DravikFileMonitor*, DravikFile* file, gpointer user_data) {
  auto* folder = DRAVIK_FOLDER(user_data);
  if (file == folder->corresponding_file) {
    // The directory is gone: the folder's holders let it go.
    ruk_object_destroy(GTK_OBJECT(folder));
  } else if (holds(folder, file)) {
    auto hold = kal::ref(folder);
    drop(folder, file);
    GList one = {file, nullptr, nullptr};
    emit_files(folder, FILES_REMOVED, &one);
    g_object_unref(file);
  }
}


// Forgets the listing a worker is reading; whether there was one.
// Nothing of a dropped listing outlives the call: the worker is waited
// for (no thread may still use the file-system layer once the folder is
// gone, which may be just before the layer shuts down), and its idle goes
// with the listing.
bool cancel_load(DravikFolder* folder) {
  Load* load = std::exchange(folder->priv->load, nullptr);
  if (load == nullptr) return false;
  load->folder = nullptr;
  if (load->thread != nullptr) g_thread_join(std::exchange(load->thread, nullptr));
  if (load->idle != 0) g_source_remove(load->idle);
  return true;
}

// The new watch is in place before the listing starts, so that a file made
// while the folder lists arrives as news afterwards instead of being lost
// between the listing and the watch. (The old watch has to go first:
// watches of one directory share the kernel's, and removing one ends it.)
void watch_again(DravikFolder* folder, DravikVfsPath* path) {
  remove_watch(folder);
  folder->monitor_handle = dravik_vfs_monitor_add_directory(folder->vfs_monitor, path, on_watch_event, folder);
}

// Whether a file differs on disk from what its full information says, by
// one status call (of the link's target for a link, as its information
// is). Files that no status call reaches are left alone.
bool differs_on_disk(DravikFile* file) {
  const DravikVfsInfo* info = file->info;
  gchar name[PATH_MAX];
  if (dravik_vfs_path_to_string(info->path, name, sizeof name, nullptr) < 0) return false;
  struct stat st;
  int result = (info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0 ? stat(name, &st) : lstat(name, &st);
  if (result != 0) return true;
  return guint64(st.st_size) != info->size || gint64(st.st_mtime) != info->mtime || gint64(st.st_ctime) != info->ctime;
}

// A listing gives stubs, which never replace what is known of a file: the
// files whose information was read in full are read again (ALL), or those
// whose status differs from it (the directory's own news: the monitor
// reports a change inside a file as a change of its folder), and those
// that changed are told about in one batch.
void refresh_known(const std::vector<DravikFile*>& files, bool all) {
  dravik_file_monitor_freeze_thaw(TRUE);
  for (DravikFile* file : files) {
    if ((file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0) continue;
    if (all || differs_on_disk(file)) _dravik_file_reload_if_changed(file);
  }
  dravik_file_monitor_freeze_thaw(FALSE);
}

// Takes a listing (INFOS and ERROR are taken over) into the folder: the
// files that are new are added, those that are gone removed, and each file
// that stays takes the information read now. A failed listing is told
// through "error" and leaves the files as they are.
void apply_listing(DravikFolder* folder, GList* infos, GError* error, bool read_known) {
  auto hold = kal::ref(folder);
  if (error != nullptr) {
    g_list_free_full(infos, reinterpret_cast<GDestroyNotify>(dravik_vfs_info_unref));
    // Loading has ended before the error is shown: the view's dialog runs
    // a main loop of its own, and the window is not busy meanwhile.
    g_object_notify(G_OBJECT(folder), "loading");
    g_signal_emit(folder, folder_signals[ERROR], 0, error);
    g_error_free(error);
    return;
  }

  std::vector<DravikFile*> listed;  // one reference each
  listed.reserve(g_list_length(infos));
  for (GList* lp = infos; lp != nullptr; lp = lp->next) {
    auto* info = static_cast<DravikVfsInfo*>(lp->data);
    listed.push_back(dravik_file_get_for_info(info));
    dravik_vfs_info_unref(info);
  }
  g_list_free(infos);

  if (folder->files == nullptr) {
    // The listing becomes the content in its own order.
    for (auto it = listed.rbegin(); it != listed.rend(); ++it) take(folder, *it);
    if (folder->files != nullptr) emit_files(folder, FILES_ADDED, folder->files);
  } else {
    GList* added = nullptr;
    for (DravikFile* file : listed) {
      if (holds(folder, file)) continue;
      take(folder, DRAVIK_FILE(g_object_ref(file)));
      added = g_list_prepend(added, file);
    }
    if (added != nullptr) {
      emit_files(folder, FILES_ADDED, added);
      g_list_free(added);
    }

    std::unordered_set<DravikFile*> present(listed.begin(), listed.end());
    GList* removed = nullptr;
    for (GList* lp = folder->files; lp != nullptr;) {
      auto* file = static_cast<DravikFile*>(lp->data);
      lp = lp->next;  // before drop() frees the cell
      if (present.count(file) != 0) continue;
      drop(folder, file);
      removed = g_list_prepend(removed, file);
    }
    if (removed != nullptr) {
      emit_files(folder, FILES_REMOVED, removed);
      dravik_file_list_free(removed);
    }

    refresh_known(listed, read_known);
    for (DravikFile* file : listed) g_object_unref(file);
  }

  g_object_notify(G_OBJECT(folder), "loading");
}

// Lists the directory again at once (a listing still on its way is then
// out of date) and takes the listing in; READ_KNOWN: every file known in
// full is read again (a reload the user asked for), else only those whose
// status changed (the folder's own news).
void relist(DravikFolder* folder, bool read_known) {
  auto hold = kal::ref(folder);
  cancel_load(folder);
  auto path = kal::ref(folder_path(folder));
  watch_again(folder, path.get());
  GError* error = nullptr;
  GList* infos = dravik_vfs_list_directory_fast(path.get(), &error);
  apply_listing(folder, infos, error, read_known);
}

void free_load(gpointer data) {
  auto* load = static_cast<Load*>(data);
  g_list_free_full(load->infos, reinterpret_cast<GDestroyNotify>(dravik_vfs_info_unref));
  if (load->error != nullptr) g_error_free(load->error);
  dravik_vfs_path_unref(load->path);
  delete load;
}

// In the main thread, once the worker has read the listing.
gboolean finish_load(gpointer data) {
  auto* load = static_cast<Load*>(data);
  // The worker queued this idle as its last step; joining it also waits
  // for its note of the idle's id.
  if (load->thread != nullptr) g_thread_join(std::exchange(load->thread, nullptr));
  load->idle = 0;
  DravikFolder* folder = load->folder;
  if (folder == nullptr) return G_SOURCE_REMOVE;
  folder->priv->load = nullptr;
  apply_listing(folder, std::exchange(load->infos, nullptr), std::exchange(load->error, nullptr), false);
  return G_SOURCE_REMOVE;
}

gpointer read_listing(gpointer data) {
  auto* load = static_cast<Load*>(data);
  load->infos = dravik_vfs_list_directory_fast(load->path, &load->error);
  // After the redraws, so that what the window shows meanwhile is painted.
  load->idle = gdk_threads_add_idle_full(G_PRIORITY_DEFAULT_IDLE, finish_load, load, free_load);
  return nullptr;
}

// The listing of a folder outside the local file system (the trash, whose
// records are not read from other threads) is read in the main thread, but
// still after the redraws.
gboolean read_listing_here(gpointer data) {
  auto* load = static_cast<Load*>(data);
  load->infos = dravik_vfs_list_directory_fast(load->path, &load->error);
  return finish_load(load);
}

// Starts reading the listing in a worker; "loading" is TRUE until it is in.
void start_load(DravikFolder* folder) {
  cancel_load(folder);
  auto path = kal::ref(folder_path(folder));
  watch_again(folder, path.get());
  auto* load = new Load{folder, dravik_vfs_path_ref(path.get())};
  if (dravik_vfs_path_get_scheme(path.get()) != DRAVIK_VFS_PATH_SCHEME_FILE) {
    load->idle = gdk_threads_add_idle_full(G_PRIORITY_DEFAULT_IDLE, read_listing_here, load, free_load);
  } else {
    GError* error = nullptr;
    // Its idle cannot run before this returns: it runs in this thread.
    load->thread = g_thread_try_new("dravik-folder-list", read_listing, load, &error);
    if (load->thread == nullptr) {
      // No thread to spare: the listing is read here and now.
      g_error_free(error);
      free_load(load);
      GList* infos = dravik_vfs_list_directory_fast(path.get(), &error);
      apply_listing(folder, infos, error, false);
      return;
    }
  }
  folder->priv->load = load;
  g_object_notify(G_OBJECT(folder), "loading");
}
}  // namespace

static void dravik_folder_init(DravikFolder* folder) {
  folder->priv = new Private();
  folder->file_monitor = dravik_file_monitor_get_default();
  g_signal_connect(folder->file_monitor, "file-changed", G_CALLBACK(on_file_changed), folder);
  g_signal_connect(folder->file_monitor, "file-destroyed", G_CALLBACK(on_file_destroyed), folder);
  folder->vfs_monitor = dravik_vfs_monitor_get_default();
}

static void dravik_folder_finalize(GObject* object) {
  auto* folder = DRAVIK_FOLDER(object);
  cancel_load(folder);

  g_signal_handlers_disconnect_matched(folder->file_monitor, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, folder);
  g_object_unref(folder->file_monitor);

  remove_watch(folder);
  g_object_unref(folder->vfs_monitor);

  if (folder->corresponding_file != nullptr) {
    GObject* file = G_OBJECT(folder->corresponding_file);
    if (g_object_get_qdata(file, folder_quark()) == folder) g_object_set_qdata(file, folder_quark(), nullptr);
    g_object_unref(file);
  }

  dravik_file_list_free(folder->files);
  delete folder->priv;

  G_OBJECT_CLASS(dravik_folder_parent_class)->finalize(object);
}

static void dravik_folder_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_LOADING:
      g_value_set_boolean(value, dravik_folder_get_loading(DRAVIK_FOLDER(object)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
      break;
  }
}

static void dravik_folder_class_init(DravikFolderClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_folder_finalize;
  gobject_class->get_property = dravik_folder_get_property;

  g_object_class_install_property(
      gobject_class, PROP_LOADING,
      g_param_spec_boolean("loading", "loading", "loading", FALSE,
                           GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

  GType type = G_TYPE_FROM_CLASS(klass);
  folder_signals[ERROR] =
      g_signal_new("error", type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(DravikFolderClass, error), nullptr, nullptr,
                   g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
  folder_signals[FILES_ADDED] = g_signal_new("files-added", type, G_SIGNAL_RUN_LAST,
                                             G_STRUCT_OFFSET(DravikFolderClass, files_added), nullptr, nullptr,
                                             g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
  folder_signals[FILES_REMOVED] = g_signal_new("files-removed", type, G_SIGNAL_RUN_LAST,
                                               G_STRUCT_OFFSET(DravikFolderClass, files_removed), nullptr,
                                               nullptr, g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1,
                                               G_TYPE_POINTER);
}

namespace {

DravikFolder* get_for_file(DravikFile* file, bool in_background) {
  auto* folder = static_cast<DravikFolder*>(g_object_get_qdata(G_OBJECT(file), folder_quark()));
  if (folder != nullptr) return DRAVIK_FOLDER(g_object_ref(folder));

  folder = DRAVIK_FOLDER(g_object_new(DRAVIK_TYPE_FOLDER, nullptr));
  folder->corresponding_file = DRAVIK_FILE(g_object_ref(file));
  ruk_gtk_object_ref_sink(folder);
  g_object_set_qdata(G_OBJECT(file), folder_quark(), folder);
  if (in_background)
    start_load(folder);
  else
    dravik_folder_reload(folder);
  return folder;
}

}  // namespace

DravikFolder* dravik_folder_get_for_file(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return get_for_file(file, false);
}

DravikFolder* dravik_folder_get_for_file_in_background(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return get_for_file(file, true);
}

DravikFile* dravik_folder_get_corresponding_file(DravikFolder* folder) { return folder->corresponding_file; }

GList* dravik_folder_get_files(DravikFolder* folder) { return folder->files; }

gboolean dravik_folder_get_loading(DravikFolder* folder) {
  kal_return_val_if_fail(DRAVIK_IS_FOLDER (folder), FALSE);
  return folder->priv->load != nullptr;
}

void dravik_folder_reload(DravikFolder* folder) {
  kal_return_if_fail(DRAVIK_IS_FOLDER (folder));
  relist(folder, true);
}

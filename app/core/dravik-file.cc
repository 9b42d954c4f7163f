/*
 * Keeps one live object per path and lets its record be a cheap stub until something asks for
 * more. The look-ups consult a cache that holds no reference on the files, so finalize has to take
 * the entry out. Accessors that need full facts pass through dravik_file_refresh_if_stale, which
 * swaps the record without a signal, while reloads and renames announce what they did. A monitor
 * event ends in a reload or in the destruction of the file. Nothing here locks the cache, the
 * slots or the record, so a worker thread goes through the deferred reload, which reads by a
 * private path.
 */
#include "app/core/dravik-file.h"

#include <glib/gi18n-lib.h>
#include <unistd.h>

#include <cstring>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-file-private.h"
#include "config/kal-check.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "widgets/ruk-icon-names.h"

namespace {

// GObject reserves property id 0, so PROP_0 fills that place and real properties start at 1.
enum { PROP_0, PROP_STRING_REPRESENTATION };
enum { DESTROY, LAST_SIGNAL };

guint file_signals[LAST_SIGNAL];

// Both are keys for data attached to the object. The count tells how many watchers there are; the
// handle exists while the count is above zero, and clearing it ends the monitoring.
constexpr const char kWatchCount[] = "dravik-file-watch-count";
constexpr const char kWatchHandle[] = "dravik-file-watch-handle";

// Path -> file. Holds one reference on each key path and none on the files.
GHashTable* file_cache = nullptr;

DravikVfsUserManager* user_manager = nullptr;
uid_t effective_user = 0;

// Shared slots, each cleared by a weak pointer when its object goes.
DravikMetafile* metafile_slot = nullptr;
DravikVfsMonitor* monitor_slot = nullptr;

GHashTable* cache() {
  if (file_cache == nullptr)
    file_cache = g_hash_table_new_full(dravik_vfs_path_hash, dravik_vfs_path_equal,
                                       reinterpret_cast<GDestroyNotify>(dravik_vfs_path_unref), nullptr);
  return file_cache;
}

void cache_insert(DravikVfsPath* path, DravikFile* file) {
  // Replacing keeps the key consistent with the value: the entry's path is
  // the one the file now has.
  g_hash_table_replace(cache(), dravik_vfs_path_ref(path), file);
}

// Another object may have taken the path meanwhile (a rename onto it); its
// entry must stay, or two objects would end up for one path.
void cache_remove_if_self(DravikVfsPath* path, DravikFile* file) {
  if (file_cache != nullptr && g_hash_table_lookup(file_cache, path) == file)
    g_hash_table_remove(file_cache, path);
}

// The wall clock in tenths of a second, wrapping at 2^32.
guint32 now_tenths() {
  // At 1234567 microseconds this gives 1 * 10 + 234567 / 100000 = 12 tenths. The cut to 32 bits is
  // harmless as long as stamps are compared by unsigned subtraction.
  gint64 us = g_get_real_time();
  return static_cast<guint32>(static_cast<guint64>(us / G_USEC_PER_SEC) * 10u +
                              static_cast<guint64>(us % G_USEC_PER_SEC) / 100000u);
}

void stamp(DravikFile* file) { file->refresh_stamp = now_tenths(); }

// Takes over INFO's reference.
void replace_info(DravikFile* file, DravikVfsInfo* info) {
  // The new record is in place before the old one is released, so file->info does not point at
  // freed memory in between. A pointer to the old record or its path taken before this call may be
  // dead after it, unless the holder has its own reference.
  DravikVfsInfo* old = file->info;
  file->info = info;
  if (old != nullptr) dravik_vfs_info_unref(old);
}

// Missing data reads as a null pointer and so as 0, which is why a new file needs no set-up to
// count as unwatched.
gint watch_count(DravikFile* file) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(file), kWatchCount)); }

void set_watch_count(DravikFile* file, gint count) {
  g_object_set_data(G_OBJECT(file), kWatchCount, GINT_TO_POINTER(count));
}

// Runs as the destroy notify of the handle, from dravik_file_unwatch or when a file that is still
// watched is finalized. The file with a handle holds one monitor reference, so the slot is set
// here. The handle must go first: the unref may end the monitor and clear the slot.
void remove_watch(gpointer handle) {
  DravikVfsMonitor* monitor = monitor_slot;
  dravik_vfs_monitor_remove(monitor, static_cast<DravikVfsMonitorHandle*>(handle));
  g_object_unref(monitor);
}

void monitor_event(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event, DravikVfsPath* handle_path,
                   DravikVfsPath* event_path, gpointer user_data) {
  // Only news about the watched path itself counts; an event for another path must not reload or
  // destroy this file.
  if (!dravik_vfs_path_equal(event_path, handle_path)) return;
  // The file may lose its last holder while it reloads or goes.
  auto file = kal::ref(DRAVIK_FILE(user_data));
  switch (event) {
    case DRAVIK_VFS_MONITOR_EVENT_CHANGED:
    case DRAVIK_VFS_MONITOR_EVENT_CREATED: dravik_file_reload(file.get()); break;
    case DRAVIK_VFS_MONITOR_EVENT_DELETED: dravik_file_destroy(file.get()); break;
  }
}

// The flag records that this file already owns its one reference, so repeated calls take no more.
// As long as one file owns a reference the slot stays filled, and the next file shares that object
// instead of asking for the default again.
DravikMetafile* file_metafile(DravikFile* file) {
  if ((file->flags & DRAVIK_FILE_OWNS_METAFILE_REFERENCE) == 0) {
    if (metafile_slot == nullptr) {
      metafile_slot = dravik_metafile_get_default();
      g_object_add_weak_pointer(G_OBJECT(metafile_slot), reinterpret_cast<gpointer*>(&metafile_slot));
    } else {
      g_object_ref(metafile_slot);
    }
    file->flags |= DRAVIK_FILE_OWNS_METAFILE_REFERENCE;
  }
  return metafile_slot;
}

// DravikxFileInfo

gchar* file_info_get_name(DravikxFileInfo* file_info) {
  return g_strdup(dravik_vfs_path_get_name(DRAVIK_FILE(file_info)->info->path));
}

gchar* file_info_get_uri(DravikxFileInfo* file_info) {
  return dravik_vfs_path_dup_uri(DRAVIK_FILE(file_info)->info->path);
}

gchar* file_info_get_parent_uri(DravikxFileInfo* file_info) {
  // Null for the root, which has no parent; the caller gets null in turn.
  DravikVfsPath* parent = dravik_vfs_path_get_parent(DRAVIK_FILE(file_info)->info->path);
  return parent != nullptr ? dravik_vfs_path_dup_uri(parent) : nullptr;
}

gchar* file_info_get_uri_scheme(DravikxFileInfo* file_info) {
  kal::GChars uri(dravik_vfs_path_dup_uri(DRAVIK_FILE(file_info)->info->path));
  const gchar* colon = strchr(uri.get(), ':');
  return g_strndup(uri.get(), colon != nullptr ? static_cast<gsize>(colon - uri.get()) : strlen(uri.get()));
}

gchar* file_info_get_mime_type(DravikxFileInfo* file_info) {
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(DRAVIK_FILE(file_info));
  return mime_info != nullptr ? g_strdup(dravik_vfs_mime_info_get_name(mime_info)) : nullptr;
}

gboolean file_info_has_mime_type(DravikxFileInfo* file_info, const gchar* mime_type) {
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(DRAVIK_FILE(file_info));
  if (mime_info == nullptr) return FALSE;
  // An exact match answers without the database. Otherwise the types the database relates to this
  // one are searched up to the first match, so a file can have more than one type.
  if (strcmp(dravik_vfs_mime_info_get_name(mime_info), mime_type) == 0) return TRUE;
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  GList* infos = dravik_vfs_mime_database_get_infos_for_info(database.get(), mime_info);
  gboolean found = FALSE;
  for (GList* l = infos; l != nullptr && !found; l = l->next)
    found = strcmp(dravik_vfs_mime_info_get_name(static_cast<DravikVfsMimeInfo*>(l->data)), mime_type) == 0;
  dravik_vfs_mime_info_list_free(infos);
  return found;
}

gboolean file_info_is_directory(DravikxFileInfo* file_info) { return dravik_file_is_directory(DRAVIK_FILE(file_info)); }

// The caller gets its own reference. A later refresh puts another record in the file and leaves
// this one as it was, so a held record is a snapshot.
DravikVfsInfo* file_info_get_vfs_info(DravikxFileInfo* file_info) {
  return dravik_vfs_info_ref(DRAVIK_FILE(file_info)->info);
}

// Whatever thumbnail state was known belonged to the old content, so it goes back to unknown
// before the file monitor passes the news on and listeners ask for it.
void file_info_changed(DravikxFileInfo* file_info) {
  DravikFile* file = DRAVIK_FILE(file_info);
  dravik_file_set_thumb_state(file, DRAVIK_FILE_THUMB_STATE_UNKNOWN);
  dravik_file_monitor_file_changed(file);
}

void file_info_iface_init(DravikxFileInfoIface* iface) {
  iface->get_name = file_info_get_name;
  iface->get_uri = file_info_get_uri;
  iface->get_parent_uri = file_info_get_parent_uri;
  iface->get_uri_scheme = file_info_get_uri_scheme;
  iface->get_mime_type = file_info_get_mime_type;
  iface->has_mime_type = file_info_has_mime_type;
  iface->is_directory = file_info_is_directory;
  iface->get_vfs_info = file_info_get_vfs_info;
  iface->changed = file_info_changed;
}

}  // namespace

G_DEFINE_TYPE_WITH_CODE(DravikFile, dravik_file, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_FILE_INFO, file_info_iface_init))

static void dravik_file_init(DravikFile*) {}

static void dravik_file_dispose(GObject* object) {
  DravikFile* file = DRAVIK_FILE(object);
  // Each run announces the end once; a destroy from a "destroy" handler
  // finds the bit set and does nothing.
  if ((file->flags & DRAVIK_FILE_IN_DESTRUCTION) == 0) {
    file->flags |= DRAVIK_FILE_IN_DESTRUCTION;
    g_signal_emit(object, file_signals[DESTROY], 0);
    // Cleared again because dispose can run twice: once from dravik_file_destroy and once when the
    // last reference goes. The parent's dispose disconnects the signal handlers, so the second
    // emission reaches just those connected since, and the class handler.
    file->flags &= ~DRAVIK_FILE_IN_DESTRUCTION;
  }
  G_OBJECT_CLASS(dravik_file_parent_class)->dispose(object);
}

static void dravik_file_finalize(GObject* object) {
  DravikFile* file = DRAVIK_FILE(object);
  // The entry leaves the cache here and not in dispose, so a destroyed file that is still held can
  // still be looked up. This must come before the record is released, as the path used as key
  // belongs to it.
  if (file->info != nullptr) cache_remove_if_self(file->info->path, file);
  // Gives back the reference taken in file_metafile; a file that did not ask for metadata has none
  // to return.
  if ((file->flags & DRAVIK_FILE_OWNS_METAFILE_REFERENCE) != 0 && metafile_slot != nullptr)
    g_object_unref(metafile_slot);
  if (file->info != nullptr) dravik_vfs_info_unref(file->info);
  file->info = nullptr;
  G_OBJECT_CLASS(dravik_file_parent_class)->finalize(object);
}

static void dravik_file_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_STRING_REPRESENTATION:
      // The value takes over the new string, so it is not freed here.
      g_value_take_string(value, dravik_vfs_path_dup_uri(DRAVIK_FILE(object)->info->path));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// The one property is read-only, and GObject refuses writes to it before they would get here.
static void dravik_file_set_property(GObject*, guint, const GValue*, GParamSpec*) {}

static void dravik_file_class_init(DravikFileClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_file_dispose;
  gobject_class->finalize = dravik_file_finalize;
  gobject_class->get_property = dravik_file_get_property;
  gobject_class->set_property = dravik_file_set_property;

  user_manager = dravik_vfs_user_manager_get_default();
  effective_user = geteuid();

  g_object_class_install_property(
      gobject_class, PROP_STRING_REPRESENTATION,
      g_param_spec_string("string-representation", "String Representation",
                          "String representation of this object instance", nullptr,
                          GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

  // With the cleanup stage the class handler runs after the connected handlers, so these see the
  // file before the class does its part.
  file_signals[DESTROY] =
      g_signal_new(g_intern_static_string("destroy"), G_TYPE_FROM_CLASS(klass),
                   GSignalFlags(G_SIGNAL_RUN_CLEANUP | G_SIGNAL_NO_RECURSE | G_SIGNAL_NO_HOOKS),
                   G_STRUCT_OFFSET(DravikFileClass, destroy), nullptr, nullptr, g_cclosure_marshal_VOID__VOID,
                   G_TYPE_NONE, 0);
}

namespace {

// The class sets up the shared facts; it is never released.
void ensure_class() {
  static gpointer klass = g_type_class_ref(DRAVIK_TYPE_FILE);
  (void)klass;
}

// Judges the record as it stands and reads nothing, so callers wanting a sure answer refresh
// first. A ".directory" file is left out even though its type may be the same.
gboolean is_desktop_entry(const DravikVfsInfo* info) {
  return info->mime_info != nullptr &&
         strcmp(dravik_vfs_mime_info_get_name(info->mime_info), "application/x-desktop") == 0 &&
         strcmp(dravik_vfs_path_get_name(info->path), ".directory") != 0;
}

}  // namespace

DravikVfsUserManager* _dravik_file_get_user_manager(void) {
  // A caller may come before the first file exists; the class would then not be set up and the
  // manager would still be null.
  ensure_class();
  return user_manager;
}

uid_t _dravik_file_get_effective_user(void) {
  ensure_class();
  return effective_user;
}

gboolean _dravik_file_is_stale(DravikFile* file) {
  // A stub is stale whatever its stamp says, so stamping it does not delay the full read.
  if ((file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0) return TRUE;
  // Unsigned subtraction survives the wrap: a stamp of 4294967290 and a clock of 5 differ by 11,
  // which is more than 9, so the link is read again. A clock set back gives a huge difference and
  // likewise leads to a read, not to a long wait.
  return file->info->type == DRAVIK_VFS_FILE_TYPE_SYMLINK && guint32(now_tenths() - file->refresh_stamp) > 9;
}

// Look-up

DravikFile* dravik_file_get_for_info(DravikVfsInfo* info) {
  // Returns a reference the caller must release, for a cached file as for a new one. A new file is
  // not stamped here, so its stamp is 0 and a symbolic link counts as stale the first time it is
  // asked about.
  kal_return_val_if_fail(info != NULL, NULL);
  auto* file = static_cast<DravikFile*>(g_hash_table_lookup(cache(), info->path));
  if (file != nullptr) {
    g_object_ref(file);
    // A stub matches anything of its path, so a listing never replaces
    // full information by a stub.
    if (file->info != info && !dravik_vfs_info_matches(file->info, info)) {
      replace_info(file, dravik_vfs_info_ref(info));
      dravikx_file_info_changed(DRAVIKX_FILE_INFO(file));
    }
    return file;
  }
  file = DRAVIK_FILE(g_object_new(DRAVIK_TYPE_FILE, nullptr));
  file->info = dravik_vfs_info_ref(info);
  cache_insert(info->path, file);
  return file;
}

DravikFile* dravik_file_get_for_path(DravikVfsPath* path, GError** error) {
  kal_return_val_if_fail(path != NULL, NULL);
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);
  // A cached file is returned as it is, without a look at the disk; callers who need current facts
  // use a refreshing accessor or a reload.
  if (auto* cached = static_cast<DravikFile*>(g_hash_table_lookup(cache(), path)))
    return DRAVIK_FILE(g_object_ref(cached));
  // The quick read gives a stub at little cost. Going on through dravik_file_get_for_info keeps
  // the creation of files and their cache entries in one place.
  auto info = kal::adopt(dravik_vfs_info_new_for_path_fast(path, error));
  if (!info) return nullptr;
  DravikFile* file = dravik_file_get_for_info(info.get());
  stamp(file);
  return file;
}

DravikFile* dravik_file_get_for_uri(const gchar* uri, GError** error) {
  kal_return_val_if_fail(uri != NULL, NULL);
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);
  auto path = kal::adopt(dravik_vfs_path_new(uri, error));
  if (!path) return nullptr;
  return dravik_file_get_for_path(path.get(), error);
}

DravikFile* dravik_file_get_parent(DravikFile* file, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);
  DravikVfsPath* parent = dravik_vfs_path_get_parent(file->info->path);
  // Having no parent is an ordinary case for the root, so it is reported through the error and not
  // as a failed precondition.
  if (parent == nullptr) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOENT, _("The root folder has no parent"));
    return nullptr;
  }
  return dravik_file_get_for_path(parent, error);
}

// Unlike the other look-ups this adds no reference and creates nothing. The result may be null,
// and a caller who keeps it must take a reference.
DravikFile* dravik_file_cache_lookup(DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, NULL);
  return static_cast<DravikFile*>(g_hash_table_lookup(cache(), path));
}

void dravik_file_list_free(GList* file_list) { g_list_free_full(file_list, g_object_unref); }

// Walking from the tail and prepending keeps the order without searching for the end at each step.
// The paths carry their own references, which the caller releases together with the list.
GList* dravik_file_list_to_path_list(GList* file_list) {
  GList* paths = nullptr;
  for (GList* l = g_list_last(file_list); l != nullptr; l = l->prev)
    paths = g_list_prepend(paths, dravik_vfs_path_ref(DRAVIK_FILE(l->data)->info->path));
  return paths;
}

// Information

void dravik_file_mark_stale(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  // Records are not changed once handed out (a listing or a job may share
  // this one), so the mark goes on a copy of our own.
  DravikVfsInfo* info = dravik_vfs_info_copy(file->info);
  // The flag makes the next refreshing accessor read in full. The unknown type is needed too,
  // because dravik_file_is_directory trusts a known type and would go on answering from the old
  // one.
  info->flags |= DRAVIK_VFS_INFO_FLAG_FAST;
  info->type = DRAVIK_VFS_FILE_TYPE_UNKNOWN;
  replace_info(file, info);
}

void dravik_file_refresh_if_stale(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  if (_dravik_file_is_stale(file)) {
    // If the read fails the old record stays. No "changed" is sent, since accessors call this in
    // the middle of a listener's work.
    if (DravikVfsInfo* info = dravik_vfs_info_new_for_path(file->info->path, nullptr)) replace_info(file, info);
  }
  // The stamp moves whether or not anything was read, so the time runs from the last asking: a
  // link asked about every half second is not read again by this route.
  stamp(file);
}

gboolean dravik_file_needs_background_refresh(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  if (!_dravik_file_is_stale(file)) return FALSE;
  DravikVfsInfo* info = file->info;
  // Being stale is not enough. A stub with a known plain type can be shown as it is; an unknown
  // type, a link or a desktop entry can look different once read in full.
  if (info->type == DRAVIK_VFS_FILE_TYPE_UNKNOWN || info->type == DRAVIK_VFS_FILE_TYPE_SYMLINK) return TRUE;
  return is_desktop_entry(info);
}

DravikVfsMimeInfo* dravik_file_get_mime_info(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  dravik_file_refresh_if_stale(file);
  return file->info->mime_info;
}

gboolean dravik_file_is_directory(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  // A known type is trusted even in a stub, which spares a read for most entries of a folder.
  if (file->info->type == DRAVIK_VFS_FILE_TYPE_UNKNOWN || file->info->type == DRAVIK_VFS_FILE_TYPE_SYMLINK)
    dravik_file_refresh_if_stale(file);
  return file->info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY;
}

// Reads nothing, so an unknown type or a link gives FALSE even if it leads to a folder.
gboolean dravik_file_is_directory_no_refresh(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  return file->info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY;
}

// Lets a caller who knows better settle an undecided type without a read. A type already known is
// left alone, and so is the stub flag, so a stub is still read in full later.
void dravik_file_assume_directory(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  if (file->info->type != DRAVIK_VFS_FILE_TYPE_UNKNOWN && file->info->type != DRAVIK_VFS_FILE_TYPE_SYMLINK) return;
  // As with the stale mark: our own copy, the shared record stays as it is.
  DravikVfsInfo* info = dravik_vfs_info_copy(file->info);
  info->type = DRAVIK_VFS_FILE_TYPE_DIRECTORY;
  replace_info(file, info);
}

gboolean dravik_file_is_executable(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  // A set bit is believed at once; a missing one may just mean that the record is a stub or a link
  // has moved on, so the types below are refreshed before the answer is no.
  if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE) != 0) return TRUE;
  switch (file->info->type) {
    case DRAVIK_VFS_FILE_TYPE_UNKNOWN:
    case DRAVIK_VFS_FILE_TYPE_REGULAR:
    case DRAVIK_VFS_FILE_TYPE_SYMLINK:
      dravik_file_refresh_if_stale(file);
      return (file->info->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE) != 0;
    default: return FALSE;
  }
}

gboolean dravik_file_is_desktop_file(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  dravik_file_refresh_if_stale(file);
  return is_desktop_entry(file->info);
}

// Works from the record at hand without refreshing it. The more specific look wins: home, desktop,
// an icon named after the program, then the icon of the type. The result is borrowed and must not
// be freed; it is null when the type is not known yet.
const gchar* dravik_file_get_icon_name(DravikFile* file, DravikFileIconState icon_state, GtkIconTheme* icon_theme) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  kal_return_val_if_fail(GTK_IS_ICON_THEME (icon_theme), NULL);
  // Each name through its chain, so a current theme without the old names
  // still draws the home, the desktop and the drop target as such.
  if (dravik_vfs_path_is_home(file->info->path))
    if (const gchar* home = ruk_icon_names_resolve(icon_theme, "gnome-fs-home")) return home;
  if (dravik_file_is_desktop_folder(file))
    if (const gchar* desktop = ruk_icon_names_resolve(icon_theme, "gnome-fs-desktop")) return desktop;
  // Points into the path, so it lasts no longer than the path does.
  const gchar* own_name = dravik_vfs_path_get_name(file->info->path);
  if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE) != 0 && gtk_icon_theme_has_icon(icon_theme, own_name))
    return own_name;
  if (file->info->mime_info == nullptr) return nullptr;
  const gchar* name = dravik_vfs_mime_info_lookup_icon_name(file->info->mime_info, icon_theme);
  // Only a folder with the plain folder icon changes its look as a drop target or when open; a
  // type with an icon of its own keeps it, and home and desktop have returned above.
  if ((icon_state == DRAVIK_FILE_ICON_STATE_DROP || icon_state == DRAVIK_FILE_ICON_STATE_OPEN) &&
      g_strcmp0(name, ruk_icon_names_resolve(icon_theme, "gnome-fs-directory")) == 0)
    if (const gchar* accept = ruk_icon_names_resolve(icon_theme, "gnome-fs-directory-accept")) return accept;
  return name;
}

const gchar* dravik_file_get_metafile_value(DravikFile* file, DravikMetafileKey key, const gchar* default_value) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), NULL);
  return dravik_metafile_fetch(file_metafile(file), file->info->path, key, default_value);
}

void dravik_file_set_metafile_value(DravikFile* file, DravikMetafileKey key, const gchar* value,
                                    const gchar* default_value, guint scope_mask) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  dravik_metafile_store(file_metafile(file), file->info->path, key, value, default_value, scope_mask);
}

DravikFileThumbState dravik_file_get_thumb_state(DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), DRAVIK_FILE_THUMB_STATE_UNKNOWN);
  return DravikFileThumbState(file->flags & DRAVIK_FILE_THUMB_STATE_MASK);
}

void dravik_file_set_thumb_state(DravikFile* file, DravikFileThumbState state) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  // The thumbnail state shares this word with the destruction and metafile bits, so both sides are
  // masked; a plain assignment would lose the metafile reference.
  file->flags = (file->flags & ~guint(DRAVIK_FILE_THUMB_STATE_MASK)) | (state & DRAVIK_FILE_THUMB_STATE_MASK);
}

// Deferred reload

// The worker read INFO through a private copy of the path (paths are not
// shared across threads); the file's own path takes its place, so that a
// folder read in full does not keep a second path chain for every file.
namespace {
void adopt_own_path(DravikVfsInfo* info, DravikVfsPath* own) {
  if (info->path == own || !dravik_vfs_path_equal(info->path, own)) return;
  DravikVfsPath* copy = info->path;
  // The display name may be a pointer into the path's own name instead of a separate string. It
  // has to move to the file's path before the copy is released, or it would dangle.
  if (info->display_name == dravik_vfs_path_get_name(copy))
    info->display_name = const_cast<gchar*>(dravik_vfs_path_get_name(own));
  info->path = dravik_vfs_path_ref(own);
  dravik_vfs_path_unref(copy);
}
}  // namespace

// First of three steps: the file's thread prepares, a worker loads, the file's thread applies. A
// fresh file or none leaves the reload unarmed, and the later steps then do nothing.
void dravik_file_deferred_reload_init(DravikFileDeferredReload* reload, DravikFile* file) {
  kal_return_if_fail(reload != NULL);
  reload->armed = FALSE;
  reload->path = nullptr;
  reload->info = nullptr;
  if (file == nullptr || !_dravik_file_is_stale(file)) return;
  reload->armed = TRUE;
  // Going through the URI builds a path that shares nothing with the file's own, so the worker can
  // use and release it freely.
  kal::GChars uri(dravik_vfs_path_dup_uri(file->info->path));
  reload->path = dravik_vfs_path_new(uri.get(), nullptr);
}

// Touches the reload alone and not the file, which is what lets it run on a worker. A second call
// returns the record already read. The result is still owned by the reload, so the caller must not
// release it.
DravikVfsInfo* dravik_file_deferred_reload_load(DravikFileDeferredReload* reload) {
  kal_return_val_if_fail(reload != NULL, NULL);
  if (reload->armed && reload->path != nullptr && reload->info == nullptr)
    reload->info = dravik_vfs_info_new_for_path(reload->path, nullptr);
  return reload->info;
}

// Ends the reload in every case and leaves it empty, so applying or clearing it again does
// nothing. TRUE means the file has a new record; no "changed" is sent, so telling listeners is up
// to the caller.
gboolean dravik_file_deferred_reload_apply(DravikFileDeferredReload* reload, DravikFile* file) {
  kal_return_val_if_fail(reload != NULL, FALSE);
  if (reload->path != nullptr) dravik_vfs_path_unref(reload->path);
  reload->path = nullptr;
  gboolean applied = FALSE;
  if (file != nullptr && reload->armed && reload->info != nullptr) {
    adopt_own_path(reload->info, file->info->path);
    // The file takes over the reload's reference, which is why the pointer below is cleared
    // without an unref.
    replace_info(file, reload->info);
    stamp(file);
    applied = TRUE;
  } else if (reload->info != nullptr) {
    dravik_vfs_info_unref(reload->info);
  }
  reload->info = nullptr;
  reload->armed = FALSE;
  return applied;
}

void dravik_file_deferred_reload_clear(DravikFileDeferredReload* reload) {
  // Without a file, apply releases the path and the record and changes nothing else.
  dravik_file_deferred_reload_apply(reload, nullptr);
}

// Watching, renaming, reloading, destruction

void dravik_file_watch(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  gint count = watch_count(file);
  // Only the first watcher sets up a handle and takes a monitor reference; three calls still mean
  // one handle and a count of 3. The handle gets the file without a reference, so watching does
  // not keep it alive.
  if (count == 0) {
    if (monitor_slot == nullptr) {
      monitor_slot = dravik_vfs_monitor_get_default();
      g_object_add_weak_pointer(G_OBJECT(monitor_slot), reinterpret_cast<gpointer*>(&monitor_slot));
    } else {
      g_object_ref(monitor_slot);
    }
    DravikVfsMonitorHandle* handle =
        dravik_vfs_monitor_add_file(monitor_slot, file->info->path, monitor_event, file);
    g_object_set_data_full(G_OBJECT(file), kWatchHandle, handle, remove_watch);
  }
  set_watch_count(file, count + 1);
}

void dravik_file_unwatch(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  gint count = watch_count(file);
  kal_return_if_fail(count > 0);
  // Dropping the data runs remove_watch at once.
  if (count == 1) g_object_set_data(G_OBJECT(file), kWatchHandle, nullptr);
  set_watch_count(file, count - 1);
}

gboolean dravik_file_rename(DravikFile* file, const gchar* name, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(name != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  // Every rename, whoever asks for it, keeps the bytes of a name that is
  // not text rather than writing the characters shown in their place.
  if (!dravik_file_check_new_name(file, name, error)) return FALSE;
  // The rename gives the record another path, and the old one is still needed to find the cache
  // entry.
  auto old_path = kal::ref(file->info->path);
  if (!dravik_vfs_info_rename(file->info, name, error)) return FALSE;

  // The handle is bound to the old path and must be made anew. With three watchers the count goes
  // from 3 to 1, unwatch drops the handle at 0, watch adds one for the new path at 1, and the
  // count is put back to 3.
  gint count = watch_count(file);
  if (count > 0) {
    set_watch_count(file, 1);
    dravik_file_unwatch(file);
    dravik_file_watch(file);
    set_watch_count(file, count);
  }

  cache_remove_if_self(old_path.get(), file);
  // If another file held the new path, this one takes over its entry; when that file is finalized,
  // cache_remove_if_self sees the entry is not its own.
  cache_insert(file->info->path, file);

  // A handler of the first signal may drop the last reference, and the second still needs the
  // file. By now cache and watch agree with the new path, so handlers can look the file up.
  auto keep = kal::ref(file);
  dravikx_file_info_renamed(DRAVIKX_FILE_INFO(file));
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file));
  return TRUE;
}

namespace {

// Reads the information again; QUIET leaves out "changed" when nothing
// changed. Whether the file is still there.
bool reload(DravikFile* file, bool quiet) {
  // What was known in full is read in full again: a stub in its place would
  // forget the size, the dates and where a link points until the next
  // refreshing accessor, and views that sort or sum by them would go on
  // showing the old state.
  const bool full = (file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) == 0;
  DravikVfsInfo* info = full ? dravik_vfs_info_new_for_path(file->info->path, nullptr)
                             : dravik_vfs_info_new_for_path_fast(file->info->path, nullptr);
  // A failed read is taken to mean that the file is gone. Listeners learn of it through its
  // destruction, not through "changed".
  if (info == nullptr) {
    dravik_file_destroy(file);
    return false;
  }
  // Compared before the swap, as the old record may be freed by it. Even when both match, the new
  // one is put in and stamped; just the signal is left out.
  const bool same = quiet && dravik_vfs_info_matches(file->info, info);
  replace_info(file, info);
  stamp(file);
  if (!same) dravikx_file_info_changed(DRAVIKX_FILE_INFO(file));
  return true;
}

}  // namespace

void dravik_file_reload(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  reload(file, false);
}

void _dravik_file_reload_if_changed(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  reload(file, true);
}

void dravik_file_destroy(DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  // Handlers may ask for destruction again while it is under way; without this check the file
  // monitor would be told twice.
  if ((file->flags & DRAVIK_FILE_IN_DESTRUCTION) != 0) return;
  auto keep = kal::ref(file);
  // The file monitor hears first, while the object is still whole, and the "destroy" signal
  // follows from dispose. The memory stays until the last holder lets go, so holders are expected
  // to release the file on either notice.
  dravik_file_monitor_file_destroyed(file);
  g_object_run_dispose(G_OBJECT(file));
}

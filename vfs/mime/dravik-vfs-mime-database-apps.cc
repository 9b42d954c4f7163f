// Applications and defaults of the MIME database: the "mimeapps.list"
// files of the configuration folders and of every data directory's
// "applications" folder, then "defaults.list" and "mimeinfo.cache" of
// those folders, the user's choice of a default, and the small desktop
// entries written for commands the user typed.
#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "config/extra-resource.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-resource.h"
#include "config/velk-utils.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/mime/dravik-vfs-mime-apps-list.h"
#include "vfs/mime/dravik-vfs-mime-database-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-list-file.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using kal::MimeDatabaseLocker;

constexpr guint kCleanerInterval = 300000;
constexpr gint kCleanerPriority = 300;
constexpr gsize kMaxPath = 4096;

struct DirectoryTable {
  DravikVfsPath* applications;  // the directory's "applications" folder
  DravikVfsMonitorHandle* defaults_handle;
  GHashTable* defaults;  // DravikVfsMimeInfo -> NULL-terminated desktop ids
  DravikVfsMonitorHandle* cache_handle;
  GHashTable* cache;
};

// One "mimeapps.list", in the order they count.
struct AppsListTable {
  DravikVfsPath* path;
  // The watch on its folder, held by the first list of each folder: other
  // programs replace the file by a rename, which a watch on the file
  // itself would not outlive.
  DravikVfsMonitorHandle* handle;
  GHashTable* defaults;  // DravikVfsMimeInfo -> NULL-terminated desktop ids
  GHashTable* added;
  GHashTable* removed;
};

struct AppsState {
  DravikVfsMonitor* monitor;
  DirectoryTable* tables;
  AppsListTable* lists;
  guint n_lists;
};

AppsState* state_of(DravikVfsMimeDatabase* database) {
  return static_cast<AppsState*>(database->directory_tables);
}

void unref_info(gpointer info) {
  dravik_vfs_mime_info_unref(static_cast<DravikVfsMimeInfo*>(info));
}

GHashTable* new_list_table() {
  return g_hash_table_new_full(dravik_vfs_mime_info_hash, dravik_vfs_mime_info_equal, unref_info,
                               reinterpret_cast<GDestroyNotify>(g_strfreev));
}

}  // namespace

namespace {

void add_list_entry(DravikVfsMimeDatabase* database, GHashTable* table, const std::string& type,
                    std::vector<std::string>& ids) {
  gchar** array = g_new0(gchar*, ids.size() + 1);
  for (size_t n = 0; n < ids.size(); ++n) array[n] = g_strdup(ids[n].c_str());
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info_locked(database, type.c_str());
  g_hash_table_replace(table, info, array);
}

// Fills TABLE from the entries of the list text's table GROUP; the lines
// of every other group go to OTHERS when it is not NULL.
void parse_list_text(DravikVfsMimeDatabase* database, const std::string& text, const gchar* group, GHashTable* table,
                     std::string* others) {
  dravik_vfs_mime_list_parse(
      text, group,
      [database, table](const std::string& type, std::vector<std::string>& ids) {
        add_list_entry(database, table, type, ids);
      },
      others);
}

}  // namespace

// Reads one "defaults.list" or "mimeinfo.cache" into a table: only the
// lines of its table group. In "defaults.list" the other groups
// ("[Added Associations]", "[Removed Associations]") say something else
// than which application is the default.
static void dravik_vfs_mime_database_read_list_file(DravikVfsMimeDatabase* database, DravikVfsPath* path,
                                                    GHashTable* table, const gchar* group) {
  gchar filename[kMaxPath];
  if (dravik_vfs_path_to_string(path, filename, sizeof(filename), nullptr) < 0) return;
  parse_list_text(database, dravik_vfs_mime_list_read(filename), group, table, nullptr);
}

namespace {

// Fills the three tables of RECORD from the text of its file.
void parse_apps_list(DravikVfsMimeDatabase* database, AppsListTable* record, const std::string& text) {
  g_hash_table_remove_all(record->defaults);
  g_hash_table_remove_all(record->added);
  g_hash_table_remove_all(record->removed);
  parse_list_text(database, text, DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, record->defaults, nullptr);
  parse_list_text(database, text, DRAVIK_VFS_MIME_APPS_LIST_ADDED_GROUP, record->added, nullptr);
  parse_list_text(database, text, DRAVIK_VFS_MIME_APPS_LIST_REMOVED_GROUP, record->removed, nullptr);
}

void read_apps_list(DravikVfsMimeDatabase* database, AppsListTable* record) {
  gchar filename[kMaxPath];
  if (record->path == nullptr || dravik_vfs_path_to_string(record->path, filename, sizeof(filename), nullptr) < 0)
    return;
  parse_apps_list(database, record, dravik_vfs_mime_list_read(filename));
}

}  // namespace

static void dravik_vfs_mime_database_list_file_changed(DravikVfsMonitor*, DravikVfsMonitorHandle* handle,
                                                       DravikVfsMonitorEvent, DravikVfsPath* handle_path,
                                                       DravikVfsPath*, gpointer user_data) {
  auto* database = static_cast<DravikVfsMimeDatabase*>(user_data);
  {
    MimeDatabaseLocker locker(database);
    AppsState* state = state_of(database);
    if (state == nullptr) return;
    bool read = false;
    for (guint n = 0; n < database->n_directory_tables && !read; ++n) {
      DirectoryTable* record = &state->tables[n];
      if (handle == record->defaults_handle) {
        g_hash_table_remove_all(record->defaults);
        dravik_vfs_mime_database_read_list_file(database, handle_path, record->defaults,
                                                DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP);
        read = true;
      } else if (handle == record->cache_handle) {
        // A new cache may name applications whose files changed too.
        g_hash_table_remove_all(database->applications);
        g_hash_table_remove_all(record->cache);
        dravik_vfs_mime_database_read_list_file(database, handle_path, record->cache,
                                                DRAVIK_VFS_MIME_LIST_CACHE_GROUP);
        read = true;
      }
    }
    if (!read) return;
  }
  _dravik_vfs_mime_database_applications_changed(database);
}

namespace {

void apps_list_folder_changed(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent, DravikVfsPath*,
                              DravikVfsPath* event_path, gpointer user_data) {
  auto* database = static_cast<DravikVfsMimeDatabase*>(user_data);
  if (event_path == nullptr) return;
  {
    MimeDatabaseLocker locker(database);
    AppsState* state = state_of(database);
    if (state == nullptr) return;
    bool read = false;
    for (guint n = 0; n < state->n_lists; ++n)
      if (state->lists[n].path != nullptr && dravik_vfs_path_equal(state->lists[n].path, event_path)) {
        read_apps_list(database, &state->lists[n]);
        read = true;
      }
    if (!read) return;
  }
  _dravik_vfs_mime_database_applications_changed(database);
}

}  // namespace

static gboolean dravik_vfs_mime_database_cleaner_timer(gpointer) {
  gchar name[] = "kalmora-vfs-mime-cleaner-1";
  gchar* argv[] = {name, nullptr};
  dravik_vfs_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr);
  return TRUE;
}

static void dravik_vfs_mime_database_cleaner_timer_destroyed(gpointer user_data) {
  static_cast<DravikVfsMimeDatabase*>(user_data)->cleaner_timer_id = 0;
}

namespace {

// The data directories, the user's own first: that is where the user's
// choices are written.
gchar** application_data_dirs() {
  gchar** dirs = extra_resource_dirs(VELK_RESOURCE_DATA);
  gchar** xdg = velk_resource_dirs(VELK_RESOURCE_DATA);
  const gchar* user = xdg != nullptr ? xdg[0] : nullptr;
  GPtrArray* ordered = g_ptr_array_new();
  if (user != nullptr) g_ptr_array_add(ordered, g_strdup(user));
  for (gchar** d = dirs; d != nullptr && *d != nullptr; ++d)
    if (user == nullptr || strcmp(*d, user) != 0) g_ptr_array_add(ordered, g_strdup(*d));
  g_ptr_array_add(ordered, nullptr);
  g_strfreev(dirs);
  g_strfreev(xdg);
  return reinterpret_cast<gchar**>(g_ptr_array_free(ordered, FALSE));
}

}  // namespace

static void dravik_vfs_mime_database_load_applications(DravikVfsMimeDatabase* database) {
  if (database->directory_tables != nullptr) return;

  kal::GStrv dirs(application_data_dirs());
  auto* state = g_new0(AppsState, 1);
  state->monitor = dravik_vfs_monitor_get_default();
  guint n_dirs = g_strv_length(dirs.get());
  state->tables = g_new0(DirectoryTable, n_dirs);
  database->directory_tables = state;
  database->n_directory_tables = n_dirs;

  for (guint n = 0; n < n_dirs; ++n) {
    DirectoryTable* record = &state->tables[n];
    record->defaults = new_list_table();
    record->cache = new_list_table();
    kal::GChars folder(g_build_filename(dirs.get()[n], "applications", nullptr));
    record->applications = dravik_vfs_path_new(folder.get(), nullptr);
    if (record->applications == nullptr) continue;

    DravikVfsPath* defaults = dravik_vfs_path_relative(record->applications, "defaults.list");
    record->defaults_handle = dravik_vfs_monitor_add_file(state->monitor, defaults,
                                                          dravik_vfs_mime_database_list_file_changed, database);
    dravik_vfs_mime_database_read_list_file(database, defaults, record->defaults, DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP);
    dravik_vfs_path_unref(defaults);

    DravikVfsPath* cache = dravik_vfs_path_relative(record->applications, "mimeinfo.cache");
    record->cache_handle = dravik_vfs_monitor_add_file(state->monitor, cache,
                                                       dravik_vfs_mime_database_list_file_changed, database);
    dravik_vfs_mime_database_read_list_file(database, cache, record->cache, DRAVIK_VFS_MIME_LIST_CACHE_GROUP);
    dravik_vfs_path_unref(cache);
  }

  std::vector<std::string> lists = dravik_vfs_mime_apps_list_files(dirs.get());
  state->n_lists = guint(lists.size());
  state->lists = g_new0(AppsListTable, state->n_lists);
  for (guint n = 0; n < state->n_lists; ++n) {
    AppsListTable* record = &state->lists[n];
    record->defaults = new_list_table();
    record->added = new_list_table();
    record->removed = new_list_table();
    record->path = dravik_vfs_path_new(lists[n].c_str(), nullptr);
    if (record->path == nullptr) continue;
    DravikVfsPath* folder = dravik_vfs_path_get_parent(record->path);
    bool watched = false;
    for (guint m = 0; m < n && !watched; ++m)
      watched = state->lists[m].handle != nullptr && state->lists[m].path != nullptr &&
                dravik_vfs_path_equal(dravik_vfs_path_get_parent(state->lists[m].path), folder);
    if (!watched && folder != nullptr)
      record->handle = dravik_vfs_monitor_add_directory(state->monitor, folder, apps_list_folder_changed, database);
    read_apps_list(database, record);
  }

  if (database->cleaner_timer_id == 0)
    database->cleaner_timer_id =
        g_timeout_add_full(kCleanerPriority, kCleanerInterval, dravik_vfs_mime_database_cleaner_timer, database,
                           dravik_vfs_mime_database_cleaner_timer_destroyed);
}

void _dravik_vfs_mime_database_apps_finalize(DravikVfsMimeDatabase* database) {
  AppsState* state = state_of(database);
  if (state == nullptr) return;
  for (guint n = 0; n < database->n_directory_tables; ++n) {
    DirectoryTable* record = &state->tables[n];
    dravik_vfs_monitor_remove(state->monitor, record->defaults_handle);
    dravik_vfs_monitor_remove(state->monitor, record->cache_handle);
    g_hash_table_destroy(record->defaults);
    g_hash_table_destroy(record->cache);
    if (record->applications != nullptr) dravik_vfs_path_unref(record->applications);
  }
  for (guint n = 0; n < state->n_lists; ++n) {
    AppsListTable* record = &state->lists[n];
    dravik_vfs_monitor_remove(state->monitor, record->handle);
    g_hash_table_destroy(record->defaults);
    g_hash_table_destroy(record->added);
    g_hash_table_destroy(record->removed);
    if (record->path != nullptr) dravik_vfs_path_unref(record->path);
  }
  g_free(state->lists);
  g_object_unref(state->monitor);
  g_free(state->tables);
  g_free(state);
  database->directory_tables = nullptr;
  database->n_directory_tables = 0;
}

static DravikVfsMimeApplication* dravik_vfs_mime_database_get_application_locked(DravikVfsMimeDatabase* database,
                                                                                 const gchar* desktop_id) {
  auto* application =
      static_cast<DravikVfsMimeApplication*>(g_hash_table_lookup(database->applications, desktop_id));
  if (application == nullptr) {
    application = dravik_vfs_mime_application_new_from_desktop_id(desktop_id);
    if (application == nullptr) return nullptr;
    g_hash_table_insert(database->applications, application->desktop_id, application);
  }
  return DRAVIK_VFS_MIME_APPLICATION(g_object_ref(application));
}

namespace {

bool same_command(DravikVfsMimeApplication* a, DravikVfsMimeApplication* b) {
  const gchar* x = dravik_vfs_mime_handler_get_command(DRAVIK_VFS_MIME_HANDLER(a));
  const gchar* y = dravik_vfs_mime_handler_get_command(DRAVIK_VFS_MIME_HANDLER(b));
  return x != nullptr && y != nullptr ? strcmp(x, y) == 0 : x == y;
}

bool listed(GHashTable* table, gpointer info, const gchar* id) {
  auto* ids = static_cast<gchar**>(g_hash_table_lookup(table, info));
  for (gchar** i = ids; i != nullptr && *i != nullptr; ++i)
    if (strcmp(*i, id) == 0) return true;
  return false;
}

// Whether a "mimeapps.list" before the one of index LIMIT (before all of
// them, for the lists of the data directories) takes ID away from the type.
bool removed_before(AppsState* state, guint limit, gpointer info, const gchar* id) {
  for (guint n = 0; n < limit && n < state->n_lists; ++n)
    if (listed(state->lists[n].removed, info, id)) return true;
  return false;
}

// IDS of TABLE's entry for INFO go to RESULT unless a list before LIMIT
// removed them or an application with the same command line is there.
void collect_ids(DravikVfsMimeDatabase* database, GHashTable* table, gpointer info, guint limit, GList** result) {
  AppsState* state = state_of(database);
  auto* ids = static_cast<gchar**>(g_hash_table_lookup(table, info));
  for (gchar** id = ids; id != nullptr && *id != nullptr; ++id) {
    if (removed_before(state, limit, info, *id)) continue;
    DravikVfsMimeApplication* application = dravik_vfs_mime_database_get_application_locked(database, *id);
    if (application == nullptr) continue;
    bool seen = false;
    for (GList* r = *result; r != nullptr && !seen; r = r->next)
      seen = same_command(static_cast<DravikVfsMimeApplication*>(r->data), application);
    if (seen)
      g_object_unref(application);
    else
      *result = g_list_append(*result, application);
  }
}

enum class Pass { DEFAULTS, ADDED, CACHE };

// Every type of INFOS in order: the defaults of the "mimeapps.list" files
// and then of "defaults.list", or the added associations, or the caches.
void collect(DravikVfsMimeDatabase* database, GList* infos, Pass pass, GList** result) {
  AppsState* state = state_of(database);
  for (GList* i = infos; i != nullptr; i = i->next) {
    if (pass != Pass::CACHE)
      for (guint n = 0; n < state->n_lists; ++n)
        collect_ids(database, pass == Pass::DEFAULTS ? state->lists[n].defaults : state->lists[n].added, i->data, n,
                    result);
    if (pass != Pass::ADDED)
      for (guint n = 0; n < database->n_directory_tables; ++n)
        collect_ids(database, pass == Pass::DEFAULTS ? state->tables[n].defaults : state->tables[n].cache, i->data,
                    state->n_lists, result);
  }
}

}  // namespace

GList* dravik_vfs_mime_database_get_applications(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  kal_return_val_if_fail(info != NULL, NULL);
  MimeDatabaseLocker locker(database);
  GList* infos = dravik_vfs_mime_database_get_infos_for_info_locked(database, info);
  dravik_vfs_mime_database_load_applications(database);
  GList* result = nullptr;
  collect(database, infos, Pass::DEFAULTS, &result);
  collect(database, infos, Pass::ADDED, &result);
  collect(database, infos, Pass::CACHE, &result);
  dravik_vfs_mime_info_list_free(infos);
  return result;
}

DravikVfsMimeApplication* dravik_vfs_mime_database_get_default_application(DravikVfsMimeDatabase* database,
                                                                           DravikVfsMimeInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  kal_return_val_if_fail(info != NULL, NULL);
  {
    MimeDatabaseLocker locker(database);
    dravik_vfs_mime_database_load_applications(database);
    GList* infos = dravik_vfs_mime_database_get_infos_for_info_locked(database, info);
    // The first default that is there, of the type before its parents; of
    // the "mimeapps.list" files before "defaults.list".
    for (GList* i = infos; i != nullptr; i = i->next) {
      GList* defaults = nullptr;
      GList only = *i;
      only.next = nullptr;
      collect(database, &only, Pass::DEFAULTS, &defaults);
      if (defaults != nullptr) {
        auto* first = static_cast<DravikVfsMimeApplication*>(defaults->data);
        g_list_free_full(defaults->next, g_object_unref);
        g_list_free_1(defaults);
        dravik_vfs_mime_info_list_free(infos);
        return first;
      }
    }
    dravik_vfs_mime_info_list_free(infos);
  }
  GList* applications = dravik_vfs_mime_database_get_applications(database, info);
  if (applications == nullptr) return nullptr;
  auto* first = static_cast<DravikVfsMimeApplication*>(applications->data);
  g_list_free_full(applications->next, g_object_unref);
  g_list_free_1(applications);
  return first;
}

namespace {

// TEXT into FILENAME through a temporary file beside it and a rename (or,
// with exclusive, a link that fails when the name was taken meanwhile).
bool write_file_atomically(const std::string& filename, const std::string& text, bool exclusive, int mode,
                           GError** error) {
  std::string temp = filename + ".XXXXXX";
  std::vector<char> name(temp.begin(), temp.end());
  name.push_back('\0');
  int fd = g_mkstemp_full(name.data(), O_WRONLY | O_CLOEXEC, mode);
  if (fd < 0) {
    int saved = errno;
    g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(saved), g_strerror(saved));
    return false;
  }
  bool ok = kal::write_all(fd, text) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok) {
    if (exclusive) {
      ok = link(name.data(), filename.c_str()) == 0;
      saved = errno;
      g_unlink(name.data());
    } else {
      ok = rename(name.data(), filename.c_str()) == 0;
      saved = errno;
    }
  }
  if (!ok) {
    g_unlink(name.data());
    g_set_error_literal(error, G_FILE_ERROR, g_file_error_from_errno(saved), g_strerror(saved));
  }
  return ok;
}

// Writes the choice into the user's "mimeapps.list" and the tables.
bool write_default_application(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info,
                               DravikVfsMimeApplication* application, GError** error) {
  const gchar* type = dravik_vfs_mime_info_get_name(info);
  MimeDatabaseLocker locker(database);
  dravik_vfs_mime_database_load_applications(database);
  AppsState* state = state_of(database);

  // The user's "mimeapps.list", where every desktop program looks first
  // (after a desktop's own file) and writes the user's choices.
  const std::string filename = dravik_vfs_mime_apps_list_user_file();
  kal::GChars folder(g_path_get_dirname(filename.c_str()));
  if (!g_path_is_absolute(folder.get())) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR, g_strerror(ENOTDIR));
    return false;
  }
  if (!velk_mkdirhier(folder.get(), 0700, error)) return false;

  // Read again under the lock: another writer (another instance, the
  // cleaner, another program) may have changed the file since the monitor
  // last reported.
  kal::MimeListFileLock file(filename);
  GHashTable* current = new_list_table();
  parse_list_text(database, file.text(), DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, current, nullptr);
  std::vector<std::string> ids = {application->desktop_id};
  auto* old = static_cast<gchar**>(g_hash_table_lookup(current, info));
  for (gchar** id = old; id != nullptr && *id != nullptr; ++id)
    if (strcmp(*id, application->desktop_id) != 0) ids.emplace_back(*id);
  g_hash_table_destroy(current);

  std::string text = dravik_vfs_mime_apps_list_set(file.text(), DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, type, ids);
  if (!file.replace(text, error)) return false;
  // The choice counts at once, not only when the monitor reports it.
  auto user_path = kal::adopt(dravik_vfs_path_new(filename.c_str(), nullptr));
  for (guint n = 0; user_path && n < state->n_lists; ++n)
    if (state->lists[n].path != nullptr && dravik_vfs_path_equal(state->lists[n].path, user_path.get()))
      parse_apps_list(database, &state->lists[n], text);
  return true;
}

}  // namespace

gboolean dravik_vfs_mime_database_set_default_application(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info,
                                                          DravikVfsMimeApplication* application, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), FALSE);
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_APPLICATION (application), FALSE);
  kal_return_val_if_fail(info != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  const gchar* type = dravik_vfs_mime_info_get_name(info);
  if (!dravik_vfs_mime_type_name_is_valid(type, strlen(type))) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid MIME type \"%s\""), type);
    return FALSE;
  }

  // An id the list file cannot carry would be split at its ";" or blank,
  // or start a line of its own at a newline.
  const gchar* new_id = application->desktop_id;
  for (const gchar* p = new_id; *p != '\0'; ++p) {
    if (!g_ascii_isgraph(*p) || *p == ';') {
      g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid desktop id \"%s\""), new_id);
      return FALSE;
    }
  }

  if (!write_default_application(database, info, application, error)) return FALSE;
  _dravik_vfs_mime_database_applications_changed(database);
  return TRUE;
}

namespace {

// Leading blanks are trimmed by every reader; dropped here so that no
// escape for them is needed that only some readers know.
const gchar* skip_blanks(const gchar* value) {
  while (*value == ' ') ++value;
  return value;
}

// The name as the start of a desktop id. "defaults.list" and
// "mimeinfo.cache" split ids at ";" and end a line's value at the first
// blank, control or non-ASCII byte: such a byte in the id would make the
// entry impossible to choose as a default, and cut off every id after it
// in the cache line update-desktop-database writes.
std::string id_part(const gchar* name) {
  std::string out;
  for (const gchar* p = name; *p != '\0'; ++p) out += (g_ascii_isgraph(*p) && *p != ';') ? *p : '_';
  return out;
}

bool run_update_desktop_database(const gchar* folder, GError** error) {
  gchar program[] = "update-desktop-database";
  gchar* argv[] = {program, const_cast<gchar*>(folder), nullptr};
  return g_spawn_sync(nullptr, argv, nullptr,
                      GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                      nullptr, nullptr, nullptr, nullptr, nullptr, error);
}

}  // namespace

DravikVfsMimeApplication* dravik_vfs_mime_database_add_application(DravikVfsMimeDatabase* database,
                                                                   DravikVfsMimeInfo* info, const gchar* name,
                                                                   const gchar* exec, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  kal_return_val_if_fail(info != NULL, NULL);
  kal_return_val_if_fail(g_utf8_validate (name, -1, NULL), NULL);
  kal_return_val_if_fail(exec != NULL, NULL);
  kal_return_val_if_fail(error == NULL || *error == NULL, NULL);

  // The name becomes part of a file name in the user's folder.
  if (*name == '\0' || strchr(name, '/') != nullptr || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid application name \"%s\""), name);
    return nullptr;
  }
  const gchar* type = dravik_vfs_mime_info_get_name(info);
  if (!dravik_vfs_mime_type_name_is_valid(type, strlen(type))) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid MIME type \"%s\""), type);
    return nullptr;
  }

  kal::GChars folder(velk_resource_save_location(VELK_RESOURCE_DATA, "applications/", TRUE));
  if (!folder) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR, g_strerror(ENOTDIR));
    return nullptr;
  }
  std::string dir = folder.get();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();

  // Escaped, a newline or a carriage return may not start a new key.
  kal::GChars name_value(_dravik_vfs_key_file_escape_string(skip_blanks(name)));
  kal::GChars exec_value(_dravik_vfs_key_file_escape_string(skip_blanks(exec)));
  std::string text = "[Desktop Entry]\nType=Application\nNoDisplay=true\nName=" +
                     std::string(name_value.get()) + "\nExec=" + exec_value.get() + "\nMimeType=" + type + "\n";
  std::string stem = id_part(name);

  std::string filename;
  for (guint counter = 0;; ++counter) {
    filename = counter == 0 ? dir + "/" + stem + "-usercreated.desktop"
                            : dir + "/" + stem + "-usercreated-" + std::to_string(counter) + ".desktop";
    if (g_file_test(filename.c_str(), G_FILE_TEST_EXISTS)) continue;
    kal::Error write_error;
    if (write_file_atomically(filename, text, true, 0644, write_error.out())) break;
    if (!g_error_matches(write_error.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST)) {
      g_propagate_error(error, write_error.release());
      return nullptr;
    }
  }

  if (!run_update_desktop_database(dir.c_str(), error)) return nullptr;

  kal::GChars base(g_path_get_basename(filename.c_str()));
  DravikVfsMimeApplication* application = dravik_vfs_mime_application_new_from_file(filename.c_str(), base.get());
  if (application == nullptr)
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_IO, _("Failed to load application from file %s"),
                filename.c_str());
  else
    _dravik_vfs_mime_database_applications_changed(database);
  return application;
}

gboolean dravik_vfs_mime_database_remove_application(DravikVfsMimeDatabase* database,
                                                     DravikVfsMimeApplication* application, GError** error) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), FALSE);
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_APPLICATION (application), FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);

  // Only our own entries, and only inside the user's folder.
  if (!dravik_vfs_mime_application_is_usercreated(application) || strchr(application->desktop_id, '/') != nullptr) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, g_strerror(EINVAL));
    return FALSE;
  }
  kal::GChars folder(velk_resource_save_location(VELK_RESOURCE_DATA, "applications/", TRUE));
  if (!folder) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOTDIR, g_strerror(ENOTDIR));
    return FALSE;
  }
  kal::GChars filename(g_build_filename(folder.get(), application->desktop_id, nullptr));
  if (g_unlink(filename.get()) != 0) {
    int saved = errno;
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Failed to remove \"%s\": %s"), filename.get(),
                g_strerror(saved));
    return FALSE;
  }
  if (!run_update_desktop_database(folder.get(), error)) return FALSE;
  {
    MimeDatabaseLocker locker(database);
    g_hash_table_remove_all(database->applications);
  }
  _dravik_vfs_mime_database_applications_changed(database);
  return TRUE;
}

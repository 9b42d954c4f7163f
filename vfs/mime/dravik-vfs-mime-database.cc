// MIME detection: one provider per data directory, interned records,
// aliases, parents and generic fallbacks.
#include "vfs/mime/dravik-vfs-mime-database.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtk/gtk.h>

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/mime/dravik-vfs-mime-cache.h"
#include "vfs/mime/dravik-vfs-mime-database-private.h"
#include "vfs/mime/dravik-vfs-mime-legacy.h"
#include "vfs/mime/dravik-vfs-mime-resources-private.h"

G_DEFINE_TYPE(DravikVfsMimeDatabase, dravik_vfs_mime_database, G_TYPE_OBJECT)

namespace {

using kal::MimeDatabaseLocker;

constexpr gsize kMinBufferExtents = 64;
constexpr gsize kMaxBufferExtents = 256;
// Choosing among the types of one name pattern reads as far as their rules
// look (a transport stream's look at byte 752); a user's own magic file must
// not make that unbounded.
constexpr gsize kMaxChoiceExtents = 64 * 1024;
constexpr guint kMaxParents = 128;
// Real databases name at most four types for one pattern.
constexpr guint kMaxNameTypes = 16;
const char kExtensionPrefix[] = "application/x-extension-";

// The singleton, weakly held: it lives as long as someone (the layer)
// holds a reference.
GMutex default_lock;
DravikVfsMimeDatabase* default_database = nullptr;

gboolean icon_theme_changed(GSignalInvocationHint*, guint, const GValue*, gpointer user_data) {
  auto* database = static_cast<DravikVfsMimeDatabase*>(user_data);
  MimeDatabaseLocker locker(database);
  GHashTableIter iter;
  gpointer value;
  g_hash_table_iter_init(&iter, database->infos);
  while (g_hash_table_iter_next(&iter, nullptr, &value))
    dravik_vfs_mime_info_invalidate_icon_name(static_cast<DravikVfsMimeInfo*>(value));
  return TRUE;  // stay installed
}

guint icon_theme_changed_signal() {
  gpointer klass = g_type_class_ref(GTK_TYPE_ICON_THEME);
  guint signal_id = g_signal_lookup("changed", GTK_TYPE_ICON_THEME);
  g_type_class_unref(klass);
  return signal_id;
}

void unref_info(gpointer info) {
  dravik_vfs_mime_info_unref(static_cast<DravikVfsMimeInfo*>(info));
}

}  // namespace

static void dravik_vfs_mime_database_finalize(GObject* object) {
  DravikVfsMimeDatabase* database = DRAVIK_VFS_MIME_DATABASE(object);

  // The applications half (cleaner timer, per-directory tables and their
  // monitors) is torn down first; it owns only the fields it builds.
  if (database->cleaner_timer_id != 0) g_source_remove(database->cleaner_timer_id);
  _dravik_vfs_mime_database_apps_finalize(database);

  if (database->icon_theme_hook != 0) g_signal_remove_emission_hook(icon_theme_changed_signal(), database->icon_theme_hook);

  for (GList* l = database->directories; l != nullptr; l = l->next) {
    auto* directory = static_cast<DravikVfsMimeDirectory*>(l->data);
    if (directory->provider != nullptr) g_object_unref(directory->provider);
    g_free(directory->directory);
    g_free(directory);
  }
  g_list_free(database->directories);
  g_free(database->providers);
  g_free(database->stop_characters);

  if (database->applications != nullptr) g_hash_table_destroy(database->applications);

  dravik_vfs_mime_info_unref(database->octet_stream_info);
  dravik_vfs_mime_info_unref(database->text_info);
  g_hash_table_destroy(database->extensions);
  g_hash_table_destroy(database->infos);
  g_mutex_clear(&database->lock);

  G_OBJECT_CLASS(dravik_vfs_mime_database_parent_class)->finalize(object);
}

namespace {

guint applications_changed_signal = 0;

}  // namespace

static void dravik_vfs_mime_database_class_init(DravikVfsMimeDatabaseClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_mime_database_finalize;
  applications_changed_signal = g_signal_new("applications-changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0,
                                             nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
}

void _dravik_vfs_mime_database_applications_changed(DravikVfsMimeDatabase* database) {
  g_signal_emit(database, applications_changed_signal, 0);
}

static void dravik_vfs_mime_database_init(DravikVfsMimeDatabase* database) {
  g_mutex_init(&database->lock);
  database->infos = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, unref_info);
  database->extensions = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, unref_info);
  database->octet_stream_info = dravik_vfs_mime_database_get_info_locked(database, "application/octet-stream");
  database->text_info = dravik_vfs_mime_database_get_info_locked(database, "text/plain");

  // The applications half fills this table on demand.
  database->applications = g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_object_unref);

  gsize max_buffer_extents = 0;
  GList* stop_characters = nullptr;
  GPtrArray* providers = g_ptr_array_new();
  gchar** dirs = _dravik_vfs_mime_data_dirs();
  for (gchar** dir = dirs; dir != nullptr && *dir != nullptr; ++dir) {
    auto* directory = g_new0(DravikVfsMimeDirectory, 1);
    directory->directory = g_build_filename(*dir, "mime", nullptr);
    directory->provider = dravik_vfs_mime_cache_new(directory->directory);
    if (directory->provider == nullptr) directory->provider = dravik_vfs_mime_legacy_new(directory->directory);
    database->directories = g_list_append(database->directories, directory);
    if (directory->provider == nullptr) continue;

    g_ptr_array_add(providers, directory->provider);
    stop_characters =
        g_list_concat(stop_characters, dravik_vfs_mime_provider_get_stop_characters(directory->provider));
    gsize extents = dravik_vfs_mime_provider_get_max_buffer_extents(directory->provider);
    if (extents > max_buffer_extents) max_buffer_extents = extents;
  }
  g_strfreev(dirs);
  database->n_providers = providers->len;
  g_ptr_array_add(providers, nullptr);
  database->providers = reinterpret_cast<DravikVfsMimeProvider**>(g_ptr_array_free(providers, FALSE));

  database->max_buffer_extents = CLAMP(max_buffer_extents, kMinBufferExtents, kMaxBufferExtents);
  database->max_choice_extents = CLAMP(max_buffer_extents, kMinBufferExtents, kMaxChoiceExtents);

  GString* stops = g_string_new(nullptr);
  for (GList* l = stop_characters; l != nullptr; l = l->next) {
    gchar c = gchar(GPOINTER_TO_UINT(l->data));
    if (c != '\0' && memchr(stops->str, c, stops->len) == nullptr) g_string_append_c(stops, c);
  }
  g_list_free(stop_characters);
  database->stop_characters = g_string_free(stops, FALSE);

  database->icon_theme_hook =
      g_signal_add_emission_hook(icon_theme_changed_signal(), 0, icon_theme_changed, database, nullptr);
}

DravikVfsMimeDatabase* dravik_vfs_mime_database_get_default(void) {
  kal::MutexLock lock(&default_lock);
  if (default_database == nullptr) {
    default_database = DRAVIK_VFS_MIME_DATABASE(g_object_new(DRAVIK_VFS_TYPE_MIME_DATABASE, nullptr));
    g_object_add_weak_pointer(G_OBJECT(default_database), reinterpret_cast<gpointer*>(&default_database));
    return default_database;
  }
  return DRAVIK_VFS_MIME_DATABASE(g_object_ref(default_database));
}

// The providers never change once the database is built, so their
// questions are asked without the lock; it guards the tables of interned
// records and extensions only, which keeps parallel listings from queueing
// behind each other's magic matching.
namespace {

const gchar* canonical_name(DravikVfsMimeDatabase* database, const gchar* mime_type) {
  for (guint n = 0; n < database->n_providers; ++n) {
    const gchar* canonical = dravik_vfs_mime_provider_unalias(database->providers[n], mime_type);
    if (canonical != nullptr && strcmp(canonical, mime_type) != 0) return canonical;
  }
  return mime_type;
}

// Lock held; the name is canonical already.
DravikVfsMimeInfo* intern_locked(DravikVfsMimeDatabase* database, const gchar* mime_type) {
  auto* info = static_cast<DravikVfsMimeInfo*>(g_hash_table_lookup(database->infos, mime_type));
  if (info != nullptr) return dravik_vfs_mime_info_ref(info);

  const gchar* slash = strchr(mime_type, '/');
  if (slash == nullptr || strchr(slash + 1, '/') != nullptr)
    return dravik_vfs_mime_info_ref(database->octet_stream_info);
  info = dravik_vfs_mime_info_new(mime_type, -1);
  g_hash_table_insert(database->infos, const_cast<gchar*>(dravik_vfs_mime_info_get_name(info)), info);
  return dravik_vfs_mime_info_ref(info);
}

DravikVfsMimeInfo* intern(DravikVfsMimeDatabase* database, const gchar* mime_type) {
  mime_type = canonical_name(database, mime_type);
  MimeDatabaseLocker locker(database);
  return intern_locked(database, mime_type);
}

// The types of the pattern that matched a name, in the database's order;
// the first is the name's answer.
struct NameTypes {
  const gchar* types[kMaxNameTypes];
  guint n = 0;
  const gchar* first() const { return n > 0 ? types[0] : nullptr; }
};

// The name lower-cased for the patterns that ignore case (the update tool
// stores those lower-cased); get() is NULL when that changes nothing.
// Most names are short and ASCII and are folded without an allocation.
class FoldedName {
 public:
  explicit FoldedName(const gchar* name) {
    // Most names hold no capital at all: one scan, no copy.
    const gchar* p = name;
    while (*p != '\0' && guchar(*p - 'A') >= 26 && guchar(*p) < 0x80) ++p;
    if (*p == '\0') return;
    gsize length = strlen(name);
    if (length < sizeof buffer_ && guchar(*p) < 0x80) {
      bool ascii = true;
      for (gsize i = 0; i <= length; ++i) {
        gchar c = name[i];
        ascii = ascii && guchar(c) < 0x80;
        buffer_[i] = guchar(c - 'A') < 26 ? gchar(c - 'A' + 'a') : c;
      }
      if (ascii) {
        folded_ = buffer_;
        return;
      }
    }
    heap_ = g_utf8_strdown(name, -1);
    if (strcmp(heap_, name) != 0) folded_ = heap_;
  }
  ~FoldedName() { g_free(heap_); }
  FoldedName(const FoldedName&) = delete;
  FoldedName& operator=(const FoldedName&) = delete;

  const gchar* get() const { return folded_; }

 private:
  gchar buffer_[256];
  gchar* heap_ = nullptr;
  const gchar* folded_ = nullptr;
};

// Literal (the name as it is, then lower-cased), then the suffixes from
// each stop character on (case-sensitive before ignoring case), then the
// other globs in order (each as it is or lower-cased). The first provider
// that answers a step decides it.
void types_for_name(DravikVfsMimeDatabase* database, const gchar* name, gboolean suffix_only, NameTypes* found) {
  DravikVfsMimeProvider** providers = database->providers;
  guint n_providers = database->n_providers;
  FoldedName folded(suffix_only ? "" : name);
  const gchar* lower = folded.get();
  found->n = 0;

  if (!suffix_only) {
    for (guint n = 0; found->n == 0 && n < n_providers; ++n)
      found->n = dravik_vfs_mime_provider_lookup_literal_types(providers[n], name, lower, found->types, kMaxNameTypes);
  }

  if (found->n == 0 && *database->stop_characters != '\0') {
    for (const gchar* p = strpbrk(name, database->stop_characters); p != nullptr;
         p = strpbrk(p + 1, database->stop_characters)) {
      for (guint n = 0; found->n == 0 && n < n_providers; ++n)
        found->n = dravik_vfs_mime_provider_lookup_suffix_types(providers[n], p, FALSE, found->types, kMaxNameTypes);
      for (guint n = 0; found->n == 0 && n < n_providers; ++n)
        found->n = dravik_vfs_mime_provider_lookup_suffix_types(providers[n], p, TRUE, found->types, kMaxNameTypes);
      if (found->n != 0) break;
    }
  }

  if (found->n == 0 && !suffix_only) {
    for (guint n = 0; found->n == 0 && n < n_providers; ++n)
      found->n = dravik_vfs_mime_provider_lookup_glob_types(providers[n], name, lower, found->types, kMaxNameTypes);
  }
}

const gchar* type_for_name(DravikVfsMimeDatabase* database, const gchar* name, gboolean suffix_only) {
  NameTypes found;
  types_for_name(database, name, suffix_only, &found);
  return found.first();
}

// The magic answer of highest priority (the first directory's among
// equals); NULL without one.
const gchar* type_for_data(DravikVfsMimeDatabase* database, gconstpointer data, gsize length) {
  const gchar* mime_type = nullptr;
  gint best = -1;
  for (guint n = 0; n < database->n_providers; ++n) {
    gint priority = 0;
    const gchar* found = dravik_vfs_mime_provider_lookup_data(database->providers[n], data, length, &priority);
    if (found != nullptr && priority > best) {
      mime_type = found;
      best = priority;
    }
  }
  return mime_type;
}

}  // namespace

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_locked(DravikVfsMimeDatabase* database, const gchar* mime_type) {
  return intern_locked(database, canonical_name(database, mime_type));
}

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_name_locked(DravikVfsMimeDatabase* database,
                                                                     const gchar* name, gboolean suffix_only) {
  const gchar* mime_type = type_for_name(database, name, suffix_only);
  return mime_type != nullptr ? dravik_vfs_mime_database_get_info_locked(database, mime_type) : nullptr;
}

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_data_locked(DravikVfsMimeDatabase* database,
                                                                     gconstpointer data, gsize length) {
  if (length == 0) return dravik_vfs_mime_info_ref(database->text_info);
  const gchar* mime_type = type_for_data(database, data, length);
  if (mime_type != nullptr) return dravik_vfs_mime_database_get_info_locked(database, mime_type);
  if (dravik_vfs_mime_data_is_text(data, length)) return dravik_vfs_mime_info_ref(database->text_info);
  return nullptr;
}

GList* dravik_vfs_mime_database_get_infos_for_info_locked(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info) {
  GList* infos = g_list_prepend(nullptr, dravik_vfs_mime_info_ref(info));
  const gchar* name = dravik_vfs_mime_info_get_name(info);

  const gchar* parents[kMaxParents];
  for (guint n = 0; n < database->n_providers; ++n) {
    guint n_parents = dravik_vfs_mime_provider_get_parents(database->providers[n], name, parents, kMaxParents);
    for (guint k = 0; k < n_parents; ++k) {
      DravikVfsMimeInfo* parent = dravik_vfs_mime_database_get_info_locked(database, parents[k]);
      if (g_list_find(infos, parent) != nullptr)
        dravik_vfs_mime_info_unref(parent);
      else
        infos = g_list_append(infos, parent);
    }
  }

  if (strncmp(name, "text/", 5) == 0 && g_list_find(infos, database->text_info) == nullptr)
    infos = g_list_append(infos, dravik_vfs_mime_info_ref(database->text_info));

  // A folder, device or socket is not a stream of bytes: the handlers of
  // arbitrary data are no fallback for it.
  if (strncmp(name, "inode/", 6) != 0 && g_list_find(infos, database->octet_stream_info) == nullptr)
    infos = g_list_append(infos, dravik_vfs_mime_info_ref(database->octet_stream_info));

  return infos;
}

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info(DravikVfsMimeDatabase* database, const gchar* mime_type) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  kal_return_val_if_fail(mime_type != NULL, NULL);
  return intern(database, mime_type);
}

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_name(DravikVfsMimeDatabase* database, const gchar* name) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  kal_return_val_if_fail(g_utf8_validate (name, -1, NULL), NULL);
  kal_return_val_if_fail(strchr (name, '/') == NULL, NULL);
  kal_return_val_if_fail(*name != '\0', NULL);
  const gchar* mime_type = type_for_name(database, name, FALSE);
  return mime_type != nullptr ? intern(database, mime_type) : dravik_vfs_mime_info_ref(database->octet_stream_info);
}

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_data(DravikVfsMimeDatabase* database, gconstpointer data,
                                                              gsize length) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  if (length == 0) return dravik_vfs_mime_info_ref(database->text_info);
  if (const gchar* mime_type = type_for_data(database, data, length)) return intern(database, mime_type);
  return dravik_vfs_mime_info_ref(dravik_vfs_mime_data_is_text(data, length) ? database->text_info
                                                                              : database->octet_stream_info);
}

namespace {

int open_for_reading(const gchar* path) {
  int fd;
  do {
    fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Several types share the pattern that matched the name: the contents
// decide, through the magic rules of those types alone (an armoured key is
// no plain note, whatever else its bytes match). The candidate whose rules
// match with the highest priority wins, the earlier one among equals; when
// none matches, or the file cannot be read, the name's first answer stands.
const gchar* choose_by_contents(DravikVfsMimeDatabase* database, const gchar* path, const NameTypes& candidates) {
  const gchar* chosen = candidates.first();
  int fd = open_for_reading(path);
  if (fd < 0) return chosen;
  // Only regular files are read, as for detection by contents.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
    close(fd);
    return chosen;
  }
  gsize wanted = MIN(gsize(st.st_size), database->max_choice_extents);
  auto* buffer = static_cast<guchar*>(g_malloc(wanted));
  ssize_t got;
  do {
    got = pread(fd, buffer, wanted, 0);
  } while (got < 0 && errno == EINTR);
  close(fd);

  gint best = -1;
  for (guint i = 0; got > 0 && i < candidates.n; ++i) {
    const gchar* mime_type = canonical_name(database, candidates.types[i]);
    for (guint n = 0; n < database->n_providers; ++n) {
      gint priority = 0;
      if (dravik_vfs_mime_provider_match_data_for_type(database->providers[n], buffer, gsize(got), mime_type,
                                                       &priority) &&
          priority > best) {
        best = priority;
        chosen = candidates.types[i];
      }
    }
  }
  g_free(buffer);
  return chosen;
}

// Contents, attribute and executable bit of an open file; NULL when they
// say nothing.
DravikVfsMimeInfo* detect_from_open_file(DravikVfsMimeDatabase* database, int fd) {
  ssize_t size = fgetxattr(fd, "user.mime_type", nullptr, 0);
  if (size >= 3) {
    gchar* value = static_cast<gchar*>(g_malloc(gsize(size) + 1));
    ssize_t got = fgetxattr(fd, "user.mime_type", value, gsize(size));
    DravikVfsMimeInfo* info = nullptr;
    if (got >= 3) {
      value[got] = '\0';
      info = dravik_vfs_mime_database_get_info(database, value);
    }
    g_free(value);
    if (info != nullptr) return info;
  }

  // Only regular files are read: a FIFO or device swapped in under the
  // name must never block the thread or be consumed.
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;

  gsize wanted = MIN(gsize(st.st_size), database->max_buffer_extents);
  guchar buffer[kMaxBufferExtents];
  ssize_t got;
  do {
    got = pread(fd, buffer, wanted, 0);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return nullptr;

  if (got == 0) return dravik_vfs_mime_info_ref(database->text_info);
  if (const gchar* mime_type = type_for_data(database, buffer, gsize(got))) return intern(database, mime_type);
  if (dravik_vfs_mime_data_is_text(buffer, gsize(got))) return dravik_vfs_mime_info_ref(database->text_info);
  if ((st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0) return intern(database, "application/x-executable");
  return nullptr;
}

}  // namespace

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_file_po(DravikVfsMimeDatabase* database, const gchar* path,
                                                                 const gchar* name, gboolean fast) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  kal_return_val_if_fail(path != NULL && *path != '\0', NULL);
  kal_return_val_if_fail(name == NULL || g_utf8_validate (name, -1, NULL), NULL);

  gchar* own_name = nullptr;
  if (name == nullptr) {
    gchar* basename = g_path_get_basename(path);
    own_name = g_filename_display_name(basename);
    g_free(basename);
    name = own_name;
  }

  DravikVfsMimeInfo* info = nullptr;
  const gchar* dot = strrchr(name, '.');
  if (fast && dot != nullptr) {
    {
      MimeDatabaseLocker locker(database);
      info = static_cast<DravikVfsMimeInfo*>(g_hash_table_lookup(database->extensions, dot + 1));
      if (info != nullptr) {
        g_free(own_name);
        return dravik_vfs_mime_info_ref(info);
      }
    }
    if (const gchar* mime_type = type_for_name(database, dot, TRUE)) {
      mime_type = canonical_name(database, mime_type);
      MimeDatabaseLocker locker(database);
      info = intern_locked(database, mime_type);
      // Another thread may have stored it meanwhile; the record is the same.
      if (!g_hash_table_contains(database->extensions, dot + 1))
        g_hash_table_insert(database->extensions, g_strdup(dot + 1), dravik_vfs_mime_info_ref(info));
      g_free(own_name);
      return info;
    }
  }
  NameTypes found;
  types_for_name(database, name, FALSE, &found);
  if (found.n > 0)
    info = intern(database, fast || found.n == 1 ? found.first() : choose_by_contents(database, path, found));

  if (fast || info != nullptr) {
    g_free(own_name);
    return info != nullptr ? info : dravik_vfs_mime_info_ref(database->octet_stream_info);
  }

  int fd = open_for_reading(path);
  if (fd >= 0) {
    info = detect_from_open_file(database, fd);
    close(fd);
    if (info != nullptr) {
      g_free(own_name);
      return info;
    }
  }

  // Nothing known: a type of its own per extension, so that files of one
  // kind can still be given an application together.
  const gchar* extension = (dot != nullptr && dot[1] != '\0') ? dot + 1 : name;
  gchar* lower = g_utf8_strdown(extension, -1);
  gchar* mime_type = g_strconcat(kExtensionPrefix, lower, nullptr);
  info = dravik_vfs_mime_database_get_info(database, mime_type);
  g_free(mime_type);
  g_free(lower);
  g_free(own_name);
  return info;
}

DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_file(DravikVfsMimeDatabase* database, const gchar* path,
                                                              const gchar* name) {
  return dravik_vfs_mime_database_get_info_for_file_po(database, path, name, FALSE);
}

GList* dravik_vfs_mime_database_get_infos_for_info(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_DATABASE (database), NULL);
  MimeDatabaseLocker locker(database);
  return dravik_vfs_mime_database_get_infos_for_info_locked(database, info);
}


namespace {

// The layer's own reference, from dravik_vfs_init to the last shutdown.
DravikVfsMimeDatabase* layer_database = nullptr;

}  // namespace

void _dravik_vfs_mime_init(void) {
  layer_database = dravik_vfs_mime_database_get_default();
  dravik_vfs_mime_inode_directory = dravik_vfs_mime_database_get_info(layer_database, "inode/directory");
  dravik_vfs_mime_application_x_desktop = dravik_vfs_mime_database_get_info(layer_database, "application/x-desktop");
  dravik_vfs_mime_application_x_executable =
      dravik_vfs_mime_database_get_info(layer_database, "application/x-executable");
  dravik_vfs_mime_application_x_shellscript =
      dravik_vfs_mime_database_get_info(layer_database, "application/x-shellscript");
  dravik_vfs_mime_application_octet_stream =
      dravik_vfs_mime_database_get_info(layer_database, "application/octet-stream");
}

void _dravik_vfs_mime_shutdown(void) {
  DravikVfsMimeInfo** records[] = {
      &dravik_vfs_mime_application_octet_stream, &dravik_vfs_mime_application_x_shellscript,
      &dravik_vfs_mime_application_x_executable, &dravik_vfs_mime_application_x_desktop,
      &dravik_vfs_mime_inode_directory,
  };
  for (DravikVfsMimeInfo** record : records) {
    dravik_vfs_mime_info_unref(*record);
    *record = nullptr;
  }
  g_object_unref(layer_database);
  layer_database = nullptr;
}

DravikVfsMimeDatabase* _dravik_vfs_mime_layer_database(void) {
  return layer_database;
}

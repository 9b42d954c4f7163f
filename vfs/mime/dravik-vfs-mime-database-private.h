// The MIME database's state, shared between its detection half
// (dravik-vfs-mime-database.cc) and its applications half. Everything here
// is guarded by `lock`; the *_locked steps expect it held.
#pragma once

#include "config/kal-holders.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-provider.h"

G_BEGIN_DECLS

// One data directory's "mime" subdirectory and its provider (NULL when the
// directory holds no usable MIME files).
typedef struct {
  gchar* directory;
  DravikVfsMimeProvider* provider;
} DravikVfsMimeDirectory;

struct _DravikVfsMimeDatabase {
  GObject __parent__;

  GMutex lock;

  // Detection.
  gulong icon_theme_hook;
  GHashTable* extensions;  // extension -> DravikVfsMimeInfo (one reference each)
  GHashTable* infos;       // inline type name -> interned DravikVfsMimeInfo
  GList* directories;      // DravikVfsMimeDirectory*, data-directory order
  DravikVfsMimeProvider** providers;  // the directories' providers, NULL-terminated
  guint n_providers;
  gsize max_buffer_extents;
  gsize max_choice_extents;  // read to choose among the types of one name pattern
  gchar* stop_characters;
  DravikVfsMimeInfo* octet_stream_info;
  DravikVfsMimeInfo* text_info;

  // Applications and defaults (built on first use by the applications
  // half): per-directory tables, desktop id -> application, cleaner timer.
  gpointer directory_tables;
  guint n_directory_tables;
  GHashTable* applications;
  guint cleaner_timer_id;
};

struct _DravikVfsMimeDatabaseClass {
  GObjectClass __parent__;
};

// Interning; aliases resolved. New reference.
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_locked(DravikVfsMimeDatabase* database, const gchar* mime_type);
// By name; NULL when nothing matches. suffix_only skips literals and globs.
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_name_locked(DravikVfsMimeDatabase* database,
                                                                     const gchar* name, gboolean suffix_only);
// By contents; NULL when nothing matches.
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_data_locked(DravikVfsMimeDatabase* database,
                                                                     gconstpointer data, gsize length);
GList* dravik_vfs_mime_database_get_infos_for_info_locked(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info);

// Releases what the applications half built (its tables and watches).
void _dravik_vfs_mime_database_apps_finalize(DravikVfsMimeDatabase* database);
// Emits "applications-changed"; never with the database's lock held.
void _dravik_vfs_mime_database_applications_changed(DravikVfsMimeDatabase* database);

// The layer's database and the well-known records of dravik-vfs-init.h,
// made by dravik_vfs_init and released by its last dravik_vfs_shutdown.
void _dravik_vfs_mime_init(void);
void _dravik_vfs_mime_shutdown(void);
// The layer's database (borrowed) while the layer is up.
DravikVfsMimeDatabase* _dravik_vfs_mime_layer_database(void);

G_END_DECLS

namespace kal {

// Holds the database's lock for a scope.
class MimeDatabaseLocker : public MutexLock {
 public:
  explicit MimeDatabaseLocker(DravikVfsMimeDatabase* database) : MutexLock(&database->lock) {}
};

}  // namespace kal

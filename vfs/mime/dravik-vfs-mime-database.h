// The one MIME detector of the program (by name, by contents, by the
// "user.mime_type" attribute, by the executable bit) and its registry of
// applications. Every operation runs under the database's lock, so it may be
// called from job threads and from the main thread alike. Every info an
// operation returns carries a new reference for the caller.
#pragma once

#include <glib-object.h>

#include "vfs/mime/dravik-vfs-mime-info.h"

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_DATABASE (dravik_vfs_mime_database_get_type())
#define DRAVIK_VFS_MIME_DATABASE(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_DATABASE, DravikVfsMimeDatabase))
#define DRAVIK_VFS_IS_MIME_DATABASE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_DATABASE))

typedef struct _DravikVfsMimeDatabase DravikVfsMimeDatabase;
typedef struct _DravikVfsMimeDatabaseClass DravikVfsMimeDatabaseClass;

GType dravik_vfs_mime_database_get_type(void) G_GNUC_CONST;

// A new reference to the singleton (created on first use).
DravikVfsMimeDatabase* dravik_vfs_mime_database_get_default(void);

// The interned info for a type name, aliases resolved; a name without
// exactly one '/' gives "application/octet-stream".
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info(DravikVfsMimeDatabase* database, const gchar* mime_type);

// Type by file name alone (UTF-8, no '/', not empty); octet-stream when
// nothing matches.
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_name(DravikVfsMimeDatabase* database, const gchar* name);

// Type by contents alone; octet-stream when nothing matches.
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_data(DravikVfsMimeDatabase* database, gconstpointer data,
                                                              gsize length);

// Type of a file on disk: name first, then (unless fast) the attribute,
// the contents and the executable bit, then the extension rule. name is the
// display name to match (NULL: derived from path).
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_file_po(DravikVfsMimeDatabase* database, const gchar* path,
                                                                 const gchar* name, gboolean fast);
DravikVfsMimeInfo* dravik_vfs_mime_database_get_info_for_file(DravikVfsMimeDatabase* database, const gchar* path,
                                                              const gchar* name);

// The info, its direct parents, "text/plain" for text types and
// "application/octet-stream" last; free with dravik_vfs_mime_info_list_free.
GList* dravik_vfs_mime_database_get_infos_for_info(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info);

// Applications and defaults, implemented beside the detection half (in
// vfs/mime/dravik-vfs-mime-database-apps.cc), as the freedesktop MIME
// applications rules have them: the "mimeapps.list" files (desktop-specific
// ones first) of the configuration folders and the data directories'
// "applications" folders, then "defaults.list", then "mimeinfo.cache".
// Setting a default writes the user's "mimeapps.list".
//
// Signal "applications-changed" (no arguments): the answers of the calls
// below may differ from before: a default was set, an application added
// or removed, or a list or cache file read again after a change on disk.
// Emitted with the database's lock released, in the thread that made the
// change (the main loop's for the file watches).
typedef struct _DravikVfsMimeApplication DravikVfsMimeApplication;

GList* dravik_vfs_mime_database_get_applications(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info);
DravikVfsMimeApplication* dravik_vfs_mime_database_get_default_application(DravikVfsMimeDatabase* database,
                                                                           DravikVfsMimeInfo* info);
gboolean dravik_vfs_mime_database_set_default_application(DravikVfsMimeDatabase* database, DravikVfsMimeInfo* info,
                                                          DravikVfsMimeApplication* application, GError** error);
DravikVfsMimeApplication* dravik_vfs_mime_database_add_application(DravikVfsMimeDatabase* database,
                                                                   DravikVfsMimeInfo* info, const gchar* name,
                                                                   const gchar* exec, GError** error);
gboolean dravik_vfs_mime_database_remove_application(DravikVfsMimeDatabase* database,
                                                     DravikVfsMimeApplication* application, GError** error);

G_END_DECLS

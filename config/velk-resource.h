// Resource directories: the XDG search lists for data, configuration,
// cache, icons and themes, look-ups of relative names in them, and the
// user's writable location for a name.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

typedef enum {
  VELK_RESOURCE_DATA = 0,
  VELK_RESOURCE_CONFIG = 1,
  VELK_RESOURCE_CACHE = 2,
  VELK_RESOURCE_ICONS = 3,
  VELK_RESOURCE_THEMES = 4,
} VelkResourceType;

// Called by velk_resource_match_custom for every candidate.
typedef gboolean (*VelkMatchFunc)(const gchar* basedir, const gchar* relpath, gpointer user_data);

// New NULL-terminated array of the search directories of a type, in order.
gchar** velk_resource_dirs(VelkResourceType type);
// First existing path of a relative name (a directory when the name ends
// with '/', else a regular file), or NULL. New string.
gchar* velk_resource_lookup(VelkResourceType type, const gchar* filename);
// Every existing path of the name, in search order. New array.
gchar** velk_resource_lookup_all(VelkResourceType type, const gchar* filename);
// Relative paths matching a pattern ("thumbnailers/*.desktop") below any
// search directory; with unique, later duplicates are removed. New array.
gchar** velk_resource_match(VelkResourceType type, const gchar* pattern, gboolean unique);
gchar** velk_resource_match_custom(VelkResourceType type, gboolean unique, VelkMatchFunc func,
                                   gpointer user_data);
// Appends a directory at the end (lowest priority) of a type's list.
void velk_resource_push_path(VelkResourceType type, const gchar* path);
// Removes the last directory of a type's list.
void velk_resource_pop_path(VelkResourceType type);
// The user's writable path for a relative name (NULL or "" gives the
// directory itself); with create, the directory (name ending with '/') or
// the file's parent is made with mode 0700. NULL when that fails.
gchar* velk_resource_save_location(VelkResourceType type, const gchar* filename, gboolean create);

G_END_DECLS

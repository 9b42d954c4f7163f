// Resource look-ups that search the relocated installation's directories
// (registered by reloc_init) before the XDG directories.
#pragma once

#include <glib.h>

#include "config/velk-resource.h"

G_BEGIN_DECLS

// Appends a copy of path to the extra search list of a resource type.
void extra_resource_push_path(VelkResourceType type, const gchar* path);
// First existing path of a relative name, extra paths first. New string.
gchar* extra_resource_lookup(VelkResourceType type, const gchar* filename);
// Every existing path of the name, extra paths first, duplicates removed.
gchar** extra_resource_lookup_all(VelkResourceType type, const gchar* filename);
// Relative paths matching a pattern under the extra paths, then under the
// XDG directories, duplicates removed.
gchar** extra_resource_match(VelkResourceType type, const gchar* pattern, gboolean unique);
// The extra paths, then the XDG directories, duplicates removed.
gchar** extra_resource_dirs(VelkResourceType type);

G_END_DECLS

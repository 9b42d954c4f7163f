// The few configuration services the MIME code needs, in one place: the
// data directories of the shared MIME database and locale matching.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// First existing data file of a relative name ("mime/text/plain.xml"), or
// NULL; newly allocated.
gchar* _dravik_vfs_mime_lookup_data_file(const gchar* relative);

// The data directories in search order (the user's first); g_strfreev.
gchar** _dravik_vfs_mime_data_dirs(void);

// The locale match score of the configuration library (50 for the same
// name; 3, 2, 1 for a prefix up to '@', '.', '_'; else 0).
gint _dravik_vfs_mime_locale_match(const gchar* locale1, const gchar* locale2);

G_END_DECLS

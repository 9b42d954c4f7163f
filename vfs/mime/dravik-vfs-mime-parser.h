// Reader of the localized comment in a shared MIME database type file
// ("mime/TYPE.xml").
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// The comment that best matches the message locale; an empty string when
// the file holds none. NULL with error set when the file cannot be read or
// parsed.
gchar* dravik_vfs_mime_parser_load_comment(const gchar* filename, GError** error);

G_END_DECLS

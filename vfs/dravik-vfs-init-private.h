// Utilities the whole file-system layer shares: errors from errno, unescaping,
// the desktop-entry writer.
#pragma once

#include "vfs/dravik-vfs-init.h"

G_BEGIN_DECLS

// Unsets the values from the last to the first, then frees the array.
void _dravik_vfs_g_values_free(GValue* values, guint n_values);

// G_FILE_ERROR from an errno value, with the system's text ("%s"), or with
// a formatted prefix ("%s: %s").
void _dravik_vfs_set_g_error_from_errno(GError** error, gint serrno);
void _dravik_vfs_set_g_error_from_errno_format(GError** error, gint serrno, const gchar* format,
                                               ...) G_GNUC_PRINTF(3, 4);
void _dravik_vfs_set_g_error_from_current_errno(GError** error);

// G_FILE_ERROR_NOSYS "Operation not supported".
void _dravik_vfs_set_g_error_not_supported(GError** error);

// FALSE with "Operation not supported" when any path is a trash path.
gboolean _dravik_vfs_check_only_local(DravikVfsPathList* path_list, GError** error);

// Decodes %XX escapes. LENGTH -1 means the text's own length. Fails with
// G_CONVERT_ERROR_BAD_URI "Invalidly escaped characters" on a malformed
// escape, an escaped NUL, an escaped character from ILLEGAL_CHARACTERS, or
// (with ASCII_MUST_NOT_BE_ESCAPED) an escaped printable ASCII character.
gchar* _dravik_vfs_unescape_uri_string(const gchar* escaped_string, gssize length,
                                       const gchar* illegal_characters,
                                       gboolean ascii_must_not_be_escaped,
                                       GError** error) G_GNUC_MALLOC;

// VALUE as a key-file string value: newline, tab, carriage return and
// backslash as \n, \t, \r and \\, a leading blank as \s; every other byte
// as it is. A value written so can never start a key or a group of its own.
gchar* _dravik_vfs_key_file_escape_string(const gchar* value) G_GNUC_MALLOC;

// Sets KEY in the "Desktop Entry" group of a desktop file, in the variant
// of the user's language when the file has one, keeping the rest. VALUE is
// a string: it is stored escaped, and a reader gets it back whole.
gboolean _dravik_vfs_desktop_file_set_value(const gchar* filename, const gchar* key,
                                            const gchar* value, GError** error);

G_END_DECLS

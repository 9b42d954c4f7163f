// Opening what is not a file in a folder: URIs by the preferred web
// browser or mail reader ("velk4/helpers.rc", else well-known programs),
// files by their default application, commands inside the terminal.
#pragma once

#include <gdk/gdk.h>
#include <glib.h>

#include "vfs/paths/dravik-vfs-info.h"

G_BEGIN_DECLS

// The answer of dravik_vfs_mime_handler_default_exec when the file's type
// has no default application (nothing was started).
#define DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION 2

// A protocol ("http", "mailto", ...) or a category ("WebBrowser",
// "MailReader", "TerminalEmulator"): a new program name or command, or NULL.
gchar* dravik_vfs_get_default_protocol_handler(const gchar* protocol);

// TRUE, FALSE with error, or DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION.
gint dravik_vfs_mime_handler_default_exec(const gchar* path_or_uri, const DravikVfsInfo* info, GdkScreen* screen,
                                          GError** error);

gint dravik_vfs_mime_open_URI_as(const gchar* uri, GdkScreen* screen, const gchar* scheme);
gint dravik_vfs_mime_open_URI(const gchar* uri, GdkScreen* screen);

// The preferred terminal: its full path and execute option.
gboolean dravik_vfs_terminal_emulator_argv(gchar** program, gchar** option);
// "FULLPATH OPTION " or NULL.
gchar* dravik_vfs_terminal_emulator_prefix(void);

gboolean dravik_vfs_run_protocol_handler(GdkScreen* screen, const gchar* handler, const gchar* uri);

// A new mail to nobody yet with the given attachments (file URIs), in the
// preferred mail reader. Only this road attaches files: "attach" in a
// mailto URI opened from a file or a link is dropped.
gboolean dravik_vfs_compose_mail(GdkScreen* screen, const gchar* const* attachment_uris, GError** error);

// Internal steps, shared with the probe and the tests.
const gchar* dravik_vfs_protocol_handler_option(const gchar* program, const gchar* category);
gchar* dravik_vfs_find_protocol_program(const gchar* name);

G_END_DECLS

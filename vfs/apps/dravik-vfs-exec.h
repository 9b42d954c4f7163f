// Desktop-entry command lines to argument vectors, and starting programs.
//
// Every name, path and URI a field code stands for becomes literal text of
// the word it is in, whatever it contains and wherever the code stands
// (bare, or inside single or double quotes): the command line's own words
// decide what runs, never the file names.
#pragma once

#include <gdk/gdk.h>
#include <glib.h>

#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

typedef enum {
  // "$NAME", "${NAME}" and backslash escapes are expanded while copying.
  DRAVIK_VFS_EXEC_EXPAND_ENVIRONMENT = 1 << 0,
  // The line is for /bin/sh: "$(...)", backquotes and the shell's comments
  // are followed too, so a value inserted inside any of them stays one
  // literal piece there.
  DRAVIK_VFS_EXEC_SHELL_CONTEXTS = 1 << 1,
} DravikVfsExecLineFlags;

// Appends the shell text a "%" code stands for to out: balanced quoting
// only (dravik_vfs_exec_append_quoted). FALSE with error stops the build.
typedef gboolean (*DravikVfsExecFieldFunc)(gchar code, GString* out, gpointer user_data, GError** error);

// Copies a command line, replacing each "%" code by field's text as one
// literal piece of the quoting it stands in (closed, inserted, reopened);
// "%%" is one "%", a final "%" stays. flags: DravikVfsExecLineFlags. A new
// string, or NULL with error.
gchar* dravik_vfs_exec_build_line(const gchar* line, guint flags, DravikVfsExecFieldFunc field, gpointer user_data,
                                  GError** error);

// Appends value shell-quoted, after a blank when out is not empty.
void dravik_vfs_exec_append_quoted(GString* out, const gchar* value);

// path_list is a GList of DravikVfsPath. expand turns on "$NAME", "${NAME}"
// and backslash escapes. With terminal, the preferred terminal emulator
// and its execute option come first (when one is found).
gboolean dravik_vfs_exec_parse(const gchar* exec, gboolean expand, GList* path_list, const gchar* icon,
                               const gchar* name, const gchar* desktop_file, gboolean terminal, gint* argc,
                               gchar*** argv, GError** error);

// Starts argv asynchronously with envp (NULL: the process's own) less its
// DESKTOP_STARTUP_ID and DISPLAY* entries, plus the screen's DISPLAY.
gboolean dravik_vfs_exec_on_screen(GdkScreen* screen, const gchar* working_directory, gchar** argv, gchar** envp,
                                   GSpawnFlags flags, gboolean startup_notify, const gchar* icon_name,
                                   GError** error);

// Runs argv (argv[0] searched in PATH) and waits: TRUE when it exited with
// status 0; otherwise G_FILE_ERROR_FAILED with its standard error text
// (trimmed, trailing dots removed) or "Unknown error".
gboolean dravik_vfs_exec_sync(gchar** argv, GError** error);

G_END_DECLS

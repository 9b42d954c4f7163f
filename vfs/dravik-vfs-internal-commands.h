// The executable doubles as a few command-line tools, reached with
// "--internal-command NAME"; programs the system starts that are one of
// these tools run as the program's own executable.
#pragma once

#include <gdk/gdk.h>
#include <glib.h>

G_BEGIN_DECLS

// A tool's entry: argv[0] is the tool's dashed name; the result is the exit
// status.
typedef int (*DravikVfsInternalCommandMain)(int argc, char** argv);

// Gives the table entry NAME (dashed, "kalmora-sendto-email") its tool.
// The tools live above this layer, in commands/, so whoever links them in
// (the entry point, the probe, a test program) registers them before the
// first one runs; the names are known without them. FALSE when no entry
// has that name.
gboolean dravik_vfs_register_internal_command(const gchar* name, DravikVfsInternalCommandMain main_func);

// Runs the tool called NAME (dashed form) with argc/argv, argv[0] being the
// tool's name. Returns its exit status, or 1000 when there is no such tool.
int dravik_vfs_run_internal_command(const gchar* name, int argc, gchar** argv);

gboolean dravik_vfs_is_internal_command(const gchar* name);

// What a command line starts with.
typedef enum {
  DRAVIK_VFS_COMMAND_INTERNAL = 0,  // an internal command
  DRAVIK_VFS_COMMAND_PROGRAM = 1,   // a bare program name
  DRAVIK_VFS_COMMAND_PATH = 2,      // a path ("/..." or "./...")
} DravikVfsCommandClass;

DravikVfsCommandClass dravik_vfs_classify_command(const gchar* command_line);

// The GLib spawn calls, except that a vector whose first word is an
// internal command starts the own executable with "--internal-command" in
// front.
gboolean dravik_vfs_spawn_sync(gchar** argv, GSpawnFlags flags);
gboolean dravik_vfs_spawn_async(const gchar* working_directory, gchar** argv, gchar** envp,
                                GSpawnFlags flags, GPid* child_pid, GError** error);
gboolean dravik_vfs_spawn_on_screen(GdkScreen* screen, const gchar* working_directory,
                                    gchar** argv, gchar** envp, GSpawnFlags flags,
                                    GPid* child_pid, GError** error);

// Runs a command line through the shell in a child at nice value NICE_VALUE
// (an increment) and waits for it: TRUE when it exited with status 0.
// Blocks the calling thread; for worker threads.
gboolean dravik_vfs_run_command_niced(const gchar* command_line, int nice_value);

// The same for an argument vector, without a shell: every word reaches the
// program as it is, so file names can never change what runs. The first
// word is placed as for a command line: an internal command runs through
// the own executable, a bare name from the auxiliary-programs folder, a
// path as it is.
gboolean dravik_vfs_run_argv_niced(gchar** argv, int nice_value);

G_END_DECLS

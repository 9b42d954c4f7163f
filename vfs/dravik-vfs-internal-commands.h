// The executable doubles as a few command-line tools, reached with
// "--internal-command NAME"; programs the system starts that are one of
// these tools run as the program's own executable.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// Runs the tool called NAME (dashed form) with argc/argv, argv[0] being the
// tool's name. Returns its exit status, or 1000 when there is no such tool.
int dravik_vfs_run_internal_command(const gchar* name, int argc, gchar** argv);

gboolean dravik_vfs_is_internal_command(const gchar* name);

G_END_DECLS

#include "vfs/dravik-vfs-internal-commands.h"

// The table is filled in as the tools land.
int dravik_vfs_run_internal_command(const gchar*, int, gchar**) { return 1000; }

gboolean dravik_vfs_is_internal_command(const gchar*) { return FALSE; }

// The argument vector a MIME handler run would use, for tests and the probe.
#pragma once

#include "vfs/apps/dravik-vfs-mime-handler.h"

G_BEGIN_DECLS

// The argument vector and working directory one run would use (the test
// and probe view of dravik_vfs_mime_handler_execute, which starts nothing).
gboolean _dravik_vfs_mime_handler_build_argv(DravikVfsMimeHandler* mime_handler, GList* path_list, gint* argc,
                                             gchar*** argv, gchar** working_directory, GError** error);

G_END_DECLS

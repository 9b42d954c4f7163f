// The folder and environment a launch uses, for the layer's launchers and
// their tests.
#pragma once

#include "vfs/apps/dravik-vfs-exec.h"

G_BEGIN_DECLS

// The local folder holding a path's file (for a trashed item, the folder of
// its real file), or NULL with an error; NULL without one for the root.
gchar* _dravik_vfs_exec_local_folder(DravikVfsPath* path, GError** error);

// The environment dravik_vfs_exec_on_screen passes on (new array).
gchar** _dravik_vfs_exec_environment(GdkScreen* screen, gchar** envp);

G_END_DECLS

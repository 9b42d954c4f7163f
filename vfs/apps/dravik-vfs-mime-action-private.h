// How the layer makes a MIME action.
#pragma once

#include "vfs/apps/dravik-vfs-mime-action.h"

G_BEGIN_DECLS

DravikVfsMimeAction* _dravik_vfs_mime_action_new(const gchar* command, const gchar* name, const gchar* icon,
                                                 DravikVfsMimeHandlerFlags flags);

G_END_DECLS

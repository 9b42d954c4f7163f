// The launch step of dravik_vfs_info_execute without the spawn, for the
// probe and the tests.
#pragma once

#include "vfs/paths/dravik-vfs-info.h"

G_BEGIN_DECLS

// The argument vector that launching the file would start, with its
// start-up flag and icon. A "Link" entry's URL is opened right here instead
// (handled is set, handled_result is the opener's answer).
gboolean _dravik_vfs_info_build_launch(const DravikVfsInfo* info, GList* path_list, GdkScreen* screen,
                                       gchar*** argv_return, gboolean* startup_notify, gchar** icon_return,
                                       gboolean* handled, gboolean* handled_result, GError** error);

G_END_DECLS

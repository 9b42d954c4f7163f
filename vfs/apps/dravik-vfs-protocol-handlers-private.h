// The argument vector a protocol handler run would start, for the mail tool's
// tests and the probe.
#pragma once

#include "vfs/apps/dravik-vfs-protocol-handlers.h"

G_BEGIN_DECLS

// The argument vector dravik_vfs_run_protocol_handler would start (NULL
// when it would fail), and its working directory. With attachments, only
// those are attached (the URI's own "attach" is ignored either way).
gchar** _dravik_vfs_protocol_handler_argv(const gchar* handler, const gchar* uri,
                                          const gchar* const* attachment_uris, gchar** working_directory,
                                          GError** error);

G_END_DECLS

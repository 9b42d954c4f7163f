// Starting and stopping the file-system layer, and the small utilities the
// whole layer shares.
//
// dravik_vfs_init / dravik_vfs_shutdown count: the entry point and the
// internal commands each bracket their work with one pair, and the layer
// is torn down by the last shutdown.
#pragma once

#include <glib-object.h>

#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

typedef struct _DravikVfsMimeInfo DravikVfsMimeInfo;

void dravik_vfs_init(void);
void dravik_vfs_shutdown(void);

// The well-known MIME records, compared by identity throughout the layer.
// Set while the layer is up (NULL before dravik_vfs_init).
extern DravikVfsMimeInfo* dravik_vfs_mime_inode_directory;
extern DravikVfsMimeInfo* dravik_vfs_mime_application_x_desktop;
extern DravikVfsMimeInfo* dravik_vfs_mime_application_x_executable;
extern DravikVfsMimeInfo* dravik_vfs_mime_application_x_shellscript;
extern DravikVfsMimeInfo* dravik_vfs_mime_application_octet_stream;

// g_type_register_static with the interned name and a type description of
// only these four values; every class of the layer registers through it.
GType dravik_vfs_type_register_simple(GType type_parent, const gchar* type_name, guint class_size,
                                      gpointer class_init, guint instance_size,
                                      gpointer instance_init);

// "~", "~/rest", "~user/rest"; other names are copied. Fails with
// G_FILE_ERROR_INVAL ("Invalid path", "Unknown user \"%s\"").
gchar* dravik_vfs_expand_filename(const gchar* filename, GError** error) G_GNUC_MALLOC;

// "%lu B", "%0.1f kB", "%0.1f MB", "%0.1f GB". Without a buffer, a new one
// of 32 bytes is allocated (free it with g_free). Returns the buffer.
gchar* dravik_vfs_humanize_size(guint64 size, gchar* buffer, gsize buflen);

// Sets one string KEY in the "Desktop Entry" group of the desktop file
// FILENAME, and only that key: comments, translations, other keys and
// groups stay. LOCALIZED sets the variant for the user's language when the
// file has one. VALUE is stored escaped, so a newline stays in the value.
// The file is replaced through a temporary file beside it and a rename: a
// failed write leaves it whole; its mode, its owner where we may give it,
// and a link to it are kept. Fails with the reason of the failed step.
gboolean dravik_vfs_desktop_file_set_string(const gchar* filename, const gchar* key, const gchar* value,
                                            gboolean localized, GError** error);

G_END_DECLS

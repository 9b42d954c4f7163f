// "kalmora --internal-command kalmora-vfs-pixbuf-thumbnailer-1 WIDTH IN OUT
// [HEIGHT]": turns one image file into a PNG of bounded size, so that the
// thumbnail factory decodes images in a child process of their own.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// argv[0] is the command's own name; returns the exit status.
int dravik_vfs_pixbuf_thumbnailer_main(int argc, gchar** argv);

G_END_DECLS

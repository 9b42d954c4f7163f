// PNG images read straight to thumbnail size.
//
// The rows are decoded one at a time and averaged into the smaller image as
// they come (each thumbnail pixel the mean of the image pixels it covers),
// so a large image never exists whole in memory, and the averaging costs a
// fraction of what decoding it whole and scaling it afterwards does.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

G_BEGIN_DECLS

// The PNG image in the regular file FILENAME scaled to fit MAX_WIDTH x
// MAX_HEIGHT with its aspect ratio kept (at its own size when it fits),
// 8-bit RGB, with alpha when the image has any. NULL for anything but a
// regular, complete, undamaged PNG file, and for interlaced images and
// images of more than MAX_PIXELS pixels: those are left to the image
// library's loader.
GdkPixbuf* _dravik_vfs_thumb_png_load_at_max_size(const gchar* filename, gint max_width,
                                                  gint max_height, gint64 max_pixels) G_GNUC_MALLOC;

G_END_DECLS

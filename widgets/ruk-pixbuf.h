// Image operations on gdk-pixbuf images for icons and thumbnails. Every
// operation returns a new image (or a new reference) and leaves its source
// unchanged.
#pragma once

#include <gdk/gdk.h>
#include <gdk-pixbuf/gdk-pixbuf.h>

G_BEGIN_DECLS

// The colour's tint: each channel times trunc(component / 255.0) >> 8.
GdkPixbuf* ruk_gdk_pixbuf_colorize(const GdkPixbuf* src, const GdkColor* color) G_GNUC_MALLOC;
// min(255, c + c / 8 + 24) per colour channel.
GdkPixbuf* ruk_gdk_pixbuf_brighten(const GdkPixbuf* src) G_GNUC_MALLOC;
// Always with alpha; opacity scaled to PERCENT (0 to 100).
GdkPixbuf* ruk_gdk_pixbuf_lucent(const GdkPixbuf* src, gint percent) G_GNUC_MALLOC;
// SRC inside FRAME, whose borders are LEFT, TOP, RIGHT and BOTTOM pixels
// wide; the frame must be larger than its borders in both directions.
GdkPixbuf* ruk_gdk_pixbuf_frame(GdkPixbuf* src, GdkPixbuf* frame, gint left_offset,
                                gint top_offset, gint right_offset,
                                gint bottom_offset) G_GNUC_MALLOC;
// SOURCE itself (one more reference) when it fits DEST_WIDTH x DEST_HEIGHT.
GdkPixbuf* ruk_gdk_pixbuf_scale_down(GdkPixbuf* source, gboolean preserve_aspect_ratio,
                                     gint dest_width, gint dest_height) G_GNUC_MALLOC;
// A new image whose longer side is DEST_SIZE (up or down).
GdkPixbuf* ruk_gdk_pixbuf_scale_ratio(GdkPixbuf* source, gint dest_size) G_GNUC_MALLOC;
// Decodes FILENAME directly at no more than MAX_WIDTH x MAX_HEIGHT (vector
// images are drawn at the bounds). Only regular files are read: anything
// else fails at once with G_FILE_ERROR_INVAL.
GdkPixbuf* ruk_gdk_pixbuf_new_from_file_at_max_size(const gchar* filename, gint max_width,
                                                    gint max_height,
                                                    gboolean preserve_aspect_ratio,
                                                    GError** error) G_GNUC_MALLOC;

G_END_DECLS

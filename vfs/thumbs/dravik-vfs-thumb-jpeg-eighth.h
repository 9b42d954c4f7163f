// A photo at an eighth of its size, read from the DC coefficients alone.
//
// At that scale every 8x8 block of the photo becomes one pixel, the average
// its DC coefficient gives; the AC coefficients only have to be stepped
// over, never dequantized or transformed. The JPEG library does the same
// at its 1/8 scale, but decodes every coefficient on the way; stepping over
// them with one table look-up per coefficient (code and magnitude bits
// together) takes a fraction of that time, and the photo's Huffman data is
// what a thumbnail of a large photo costs.
//
// Only what is common is handled: baseline and extended sequential Huffman
// coding, 8-bit samples, grey or YCbCr (three components in one scan),
// integral sampling factors, restart intervals. Everything else (progressive
// and arithmetic coding, CMYK, Adobe colour transforms, several scans, and
// any damage at all) gives NULL, and the caller decodes the photo with the
// JPEG library instead, which also judges damaged files.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>

G_BEGIN_DECLS

// The photo in DATA at 1/8 scale (each side ceil(side / 8), exactly the
// JPEG library's size and pixels at that scale), as an RGB image without
// alpha; NULL as described above, or when it would have more than
// MAX_PIXELS pixels.
GdkPixbuf* _dravik_vfs_thumb_jpeg_decode_eighth(const guchar* data, gsize length,
                                                gint64 max_pixels) G_GNUC_MALLOC;

G_END_DECLS

// DravikIconFactory: icons and thumbnails as pixbufs of a requested size,
// for one GTK icon theme.
//
// Named icons, icon files and thumbnails handed out are cached by name and
// size; the 32 most recently used stay alive in a ring and everything else
// that only the cache holds is swept 30 s after use. For files the factory
// finds thumbnails in three size classes (delivered by a thumbnail
// generator, in memory, or in the thumbnail cache on disk), orders missing
// ones from the generator of the class, shows a loading icon meanwhile and
// keeps each file's thumbnail state. Scalable theme icons are rendered once
// through the thumbnail cache.
//
// Properties:
//   "icon-theme"       GtkIconTheme, read: the theme served
//   "show-thumbnails"  gboolean, read and write, default FALSE: whether
//                      files get thumbnails
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_ICON_FACTORY (dravik_icon_factory_get_type())
G_DECLARE_FINAL_TYPE(DravikIconFactory, dravik_icon_factory, DRAVIK, ICON_FACTORY, GObject)

// The theme's factory (a new reference), made on first use.
DravikIconFactory* dravik_icon_factory_get_for_icon_theme(GtkIconTheme* icon_theme);
// The factory of the default icon theme (a new reference).
DravikIconFactory* dravik_icon_factory_get_default(void);
// Not referenced.
GtkIconTheme* dravik_icon_factory_get_icon_theme(DravikIconFactory* factory);

// A named icon, or an icon file given by its absolute name, at WIDTH x
// HEIGHT (a new reference); for a missing one the fallback icon when
// WANTS_DEFAULT, else NULL. An empty or NULL name is missing.
GdkPixbuf* dravik_icon_factory_load_icon_at_size(DravikIconFactory* factory, const gchar* name, gint width,
                                                 gint height, gboolean wants_default);
GdkPixbuf* dravik_icon_factory_load_icon(DravikIconFactory* factory, const gchar* name, gint size,
                                         gboolean wants_default);

// FILE's thumbnail when there is one, else a loading icon while one is
// being made, else its themed icon for ICON_STATE; never NULL (a new
// reference). LIMIT goes to the generator's queue (-1: none).
GdkPixbuf* dravik_icon_factory_load_file_icon_at_size(DravikIconFactory* factory, DravikFile* file,
                                                      DravikFileIconState icon_state, gint width, gint height,
                                                      gint limit);
GdkPixbuf* dravik_icon_factory_load_file_icon(DravikIconFactory* factory, DravikFile* file,
                                              DravikFileIconState icon_state, gint size);

// The factory's own helpers, open to its tests.

// A new pixbuf scaled to fit WIDTH x HEIGHT with its aspect ratio kept (up
// or down), each side at least 1 pixel.
GdkPixbuf* dravik_gdk_pixbuf_scale_ratio(GdkPixbuf* pixbuf, gint width, gint height) G_GNUC_MALLOC;
// Runs the sweep of unused cache entries now.
void _dravik_icon_factory_sweep(DravikIconFactory* factory);

G_END_DECLS

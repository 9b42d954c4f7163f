// Text helpers of the application: file times in words, URI schemes,
// time stamps, the screen and window of a dialog's parent, and the shared
// Pango attribute lists of labels and renderers.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-enum-types.h"

G_BEGIN_DECLS

// A new text: "Unknown" for 0, else the time in the given style.
gchar* dravik_util_humanize_file_time(gint64 file_time, DravikDateStyle date_style) G_GNUC_MALLOC;
// TRUE when the text starts with an URI scheme and a colon ("sftp:").
gboolean dravik_util_has_uri_scheme(const gchar* str);
// The seconds of a local "%FT%T" time stamp, or 0 when it is not one.
gint64 dravik_util_time_from_rfc3339(const gchar* date_string);
// The screen for a dialog of PARENT (a widget, a GdkScreen or NULL) and,
// when PARENT sits in a toplevel window, that window (shown at once).
GdkScreen* dravik_util_parse_parent(gpointer parent, GtkWindow** window_return);

// Shared lists (not referenced, never freed), each attribute over the
// whole text.
PangoAttrList* dravik_pango_attr_list_big(void);
PangoAttrList* dravik_pango_attr_list_big_bold(void);
PangoAttrList* dravik_pango_attr_list_bold(void);
PangoAttrList* dravik_pango_attr_list_italic(void);
PangoAttrList* dravik_pango_attr_list_small_italic(void);
PangoAttrList* dravik_pango_attr_list_underline_single(void);

G_END_DECLS

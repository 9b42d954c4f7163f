// Icon names that hold on any installed theme. The program asks for the
// names its older themes used ("gnome-fs-directory", "gnome-dev-cdrom",
// "stock_folder-copy", "gnome-mime-text-plain"); current themes carry the
// names of the freedesktop Icon Naming Specification instead. Each name the
// program asks for has a chain here: the name itself first, then the
// standard names for the same thing, looked up through the theme's own
// choice among several names. Every layer that turns a name into a picture
// goes through here, so the file views, the side panes, menus and dialogs
// agree.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

// The names to try for NAME, NAME first, NULL-terminated. Names without an
// entry of their own have a chain of one; a legacy MIME name
// "gnome-mime-MEDIA-SUBTYPE" is followed by "MEDIA-SUBTYPE" and
// "MEDIA-x-generic"; an emblem ends with its symbolic variant
// ("emblem-default-symbolic"). The strings live as long as the process.
const gchar* const* ruk_icon_names_get_chain(const gchar* name);

// The name among NAMES (in order of preference, NULL-terminated) that the
// theme's own lookup picks, or NULL when the theme has none of them. The
// result is one of NAMES.
const gchar* ruk_icon_names_choose(GtkIconTheme* icon_theme, const gchar* const* names);

// The name of NAME's chain that the theme draws it with, or NULL when it
// has none of them. Kept per theme until the theme changes; the string lives
// as long as the process.
const gchar* ruk_icon_names_resolve(GtkIconTheme* icon_theme, const gchar* name);

// The theme's icon for NAME through its chain, at SIZE; NULL when the theme
// has none of its names. Free with gtk_icon_info_free.
GtkIconInfo* ruk_icon_names_lookup(GtkIconTheme* icon_theme, const gchar* name, gint size, GtkIconLookupFlags flags);

// The theme the system names as its default: the first installed theme of
// the "Inherits" of "default/index.theme" in the theme's search path, else
// "Adwaita", else "gnome", whichever is installed; NULL when none is. Newly
// allocated.
gchar* ruk_icon_names_get_system_theme(GtkIconTheme* icon_theme);

// With no icon theme set by the user (GTK 2 then falls back to "hicolor",
// which holds almost nothing), the icon theme of SCREEN draws from the
// system's default theme instead. A theme named in a gtkrc or through
// XSETTINGS is never overridden, and one set through XSETTINGS later wins.
void ruk_icon_names_follow_system_theme(GdkScreen* screen);

G_END_DECLS

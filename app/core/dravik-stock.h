// The application's stock ids, each standing for one themed icon. They are
// registered once at start-up; an id whose icon the theme cannot load is
// left out, so GTK shows its "missing image" only where a caller insists.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define DRAVIK_STOCK_DESKTOP "dravik-desktop"
#define DRAVIK_STOCK_DOCUMENTS "dravik-documents"
#define DRAVIK_STOCK_DOWNLOADS "dravik-downloads"
#define DRAVIK_STOCK_HOME "dravik-home"
#define DRAVIK_STOCK_MUSIC "dravik-music"
#define DRAVIK_STOCK_PICTURES "dravik-pictures"
#define DRAVIK_STOCK_PUBLIC "dravik-public"
#define DRAVIK_STOCK_SHORTCUTS "dravik-shortcuts"
#define DRAVIK_STOCK_TEMPLATES "dravik-templates"
#define DRAVIK_STOCK_TRASH_EMPTY "dravik-trash-empty"
#define DRAVIK_STOCK_TRASH_FULL "dravik-trash-full"
#define DRAVIK_STOCK_VIDEOS "dravik-videos"

// Registers the stock ids in a new icon factory that joins the default
// factories. The icons the program ships itself (below the data directory's
// "icons") are made known to the default icon theme first. Call once, after
// GTK is up.
void dravik_stock_init(void);

G_END_DECLS

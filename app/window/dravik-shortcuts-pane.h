// DravikShortcutsPane: the side pane of places and bookmarks, a scrolled
// shortcuts view. The window talks to it as a DravikNavigator,
// DravikComponent and DravikSidePane; it adds "Side Pane (Create
// Shortcut)" to the window's "Send To" menus for the selected folders.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikShortcutsPaneClass DravikShortcutsPaneClass;
typedef struct _DravikShortcutsPane DravikShortcutsPane;

#define DRAVIK_TYPE_SHORTCUTS_PANE (dravik_shortcuts_pane_get_type())
#define DRAVIK_SHORTCUTS_PANE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_SHORTCUTS_PANE, DravikShortcutsPane))
#define DRAVIK_IS_SHORTCUTS_PANE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_SHORTCUTS_PANE))

struct _DravikShortcutsPaneClass {
  GtkScrolledWindowClass parent_class;
};

GType dravik_shortcuts_pane_get_type(void) G_GNUC_CONST;

G_END_DECLS

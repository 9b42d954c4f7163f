// DravikTreePane: the side pane of the folder tree, a scrolled tree view.
// The window talks to it as a DravikNavigator, DravikComponent (it has no
// selection and merges no menus) and DravikSidePane.
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikTreePaneClass DravikTreePaneClass;
typedef struct _DravikTreePane DravikTreePane;

#define DRAVIK_TYPE_TREE_PANE (dravik_tree_pane_get_type())
#define DRAVIK_TREE_PANE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_TREE_PANE, DravikTreePane))
#define DRAVIK_IS_TREE_PANE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_TREE_PANE))

struct _DravikTreePaneClass {
  GtkScrolledWindowClass parent_class;
};

GType dravik_tree_pane_get_type(void) G_GNUC_CONST;

G_END_DECLS

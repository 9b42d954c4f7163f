// DravikTreeView: the folder tree of a tree pane, over the shared tree
// model. It keeps the row of the window's current directory selected
// (hidden folders on the way show), opens folders on a single click, mounts
// volumes before it expands or opens them, offers a context menu of folder
// operations, takes drops of files into folders (a row held under the
// pointer for 750 ms expands, the view scrolls near its edges) and deletes
// the selected folder on the Delete keys.
//
// Properties: "current-directory" (DravikNavigator), "show-hidden"
// (boolean, default FALSE).
// Signal "delete-selected-files" (action, returns gboolean).
//
// Main thread only.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikTreeViewClass DravikTreeViewClass;
typedef struct _DravikTreeView DravikTreeView;

#define DRAVIK_TYPE_TREE_VIEW (dravik_tree_view_get_type())
#define DRAVIK_TREE_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_TREE_VIEW, DravikTreeView))
#define DRAVIK_IS_TREE_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_TREE_VIEW))
#define DRAVIK_TREE_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_TREE_VIEW, DravikTreeViewClass))

struct _DravikTreeViewClass {
  GtkTreeViewClass parent_class;

  // action signal
  gboolean (*delete_selected_files)(DravikTreeView* view);
};

GType dravik_tree_view_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_tree_view_new(void) G_GNUC_MALLOC;

G_END_DECLS

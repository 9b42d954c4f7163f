// DravikSidePane: the pane beside the folder view (shortcuts or folder
// tree); the window tells it whether to show hidden folders.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-component.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_SIDE_PANE (dravik_side_pane_get_type())
#define DRAVIK_SIDE_PANE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_SIDE_PANE, DravikSidePane))
#define DRAVIK_IS_SIDE_PANE(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_SIDE_PANE))
#define DRAVIK_SIDE_PANE_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIK_TYPE_SIDE_PANE, DravikSidePaneIface))

typedef struct _DravikSidePane DravikSidePane;
typedef struct _DravikSidePaneIface DravikSidePaneIface;

struct _DravikSidePaneIface {
  GTypeInterface g_iface;

  gboolean (*get_show_hidden)(DravikSidePane* side_pane);
  void (*set_show_hidden)(DravikSidePane* side_pane, gboolean show_hidden);
};

GType dravik_side_pane_get_type(void) G_GNUC_CONST;

gboolean dravik_side_pane_get_show_hidden(DravikSidePane* side_pane);
void dravik_side_pane_set_show_hidden(DravikSidePane* side_pane, gboolean show_hidden);

G_END_DECLS

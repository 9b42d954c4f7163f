// DravikHistoryAction: the "back" and "forward" actions of a window. Their
// toolbar buttons drop down a menu that "show-menu" fills anew each time it
// opens.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define DRAVIK_TYPE_HISTORY_ACTION (dravik_history_action_get_type())
#define DRAVIK_HISTORY_ACTION(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_HISTORY_ACTION, DravikHistoryAction))
#define DRAVIK_IS_HISTORY_ACTION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_HISTORY_ACTION))

typedef struct _DravikHistoryAction DravikHistoryAction;
typedef struct _DravikHistoryActionClass DravikHistoryActionClass;

struct _DravikHistoryAction {
  GtkAction parent;
};

struct _DravikHistoryActionClass {
  GtkActionClass parent_class;
};

GType dravik_history_action_get_type(void) G_GNUC_CONST;

// Signal "show-menu" (GtkMenu* menu): fill the menu that is about to show.

G_END_DECLS

// DravikHistory: the folders a window has shown, with the "back" and
// "forward" actions it adds to the window's action group. As a navigator
// it follows the window's folder and asks for another one with
// "change-directory". Neither list has a limit.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-navigator.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_HISTORY (dravik_history_get_type())
#define DRAVIK_HISTORY(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_HISTORY, DravikHistory))
#define DRAVIK_IS_HISTORY(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_HISTORY))

typedef struct _DravikHistory DravikHistory;
typedef struct _DravikHistoryClass DravikHistoryClass;

GType dravik_history_get_type(void) G_GNUC_CONST;

// Properties: "action-group" (GtkActionGroup, read and write) and
// "current-directory" (the navigator's).

// Internal steps, shared with the tests: n steps back or forward (n >= 1),
// as the actions and the drop-down menus take them.
void _dravik_history_go_back(DravikHistory* history, guint n);
void _dravik_history_go_forward(DravikHistory* history, guint n);

G_END_DECLS

// DravikNavigator: everything that shows a current directory and can ask
// the window for another one (views, panes, location bars, the launcher,
// the history).
#pragma once

#include <glib-object.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_NAVIGATOR (dravik_navigator_get_type())
#define DRAVIK_NAVIGATOR(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_NAVIGATOR, DravikNavigator))
#define DRAVIK_IS_NAVIGATOR(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_NAVIGATOR))
#define DRAVIK_NAVIGATOR_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIK_TYPE_NAVIGATOR, DravikNavigatorIface))

typedef struct _DravikNavigator DravikNavigator;
typedef struct _DravikNavigatorIface DravikNavigatorIface;

// Every implementer fills both operations; the dispatchers call them
// without looking.
struct _DravikNavigatorIface {
  GTypeInterface g_iface;

  // The folder shown, or NULL; no reference is added.
  DravikFile* (*get_current_directory)(DravikNavigator* navigator);
  void (*set_current_directory)(DravikNavigator* navigator, DravikFile* current_directory);

  // signal
  void (*change_directory)(DravikNavigator* navigator, DravikFile* directory);
};

GType dravik_navigator_get_type(void) G_GNUC_CONST;

DravikFile* dravik_navigator_get_current_directory(DravikNavigator* navigator);
// NULL is allowed: the window clears its parts while it is destroyed.
void dravik_navigator_set_current_directory(DravikNavigator* navigator, DravikFile* current_directory);

// Asks whoever listens (the window) to show another folder.
void dravik_navigator_change_directory(DravikNavigator* navigator, DravikFile* directory);
// Asks for the context menu of the current folder (location bars).
void dravik_navigator_popup_folder_menu(DravikNavigator* navigator);

G_END_DECLS

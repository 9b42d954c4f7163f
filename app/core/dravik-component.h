// DravikComponent: the window parts that show a selection of files and
// merge their actions into the window's menus (the launcher, the views, the
// location bars, the side panes). The window hands each one its
// user-interface manager and passes the selection between them.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-navigator.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_COMPONENT (dravik_component_get_type())
#define DRAVIK_COMPONENT(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_COMPONENT, DravikComponent))
#define DRAVIK_IS_COMPONENT(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_COMPONENT))
#define DRAVIK_COMPONENT_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIK_TYPE_COMPONENT, DravikComponentIface))

typedef struct _DravikComponent DravikComponent;
typedef struct _DravikComponentIface DravikComponentIface;

// Every implementer fills all four operations.
struct _DravikComponentIface {
  GTypeInterface g_iface;

  GList* (*get_selected_files)(DravikComponent* component);
  void (*set_selected_files)(DravikComponent* component, GList* selected_files);
  GtkUIManager* (*get_ui_manager)(DravikComponent* component);
  void (*set_ui_manager)(DravikComponent* component, GtkUIManager* ui_manager);
};

GType dravik_component_get_type(void) G_GNUC_CONST;

// The selected DravikFile objects; the list belongs to the component.
GList* dravik_component_get_selected_files(DravikComponent* component);
// A list of DravikFile, or NULL for no selection.
void dravik_component_set_selected_files(DravikComponent* component, GList* selected_files);
// No new reference; NULL while the component is not merged.
GtkUIManager* dravik_component_get_ui_manager(DravikComponent* component);
// NULL takes the component's actions out of the menus again.
void dravik_component_set_ui_manager(DravikComponent* component, GtkUIManager* ui_manager);

G_END_DECLS

/*
 * Registers an interface type with two properties and forwards its get and set calls to the
 * function table of the object's class, keeping no state of its own.
 */
#include "app/core/dravik-component.h"

#include "extensions-api/dravikx-file-info.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikComponentIface DravikComponentInterface;

// The last argument is a prerequisite: a class must also implement the navigator interface before
// it can add this one.
G_DEFINE_INTERFACE(DravikComponent, dravik_component, DRAVIK_TYPE_NAVIGATOR)

static void dravik_component_default_init(DravikComponentIface* iface) {
  // An interface only declares its properties. An implementing class has to override both and
  // serve them from its own get_property and set_property, next to the four functions.
  g_object_interface_install_property(
      iface, g_param_spec_boxed("selected-files", "selected-files", "selected-files",
                                DRAVIKX_TYPE_FILE_INFO_LIST,
                                GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  g_object_interface_install_property(
      iface, g_param_spec_object("ui-manager", "ui-manager", "ui-manager", GTK_TYPE_UI_MANAGER,
                                 GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

GList* dravik_component_get_selected_files(DravikComponent* component) {
  return DRAVIK_COMPONENT_GET_IFACE(component)->get_selected_files(component);
}

void dravik_component_set_selected_files(DravikComponent* component, GList* selected_files) {
  DRAVIK_COMPONENT_GET_IFACE(component)->set_selected_files(component, selected_files);
}

GtkUIManager* dravik_component_get_ui_manager(DravikComponent* component) {
  return DRAVIK_COMPONENT_GET_IFACE(component)->get_ui_manager(component);
}

void dravik_component_set_ui_manager(DravikComponent* component, GtkUIManager* ui_manager) {
  DRAVIK_COMPONENT_GET_IFACE(component)->set_ui_manager(component, ui_manager);
}

/*
 * Registers a GObject interface with one property and two signals, and wraps both in plain
 * functions. The getter and setter go straight to the implementer's operations, while the two
 * requests only emit a signal and leave acting on it to the handlers.
 */
#include "app/core/dravik-navigator.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikNavigatorIface DravikNavigatorInterface;

G_DEFINE_INTERFACE(DravikNavigator, dravik_navigator, G_TYPE_OBJECT)

// Runs once, when the first implementing class initialises the interface.
static void dravik_navigator_default_init(DravikNavigatorIface* iface) {
  // This only declares the property; each implementing class has to override it and serve its
  // reads and writes.
  g_object_interface_install_property(
      iface, g_param_spec_object("current-directory", "current-directory", "current-directory",
                                 DRAVIK_TYPE_FILE,
                                 GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

  // RUN_LAST puts the implementer's change_directory slot after ordinary handlers; a NULL slot is
  // skipped.
  g_signal_new("change-directory", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST,
               G_STRUCT_OFFSET(DravikNavigatorIface, change_directory), nullptr, nullptr,
               g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, DRAVIK_TYPE_FILE);
  // Offset 0 means no slot, so only connected handlers answer.
  g_signal_new("popup-folder-menu", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_LAST, 0, nullptr,
               nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

DravikFile* dravik_navigator_get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_NAVIGATOR_GET_IFACE(navigator)->get_current_directory(navigator);
}

void dravik_navigator_set_current_directory(DravikNavigator* navigator, DravikFile* current_directory) {
  DRAVIK_NAVIGATOR_GET_IFACE(navigator)->set_current_directory(navigator, current_directory);
}

void dravik_navigator_change_directory(DravikNavigator* navigator, DravikFile* directory) {
  g_signal_emit_by_name(navigator, "change-directory", directory);
}

void dravik_navigator_popup_folder_menu(DravikNavigator* navigator) {
  g_signal_emit_by_name(navigator, "popup-folder-menu");
}

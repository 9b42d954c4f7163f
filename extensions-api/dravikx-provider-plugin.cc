/*
 * Defines the interface type and the functions through which an extension reaches the module that
 * hosts it. Each function checks its arguments and then calls the matching slot of the
 * implementing object; a refused call gives FALSE or G_TYPE_INVALID, or does nothing where there
 * is no result. An extension usually registers a type first and then adds interfaces to the id it
 * got back.
 */
#include "extensions-api/dravikx-provider-plugin.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"

// Registered by hand: the interface has no prerequisite, which the
// G_DEFINE_INTERFACE macro would make GObject.
GType dravikx_provider_plugin_get_type(void) {
  // Zero means not registered yet. g_once_init_enter lets one thread in and makes others wait
  // until g_once_init_leave stores the id, so the type is registered once.
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    // Everything not set below stays zero, including the instance size, as an interface has no
    // instances of its own.
    GTypeInfo info = {};
    info.class_size = sizeof(DravikxProviderPluginIface);
    // Runs once, when the interface type is first used. Implementations
    // notify "resident" themselves, and only when it really changes, so a
    // refused change stays silent through g_object_set too.
    info.class_init = [](gpointer g_iface, gpointer) {
      // Installed on the interface's default structure, which makes the property part of the
      // interface; each implementing class has to override it.
      g_object_interface_install_property(
          g_iface, g_param_spec_boolean("resident", _("Resident"), _("Don't unload the plugin from memory"),
                                        FALSE, GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY)));
    };
    GType id = g_type_register_static(G_TYPE_INTERFACE, g_intern_static_string("DravikxProviderPlugin"), &info,
                                      GTypeFlags(0));
    g_once_init_leave(&type, id);
  }
  return type;
}

gboolean dravikx_provider_plugin_get_resident(const DravikxProviderPlugin* plugin) {
  // A FALSE result can therefore also mean that the argument was no plug-in.
  kal_return_val_if_fail(DRAVIKX_IS_PROVIDER_PLUGIN (plugin), FALSE);
  return DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(plugin)->get_resident(plugin);
}

void dravikx_provider_plugin_set_resident(DravikxProviderPlugin* plugin, gboolean resident) {
  kal_return_if_fail(DRAVIKX_IS_PROVIDER_PLUGIN (plugin));
  // The implementation decides whether to accept the value; reading it back shows the outcome.
  DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(plugin)->set_resident(plugin, resident);
}

GType dravikx_provider_plugin_register_type(DravikxProviderPlugin* plugin, GType type_parent, const gchar* type_name,
                                            const GTypeInfo* type_info, GTypeFlags type_flags) {
  kal_return_val_if_fail(DRAVIKX_IS_PROVIDER_PLUGIN (plugin), G_TYPE_INVALID);
  // A final type, or an id that names no type, is turned away before it reaches the
  // implementation.
  kal_return_val_if_fail(G_TYPE_IS_DERIVABLE (type_parent), G_TYPE_INVALID);
  kal_return_val_if_fail(type_name != NULL && *type_name != '\0', G_TYPE_INVALID);
  kal_return_val_if_fail(type_info != NULL, G_TYPE_INVALID);
  return DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(plugin)->register_type(plugin, type_parent, type_name, type_info,
                                                                  type_flags);
}

void dravikx_provider_plugin_add_interface(DravikxProviderPlugin* plugin, GType instance_type, GType interface_type,
                                           const GInterfaceInfo* interface_info) {
  kal_return_if_fail(DRAVIKX_IS_PROVIDER_PLUGIN (plugin));
  // interface_type must already be registered as an interface; an ordinary object type fails here.
  kal_return_if_fail(G_TYPE_IS_INTERFACE (interface_type));
  kal_return_if_fail(interface_info != NULL);
  DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(plugin)->add_interface(plugin, instance_type, interface_type, interface_info);
}

GType dravikx_provider_plugin_register_enum(DravikxProviderPlugin* plugin, const gchar* name,
                                            const GEnumValue* const_static_values) {
  kal_return_val_if_fail(DRAVIKX_IS_PROVIDER_PLUGIN (plugin), G_TYPE_INVALID);
  kal_return_val_if_fail(name != NULL && *name != '\0', G_TYPE_INVALID);
  // The array ends with an entry whose fields are zero, as GLib finds its length that way.
  kal_return_val_if_fail(const_static_values != NULL, G_TYPE_INVALID);
  return DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(plugin)->register_enum(plugin, name, const_static_values);
}

GType dravikx_provider_plugin_register_flags(DravikxProviderPlugin* plugin, const gchar* name,
                                             const GFlagsValue* const_static_values) {
  kal_return_val_if_fail(DRAVIKX_IS_PROVIDER_PLUGIN (plugin), G_TYPE_INVALID);
  kal_return_val_if_fail(name != NULL && *name != '\0', G_TYPE_INVALID);
  // Ends with a zeroed entry, like the array of an enumeration.
  kal_return_val_if_fail(const_static_values != NULL, G_TYPE_INVALID);
  return DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(plugin)->register_flags(plugin, name, const_static_values);
}

// DravikxProviderPlugin: the one way extensions register their types, so
// they need not know whether they live in a module that could be unloaded.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define DRAVIKX_TYPE_PROVIDER_PLUGIN (dravikx_provider_plugin_get_type())
#define DRAVIKX_PROVIDER_PLUGIN(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_PROVIDER_PLUGIN, DravikxProviderPlugin))
#define DRAVIKX_IS_PROVIDER_PLUGIN(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_PROVIDER_PLUGIN))
#define DRAVIKX_PROVIDER_PLUGIN_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIKX_TYPE_PROVIDER_PLUGIN, DravikxProviderPluginIface))

typedef struct _DravikxProviderPlugin DravikxProviderPlugin;
typedef struct _DravikxProviderPluginIface DravikxProviderPluginIface;

// The functions an implementing class has to supply. All of them are required, because the public
// functions call them without testing for null.
struct _DravikxProviderPluginIface {
  // Must stay the first member, since GObject treats a pointer to this structure as a
  // GTypeInterface.
  GTypeInterface g_iface;

  gboolean (*get_resident)(const DravikxProviderPlugin* plugin);
  // May ignore the request. An implementation sends the "resident" notification itself, after a
  // real change.
  void (*set_resident)(DravikxProviderPlugin* plugin, gboolean resident);
  // Gives the id of the registered type, which add_interface then takes as instance_type.
  GType (*register_type)(DravikxProviderPlugin* plugin, GType type_parent, const gchar* type_name,
                         const GTypeInfo* type_info, GTypeFlags type_flags);
  void (*add_interface)(DravikxProviderPlugin* plugin, GType instance_type, GType interface_type,
                        const GInterfaceInfo* interface_info);
  GType (*register_enum)(DravikxProviderPlugin* plugin, const gchar* name, const GEnumValue* const_static_values);
  GType (*register_flags)(DravikxProviderPlugin* plugin, const gchar* name,
                          const GFlagsValue* const_static_values);
};

// Marked const, so the compiler may reuse the result of an earlier call.
GType dravikx_provider_plugin_get_type(void) G_GNUC_CONST;

gboolean dravikx_provider_plugin_get_resident(const DravikxProviderPlugin* plugin);
void dravikx_provider_plugin_set_resident(DravikxProviderPlugin* plugin, gboolean resident);
// Gives G_TYPE_INVALID if the parent cannot be derived from, the name is null or empty, or
// type_info is null.
GType dravikx_provider_plugin_register_type(DravikxProviderPlugin* plugin, GType type_parent, const gchar* type_name,
                                            const GTypeInfo* type_info, GTypeFlags type_flags);
// Call it after the instance type has been registered and before the first object of that type is
// made.
void dravikx_provider_plugin_add_interface(DravikxProviderPlugin* plugin, GType instance_type, GType interface_type,
                                           const GInterfaceInfo* interface_info);
// The values must be static data, because the registered type keeps referring to them. A null or
// empty name gives G_TYPE_INVALID.
GType dravikx_provider_plugin_register_enum(DravikxProviderPlugin* plugin, const gchar* name,
                                            const GEnumValue* const_static_values);
GType dravikx_provider_plugin_register_flags(DravikxProviderPlugin* plugin, const gchar* name,
                                             const GFlagsValue* const_static_values);

G_END_DECLS

/*
 * Joins GLib's type module to the plug-in interface that extensions register through. The first
 * use of a module calls load, which runs the extension's initialize with the module itself as the
 * plug-in; the registrations made there come back through the interface functions here and end in
 * the g_type_module calls. The "resident" property takes the same interface route down to the
 * module's field. The entry points have to be in place before the module is used, and unload
 * clears them.
 */
#include "extensions-api/dravikx-provider-module.h"

#include "config/kal-check.h"

namespace {

// PROP_0 takes up the value 0, which GObject does not accept as a property id.
enum { PROP_0, PROP_RESIDENT };

gboolean module_get_resident(const DravikxProviderPlugin* plugin) {
  return DRAVIKX_PROVIDER_MODULE(plugin)->resident;
}

void module_set_resident(DravikxProviderPlugin* plugin, gboolean resident) {
  DravikxProviderModule* module = DRAVIKX_PROVIDER_MODULE(plugin);
  // A built-in extension is part of the program: it cannot be unloaded.
  if (module->builtin && module->resident && !resident) return;
  // Any nonzero value becomes 1 before the comparison, so passing 2 to a module that is already
  // resident changes nothing and sends no notification.
  resident = resident != FALSE;
  if (module->resident != resident) {
    module->resident = resident;
    g_object_notify(G_OBJECT(module), "resident");
  }
}

// The type is registered as a dynamic type of this module, so GLib turns to the module whenever it
// needs the type's class.
GType module_register_type(DravikxProviderPlugin* plugin, GType type_parent, const gchar* type_name,
                           const GTypeInfo* type_info, GTypeFlags type_flags) {
  return g_type_module_register_type(G_TYPE_MODULE(plugin), type_parent, type_name, type_info, type_flags);
}

void module_add_interface(DravikxProviderPlugin* plugin, GType instance_type, GType interface_type,
                          const GInterfaceInfo* interface_info) {
  g_type_module_add_interface(G_TYPE_MODULE(plugin), instance_type, interface_type, interface_info);
}

// GLib goes on using the values array after the call, so the array has to stay in place as long as
// the type.
GType module_register_enum(DravikxProviderPlugin* plugin, const gchar* name, const GEnumValue* const_static_values) {
  return g_type_module_register_enum(G_TYPE_MODULE(plugin), name, const_static_values);
}

GType module_register_flags(DravikxProviderPlugin* plugin, const gchar* name,
                            const GFlagsValue* const_static_values) {
  return g_type_module_register_flags(G_TYPE_MODULE(plugin), name, const_static_values);
}

// Fills all six slots of the interface. The dravikx_provider_plugin functions call them without a
// null test, so a slot added to the interface needs an implementation here too.
void plugin_init(DravikxProviderPluginIface* iface) {
  iface->get_resident = module_get_resident;
  iface->set_resident = module_set_resident;
  iface->register_type = module_register_type;
  iface->add_interface = module_add_interface;
  iface->register_enum = module_register_enum;
  iface->register_flags = module_register_flags;
}

}  // namespace

G_DEFINE_TYPE_WITH_CODE(DravikxProviderModule, dravikx_provider_module, G_TYPE_TYPE_MODULE,
                        G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_PROVIDER_PLUGIN, plugin_init))

static void dravikx_provider_module_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_RESIDENT:
      // Read through the interface, so the property and dravikx_provider_plugin_get_resident give
      // the same answer.
      g_value_set_boolean(value, dravikx_provider_plugin_get_resident(DRAVIKX_PROVIDER_PLUGIN(object)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

static void dravikx_provider_module_set_property(GObject* object, guint prop_id, const GValue* value,
                                                 GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_RESIDENT:
      // Setting may be refused: FALSE on a resident built-in module leaves the field as it was.
      dravikx_provider_plugin_set_resident(DRAVIKX_PROVIDER_PLUGIN(object), g_value_get_boolean(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

// GLib calls this when the module's use count rises from 0 to 1. Returning FALSE makes
// g_type_module_use fail, which register_module in the factory takes as a reason to drop the
// module.
static gboolean dravikx_provider_module_load(GTypeModule* type_module) {
  DravikxProviderModule* module = DRAVIKX_PROVIDER_MODULE(type_module);
  // Only built-in extensions exist; a module without entry points has
  // nothing to load.
  if (!module->builtin || module->initialize == nullptr) return FALSE;
  module->initialize(DRAVIKX_PROVIDER_PLUGIN(module));
  module->resident = TRUE;
  return TRUE;
}

// GLib calls this when the last use is given back. The extension's shutdown runs before the
// pointers are cleared, and with initialize gone a later load returns FALSE.
static void dravikx_provider_module_unload(GTypeModule* type_module) {
  DravikxProviderModule* module = DRAVIKX_PROVIDER_MODULE(type_module);
  if (module->shutdown != nullptr) module->shutdown();
  module->initialize = nullptr;
  module->shutdown = nullptr;
  module->list_types = nullptr;
}

static void dravikx_provider_module_class_init(DravikxProviderModuleClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = dravikx_provider_module_get_property;
  gobject_class->set_property = dravikx_provider_module_set_property;

  GTypeModuleClass* type_module_class = G_TYPE_MODULE_CLASS(klass);
  type_module_class->load = dravikx_provider_module_load;
  type_module_class->unload = dravikx_provider_module_unload;

  // The property itself is declared by the interface; this binds it to PROP_RESIDENT so that the
  // two property functions above receive it.
  g_object_class_override_property(gobject_class, PROP_RESIDENT, "resident");
}

// A module made with a plain g_object_new stays in this state, and load refuses it.
static void dravikx_provider_module_init(DravikxProviderModule* module) {
  module->resident = FALSE;
  module->builtin = FALSE;
  module->initialize = nullptr;
  module->shutdown = nullptr;
  module->list_types = nullptr;
}

// Only stores the pointers: no extension code runs until the module is first used. The caller owns
// the returned reference.
DravikxProviderModule* dravikx_provider_module_new_builtin(DravikxExtensionInitializeFunc initialize,
                                                           DravikxExtensionShutdownFunc shutdown,
                                                           DravikxExtensionListTypesFunc list_types) {
  auto* module = static_cast<DravikxProviderModule*>(g_object_new(DRAVIKX_TYPE_PROVIDER_MODULE, nullptr));
  module->builtin = TRUE;
  module->resident = TRUE;
  module->initialize = initialize;
  module->shutdown = shutdown;
  module->list_types = list_types;
  return module;
}

void dravikx_provider_module_list_types(const DravikxProviderModule* module, const GType** types, gint* n_types) {
  kal_return_if_fail(DRAVIKX_IS_PROVIDER_MODULE (module));
  // Fails after an unload, which clears list_types. When any of these checks fails the outputs
  // stay untouched, so callers set them to null and 0 beforehand.
  kal_return_if_fail(module->list_types != NULL);
  kal_return_if_fail(n_types != NULL);
  kal_return_if_fail(types != NULL);
  module->list_types(types, n_types);
}

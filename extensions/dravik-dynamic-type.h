// The dynamic type registration every built-in extension uses: its types
// live as long as the plug-in that registered them, not the process.
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-plugin.h"

// Defines TYPE_NAME_get_type, TYPE_NAME_register_type and
// TYPE_NAME_parent_class for a type registered through the plug-in, whose
// TYPE_NAME_init and TYPE_NAME_class_init the file then defines.
#define DRAVIK_DEFINE_DYNAMIC_TYPE(TypeName, type_name, PARENT_TYPE, FLAGS)                            \
  static GType type_name##_type = 0;                                                               \
  static gpointer type_name##_parent_class = nullptr;                                              \
  static void type_name##_init(TypeName* self);                                                    \
  static void type_name##_class_init(TypeName##Class* klass);                                      \
  static void type_name##_class_intern_init(gpointer klass, gpointer) {                            \
    type_name##_parent_class = g_type_class_peek_parent(klass);                                    \
    type_name##_class_init(static_cast<TypeName##Class*>(klass));                                  \
  }                                                                                                \
  GType type_name##_get_type(void) { return type_name##_type; }                                    \
  void type_name##_register_type(DravikxProviderPlugin* plugin) {                                  \
    const GTypeInfo info = {                                                                       \
        sizeof(TypeName##Class), nullptr, nullptr, type_name##_class_intern_init, nullptr, nullptr, \
        sizeof(TypeName),        0,       [](GTypeInstance* instance, gpointer) {                  \
          type_name##_init(reinterpret_cast<TypeName*>(instance));                                 \
        },                                                                                         \
        nullptr,                                                                                   \
    };                                                                                             \
    type_name##_type = dravikx_provider_plugin_register_type(plugin, PARENT_TYPE, #TypeName, &info, FLAGS); \
  }

// What the simple renamers share: their dynamic type registration, the
// controls of their pages and the character arithmetic of their names.
#pragma once

#include <gtk/gtk.h>

#include "extensions-api/dravikx-provider-plugin.h"
#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

// Defines TYPE_NAME_get_type, TYPE_NAME_register_type and
// TYPE_NAME_parent_class for a type registered through the plug-in, whose
// TYPE_NAME_init and TYPE_NAME_class_init the file then defines.
#define DRAVIK_SBR_DEFINE_TYPE(TypeName, type_name, PARENT_TYPE)                                   \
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
    type_name##_type =                                                                             \
        dravikx_provider_plugin_register_type(plugin, PARENT_TYPE, #TypeName, &info, GTypeFlags(0)); \
  }

namespace dravik_sbr {

// A label with a mnemonic for control, marked as its accessible label.
GtkWidget* mnemonic_label(const gchar* text, GtkWidget* control, gfloat xalign = 0.0f);

// A combo box of the translated nicks of an enumeration, in value order,
// bound both ways through "active" to property of renamer.
GtkWidget* enum_combo(GType enum_type, gpointer renamer, const gchar* property);

// The position spin button every renamer uses, bound both ways through its
// adjustment's "value" to property of renamer.
GtkWidget* position_spin(gpointer renamer, const gchar* property);

// An entry bound both ways through "text" to property of renamer; Enter
// activates the dialog's default button.
GtkWidget* bound_entry(gpointer renamer, const gchar* property);

// Paints control as holding invalid input, or gives it back the theme's
// colours; only while it is realized.
void paint_invalid(GtkWidget* control, gboolean invalid);

// A position: the offset from the front, or the character count minus the
// offset from the back, in unsigned 32-bit arithmetic.
guint32 position(guint32 offset, DravikSbrOffsetMode mode, guint32 n_chars);

// The characters [start, end) of text (character positions; end may be
// G_MAXSIZE for the rest).
gchar* substring(const gchar* text, gsize start, gsize end);

// What a renamer hands back: the result when it is valid UTF-8, else a copy
// of the text, since a name that is not valid UTF-8 is no new name. Takes
// the result.
gchar* valid_or_unchanged(gchar* result, const gchar* text);

// Stores a copy of value in *field; FALSE when it did not change.
gboolean replace_string(gchar** field, const gchar* value);

}  // namespace dravik_sbr

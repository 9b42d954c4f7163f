#include "app/core/dravik-value-transforms.h"

#include <glib-object.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

const gchar* source_string(const GValue* src) {
  const gchar* s = g_value_get_string(src);
  return s ? s : "";
}

// Anything but the exact word "FALSE" is true, so a hand-edited "false"
// does not silently flip a setting off.
void transform_string_to_boolean(const GValue* src, GValue* dst) {
  g_value_set_boolean(dst, std::strcmp(source_string(src), "FALSE") != 0);
}

// strtol semantics, clamped to the 32 bits of an int.
void transform_string_to_int(const GValue* src, GValue* dst) {
  long value = std::strtol(source_string(src), nullptr, 10);
  if (value > G_MAXINT) value = G_MAXINT;
  if (value < G_MININT) value = G_MININT;
  g_value_set_int(dst, gint(value));
}

// strtoul semantics for a 32-bit unsigned long: a leading minus wraps the
// value around, a magnitude beyond 32 bits clamps to the largest value
// (a 64-bit unsigned long would otherwise cut it to its low bits).
void transform_string_to_uint(const GValue* src, GValue* dst) {
  const gchar* s = source_string(src);
  while (g_ascii_isspace(*s)) ++s;
  bool negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  // Digits must follow the sign directly, as for strtoul itself.
  unsigned long magnitude = g_ascii_isdigit(*s) ? std::strtoul(s, nullptr, 10) : 0;
  guint value;
  if (magnitude > G_MAXUINT)
    value = G_MAXUINT;
  else
    value = negative ? guint(0u - guint(magnitude)) : guint(magnitude);
  g_value_set_uint(dst, value);
}

// The value whose upper-case name (not the nick) is the string; the last
// value of the enumeration when none is.
void transform_string_to_enum(const GValue* src, GValue* dst) {
  const gchar* s = source_string(src);
  auto* klass = static_cast<GEnumClass*>(g_type_class_ref(G_VALUE_TYPE(dst)));
  gint value = klass->n_values > 0 ? klass->values[klass->n_values - 1].value : 0;
  for (guint i = 0; i < klass->n_values; ++i) {
    if (std::strcmp(klass->values[i].value_name, s) == 0) {
      value = klass->values[i].value;
      break;
    }
  }
  g_type_class_unref(klass);
  g_value_set_enum(dst, value);
}

}  // namespace

void dravik_register_value_transforms(void) {
  if (!g_value_type_transformable(G_TYPE_STRING, G_TYPE_BOOLEAN))
    g_value_register_transform_func(G_TYPE_STRING, G_TYPE_BOOLEAN, transform_string_to_boolean);
  if (!g_value_type_transformable(G_TYPE_STRING, G_TYPE_INT))
    g_value_register_transform_func(G_TYPE_STRING, G_TYPE_INT, transform_string_to_int);
  if (!g_value_type_transformable(G_TYPE_STRING, G_TYPE_UINT))
    g_value_register_transform_func(G_TYPE_STRING, G_TYPE_UINT, transform_string_to_uint);
  // One registration for the fundamental type serves every enumeration.
  g_value_register_transform_func(G_TYPE_STRING, G_TYPE_ENUM, transform_string_to_enum);
}

/*
 * Builds the GTK controls for the renamer pages and does the character arithmetic behind their
 * names. The combo, spin button and entry are tied to a renamer property by a mutual binding, so a
 * page needs no signal handlers to carry values across. Positions count UTF-8 characters, not
 * bytes, and the strings handed back are the caller's to free. Nothing here keeps state between
 * calls.
 */
#include "extensions/sbr/dravik-sbr-private.h"

#include <glib/gi18n-lib.h>

#include <cstring>

#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace dravik_sbr {

GtkWidget* mnemonic_label(const gchar* text, GtkWidget* control, gfloat xalign) {
  GtkWidget* label = gtk_label_new_with_mnemonic(text);
  gtk_misc_set_alignment(GTK_MISC(label), xalign, 0.5f);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), control);
  AtkObject* label_object = gtk_widget_get_accessible(label);
  AtkObject* control_object = gtk_widget_get_accessible(control);
  // The relation goes into the control's set and points at the label. The set holds its own
  // reference once the relation is added, so both references taken here are dropped again.
  AtkRelationSet* relations = atk_object_ref_relation_set(control_object);
  AtkRelation* relation = atk_relation_new(&label_object, 1, ATK_RELATION_LABELLED_BY);
  atk_relation_set_add(relations, relation);
  g_object_unref(relation);
  g_object_unref(relations);
  return label;
}

GtkWidget* enum_combo(GType enum_type, gpointer renamer, const gchar* property) {
  GtkWidget* combo = gtk_combo_box_new_text();
  auto* klass = static_cast<GEnumClass*>(g_type_class_ref(enum_type));
  // The row index travels through "active" as the enum value, so the values must be numbered from
  // 0 without gaps. The rows exist before the binding, so an index that arrives through it has a
  // row to select.
  for (guint i = 0; i < klass->n_values; ++i)
    gtk_combo_box_append_text(GTK_COMBO_BOX(combo), _(klass->values[i].value_nick));
  g_type_class_unref(klass);
  ruk_mutual_binding_new(renamer, property, combo, "active");
  return combo;
}

GtkWidget* position_spin(gpointer renamer, const gchar* property) {
  // The upper bound is the largest guint, which a double holds exactly; the page size of 0 keeps
  // that bound reachable.
  GtkObject* adjustment = gtk_adjustment_new(0.0, 0.0, 4294967295.0, 1.0, 10.0, 0.0);
  GtkWidget* spin = gtk_spin_button_new(GTK_ADJUSTMENT(adjustment), 1.0, 0);
  gtk_entry_set_width_chars(GTK_ENTRY(spin), 4);
  gtk_entry_set_alignment(GTK_ENTRY(spin), 1.0f);
  gtk_entry_set_activates_default(GTK_ENTRY(spin), TRUE);
  gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), 0);
  gtk_spin_button_set_numeric(GTK_SPIN_BUTTON(spin), TRUE);
  gtk_spin_button_set_snap_to_ticks(GTK_SPIN_BUTTON(spin), TRUE);
  ruk_mutual_binding_new(renamer, property, adjustment, "value");
  return spin;
}

GtkWidget* bound_entry(gpointer renamer, const gchar* property) {
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  // An entry cannot show no text: an unset setting shows as an empty one.
  const RukBindingTransform to_entry = [](const GValue* src, GValue* dst, gpointer) -> gboolean {
    const gchar* text = g_value_get_string(src);
    g_value_set_string(dst, text != nullptr ? text : "");
    return TRUE;
  };
  const RukBindingTransform to_renamer = [](const GValue* src, GValue* dst, gpointer) -> gboolean {
    // An emptied entry reaches the renamer as "", not as null.
    g_value_copy(src, dst);
    return TRUE;
  };
  ruk_mutual_binding_new_full(renamer, property, entry, "text", to_entry, to_renamer, nullptr, nullptr);
  return entry;
}

void paint_invalid(GtkWidget* control, gboolean invalid) {
  if (control == nullptr || !ruk_widget_is_realized(control)) return;
  if (invalid) {
    GdkColor back, fore;
    gdk_color_parse("#ff6666", &back);
    gdk_color_parse("White", &fore);
    gtk_widget_modify_base(control, GTK_STATE_NORMAL, &back);
    gtk_widget_modify_text(control, GTK_STATE_NORMAL, &fore);
  } else {
    // A null colour drops the override set by the branch above.
    gtk_widget_modify_base(control, GTK_STATE_NORMAL, nullptr);
    gtk_widget_modify_text(control, GTK_STATE_NORMAL, nullptr);
  }
}

guint32 position(guint32 offset, DravikSbrOffsetMode mode, guint32 n_chars) {
  // An offset larger than the name wraps: 3 characters minus 5 gives 4294967294, which is beyond
  // the name's end, so callers must check the range.
  return mode == DRAVIK_SBR_OFFSET_MODE_LEFT ? offset : guint32(n_chars - offset);
}

gchar* substring(const gchar* text, gsize start, gsize end) {
  const glong n = g_utf8_strlen(text, -1);
  if (start > gsize(n)) start = gsize(n);
  if (end > gsize(n)) end = gsize(n);
  if (end <= start) return g_strdup("");
  // Character positions become byte addresses here: [1, 3) of "héllo" is "él", three bytes long.
  const gchar* from = g_utf8_offset_to_pointer(text, glong(start));
  const gchar* to = g_utf8_offset_to_pointer(text, glong(end));
  return g_strndup(from, gsize(to - from));
}

gchar* valid_or_unchanged(gchar* result, const gchar* text) {
  if (result != nullptr && g_utf8_validate(result, -1, nullptr)) return result;
  g_free(result);
  return g_strdup(text);
}

gboolean replace_string(gchar** field, const gchar* value) {
  // Null and "" count as different values, two nulls as equal. When value is the very pointer held
  // in *field, this returns before the free below could destroy it.
  if (g_strcmp0(*field, value) == 0) return FALSE;
  g_free(*field);
  *field = g_strdup(value);
  return TRUE;
}

}  // namespace dravik_sbr

/*
 * Builds the caption label of a table row, with a Pango attribute list for the bold type and an
 * ATK relation that ties it to a control that must already exist.
 */
#include "extensions/apr/dravik-apr-private.h"

namespace dravik_apr {

GtkWidget* caption(const gchar* text, GtkWidget* control) {
  GtkWidget* label = gtk_label_new(text);
  PangoAttrList* attributes = pango_attr_list_new();
  PangoAttribute* bold = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
  bold->start_index = 0;
  // A range from 0 to the largest index covers the text whatever its length.
  bold->end_index = G_MAXUINT;
  pango_attr_list_insert(attributes, bold);
  gtk_label_set_attributes(GTK_LABEL(label), attributes);
  // The list owns the bold attribute, and the label keeps its own reference to the list.
  pango_attr_list_unref(attributes);
  gtk_misc_set_alignment(GTK_MISC(label), 1.0f, 0.5f);

  AtkObject* label_object = gtk_widget_get_accessible(label);
  AtkObject* control_object = gtk_widget_get_accessible(control);
  AtkRelationSet* relations = atk_object_ref_relation_set(label_object);
  AtkRelation* relation = atk_relation_new(&control_object, 1, ATK_RELATION_LABEL_FOR);
  atk_relation_set_add(relations, relation);
  g_object_unref(relation);
  g_object_unref(relations);
  return label;
}

}  // namespace dravik_apr

/*
 * Bundles short sequences of GTK, GDK and ATK calls into independent helpers; the one thing kept
 * between calls is the shared tooltips object. Helpers that build an icon set, a relation or a
 * formatted string release their own hold once the receiver has it. The menu runner blocks its
 * caller in a nested main loop.
 */
#include "app/core/dravik-gtk-extensions.h"

#include <cstdarg>

#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"

void dravik_gtk_action_set_tooltip(GtkAction* action, const gchar* format, ...) {
  va_list args;
  va_start(args, format);
  kal::GChars tooltip(g_strdup_vprintf(format, args));
  va_end(args);
  g_object_set(action, "tooltip", tooltip.get(), nullptr);
}

void dravik_gtk_action_group_set_action_sensitive(GtkActionGroup* action_group, const gchar* action_name,
                                                  gboolean sensitive) {
  GtkAction* action = gtk_action_group_get_action(action_group, action_name);
  gtk_action_set_sensitive(action, sensitive);
}

void dravik_gtk_icon_factory_insert_icon(GtkIconFactory* icon_factory, const gchar* stock_id,
                                         const gchar* icon_name) {
  GtkIconSource* source = gtk_icon_source_new();
  if (g_path_is_absolute(icon_name))
    gtk_icon_source_set_filename(source, icon_name);
  else
    gtk_icon_source_set_icon_name(source, icon_name);
  GtkIconSet* icon_set = gtk_icon_set_new();
  // The set copies the source and the factory takes its own reference to the set, so both local
  // objects are released below.
  gtk_icon_set_add_source(icon_set, source);
  gtk_icon_factory_add(icon_factory, stock_id, icon_set);
  gtk_icon_set_unref(icon_set);
  gtk_icon_source_free(source);
}

void dravik_gtk_label_set_a11y_relation(GtkLabel* label, GtkWidget* widget) {
  AtkObject* label_object = gtk_widget_get_accessible(GTK_WIDGET(label));
  AtkObject* widget_object = gtk_widget_get_accessible(widget);
  AtkRelationSet* relations = atk_object_ref_relation_set(label_object);
  AtkRelation* relation = atk_relation_new(&widget_object, 1, ATK_RELATION_LABEL_FOR);
  atk_relation_set_add(relations, relation);
  g_object_unref(relation);
  g_object_unref(relations);
}

void dravik_gtk_menu_run(GtkMenu* menu, gpointer parent, GtkMenuPositionFunc func, gpointer data, guint button,
                         guint32 time) {
  // This reference keeps the menu alive through the nested loop, whatever the handlers do; the
  // unref at the end gives it back.
  ruk_gtk_object_ref_sink(menu);
  if (parent != nullptr && GDK_IS_SCREEN(parent))
    gtk_menu_set_screen(menu, GDK_SCREEN(parent));
  else if (parent != nullptr && GTK_IS_WIDGET(parent))
    gtk_menu_set_screen(menu, gtk_widget_get_screen(GTK_WIDGET(parent)));

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Swapped, so that g_main_loop_quit receives the loop rather than the menu as its first
  // argument.
  gulong handler = g_signal_connect_swapped(menu, "deactivate", G_CALLBACK(g_main_loop_quit), loop);
  gtk_menu_popup(menu, nullptr, nullptr, func, data, button, time);
  // GTK gives up silently when it cannot grab the pointer and keyboard
  // (another program holds a grab): the menu never shows and would never
  // be deactivated, so waiting for it would hang the program.
  if (ruk_widget_is_visible(GTK_WIDGET(menu))) g_main_loop_run(loop);
  // Disconnected before the loop is freed: a later "deactivate" on a menu the caller kept would
  // otherwise reach a freed loop.
  g_signal_handler_disconnect(menu, handler);
  g_main_loop_unref(loop);

  // Has no effect unless the menu still holds a GTK grab.
  gtk_grab_remove(GTK_WIDGET(menu));
  g_object_unref(menu);
}

GtkAction* dravik_gtk_ui_manager_get_action_by_name(GtkUIManager* ui_manager, const gchar* action_name) {
  for (GList* lp = gtk_ui_manager_get_action_groups(ui_manager); lp != nullptr; lp = lp->next) {
    GtkAction* action = gtk_action_group_get_action(GTK_ACTION_GROUP(lp->data), action_name);
    if (action != nullptr) return action;
  }
  return nullptr;
}

void dravik_gtk_widget_set_tooltip(GtkWidget* widget, const gchar* format, ...) {
  // Created on first use and kept for the life of the process.
  static GtkTooltips* tooltips = nullptr;
  if (G_UNLIKELY(tooltips == nullptr)) tooltips = ruk_tooltips_ref_sink(ruk_tooltips_new());

  va_list args;
  va_start(args, format);
  kal::GChars tooltip(g_strdup_vprintf(format, args));
  va_end(args);
  ruk_tooltips_set_tip(tooltips, widget, tooltip.get());
}

GtkTreePath* dravik_gtk_tree_model_get_last_path(GtkTreeModel* model) {
  gint n = gtk_tree_model_iter_n_children(model, nullptr);
  // With five top-level rows n is 5 and the path is "4"; the -1 ends the list of indices.
  return n > 0 ? gtk_tree_path_new_from_indices(n - 1, -1) : nullptr;
}

GdkScreen* dravik_gdk_screen_get_default(void) { return gdk_screen_get_default(); }

// Small GTK and GDK helpers the whole application uses: tooltips, action
// sensitivity, icon-factory entries, accessible label relations, a modal
// menu runner, action look-up and the last row of a tree model.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

void dravik_gtk_action_set_tooltip(GtkAction* action, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
// Looks the action up in the group by name.
void dravik_gtk_action_group_set_action_sensitive(GtkActionGroup* action_group, const gchar* action_name,
                                                  gboolean sensitive);
// An icon set with one source under stock_id: an absolute file name becomes
// a file source, anything else a themed icon name.
void dravik_gtk_icon_factory_insert_icon(GtkIconFactory* icon_factory, const gchar* stock_id,
                                         const gchar* icon_name);
// Makes the label the accessible label of the widget (ATK "label for").
void dravik_gtk_label_set_a11y_relation(GtkLabel* label, GtkWidget* widget);
// Pops the menu up on the screen (a GdkScreen, or a widget's screen; NULL
// keeps the menu's own) and returns when it has been deactivated, after the
// activate handlers of a chosen item have run. Takes the menu over: it is
// destroyed afterwards unless the caller holds a reference of its own.
// Timers, idles and other events go on meanwhile (a nested main loop).
void dravik_gtk_menu_run(GtkMenu* menu, gpointer parent, GtkMenuPositionFunc func, gpointer data, guint button,
                         guint32 time);
// The first action of that name in the manager's groups, in the manager's
// order, or NULL.
GtkAction* dravik_gtk_ui_manager_get_action_by_name(GtkUIManager* ui_manager, const gchar* action_name);
// Through one tooltips object shared by the whole process.
void dravik_gtk_widget_set_tooltip(GtkWidget* widget, const gchar* format, ...) G_GNUC_PRINTF(2, 3);
// The path of the last top-level row (gtk_tree_path_free), or NULL for an
// empty model.
GtkTreePath* dravik_gtk_tree_model_get_last_path(GtkTreeModel* model);

GdkScreen* dravik_gdk_screen_get_default(void);

G_END_DECLS

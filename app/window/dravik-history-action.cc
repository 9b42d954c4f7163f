/*
 * Makes a toolbar button with a drop-down arrow for each tool item asked of the action, and emits
 * "show-menu" with an empty menu for handlers to fill just before it opens.
 */
#include "app/window/dravik-history-action.h"

G_DEFINE_TYPE(DravikHistoryAction, dravik_history_action, GTK_TYPE_ACTION)

namespace {

guint show_menu_signal = 0;

// The button is about to show its menu: a new one, filled by the action.
void on_show_menu(GtkMenuToolButton* button, GtkAction* action) {
  GtkWidget* menu = gtk_menu_new();
  gtk_menu_set_screen(GTK_MENU(menu), gtk_widget_get_screen(GTK_WIDGET(button)));
  g_signal_emit(action, show_menu_signal, 0, menu);
  gtk_menu_tool_button_set_menu(button, menu);
}

GtkWidget* create_tool_item(GtkAction* action) {
  GtkToolItem* button = gtk_menu_tool_button_new(nullptr, nullptr);
  // GtkMenuToolButton greys out its arrow while it has no menu, so an empty one is set at once;
  // without it the arrow could not be clicked.
  gtk_menu_tool_button_set_menu(GTK_MENU_TOOL_BUTTON(button), gtk_menu_new());
  g_signal_connect_object(button, "show-menu", G_CALLBACK(on_show_menu), action, GConnectFlags(0));
  return GTK_WIDGET(button);
}

}  // namespace

static void dravik_history_action_init(DravikHistoryAction*) {}

static void dravik_history_action_class_init(DravikHistoryActionClass* klass) {
  GTK_ACTION_CLASS(klass)->create_tool_item = create_tool_item;
  show_menu_signal = g_signal_new("show-menu", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                  g_cclosure_marshal_VOID__OBJECT, G_TYPE_NONE, 1, GTK_TYPE_MENU);
}

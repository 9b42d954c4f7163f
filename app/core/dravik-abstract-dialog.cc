#include "app/core/dravik-abstract-dialog.h"

#include <gdk/gdkkeysyms.h>

G_DEFINE_ABSTRACT_TYPE(DravikAbstractDialog, dravik_abstract_dialog, GTK_TYPE_DIALOG)

// Control+W goes the way of a window closed by the window manager: a delete
// event, which GtkDialog turns into the delete response (and a window that
// handles "delete-event" itself sees it too).
static void dravik_abstract_dialog_close(GtkDialog* dialog) {
  GtkWidget* widget = GTK_WIDGET(dialog);
  if (!gtk_widget_get_realized(widget)) return;
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

static void dravik_abstract_dialog_class_init(DravikAbstractDialogClass* klass) {
  GTK_DIALOG_CLASS(klass)->close = dravik_abstract_dialog_close;
  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  gtk_binding_entry_add_signal(binding_set, GDK_w, GDK_CONTROL_MASK, "close", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_W, GDK_CONTROL_MASK, "close", 0);
  // GTK keeps bindings by their lower-case keyval, so the line above is
  // the one before it again; a W made with Shift needs its own.
  gtk_binding_entry_add_signal(binding_set, GDK_W, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "close", 0);
}

static void dravik_abstract_dialog_init(DravikAbstractDialog*) {}

/*
 * Puts plain functions around GTK 2 calls, flag macros and struct fields, so that calling code can
 * do without the structs and macros themselves. No state is kept here; everything lives in the
 * objects passed in. ruk_gtk_object_ref_sink is the base for ownership, used by both the deferred
 * destroy and the tooltips wrapper. The first four functions check their arguments and return
 * early on a bad one, while the thin wrappers after them pass the pointer on or dereference it and
 * so need a valid object. Getters that return a field's pointer add no reference to it.
 */
#include "widgets/ruk-gtk-extensions.h"

#include "config/kal-check.h"
#include "config/kal-holders.h"

gpointer ruk_gtk_object_ref_sink(gpointer object) {
  kal_return_val_if_fail(G_IS_OBJECT (object), nullptr);
  // A floating object becomes the caller's without a new reference; any
  // other one gets a reference of the caller's own.
  return g_object_ref_sink(object);
}

void ruk_ruk_object_destroy_later(GtkObject* object) {
  kal_return_if_fail(RUK_IS_OBJECT (object));
  // The idle runs after the caller has returned and perhaps dropped its own reference, so the
  // object has to be kept alive until then.
  ruk_gtk_object_ref_sink(object);
  // Returning FALSE removes the source after one run, and its destroy notify, g_object_unref, then
  // gives back the reference taken above. The notify also runs if the source is removed before it
  // fires. G_PRIORITY_HIGH places the destruction ahead of pending GDK events and redraws.
  g_idle_add_full(G_PRIORITY_HIGH, [](gpointer data) -> gboolean {
    gtk_object_destroy(GTK_OBJECT(data));
    return FALSE;
  }, object, g_object_unref);
}

void ruk_gtk_radio_action_set_current_value(GtkRadioAction* action, gint value) {
  kal_return_if_fail(GTK_IS_RADIO_ACTION (action));
  // The list belongs to the radio group and must not be freed here.
  GSList* group = gtk_radio_action_get_group(action);
  for (GSList* l = group; l != nullptr; l = l->next) {
    gint action_value = 0;
    g_object_get(l->data, "value", &action_value, nullptr);
    if (action_value == value) {
      // GTK switches off the previously active member itself and emits "changed" on the group.
      // With members valued 0, 1 and 2, a value of 2 ends here, while 7 matches nothing and falls
      // through to the code below the loop.
      gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(l->data), TRUE);
      return;
    }
  }
  // GTK refuses to switch off the active member of a radio group directly.
  // A stand-in member carrying the value takes the activation (so "changed"
  // reports the value asked for) and leaves the group again, so that no
  // action of the group stays active.
  auto none = kal::adopt(gtk_radio_action_new("ruk-radio-action-none", nullptr, nullptr, nullptr, value));
  // Joining has to come before the activation, because only a member of the group makes GTK switch
  // off the current one. The call changes the group's list, so the list head read earlier is not
  // used again.
  gtk_radio_action_set_group(none.get(), group);
  gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(none.get()), TRUE);
  // Leaving has to come after the activation: by now the real member is off, and the departure
  // does not switch it on again.
  gtk_radio_action_set_group(none.get(), nullptr);
}

gboolean ruk_icon_is_loadable(const gchar* icon) {
  kal_return_val_if_fail(icon != NULL, FALSE);
  if (g_path_is_absolute(icon)) {
    // Decodes the whole file, so a truncated or unsupported image counts as not loadable. The
    // pixbuf is dropped at once, as only the outcome matters.
    if (!kal::adopt(gdk_pixbuf_new_from_file(icon, nullptr))) {
      g_warning("Failed to load icon file %s", icon);
      return FALSE;
    }
    return TRUE;
  }
  // Only looks the name up in the theme; the image itself is not decoded, unlike in the file
  // branch.
  if (!gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), icon)) {
    g_warning("Failed to load theme icon %s", icon);
    return FALSE;
  }
  return TRUE;
}

// FALSE asks GDK to create the atom when the name is not known yet, so a new name also gets a
// usable atom.
GdkAtom ruk_atom_intern(const gchar* name) { return gdk_atom_intern(name, FALSE); }

void ruk_cursor_unref(GdkCursor* cursor) { gdk_cursor_unref(cursor); }

GdkRegion* ruk_region_rectangle(const GdkRectangle* rectangle) { return gdk_region_rectangle(rectangle); }

gboolean ruk_region_union_with_rect(GdkRegion* region, const GdkRectangle* rectangle) {
  gdk_region_union_with_rect(region, rectangle);
  return TRUE;
}

void ruk_widget_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  gtk_widget_size_request(widget, requisition);
}

// Reads the size from the last request, or the one forced by gtk_widget_set_size_request, without
// asking the widget again. Call ruk_widget_size_request first when the stored size may be out of
// date.
gint ruk_widget_get_child_requisition_width(GtkWidget* widget) {
  GtkRequisition requisition;
  gtk_widget_get_child_requisition(widget, &requisition);
  return requisition.width;
}

void ruk_widget_class_set_size_request(GtkWidgetClass* klass,
                                       void (*size_request)(GtkWidget* widget, GtkRequisition* requisition)) {
  // Sets the class handler, which serves all widgets of the class rather than one instance, so
  // this belongs in class initialisation.
  klass->size_request = size_request;
}

void ruk_drawable_get_size(GdkDrawable* drawable, gint* width, gint* height) {
  gdk_drawable_get_size(drawable, width, height);
}

GdkScreen* ruk_drawable_get_screen(GdkDrawable* drawable) { return gdk_drawable_get_screen(drawable); }

GtkTooltips* ruk_tooltips_new(void) { return gtk_tooltips_new(); }

void ruk_tooltips_set_tip(GtkTooltips* tooltips, GtkWidget* widget, const gchar* tip_text) {
  gtk_tooltips_set_tip(tooltips, widget, tip_text, nullptr);
}

// New tooltips objects start out floating. Taking ownership here is what pairs with a later
// ruk_tooltips_unref.
GtkTooltips* ruk_tooltips_ref_sink(GtkTooltips* tooltips) {
  return GTK_TOOLTIPS(ruk_gtk_object_ref_sink(tooltips));
}

void ruk_tooltips_unref(GtkTooltips* tooltips) { g_object_unref(tooltips); }

// Runs the destruction at once, whereas ruk_ruk_object_destroy_later waits for the main loop.
// References held by the caller remain the caller's to drop.
void ruk_object_destroy(GtkObject* object) { gtk_object_destroy(object); }

GtkStateType ruk_widget_get_state(GtkWidget* widget) { return GtkStateType(GTK_WIDGET_STATE(widget)); }
gboolean ruk_widget_has_focus(GtkWidget* widget) { return GTK_WIDGET_HAS_FOCUS(widget) ? TRUE : FALSE; }
gboolean ruk_widget_get_mapped(GtkWidget* widget) { return GTK_WIDGET_MAPPED(widget) ? TRUE : FALSE; }
gboolean ruk_widget_is_visible(GtkWidget* widget) { return GTK_WIDGET_VISIBLE(widget) ? TRUE : FALSE; }
gboolean ruk_widget_is_realized(GtkWidget* widget) { return GTK_WIDGET_REALIZED(widget) ? TRUE : FALSE; }

// Changes the flag alone: no GdkWindow is created or destroyed, which remains the work of the
// widget's realize and unrealize code.
void ruk_widget_set_realized(GtkWidget* widget, gboolean realized) {
  if (realized)
    GTK_WIDGET_SET_FLAGS(widget, GTK_REALIZED);
  else
    GTK_WIDGET_UNSET_FLAGS(widget, GTK_REALIZED);
}

// The flag has the opposite sense, GTK_NO_WINDOW, so TRUE clears it and FALSE sets it.
void ruk_widget_set_has_window(GtkWidget* widget, gboolean has_window) {
  if (has_window)
    GTK_WIDGET_UNSET_FLAGS(widget, GTK_NO_WINDOW);
  else
    GTK_WIDGET_SET_FLAGS(widget, GTK_NO_WINDOW);
}

void ruk_widget_set_can_focus(GtkWidget* widget, gboolean can_focus) {
  if (can_focus)
    GTK_WIDGET_SET_FLAGS(widget, GTK_CAN_FOCUS);
  else
    GTK_WIDGET_UNSET_FLAGS(widget, GTK_CAN_FOCUS);
}

gboolean ruk_widget_is_toplevel(GtkWidget* widget) { return GTK_WIDGET_TOPLEVEL(widget) ? TRUE : FALSE; }
gboolean ruk_widget_get_sensitive(GtkWidget* widget) { return GTK_WIDGET_SENSITIVE(widget) ? TRUE : FALSE; }

// A widget whose own flag is set inside an insensitive parent gives FALSE here but TRUE from
// ruk_widget_get_sensitive.
gboolean ruk_widget_is_sensitive(GtkWidget* widget) {
  return (GTK_WIDGET_SENSITIVE(widget) && GTK_WIDGET_PARENT_SENSITIVE(widget)) ? TRUE : FALSE;
}

GtkStyle* ruk_widget_get_style(GtkWidget* widget) { return widget->style; }
// A bare pointer store: the old style is not released and the new one gets no reference, so the
// caller has to balance both.
void ruk_widget_set_style(GtkWidget* widget, GtkStyle* style) { widget->style = style; }
GdkWindow* ruk_widget_get_window(GtkWidget* widget) { return widget->window; }
// As with the style, reference counts are left to the caller.
void ruk_widget_set_window(GtkWidget* widget, GdkWindow* window) { widget->window = window; }

void ruk_widget_get_allocation(GtkWidget* widget, GtkAllocation* allocation) { *allocation = widget->allocation; }

// Records the rectangle without moving a window or allocating children.
void ruk_widget_set_allocation(GtkWidget* widget, gint x, gint y, gint width, gint height) {
  widget->allocation.x = x;
  widget->allocation.y = y;
  widget->allocation.width = width;
  widget->allocation.height = height;
}

// The field, not gtk_window_get_group, which answers the default group for
// a window that has none.
GtkWindowGroup* ruk_window_get_group(GtkWindow* window) { return window->group; }

gdouble ruk_adjustment_get_value(GtkAdjustment* adjustment) { return adjustment->value; }
gdouble ruk_adjustment_get_lower(GtkAdjustment* adjustment) { return adjustment->lower; }
gdouble ruk_adjustment_get_upper(GtkAdjustment* adjustment) { return adjustment->upper; }
gdouble ruk_adjustment_get_page_size(GtkAdjustment* adjustment) { return adjustment->page_size; }
// Nothing is clamped: with an upper bound of 100, a value of 150 is stored as 150, where
// gtk_adjustment_set_value would limit it. The fields can therefore be set in any order, as long
// as they agree before the signals go out.
void ruk_adjustment_set_value(GtkAdjustment* adjustment, gdouble value) { adjustment->value = value; }
void ruk_adjustment_set_lower(GtkAdjustment* adjustment, gdouble lower) { adjustment->lower = lower; }
void ruk_adjustment_set_upper(GtkAdjustment* adjustment, gdouble upper) { adjustment->upper = upper; }
void ruk_adjustment_set_page_size(GtkAdjustment* adjustment, gdouble page_size) { adjustment->page_size = page_size; }

void ruk_adjustment_set_step_increment(GtkAdjustment* adjustment, gdouble step_increment) {
  adjustment->step_increment = step_increment;
}

void ruk_adjustment_set_page_increment(GtkAdjustment* adjustment, gdouble page_increment) {
  adjustment->page_increment = page_increment;
}

gfloat ruk_cell_renderer_get_xalign(GtkCellRenderer* cell) { return cell->xalign; }
gfloat ruk_cell_renderer_get_yalign(GtkCellRenderer* cell) { return cell->yalign; }
guint16 ruk_cell_renderer_get_xpad(GtkCellRenderer* cell) { return guint16(cell->xpad); }
guint16 ruk_cell_renderer_get_ypad(GtkCellRenderer* cell) { return guint16(cell->ypad); }

// The record keeps padding in 16 bits, so both values must lie between 0 and 65535.
void ruk_cell_renderer_set_padding(GtkCellRenderer* cell, gint xpad, gint ypad) {
  cell->xpad = guint16(xpad);
  cell->ypad = guint16(ypad);
}

GtkCellRendererMode ruk_cell_renderer_get_mode(GtkCellRenderer* cell) { return GtkCellRendererMode(cell->mode); }
void ruk_cell_renderer_set_mode(GtkCellRenderer* cell, GtkCellRendererMode mode) { cell->mode = mode; }
gboolean ruk_cell_renderer_get_visible(GtkCellRenderer* cell) { return cell->visible ? TRUE : FALSE; }
// The field is a single bit, so the value is reduced to 0 or 1 first; a gboolean of 2 stored
// directly would keep only its low bit, 0, and hide the cell.
void ruk_cell_renderer_set_visible(GtkCellRenderer* cell, gboolean visible) { cell->visible = visible ? 1 : 0; }
gboolean ruk_cell_renderer_get_sensitive(GtkCellRenderer* cell) { return cell->sensitive ? TRUE : FALSE; }
gboolean ruk_cell_renderer_get_is_expanded(GtkCellRenderer* cell) { return cell->is_expanded ? TRUE : FALSE; }

GdkWindow* ruk_drag_context_get_source_window(GdkDragContext* context) { return context->source_window; }
GdkDragAction ruk_drag_context_get_actions(GdkDragContext* context) { return context->actions; }
GdkDragAction ruk_drag_context_get_suggested_action(GdkDragContext* context) { return context->suggested_action; }

GdkAtom ruk_selection_data_get_target(GtkSelectionData* data) { return data->target; }
gint ruk_selection_data_get_format(GtkSelectionData* data) { return data->format; }
gint ruk_selection_data_get_length(GtkSelectionData* data) { return data->length; }
// The bytes still belong to the selection data and are valid only as long as it is.
const guchar* ruk_selection_data_get_data(GtkSelectionData* data) { return data->data; }

GtkWidget* ruk_dialog_get_vbox(GtkDialog* dialog) { return dialog->vbox; }
GtkWidget* ruk_dialog_get_action_area(GtkDialog* dialog) { return dialog->action_area; }
// Counts characters, not bytes, so the result differs from the strlen of UTF-8 text that has
// non-ASCII characters.
guint16 ruk_entry_get_text_length(GtkEntry* entry) { return entry->text_length; }
gboolean ruk_entry_get_editing_canceled(GtkEntry* entry) { return entry->editing_canceled ? TRUE : FALSE; }
GdkWindow* ruk_entry_get_text_area(GtkEntry* entry) { return entry->text_area; }

// The one place that reads and writes toolkit record fields, plus a few
// operations GTK 2 lacks. Accessors touch exactly their field: no signal,
// no notification, no redraw; bit-field setters change only their own bits.
#pragma once

#include <gtk/gtk.h>

// The toolkit object type under its library name (argument checks name it).
#define RUK_IS_OBJECT(object) GTK_IS_OBJECT(object)

// Operations.
// Adds a reference and sinks a floating one: the caller owns exactly one
// reference afterwards, whether the object was floating or not.
gpointer ruk_gtk_object_ref_sink(gpointer object);
// Destroys the object from a high-priority idle and drops the reference
// taken here.
void ruk_ruk_object_destroy_later(GtkObject* object);
// Activates the first action of the group whose "value" equals value;
// deactivates every action of the group when none does.
void ruk_gtk_radio_action_set_current_value(GtkRadioAction* action, gint value);
// An absolute path: whether the file loads as an image; any other name:
// whether the default icon theme has it. Logs a warning when not.
gboolean ruk_icon_is_loadable(const gchar* icon);
GdkAtom ruk_atom_intern(const gchar* name);
void ruk_cursor_unref(GdkCursor* cursor);
GdkRegion* ruk_region_rectangle(const GdkRectangle* rectangle);
// Always TRUE, so it can serve as a foreach callback that goes on.
gboolean ruk_region_union_with_rect(GdkRegion* region, const GdkRectangle* rectangle);
void ruk_widget_size_request(GtkWidget* widget, GtkRequisition* requisition);
gint ruk_widget_get_child_requisition_width(GtkWidget* widget);
void ruk_widget_class_set_size_request(GtkWidgetClass* klass,
                                       void (*size_request)(GtkWidget* widget, GtkRequisition* requisition));
void ruk_drawable_get_size(GdkDrawable* drawable, gint* width, gint* height);
GdkScreen* ruk_drawable_get_screen(GdkDrawable* drawable);
GtkTooltips* ruk_tooltips_new(void);
void ruk_tooltips_set_tip(GtkTooltips* tooltips, GtkWidget* widget, const gchar* tip_text);
GtkTooltips* ruk_tooltips_ref_sink(GtkTooltips* tooltips);
void ruk_tooltips_unref(GtkTooltips* tooltips);
void ruk_object_destroy(GtkObject* object);

// Widget flags and fields.
GtkStateType ruk_widget_get_state(GtkWidget* widget);
gboolean ruk_widget_has_focus(GtkWidget* widget);
gboolean ruk_widget_get_mapped(GtkWidget* widget);
gboolean ruk_widget_is_visible(GtkWidget* widget);
gboolean ruk_widget_is_realized(GtkWidget* widget);
void ruk_widget_set_realized(GtkWidget* widget, gboolean realized);
void ruk_widget_set_has_window(GtkWidget* widget, gboolean has_window);
void ruk_widget_set_can_focus(GtkWidget* widget, gboolean can_focus);
gboolean ruk_widget_is_toplevel(GtkWidget* widget);
gboolean ruk_widget_get_sensitive(GtkWidget* widget);
// Both the sensitive and the parent-sensitive flags.
gboolean ruk_widget_is_sensitive(GtkWidget* widget);
GtkStyle* ruk_widget_get_style(GtkWidget* widget);
void ruk_widget_set_style(GtkWidget* widget, GtkStyle* style);
GdkWindow* ruk_widget_get_window(GtkWidget* widget);
void ruk_widget_set_window(GtkWidget* widget, GdkWindow* window);
void ruk_widget_get_allocation(GtkWidget* widget, GtkAllocation* allocation);
void ruk_widget_set_allocation(GtkWidget* widget, gint x, gint y, gint width, gint height);

GtkWindowGroup* ruk_window_get_group(GtkWindow* window);

// Adjustments: the caller emits "changed"/"value-changed" itself.
gdouble ruk_adjustment_get_value(GtkAdjustment* adjustment);
gdouble ruk_adjustment_get_lower(GtkAdjustment* adjustment);
gdouble ruk_adjustment_get_upper(GtkAdjustment* adjustment);
gdouble ruk_adjustment_get_page_size(GtkAdjustment* adjustment);
void ruk_adjustment_set_value(GtkAdjustment* adjustment, gdouble value);
void ruk_adjustment_set_lower(GtkAdjustment* adjustment, gdouble lower);
void ruk_adjustment_set_upper(GtkAdjustment* adjustment, gdouble upper);
void ruk_adjustment_set_page_size(GtkAdjustment* adjustment, gdouble page_size);
void ruk_adjustment_set_step_increment(GtkAdjustment* adjustment, gdouble step_increment);
void ruk_adjustment_set_page_increment(GtkAdjustment* adjustment, gdouble page_increment);

// Cell renderers.
gfloat ruk_cell_renderer_get_xalign(GtkCellRenderer* cell);
gfloat ruk_cell_renderer_get_yalign(GtkCellRenderer* cell);
guint16 ruk_cell_renderer_get_xpad(GtkCellRenderer* cell);
guint16 ruk_cell_renderer_get_ypad(GtkCellRenderer* cell);
void ruk_cell_renderer_set_padding(GtkCellRenderer* cell, gint xpad, gint ypad);
GtkCellRendererMode ruk_cell_renderer_get_mode(GtkCellRenderer* cell);
void ruk_cell_renderer_set_mode(GtkCellRenderer* cell, GtkCellRendererMode mode);
gboolean ruk_cell_renderer_get_visible(GtkCellRenderer* cell);
void ruk_cell_renderer_set_visible(GtkCellRenderer* cell, gboolean visible);
gboolean ruk_cell_renderer_get_sensitive(GtkCellRenderer* cell);
gboolean ruk_cell_renderer_get_is_expanded(GtkCellRenderer* cell);

// Drag contexts and selection data.
GdkWindow* ruk_drag_context_get_source_window(GdkDragContext* context);
// The actions the source offers (a mask), not the one chosen for the drop.
GdkDragAction ruk_drag_context_get_actions(GdkDragContext* context);
GdkDragAction ruk_drag_context_get_suggested_action(GdkDragContext* context);
GdkAtom ruk_selection_data_get_target(GtkSelectionData* data);
gint ruk_selection_data_get_format(GtkSelectionData* data);
// Negative when the transfer failed.
gint ruk_selection_data_get_length(GtkSelectionData* data);
const guchar* ruk_selection_data_get_data(GtkSelectionData* data);

// Dialogs and entries.
GtkWidget* ruk_dialog_get_vbox(GtkDialog* dialog);
GtkWidget* ruk_dialog_get_action_area(GtkDialog* dialog);
guint16 ruk_entry_get_text_length(GtkEntry* entry);
gboolean ruk_entry_get_editing_canceled(GtkEntry* entry);
GdkWindow* ruk_entry_get_text_area(GtkEntry* entry);

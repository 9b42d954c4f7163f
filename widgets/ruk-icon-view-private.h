// State and internal operations of RukIconView shared by its source files
// (type and model, layout, painting, input, search, editing, drag and drop).
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <vector>

#include "config/kal-holders.h"
#include "widgets/ruk-icon-view.h"
#include "widgets/ruk-paint-context.h"

KAL_DEFINE_REF_TRAITS(GtkTargetList, gtk_target_list_ref, gtk_target_list_unref)

struct RukIconViewCellInfo {
  GtkCellRenderer* cell = nullptr;
  bool expand = false;
  bool pack_end = false;
  bool editing = false;
  bool is_text = false;
  gint position = 0;
  // (property name, column) pairs, most recently added first.
  struct Attribute {
    gchar* name;
    gint column;
  };
  std::vector<Attribute> attributes;
  GtkCellLayoutDataFunc func = nullptr;
  gpointer func_data = nullptr;
  GDestroyNotify destroy = nullptr;
};

struct RukIconViewItem {
  GtkTreeIter iter;
  gint x = 0, y = 0;
  gint width = -1, height = -1;
  gint natural_width = -1, natural_height = -1;
  // Per-cell geometry, indexed by cell position, reallocated whenever the
  // view's cell count differs from n_cells.
  gint n_cells = 0;
  GdkRectangle* box = nullptr;
  gint* before = nullptr;
  gint* after = nullptr;
  // Full integers: a folder of tens of thousands of files in one column
  // needs row numbers far beyond 15 bits.
  gint row = 0, col = 0;
  bool selected = false;
  bool selected_before_rubberbanding = false;
  // Position in the item array; valid while below the array's renumber mark.
  gint index = 0;
};

// The items in model order, in one contiguous array with a gap at the last
// place of change: index look-up is constant time and bursts of inserts or
// removals at one place (appending, prepending) cost constant time each.
class RukIconViewItems {
 public:
  size_t size() const { return buf_.size() - (gap_end_ - gap_start_); }
  bool empty() const { return size() == 0; }
  RukIconViewItem* operator[](size_t i) const { return i < gap_start_ ? buf_[i] : buf_[i + (gap_end_ - gap_start_)]; }
  RukIconViewItem* at(gint i) const { return i >= 0 && size_t(i) < size() ? (*this)[size_t(i)] : nullptr; }
  void insert(size_t i, RukIconViewItem* item);
  RukIconViewItem* erase(size_t i);
  // Replaces the contents; the caller frees what it took out.
  void assign(std::vector<RukIconViewItem*>&& items);
  std::vector<RukIconViewItem*> take_all();
  gint index_of(RukIconViewItem* item);
  // Called by whoever walks every item in order and sets their indices.
  void mark_renumbered() { valid_ = size(); }

 private:
  void move_gap(size_t i);
  std::vector<RukIconViewItem*> buf_;
  size_t gap_start_ = 0;
  size_t gap_end_ = 0;
  size_t valid_ = 0;
};

// One row (rows mode) or column (columns mode) of the last layout: a run of
// consecutive items, with its extent along the scroll axis, so that hit tests,
// exposes and cursor moves find items without walking the whole array.
struct RukIconViewLine {
  gint first;
  gint count;
  gint lo;  // smallest y (rows) or x (columns) of its items
  gint hi;  // largest bottom (rows) or right edge (columns) of its items
};

struct _RukIconViewPrivate {
  // model
  kal::Ref<GtkTreeModel> model;
  std::vector<kal::Connection> model_handlers;  // after the model: they leave first
  RukIconViewItems items;
  bool iters_persist = false;

  // cells
  std::vector<RukIconViewCellInfo*> cell_list;
  gint text_cell = -1;
  gint pixbuf_cell = -1;

  // configuration
  RukIconViewLayoutMode layout_mode = RUK_ICON_VIEW_LAYOUT_ROWS;
  GtkOrientation orientation = GTK_ORIENTATION_VERTICAL;
  gint columns = -1;
  gint item_width = -1;
  gint spacing = 0;
  gint row_spacing = 6;
  gint column_spacing = 6;
  gint margin = 6;
  GtkSelectionMode selection_mode = GTK_SELECTION_SINGLE;
  gint text_column = -1;
  gint markup_column = -1;
  gint pixbuf_column = -1;
  bool single_click = false;
  guint single_click_timeout = 0;
  bool enable_search = true;
  gint search_column = -1;
  bool reorderable = false;

  // geometry
  gint width = 0, height = 0;
  gint rows = 0, cols = 0;
  GdkWindow* bin_window = nullptr;
  kal::Ref<GtkAdjustment> hadjustment;
  kal::Ref<GtkAdjustment> vadjustment;
  // Declared after the adjustments, so they leave before their instances.
  kal::Connection hadjustment_changed;
  kal::Connection vadjustment_changed;
  kal::Source layout_timer;
  GtkTreeRowReference* scroll_to_path = nullptr;
  bool scroll_to_use_align = false;
  gfloat scroll_to_row_align = 0.0f;
  gfloat scroll_to_col_align = 0.0f;
  bool deferred_scroll = false;
  std::vector<RukIconViewLine> lines;
  bool lines_valid = false;

  // focus and cursor
  RukIconViewItem* cursor_item = nullptr;
  gint cursor_cell = -1;
  RukIconViewItem* anchor_item = nullptr;
  RukIconViewItem* prelit_item = nullptr;
  RukIconViewItem* last_single_clicked = nullptr;
  bool draw_focus = true;
  gint pressed_button = -1;
  gint press_start_x = -1, press_start_y = -1;
  bool ctrl_pressed = false;
  bool shift_pressed = false;
  guint hover_modifiers = 0;
  kal::Source hover_timer;

  // rubber band
  bool doing_rubberband = false;
  gint rubberband_x1 = 0, rubberband_y1 = 0;
  gint rubberband_x2 = 0, rubberband_y2 = 0;
  GdkColor* rubberband_fill = nullptr;
  kal::Source scroll_timer;
  gint scroll_value_diff = 0;
  gint event_last_x = 0, event_last_y = 0;
  gpointer blocked_site = nullptr;

  // editing
  RukIconViewItem* edited_item = nullptr;
  GtkCellEditable* editable = nullptr;
  GList* children = nullptr;  // of RukIconViewChild

  // search
  GtkWidget* search_window = nullptr;
  GtkWidget* search_entry = nullptr;
  kal::Connection search_entry_changed;
  gint search_selected_iter = 0;
  kal::Source search_timer;
  RukIconViewSearchEqualFunc search_equal_func = nullptr;
  gpointer search_equal_data = nullptr;
  GDestroyNotify search_equal_destroy = nullptr;
  RukIconViewSearchPositionFunc search_position_func = nullptr;
  gpointer search_position_data = nullptr;
  GDestroyNotify search_position_destroy = nullptr;

  // drag and drop
  kal::Ref<GtkTargetList> source_targets;
  GdkDragAction source_actions = GdkDragAction(0);
  bool source_set = false;
  kal::Ref<GtkTargetList> dest_targets;
  GdkDragAction dest_actions = GdkDragAction(0);
  bool dest_set = false;
  GtkTreeRowReference* dest_item = nullptr;
  RukIconViewDropPosition dest_pos = RUK_ICON_VIEW_NO_DROP;

  // How many items are selected, so that clearing an empty selection is free.
  gint n_selected = 0;
};

struct RukIconViewChild {
  RukIconViewItem* item;
  GtkWidget* widget;
  gint cell;
};

// ---- shared helpers ------------------------------------------------------

gint ruk_icon_view_focus_width(RukIconView* icon_view);
GtkTreePath* ruk_icon_view_item_path(RukIconView* icon_view, RukIconViewItem* item);
gint ruk_icon_view_item_index(RukIconView* icon_view, RukIconViewItem* item);
RukIconViewItem* ruk_icon_view_item_for_path(RukIconView* icon_view, GtkTreePath* path);
void ruk_icon_view_set_item_selected(RukIconView* icon_view, RukIconViewItem* item, bool selected);

// model and cells (ruk-icon-view.cc)
GtkWidgetClass* ruk_icon_view_parent_widget_class(void);
void ruk_icon_view_emit_selection_changed(RukIconView* icon_view);
void ruk_icon_view_emit_item_activated(RukIconView* icon_view, GtkTreePath* path);
void ruk_icon_view_set_cell_data(RukIconView* icon_view, RukIconViewItem* item);
void ruk_icon_view_calculate_item_size(RukIconView* icon_view, RukIconViewItem* item);
void ruk_icon_view_place_cells(RukIconView* icon_view, RukIconViewItem* item, const gint* max_width, const gint* max_height);
void ruk_icon_view_get_cell_area(RukIconView* icon_view,
                                 RukIconViewItem* item,
                                 RukIconViewCellInfo* info,
                                 GdkRectangle* area);
GtkCellRendererMode ruk_icon_view_cell_mode(GtkCellRenderer* cell);
RukIconViewCellInfo* ruk_icon_view_cell_info_for_renderer(RukIconView* icon_view, GtkCellRenderer* cell);

// layout, scrolling and hit testing (ruk-icon-view-layout.cc)
void ruk_icon_view_queue_layout(RukIconView* icon_view);
void ruk_icon_view_invalidate_sizes_and_layout(RukIconView* icon_view);
void ruk_icon_view_layout(RukIconView* icon_view);
RukIconViewItem* ruk_icon_view_get_item_at_coords(RukIconView* icon_view,
                                                  gint x,
                                                  gint y,
                                                  gboolean only_in_cell,
                                                  RukIconViewCellInfo** cell_at_pos);
void ruk_icon_view_scroll_to_item(RukIconView* icon_view,
                                  RukIconViewItem* ref_item,
                                  RukIconViewItem* item,
                                  gboolean partial);
void ruk_icon_view_start_deferred_scroll(RukIconView* icon_view);
void ruk_icon_view_real_set_scroll_adjustments(RukIconView* icon_view, GtkAdjustment* hadj, GtkAdjustment* vadj);
void ruk_icon_view_realize(GtkWidget* widget);
void ruk_icon_view_unrealize(GtkWidget* widget);
void ruk_icon_view_size_request(GtkWidget* widget, GtkRequisition* requisition);
void ruk_icon_view_size_allocate(GtkWidget* widget, GtkAllocation* allocation);
void ruk_icon_view_style_set(GtkWidget* widget, GtkStyle* previous_style);
gboolean ruk_icon_view_scroll_event(GtkWidget* widget, GdkEventScroll* event);
// The lines of the last layout that overlap [lo, hi] along the scroll axis,
// as a half-open range of line numbers; FALSE when no valid index exists.
bool ruk_icon_view_lines_in_range(RukIconView* icon_view, gint lo, gint hi, size_t* first, size_t* last);
void ruk_icon_view_invalidate_lines(RukIconView* icon_view);

// painting, selection, rubber band (ruk-icon-view-paint.cc)
gboolean ruk_icon_view_expose_event(GtkWidget* widget, GdkEventExpose* event);
void ruk_icon_view_queue_draw_item(RukIconView* icon_view, RukIconViewItem* item);
void ruk_icon_view_paint_item(RukIconView* icon_view, RukIconViewItem* item, RukPaintContext* context, gint x, gint y);
void ruk_icon_view_select_item(RukIconView* icon_view, RukIconViewItem* item);
void ruk_icon_view_unselect_item(RukIconView* icon_view, RukIconViewItem* item);
gboolean ruk_icon_view_unselect_all_internal(RukIconView* icon_view);
gboolean ruk_icon_view_select_all_between(RukIconView* icon_view, RukIconViewItem* anchor, RukIconViewItem* cursor);
void ruk_icon_view_start_rubberbanding(RukIconView* icon_view, gint x, gint y);
void ruk_icon_view_stop_rubberbanding(RukIconView* icon_view);
void ruk_icon_view_update_rubberband(RukIconView* icon_view);
gboolean ruk_icon_view_rubberband_motion(RukIconView* icon_view, GdkEventMotion* event);
void ruk_icon_view_remove_scroll_timeout(RukIconView* icon_view);

// pointer and keyboard (ruk-icon-view-input.cc)
void ruk_icon_view_add_bindings(RukIconViewClass* klass);
gboolean ruk_icon_view_button_press_event(GtkWidget* widget, GdkEventButton* event);
gboolean ruk_icon_view_button_release_event(GtkWidget* widget, GdkEventButton* event);
gboolean ruk_icon_view_motion_notify_event(GtkWidget* widget, GdkEventMotion* event);
// The hovered item after the items moved (a new layout): the one under the
// pointer now, or none.
void ruk_icon_view_update_prelit(RukIconView* icon_view);
gboolean ruk_icon_view_leave_notify_event(GtkWidget* widget, GdkEventCrossing* event);
gboolean ruk_icon_view_focus_out_event(GtkWidget* widget, GdkEventFocus* event);
gboolean ruk_icon_view_key_press_event(GtkWidget* widget, GdkEventKey* event);
void ruk_icon_view_set_cursor_item(RukIconView* icon_view, RukIconViewItem* item, gint cursor_cell);
void ruk_icon_view_remove_hover_timeout(RukIconView* icon_view);
void ruk_icon_view_reset_item_window_cursor(RukIconView* icon_view);
gboolean ruk_icon_view_real_move_cursor(RukIconView* icon_view, GtkMovementStep step, gint count);
void ruk_icon_view_real_toggle_cursor_item(RukIconView* icon_view);
void ruk_icon_view_real_select_cursor_item(RukIconView* icon_view);
gboolean ruk_icon_view_real_activate_cursor_item(RukIconView* icon_view);

// interactive search (ruk-icon-view-search.cc)
gboolean ruk_icon_view_search_equal_func_default(GtkTreeModel* model,
                                                 gint column,
                                                 const gchar* key,
                                                 GtkTreeIter* iter,
                                                 gpointer user_data);
void ruk_icon_view_search_position_func_default(RukIconView* icon_view, GtkWidget* search_dialog, gpointer user_data);
gboolean ruk_icon_view_start_interactive_search(RukIconView* icon_view);
gboolean ruk_icon_view_search_start(RukIconView* icon_view, gboolean keybinding);
gboolean ruk_icon_view_search_key_press(RukIconView* icon_view, GdkEventKey* event);
void ruk_icon_view_search_hide(RukIconView* icon_view);
void ruk_icon_view_search_dispose(RukIconView* icon_view);

// editing (ruk-icon-view-edit.cc)
void ruk_icon_view_start_editing(RukIconView* icon_view,
                                 RukIconViewItem* item,
                                 RukIconViewCellInfo* info,
                                 GdkEvent* event);
void ruk_icon_view_stop_editing(RukIconView* icon_view, gboolean cancel_editing);
gboolean ruk_icon_view_activate_cell(RukIconView* icon_view,
                                     RukIconViewItem* item,
                                     RukIconViewCellInfo* info,
                                     GdkEvent* event);
void ruk_icon_view_remove(GtkContainer* container, GtkWidget* widget);
void ruk_icon_view_forall(GtkContainer* container,
                          gboolean include_internals,
                          GtkCallback callback,
                          gpointer callback_data);
void ruk_icon_view_allocate_children(RukIconView* icon_view);

// drag and drop (ruk-icon-view-dnd.cc)
void ruk_icon_view_maybe_begin_drag(RukIconView* icon_view, GdkEventMotion* event);
gint ruk_icon_view_drag_dest_index(RukIconView* icon_view);
void ruk_icon_view_drag_begin(GtkWidget* widget, GdkDragContext* context);
void ruk_icon_view_drag_end(GtkWidget* widget, GdkDragContext* context);
void ruk_icon_view_drag_data_get(GtkWidget* widget,
                                 GdkDragContext* context,
                                 GtkSelectionData* selection_data,
                                 guint info,
                                 guint time);
void ruk_icon_view_drag_data_delete(GtkWidget* widget, GdkDragContext* context);
void ruk_icon_view_drag_leave(GtkWidget* widget, GdkDragContext* context, guint time);
gboolean ruk_icon_view_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time);
gboolean ruk_icon_view_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time);
void ruk_icon_view_drag_data_received(GtkWidget* widget,
                                      GdkDragContext* context,
                                      gint x,
                                      gint y,
                                      GtkSelectionData* selection_data,
                                      guint info,
                                      guint time);
void ruk_icon_view_dnd_dispose(RukIconView* icon_view);

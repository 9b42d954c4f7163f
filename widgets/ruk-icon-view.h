// The grid widget under the icon, compact and thumbnail views and the icon
// chooser: the rows of a list model shown as items laid out in rows or
// columns, each drawn by the cell renderers packed into it, with selection,
// rubber band, keyboard cursor, single-click mode, type-ahead search,
// in-place editing and tree-model drag and drop.
#pragma once

#include <gtk/gtk.h>

// Declares the C interface of a GObject widget derived from GtkContainer, with its state kept
// behind an opaque private pointer. A caller creates a view, gives it a model, names the model
// columns to show, and then refers to items by GtkTreePath instead of by pointer. Subclasses hook
// in through the class structure, while owners use the functions and pass in callbacks. Points
// come in two coordinate spaces, widget and content, and mixing them gives wrong hits once the
// view is scrolled.
G_BEGIN_DECLS

#define RUK_TYPE_ICON_VIEW (ruk_icon_view_get_type())
#define RUK_ICON_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), RUK_TYPE_ICON_VIEW, RukIconView))
#define RUK_ICON_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_CAST((klass), RUK_TYPE_ICON_VIEW, RukIconViewClass))
#define RUK_IS_ICON_VIEW(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), RUK_TYPE_ICON_VIEW))
#define RUK_IS_ICON_VIEW_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), RUK_TYPE_ICON_VIEW))
#define RUK_ICON_VIEW_GET_CLASS(obj) (G_TYPE_INSTANCE_GET_CLASS((obj), RUK_TYPE_ICON_VIEW, RukIconViewClass))

typedef struct _RukIconViewPrivate RukIconViewPrivate;
// Named ahead of the structure bodies because the callback types and class slots below already
// take a RukIconView pointer.
typedef struct _RukIconView RukIconView;
typedef struct _RukIconViewClass RukIconViewClass;

// The values are implicit, 0 and 1, so a new mode belongs at the end; inserted earlier, it would
// renumber the others for code already compiled.
typedef enum {
  RUK_ICON_VIEW_LAYOUT_ROWS,
  RUK_ICON_VIEW_LAYOUT_COLS,
} RukIconViewLayoutMode;

// A drop needs both an item and one of these values: the same path can mean into the item or
// beside one of its four edges. NO_DROP is 0, so zeroed memory reads as no drop.
typedef enum {
  RUK_ICON_VIEW_NO_DROP,
  RUK_ICON_VIEW_DROP_INTO,
  RUK_ICON_VIEW_DROP_LEFT,
  RUK_ICON_VIEW_DROP_RIGHT,
  RUK_ICON_VIEW_DROP_ABOVE,
  RUK_ICON_VIEW_DROP_BELOW,
} RukIconViewDropPosition;

// Values are single bits to be joined with |, so a second flag would take 1 << 1, not the next
// integer after the last.
typedef enum {
  RUK_MOUNT_POINT_READ_ONLY = 1 << 0,
} RukMountPointFlags;

// These macros expand to function calls, so they cannot serve as case labels or in static
// initialisers.
#define RUK_TYPE_ICON_VIEW_LAYOUT_MODE (ruk_icon_view_layout_mode_get_type())
#define RUK_TYPE_ICON_VIEW_DROP_POSITION (ruk_icon_view_drop_position_get_type())
#define RUK_TYPE_MOUNT_POINT_FLAGS (ruk_mount_point_flags_get_type())
// G_GNUC_CONST lets the compiler merge repeated calls and drop one whose result is unused, so a
// bare call is no reliable way to force a type to be registered.
GType ruk_icon_view_layout_mode_get_type(void) G_GNUC_CONST;
GType ruk_icon_view_drop_position_get_type(void) G_GNUC_CONST;
GType ruk_mount_point_flags_get_type(void) G_GNUC_CONST;

// Called for each selected item; the path is valid during the call only.
typedef void (*RukIconViewForeachFunc)(RukIconView* icon_view, GtkTreePath* path, gpointer user_data);

// FALSE when the row matches the key, TRUE when it does not.
typedef gboolean (*RukIconViewSearchEqualFunc)(GtkTreeModel* model,
                                               gint column,
                                               const gchar* key,
                                               GtkTreeIter* iter,
                                               gpointer user_data);

// Moves the search popup.
typedef void (*RukIconViewSearchPositionFunc)(RukIconView* icon_view, GtkWidget* search_dialog, gpointer user_data);

// The parent must stay the first member and be held by value: GObject casts treat a pointer to the
// view as a pointer to its GtkContainer. Private fields can change without altering this
// structure's size.
struct _RukIconView {
  GtkContainer __parent__;
  RukIconViewPrivate* priv;
};

// The parent class comes first for the same reason as in the instance. Subclasses compile in the
// slot offsets, so reordering or inserting slots breaks those that are not rebuilt.
struct _RukIconViewClass {
  GtkContainerClass __parent__;

  // The arguments match what GTK 2 expects of a widget's scroll-adjustments signal, through which
  // GtkScrolledWindow hands over its horizontal and vertical adjustments.
  void (*set_scroll_adjustments)(RukIconView* icon_view, GtkAdjustment* hadjustment, GtkAdjustment* vadjustment);
  void (*item_activated)(RukIconView* icon_view, GtkTreePath* path);
  void (*selection_changed)(RukIconView* icon_view);
  void (*select_all)(RukIconView* icon_view);
  void (*unselect_all)(RukIconView* icon_view);
  void (*select_cursor_item)(RukIconView* icon_view);
  void (*toggle_cursor_item)(RukIconView* icon_view);
  // By GTK convention the sign of count gives the direction: GTK_MOVEMENT_DISPLAY_LINES with -1 is
  // one line up, with 1 one line down.
  gboolean (*move_cursor)(RukIconView* icon_view, GtkMovementStep step, gint count);
  gboolean (*activate_cursor_item)(RukIconView* icon_view);
  gboolean (*start_interactive_search)(RukIconView* icon_view);
};

GType ruk_icon_view_get_type(void) G_GNUC_CONST;

GtkWidget* ruk_icon_view_new(void);
GtkWidget* ruk_icon_view_new_with_model(GtkTreeModel* model);

GtkTreeModel* ruk_icon_view_get_model(RukIconView* icon_view);
void ruk_icon_view_set_model(RukIconView* icon_view, GtkTreeModel* model);

// The index counts the model's columns from 0, not columns of the grid, so it has meaning only
// together with the model it was chosen for.
gint ruk_icon_view_get_text_column(RukIconView* icon_view);
void ruk_icon_view_set_text_column(RukIconView* icon_view, gint column);
gint ruk_icon_view_get_markup_column(RukIconView* icon_view);
void ruk_icon_view_set_markup_column(RukIconView* icon_view, gint column);
gint ruk_icon_view_get_pixbuf_column(RukIconView* icon_view);
void ruk_icon_view_set_pixbuf_column(RukIconView* icon_view, gint column);

GtkOrientation ruk_icon_view_get_orientation(RukIconView* icon_view);
void ruk_icon_view_set_orientation(RukIconView* icon_view, GtkOrientation orientation);
RukIconViewLayoutMode ruk_icon_view_get_layout_mode(RukIconView* icon_view);
void ruk_icon_view_set_layout_mode(RukIconView* icon_view, RukIconViewLayoutMode layout_mode);

// Here columns is a number of grid columns, unlike the model column indices above.
gint ruk_icon_view_get_columns(RukIconView* icon_view);
void ruk_icon_view_set_columns(RukIconView* icon_view, gint columns);
gint ruk_icon_view_get_item_width(RukIconView* icon_view);
void ruk_icon_view_set_item_width(RukIconView* icon_view, gint item_width);
gint ruk_icon_view_get_spacing(RukIconView* icon_view);
void ruk_icon_view_set_spacing(RukIconView* icon_view, gint spacing);
gint ruk_icon_view_get_row_spacing(RukIconView* icon_view);
void ruk_icon_view_set_row_spacing(RukIconView* icon_view, gint row_spacing);
gint ruk_icon_view_get_column_spacing(RukIconView* icon_view);
void ruk_icon_view_set_column_spacing(RukIconView* icon_view, gint column_spacing);
gint ruk_icon_view_get_margin(RukIconView* icon_view);
void ruk_icon_view_set_margin(RukIconView* icon_view, gint margin);

GtkSelectionMode ruk_icon_view_get_selection_mode(RukIconView* icon_view);
void ruk_icon_view_set_selection_mode(RukIconView* icon_view, GtkSelectionMode mode);

gboolean ruk_icon_view_get_single_click(RukIconView* icon_view);
void ruk_icon_view_set_single_click(RukIconView* icon_view, gboolean single_click);
// The timeout is unsigned, so a negative value cannot be expressed: -1 passed to the setter
// arrives as 4294967295.
guint ruk_icon_view_get_single_click_timeout(RukIconView* icon_view);
void ruk_icon_view_set_single_click_timeout(RukIconView* icon_view, guint single_click_timeout);

// Forgets every item's size and lays the view out again; for owners whose
// cells change size without a model change.
void ruk_icon_view_invalidate_sizes(RukIconView* icon_view);

// Example with the view scrolled down by 100: widget point (10, 20) is content point (10, 120). An
// event position can go straight to the path lookup below, but must be converted first for the
// item lookup; a converted point given to the path lookup would have the offset added twice,
// giving 220.
void ruk_icon_view_widget_to_icon_coords(RukIconView* icon_view, gint wx, gint wy, gint* ix, gint* iy);
void ruk_icon_view_icon_to_widget_coords(RukIconView* icon_view, gint ix, gint iy, gint* wx, gint* wy);

// Widget coordinates: the scroll offsets are added.
GtkTreePath* ruk_icon_view_get_path_at_pos(RukIconView* icon_view, gint x, gint y);
// Content coordinates: no offsets are added.
gboolean ruk_icon_view_get_item_at_pos(RukIconView* icon_view,
                                       gint x,
                                       gint y,
                                       GtkTreePath** path,
                                       GtkCellRenderer** cell);
// Check the result before using the paths, since an empty view has no first or last visible item.
gboolean ruk_icon_view_get_visible_range(RukIconView* icon_view, GtkTreePath** start_path, GtkTreePath** end_path);
void ruk_icon_view_scroll_to_path(RukIconView* icon_view,
                                  GtkTreePath* path,
                                  gboolean use_align,
                                  gfloat row_align,
                                  gfloat col_align);

// A callback that needs a path later must take its own with gtk_tree_path_copy. No destroy
// function is taken for data, so releasing it remains the caller's job.
void ruk_icon_view_selected_foreach(RukIconView* icon_view, RukIconViewForeachFunc func, gpointer data);
void ruk_icon_view_select_path(RukIconView* icon_view, GtkTreePath* path);
void ruk_icon_view_unselect_path(RukIconView* icon_view, GtkTreePath* path);
gboolean ruk_icon_view_path_is_selected(RukIconView* icon_view, GtkTreePath* path);
// Paths are positions, so changing the model while walking the list makes them stale. With rows 2
// and 5 selected, deleting row 2 moves the old row 5 to 4, and path 5 then names the old row 6.
// Delete from the highest position down, or turn the paths into row references first.
GList* ruk_icon_view_get_selected_items(RukIconView* icon_view);
void ruk_icon_view_select_all(RukIconView* icon_view);
void ruk_icon_view_unselect_all(RukIconView* icon_view);
void ruk_icon_view_item_activated(RukIconView* icon_view, GtkTreePath* path);

// The cursor is a path plus a renderer because one item can be drawn by several cells, and editing
// applies to a particular one.
gboolean ruk_icon_view_get_cursor(RukIconView* icon_view, GtkTreePath** path, GtkCellRenderer** cell);
void ruk_icon_view_set_cursor(RukIconView* icon_view, GtkTreePath* path, GtkCellRenderer* cell, gboolean start_editing);

gboolean ruk_icon_view_get_enable_search(RukIconView* icon_view);
void ruk_icon_view_set_enable_search(RukIconView* icon_view, gboolean enable_search);
gint ruk_icon_view_get_search_column(RukIconView* icon_view);
void ruk_icon_view_set_search_column(RukIconView* icon_view, gint search_column);
// Returns the function without its user data, so a caller cannot save the current pair here and
// reinstall it later.
RukIconViewSearchEqualFunc ruk_icon_view_get_search_equal_func(RukIconView* icon_view);
// The result is inverted, as with strcmp. For key "ab" and row text "Abc", returning
// g_ascii_strncasecmp(text, key, 2) != 0 gives FALSE, which is a match; returning == 0 would match
// the rows that differ.
void ruk_icon_view_set_search_equal_func(RukIconView* icon_view,
                                         RukIconViewSearchEqualFunc search_equal_func,
                                         gpointer search_equal_data,
                                         GDestroyNotify search_equal_destroy);
RukIconViewSearchPositionFunc ruk_icon_view_get_search_position_func(RukIconView* icon_view);
void ruk_icon_view_set_search_position_func(RukIconView* icon_view,
                                            RukIconViewSearchPositionFunc search_position_func,
                                            gpointer search_position_data,
                                            GDestroyNotify search_position_destroy);

// The length of targets is passed separately, so the array needs no terminating entry and
// n_targets must not exceed its real size.
void ruk_icon_view_enable_model_drag_source(RukIconView* icon_view,
                                            GdkModifierType start_button_mask,
                                            const GtkTargetEntry* targets,
                                            gint n_targets,
                                            GdkDragAction actions);
void ruk_icon_view_enable_model_drag_dest(RukIconView* icon_view,
                                          const GtkTargetEntry* targets,
                                          gint n_targets,
                                          GdkDragAction actions);
void ruk_icon_view_unset_model_drag_source(RukIconView* icon_view);
void ruk_icon_view_unset_model_drag_dest(RukIconView* icon_view);
gboolean ruk_icon_view_get_reorderable(RukIconView* icon_view);
void ruk_icon_view_set_reorderable(RukIconView* icon_view, gboolean reorderable);
void ruk_icon_view_set_drag_dest_item(RukIconView* icon_view, GtkTreePath* path, RukIconViewDropPosition pos);
void ruk_icon_view_get_drag_dest_item(RukIconView* icon_view, GtkTreePath** path, RukIconViewDropPosition* pos);
gboolean ruk_icon_view_get_dest_item_at_pos(RukIconView* icon_view,
                                            gint drag_x,
                                            gint drag_y,
                                            GtkTreePath** path,
                                            RukIconViewDropPosition* pos);
// GdkPixmap exists in GTK 2 but was removed in GTK 3, so this declaration ties the header to GTK
// 2.
GdkPixmap* ruk_icon_view_create_drag_icon(RukIconView* icon_view, GtkTreePath* path);

G_END_DECLS

// RukIconView: the type, its properties and signals, the lifecycle, the
// model binding, the cell layout and the item sizes.
#include "widgets/ruk-icon-view.h"

#include <glib/gi18n-lib.h>

#include <algorithm>
#include <initializer_list>
#include <cstring>
#include <new>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"
#include "widgets/ruk-utils.h"

// ---- item array ------------------------------------------------------------

void RukIconViewItems::move_gap(size_t i) {
  // Slots from gap_start_ up to gap_end_ are unused, so logical entry k sits at buf_[k] before the
  // gap and at buf_[k + gap] after it. Moving the gap shifts just the entries between its old and
  // new place, which makes a run of edits around one spot cheap.
  size_t gap = gap_end_ - gap_start_;
  if (i < gap_start_) {
    size_t n = gap_start_ - i;
    // With the gap at 3..5 and i = 1, entries 1 and 2 slide up to slots 3 and 4 and the gap
    // becomes 1..3. Source and destination can overlap, hence memmove.
    std::memmove(&buf_[i + gap], &buf_[i], n * sizeof(RukIconViewItem*));
  } else if (i > gap_start_) {
    size_t n = i - gap_start_;
    // With the gap at 3..5 and i = 4, the entry in slot 5 drops to slot 3 and the gap becomes
    // 4..6.
    std::memmove(&buf_[gap_start_], &buf_[gap_end_], n * sizeof(RukIconViewItem*));
  }
  gap_start_ = i;
  gap_end_ = i + gap;
}

// Puts item before logical position i, which may equal size() to append. The array stores bare
// pointers and leaves their lifetime to the caller.
void RukIconViewItems::insert(size_t i, RukIconViewItem* item) {
  if (gap_start_ == gap_end_) {
    // Grow: the new gap sits at the insertion point.
    size_t n = size();
    // Growing by the current size, with a floor of 16, keeps the average cost of an insert
    // constant. With 40 entries and i = 10, the new buffer has 80 slots: 0 to 9 stay, 10 to 39
    // land in 50 to 79, and the gap is 10..50.
    size_t grow = std::max<size_t>(16, n);
    std::vector<RukIconViewItem*> bigger(n + grow);
    for (size_t k = 0; k < i; k++) bigger[k] = (*this)[k];
    for (size_t k = i; k < n; k++) bigger[k + grow] = (*this)[k];
    buf_.swap(bigger);
    gap_start_ = i;
    gap_end_ = i + grow;
  } else {
    move_gap(i);
  }
  // Both branches leave the gap starting at i, so its first slot is the place for the new entry.
  buf_[gap_start_++] = item;
  // Entries from i on have moved up by one, so the index numbers stored in them are stale.
  // Lowering valid_ makes index_of renumber them when next asked, instead of paying for it on each
  // insert.
  valid_ = std::min(valid_, i);
}

// Removes the entry and hands it back; the caller must free it. i has to name an existing entry.
RukIconViewItem* RukIconViewItems::erase(size_t i) {
  move_gap(i);
  // Once the gap starts at i, the entry to remove is the first one behind the gap. Widening the
  // gap by one slot is the whole removal; the old pointer stays in the slot but is no longer part
  // of the array.
  RukIconViewItem* item = buf_[gap_end_++];
  valid_ = std::min(valid_, i);
  return item;
}

// Takes over a finished list with an empty gap at its end, so the first insert afterwards grows
// the buffer. Earlier pointers are dropped without being freed, which is why callers empty the
// array with take_all first. valid_ = 0 forces a full renumbering on demand.
void RukIconViewItems::assign(std::vector<RukIconViewItem*>&& items) {
  buf_ = std::move(items);
  gap_start_ = gap_end_ = buf_.size();
  valid_ = 0;
}

// Passes the pointers to the caller in logical order and leaves the array empty. The copy has to
// finish before buf_ is cleared, since size() and operator[] read the buffer and the gap.
std::vector<RukIconViewItem*> RukIconViewItems::take_all() {
  std::vector<RukIconViewItem*> out;
  out.reserve(size());
  for (size_t i = 0; i < size(); i++) out.push_back((*this)[i]);
  buf_.clear();
  gap_start_ = gap_end_ = valid_ = 0;
  return out;
}

// Positions below valid_ hold items whose stored index is right; later ones are numbered here on
// demand. Erasing entry 40 of 100 sets valid_ to 40, so asking for the item that was at 70
// renumbers 40 to 98 and returns 69. The item must be in the array, otherwise the result is
// whatever index it last held.
gint RukIconViewItems::index_of(RukIconViewItem* item) {
  // The pointer comparison is needed for a newly inserted item: its index has not been set by the
  // array yet and could happen to lie below valid_. A negative index turns into a huge size_t and
  // fails the first test.
  if (size_t(item->index) < valid_ && (*this)[size_t(item->index)] == item) return item->index;
  size_t n = size();
  for (size_t i = valid_; i < n; i++) (*this)[i]->index = gint(i);
  valid_ = n;
  return item->index;
}

// ---- type ------------------------------------------------------------------

enum {
  // GObject reserves property id 0, so real ids start at 1. These values tie the install calls in
  // class_init to the two property switches.
  PROP_0,
  PROP_PIXBUF_COLUMN,
  PROP_TEXT_COLUMN,
  PROP_MARKUP_COLUMN,
  PROP_SELECTION_MODE,
  PROP_LAYOUT_MODE,
  PROP_ORIENTATION,
  PROP_MODEL,
  PROP_COLUMNS,
  PROP_ITEM_WIDTH,
  PROP_SPACING,
  PROP_ROW_SPACING,
  PROP_COLUMN_SPACING,
  PROP_MARGIN,
  PROP_REORDERABLE,
  PROP_SINGLE_CLICK,
  PROP_SINGLE_CLICK_TIMEOUT,
  PROP_ENABLE_SEARCH,
  PROP_SEARCH_COLUMN,
};

// Index into icon_view_signals, with LAST_SIGNAL giving its length. The set-scroll-adjustments
// signal has no entry because its id is stored in the widget class.
enum {
  ITEM_ACTIVATED,
  SELECTION_CHANGED,
  SELECT_ALL,
  UNSELECT_ALL,
  SELECT_CURSOR_ITEM,
  TOGGLE_CURSOR_ITEM,
  MOVE_CURSOR,
  ACTIVATE_CURSOR_ITEM,
  START_INTERACTIVE_SEARCH,
  LAST_SIGNAL,
};

// Filled in class_init, so the ids are usable as soon as an instance exists.
static guint icon_view_signals[LAST_SIGNAL];

static void ruk_icon_view_cell_layout_init(GtkCellLayoutIface* iface);

// Besides the get_type function this defines ruk_icon_view_parent_class, used for chaining up, and
// reserves room for the private struct. That room is raw memory with no C++ constructor run on it;
// ruk_icon_view_init does that.
G_DEFINE_TYPE_WITH_CODE(RukIconView,
                        ruk_icon_view,
                        GTK_TYPE_CONTAINER,
                        G_ADD_PRIVATE(RukIconView)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_CELL_LAYOUT, ruk_icon_view_cell_layout_init))

GType ruk_icon_view_layout_mode_get_type(void) {
  // g_once_init_enter lets one thread register the type while others wait, and zero means not
  // registered yet. Later calls just return the stored id.
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    // The type system keeps a pointer to this table instead of copying it, so it has to be static.
    // The all-zero entry ends it.
    static const GEnumValue values[] = {
        {RUK_ICON_VIEW_LAYOUT_ROWS, "RUK_ICON_VIEW_LAYOUT_ROWS", "rows"},
        {RUK_ICON_VIEW_LAYOUT_COLS, "RUK_ICON_VIEW_LAYOUT_COLS", "cols"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static(ruk_intern_static_string("RukIconViewLayoutMode"), values));
  }
  return type;
}

GType ruk_icon_view_drop_position_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GEnumValue values[] = {
        {RUK_ICON_VIEW_NO_DROP, "RUK_ICON_VIEW_NO_DROP", "no-drop"},
        {RUK_ICON_VIEW_DROP_INTO, "RUK_ICON_VIEW_DROP_INTO", "drop-into"},
        {RUK_ICON_VIEW_DROP_LEFT, "RUK_ICON_VIEW_DROP_LEFT", "drop-left"},
        {RUK_ICON_VIEW_DROP_RIGHT, "RUK_ICON_VIEW_DROP_RIGHT", "drop-right"},
        {RUK_ICON_VIEW_DROP_ABOVE, "RUK_ICON_VIEW_DROP_ABOVE", "drop-above"},
        {RUK_ICON_VIEW_DROP_BELOW, "RUK_ICON_VIEW_DROP_BELOW", "drop-below"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static(ruk_intern_static_string("RukIconViewDropPosition"), values));
  }
  return type;
}

// Registered as a flags type rather than an enum, so values may be combined with bitwise or.
GType ruk_mount_point_flags_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    static const GFlagsValue values[] = {
        {RUK_MOUNT_POINT_READ_ONLY, "RUK_MOUNT_POINT_READ_ONLY", "only"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_flags_register_static(ruk_intern_static_string("RukMountPointFlags"), values));
  }
  return type;
}

// ---- shared helpers ----------------------------------------------------------

gint ruk_icon_view_focus_width(RukIconView* icon_view) {
  // Read from the theme's style property at each call, so a theme change needs no cached copy to
  // be refreshed.
  gint focus_width = 0;
  gtk_widget_style_get(GTK_WIDGET(icon_view), "focus-line-width", &focus_width, NULL);
  return focus_width;
}

// May renumber part of the array when rows were inserted or removed since the last lookup;
// repeated lookups after that take constant time.
gint ruk_icon_view_item_index(RukIconView* icon_view, RukIconViewItem* item) {
  return icon_view->priv->items.index_of(item);
}

// The model is a flat list, so the path has a single index, and -1 ends the argument list. The
// caller owns the path and must free it.
GtkTreePath* ruk_icon_view_item_path(RukIconView* icon_view, RukIconViewItem* item) {
  return gtk_tree_path_new_from_indices(ruk_icon_view_item_index(icon_view, item), -1);
}

// Looks at the first index alone, which is enough for a list model. Null and empty paths give
// null, so callers have to test the result before using it.
RukIconViewItem* ruk_icon_view_item_for_path(RukIconView* icon_view, GtkTreePath* path) {
  if (path == nullptr || gtk_tree_path_get_depth(path) < 1) return nullptr;
  return icon_view->priv->items.at(gtk_tree_path_get_indices(path)[0]);
}

// Changes the flag and n_selected together, so the count matches the flags. The early return keeps
// a repeated select from being counted twice. No signal goes out; callers emit selection-changed
// themselves once their whole change is done.
void ruk_icon_view_set_item_selected(RukIconView* icon_view, RukIconViewItem* item, bool selected) {
  if (item->selected == selected) return;
  item->selected = selected;
  icon_view->priv->n_selected += selected ? 1 : -1;
}

static RukIconViewItem* item_new() {
  return new RukIconViewItem();
}

// Frees the per-cell arrays along with the item; g_free accepts null, which covers an item that
// was never measured. The caller must first take the item out of the array and clear the pointers
// and the selection count that refer to it.
static void item_free(RukIconViewItem* item) {
  g_free(item->box);
  g_free(item->before);
  g_free(item->after);
  delete item;
}

// Runs the caller's destroy function for its data, frees the duplicated attribute names and drops
// the reference taken when the renderer was packed. It does not touch cell_list, so the entry has
// to be removed from there first.
static void cell_info_free(RukIconViewCellInfo* info) {
  if (info->destroy) info->destroy(info->func_data);
  for (auto& a : info->attributes) g_free(a.name);
  g_object_unref(info->cell);
  delete info;
}

// ---- forward declarations ----------------------------------------------------

static void ruk_icon_view_dispose(GObject* object);
static void ruk_icon_view_finalize(GObject* object);
static void ruk_icon_view_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec);
static void ruk_icon_view_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec);
// Declared early because the item-width and orientation setters call these two ahead of their
// definitions.
static void update_text_cell(RukIconView* icon_view);
static void update_pixbuf_cell(RukIconView* icon_view);

static void ruk_icon_view_class_init(RukIconViewClass* klass) {
  // Has to precede the _() calls: they look up their translation right here, and the param specs
  // keep that text for the life of the class.
  ruk_i18n_init();

  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = ruk_icon_view_dispose;
  gobject_class->finalize = ruk_icon_view_finalize;
  gobject_class->set_property = ruk_icon_view_set_property;
  gobject_class->get_property = ruk_icon_view_get_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  // Each handler takes over a GtkWidget slot. Code that still needs the default behaviour reaches
  // it through ruk_icon_view_parent_widget_class.
  widget_class->realize = ruk_icon_view_realize;
  widget_class->unrealize = ruk_icon_view_unrealize;
  widget_class->size_request = ruk_icon_view_size_request;
  widget_class->size_allocate = ruk_icon_view_size_allocate;
  widget_class->style_set = ruk_icon_view_style_set;
  widget_class->scroll_event = ruk_icon_view_scroll_event;
  widget_class->expose_event = ruk_icon_view_expose_event;
  widget_class->button_press_event = ruk_icon_view_button_press_event;
  widget_class->button_release_event = ruk_icon_view_button_release_event;
  widget_class->motion_notify_event = ruk_icon_view_motion_notify_event;
  widget_class->leave_notify_event = ruk_icon_view_leave_notify_event;
  widget_class->focus_out_event = ruk_icon_view_focus_out_event;
  widget_class->key_press_event = ruk_icon_view_key_press_event;
  widget_class->drag_begin = ruk_icon_view_drag_begin;
  widget_class->drag_end = ruk_icon_view_drag_end;
  widget_class->drag_data_get = ruk_icon_view_drag_data_get;
  widget_class->drag_data_delete = ruk_icon_view_drag_data_delete;
  widget_class->drag_leave = ruk_icon_view_drag_leave;
  widget_class->drag_motion = ruk_icon_view_drag_motion;
  widget_class->drag_drop = ruk_icon_view_drag_drop;
  widget_class->drag_data_received = ruk_icon_view_drag_data_received;

  GtkContainerClass* container_class = GTK_CONTAINER_CLASS(klass);
  container_class->remove = ruk_icon_view_remove;
  container_class->forall = ruk_icon_view_forall;

  // These slots are the default signal handlers, which g_signal_new finds by their offset in the
  // class struct. item_activated and selection_changed get no default here, so a subclass may fill
  // them.
  klass->set_scroll_adjustments = ruk_icon_view_real_set_scroll_adjustments;
  klass->select_all = ruk_icon_view_select_all;
  klass->unselect_all = ruk_icon_view_unselect_all;
  klass->select_cursor_item = ruk_icon_view_real_select_cursor_item;
  klass->toggle_cursor_item = ruk_icon_view_real_toggle_cursor_item;
  klass->move_cursor = ruk_icon_view_real_move_cursor;
  klass->activate_cursor_item = ruk_icon_view_real_activate_cursor_item;
  klass->start_interactive_search = ruk_icon_view_start_interactive_search;

  // G_PARAM_STATIC_STRINGS makes GObject keep the string pointers without copying, so names, nicks
  // and blurbs must stay alive; literals and gettext results do. There is no construct flag, so
  // the defaults given below are information for callers and are not applied to a new object. The
  // initial values of the private struct have to agree with them.
  const GParamFlags rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  auto s = ruk_intern_static_string;

  // For the column properties -1 means that no model column is used, hence the lower bound of -1.
  g_object_class_install_property(gobject_class, PROP_PIXBUF_COLUMN,
                                  g_param_spec_int(s("pixbuf-column"), _("Pixbuf column"),
                                                   _("Model column used to retrieve the icon pixbuf from"), -1,
                                                   G_MAXINT, -1, rw));
  g_object_class_install_property(gobject_class, PROP_TEXT_COLUMN,
                                  g_param_spec_int(s("text-column"), _("Text column"),
                                                   _("Model column used to retrieve the text from"), -1, G_MAXINT,
                                                   -1, rw));
  g_object_class_install_property(gobject_class, PROP_MARKUP_COLUMN,
                                  g_param_spec_int(s("markup-column"), _("Markup column"),
                                                   _("Model column used to retrieve the text if using Pango markup"),
                                                   -1, G_MAXINT, -1, rw));
  g_object_class_install_property(gobject_class, PROP_SELECTION_MODE,
                                  g_param_spec_enum(s("selection-mode"), _("Selection mode"),
                                                    _("The selection mode"), GTK_TYPE_SELECTION_MODE,
                                                    GTK_SELECTION_SINGLE, rw));
  g_object_class_install_property(gobject_class, PROP_LAYOUT_MODE,
                                  g_param_spec_enum(s("layout-mode"), _("Layout mode"), _("The layout mode"),
                                                    RUK_TYPE_ICON_VIEW_LAYOUT_MODE, RUK_ICON_VIEW_LAYOUT_ROWS, rw));
  g_object_class_install_property(
      gobject_class, PROP_ORIENTATION,
      g_param_spec_enum(s("orientation"), _("Orientation"),
                        _("How the text and icon of each item are positioned relative to each other"),
                        GTK_TYPE_ORIENTATION, GTK_ORIENTATION_VERTICAL, rw));
  g_object_class_install_property(gobject_class, PROP_MODEL,
                                  g_param_spec_object(s("model"), _("Icon View Model"),
                                                      _("The model for the icon view"), GTK_TYPE_TREE_MODEL, rw));
  g_object_class_install_property(gobject_class, PROP_COLUMNS,
                                  g_param_spec_int(s("columns"), _("Number of columns"),
                                                   _("Number of columns to display"), -1, G_MAXINT, -1, rw));
  g_object_class_install_property(gobject_class, PROP_ITEM_WIDTH,
                                  g_param_spec_int(s("item-width"), _("Width for each item"),
                                                   _("The width used for each item"), -1, G_MAXINT, -1, rw));
  g_object_class_install_property(gobject_class, PROP_SPACING,
                                  g_param_spec_int(s("spacing"), _("Spacing"),
                                                   _("Space which is inserted between cells of an item"), 0,
                                                   G_MAXINT, 0, rw));
  g_object_class_install_property(gobject_class, PROP_ROW_SPACING,
                                  g_param_spec_int(s("row-spacing"), _("Row Spacing"),
                                                   _("Space which is inserted between grid rows"), 0, G_MAXINT, 6,
                                                   rw));
  g_object_class_install_property(gobject_class, PROP_COLUMN_SPACING,
                                  g_param_spec_int(s("column-spacing"), _("Column Spacing"),
                                                   _("Space which is inserted between grid column"), 0, G_MAXINT,
                                                   6, rw));
  g_object_class_install_property(gobject_class, PROP_MARGIN,
                                  g_param_spec_int(s("margin"), _("Margin"),
                                                   _("Space which is inserted at the edges of the icon view"), 0,
                                                   G_MAXINT, 6, rw));
  g_object_class_install_property(gobject_class, PROP_REORDERABLE,
                                  g_param_spec_boolean(s("reorderable"), _("Reorderable"),
                                                       _("View is reorderable"), FALSE, rw));
  g_object_class_install_property(
      gobject_class, PROP_SINGLE_CLICK,
      g_param_spec_boolean(s("single-click"), _("Single Click"),
                           _("Whether the items in the view can be activated with single clicks"), FALSE, rw));
  g_object_class_install_property(
      gobject_class, PROP_SINGLE_CLICK_TIMEOUT,
      g_param_spec_uint(s("single-click-timeout"), _("Single Click Timeout"),
                        _("The amount of time after which the item under the mouse cursor will be selected "
                          "automatically in single click mode"),
                        0, G_MAXUINT, 0, rw));
  g_object_class_install_property(
      gobject_class, PROP_ENABLE_SEARCH,
      g_param_spec_boolean(s("enable-search"), _("Enable Search"),
                           _("View allows user to search through columns interactively"), TRUE, rw));
  g_object_class_install_property(
      gobject_class, PROP_SEARCH_COLUMN,
      g_param_spec_int(s("search-column"), _("Search Column"),
                       _("Model column to search through when searching through item"), -1, G_MAXINT, -1, rw));

  // Style properties come from the theme, so the view's own code reads them and does not write
  // them.
  const GParamFlags ro = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
  gtk_widget_class_install_style_property(widget_class,
                                          g_param_spec_boxed(s("selection-box-color"), _("Selection Box Color"),
                                                             _("Color of the selection box"), GDK_TYPE_COLOR, ro));
  // The default 0x40 is 64 out of 255, which is about a quarter opaque.
  gtk_widget_class_install_style_property(widget_class,
                                          g_param_spec_uchar(s("selection-box-alpha"), _("Selection Box Alpha"),
                                                             _("Opacity of the selection box"), 0, 0xff, 0x40, ro));

  GType type = G_TYPE_FROM_CLASS(klass);
  // Storing the id in the widget class is what lets gtk_widget_set_scroll_adjustments, and through
  // it GtkScrolledWindow, treat the view as natively scrollable. The two arguments are the
  // horizontal and the vertical adjustment.
  widget_class->set_scroll_adjustments_signal = g_signal_new(
      s("set-scroll-adjustments"), type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(RukIconViewClass, set_scroll_adjustments),
      nullptr, nullptr, nullptr, G_TYPE_NONE, 2, GTK_TYPE_ADJUSTMENT, GTK_TYPE_ADJUSTMENT);
  icon_view_signals[ITEM_ACTIVATED] =
      g_signal_new(s("item-activated"), type, G_SIGNAL_RUN_LAST, G_STRUCT_OFFSET(RukIconViewClass, item_activated),
                   nullptr, nullptr, nullptr, G_TYPE_NONE, 1, GTK_TYPE_TREE_PATH);
  // RUN_FIRST puts the class handler ahead of connected handlers, whereas item-activated, as
  // RUN_LAST, runs its class handler after the ordinary ones.
  icon_view_signals[SELECTION_CHANGED] = g_signal_new(
      s("selection-changed"), type, G_SIGNAL_RUN_FIRST, G_STRUCT_OFFSET(RukIconViewClass, selection_changed),
      nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
  // The action flag marks signals that may be emitted from outside by name, which is how GTK key
  // bindings trigger them.
  const GSignalFlags action = GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION);
  icon_view_signals[SELECT_ALL] = g_signal_new(s("select-all"), type, action,
                                               G_STRUCT_OFFSET(RukIconViewClass, select_all), nullptr, nullptr,
                                               nullptr, G_TYPE_NONE, 0);
  icon_view_signals[UNSELECT_ALL] = g_signal_new(s("unselect-all"), type, action,
                                                 G_STRUCT_OFFSET(RukIconViewClass, unselect_all), nullptr, nullptr,
                                                 nullptr, G_TYPE_NONE, 0);
  icon_view_signals[SELECT_CURSOR_ITEM] =
      g_signal_new(s("select-cursor-item"), type, action, G_STRUCT_OFFSET(RukIconViewClass, select_cursor_item),
                   nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
  icon_view_signals[TOGGLE_CURSOR_ITEM] =
      g_signal_new(s("toggle-cursor-item"), type, action, G_STRUCT_OFFSET(RukIconViewClass, toggle_cursor_item),
                   nullptr, nullptr, nullptr, G_TYPE_NONE, 0);
  // Carries a movement step and a count, and returns a boolean. With no accumulator set, the
  // result is what the last handler returned, normally the class handler.
  icon_view_signals[MOVE_CURSOR] =
      g_signal_new(s("move-cursor"), type, action, G_STRUCT_OFFSET(RukIconViewClass, move_cursor), nullptr,
                   nullptr, nullptr, G_TYPE_BOOLEAN, 2, GTK_TYPE_MOVEMENT_STEP, G_TYPE_INT);
  icon_view_signals[ACTIVATE_CURSOR_ITEM] =
      g_signal_new(s("activate-cursor-item"), type, action,
                   G_STRUCT_OFFSET(RukIconViewClass, activate_cursor_item), nullptr, nullptr, nullptr,
                   G_TYPE_BOOLEAN, 0);
  icon_view_signals[START_INTERACTIVE_SEARCH] =
      g_signal_new(s("start-interactive-search"), type, action,
                   G_STRUCT_OFFSET(RukIconViewClass, start_interactive_search), nullptr, nullptr, nullptr,
                   G_TYPE_BOOLEAN, 0);

  // Comes last, when the action signals that key bindings refer to by name are registered.
  ruk_icon_view_add_bindings(klass);
}

static void ruk_icon_view_init(RukIconView* icon_view) {
  // GObject supplies zeroed memory, but the C++ members need their constructors run, hence the
  // placement new. The matching explicit destructor call is in finalize.
  void* storage = ruk_icon_view_get_instance_private(icon_view);
  icon_view->priv = new (storage) RukIconViewPrivate();
  icon_view->priv->search_equal_func = ruk_icon_view_search_equal_func_default;
  icon_view->priv->search_position_func = ruk_icon_view_search_position_func_default;

  // Tells GTK that the view paints its own background, so the default one is not drawn first.
  gtk_widget_set_app_paintable(GTK_WIDGET(icon_view), TRUE);
  ruk_widget_set_can_focus(GTK_WIDGET(icon_view), TRUE);
  // No scrolled window has supplied adjustments at this point, so both are passed as null.
  ruk_icon_view_real_set_scroll_adjustments(icon_view, nullptr, nullptr);
}

// GObject may run dispose more than once, so each step has to cope with work already done.
// References to other objects are dropped here, while the instance is still usable; plain memory
// waits for finalize.
static void ruk_icon_view_dispose(GObject* object) {
  RukIconView* icon_view = RUK_ICON_VIEW(object);
  RukIconViewPrivate* priv = icon_view->priv;

  ruk_icon_view_search_dispose(icon_view);
  ruk_icon_view_set_search_equal_func(icon_view, nullptr, nullptr, nullptr);
  ruk_icon_view_set_search_position_func(icon_view, nullptr, nullptr, nullptr);
  ruk_icon_view_dnd_dispose(icon_view);
  // set_model frees this too, but it returns early when the model is already null, so the
  // reference is released here in its own right.
  if (priv->scroll_to_path) {
    gtk_tree_row_reference_free(priv->scroll_to_path);
    priv->scroll_to_path = nullptr;
  }
  // Disconnects the model handlers, releases the model and frees the items. On a second dispose
  // the model is already null and the call returns at once.
  ruk_icon_view_set_model(icon_view, nullptr);
  ruk_icon_view_remove_scroll_timeout(icon_view);

  G_OBJECT_CLASS(ruk_icon_view_parent_class)->dispose(object);
}

static void ruk_icon_view_finalize(GObject* object) {
  RukIconView* icon_view = RUK_ICON_VIEW(object);
  RukIconViewPrivate* priv = icon_view->priv;

  // Must come before the private struct is destroyed: it ends up in cell_layout_clear, which reads
  // priv and runs the destroy functions of the cell data.
  gtk_cell_layout_clear(GTK_CELL_LAYOUT(icon_view));
  if (priv->rubberband_fill) gdk_color_free(priv->rubberband_fill);
  // Dispose has normally emptied the array through set_model, so this loop usually finds nothing
  // to free.
  for (RukIconViewItem* item : priv->items.take_all()) item_free(item);

  // Its timers go with it, and so do its handlers on the adjustments, which
  // a scrolled window keeps after the view has left it.
  priv->~RukIconViewPrivate();
  // Just the destructor was run on priv, with no delete, because its memory is part of the
  // instance and is released by GObject once the finalize chain is done. Nothing may touch priv
  // from here on.
  G_OBJECT_CLASS(ruk_icon_view_parent_class)->finalize(object);
}

// Goes through the public setters, so checks, edit cancelling and layout work are the same either
// way. One difference remains: g_object_set notifies even when the value is unchanged, because the
// properties lack the explicit-notify flag, whereas a direct setter call returns silently.
static void ruk_icon_view_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  RukIconView* icon_view = RUK_ICON_VIEW(object);
  switch (prop_id) {
    case PROP_PIXBUF_COLUMN:
      ruk_icon_view_set_pixbuf_column(icon_view, g_value_get_int(value));
      break;
    case PROP_TEXT_COLUMN:
      ruk_icon_view_set_text_column(icon_view, g_value_get_int(value));
      break;
    case PROP_MARKUP_COLUMN:
      ruk_icon_view_set_markup_column(icon_view, g_value_get_int(value));
      break;
    case PROP_SELECTION_MODE:
      ruk_icon_view_set_selection_mode(icon_view, GtkSelectionMode(g_value_get_enum(value)));
      break;
    case PROP_LAYOUT_MODE:
      ruk_icon_view_set_layout_mode(icon_view, RukIconViewLayoutMode(g_value_get_enum(value)));
      break;
    case PROP_ORIENTATION:
      ruk_icon_view_set_orientation(icon_view, GtkOrientation(g_value_get_enum(value)));
      break;
    case PROP_MODEL:
      ruk_icon_view_set_model(icon_view, GTK_TREE_MODEL(g_value_get_object(value)));
      break;
    case PROP_COLUMNS:
      ruk_icon_view_set_columns(icon_view, g_value_get_int(value));
      break;
    case PROP_ITEM_WIDTH:
      ruk_icon_view_set_item_width(icon_view, g_value_get_int(value));
      break;
    case PROP_SPACING:
      ruk_icon_view_set_spacing(icon_view, g_value_get_int(value));
      break;
    case PROP_ROW_SPACING:
      ruk_icon_view_set_row_spacing(icon_view, g_value_get_int(value));
      break;
    case PROP_COLUMN_SPACING:
      ruk_icon_view_set_column_spacing(icon_view, g_value_get_int(value));
      break;
    case PROP_MARGIN:
      ruk_icon_view_set_margin(icon_view, g_value_get_int(value));
      break;
    case PROP_REORDERABLE:
      ruk_icon_view_set_reorderable(icon_view, g_value_get_boolean(value));
      break;
    case PROP_SINGLE_CLICK:
      ruk_icon_view_set_single_click(icon_view, g_value_get_boolean(value));
      break;
    case PROP_SINGLE_CLICK_TIMEOUT:
      ruk_icon_view_set_single_click_timeout(icon_view, g_value_get_uint(value));
      break;
    case PROP_ENABLE_SEARCH:
      ruk_icon_view_set_enable_search(icon_view, g_value_get_boolean(value));
      break;
    case PROP_SEARCH_COLUMN:
      ruk_icon_view_set_search_column(icon_view, g_value_get_int(value));
      break;
    default:
      // An unknown id is reported and otherwise ignored.
      kal_warn_invalid_property_id(object, prop_id, pspec);
      break;
  }
}

static void ruk_icon_view_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(object)->priv;
  switch (prop_id) {
    case PROP_PIXBUF_COLUMN:
      g_value_set_int(value, priv->pixbuf_column);
      break;
    case PROP_TEXT_COLUMN:
      g_value_set_int(value, priv->text_column);
      break;
    case PROP_MARKUP_COLUMN:
      g_value_set_int(value, priv->markup_column);
      break;
    case PROP_SELECTION_MODE:
      g_value_set_enum(value, priv->selection_mode);
      break;
    case PROP_LAYOUT_MODE:
      g_value_set_enum(value, priv->layout_mode);
      break;
    case PROP_ORIENTATION:
      g_value_set_enum(value, priv->orientation);
      break;
    case PROP_MODEL:
      // The GValue takes its own reference, so the model outlives the call even if the view drops
      // it.
      g_value_set_object(value, priv->model.get());
      break;
    case PROP_COLUMNS:
      g_value_set_int(value, priv->columns);
      break;
    case PROP_ITEM_WIDTH:
      g_value_set_int(value, priv->item_width);
      break;
    case PROP_SPACING:
      g_value_set_int(value, priv->spacing);
      break;
    case PROP_ROW_SPACING:
      g_value_set_int(value, priv->row_spacing);
      break;
    case PROP_COLUMN_SPACING:
      g_value_set_int(value, priv->column_spacing);
      break;
    case PROP_MARGIN:
      g_value_set_int(value, priv->margin);
      break;
    case PROP_REORDERABLE:
      g_value_set_boolean(value, priv->reorderable);
      break;
    case PROP_SINGLE_CLICK:
      g_value_set_boolean(value, priv->single_click);
      break;
    case PROP_SINGLE_CLICK_TIMEOUT:
      g_value_set_uint(value, priv->single_click_timeout);
      break;
    case PROP_ENABLE_SEARCH:
      g_value_set_boolean(value, priv->enable_search);
      break;
    case PROP_SEARCH_COLUMN:
      g_value_set_int(value, priv->search_column);
      break;
    default:
      kal_warn_invalid_property_id(object, prop_id, pspec);
      break;
  }
}

// ---- constructors, simple properties ------------------------------------------

GtkWidget* ruk_icon_view_new(void) {
  return GTK_WIDGET(g_object_new(RUK_TYPE_ICON_VIEW, nullptr));
}

// The model is applied as an ordinary property once init has run. Null is accepted and gives an
// empty view.
GtkWidget* ruk_icon_view_new_with_model(GtkTreeModel* model) {
  kal_return_val_if_fail(model == NULL || GTK_IS_TREE_MODEL (model), nullptr);
  return GTK_WIDGET(g_object_new(RUK_TYPE_ICON_VIEW, "model", model, nullptr));
}

// Announces an activation without checking that the row exists; the path must hold at least one
// index. Handlers borrow the path, which stays the caller's.
void ruk_icon_view_item_activated(RukIconView* icon_view, GtkTreePath* path) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(gtk_tree_path_get_depth (path) > 0);
  g_signal_emit(icon_view, icon_view_signals[ITEM_ACTIVATED], 0, path);
}

void ruk_icon_view_invalidate_sizes(RukIconView* icon_view) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

// Setters that change how items are sized: cancel an edit, forget every
// item's size and lay out again.
#define DEFINE_SIZE_SETTER(name, field, type, prop)                  \
  void ruk_icon_view_set_##name(RukIconView* icon_view, type value) { \
    kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));                \
    if (icon_view->priv->field == value) return;                     \
    ruk_icon_view_stop_editing(icon_view, TRUE);                     \
    icon_view->priv->field = value;                                  \
    ruk_icon_view_invalidate_sizes_and_layout(icon_view);            \
    g_object_notify(G_OBJECT(icon_view), prop);                      \
  }                                                                  \
  type ruk_icon_view_get_##name(RukIconView* icon_view) {             \
    kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), type(-1));  \
    return icon_view->priv->field;                                   \
  }

// Each use expands to a setter and getter pair. The setter returns before any work when the value
// is unchanged, and cancels an edit while the old geometry is still in force. The getter gives -1
// when its type check fails.
DEFINE_SIZE_SETTER(spacing, spacing, gint, "spacing")
DEFINE_SIZE_SETTER(row_spacing, row_spacing, gint, "row-spacing")
DEFINE_SIZE_SETTER(column_spacing, column_spacing, gint, "column-spacing")
DEFINE_SIZE_SETTER(margin, margin, gint, "margin")

#undef DEFINE_SIZE_SETTER

RukIconViewLayoutMode ruk_icon_view_get_layout_mode(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), RUK_ICON_VIEW_LAYOUT_ROWS);
  return icon_view->priv->layout_mode;
}

// place_cells stretches an item's height in rows mode and its width in columns mode, so sizes left
// over from one mode do not suit the other and have to be measured again.
void ruk_icon_view_set_layout_mode(RukIconView* icon_view, RukIconViewLayoutMode layout_mode) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->layout_mode == layout_mode) return;
  ruk_icon_view_stop_editing(icon_view, TRUE);
  icon_view->priv->layout_mode = layout_mode;
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
  g_object_notify(G_OBJECT(icon_view), "layout-mode");
}

gint ruk_icon_view_get_columns(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), -1);
  return icon_view->priv->columns;
}

void ruk_icon_view_set_columns(RukIconView* icon_view, gint columns) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->columns == columns) return;
  icon_view->priv->columns = columns;
  ruk_icon_view_stop_editing(icon_view, TRUE);
  // The number of columns changes where items go but not how large their content is, so a new
  // layout is enough and the measured sizes are kept.
  ruk_icon_view_queue_layout(icon_view);
  g_object_notify(G_OBJECT(icon_view), "columns");
}

gint ruk_icon_view_get_item_width(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), -1);
  return icon_view->priv->item_width;
}

void ruk_icon_view_set_item_width(RukIconView* icon_view, gint item_width) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->item_width == item_width) return;
  icon_view->priv->item_width = item_width;
  ruk_icon_view_stop_editing(icon_view, TRUE);
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
  update_text_cell(icon_view);
  g_object_notify(G_OBJECT(icon_view), "item-width");
}

GtkOrientation ruk_icon_view_get_orientation(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), GTK_ORIENTATION_VERTICAL);
  return icon_view->priv->orientation;
}

// Cell widths add up in horizontal orientation and heights add up in vertical, so the item sizes
// change and have to be measured afresh.
void ruk_icon_view_set_orientation(RukIconView* icon_view, GtkOrientation orientation) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->orientation == orientation) return;
  icon_view->priv->orientation = orientation;
  ruk_icon_view_stop_editing(icon_view, TRUE);
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
  update_text_cell(icon_view);
  update_pixbuf_cell(icon_view);
  g_object_notify(G_OBJECT(icon_view), "orientation");
}

gboolean ruk_icon_view_get_single_click(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  return icon_view->priv->single_click;
}

void ruk_icon_view_set_single_click(RukIconView* icon_view, gboolean single_click) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  // gboolean is an int, so the value is reduced to true or false before comparing; 2 and TRUE
  // count as equal.
  if (icon_view->priv->single_click == bool(single_click)) return;
  icon_view->priv->single_click = single_click;
  g_object_notify(G_OBJECT(icon_view), "single-click");
}

guint ruk_icon_view_get_single_click_timeout(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), 0u);
  return icon_view->priv->single_click_timeout;
}

void ruk_icon_view_set_single_click_timeout(RukIconView* icon_view, guint single_click_timeout) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->single_click_timeout == single_click_timeout) return;
  icon_view->priv->single_click_timeout = single_click_timeout;
  // A pending hover timer was started with the old delay, so it is dropped instead of firing at
  // the wrong moment.
  ruk_icon_view_remove_hover_timeout(icon_view);
  g_object_notify(G_OBJECT(icon_view), "single-click-timeout");
}

// ---- built-in text and pixbuf cells ---------------------------------------------

static void renumber_cells(RukIconViewPrivate* priv) {
  // Keeps the rule that cell_list[i]->position equals i. The position also indexes the box, before
  // and after arrays of each item, so this must follow an erase or a move within the list.
  for (size_t i = 0; i < priv->cell_list.size(); i++) priv->cell_list[i]->position = gint(i);
}

// place points at text_cell or pixbuf_cell, where -1 means that the cell does not exist. The
// caller has to invalidate item sizes afterwards, since the per-item arrays are still laid out for
// the old set of cells.
static void remove_builtin_cell(RukIconView* icon_view, gint* place) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (*place < 0) return;
  // Copied because *place is overwritten before the comparisons further on. With text at 0 and
  // pixbuf at 1, removing text leaves text_cell at -1, which is not above 0 and stays, while
  // pixbuf_cell drops to 0.
  gint removed = *place;
  RukIconViewCellInfo* info = priv->cell_list[size_t(removed)];
  // Taken off the list before it is freed, so nothing that walks cell_list can meet a freed entry.
  priv->cell_list.erase(priv->cell_list.begin() + removed);
  cell_info_free(info);
  renumber_cells(priv);
  *place = -1;
  // The other built-in cell's place moves down when it came after.
  if (priv->text_cell > removed) priv->text_cell--;
  if (priv->pixbuf_cell > removed) priv->pixbuf_cell--;
}

// Replaces the full set of mappings, including ones a caller added to this renderer. The name is
// duplicated because cell_info_free and the clearing code release it with g_free.
static void set_single_attribute(RukIconViewCellInfo* info, const char* name, gint column) {
  for (auto& a : info->attributes) g_free(a.name);
  info->attributes.clear();
  info->attributes.push_back({g_strdup(name), column});
}

// Brings the built-in text cell in line with the two column settings: it is removed when both are
// -1, created when one is set and there is no cell yet, and then pointed at the right column.
static void update_text_cell(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->text_column == -1 && priv->markup_column == -1) {
    remove_builtin_cell(icon_view, &priv->text_cell);
    return;
  }
  if (priv->text_cell < 0) {
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    gtk_cell_layout_pack_end(GTK_CELL_LAYOUT(icon_view), cell, FALSE);
    // Packing appends to cell_list for either end, so the new cell is the last entry. The pack-end
    // flag affects placement, not the position in the list.
    priv->text_cell = gint(priv->cell_list.size()) - 1;
  }
  RukIconViewCellInfo* info = priv->cell_list[size_t(priv->text_cell)];
  // Markup wins when both columns are set. Setting the markup column back to -1 returns the cell
  // to the plain text column.
  if (priv->markup_column != -1)
    set_single_attribute(info, "markup", priv->markup_column);
  else
    set_single_attribute(info, "text", priv->text_column);
}

// Works like update_text_cell, but the renderer is packed at the start, so place_cells positions
// it before the text cell even if it was created later.
static void update_pixbuf_cell(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->pixbuf_column == -1) {
    remove_builtin_cell(icon_view, &priv->pixbuf_cell);
    return;
  }
  if (priv->pixbuf_cell < 0) {
    GtkCellRenderer* cell = gtk_cell_renderer_pixbuf_new();
    gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(icon_view), cell, FALSE);
    priv->pixbuf_cell = gint(priv->cell_list.size()) - 1;
  }
  set_single_attribute(priv->cell_list[size_t(priv->pixbuf_cell)], "pixbuf", priv->pixbuf_column);
}

gint ruk_icon_view_get_text_column(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), -1);
  return icon_view->priv->text_column;
}

void ruk_icon_view_set_text_column(RukIconView* icon_view, gint column) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (column == priv->text_column) return;
  // With a model present, a column of the wrong type is refused and the old setting stays. Without
  // a model there is no type to check, so the number is stored and set_model checks it later.
  if (column != -1 && priv->model.get()) {
    GType column_type = gtk_tree_model_get_column_type(priv->model.get(), column);
    kal_return_if_fail(column_type == G_TYPE_STRING);
  }
  priv->text_column = column;
  // Editing has to end before update_text_cell, which may free the very cell that is being edited.
  ruk_icon_view_stop_editing(icon_view, TRUE);
  update_text_cell(icon_view);
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
  g_object_notify(G_OBJECT(icon_view), "text-column");
}

gint ruk_icon_view_get_markup_column(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), -1);
  return icon_view->priv->markup_column;
}

void ruk_icon_view_set_markup_column(RukIconView* icon_view, gint column) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (column == priv->markup_column) return;
  if (column != -1 && priv->model.get()) {
    GType column_type = gtk_tree_model_get_column_type(priv->model.get(), column);
    kal_return_if_fail(column_type == G_TYPE_STRING);
  }
  // Leaves text_column alone, so both can be set at once; update_text_cell decides between them.
  priv->markup_column = column;
  ruk_icon_view_stop_editing(icon_view, TRUE);
  update_text_cell(icon_view);
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
  g_object_notify(G_OBJECT(icon_view), "markup-column");
}

gint ruk_icon_view_get_pixbuf_column(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), -1);
  return icon_view->priv->pixbuf_column;
}

void ruk_icon_view_set_pixbuf_column(RukIconView* icon_view, gint column) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (column == priv->pixbuf_column) return;
  if (column != -1 && priv->model.get()) {
    GType column_type = gtk_tree_model_get_column_type(priv->model.get(), column);
    // The type must be exactly GDK_TYPE_PIXBUF; a column declared with a derived type is refused.
    kal_return_if_fail(column_type == GDK_TYPE_PIXBUF);
  }
  priv->pixbuf_column = column;
  // The pixbuf cell may be removed in the next step, so an open edit is cancelled first.
  ruk_icon_view_stop_editing(icon_view, TRUE);
  update_pixbuf_cell(icon_view);
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
  g_object_notify(G_OBJECT(icon_view), "pixbuf-column");
}

// ---- model binding ----------------------------------------------------------------

static void row_changed(GtkTreeModel*, GtkTreePath* path, GtkTreeIter*, gpointer data) {
  // Measures the one changed item again and picks the cheaper reaction: a redraw if its natural
  // size is the same, a full layout if not.
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path);
  if (item == nullptr) return;

  if (item == priv->edited_item) ruk_icon_view_stop_editing(icon_view, TRUE);
  // The set of selected rows is unchanged, but a selected row's content is not, so listeners that
  // show details of the selection get a chance to refresh.
  if (item->selected) g_signal_emit(icon_view, icon_view_signals[SELECTION_CHANGED], 0);

  // An item that was not measured yet has width -1, and its natural size is meaningless. Using -1
  // for the old values makes the comparison fail, so such an item goes to layout.
  gint old_natural_width = item->width == -1 ? -1 : item->natural_width;
  gint old_natural_height = item->width == -1 ? -1 : item->natural_height;
  // Measuring overwrites width and height with natural values, but layout may have stretched the
  // item. An item of natural size 80x60 stretched to 80x90 must get its 90 back if its new content
  // still measures 80x60.
  gint x = item->x, y = item->y, width = item->width, height = item->height;
  // calculate_item_size returns at once unless width is -1.
  item->width = -1;
  ruk_icon_view_calculate_item_size(icon_view, item);
  bool same = item->natural_width == old_natural_width && item->natural_height == old_natural_height;
  item->x = x;
  item->y = y;
  item->width = width;
  item->height = height;
  if (same) {
    ruk_icon_view_queue_draw_item(icon_view, item);
  } else {
    // The line the item sits in may need another size, so the item is left marked as unmeasured
    // for the coming layout.
    item->width = -1;
    ruk_icon_view_queue_layout(icon_view);
  }
}

static void row_inserted(GtkTreeModel*, GtkTreePath* path, GtkTreeIter* iter, gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  gint index = gtk_tree_path_get_indices(path)[0];
  // An index equal to the size is valid and means append; anything beyond would leave a hole and
  // is ignored.
  if (index < 0 || size_t(index) > priv->items.size()) return;
  RukIconViewItem* item = item_new();
  // An iter may be kept only if the model promises that iters stay valid. For other models
  // set_cell_data finds the row by its path at each use.
  if (priv->iters_persist) item->iter = *iter;
  priv->items.insert(size_t(index), item);
  ruk_icon_view_invalidate_lines(icon_view);
  ruk_icon_view_queue_layout(icon_view);
}

// Picks where the cursor or anchor goes when its item disappears: the next item, which inherits
// the index, or the previous one if the last was removed. With a single item left the result is
// null. This relies on items.at returning null for an index outside the array.
static RukIconViewItem* neighbour_after_removal(RukIconViewPrivate* priv, gint index) {
  // Called before the item at index leaves the array.
  if (RukIconViewItem* next = priv->items.at(index + 1)) return next;
  return priv->items.at(index - 1);
}

// The model has already dropped the row when this runs, while the view's array still holds its
// item, so the path's index is the old position and finds the right entry.
static void row_deleted(GtkTreeModel*, GtkTreePath* path, gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  gint index = gtk_tree_path_get_indices(path)[0];
  RukIconViewItem* item = priv->items.at(index);
  if (item == nullptr) return;

  // Editing is stopped while the item is still alive and in the array.
  if (item == priv->edited_item) ruk_icon_view_stop_editing(icon_view, TRUE);
  // Anchor and cursor are moved before the erase, because the neighbour is found from the
  // positions as they were.
  if (item == priv->anchor_item) priv->anchor_item = neighbour_after_removal(priv, index);
  if (item == priv->cursor_item) priv->cursor_item = neighbour_after_removal(priv, index);
  // Unlike the cursor, the hover highlight is not passed to a neighbour, as which item now lies
  // under the pointer is unknown until the next layout and pointer movement. The hover timer goes
  // with it.
  if (item == priv->prelit_item) {
    priv->prelit_item = nullptr;
    ruk_icon_view_remove_hover_timeout(icon_view);
    if (priv->single_click && ruk_widget_is_realized(GTK_WIDGET(icon_view)))
      ruk_icon_view_reset_item_window_cursor(icon_view);
  }
  // Keep no pointer to the freed item anywhere.
  if (item == priv->last_single_clicked) priv->last_single_clicked = nullptr;
  if (item == priv->edited_item) priv->edited_item = nullptr;

  // Remembered first, since the next call clears the flag. That call is needed to keep n_selected
  // in step with the items that remain.
  bool was_selected = item->selected;
  ruk_icon_view_set_item_selected(icon_view, item, false);
  priv->items.erase(size_t(index));
  item_free(item);
  ruk_icon_view_invalidate_lines(icon_view);
  ruk_icon_view_queue_layout(icon_view);
  // Emitted last, so handlers that ask for the selection see the array and the count without the
  // deleted row.
  if (was_selected) g_signal_emit(icon_view, icon_view_signals[SELECTION_CHANGED], 0);
}

// new_order[i] is the old position of the row that is now at i: with rows A, B, C and an order of
// 2, 0, 1 the result is C, A, B. Items are moved, not rebuilt, so selection flags and the cursor,
// anchor and hover pointers follow their rows.
static void rows_reordered(GtkTreeModel* model, GtkTreePath*, GtkTreeIter* iter, gint* new_order, gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  ruk_icon_view_stop_editing(icon_view, TRUE);
  gint n = gtk_tree_model_iter_n_children(model, iter);
  // Checked before the array is emptied, so an early return leaves the items as they were.
  if (n <= 0) return;
  std::vector<RukIconViewItem*> old = priv->items.take_all();
  std::vector<RukIconViewItem*> result;
  result.reserve(old.size());
  // Marks which old items were taken, so a repeated index cannot put one item in twice. An order
  // of 1, 1, 0 on A, B, C gives B, then skips the duplicate, then A, and C is added by the final
  // loop.
  std::vector<bool> used(old.size(), false);
  for (gint i = 0; i < n && size_t(i) < old.size(); i++) {
    gint from = new_order[i];
    if (from >= 0 && size_t(from) < old.size() && !used[size_t(from)]) {
      used[size_t(from)] = true;
      result.push_back(old[size_t(from)]);
    }
  }
  // A malformed order must not lose items: whatever it skipped keeps its
  // relative order at the end.
  for (size_t k = 0; k < old.size(); k++)
    if (!used[k]) result.push_back(old[k]);
  // Resets the stored numbering too, so indices are worked out again on demand.
  priv->items.assign(std::move(result));
  ruk_icon_view_invalidate_lines(icon_view);
  ruk_icon_view_queue_layout(icon_view);
}

GtkTreeModel* ruk_icon_view_get_model(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), nullptr);
  return icon_view->priv->model.get();
}

// Lets search pick a column whose values GValue can turn into text, which includes numbers as well
// as strings.
static bool column_converts_to_string(GtkTreeModel* model, gint column) {
  return g_value_type_transformable(gtk_tree_model_get_column_type(model, column), G_TYPE_STRING);
}

// Swaps the model in a fixed order: check the new one, tear down what belongs to the old one, then
// connect to the new one and build an item per row.
void ruk_icon_view_set_model(RukIconView* icon_view, GtkTreeModel* model) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(model == NULL || GTK_IS_TREE_MODEL (model));
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->model.get() == model) return;

  if (model != nullptr) {
    // Items are addressed by a single index, so a model with nested rows cannot be shown. The flag
    // and the column types are tested before anything is torn down, so a refused model leaves the
    // current one fully in place.
    kal_return_if_fail(gtk_tree_model_get_flags (model) & GTK_TREE_MODEL_LIST_ONLY);
    if (priv->pixbuf_column != -1)
      kal_return_if_fail(gtk_tree_model_get_column_type (model, icon_view->priv->pixbuf_column) == GDK_TYPE_PIXBUF);
    if (priv->text_column != -1)
      kal_return_if_fail(gtk_tree_model_get_column_type (model, icon_view->priv->text_column) == G_TYPE_STRING);
    if (priv->markup_column != -1)
      kal_return_if_fail(gtk_tree_model_get_column_type (model, icon_view->priv->markup_column) == G_TYPE_STRING);
  }

  // The edit is cancelled while the old model and its items still exist.
  ruk_icon_view_stop_editing(icon_view, TRUE);

  if (priv->model) {
    // Handlers go before the reference, because dropping the reference may destroy the model they
    // are connected to.
    priv->model_handlers.clear();
    priv->model.reset();
    for (RukIconViewItem* item : priv->items.take_all()) item_free(item);
    priv->n_selected = 0;
    priv->lines.clear();
    priv->lines_valid = false;
    priv->search_column = -1;
    // The items these pointers referred to were just freed, so each one has to be cleared before
    // other code runs.
    priv->anchor_item = nullptr;
    priv->cursor_item = nullptr;
    priv->prelit_item = nullptr;
    priv->last_single_clicked = nullptr;
    priv->edited_item = nullptr;
    priv->width = 0;
    priv->height = 0;
    // The counts of the old folder's grid must not steer the first layout
    // of the new one (the rule that keeps a column count steady when a
    // scrollbar comes and goes compares with them).
    priv->rows = 0;
    priv->cols = 0;
    ruk_icon_view_remove_hover_timeout(icon_view);
    if (priv->single_click && ruk_widget_is_realized(GTK_WIDGET(icon_view)))
      ruk_icon_view_reset_item_window_cursor(icon_view);
  }

  // A row reference is tied to the old model's rows, so a pending scroll request cannot carry
  // over.
  if (priv->scroll_to_path) {
    gtk_tree_row_reference_free(priv->scroll_to_path);
    priv->scroll_to_path = nullptr;
  }

  priv->model = kal::ref(model);
  if (model != nullptr) {
    auto watch = [&](const char* signal, GCallback handler) {
      // Stores the handler id with the model it belongs to, so clearing model_handlers is enough
      // to undo the connections.
      priv->model_handlers.emplace_back(model, g_signal_connect(model, signal, handler, icon_view));
    };
    watch("row-changed", G_CALLBACK(row_changed));
    watch("row-inserted", G_CALLBACK(row_inserted));
    watch("row-deleted", G_CALLBACK(row_deleted));
    watch("rows-reordered", G_CALLBACK(rows_reordered));
    // Set before items are created, since the loop further on reads it to decide whether to keep
    // iters.
    priv->iters_persist = (gtk_tree_model_get_flags(model) & GTK_TREE_MODEL_ITERS_PERSIST) != 0;

    // A column above 0 chosen before the first model was set is kept. Otherwise the first column
    // that converts to text is taken: if column 0 does not convert and column 1 does, the result
    // is 1. If none converts, the value is left as it was.
    if (priv->search_column <= 0) {
      gint n_columns = gtk_tree_model_get_n_columns(model);
      for (gint i = 0; i < n_columns; i++) {
        if (column_converts_to_string(model, i)) {
          priv->search_column = i;
          break;
        }
      }
    }

    std::vector<RukIconViewItem*> items;
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter_first(model, &iter)) {
      do {
        RukIconViewItem* item = item_new();
        if (priv->iters_persist) item->iter = iter;
        items.push_back(item);
      } while (gtk_tree_model_iter_next(model, &iter));
    }
    // The array is empty here, either because the old items were taken out or because there was no
    // model, so assign drops nothing.
    priv->items.assign(std::move(items));
    ruk_icon_view_queue_layout(icon_view);
  }

  // An open search window was working on the previous model's rows.
  if (priv->search_window) ruk_icon_view_search_hide(icon_view);

  g_object_notify(G_OBJECT(icon_view), "model");
  if (model != nullptr && ruk_widget_is_realized(GTK_WIDGET(icon_view))) gtk_widget_queue_resize(GTK_WIDGET(icon_view));
}

// ---- cells ------------------------------------------------------------------------

GtkCellRendererMode ruk_icon_view_cell_mode(GtkCellRenderer* cell) {
  return ruk_cell_renderer_get_mode(cell);
}

// A linear search, as a view has few cells. Null means the renderer was not packed here, and the
// cell layout functions use that to ignore unknown renderers.
RukIconViewCellInfo* ruk_icon_view_cell_info_for_renderer(RukIconView* icon_view, GtkCellRenderer* cell) {
  for (RukIconViewCellInfo* info : icon_view->priv->cell_list)
    if (info->cell == cell) return info;
  return nullptr;
}

// The renderers are shared by all items, so this has to run before an item is measured or drawn;
// whatever item was loaded last stays in them.
void ruk_icon_view_set_cell_data(RukIconView* icon_view, RukIconViewItem* item) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->model.get() == nullptr) return;
  GtkTreeIter iter;
  if (priv->iters_persist) {
    iter = item->iter;
  } else {
    // Without persistent iters the row is found through the item's current index. If the model
    // cannot resolve it, the renderers keep their previous values.
    GtkTreePath* path = ruk_icon_view_item_path(icon_view, item);
    gboolean ok = gtk_tree_model_get_iter(priv->model.get(), &iter, path);
    gtk_tree_path_free(path);
    if (!ok) return;
  }
  for (RukIconViewCellInfo* info : priv->cell_list) {
    if (!info->attributes.empty()) {
      GObject* cell = G_OBJECT(info->cell);
      // Holds back property notifications until all attributes of the cell are set, so listeners
      // do not react to a half-updated renderer.
      g_object_freeze_notify(cell);
      for (const auto& a : info->attributes) {
        GValue value = G_VALUE_INIT;
        // gtk_tree_model_get_value initialises the GValue, so it must start out zeroed and be
        // unset after each use, or its content leaks.
        gtk_tree_model_get_value(priv->model.get(), &iter, a.column, &value);
        g_object_set_property(cell, a.name, &value);
        g_value_unset(&value);
      }
      g_object_thaw_notify(cell);
    }
    // Runs after the attributes, so a data function can override what they set.
    if (info->func) info->func(GTK_CELL_LAYOUT(icon_view), info->cell, priv->model.get(), &iter, info->func_data);
  }
}

void ruk_icon_view_calculate_item_size(RukIconView* icon_view, RukIconViewItem* item) {
  RukIconViewPrivate* priv = icon_view->priv;
  // Width -1 means not measured; any other value makes the call free of cost, which is how layouts
  // avoid measuring unchanged items.
  if (item->width != -1) return;

  gint n_cells = gint(priv->cell_list.size());
  // The three arrays have one entry per cell, so they are rebuilt when the number of cells
  // changes. They start zeroed, so a cell that is hidden has an empty box.
  if (item->n_cells != n_cells) {
    g_free(item->box);
    g_free(item->before);
    g_free(item->after);
    item->box = static_cast<GdkRectangle*>(ruk_malloc0_n(sizeof(GdkRectangle), gsize(n_cells)));
    item->before = static_cast<gint*>(ruk_malloc0_n(sizeof(gint), gsize(n_cells)));
    item->after = static_cast<gint*>(ruk_malloc0_n(sizeof(gint), gsize(n_cells)));
    item->n_cells = n_cells;
  }

  ruk_icon_view_set_cell_data(icon_view, item);

  gint width = 0, height = 0;
  for (RukIconViewCellInfo* info : priv->cell_list) {
    if (!ruk_cell_renderer_get_visible(info->cell)) continue;
    GdkRectangle* box = &item->box[info->position];
    gtk_cell_renderer_get_size(info->cell, GTK_WIDGET(icon_view), nullptr, nullptr, nullptr, &box->width,
                               &box->height);
    // Spacing goes before each visible cell except the one at position 0. In vertical orientation,
    // a 48x48 icon and a 70x16 label with spacing 2 give a width of 70 and a height of 48 + 16 + 2
    // = 66.
    gint gap = info->position > 0 ? priv->spacing : 0;
    if (priv->orientation == GTK_ORIENTATION_HORIZONTAL) {
      width += box->width + gap;
      height = std::max(height, box->height);
    } else {
      width = std::max(width, box->width);
      height += box->height + gap;
    }
  }
  item->width = width;
  item->height = height;
  // place_cells may stretch width or height later. The natural pair keeps the measured size, and
  // row_changed compares against it.
  item->natural_width = width;
  item->natural_height = height;
}

void ruk_icon_view_place_cells(RukIconView* icon_view,
                               RukIconViewItem* item,
                               const gint* max_width,
                               const gint* max_height) {
  // Expects the item's x and y to be set and its cells measured. max_width and max_height are
  // indexed by cell position and hold the size shared along a line. max_height is read in vertical
  // orientation whatever the layout mode; max_width is read in columns mode.
  RukIconViewPrivate* priv = icon_view->priv;
  bool rtl = gtk_widget_get_direction(GTK_WIDGET(icon_view)) == GTK_TEXT_DIR_RTL;
  bool horizontal = priv->orientation == GTK_ORIENTATION_HORIZONTAL;

  if (priv->layout_mode == RUK_ICON_VIEW_LAYOUT_ROWS) {
    // Gives the item its line's height. In vertical orientation with shared cell heights 48 and 32
    // and spacing 2 that is 82, so the labels of neighbouring items line up even where one has a
    // smaller icon.
    item->height = 0;
    for (RukIconViewCellInfo* info : priv->cell_list) {
      if (!ruk_cell_renderer_get_visible(info->cell)) continue;
      gint i = info->position;
      if (horizontal)
        item->height = std::max(item->height, max_height[i]);
      else
        item->height += max_height[i] + (i > 0 ? priv->spacing : 0);
    }
  } else {
    item->width = 0;
    for (RukIconViewCellInfo* info : priv->cell_list) {
      if (!ruk_cell_renderer_get_visible(info->cell)) continue;
      gint i = info->position;
      if (horizontal)
        item->width += max_width[i] + (i > 0 ? priv->spacing : 0);
      else
        item->width = std::max(item->width, max_width[i]);
    }
  }

  gint x = item->x, y = item->y;
  // The first pass places cells packed at the start and the second those packed at the end, each
  // group in list order. x and y carry over from one pass to the next, so the second group follows
  // the first directly.
  for (int pass = 0; pass < 2; pass++) {
    for (RukIconViewCellInfo* info : priv->cell_list) {
      if (info->pack_end != (pass == 1)) continue;
      if (!ruk_cell_renderer_get_visible(info->cell)) continue;
      gint i = info->position;
      GdkRectangle* box = &item->box[i];
      // The slot is the space a cell may use, and the box is aligned inside it. Side by side, a
      // cell gets its own width and the item's height; stacked, it gets the item's width and the
      // shared height for its position.
      gint slot_width = horizontal ? box->width : item->width;
      gint slot_height = horizontal ? item->height : max_height[i];
      gfloat xalign = ruk_cell_renderer_get_xalign(info->cell);
      // In right-to-left text a cell aligned to the left has to end up on the right, so the
      // horizontal alignment is mirrored.
      if (rtl) xalign = 1.0f - xalign;
      gfloat yalign = ruk_cell_renderer_get_yalign(info->cell);
      gint xpad = ruk_cell_renderer_get_xpad(info->cell);
      gint ypad = ruk_cell_renderer_get_ypad(info->cell);
      // A box 60 wide in a slot of 100 with alignment 0.5 and no padding starts 20 in. The lower
      // limit of 0 keeps a box that fills or exceeds its slot from starting before it.
      box->x = x + std::max(0, gint(xalign * gfloat(slot_width - box->width - 2 * xpad)));
      box->y = y + std::max(0, gint(yalign * gfloat(slot_height - box->height - 2 * ypad)));
      if (horizontal) {
        item->before[i] = box->x - x;
        item->after[i] = slot_width - box->width - item->before[i];
        x += slot_width + priv->spacing;
      } else {
        item->width = std::max(item->width, box->width);
        // before and after record the free space around the box, so that before + box + after
        // equals the slot. A box 16 high, centred without padding in a slot of 48, gets 16 on both
        // sides; get_cell_area adds them back.
        item->before[i] = box->y - y;
        item->after[i] = slot_height - box->height - item->before[i];
        y += slot_height + priv->spacing;
      }
    }
  }

  // Cells were placed from left to right, so side by side they are now mirrored within the item.
  // For an item at x = 10 with width 100, a box at 10 with width 30 moves to 20 + 100 - 10 - 30 =
  // 80 and ends at the item's right edge of 110. Stacked cells need no such step.
  if (rtl && horizontal) {
    for (gint i = 0; i < item->n_cells; i++)
      item->box[i].x = 2 * item->x + item->width - item->box[i].x - item->box[i].width;
  }
}

void ruk_icon_view_get_cell_area(RukIconView* icon_view,
                                 RukIconViewItem* item,
                                 RukIconViewCellInfo* info,
                                 GdkRectangle* area) {
  // Returns the full slot of a cell, not just its aligned box. It reads values stored by
  // place_cells, so it is current once the item has been laid out.
  gint i = info->position;
  // A cell packed after the item was last measured has no entry in its arrays. The whole item
  // stands in for it, with an unmeasured width of -1 raised to 0.
  if (i >= item->n_cells) {
    *area = GdkRectangle{item->x, item->y, std::max(item->width, 0), std::max(item->height, 0)};
    return;
  }
  const GdkRectangle& box = item->box[i];
  if (icon_view->priv->orientation == GTK_ORIENTATION_HORIZONTAL) {
    area->x = box.x - item->before[i];
    area->y = item->y;
    area->width = box.width + item->before[i] + item->after[i];
    area->height = item->height;
  } else {
    area->x = item->x;
    area->y = box.y - item->before[i];
    area->width = item->width;
    area->height = box.height + item->before[i] + item->after[i];
  }
}

// ---- GtkCellLayout ------------------------------------------------------------------

static void cell_layout_pack(GtkCellLayout* layout, GtkCellRenderer* renderer, gboolean expand, bool end) {
  kal_return_if_fail(GTK_IS_CELL_RENDERER (renderer));
  RukIconView* icon_view = RUK_ICON_VIEW(layout);
  RukIconViewPrivate* priv = icon_view->priv;
  // Packing a renderer a second time changes nothing, so a renderer has at most one entry and
  // lookups by renderer are unambiguous.
  if (ruk_icon_view_cell_info_for_renderer(icon_view, renderer)) return;
  // Takes over the floating reference of a new renderer or adds one to a renderer already owned
  // elsewhere. cell_info_free gives it back.
  g_object_ref_sink(renderer);
  auto* info = new RukIconViewCellInfo();
  info->cell = renderer;
  info->expand = expand;
  info->pack_end = end;
  // Both pack functions append, so existing positions stay valid and no renumbering is needed. The
  // pack_end flag alone decides the pass in which place_cells handles the cell.
  info->position = gint(priv->cell_list.size());
  info->is_text = GTK_IS_CELL_RENDERER_TEXT(renderer);
  priv->cell_list.push_back(info);
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

static void cell_layout_pack_start(GtkCellLayout* layout, GtkCellRenderer* renderer, gboolean expand) {
  cell_layout_pack(layout, renderer, expand, false);
}

static void cell_layout_pack_end(GtkCellLayout* layout, GtkCellRenderer* renderer, gboolean expand) {
  cell_layout_pack(layout, renderer, expand, true);
}

static void cell_layout_clear(GtkCellLayout* layout) {
  RukIconView* icon_view = RUK_ICON_VIEW(layout);
  RukIconViewPrivate* priv = icon_view->priv;
  std::vector<RukIconViewCellInfo*> cells;
  // The list is emptied before the entries are freed, so a destroy function that calls back into
  // the view finds no half-freed cells.
  cells.swap(priv->cell_list);
  for (RukIconViewCellInfo* info : cells) cell_info_free(info);
  // The built-in cells were freed with the rest. The column settings stay, so the next
  // update_text_cell or update_pixbuf_cell creates a new renderer.
  priv->text_cell = -1;
  priv->pixbuf_cell = -1;
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

static void cell_layout_add_attribute(GtkCellLayout* layout,
                                      GtkCellRenderer* renderer,
                                      const gchar* attribute,
                                      gint column) {
  RukIconView* icon_view = RUK_ICON_VIEW(layout);
  RukIconViewCellInfo* info = ruk_icon_view_cell_info_for_renderer(icon_view, renderer);
  if (info == nullptr) return;
  // Goes to the front, so set_cell_data applies the newest mapping first. The name is copied,
  // since the caller's string may not outlive the call.
  info->attributes.insert(info->attributes.begin(), {g_strdup(attribute), column});
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

static void cell_layout_set_cell_data_func(GtkCellLayout* layout,
                                           GtkCellRenderer* renderer,
                                           GtkCellLayoutDataFunc func,
                                           gpointer func_data,
                                           GDestroyNotify destroy) {
  RukIconView* icon_view = RUK_ICON_VIEW(layout);
  RukIconViewCellInfo* info = ruk_icon_view_cell_info_for_renderer(icon_view, renderer);
  if (info == nullptr) return;
  if (info->destroy) {
    // The old data is released before the new function is stored. Clearing destroy first means
    // that a callback which comes back here cannot release the same data twice.
    GDestroyNotify old_destroy = info->destroy;
    gpointer old_data = info->func_data;
    info->destroy = nullptr;
    old_destroy(old_data);
  }
  info->func = func;
  info->func_data = func_data;
  info->destroy = destroy;
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

static void cell_layout_clear_attributes(GtkCellLayout* layout, GtkCellRenderer* renderer) {
  RukIconView* icon_view = RUK_ICON_VIEW(layout);
  RukIconViewCellInfo* info = ruk_icon_view_cell_info_for_renderer(icon_view, renderer);
  if (info == nullptr) return;
  // Just the column mappings go; a data function set on the cell stays in force.
  for (auto& a : info->attributes) g_free(a.name);
  info->attributes.clear();
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

static void cell_layout_reorder(GtkCellLayout* layout, GtkCellRenderer* renderer, gint position) {
  RukIconView* icon_view = RUK_ICON_VIEW(layout);
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewCellInfo* info = ruk_icon_view_cell_info_for_renderer(icon_view, renderer);
  if (info == nullptr) return;
  // The built-in cells are remembered by pointer, because their places in the list may shift when
  // another cell is moved past them.
  RukIconViewCellInfo* text = priv->text_cell >= 0 ? priv->cell_list[size_t(priv->text_cell)] : nullptr;
  RukIconViewCellInfo* pixbuf = priv->pixbuf_cell >= 0 ? priv->cell_list[size_t(priv->pixbuf_cell)] : nullptr;
  priv->cell_list.erase(priv->cell_list.begin() + info->position);
  // Clamped after the cell was taken out, so the upper limit is the end of the shortened list.
  // With three cells, moving the first to 5 leaves two, clamps to 2 and puts it last.
  position = std::clamp(position, 0, gint(priv->cell_list.size()));
  priv->cell_list.insert(priv->cell_list.begin() + position, info);
  renumber_cells(priv);
  // The positions were just renumbered, so the places can be read straight from the cells.
  if (text) priv->text_cell = text->position;
  if (pixbuf) priv->pixbuf_cell = pixbuf->position;
  // The number of cells is unchanged, so the items keep their arrays, but the entries now belong
  // to other cells until each item is measured again.
  ruk_icon_view_invalidate_sizes_and_layout(icon_view);
}

// The caller frees the list but not the renderers in it, which remain owned by the view.
// Prepending and then reversing avoids walking the list for each append.
static GList* cell_layout_get_cells(GtkCellLayout* layout) {
  GList* list = nullptr;
  for (RukIconViewCellInfo* info : RUK_ICON_VIEW(layout)->priv->cell_list) list = g_list_prepend(list, info->cell);
  return g_list_reverse(list);
}

static void ruk_icon_view_cell_layout_init(GtkCellLayoutIface* iface) {
  iface->pack_start = cell_layout_pack_start;
  iface->pack_end = cell_layout_pack_end;
  iface->clear = cell_layout_clear;
  iface->add_attribute = cell_layout_add_attribute;
  iface->set_cell_data_func = cell_layout_set_cell_data_func;
  iface->clear_attributes = cell_layout_clear_attributes;
  iface->reorder = cell_layout_reorder;
  iface->get_cells = cell_layout_get_cells;
}

// Emitters used by the other source files.
void ruk_icon_view_emit_selection_changed(RukIconView* icon_view) {
  g_signal_emit(icon_view, icon_view_signals[SELECTION_CHANGED], 0);
}

// Unlike ruk_icon_view_item_activated, this checks neither argument, so callers must pass a valid
// view and a path with at least one index.
void ruk_icon_view_emit_item_activated(RukIconView* icon_view, GtkTreePath* path) {
  g_signal_emit(icon_view, icon_view_signals[ITEM_ACTIVATED], 0, path);
}

// ruk_icon_view_parent_class is static to this source, so handlers defined elsewhere need this to
// chain up to the GtkContainer behaviour.
GtkWidgetClass* ruk_icon_view_parent_widget_class(void) {
  return GTK_WIDGET_CLASS(ruk_icon_view_parent_class);
}

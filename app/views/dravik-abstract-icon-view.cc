/*
 * Fits an icon view into the standard view's set of operations and adds sorting menus, type-ahead
 * search, mouse gestures and recentring after a zoom. Init creates the icon view as the single
 * child and connects the signals that drive the rest. Sorting runs both ways between the radio
 * actions and the model, with a flag in the private data that stops one from triggering the other
 * in a circle. Clicks and keys do not open files themselves: they choose an action name and
 * activate it through the UI manager. A middle press on empty space connects three temporary
 * handlers, which share the gesture fields until the button is released.
 */
#include "app/views/dravik-abstract-icon-view.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <cstdlib>
#include <string>

#include "app/core/dravik-gtk-extensions.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-standard-view-private.h"
#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-paint-context.h"

// Allocated with new in init and deleted in finalize, so the initialisers below give the state of
// a fresh view.
struct _DravikAbstractIconViewPrivate {
  // Id of the merged menus, 0 while none are merged.
  guint ui_merge_id = 0;

  // A middle-button gesture: where it started and where the pointer is.
  gint gesture_start_x = 0;
  // Start and current position are both in the icon view's content coordinates, as delivered by
  // its mouse events.
  gint gesture_start_y = 0;
  gint gesture_current_x = 0;
  gint gesture_current_y = 0;
  // The three handler ids are set and cleared together. A non-zero release id is what marks a
  // gesture as running.
  gulong gesture_expose_id = 0;
  gulong gesture_motion_id = 0;
  gulong gesture_release_id = 0;

  // Type-ahead: the last key and the glob made from it.
  std::string search_key;
  // Owned here and replaced whenever the key changes. "*" fits the empty initial key, so an empty
  // search matches without a pattern being built first.
  GPatternSpec* search_pattern = g_pattern_spec_new("*");
  // TRUE when the key holds a capital; names are then compared without case folding.
  gboolean search_case_sensitive = TRUE;

  // Set while the radio actions follow the model, so that they do not sort
  // the model again.
  gboolean syncing_sort = FALSE;
  // One member stands for its whole radio group: the current value can be read or set through any
  // of them.
  GtkRadioAction* sort_column_action = nullptr;
  GtkRadioAction* sort_order_action = nullptr;
};

// Abstract: it cannot be instantiated itself, just through a derived type.
G_DEFINE_ABSTRACT_TYPE(DravikAbstractIconView, dravik_abstract_icon_view, DRAVIK_TYPE_STANDARD_VIEW)

namespace {

// The same submenu is merged twice, into the menu bar and into the folder's context menu. The
// action names have to match the entry tables below, and a change to one copy usually belongs in
// the other too.
const gchar ui_description[] =
    "<ui>"
    "<menubar name=\"main-menu\">"
    "<menu action=\"view-menu\">"
    "<placeholder name=\"placeholder-view-items-actions\">"
    "<menu action=\"arrange-items-menu\">"
    "<menuitem action=\"sort-by-natural-order\"/>"
    "<menuitem action=\"sort-by-name\"/>"
    "<menuitem action=\"sort-by-size\"/>"
    "<menuitem action=\"sort-by-type\"/>"
    "<menuitem action=\"sort-by-mtime\"/>"
    "<separator/>"
    "<menuitem action=\"sort-ascending\"/>"
    "<menuitem action=\"sort-descending\"/>"
    "</menu>"
    "</placeholder>"
    "</menu>"
    "</menubar>"
    "<popup action=\"folder-context-menu\">"
    "<placeholder name=\"placeholder-view-items-actions\">"
    "<menu action=\"arrange-items-menu\">"
    "<menuitem action=\"sort-by-natural-order\"/>"
    "<menuitem action=\"sort-by-name\"/>"
    "<menuitem action=\"sort-by-size\"/>"
    "<menuitem action=\"sort-by-type\"/>"
    "<menuitem action=\"sort-by-mtime\"/>"
    "<separator/>"
    "<menuitem action=\"sort-ascending\"/>"
    "<menuitem action=\"sort-descending\"/>"
    "</menu>"
    "</placeholder>"
    "</popup>"
    "</ui>";

const GtkActionEntry menu_entries[] = {
    {"arrange-items-menu", nullptr, N_("Arran_ge Items"), nullptr, nullptr, nullptr},
};

// The last field is the radio value and at the same time the model's sort column id, so
// sort_action_changed can pass it on without a lookup table.
const GtkRadioActionEntry column_entries[] = {
    {"sort-by-natural-order", nullptr, N_("Natural _order"), nullptr,
     N_("Keep items sorted as they are listed on the file system"), DRAVIK_COLUMN_NONE},
    {"sort-by-name", nullptr, N_("Sort By _Name"), nullptr, N_("Keep items sorted by their name"), DRAVIK_COLUMN_NAME},
    {"sort-by-size", nullptr, N_("Sort By _Size"), nullptr, N_("Keep items sorted by their size"), DRAVIK_COLUMN_SIZE},
    {"sort-by-type", nullptr, N_("Sort By _Type"), nullptr, N_("Keep items sorted by their type"), DRAVIK_COLUMN_TYPE},
    {"sort-by-mtime", nullptr, N_("Sort By Modification _Date"), nullptr,
     N_("Keep items sorted by their modification date"), DRAVIK_COLUMN_DATE_MODIFIED},
};

// Here the radio value is the GtkSortType itself.
const GtkRadioActionEntry order_entries[] = {
    {"sort-ascending", nullptr, N_("_Ascending"), nullptr, N_("Sort items in ascending order"), GTK_SORT_ASCENDING},
    {"sort-descending", nullptr, N_("_Descending"), nullptr, N_("Sort items in descending order"),
     GTK_SORT_DESCENDING},
};

// Relies on the icon view being the bin's child, as init arranges; the cast checks the type but
// does not supply a missing child.
RukIconView* icon_view_of(gpointer view) { return RUK_ICON_VIEW(gtk_bin_get_child(GTK_BIN(view))); }

DravikAbstractIconViewPrivate* priv_of(gpointer view) { return DRAVIK_ABSTRACT_ICON_VIEW(view)->priv; }

// The standard view's operations on the icon view.

void connect_ui_manager(DravikStandardView* view, GtkUIManager* ui_manager) {
  kal::Error error;
  // Keeps the merge id, the one handle by which disconnect_ui_manager can take these menus out
  // again.
  priv_of(view)->ui_merge_id = gtk_ui_manager_add_ui_from_string(ui_manager, ui_description, -1, error.out());
  // Zero means the merge failed. g_error ends the program, because the description is built in and
  // a failure is a programming error.
  if (priv_of(view)->ui_merge_id == 0) g_error("Failed to merge DravikAbstractIconView menus: %s", error.message());
}

void disconnect_ui_manager(DravikStandardView* view, GtkUIManager* ui_manager) {
  gtk_ui_manager_remove_ui(ui_manager, priv_of(view)->ui_merge_id);
  priv_of(view)->ui_merge_id = 0;
}

// The list and the paths in it belong to the caller, who frees them as key_press does below.
GList* get_selected_items(DravikStandardView* view) { return ruk_icon_view_get_selected_items(icon_view_of(view)); }
void select_all(DravikStandardView* view) { ruk_icon_view_select_all(icon_view_of(view)); }
void unselect_all(DravikStandardView* view) { ruk_icon_view_unselect_all(icon_view_of(view)); }
void select_path(DravikStandardView* view, GtkTreePath* path) { ruk_icon_view_select_path(icon_view_of(view), path); }
void unselect_path(DravikStandardView* view, GtkTreePath* path) {
  ruk_icon_view_unselect_path(icon_view_of(view), path);
}
gboolean path_is_selected(DravikStandardView* view, GtkTreePath* path) {
  return ruk_icon_view_path_is_selected(icon_view_of(view), path);
}

// The name renderer is made editable just for this call, so that the cursor can start editing a
// name, and then gets its former mode back. Left editable, it would let names be edited at other
// times too.
void set_cursor(DravikStandardView* view, GtkTreePath* path, gboolean start_editing) {
  GtkCellRendererMode mode = ruk_cell_renderer_get_mode(view->name_renderer);
  ruk_cell_renderer_set_mode(view->name_renderer, GTK_CELL_RENDERER_MODE_EDITABLE);
  ruk_icon_view_set_cursor(icon_view_of(view), path, view->name_renderer, start_editing);
  ruk_cell_renderer_set_mode(view->name_renderer, mode);
}

void scroll_to_path(DravikStandardView* view, GtkTreePath* path, gboolean use_align, gfloat row_align,
                    gfloat col_align) {
  ruk_icon_view_scroll_to_path(icon_view_of(view), path, use_align, row_align, col_align);
}

GtkTreePath* get_path_at_pos(DravikStandardView* view, gint x, gint y) {
  // Positions at or beyond the top and left edges have no item. The zoom code relies on this when
  // its probes fall outside the view.
  if (x <= 0 || y <= 0) return nullptr;
  return ruk_icon_view_get_path_at_pos(icon_view_of(view), x, y);
}

gboolean get_visible_range(DravikStandardView* view, GtkTreePath** start, GtkTreePath** end) {
  return ruk_icon_view_get_visible_range(icon_view_of(view), start, end);
}

void highlight_path(DravikStandardView* view, GtkTreePath* path) {
  // Marks the item as a target to drop into, not as a position between items.
  ruk_icon_view_set_drag_dest_item(icon_view_of(view), path, RUK_ICON_VIEW_DROP_INTO);
}

// Sorting.

void sync_sort_actions(GtkTreeSortable* sortable, gpointer data) {
  // Model to menu: runs when the model's sort order changes, and once from init to set the first
  // state.
  DravikAbstractIconViewPrivate* priv = priv_of(data);
  gint column = DRAVIK_COLUMN_NAME;
  GtkSortType order = GTK_SORT_ASCENDING;
  // FALSE means the model is not sorted by an ordinary column; the menu then stays as it is.
  if (!gtk_tree_sortable_get_sort_column_id(sortable, &column, &order)) return;
  // The two actions change one after the other. If the model went from name ascending to size
  // descending, the first change would, without the flag, sort by size with the old ascending
  // order and undo what was just set.
  priv->syncing_sort = TRUE;
  ruk_gtk_radio_action_set_current_value(priv->sort_column_action, column);
  ruk_gtk_radio_action_set_current_value(priv->sort_order_action, order);
  priv->syncing_sort = FALSE;
}

// Menu to model. Both radio groups end here, and each time column and order are read together, so
// changing one keeps the other.
void sort_action_changed(GtkAction*, GtkRadioAction*, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikAbstractIconViewPrivate* priv = priv_of(view);
  if (priv->syncing_sort) return;
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(view->model),
                                       gtk_radio_action_get_current_value(priv->sort_column_action),
                                       GtkSortType(gtk_radio_action_get_current_value(priv->sort_order_action)));
}

// Opening items.

const gchar* open_action_name(DravikStandardView* view, DravikFile* file, guint state, gboolean primary) {
  // The window choice concerns directories alone; other files get the plain "open" action.
  if (!dravik_file_is_directory(file)) return "open";
  // Control reverses the preference: flip is TRUE when exactly one of the two is on.
  gboolean flip = dravik_preferences_get_boolean("always-new-window") != ((state & GDK_CONTROL_MASK) != 0);
  (void)view;
  // With the preference off and no Control, flip is FALSE: a primary activation gives the same
  // window and a middle click a new one. Turning on either the preference or Control swaps the two
  // results, and both together restore them.
  return flip != primary ? "open-in-same-window" : "open-in-new-window";
}

void activate_named(DravikStandardView* view, const gchar* name) {
  // The view may be without a UI manager, and an unknown name finds no action; in both cases
  // nothing happens.
  if (!view->ui_manager) return;
  if (GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(view->ui_manager, name))
    gtk_action_activate(action);
}

void open_path(DravikStandardView* view, GtkTreePath* path, guint state, gboolean primary) {
  GtkTreeIter iter;
  // A path that no longer leads to a row is ignored.
  if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, path)) return;
  kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(view->model, &iter));
  activate_named(view, open_action_name(view, file.get(), state, primary));
}

// Leaves the given item as the single selection, so that the action activated next works on that
// item. The freeze and thaw calls must stay paired.
void select_only(DravikStandardView* view, GtkTreePath* path) {
  _dravik_standard_view_freeze_selection(view);
  ruk_icon_view_unselect_all(icon_view_of(view));
  ruk_icon_view_select_path(icon_view_of(view), path);
  _dravik_standard_view_thaw_selection(view);
}

void item_activated(RukIconView* icon_view, GtkTreePath* path, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  select_only(view, path);
  GdkModifierType state = GdkModifierType(0);
  // The activation signal carries no modifier state, so Control is read from the pointer's window
  // at this moment.
  GdkWindow* window = gtk_widget_get_parent_window(GTK_WIDGET(icon_view));
  if (window) gdk_window_get_pointer(window, nullptr, nullptr, &state);
  open_path(view, path, state, TRUE);
}

gboolean key_press(RukIconView*, GdkEventKey* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // Masks out Caps Lock, Num Lock and the like, which would otherwise spoil the comparisons below.
  guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  // The Menu key and Shift+F10 both ask for the context menu. Button 0 says that no mouse button
  // opened it.
  if (event->keyval == GDK_Menu || ((modifiers & GDK_SHIFT_MASK) && event->keyval == GDK_F10)) {
    dravik_standard_view_context_menu(view, 0, event->time);
    return TRUE;
  }
  // Accepts Enter alone or with Control; with Shift or Alt the key is left to other handlers.
  if ((event->keyval == GDK_Return || event->keyval == GDK_KP_Enter) && (modifiers & ~GDK_CONTROL_MASK) == 0) {
    GList* items = ruk_icon_view_get_selected_items(icon_view_of(view));
    // Exactly one item: it may be a directory, so the window choice applies.
    if (items && !items->next) {
      GtkTreeIter iter;
      if (gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, static_cast<GtkTreePath*>(items->data))) {
        kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(view->model, &iter));
        // Control arrives as a non-primary activation with state 0 instead of in the state.
        // Passing it both ways would reverse the choice twice.
        activate_named(view, open_action_name(view, file.get(), 0, (modifiers & GDK_CONTROL_MASK) == 0));
      }
    } else if (items) {
      // Several items go to the "open" action as a whole, without a look at Control.
      activate_named(view, "open");
    }
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    // Enter counts as handled even when nothing is selected.
    return TRUE;
  }
  return FALSE;
}

// Gestures with the middle button on empty space.

gboolean gesture_expose(GtkWidget* widget, GdkEventExpose* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikAbstractIconViewPrivate* priv = priv_of(view);
  const gchar* path = _dravik_abstract_icon_view_gesture_action(priv->gesture_current_x - priv->gesture_start_x,
                                                               priv->gesture_current_y - priv->gesture_start_y);
  GtkAction* action = path && view->ui_manager ? gtk_ui_manager_get_action(view->ui_manager, path) : nullptr;
  // Without an action for the present direction there is nothing to draw, which is how the icon
  // vanishes when the pointer moves back.
  if (!action) return FALSE;
  gchar* stock_id = nullptr;
  g_object_get(action, "stock-id", &stock_id, nullptr);
  GdkPixbuf* icon = stock_id ? gtk_widget_render_icon(widget, stock_id, GTK_ICON_SIZE_DND, nullptr) : nullptr;
  g_free(stock_id);
  if (!icon) return FALSE;
  // An action that cannot run is still shown, but dimmed: the style renders an insensitive version
  // from the pixbuf, which then takes the place of the first one.
  if (!gtk_action_is_sensitive(action)) {
    GtkIconSource* source = gtk_icon_source_new();
    gtk_icon_source_set_pixbuf(source, icon);
    gtk_icon_source_set_size_wildcarded(source, TRUE);
    GdkPixbuf* dimmed = gtk_style_render_icon(ruk_widget_get_style(widget), source, gtk_widget_get_direction(widget),
                                              GTK_STATE_INSENSITIVE, GTK_ICON_SIZE_DND, widget, nullptr);
    gtk_icon_source_free(source);
    g_object_unref(icon);
    icon = dimmed;
  }
  // Half the icon's size is taken off to centre it: for a 32 pixel wide icon and a start at 100, x
  // is 84.
  gint x = priv->gesture_start_x - gdk_pixbuf_get_width(icon) / 2;
  gint y = priv->gesture_start_y - gdk_pixbuf_get_height(icon) / 2;
  RukPaintContext* context = ruk_paint_context_new(widget, nullptr, nullptr, event);
  ruk_paint_context_draw_pixbuf(context, icon, 0, 0, x, y, gdk_pixbuf_get_width(icon), gdk_pixbuf_get_height(icon));
  ruk_paint_context_free(context);
  g_object_unref(icon);
  return FALSE;
}

gboolean gesture_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  DravikAbstractIconViewPrivate* priv = priv_of(data);
  // The pointer has not left the start yet, or is back on it: redraw everything. Later moves
  // redraw just the icon's area.
  if (priv->gesture_current_x == priv->gesture_start_x && priv->gesture_current_y == priv->gesture_start_y) {
    gtk_widget_queue_draw(widget);
  } else {
    gint w = 0, h = 0;
    gtk_icon_size_lookup(GTK_ICON_SIZE_DND, &w, &h);
    gint x = 0, y = 0;
    // The start is in content coordinates but the redraw area is in widget coordinates; in a
    // scrolled view the two differ.
    ruk_icon_view_icon_to_widget_coords(RUK_ICON_VIEW(widget), priv->gesture_start_x, priv->gesture_start_y, &x, &y);
    gtk_widget_queue_draw_area(widget, x - w / 2, y - h / 2, w, h);
  }
  // Stored after the test above, which needs the previous position. The queued redraw runs later
  // and sees the new one.
  priv->gesture_current_x = gint(event->x);
  priv->gesture_current_y = gint(event->y);
  // Stops the event here, so that the icon view's own motion handling does not run during a
  // gesture.
  return TRUE;
}

gboolean gesture_release(GtkWidget* widget, GdkEventButton*, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikAbstractIconViewPrivate* priv = priv_of(view);
  // Decides by the last position that gesture_motion stored, so the release triggers the action
  // whose icon was last chosen.
  const gchar* path = _dravik_abstract_icon_view_gesture_action(priv->gesture_current_x - priv->gesture_start_x,
                                                               priv->gesture_current_y - priv->gesture_start_y);
  if (path && view->ui_manager)
    if (GtkAction* action = gtk_ui_manager_get_action(view->ui_manager, path)) gtk_action_activate(action);
  g_signal_handler_disconnect(widget, priv->gesture_expose_id);
  g_signal_handler_disconnect(widget, priv->gesture_motion_id);
  g_signal_handler_disconnect(widget, priv->gesture_release_id);
  // Clearing the release id lets gesture_start begin a new gesture.
  priv->gesture_expose_id = priv->gesture_motion_id = priv->gesture_release_id = 0;
  // Removes the icon from the screen, now that its expose handler is gone.
  gtk_widget_queue_draw(widget);
  return FALSE;
}

void gesture_start(DravikStandardView* view, GdkEventButton* event) {
  DravikAbstractIconViewPrivate* priv = priv_of(view);
  // A second press during a gesture is ignored; connecting again would overwrite the ids needed to
  // disconnect the first handlers.
  if (priv->gesture_release_id) return;
  GtkWidget* widget = GTK_WIDGET(icon_view_of(view));
  // Start and current position begin equal, so the distance is zero and a press without movement
  // triggers nothing.
  priv->gesture_start_x = priv->gesture_current_x = gint(event->x);
  priv->gesture_start_y = priv->gesture_current_y = gint(event->y);
  // Connected after the default handler, so that the icon is painted on top of the items.
  priv->gesture_expose_id = g_signal_connect_after(widget, "expose-event", G_CALLBACK(gesture_expose), view);
  priv->gesture_motion_id = g_signal_connect(widget, "motion-notify-event", G_CALLBACK(gesture_motion), view);
  priv->gesture_release_id = g_signal_connect(widget, "button-release-event", G_CALLBACK(gesture_release), view);
}

gboolean button_press(RukIconView* icon_view, GdkEventButton* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // Double and triple clicks also send events of other types; ignoring them keeps one press from
  // being handled twice.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  // Presses arrive on the icon view's content window, in content
  // coordinates.
  GtkTreePath* path = nullptr;
  ruk_icon_view_get_item_at_pos(icon_view, gint(event->x), gint(event->y), &path, nullptr);
  gboolean handled = FALSE;
  if (event->button == 3) {
    if (path) {
      // A right click on a selected item keeps the whole selection, so that the menu can apply to
      // all of it. On an unselected item the selection moves there, or grows by it when Control is
      // held.
      if (!ruk_icon_view_path_is_selected(icon_view, path)) {
        _dravik_standard_view_freeze_selection(view);
        if ((event->state & GDK_CONTROL_MASK) == 0) ruk_icon_view_unselect_all(icon_view);
        ruk_icon_view_select_path(icon_view, path);
        _dravik_standard_view_thaw_selection(view);
      }
      dravik_standard_view_queue_popup(view, event);
    } else if ((event->state & gtk_accelerator_get_default_mod_mask()) == 0) {
      ruk_icon_view_unselect_all(icon_view);
      dravik_standard_view_context_menu(view, event->button, event->time);
    }
    handled = TRUE;
  } else if (event->button == 2) {
    if (path) {
      select_only(view, path);
      // Not primary: without Control and with the preference off, a directory opens in a new
      // window.
      open_path(view, path, event->state, FALSE);
    } else {
      gesture_start(view, event);
    }
    handled = TRUE;
  }
  if (path) gtk_tree_path_free(path);
  // Presses of other buttons, the left one included, return FALSE and go on to the icon view,
  // which does its own selecting.
  return handled;
}

// Keeping the middle item in the middle when the zoom level changes.

gboolean recentre_idle(gpointer data) {
  auto* pair = static_cast<std::pair<RukIconView*, GtkTreePath*>*>(data);
  // Idle callbacks run without the GDK lock, so it is taken here around the GTK call.
  gdk_threads_enter();
  ruk_icon_view_scroll_to_path(pair->first, pair->second, TRUE, 0.5, 0.5);
  gdk_threads_leave();
  // FALSE removes the idle source, after which GLib calls recentre_free.
  return FALSE;
}

// Also runs if the source is removed before it fires, so the reference and the path are released
// either way.
void recentre_free(gpointer data) {
  auto* pair = static_cast<std::pair<RukIconView*, GtkTreePath*>*>(data);
  g_object_unref(pair->first);
  gtk_tree_path_free(pair->second);
  delete pair;
}

// The item to keep in view is looked up while the old layout still holds. Sizes are invalidated
// after that, and the scrolling waits for an idle moment.
void zoom_level_changed(GObject*, GParamSpec*, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  RukIconView* icon_view = icon_view_of(view);
  GtkAllocation allocation;
  ruk_widget_get_allocation(GTK_WIDGET(icon_view), &allocation);
  gint cx = allocation.width / 2;
  gint cy = allocation.height / 2;
  GtkTreePath* path = get_path_at_pos(view, cx, cy);
  // Searches outwards along the diagonals in steps of 10 up to 190 pixels. In a view of 400 by 300
  // the middle is (200, 150), and the first four probes are (190, 140), (210, 140), (210, 160) and
  // (190, 160).
  for (gint d = 10; !path && d < 200; d += 10) {
    const gint probes[4][2] = {{cx - d, cy - d}, {cx + d, cy - d}, {cx + d, cy + d}, {cx - d, cy + d}};
    // The break leaves the inner loop; the outer one then ends because path is set.
    for (const auto& p : probes)
      if ((path = get_path_at_pos(view, p[0], p[1])) != nullptr) break;
  }
  if (!path) {
    // Nothing near the middle: the middle of the visible range is nearest.
    GtkTreePath* start = nullptr;
    GtkTreePath* end = nullptr;
    if (ruk_icon_view_get_visible_range(icon_view, &start, &end)) {
      // With items 4 to 9 visible this gives item 6, as the division rounds down.
      gint middle = (gtk_tree_path_get_indices(start)[0] + gtk_tree_path_get_indices(end)[0]) / 2;
      path = gtk_tree_path_new_from_indices(middle, -1);
      gtk_tree_path_free(start);
      gtk_tree_path_free(end);
    }
  }
  ruk_icon_view_invalidate_sizes(icon_view);
  // No path means no visible items, so there is nothing to scroll to. Otherwise the idle source
  // takes over the path, and its reference keeps the icon view alive until then.
  if (path)
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, recentre_idle,
                    new std::pair<RukIconView*, GtkTreePath*>(RUK_ICON_VIEW(g_object_ref(icon_view)), path),
                    recentre_free);
}

void view_flags_changed(GObject*, GParamSpec*, gpointer data) { ruk_icon_view_invalidate_sizes(icon_view_of(data)); }

void model_changed(GObject* icon_view, GParamSpec*, gpointer) {
  // Repeated for every model that is set, so that type-ahead always searches the names.
  ruk_icon_view_set_search_column(RUK_ICON_VIEW(icon_view), DRAVIK_COLUMN_NAME);
}

// Keys normalised for matching, or empty when the text is not UTF-8.
std::string normalise(const gchar* text) {
  // NFKD takes composed characters apart, so that an accented letter typed as one character
  // matches the same letter stored as two.
  gchar* normal = text ? g_utf8_normalize(text, -1, G_NORMALIZE_NFKD) : nullptr;
  std::string result = normal ? normal : "";
  g_free(normal);
  return result;
}

}  // namespace

// Follows the convention of GTK's search functions: FALSE means that the row matches. Rows without
// text, or with text that is not UTF-8, count as different.
gboolean _dravik_abstract_icon_view_search_equal(GtkTreeModel* model, gint column, const gchar* key,
                                                 GtkTreeIter* iter, gpointer view) {
  DravikAbstractIconViewPrivate* priv = priv_of(view);
  GValue value = G_VALUE_INIT;
  gtk_tree_model_get_value(model, iter, column, &value);
  const gchar* text = G_VALUE_HOLDS_STRING(&value) ? g_value_get_string(&value) : nullptr;
  gboolean differs = TRUE;
  if (text) {
    // Called for row after row with the same key, so the pattern is rebuilt just when the key has
    // changed.
    if (priv->search_key != (key ? key : "")) {
      priv->search_key = key ? key : "";
      std::string normal = normalise(key);
      gchar* lower = g_utf8_strdown(normal.c_str(), -1);
      // Lower-casing changes a key that has a capital: "Re" is matched with case, "re" without, so
      // "re" also finds "README".
      priv->search_case_sensitive = normal != lower;
      g_free(lower);
      std::string pattern = normal;
      if (!priv->search_case_sensitive) {
        gchar* folded = g_utf8_casefold(normal.c_str(), -1);
        pattern = folded;
        g_free(folded);
      }
      // Makes it a prefix search: "re" becomes "re*". A * or ? typed in the key keeps its glob
      // meaning, so "*.c" finds names with ".c" anywhere in them.
      pattern += "*";
      g_pattern_spec_free(priv->search_pattern);
      priv->search_pattern = g_pattern_spec_new(pattern.c_str());
    }
    gchar* normal = g_utf8_validate(text, -1, nullptr) ? g_utf8_normalize(text, -1, G_NORMALIZE_NFKD) : nullptr;
    if (normal) {
      // The name has to go through the same normalising and folding as the key, or equal texts
      // would not match.
      gchar* subject = priv->search_case_sensitive ? g_strdup(normal) : g_utf8_casefold(normal, -1);
      differs = !g_pattern_match_string(priv->search_pattern, subject);
      g_free(subject);
      g_free(normal);
    }
  }
  g_value_unset(&value);
  return differs;
}

// A gesture must go more than 40 pixels along one axis and at most 39 along the other. So (0, -41)
// opens the parent and (60, 10) goes forward, while (40, 0) and (50, 50) give null. Screen y grows
// downwards, hence the negated dy for up.
const gchar* _dravik_abstract_icon_view_gesture_action(gint dx, gint dy) {
  if (-dy > 40 && std::abs(dx) <= 39) return "/main-menu/go-menu/open-parent-in-same-window";
  if (-dx > 40 && std::abs(dy) <= 39) return "/main-menu/go-menu/back";
  if (dx > 40 && std::abs(dy) <= 39) return "/main-menu/go-menu/forward";
  if (dy > 40 && std::abs(dx) <= 39) return "/main-menu/view-menu/reload";
  return nullptr;
}

static void dravik_abstract_icon_view_style_set(GtkWidget* widget, GtkStyle* previous) {
  // The parent class may have no handler, so it is checked before chaining up.
  if (GTK_WIDGET_CLASS(dravik_abstract_icon_view_parent_class)->style_set)
    GTK_WIDGET_CLASS(dravik_abstract_icon_view_parent_class)->style_set(widget, previous);
  // The style can be set while there is no child; icon_view_of must not be used then.
  if (!gtk_bin_get_child(GTK_BIN(widget))) return;
  gint column_spacing = 6;
  gint row_spacing = 6;
  gtk_widget_style_get(widget, "column-spacing", &column_spacing, "row-spacing", &row_spacing, nullptr);
  ruk_icon_view_set_column_spacing(icon_view_of(widget), column_spacing);
  ruk_icon_view_set_row_spacing(icon_view_of(widget), row_spacing);
}

// GObject runs the parent type's init first, which is why the renderers, the action group and the
// model can be used here.
static void dravik_abstract_icon_view_init(DravikAbstractIconView* self) {
  self->priv = new DravikAbstractIconViewPrivate();
  auto* view = DRAVIK_STANDARD_VIEW(self);
  g_signal_connect(self, "notify::zoom-level", G_CALLBACK(zoom_level_changed), self);
  // Connected after the default handling, unlike the zoom handler above.
  g_signal_connect_after(self, "notify::view-flags", G_CALLBACK(view_flags_changed), self);

  GtkWidget* icon_view = ruk_icon_view_new();
  g_signal_connect(icon_view, "item-activated", G_CALLBACK(item_activated), self);
  g_signal_connect(icon_view, "button-press-event", G_CALLBACK(button_press), self);
  g_signal_connect(icon_view, "key-press-event", G_CALLBACK(key_press), self);
  // Swapped, so that the view itself arrives as the first argument.
  g_signal_connect_swapped(icon_view, "selection-changed", G_CALLBACK(dravik_standard_view_selection_changed), self);
  g_signal_connect(icon_view, "notify::model", G_CALLBACK(model_changed), self);
  gtk_container_add(GTK_CONTAINER(self), icon_view);
  gtk_widget_show(icon_view);
  ruk_icon_view_set_enable_search(RUK_ICON_VIEW(icon_view), TRUE);
  // The view is passed as user data because the search function keeps its compiled key there.
  ruk_icon_view_set_search_equal_func(RUK_ICON_VIEW(icon_view), _dravik_abstract_icon_view_search_equal, self,
                                      nullptr);
  ruk_icon_view_set_selection_mode(RUK_ICON_VIEW(icon_view), GTK_SELECTION_MULTIPLE);

  GtkCellLayout* layout = GTK_CELL_LAYOUT(icon_view);
  GtkCellRenderer* renderers[] = {view->icon_renderer, view->name_renderer, view->meta_renderer};
  for (GtkCellRenderer* renderer : renderers) g_object_set(renderer, "follow-state", TRUE, nullptr);
  gtk_cell_layout_pack_start(layout, view->icon_renderer, FALSE);
  gtk_cell_layout_pack_start(layout, view->name_renderer, TRUE);
  gtk_cell_layout_pack_end(layout, view->meta_renderer, TRUE);
  // Each renderer gets the whole file from the model and takes what it shows from that.
  for (GtkCellRenderer* renderer : renderers)
    gtk_cell_layout_add_attribute(layout, renderer, "file", DRAVIK_COLUMN_FILE);
  ruk_icon_view_invalidate_sizes(RUK_ICON_VIEW(icon_view));

  gtk_action_group_add_actions(view->action_group, menu_entries, G_N_ELEMENTS(menu_entries), self);
  // Name is just the starting value here; sync_sort_actions replaces it at the end of init with
  // what the model reports.
  gtk_action_group_add_radio_actions(view->action_group, column_entries, G_N_ELEMENTS(column_entries),
                                     DRAVIK_COLUMN_NAME, G_CALLBACK(sort_action_changed), self);
  gtk_action_group_add_radio_actions(view->action_group, order_entries, G_N_ELEMENTS(order_entries),
                                     GTK_SORT_ASCENDING, G_CALLBACK(sort_action_changed), self);
  // Both must be set before the sync below, which writes through them.
  self->priv->sort_column_action =
      GTK_RADIO_ACTION(gtk_action_group_get_action(view->action_group, "sort-by-name"));
  self->priv->sort_order_action =
      GTK_RADIO_ACTION(gtk_action_group_get_action(view->action_group, "sort-ascending"));
  g_signal_connect(view->model, "sort-column-changed", G_CALLBACK(sync_sort_actions), self);
  sync_sort_actions(GTK_TREE_SORTABLE(view->model), self);
}

static void dravik_abstract_icon_view_finalize(GObject* object) {
  DravikAbstractIconViewPrivate* priv = DRAVIK_ABSTRACT_ICON_VIEW(object)->priv;
  // The pattern is a plain C object that delete would not release, so it goes first.
  g_pattern_spec_free(priv->search_pattern);
  delete priv;
  G_OBJECT_CLASS(dravik_abstract_icon_view_parent_class)->finalize(object);
}

static void dravik_abstract_icon_view_class_init(DravikAbstractIconViewClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_abstract_icon_view_finalize;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->style_set = dravik_abstract_icon_view_style_set;
  // Read-only for code: themes set the spacing, and style_set passes it to the icon view. The
  // default of 6 matches the fallback there.
  gtk_widget_class_install_style_property(
      widget_class, g_param_spec_int("column-spacing", "column-spacing", "column-spacing", 0, G_MAXINT, 6,
                                     GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  gtk_widget_class_install_style_property(
      widget_class, g_param_spec_int("row-spacing", "row-spacing", "row-spacing", 0, G_MAXINT, 6,
                                     GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

  // Fills in the operations through which the standard view works, so that it needs no knowledge
  // of the icon view. Derived types inherit them and may replace single ones.
  DravikStandardViewClass* view_class = DRAVIK_STANDARD_VIEW_CLASS(klass);
  view_class->connect_ui_manager = connect_ui_manager;
  view_class->disconnect_ui_manager = disconnect_ui_manager;
  view_class->get_selected_items = get_selected_items;
  view_class->select_all = select_all;
  view_class->unselect_all = unselect_all;
  view_class->select_path = select_path;
  view_class->unselect_path = unselect_path;
  view_class->path_is_selected = path_is_selected;
  view_class->set_cursor = set_cursor;
  view_class->scroll_to_path = scroll_to_path;
  view_class->get_path_at_pos = get_path_at_pos;
  view_class->get_visible_range = get_visible_range;
  view_class->highlight_path = highlight_path;
}

// RukIconView: painting, the selection and its modes, and the rubber band.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"

namespace {

// Paints the icon view and tracks which items are selected, either by direct calls or by dragging
// a rubber band. Exposes and band updates narrow the items to visit with item_range, then test
// each one. Selection changes go through set_item_selected, queue a redraw of the item and end in
// one selection-changed emission, left to the caller by the helpers that return a dirty flag. A
// band starts with a snapshot of the selection, and each pointer move or scroll tick recomputes
// the items near it from that snapshot until the band is stopped.
bool rows_mode(RukIconViewPrivate* priv) {
  return priv->layout_mode == RUK_ICON_VIEW_LAYOUT_ROWS;
}

// The item range worth visiting for an area spanning [lo, hi] along the
// scroll axis: the lines of the last layout that overlap it, or everything.
void item_range(RukIconView* icon_view, gint lo, gint hi, size_t* begin, size_t* end) {
  RukIconViewPrivate* priv = icon_view->priv;
  size_t lf, ll;
  if (ruk_icon_view_lines_in_range(icon_view, lo, hi, &lf, &ll)) {
    if (lf >= ll) {
      *begin = *end = 0;
    } else {
      *begin = size_t(priv->lines[lf].first);
      *end = size_t(priv->lines[ll - 1].first + priv->lines[ll - 1].count);
    }
    return;
  }
  *begin = 0;
  *end = priv->items.size();
}

// The corners are stored as press point and current point, in any order, and both pixels belong to
// the band, hence the + 1. From x1 50 to x2 10 the result is x 10, width 41; a fresh band is 1 by
// 1.
GdkRectangle rubberband_rect(RukIconViewPrivate* priv) {
  GdkRectangle r;
  r.x = std::min(priv->rubberband_x1, priv->rubberband_x2);
  r.y = std::min(priv->rubberband_y1, priv->rubberband_y2);
  r.width = std::abs(priv->rubberband_x2 - priv->rubberband_x1) + 1;
  r.height = std::abs(priv->rubberband_y2 - priv->rubberband_y1) + 1;
  return r;
}

// The edge positions give a two-pixel strip straddling the item's border. For x 100 and w 50, LEFT
// covers pixels 99 and 100, RIGHT covers 149 and 150.
GdkRectangle drop_indicator_rect(RukIconViewDropPosition pos, const RukIconViewItem* item) {
  gint x = item->x, y = item->y, w = item->width, h = item->height;
  switch (pos) {
    case RUK_ICON_VIEW_DROP_INTO:
      return {x, y, w, h};
    case RUK_ICON_VIEW_DROP_LEFT:
      return {x - 1, y, 2, h};
    case RUK_ICON_VIEW_DROP_RIGHT:
      return {x + w - 1, y, 2, h};
    case RUK_ICON_VIEW_DROP_ABOVE:
      return {x, y - 1, w, 2};
    case RUK_ICON_VIEW_DROP_BELOW:
      return {x, y + h - 1, w, 2};
    case RUK_ICON_VIEW_NO_DROP:
    default:
      return {0, 0, 0, 0};
  }
}

// A band over a large folder reaches far beyond what the 16-bit
// coordinates of the X protocol can carry; only the exposed part is drawn.
void fill_clipped(RukPaintContext* context, GdkRectangle rect, const GdkRectangle& clip) {
  GdkRectangle part;
  if (gdk_rectangle_intersect(&rect, &clip, &part))
    ruk_paint_context_draw_rectangle(context, TRUE, part.x, part.y, part.width, part.height);
}

}  // namespace

// ---- painting ---------------------------------------------------------------

gboolean ruk_icon_view_expose_event(GtkWidget* widget, GdkEventExpose* event) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  if (event->window != priv->bin_window) return FALSE;

  // While a layout is pending, or a scroll still has to be carried out, nothing is drawn and the
  // parent handler is not reached. A waiting scroll_to_path is started from here.
  if (priv->layout_timer) return FALSE;
  if (priv->scroll_to_path != nullptr) {
    ruk_icon_view_start_deferred_scroll(icon_view);
    return FALSE;
  }
  if (priv->deferred_scroll) return FALSE;

  RukPaintContext* context = ruk_paint_context_new(widget, nullptr, nullptr, event);
  GdkRectangle area;
  ruk_paint_context_get_clip_box(context, &area);

  gint dest_index = ruk_icon_view_drag_dest_index(icon_view);
  RukIconViewDropPosition dest_pos = priv->dest_pos;

  // The fill is an opaque colour, already blended when the band started, so it has to go under the
  // items; drawn after them it would hide them.
  if (priv->doing_rubberband && priv->rubberband_fill) {
    GdkRectangle r = rubberband_rect(priv);
    ruk_paint_context_set_fg_color(context, priv->rubberband_fill);
    fill_clipped(context, r, area);
  }

  bool rows = rows_mode(priv);
  size_t begin, end;
  // Only the scroll axis narrows the range: y when the layout is in rows, x otherwise. The loop
  // below still tests each item, since a line can reach outside the exposed area.
  gint lo = rows ? area.y : area.x;
  gint hi = rows ? area.y + area.height : area.x + area.width;
  item_range(icon_view, lo, hi, &begin, &end);
  RukIconViewItem* drop_item = nullptr;
  for (size_t i = begin; i < end; i++) {
    RukIconViewItem* item = priv->items[i];
    if (rows) {
      // Stopping here relies on items being ordered along the scroll axis: once one starts past
      // the area, the later ones do too. An item that ends before the area is merely skipped, as
      // later ones may reach it.
      if (item->y > area.y + area.height) break;
      if (item->y + item->height < area.y) continue;
    } else {
      if (item->x > area.x + area.width) break;
      if (item->x + item->width < area.x) continue;
    }
    GdkRectangle rect = {item->x, item->y, item->width, item->height};
    if (!ruk_paint_context_intersects(context, &rect)) continue;
    ruk_icon_view_paint_item(icon_view, item, context, item->x, item->y);
    // The drop target is remembered only if it was painted in this pass. Its indicator is drawn
    // after the loop so that neighbouring items do not cover the strip that juts out of the item.
    if (drop_item == nullptr && gint(i) == dest_index) drop_item = item;
  }

  if (drop_item != nullptr) {
    GdkRectangle r = drop_indicator_rect(dest_pos, drop_item);
    gtk_paint_focus(ruk_widget_get_style(widget), ruk_paint_context_get_drawable(context),
                    ruk_widget_get_state(widget), nullptr, widget, "iconview-drop-indicator", r.x, r.y, r.width,
                    r.height);
  }

  if (priv->doing_rubberband) {
    GdkColor* color = nullptr;
    gtk_widget_style_get(widget, "selection-box-color", &color, NULL);
    // The style property hands back a colour the caller owns, or null if the theme sets none.
    // Copying the fallback lets both cases end in the same gdk_color_free.
    if (color == nullptr) color = gdk_color_copy(&ruk_widget_get_style(widget)->base[GTK_STATE_SELECTED]);
    ruk_paint_context_set_fg_color(context, color);
    gdk_color_free(color);
    // The outline of (x, y, width - 1, height - 1), drawn as four one-pixel
    // bars so that each can be clipped like the fill.
    GdkRectangle r = rubberband_rect(priv);
    fill_clipped(context, {r.x, r.y, r.width, 1}, area);
    fill_clipped(context, {r.x, r.y + r.height - 1, r.width, 1}, area);
    fill_clipped(context, {r.x, r.y, 1, r.height}, area);
    fill_clipped(context, {r.x + r.width - 1, r.y, 1, r.height}, area);
  }

  ruk_paint_context_free(context);
  ruk_icon_view_parent_widget_class()->expose_event(widget, event);
  return FALSE;
}

// Draws an item with its top left corner at (x, y), which need not be where the layout put it.
// Exposes pass the item's own position, so there the shift is zero.
void ruk_icon_view_paint_item(RukIconView* icon_view,
                              RukIconViewItem* item,
                              RukPaintContext* context,
                              gint x,
                              gint y) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  if (priv->model.get() == nullptr) return;
  // The cell renderers belong to the view and are shared by its items, so they must be loaded with
  // this item's row before visibility is asked or anything is rendered.
  ruk_icon_view_set_cell_data(icon_view, item);

  // Cell areas come in layout coordinates. An item laid out at (200, 100) and painted at (5, 5)
  // gets dx -195 and dy -95, added to each cell area.
  gint dx = x - item->x, dy = y - item->y;
  guint flags = 0;
  if (item->selected) {
    GtkStyle* style = ruk_widget_get_style(widget);
    // Selected items use the ACTIVE colour when the view lacks focus, so the selection stays
    // visible but looks different.
    GtkStateType state = ruk_widget_has_focus(widget) ? GTK_STATE_SELECTED : GTK_STATE_ACTIVE;
    ruk_paint_context_set_fg_color(context, &style->base[state]);
    for (RukIconViewCellInfo* info : priv->cell_list) {
      if (!info->is_text || !ruk_cell_renderer_get_visible(info->cell)) continue;
      GdkRectangle area;
      ruk_icon_view_get_cell_area(icon_view, item, info, &area);
      // The highlight sits behind visible text cells only, five pixels in from each side: a 100 by
      // 30 cell gets a 90 by 20 box. It is drawn before the cells so that the text lands on top.
      ruk_paint_context_draw_rectangle(context, TRUE, area.x + dx + 5, area.y + dy + 5, area.width - 10,
                                       area.height - 10);
    }
    flags = GTK_CELL_RENDERER_SELECTED;
  }
  if (item == priv->prelit_item) flags |= GTK_CELL_RENDERER_PRELIT;
  if (priv->draw_focus && item == priv->cursor_item) flags |= GTK_CELL_RENDERER_FOCUSED;

  for (RukIconViewCellInfo* info : priv->cell_list) {
    if (!ruk_cell_renderer_get_visible(info->cell)) continue;
    GdkRectangle area;
    ruk_icon_view_get_cell_area(icon_view, item, info, &area);
    area.x += dx;
    area.y += dy;
    ruk_paint_context_render_cell(info->cell, context, widget, &area, GtkCellRendererState(flags));
  }
}

void ruk_icon_view_queue_draw_item(RukIconView* icon_view, RukIconViewItem* item) {
  RukIconViewPrivate* priv = icon_view->priv;
  // A negative width marks an item without a usable size, so there is no rectangle to invalidate.
  // Without a bin window there is nothing to redraw.
  if (priv->bin_window == nullptr || item->width < 0) return;
  // Invalidating off-screen items is wasted work when a whole selection of
  // a huge folder changes; only what the item window shows can need it.
  // The test is done before anything is asked of the style.
  gint bx, by;
  gdk_window_get_position(priv->bin_window, &bx, &by);
  GtkAllocation alloc;
  ruk_widget_get_allocation(GTK_WIDGET(icon_view), &alloc);
  const gint slack = 32;
  // The bin window moves to negative positions as the view scrolls, so the shown part starts at
  // (-bx, -by). With by -500 and height 300 it spans 500 to 800: an item at y 820 is within the
  // slack (788), one at 850 is not (818).
  if (item->x + item->width + slack < -bx || item->x - slack > -bx + alloc.width ||
      item->y + item->height + slack < -by || item->y - slack > -by + alloc.height)
    return;
  gint fw = ruk_icon_view_focus_width(icon_view);
  // The rectangle grows by the focus width on each side, because the focus line can be drawn
  // outside the item's box.
  GdkRectangle rect = {item->x - fw, item->y - fw, item->width + 2 * fw, item->height + 2 * fw};
  gdk_window_invalidate_rect(priv->bin_window, &rect, TRUE);
}

// ---- selection ------------------------------------------------------------------

void ruk_icon_view_select_item(RukIconView* icon_view, RukIconViewItem* item) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (item->selected || priv->selection_mode == GTK_SELECTION_NONE) return;
  // Modes other than MULTIPLE hold one item at most, so the old one is cleared first. The internal
  // variant is used because it also works in BROWSE mode and emits nothing, leaving a single
  // signal for the whole change.
  if (priv->selection_mode != GTK_SELECTION_MULTIPLE) ruk_icon_view_unselect_all_internal(icon_view);
  ruk_icon_view_set_item_selected(icon_view, item, true);
  ruk_icon_view_queue_draw_item(icon_view, item);
  ruk_icon_view_emit_selection_changed(icon_view);
}

void ruk_icon_view_unselect_item(RukIconView* icon_view, RukIconViewItem* item) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (!item->selected) return;
  // In BROWSE mode the selected item can't be unselected this way; it is only replaced by
  // selecting another.
  if (priv->selection_mode != GTK_SELECTION_SINGLE && priv->selection_mode != GTK_SELECTION_MULTIPLE) return;
  ruk_icon_view_set_item_selected(icon_view, item, false);
  ruk_icon_view_emit_selection_changed(icon_view);
  ruk_icon_view_queue_draw_item(icon_view, item);
}

// Clears the selection without emitting the signal; TRUE tells the caller that something changed
// and a signal is due. Unlike the public unselect_all it does not refuse BROWSE mode.
gboolean ruk_icon_view_unselect_all_internal(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->selection_mode == GTK_SELECTION_NONE) return FALSE;
  if (priv->n_selected == 0) return FALSE;
  gboolean dirty = FALSE;
  // The loop ends as soon as the count of selected items reaches zero, which spares a walk through
  // the rest of a large folder. This depends on set_item_selected keeping n_selected exact.
  for (size_t i = 0; i < priv->items.size() && priv->n_selected > 0; i++) {
    RukIconViewItem* item = priv->items[i];
    if (!item->selected) continue;
    ruk_icon_view_set_item_selected(icon_view, item, false);
    ruk_icon_view_queue_draw_item(icon_view, item);
    dirty = TRUE;
  }
  return dirty;
}

// Selects the items between the two, both included and in either order, and leaves the signal to
// the caller. Indexes 7 and 3 select 3 to 7. Items outside the range keep their state.
gboolean ruk_icon_view_select_all_between(RukIconView* icon_view, RukIconViewItem* anchor, RukIconViewItem* cursor) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (anchor == nullptr && cursor == nullptr) return FALSE;
  // A missing end counts as G_MAXINT, so the range runs from the other item to the last one; the
  // loop's size test stops it there.
  gint a = anchor ? ruk_icon_view_item_index(icon_view, anchor) : G_MAXINT;
  gint b = cursor ? ruk_icon_view_item_index(icon_view, cursor) : G_MAXINT;
  size_t first = size_t(std::min(a, b));
  size_t last = size_t(std::max(a, b));
  gboolean dirty = FALSE;
  for (size_t i = first; i < priv->items.size() && i <= last; i++) {
    RukIconViewItem* item = priv->items[i];
    if (!item->selected) {
      ruk_icon_view_set_item_selected(icon_view, item, true);
      dirty = TRUE;
    }
    ruk_icon_view_queue_draw_item(icon_view, item);
  }
  return dirty;
}

void ruk_icon_view_select_path(RukIconView* icon_view, GtkTreePath* path) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(icon_view->priv->model.get() != NULL);
  kal_return_if_fail(gtk_tree_path_get_depth (path) > 0);
  // A path without an item is ignored. The selection mode is applied by select_item, so in NONE
  // mode this does nothing.
  if (RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path)) ruk_icon_view_select_item(icon_view, item);
}

void ruk_icon_view_unselect_path(RukIconView* icon_view, GtkTreePath* path) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(icon_view->priv->model.get() != NULL);
  kal_return_if_fail(gtk_tree_path_get_depth (path) > 0);
  if (RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path))
    ruk_icon_view_unselect_item(icon_view, item);
}

gboolean ruk_icon_view_path_is_selected(RukIconView* icon_view, GtkTreePath* path) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  kal_return_val_if_fail(icon_view->priv->model.get() != NULL, FALSE);
  kal_return_val_if_fail(gtk_tree_path_get_depth (path) > 0, FALSE);
  RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path);
  return item != nullptr && item->selected;
}

// Returns new paths in a new list, both for the caller to free; null means that nothing is
// selected.
GList* ruk_icon_view_get_selected_items(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), nullptr);
  RukIconViewPrivate* priv = icon_view->priv;
  GList* list = nullptr;
  // Walking backwards and prepending gives ascending order without searching for the list's tail
  // each time: 9, 5 and 2 are prepended in turn and come out as 2, 5, 9.
  for (size_t i = priv->items.size(); i-- > 0;)
    if (priv->items[i]->selected) list = g_list_prepend(list, gtk_tree_path_new_from_indices(gint(i), -1));
  return list;
}

void ruk_icon_view_selected_foreach(RukIconView* icon_view, RukIconViewForeachFunc func, gpointer data) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  for (size_t i = 0; i < priv->items.size(); i++) {
    if (!priv->items[i]->selected) continue;
    // The path lives only for the duration of the callback, which must copy it to keep it.
    GtkTreePath* path = gtk_tree_path_new_from_indices(gint(i), -1);
    func(icon_view, path, data);
    gtk_tree_path_free(path);
  }
}

void ruk_icon_view_select_all(RukIconView* icon_view) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  // Only MULTIPLE mode can hold more than one item; in the others the call has no effect.
  if (priv->selection_mode != GTK_SELECTION_MULTIPLE) return;
  bool dirty = false;
  for (size_t i = 0; i < priv->items.size(); i++) {
    RukIconViewItem* item = priv->items[i];
    if (item->selected) continue;
    ruk_icon_view_set_item_selected(icon_view, item, true);
    ruk_icon_view_queue_draw_item(icon_view, item);
    dirty = true;
  }
  // One signal covers the whole change, and none is sent if everything was already selected.
  if (dirty) ruk_icon_view_emit_selection_changed(icon_view);
}

void ruk_icon_view_unselect_all(RukIconView* icon_view) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  // BROWSE mode keeps its item selected, so a request to clear it is refused.
  if (icon_view->priv->selection_mode == GTK_SELECTION_BROWSE) return;
  if (ruk_icon_view_unselect_all_internal(icon_view)) ruk_icon_view_emit_selection_changed(icon_view);
}

GtkSelectionMode ruk_icon_view_get_selection_mode(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), GTK_SELECTION_SINGLE);
  return icon_view->priv->selection_mode;
}

void ruk_icon_view_set_selection_mode(RukIconView* icon_view, GtkSelectionMode mode) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (mode == priv->selection_mode) return;
  // Leaving MULTIPLE clears the selection, since several items could otherwise survive into a mode
  // meant for one. This must precede the assignment: with NONE already stored, the internal clear
  // would return at once.
  if (mode == GTK_SELECTION_NONE || priv->selection_mode == GTK_SELECTION_MULTIPLE)
    ruk_icon_view_unselect_all(icon_view);
  priv->selection_mode = mode;
  g_object_notify(G_OBJECT(icon_view), "selection-mode");
}

// ---- rubber band ------------------------------------------------------------------

void ruk_icon_view_start_rubberbanding(RukIconView* icon_view, gint x, gint y) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  // Ending a running band first keeps the grab and the blocked handlers balanced: each start is
  // matched by exactly one stop.
  ruk_icon_view_stop_rubberbanding(icon_view);

  for (size_t i = 0; i < priv->items.size(); i++) {
    RukIconViewItem* item = priv->items[i];
    // Band updates toggle items against this snapshot, not against their current state, so an item
    // the band leaves again gets its earlier state back.
    item->selected_before_rubberbanding = item->selected;
  }
  priv->rubberband_x1 = priv->rubberband_x2 = x;
  priv->rubberband_y1 = priv->rubberband_y2 = y;
  priv->doing_rubberband = true;

  GtkStyle* style = ruk_widget_get_style(widget);
  GdkColor* color = nullptr;
  guchar alpha = 64;
  gtk_widget_style_get(widget, "selection-box-color", &color, "selection-box-alpha", &alpha, NULL);
  if (color == nullptr) color = gdk_color_copy(&style->base[GTK_STATE_SELECTED]);
  const GdkColor& normal = style->base[GTK_STATE_NORMAL];
  // Mixes the box colour into the normal background by its alpha. At 64 the weight is about 0.25,
  // so a black box channel over a white one (65535) gives about 49087.
  double a = alpha / 255.0;
  color->red = guint16(color->red * a + normal.red * (1.0 - a));
  color->green = guint16(color->green * a + normal.green * (1.0 - a));
  color->blue = guint16(color->blue * a + normal.blue * (1.0 - a));
  if (priv->rubberband_fill) gdk_color_free(priv->rubberband_fill);
  priv->rubberband_fill = color;

  // The grab keeps pointer events coming to this widget during the drag; stop_rubberbanding
  // releases it.
  gtk_grab_add(widget);

  // The toolkit's drag source would start a drag from this press.
  gpointer site = g_object_get_data(G_OBJECT(widget), "gtk-site-data");
  if (site) {
    // Blocks the handlers whose data is the drag site. The pointer is kept so that
    // stop_rubberbanding unblocks exactly these.
    g_signal_handlers_block_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, site);
    priv->blocked_site = site;
  }
}

void ruk_icon_view_stop_rubberbanding(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  // Makes the call harmless when no band is active; otherwise a grab that was not taken would be
  // removed.
  if (!priv->doing_rubberband) return;
  priv->doing_rubberband = false;
  gtk_grab_remove(widget);
  // The whole widget is redrawn because the band's fill and outline must vanish wherever they
  // were.
  gtk_widget_queue_draw(widget);
  if (priv->rubberband_fill) {
    gdk_color_free(priv->rubberband_fill);
    priv->rubberband_fill = nullptr;
  }
  if (priv->blocked_site) {
    g_signal_handlers_unblock_matched(widget, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, priv->blocked_site);
    priv->blocked_site = nullptr;
  }
}

// The positions of the visible cells; the band tests their boxes only.
static std::vector<gint> visible_cells(RukIconView* icon_view) {
  std::vector<gint> cells;
  for (RukIconViewCellInfo* info : icon_view->priv->cell_list)
    if (ruk_cell_renderer_get_visible(info->cell)) cells.push_back(info->position);
  return cells;
}

static bool item_hit_by_band(const RukIconViewItem* item, const std::vector<gint>& cells, const GdkRectangle& band) {
  for (gint p : cells) {
    // The item has no box for this cell position, so reading box[p] would run past its cells.
    if (p >= item->n_cells) continue;
    const GdkRectangle& box = item->box[p];
    // A strictly positive overlap in both directions.
    if (box.x < band.x + band.width && band.x < box.x + box.width && box.y < band.y + band.height &&
        band.y < box.y + box.height)
      return true;
  }
  return false;
}

void ruk_icon_view_update_rubberband(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->bin_window == nullptr) return;
  gint x, y;
  // The pointer is read in bin window coordinates, which scroll with the content. That is why the
  // scroll timer can call this with the mouse at rest and still extend the band.
  gdk_window_get_pointer(priv->bin_window, &x, &y, nullptr);
  x = std::max(x, 0);
  y = std::max(y, 0);

  // Must be taken before x2 and y2 are overwritten below, as it describes the band now on screen.
  GdkRectangle old_area = rubberband_rect(priv);
  GdkRectangle new_area;
  new_area.x = std::min(priv->rubberband_x1, x);
  new_area.y = std::min(priv->rubberband_y1, y);
  new_area.width = std::abs(x - priv->rubberband_x1) + 1;
  new_area.height = std::abs(y - priv->rubberband_y1) + 1;

  GdkRegion* invalid = gdk_region_rectangle(&old_area);
  gdk_region_union_with_rect(invalid, &new_area);
  GdkRectangle common;
  gdk_rectangle_intersect(&old_area, &new_area, &common);
  // Old and new band share the press point, so they overlap. The inside of the overlap looks the
  // same before and after and is left out, but its one-pixel rim stays invalid because outlines
  // move there. Overlap (10, 10, 41, 41) excludes (11, 11, 39, 39).
  if (common.width > 2 && common.height > 2) {
    common.x += 1;
    common.y += 1;
    common.width -= 2;
    common.height -= 2;
    GdkRegion* inner = gdk_region_rectangle(&common);
    gdk_region_subtract(invalid, inner);
    gdk_region_destroy(inner);
  }
  gdk_window_invalidate_region(priv->bin_window, invalid, TRUE);
  gdk_region_destroy(invalid);

  priv->rubberband_x2 = x;
  priv->rubberband_y2 = y;

  // Only items inside the old or the new band can change state: everywhere
  // else the band misses them before and after.
  GdkRectangle band;
  band.x = std::min(priv->rubberband_x1, priv->rubberband_x2);
  band.y = std::min(priv->rubberband_y1, priv->rubberband_y2);
  // No + 1 here, unlike the drawn rectangle: from 10 to 50 the band is drawn 41 wide but tested as
  // 40, so a box starting at 50 is not hit.
  band.width = std::abs(priv->rubberband_x2 - priv->rubberband_x1);
  band.height = std::abs(priv->rubberband_y2 - priv->rubberband_y1);
  GdkRectangle both;
  gdk_rectangle_union(&old_area, &new_area, &both);
  bool rows = rows_mode(priv);
  size_t begin, end;
  item_range(icon_view, rows ? both.y : both.x, rows ? both.y + both.height : both.x + both.width, &begin, &end);

  std::vector<gint> cells = visible_cells(icon_view);
  gint bx, by;
  gdk_window_get_position(priv->bin_window, &bx, &by);
  GtkAllocation alloc;
  ruk_widget_get_allocation(GTK_WIDGET(icon_view), &alloc);
  // The visible part in bin window coordinates with a 32-pixel margin, worked out once. Items
  // outside it still change state below but skip the redraw call.
  GdkRectangle shown = {-bx - 32, -by - 32, alloc.width + 64, alloc.height + 64};
  bool dirty = false;
  for (size_t i = begin; i < end; i++) {
    RukIconViewItem* item = priv->items[i];
    // The band inverts what it touches: an item selected beforehand becomes unselected while hit,
    // an unselected one becomes selected, and one that is not hit shows its snapshot state.
    bool selected = item_hit_by_band(item, cells, band) != item->selected_before_rubberbanding;
    if (item->selected != selected) {
      ruk_icon_view_set_item_selected(icon_view, item, selected);
      if (item->x < shown.x + shown.width && shown.x < item->x + item->width && item->y < shown.y + shown.height &&
          shown.y < item->y + item->height)
        ruk_icon_view_queue_draw_item(icon_view, item);
      dirty = true;
    }
  }
  if (dirty) ruk_icon_view_emit_selection_changed(icon_view);
}

static gboolean rubberband_scroll_timeout(gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  GtkAdjustment* adj = rows_mode(priv) ? priv->vadjustment.get() : priv->hadjustment.get();
  gdouble max_value = ruk_adjustment_get_upper(adj) - ruk_adjustment_get_page_size(adj);
  gdouble value = ruk_adjustment_get_value(adj) + priv->scroll_value_diff;
  // The upper bound is applied first, so the lower one wins if the content is smaller than the
  // page. With upper 1000 and page 300, 690 plus a step of 20 stops at 700.
  gtk_adjustment_set_value(adj, std::max(ruk_adjustment_get_lower(adj), std::min(value, max_value)));
  // The content has moved under the pointer, so the band's free corner and the items it hits must
  // be worked out again.
  ruk_icon_view_update_rubberband(icon_view);
  return TRUE;
}

gboolean ruk_icon_view_rubberband_motion(RukIconView* icon_view, GdkEventMotion* event) {
  RukIconViewPrivate* priv = icon_view->priv;
  ruk_icon_view_update_rubberband(icon_view);

  GtkAllocation alloc;
  ruk_widget_get_allocation(GTK_WIDGET(icon_view), &alloc);
  bool rows = rows_mode(priv);
  GtkAdjustment* adj = rows ? priv->vadjustment.get() : priv->hadjustment.get();
  gdouble range = ruk_adjustment_get_upper(adj) - ruk_adjustment_get_lower(adj);
  gdouble content = rows ? priv->height : priv->width;
  // Turns the event position from content into view coordinates by taking off the scrolled
  // distance. With value 500 of a range 2000 and content 2000, an event at 780 gives p 280. An
  // empty range would divide by zero.
  gdouble offset = range > 0 ? ruk_adjustment_get_value(adj) / range * content : 0.0;
  gint p = gint((rows ? event->y : event->x) - offset);
  gint limit = rows ? alloc.height : alloc.width;
  if (p < 0 || p > limit) {
    // The step is the distance past the edge, negative before the start, so scrolling speeds up as
    // the pointer moves away. With limit 250, p 280 scrolls 30 on each tick.
    priv->scroll_value_diff = p < 0 ? p : p - limit;
    priv->event_last_x = gint(event->x);
    priv->event_last_y = gint(event->y);
    // A running timer is kept; later motions only change the step it reads.
    if (!priv->scroll_timer) priv->scroll_timer = kal::Source(gdk_threads_add_timeout(30, rubberband_scroll_timeout, icon_view));
  } else {
    ruk_icon_view_remove_scroll_timeout(icon_view);
  }
  return TRUE;
}

// Called for each motion inside the view, whether or not a scroll is running.
void ruk_icon_view_remove_scroll_timeout(RukIconView* icon_view) {
  icon_view->priv->scroll_timer.remove();
}

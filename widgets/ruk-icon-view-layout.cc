// RukIconView: grid layout, the item window and scrolling, coordinate
// conversion and hit testing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"

namespace {

// Picks the scroll axis for everything below: in rows mode a line is a row and the view scrolls
// vertically, with any other mode a line is a column and the view scrolls horizontally.
bool rows_mode(RukIconViewPrivate* priv) {
  return priv->layout_mode == RUK_ICON_VIEW_LAYOUT_ROWS;
}

GtkAllocation allocation_of(RukIconView* icon_view) {
  GtkAllocation a;
  ruk_widget_get_allocation(GTK_WIDGET(icon_view), &a);
  return a;
}

// A span of at least one; a zero divisor (no width and no spacing) counts
// every item as one column instead of dividing by zero.
gint span_of(gint extent, gint unit) {
  // For a positive extent the division rounds up. With items of width 100 and a spacing of 6 the
  // unit is 106, so an item that asks for 150 gets 1 + 149 / 106 = 2 columns.
  if (unit <= 0) return 1;
  return std::max(1, 1 + (extent - 1) / unit);
}

// The geometry of one run of layout_rows, so that the same routine can first measure with zero
// margins and then place with the spread ones. A limit of zero or less means no cap on the columns
// of a row.
struct Pass {
  gint margin;
  gint column_spacing;
  gint row_spacing;
  gint limit;
  // Above the first row and below the last; the same as the margin but where
  // the spread would make the content taller than the view (see below).
  gint vertical_margin = -1;
  // A negative vertical_margin stands for "not set" and falls back to the margin. Zero is a real
  // value: the rows then touch the top of the content.
  gint top() const { return vertical_margin < 0 ? margin : vertical_margin; }
};

// Lays out the rows; answers the number of items of the first row. y and M
// as the layout describes; lines receive one entry per row.
gint layout_rows(RukIconView* icon_view, gint w, const Pass& pass, gint* out_y, gint* max_width, gint* out_rows) {
  // Each row takes two loops. The first decides which items belong to it and collects the largest
  // box of each cell. The second places the cells with those maxima, which are known only once the
  // row is closed. Positions, row and column numbers and the line index are all rewritten on each
  // run, so running it again with another Pass replaces the earlier result.
  RukIconViewPrivate* priv = icon_view->priv;
  GtkAllocation alloc = allocation_of(icon_view);
  gint fw = ruk_icon_view_focus_width(icon_view);
  bool rtl = gtk_widget_get_direction(GTK_WIDGET(icon_view)) == GTK_TEXT_DIR_RTL;
  size_t n_cells = priv->cell_list.size();
  std::vector<gint> W(n_cells), H(n_cells);
  size_t n = priv->items.size();
  priv->lines.clear();

  gint y = pass.top();
  gint row = 0;
  gint first_count = 0;
  size_t idx = 0;
  while (idx < n) {
    std::fill(W.begin(), W.end(), 0);
    std::fill(H.begin(), H.end(), 0);
    // The running width counts the column spacing and the focus border that follow each item. The
    // last item of a row needs neither, so the fit test takes this amount off again.
    gint extra = 2 * fw + pass.column_spacing;
    gint x = pass.margin + fw;
    gint current = 2 * (pass.margin + fw);
    gint col = 0;
    size_t start = idx;
    for (; idx < n; idx++) {
      RukIconViewItem* item = priv->items[idx];
      ruk_icon_view_calculate_item_size(icon_view, item);
      // The span comes from the size the cells asked for, not from the width
      // an earlier pass gave the item; otherwise every relayout would widen
      // items a little more.
      gint span = span_of(item->natural_width, w + pass.column_spacing);
      gint width = span * w + (span - 1) * pass.column_spacing;
      // With a margin of 6, a focus width of 1, a spacing of 6 and an item of 90, current starts
      // at 14 and next is 14 + 90 + 6 + 2 = 112. Less the extra of 8 that is 104, which is exactly
      // margin, border, item, border and margin.
      gint next = current + width + pass.column_spacing + 2 * fw;
      // The first item of a row is placed even if it is wider than the view. Without this
      // exception idx would not advance and the outer loop would not end.
      if (idx != start) {
        if ((priv->columns <= 0 && next - extra > alloc.width) || (priv->columns > 0 && col >= priv->columns) ||
            (pass.limit > 0 && col >= pass.limit))
          break;
      }
      item->width = width;
      current = next;
      item->y = y + fw;
      // Right to left mirrors the position within the allocation: in a view 400 wide, an item of
      // width 90 with x at 7 goes to 400 - 90 - 7 = 303.
      item->x = rtl ? alloc.width - item->width - x : x;
      // Start of the next item before its focus border is counted in: with the numbers above 112 -
      // 6 - 1 = 105, which is the end of the item at 97 plus border, spacing and border.
      x = current - pass.margin - fw;
      // An item may carry fewer or more boxes than the view has cells now, so both counts bound
      // the loop.
      for (size_t p = 0; p < n_cells && p < size_t(item->n_cells); p++) {
        W[p] = std::max(W[p], item->box[p].width);
        H[p] = std::max(H[p], item->box[p].height);
      }
      if (current > *max_width) *max_width = current - extra;
      item->row = row;
      item->col = col;
      item->index = gint(idx);
      col += span;
    }
    // The extent starts inverted, so that the first item sets both ends through min and max.
    RukIconViewLine line{gint(start), gint(idx - start), G_MAXINT, G_MININT};
    for (size_t k = start; k < idx; k++) {
      RukIconViewItem* item = priv->items[k];
      ruk_icon_view_place_cells(icon_view, item, W.data(), H.data());
      // The tallest item decides where the next row begins. Its height is read only after
      // place_cells has run with the maxima of the row.
      y = std::max(y, item->y + item->height + fw + pass.row_spacing);
      // By now col is the full number of columns the row spans, so in a row of four the item
      // numbered 0 becomes 3 and the column numbers run from left to right on screen.
      if (rtl) item->col = col - item->col - 1;
      line.lo = std::min(line.lo, item->y);
      line.hi = std::max(line.hi, item->y + item->height);
    }
    priv->lines.push_back(line);
    if (row == 0) first_count = gint(idx - start);
    row++;
  }
  // Each item has just received its position in the list as index, whatever the indices were
  // before.
  priv->items.mark_renumbered();
  y += pass.top();
  *out_y = y;
  *out_rows = row;
  return first_count;
}

// The counterpart of layout_rows with the axes exchanged: items fill a column downwards, and x
// moves on by the widest item of the column. It works with the configured margin and spacings
// directly, as nothing is spread in this mode, and a limit of zero means no cap on the rows.
gint layout_columns(RukIconView* icon_view, gint h, gint limit, gint* out_x, gint* max_height, gint* out_cols) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkAllocation alloc = allocation_of(icon_view);
  gint fw = ruk_icon_view_focus_width(icon_view);
  size_t n_cells = priv->cell_list.size();
  std::vector<gint> W(n_cells), H(n_cells);
  size_t n = priv->items.size();
  priv->lines.clear();

  gint x = priv->margin;
  gint column = 0;
  gint first_count = 0;
  size_t idx = 0;
  while (idx < n) {
    std::fill(W.begin(), W.end(), 0);
    std::fill(H.begin(), H.end(), 0);
    gint y = priv->margin + fw;
    gint current = 2 * (priv->margin + fw);
    gint row = 0;
    size_t start = idx;
    for (; idx < n; idx++) {
      RukIconViewItem* item = priv->items[idx];
      ruk_icon_view_calculate_item_size(icon_view, item);
      gint span = span_of(item->natural_height, h + priv->row_spacing);
      gint height = span * h + (span - 1) * priv->row_spacing;
      gint next = current + height + priv->row_spacing + 2 * fw;
      // As in the rows layout, the first item of a column is accepted whatever its height, so that
      // each turn of the outer loop consumes at least one item.
      if (idx != start) {
        if (alloc.height <= next || (limit > 0 && row >= limit)) break;
      }
      item->height = height;
      current = next;
      item->y = y + fw;
      item->x = x;
      y = current - fw - priv->margin;
      for (size_t p = 0; p < n_cells && p < size_t(item->n_cells); p++) {
        W[p] = std::max(W[p], item->box[p].width);
        H[p] = std::max(H[p], item->box[p].height);
      }
      if (current > *max_height) *max_height = current;
      item->row = row;
      item->col = column;
      item->index = gint(idx);
      row += span;
    }
    RukIconViewLine line{gint(start), gint(idx - start), G_MAXINT, G_MININT};
    for (size_t k = start; k < idx; k++) {
      RukIconViewItem* item = priv->items[k];
      ruk_icon_view_place_cells(icon_view, item, W.data(), H.data());
      // The width is read after place_cells, since the cells of a column share the widths
      // collected in W.
      x = std::max(x, item->x + item->width + fw + priv->column_spacing);
      line.lo = std::min(line.lo, item->x);
      line.hi = std::max(line.hi, item->x + item->width);
    }
    priv->lines.push_back(line);
    if (column == 0) first_count = gint(idx - start);
    column++;
  }
  priv->items.mark_renumbered();
  x += priv->margin;
  *out_x = x;
  *out_cols = column;
  return first_count;
}

// The free width of the first row is shared evenly as margin and column
// spacing; the configured values only matter for the measuring pass.
gint layout_rows_evenly(RukIconView* icon_view, gint w, gint limit, gint* y, gint* max_width, gint* rows) {
  GtkAllocation alloc = allocation_of(icon_view);
  RukIconViewPrivate* priv = icon_view->priv;
  // The measuring pass runs without margin or column spacing, so max_width is the bare width of
  // the items with their focus borders, and n is the largest number that fits.
  Pass pass{0, 0, priv->row_spacing, limit};
  gint n = layout_rows(icon_view, w, pass, y, max_width, rows);
  // A folder whose items all fit in one row is spread as if the row were
  // full: sharing a wide pane among two items would push them to the middle
  // of it, far apart and far below the top, and the same folder would jump
  // into a grid from the top left as soon as a few files more arrive.
  gint columns = n;
  gint used_width = *max_width;
  // Applies only when one row holds the whole folder and neither a limit nor a configured column
  // count fixes the number of columns.
  if (n > 0 && size_t(n) == priv->items.size() && limit <= 0 && priv->columns <= 0) {
    gint cell = w + 2 * ruk_icon_view_focus_width(icon_view);
    // In a view 500 wide with w at 90 and a focus width of 2, a cell is 94. Two items are then
    // spread as if there were 5 columns: 470 is used and 30 is free, instead of the 312 the two
    // items alone would leave.
    if (cell > 0 && alloc.width / cell > columns) {
      columns = alloc.width / cell;
      used_width = columns * cell;
    }
  }
  gint free_width = alloc.width - used_width;
  // Without items there is no row to spread over; spreading anyway would
  // make the whole width the margin and give an empty view a content
  // height of twice its width.
  if (free_width > 0 && n > 0) {
    // There is one gap more than there are columns, as both margins count. A free width of 30 with
    // 5 columns gives 30 / 6 = 5 for each, and the remainder of the division stays at the far
    // edge.
    gint extra = free_width / (columns + 1);
    if (extra > 0) {
      // The column count goes in as the limit, so the placing pass cannot put more columns in a
      // row than the spread was computed for.
      Pass even{extra, extra, priv->row_spacing, columns};
      layout_rows(icon_view, w, even, y, max_width, rows);
      // The spread grows with the width, so a content that only outgrows the
      // view through its top and bottom margins would show a vertical
      // scrollbar, lose width, fit again without it, and so on: the scrolled
      // window never settles. Such a margin shrinks to what the view holds.
      gint rows_height = *y - 2 * extra;
      if (*y > alloc.height && rows_height <= alloc.height) {
        // With a height of 300, a spread of 60 and y at 350, the rows need 230, so the margin
        // becomes 35 and the content ends at exactly 300. Only the vertical margin changes; the
        // columns keep their places.
        even.vertical_margin = (alloc.height - rows_height) / 2;
        layout_rows(icon_view, w, even, y, max_width, rows);
      }
    }
  }
  // This is the item count of the measuring pass, not the assumed number of columns, because the
  // caller compares it with the count of the previous layout.
  return n;
}

// Changes the range and pulls the value back if it now lies past the end. With a page of 400 and a
// value of 500, an upper of 600 allows at most 200. The value is stored before either signal goes
// out, so handlers see range and value agree.
void adjustment_set_upper(GtkAdjustment* adj, gdouble upper) {
  if (upper == ruk_adjustment_get_upper(adj)) return;
  ruk_adjustment_set_upper(adj, upper);
  gdouble max_value = std::max(0.0, upper - ruk_adjustment_get_page_size(adj));
  if (ruk_adjustment_get_value(adj) > max_value) {
    ruk_adjustment_set_value(adj, max_value);
    gtk_adjustment_changed(adj);
    gtk_adjustment_value_changed(adj);
  } else {
    gtk_adjustment_changed(adj);
  }
}

// Finds the first item, in list order, that starts at or after the scroll offset on both axes; the
// layout then keeps this item in place. Answers null if there is none, and the offset is then left
// to the adjustments.
RukIconViewItem* find_anchor(RukIconView* icon_view, gint sx, gint sy) {
  RukIconViewPrivate* priv = icon_view->priv;
  gint hx = priv->row_spacing / 2;
  gint hy = priv->column_spacing / 2;
  size_t start = 0;
  if (priv->lines_valid && !priv->lines.empty()) {
    // Earlier lines lie wholly before the scroll offset along the scroll axis.
    gint threshold = rows_mode(priv) ? sy + hy : sx + hx;
    // The binary search relies on lo rising from line to line. With half a spacing of 3 and an
    // offset of 100 the threshold is 103: a row that starts at 95 is skipped and one at 105 is
    // where the scan begins.
    auto it = std::lower_bound(priv->lines.begin(), priv->lines.end(), threshold,
                               [](const RukIconViewLine& l, gint t) { return l.lo < t; });
    if (it == priv->lines.end()) return nullptr;
    start = size_t(it->first);
  }
  for (size_t i = start; i < priv->items.size(); i++) {
    RukIconViewItem* item = priv->items[i];
    if (item->x - hx >= sx && item->y - hy >= sy) return item;
  }
  return nullptr;
}

// Returning FALSE ends the timeout, so the handle is given up first. The layout removes
// layout_timer near its end and must not find the source that is running just now.
gboolean layout_timeout(gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  icon_view->priv->layout_timer.forget();
  ruk_icon_view_layout(icon_view);
  return FALSE;
}

// Scrolling moves the item window instead of the items, so item coordinates stay the same at any
// offset. A rubber band has to follow, because the content under a resting pointer has changed.
void value_changed(GtkAdjustment*, gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  if (ruk_widget_is_realized(GTK_WIDGET(icon_view))) {
    gdk_window_move(priv->bin_window, -gint(ruk_adjustment_get_value(priv->hadjustment.get())),
                    -gint(ruk_adjustment_get_value(priv->vadjustment.get())));
    if (priv->doing_rubberband) ruk_icon_view_update_rubberband(icon_view);
  }
  gtk_widget_queue_draw(GTK_WIDGET(icon_view));
}

// The item is grown by half the spacing on each side, so a point in the gap between two items
// still finds one. Edges are inclusive; where two grown items meet, the first one in search order
// wins.
bool item_contains(RukIconViewPrivate* priv, RukIconViewItem* item, gint x, gint y) {
  gint hx = priv->row_spacing / 2;
  gint hy = priv->column_spacing / 2;
  return item->x - hx <= x && x <= item->x + item->width + hx && item->y - hy <= y &&
         y <= item->y + item->height + hy;
}

}  // namespace

// ---- layout -----------------------------------------------------------------

void ruk_icon_view_invalidate_lines(RukIconView* icon_view) {
  // The lines hold positions into the item list, so they are useless once items are inserted,
  // removed or moved. From here to the next layout the hit test and the visible range scan the
  // items one by one.
  icon_view->priv->lines_valid = false;
}

void ruk_icon_view_queue_layout(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  // Requests made while one is pending are merged into it and do not postpone it: the layout runs
  // about 100 ms after the first. The callback gets the bare view pointer, so the timer must be
  // removed before the view is freed.
  if (priv->layout_timer) return;
  priv->layout_timer =
      kal::Source(gdk_threads_add_timeout_full(G_PRIORITY_DEFAULT_IDLE, 100, layout_timeout, icon_view, nullptr));
}

void ruk_icon_view_invalidate_sizes_and_layout(RukIconView* icon_view) {
  RukIconViewItems& items = icon_view->priv->items;
  // Measuring is left to the queued layout, which calls calculate_item_size for every item; this
  // loop only resets the widths.
  for (size_t i = 0; i < items.size(); i++) items[i]->width = -1;
  ruk_icon_view_queue_layout(icon_view);
}

void ruk_icon_view_layout(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  // Without a model nothing is touched: the old sizes, the line index and a pending timer stay as
  // they are.
  if (priv->model.get() == nullptr) return;

  GtkAllocation alloc = allocation_of(icon_view);
  gint sx = 0, sy = 0;
  RukIconViewItem* anchor = nullptr;
  gint anchor_x = 0, anchor_y = 0;
  if (priv->bin_window) {
    // The item window sits at the negative scroll offset, so the sign is turned to get the offset
    // in content coordinates. The anchor and its old position must be taken before the passes
    // below overwrite the item coordinates.
    gdk_window_get_position(priv->bin_window, &sx, &sy);
    sx = -sx;
    sy = -sy;
    // A view at its start stays there, as a freshly filled one: rows that
    // arrive above the first visible one are shown, not scrolled away.
    bool at_start = rows_mode(priv) ? sy <= 0 : sx <= 0;
    if (!at_start) anchor = find_anchor(icon_view, sx, sy);
    if (anchor) {
      anchor_x = anchor->x;
      anchor_y = anchor->y;
    }
  }

  if (rows_mode(priv)) {
    gint w = priv->item_width;
    // Without a configured width the widest item sets the column width, so an item spans a single
    // column. Wider spans come from a configured width smaller than what an item asks for. With no
    // items w stays at -1 and is not used for placing.
    if (w < 0) {
      w = -1;
      for (size_t i = 0; i < priv->items.size(); i++) {
        RukIconViewItem* item = priv->items[i];
        ruk_icon_view_calculate_item_size(icon_view, item);
        w = std::max(w, item->natural_width);
      }
    }
    gint y = 0, max_width = 0, rows = 0;
    gint n = layout_rows_evenly(icon_view, w, 0, &y, &max_width, &rows);
    // The fields still describe the previous layout here. If one more column fits than before, but
    // the content is now too tall where it used to fit, the old column count is kept. For example,
    // with a view height of 400, going from 4 columns at 380 to 5 at 420 is laid out again with a
    // limit of 4.
    if (n == priv->cols + 1 && y > alloc.height && priv->height <= alloc.height)
      n = layout_rows_evenly(icon_view, w, priv->cols, &y, &max_width, &rows);
    priv->width = max_width;
    priv->height = y;
    priv->cols = n;
    priv->rows = rows;
  } else {
    gint h = 0;
    for (size_t i = 0; i < priv->items.size(); i++) {
      RukIconViewItem* item = priv->items[i];
      ruk_icon_view_calculate_item_size(icon_view, item);
      h = std::max(h, item->natural_height);
    }
    gint x = 0, max_height = 0, cols = 0;
    gint n = layout_columns(icon_view, h, 0, &x, &max_height, &cols);
    // The same rule on the other axis: one more row per column is not accepted if it makes content
    // that used to fit wider than the view.
    if (n == priv->rows + 1 && x > alloc.width && priv->width <= alloc.width)
      n = layout_columns(icon_view, h, priv->rows, &x, &max_height, &cols);
    priv->height = max_height;
    priv->width = x;
    priv->rows = n;
    priv->cols = cols;
  }
  // Set before the adjustments change, because their signals run handlers at once, and a lookup
  // made from there should find the new lines.
  priv->lines_valid = true;

  adjustment_set_upper(priv->hadjustment.get(), priv->width);
  adjustment_set_upper(priv->vadjustment.get(), priv->height);

  // The item window covers at least the whole view, so that the empty area beyond the last item
  // belongs to it too and gets its background and events.
  if (ruk_widget_is_realized(widget))
    gdk_window_resize(priv->bin_window, std::max(priv->width, alloc.width), std::max(priv->height, alloc.height));

  // While a timer is pending, lines_in_range declines and scroll_to_path only stores its request.
  // It therefore has to go before the anchor moves the adjustment and the pointer is looked up
  // again.
  priv->layout_timer.remove();

  // The anchor keeps its place through the adjustment, so that the item
  // window, the scrollbar and the hit tests agree on the offset; moving the
  // item window alone would show a part of the content that the scroll
  // range does not cover (an empty band, or rows above that no scrolling
  // reaches).
  if (anchor && priv->bin_window) {
    GtkAdjustment* adj = rows_mode(priv) ? priv->vadjustment.get() : priv->hadjustment.get();
    // The offset moves by as much as the anchor did: at offset 200, an anchor that went from 210
    // to 260 asks for 250. The clamp keeps this within the new range if the content has shrunk.
    gint wanted = rows_mode(priv) ? sy + (anchor->y - anchor_y) : sx + (anchor->x - anchor_x);
    gdouble top = std::max(0.0, ruk_adjustment_get_upper(adj) - ruk_adjustment_get_page_size(adj));
    gdouble value = std::clamp(gdouble(wanted), 0.0, top);
    if (value != ruk_adjustment_get_value(adj)) gtk_adjustment_set_value(adj, value);
  }

  // The items may have moved from under the pointer: the hovered one is
  // whichever it is over now, not the one it was over before.
  ruk_icon_view_update_prelit(icon_view);
  gtk_widget_queue_draw(widget);
}

// ---- line index ---------------------------------------------------------------

bool ruk_icon_view_lines_in_range(RukIconView* icon_view, gint lo, gint hi, size_t* first, size_t* last) {
  // Answers the half-open range of lines that touch lo to hi. False means that the index cannot be
  // used: first and last are then not set, and the caller has to look at all items. True with
  // first equal to last means that no line is in the range.
  RukIconViewPrivate* priv = icon_view->priv;
  if (!priv->lines_valid || priv->layout_timer) return false;
  const auto& lines = priv->lines;
  // Lines are in ascending order along the scroll axis, which both searches need. For rows at 0 to
  // 90, 100 to 190 and 200 to 290, the range 95 to 200 gives first 1 and last 3, as an end that
  // just touches counts.
  auto b = std::partition_point(lines.begin(), lines.end(), [lo](const RukIconViewLine& l) { return l.hi < lo; });
  auto e = std::partition_point(b, lines.end(), [hi](const RukIconViewLine& l) { return l.lo <= hi; });
  *first = size_t(b - lines.begin());
  *last = size_t(e - lines.begin());
  return true;
}

// ---- hit testing ------------------------------------------------------------------

// What the search concludes for one item whose grown rectangle holds the point.
static bool resolve_hit(RukIconView* icon_view,
                        RukIconViewItem* item,
                        gint x,
                        gint y,
                        gboolean only_in_cell,
                        RukIconViewCellInfo** cell_at_pos,
                        RukIconViewItem** result) {
  RukIconViewPrivate* priv = icon_view->priv;
  // A caller that asks for neither a cell nor a hit inside one is satisfied with the item, which
  // saves loading the cell data.
  if (!only_in_cell && cell_at_pos == nullptr) {
    *result = item;
    return true;
  }
  // The renderers are shared by all items, so they must be loaded with this item's data before
  // their visibility means anything.
  ruk_icon_view_set_cell_data(icon_view, item);
  for (RukIconViewCellInfo* info : priv->cell_list) {
    if (!ruk_cell_renderer_get_visible(info->cell)) continue;
    // The item has boxes only for the cells it was measured with; a position beyond them would
    // read past the array.
    if (info->position >= item->n_cells) continue;
    const GdkRectangle& box = item->box[info->position];
    if (box.x <= x && x <= box.x + box.width && box.y <= y && y <= box.y + box.height) {
      if (cell_at_pos) *cell_at_pos = info;
      *result = item;
      return true;
    }
  }
  // The point is in the item but between its cells. With only_in_cell this ends the search with no
  // item, and neighbours are not tried.
  if (only_in_cell) {
    *result = nullptr;
    return true;
  }
  if (cell_at_pos) *cell_at_pos = nullptr;
  *result = item;
  return true;
}

// Takes content coordinates, with the scroll offset already added. cell_at_pos is cleared at the
// start, so after a miss the caller reads null and not an old value.
RukIconViewItem* ruk_icon_view_get_item_at_coords(RukIconView* icon_view,
                                                  gint x,
                                                  gint y,
                                                  gboolean only_in_cell,
                                                  RukIconViewCellInfo** cell_at_pos) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (cell_at_pos) *cell_at_pos = nullptr;
  RukIconViewItem* result = nullptr;

  if (priv->lines_valid) {
    // Only the lines whose extent (grown by half the spacing) holds the
    // point along the scroll axis can contain it.
    bool rows = rows_mode(priv);
    gint hx = priv->row_spacing / 2;
    gint hy = priv->column_spacing / 2;
    gint along = rows ? y : x;
    gint grow = rows ? hy : hx;
    const auto& lines = priv->lines;
    // Finds the first line whose grown end reaches the point. The loop may visit two lines: with a
    // spacing of 6, a row ending at 90 and the next starting at 96 both hold a point at 93.
    auto it = std::partition_point(lines.begin(), lines.end(),
                                   [&](const RukIconViewLine& l) { return l.hi + grow < along; });
    for (; it != lines.end() && it->lo - grow <= along; ++it) {
      size_t begin = size_t(it->first);
      size_t end = begin + size_t(it->count);
      // A row is scanned in full, as its items can run from right to left. A column is ordered by
      // y in either direction of text, so it can be searched by halves.
      if (!rows) {
        // Within a column the items run top to bottom.
        size_t lo = begin, hi = end;
        while (lo < hi) {
          size_t mid = (lo + hi) / 2;
          RukIconViewItem* m = priv->items[mid];
          if (m->y + m->height + hy < y)
            lo = mid + 1;
          else
            hi = mid;
        }
        begin = lo;
      }
      for (size_t i = begin; i < end; i++) {
        RukIconViewItem* item = priv->items[i];
        // Items further down the column start lower still, so none of them can hold the point.
        if (!rows && item->y - hy > y) break;
        if (!item_contains(priv, item, x, y)) continue;
        resolve_hit(icon_view, item, x, y, only_in_cell, cell_at_pos, &result);
        return result;
      }
    }
    return nullptr;
  }

  for (size_t i = 0; i < priv->items.size(); i++) {
    RukIconViewItem* item = priv->items[i];
    if (!item_contains(priv, item, x, y)) continue;
    resolve_hit(icon_view, item, x, y, only_in_cell, cell_at_pos, &result);
    return result;
  }
  return nullptr;
}

void ruk_icon_view_widget_to_icon_coords(RukIconView* icon_view, gint wx, gint wy, gint* ix, gint* iy) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  // The conversion goes by the adjustments, not by the position of the item window. Either result
  // pointer may be null, and fractions of the scroll value are cut off.
  if (ix) *ix = gint(ruk_adjustment_get_value(priv->hadjustment.get()) + wx);
  if (iy) *iy = gint(ruk_adjustment_get_value(priv->vadjustment.get()) + wy);
}

void ruk_icon_view_icon_to_widget_coords(RukIconView* icon_view, gint ix, gint iy, gint* wx, gint* wy) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (wx) *wx = gint(ix - ruk_adjustment_get_value(priv->hadjustment.get()));
  if (wy) *wy = gint(iy - ruk_adjustment_get_value(priv->vadjustment.get()));
}

GtkTreePath* ruk_icon_view_get_path_at_pos(RukIconView* icon_view, gint x, gint y) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), nullptr);
  RukIconViewPrivate* priv = icon_view->priv;
  // The position is relative to the visible area, so the scroll offset is added before the lookup.
  // A point that hits no cell, even one inside an item, answers null.
  x = gint(x + ruk_adjustment_get_value(priv->hadjustment.get()));
  y = gint(y + ruk_adjustment_get_value(priv->vadjustment.get()));
  RukIconViewItem* item = ruk_icon_view_get_item_at_coords(icon_view, x, y, TRUE, nullptr);
  return item ? ruk_icon_view_item_path(icon_view, item) : nullptr;
}

gboolean ruk_icon_view_get_item_at_pos(RukIconView* icon_view,
                                       gint x,
                                       gint y,
                                       GtkTreePath** path,
                                       GtkCellRenderer** cell) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  RukIconViewCellInfo* info = nullptr;
  // The position is passed on as it is, so it has to be in content coordinates, unlike that of
  // get_path_at_pos.
  RukIconViewItem* item = ruk_icon_view_get_item_at_coords(icon_view, x, y, TRUE, &info);
  if (path) *path = item ? ruk_icon_view_item_path(icon_view, item) : nullptr;
  if (cell) *cell = item && info ? info->cell : nullptr;
  return item != nullptr;
}

gboolean ruk_icon_view_get_visible_range(RukIconView* icon_view, GtkTreePath** start_path, GtkTreePath** end_path) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->hadjustment.get() == nullptr || priv->vadjustment.get() == nullptr) return FALSE;
  if (start_path == nullptr && end_path == nullptr) return FALSE;

  gint hv = gint(ruk_adjustment_get_value(priv->hadjustment.get()));
  gint vv = gint(ruk_adjustment_get_value(priv->vadjustment.get()));
  gint hend = gint(ruk_adjustment_get_value(priv->hadjustment.get()) + ruk_adjustment_get_page_size(priv->hadjustment.get()));
  gint vend = gint(ruk_adjustment_get_value(priv->vadjustment.get()) + ruk_adjustment_get_page_size(priv->vadjustment.get()));

  // These bounds cover all items and stay so if the line index cannot be used. With it, only the
  // items of the lines in view are tested.
  size_t begin = 0, end = priv->items.size();
  size_t lf, ll;
  bool rows = rows_mode(priv);
  if (ruk_icon_view_lines_in_range(icon_view, rows ? vv : hv, rows ? vend : hend, &lf, &ll)) {
    if (lf >= ll) {
      begin = end = 0;
    } else {
      begin = size_t(priv->lines[lf].first);
      end = size_t(priv->lines[ll - 1].first + priv->lines[ll - 1].count);
    }
  }
  gint start_index = -1, end_index = -1;
  for (size_t i = begin; i < end; i++) {
    RukIconViewItem* item = priv->items[i];
    // The lines settle only the scroll axis, so each item is still tested on both. An item that
    // merely touches the edge of the view counts as visible.
    if (item->x + item->width >= hv && item->y + item->height >= vv && item->x <= hend && item->y <= vend) {
      if (start_index == -1) start_index = gint(i);
      end_index = gint(i);
    }
  }
  // The ends are the first and the last visible item in list order; items between them can be out
  // of view on the other axis. The new paths belong to the caller, and an end without an item is
  // set to null.
  if (start_path) *start_path = start_index != -1 ? gtk_tree_path_new_from_indices(start_index, -1) : nullptr;
  if (end_path) *end_path = end_index != -1 ? gtk_tree_path_new_from_indices(end_index, -1) : nullptr;
  return start_index != -1;
}

// ---- scrolling ------------------------------------------------------------------

void ruk_icon_view_scroll_to_item(RukIconView* icon_view,
                                  RukIconViewItem* ref_item,
                                  RukIconViewItem* item,
                                  gboolean partial) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->bin_window == nullptr) return;
  GtkAllocation alloc = allocation_of(icon_view);
  gint fw = ruk_icon_view_focus_width(icon_view);
  gint bx, by;
  gdk_window_get_position(priv->bin_window, &bx, &by);

  GtkAdjustment* v = priv->vadjustment.get();
  // Adding the window position turns y into a view coordinate. Without partial the item must be
  // wholly in view, so a cut top edge is enough to scroll; with partial it must have left the view
  // completely.
  if (item->y + by + (partial ? item->height : 0) - fw < 0) {
    gint value = gint(ruk_adjustment_get_value(v) + by + item->y);
    // At offset 300, an item at 250 with a height of 80 and a focus width of 1 scrolls to 249,
    // which shows its top edge and border. An item as tall as the view or taller is aligned by its
    // bottom instead.
    gtk_adjustment_set_value(v, item->height < alloc.height ? value - fw
                                                            : value + item->height + fw - alloc.height);
  } else if (item->y + by + (partial ? 0 : item->height) + fw > alloc.height &&
             (item->height < alloc.height || ref_item == nullptr || ref_item->y != item->y)) {
    // Aligns the bottom edge: at offset 300 in a view of 400, an item at 680 with a height of 80
    // gives 680 + 80 + 1 - 400 = 361. An item too tall for the view is left alone if ref_item is
    // in the same row, so that moving along the row does not scroll up and down.
    gtk_adjustment_set_value(v, ruk_adjustment_get_value(v) + by + item->y + item->height + fw - alloc.height);
  }

  GtkAdjustment* h = priv->hadjustment.get();
  if (item->x + bx + (partial ? item->width : 0) - fw < 0) {
    gint value = gint(ruk_adjustment_get_value(h) + bx + item->x);
    gtk_adjustment_set_value(h, item->width < alloc.width ? value - fw : value + item->width + fw - alloc.width);
  } else if (item->x + bx + (partial ? 0 : item->width) + fw > alloc.width &&
             (item->width < alloc.width || ref_item == nullptr || ref_item->x != item->x)) {
    gtk_adjustment_set_value(h, ruk_adjustment_get_value(h) + bx + item->x + item->width + fw - alloc.width);
  }

  gtk_adjustment_changed(h);
  gtk_adjustment_changed(v);
}

void ruk_icon_view_scroll_to_path(RukIconView* icon_view,
                                  GtkTreePath* path,
                                  gboolean use_align,
                                  gfloat row_align,
                                  gfloat col_align) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(gtk_tree_path_get_depth (path) > 0);
  kal_return_if_fail(row_align >= 0.0 && row_align <= 1.0);
  kal_return_if_fail(col_align >= 0.0 && col_align <= 1.0);
  RukIconViewPrivate* priv = icon_view->priv;

  // Before the view is realized or while a layout is pending, positions are not final. The request
  // is stored and replaces an earlier one. It is kept as a row reference, which follows the row
  // when the model changes, where a plain path would not.
  if (!ruk_widget_is_realized(GTK_WIDGET(icon_view)) || priv->layout_timer) {
    if (priv->scroll_to_path) gtk_tree_row_reference_free(priv->scroll_to_path);
    priv->scroll_to_path = priv->model.get() ? gtk_tree_row_reference_new(priv->model.get(), path)
                                       : nullptr;
    priv->scroll_to_use_align = use_align;
    priv->scroll_to_row_align = row_align;
    priv->scroll_to_col_align = col_align;
    return;
  }

  RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path);
  if (item == nullptr) return;

  if (!use_align) {
    ruk_icon_view_scroll_to_item(icon_view, nullptr, item, FALSE);
    return;
  }

  GtkAllocation alloc = allocation_of(icon_view);
  gint fw = ruk_icon_view_focus_width(icon_view);
  gint bx, by;
  gdk_window_get_position(priv->bin_window, &bx, &by);

  GtkAdjustment* v = priv->vadjustment.get();
  // An alignment of 0 puts the item at the top, 1 at the bottom. For an item at 1000 with a height
  // of 80, an offset of 300, a view of 400, a focus width of 1 and 0.5, this is 699 - 160 = 539,
  // so the new value is 839.
  gfloat offset = gfloat(item->y + by - fw) - row_align * gfloat(alloc.height - item->height);
  gfloat value = gfloat(ruk_adjustment_get_value(v)) + offset;
  // std::clamp needs its lower bound not to exceed the upper one. With content smaller than the
  // page, upper less page size would fall below lower, so the inner max lifts it.
  value = std::clamp(value, gfloat(ruk_adjustment_get_lower(v)),
                     std::max(gfloat(ruk_adjustment_get_lower(v)),
                              gfloat(ruk_adjustment_get_upper(v) - ruk_adjustment_get_page_size(v))));
  gtk_adjustment_set_value(v, value);

  GtkAdjustment* h = priv->hadjustment.get();
  offset = gfloat(item->x + bx - fw) - col_align * gfloat(alloc.width - item->width);
  value = gfloat(ruk_adjustment_get_value(h)) + offset;
  value = std::clamp(value, gfloat(ruk_adjustment_get_lower(h)),
                     std::max(gfloat(ruk_adjustment_get_lower(h)),
                              gfloat(ruk_adjustment_get_upper(h) - ruk_adjustment_get_page_size(h))));
  gtk_adjustment_set_value(h, value);

  gtk_adjustment_changed(h);
  gtk_adjustment_changed(v);
}

namespace {

// Owns the path and one reference to the view; the idle callback releases both.
struct DeferredScroll {
  RukIconView* icon_view;
  GtkTreePath* path;
};

gboolean deferred_scroll_idle(gpointer data) {
  auto* scroll = static_cast<DeferredScroll*>(data);
  RukIconViewPrivate* priv = scroll->icon_view->priv;
  // Cleared first, because the scroll below may have to be stored again if a new layout was queued
  // in the meantime. The alignment is read from the view at this point, not from when the idle was
  // scheduled.
  priv->deferred_scroll = false;
  ruk_icon_view_scroll_to_path(scroll->icon_view, scroll->path, priv->scroll_to_use_align, priv->scroll_to_row_align,
                               priv->scroll_to_col_align);
  gtk_widget_queue_draw(GTK_WIDGET(scroll->icon_view));
  gtk_tree_path_free(scroll->path);
  g_object_unref(scroll->icon_view);
  delete scroll;
  return FALSE;
}

}  // namespace

void ruk_icon_view_start_deferred_scroll(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  // The path is null if the row has been removed since. The stored request is used up in either
  // case, so it cannot be carried out twice.
  GtkTreePath* path = priv->scroll_to_path ? gtk_tree_row_reference_get_path(priv->scroll_to_path) : nullptr;
  if (priv->scroll_to_path) {
    gtk_tree_row_reference_free(priv->scroll_to_path);
    priv->scroll_to_path = nullptr;
  }
  if (path == nullptr) return;
  priv->deferred_scroll = true;
  // The extra reference keeps the view alive until the idle has run, even if its last user drops
  // it before.
  auto* scroll = new DeferredScroll{RUK_ICON_VIEW(g_object_ref(icon_view)), path};
  gdk_threads_add_idle_full(G_PRIORITY_DEFAULT_IDLE, deferred_scroll_idle, scroll, nullptr);
}

void ruk_icon_view_real_set_scroll_adjustments(RukIconView* icon_view, GtkAdjustment* hadj, GtkAdjustment* vadj) {
  RukIconViewPrivate* priv = icon_view->priv;
  // A null argument keeps the adjustment in use; a new empty one is made only if there is none
  // yet. After this call both are set, which most of the code here relies on.
  if (hadj == nullptr) hadj = priv->hadjustment.get();
  if (vadj == nullptr) vadj = priv->vadjustment.get();
  if (hadj == nullptr) hadj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));
  if (vadj == nullptr) vadj = GTK_ADJUSTMENT(gtk_adjustment_new(0, 0, 0, 0, 0, 0));

  bool changed = false;
  auto take = [&](kal::Ref<GtkAdjustment>& held, kal::Connection& handler, GtkAdjustment* adj) {
    // Passing the adjustment already held changes nothing, so its handler is not connected a
    // second time.
    if (held.get() == adj) return;
    // The handler belongs to the old adjustment, so it is disconnected before the reference to
    // that adjustment is replaced.
    handler.disconnect();
    held = kal::sink(adj);
    handler = kal::Connection(adj, g_signal_connect(adj, "value-changed", G_CALLBACK(value_changed), icon_view));
    changed = true;
  };
  take(priv->hadjustment, priv->hadjustment_changed, hadj);
  take(priv->vadjustment, priv->vadjustment_changed, vadj);
  // The new adjustments may stand at another value, so the item window is moved to match. This
  // waits until both are in place, as the handler reads both.
  if (changed) value_changed(nullptr, icon_view);
}

gboolean ruk_icon_view_scroll_event(GtkWidget* widget, GdkEventScroll* event) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(widget)->priv;
  // In columns mode the content extends sideways, so the vertical wheel is turned into horizontal
  // scrolling. In rows mode FALSE leaves the event to others.
  if (priv->layout_mode != RUK_ICON_VIEW_LAYOUT_COLS) return FALSE;
  if (event->direction != GDK_SCROLL_UP && event->direction != GDK_SCROLL_DOWN) return FALSE;
  GtkAdjustment* adj = priv->hadjustment.get();
  // The step grows more slowly than the page: a page of 1000 scrolls by 100, one of 343 by 49.
  gdouble delta = std::pow(ruk_adjustment_get_page_size(adj), 2.0 / 3.0);
  if (event->direction == GDK_SCROLL_UP) delta = -delta;
  gdouble value = std::clamp(ruk_adjustment_get_value(adj) + delta, ruk_adjustment_get_lower(adj),
                             std::max(ruk_adjustment_get_lower(adj),
                                      ruk_adjustment_get_upper(adj) - ruk_adjustment_get_page_size(adj)));
  gtk_adjustment_set_value(adj, value);
  return TRUE;
}

// ---- size negotiation and windows -------------------------------------------------

void ruk_icon_view_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(widget)->priv;
  requisition->width = priv->width;
  requisition->height = priv->height;
  for (GList* l = priv->children; l; l = l->next) {
    auto* child = static_cast<RukIconViewChild*>(l->data);
    if (ruk_widget_is_visible(child->widget)) {
      // The request is the content size of the last layout and the children do not add to it. They
      // are still asked, as GTK expects a size request before a widget is allocated; the answer
      // itself is dropped.
      GtkRequisition r;
      ruk_widget_size_request(child->widget, &r);
    }
  }
}

void ruk_icon_view_allocate_children(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  gint fw = ruk_icon_view_focus_width(icon_view);
  gint focus_padding = 0;
  gtk_widget_style_get(GTK_WIDGET(icon_view), "focus-padding", &focus_padding, NULL);
  gint p = fw + focus_padding;
  for (GList* l = priv->children; l; l = l->next) {
    auto* child = static_cast<RukIconViewChild*>(l->data);
    // A child whose cell has no box in its item has no place to go and keeps its old allocation.
    if (child->cell < 0 || child->cell >= child->item->n_cells) continue;
    const GdkRectangle& box = child->item->box[child->cell];
    GtkAllocation a;
    // The child covers its cell box plus the focus border and padding on each side: a box at 20
    // with a width of 50 and p at 3 gives 17 and 56. Positions are cut at zero, sizes at the edge
    // of the content.
    a.x = std::max(0, box.x - p);
    a.y = std::max(0, box.y - p);
    a.width = std::min(box.width + 2 * p, priv->width - a.x);
    a.height = std::min(box.height + 2 * p, priv->height - a.y);
    gtk_widget_size_allocate(child->widget, &a);
  }
}

static void configure_adjustment(GtkAdjustment* adj, gint page, gint content) {
  ruk_adjustment_set_page_size(adj, page);
  ruk_adjustment_set_page_increment(adj, page * 0.9);
  ruk_adjustment_set_step_increment(adj, page * 0.1);
  ruk_adjustment_set_lower(adj, 0);
  // The upper end is at least one page, so the largest value cannot be negative. With a page of
  // 400 and content of 250 it is 0, and nothing scrolls.
  ruk_adjustment_set_upper(adj, std::max(page, content));
  gdouble max_value = ruk_adjustment_get_upper(adj) - ruk_adjustment_get_page_size(adj);
  // Comes last, because gtk_adjustment_set_value clamps to the bounds set above. The setters
  // before it only fill in the fields; the caller announces the change.
  if (ruk_adjustment_get_value(adj) > max_value) gtk_adjustment_set_value(adj, std::max(0.0, max_value));
}

void ruk_icon_view_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;

  ruk_widget_set_allocation(widget, allocation->x, allocation->y, allocation->width, allocation->height);
  if (ruk_widget_is_realized(widget)) {
    GdkWindow* window = ruk_widget_get_window(widget);
    gint wx, wy;
    gdk_window_get_position(window, &wx, &wy);
    if ((allocation->x == wx && allocation->y == wy) || allocation->x < 0 || allocation->y < 0)
      gdk_window_resize(window, allocation->width, allocation->height);
    else
      gdk_window_move_resize(window, allocation->x, allocation->y, allocation->width, allocation->height);
  }

  ruk_icon_view_allocate_children(icon_view);

  // Uses the content size of the previous layout. The page size has to be in place before the
  // layout below runs, because the layout limits the scroll value by it.
  configure_adjustment(priv->hadjustment.get(), allocation->width, priv->width);
  configure_adjustment(priv->vadjustment.get(), allocation->height, priv->height);
  gtk_adjustment_changed(priv->hadjustment.get());
  gtk_adjustment_changed(priv->vadjustment.get());

  ruk_icon_view_layout(icon_view);
}

void ruk_icon_view_realize(GtkWidget* widget) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  ruk_widget_set_realized(widget, TRUE);

  GtkAllocation alloc = allocation_of(icon_view);
  GdkWindowAttr attributes = {};
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.x = alloc.x;
  attributes.y = alloc.y;
  attributes.width = alloc.width;
  attributes.height = alloc.height;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.colormap = gtk_widget_get_colormap(widget);
  attributes.event_mask = GDK_VISIBILITY_NOTIFY_MASK;
  gint mask = GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP;
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(widget), &attributes, mask);
  ruk_widget_set_window(widget, window);
  gdk_window_set_user_data(window, widget);

  attributes.x = 0;
  attributes.y = 0;
  attributes.width = std::max(priv->width, alloc.width);
  attributes.height = std::max(priv->height, alloc.height);
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK |
                          GDK_KEY_RELEASE_MASK | GDK_SCROLL_MASK;
  // The inner window holds the whole content and is moved under the outer one to scroll, while the
  // outer one clips it to the allocation. Exposure and input are therefore requested here, and the
  // outer window asks only for visibility changes.
  priv->bin_window = gdk_window_new(window, &attributes, mask);
  gdk_window_set_user_data(priv->bin_window, widget);

  // Attaching may answer another style object that suits the window's colormap, so the result is
  // stored back and used for the backgrounds.
  GtkStyle* style = gtk_style_attach(ruk_widget_get_style(widget), window);
  ruk_widget_set_style(widget, style);
  gdk_window_set_background(priv->bin_window, &style->base[ruk_widget_get_state(widget)]);
  gdk_window_set_background(window, &style->base[ruk_widget_get_state(widget)]);

  // Children added before the view had windows learn only now which window they belong in.
  for (GList* l = priv->children; l; l = l->next)
    gtk_widget_set_parent_window(static_cast<RukIconViewChild*>(l->data)->widget, priv->bin_window);

  gdk_window_show(priv->bin_window);
}

void ruk_icon_view_unrealize(GtkWidget* widget) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(widget)->priv;
  // The item window is taken down before the parent class unrealizes the widget and its own
  // window. Setting it to null matters, because the layout and scroll_to_item test it to see
  // whether there is a window to work with.
  gdk_window_set_user_data(priv->bin_window, nullptr);
  gdk_window_destroy(priv->bin_window);
  priv->bin_window = nullptr;
  ruk_icon_view_parent_widget_class()->unrealize(widget);
}

void ruk_icon_view_style_set(GtkWidget* widget, GtkStyle* previous_style) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(widget)->priv;
  ruk_icon_view_parent_widget_class()->style_set(widget, previous_style);
  if (ruk_widget_is_realized(widget)) {
    GtkStyle* style = ruk_widget_get_style(widget);
    // The background colour is stored in the window, not read from the style when drawing, so a
    // new style has to be applied to it again.
    gdk_window_set_background(priv->bin_window, &style->base[ruk_widget_get_state(widget)]);
  }
}

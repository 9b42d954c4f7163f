// RukIconView: key bindings, the keyboard cursor, button presses and
// releases, prelight, and single-click mode with hover selection.
#include <gdk/gdkkeysyms.h>

#include <algorithm>
#include <vector>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"

namespace {

bool rows_mode(RukIconViewPrivate* priv) {
  return priv->layout_mode == RUK_ICON_VIEW_LAYOUT_ROWS;
}

// Binds one key to the same step and count with several modifiers. A modmask of 0 gives four
// entries: plain, Shift, Control+Shift and Control. A modmask that already holds Control stops
// after two. The signal carries no modifiers; ruk_icon_view_real_move_cursor reads them from the
// current event.
void add_move_binding(GtkBindingSet* set, guint keyval, guint modmask, GtkMovementStep step, gint count) {
  gtk_binding_entry_add_signal(set, keyval, GdkModifierType(modmask), "move-cursor", 2, G_TYPE_ENUM, step,
                               G_TYPE_INT, count);
  gtk_binding_entry_add_signal(set, keyval, GDK_SHIFT_MASK, "move-cursor", 2, G_TYPE_ENUM, step, G_TYPE_INT, count);
  if ((modmask & GDK_CONTROL_MASK) == GDK_CONTROL_MASK) return;
  gtk_binding_entry_add_signal(set, keyval, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "move-cursor", 2,
                               G_TYPE_ENUM, step, G_TYPE_INT, count);
  gtk_binding_entry_add_signal(set, keyval, GDK_CONTROL_MASK, "move-cursor", 2, G_TYPE_ENUM, step, G_TYPE_INT,
                               count);
}

// With set false the type is ignored and the window falls back to its parent's cursor. The local
// reference can be dropped after setting because the window keeps its own.
void set_pointer_cursor(GdkWindow* window, GdkCursorType type, bool set) {
  if (window == nullptr) return;
  if (!set) {
    gdk_window_set_cursor(window, nullptr);
    return;
  }
  GdkCursor* cursor = gdk_cursor_new_for_display(gdk_drawable_get_display(window), type);
  gdk_window_set_cursor(window, cursor);
  ruk_cursor_unref(cursor);
}

void emit_activated_for(RukIconView* icon_view, RukIconViewItem* item) {
  GtkTreePath* path = ruk_icon_view_item_path(icon_view, item);
  ruk_icon_view_emit_item_activated(icon_view, path);
  gtk_tree_path_free(path);
}

// The item of a given line number with a given row (columns mode) or
// column (rows mode); rows mode lines are short, columns may be very long.
RukIconViewItem* find_in_line(RukIconView* icon_view, gint line, gint row, gint col) {
  RukIconViewPrivate* priv = icon_view->priv;
  // A line before the first or past the last yields null, which is how a move off the edge ends.
  // The sign is tested first, since a negative line cast to size_t would become huge.
  if (line < 0 || size_t(line) >= priv->lines.size()) return nullptr;
  const RukIconViewLine& l = priv->lines[size_t(line)];
  size_t begin = size_t(l.first), end = begin + size_t(l.count);
  if (rows_mode(priv)) {
    for (size_t i = begin; i < end; i++)
      if (priv->items[i]->col == col) return priv->items[i];
    return nullptr;
  }
  // Finds the first item whose row is not below the one asked for, relying on rows rising within a
  // column. For rows 0 to 4 stored from index 0 and row 3 wanted, mid is 2, then 4, then 3, and lo
  // ends at 3.
  size_t lo = begin, hi = end;
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (priv->items[mid]->row < row)
      lo = mid + 1;
    else
      hi = mid;
  }
  // lo reaches end when the column is shorter than the row asked for, so the bound is tested
  // before the item is read.
  if (lo < end && priv->items[lo]->row == row) return priv->items[lo];
  return nullptr;
}

// The first item after (dir > 0) or before the given one whose row and
// column are the ones asked for.
RukIconViewItem* find_item(RukIconView* icon_view, RukIconViewItem* current, gint row_ofs, gint col_ofs) {
  RukIconViewPrivate* priv = icon_view->priv;
  gint row = current->row + row_ofs;
  gint col = current->col + col_ofs;
  // The line table is used only when it is current and no layout is pending. Otherwise the items
  // themselves are scanned, which is slower but does not depend on the table.
  if (priv->lines_valid && !priv->layout_timer) {
    gint line = rows_mode(priv) ? row : col;
    return find_in_line(icon_view, line, row, col);
  }
  gint index = ruk_icon_view_item_index(icon_view, current);
  // Callers change just one of the two offsets, by 1 or -1, so their sum gives the direction in
  // which to scan.
  gint dir = (row_ofs + col_ofs) > 0 ? 1 : -1;
  for (gint i = index + dir; i >= 0 && size_t(i) < priv->items.size(); i += dir) {
    RukIconViewItem* item = priv->items[size_t(i)];
    if (item->row == row && item->col == col) return item;
  }
  return nullptr;
}

RukIconViewItem* next_in_list(RukIconView* icon_view, RukIconViewItem* item, gint dir) {
  return icon_view->priv->items.at(ruk_icon_view_item_index(icon_view, item) + dir);
}

// Moves the cursor among the cells of one item. On success it returns a cell position and sets
// *count to 0; if the steps run past the item it returns -1 and leaves the rest in *count. With
// two focusable cells, standing on the first, a count of 3 uses one step inside the item and
// leaves 2.
gint find_cell(RukIconView* icon_view,
               RukIconViewItem* item,
               gint cell,
               GtkOrientation orientation,
               gint step,
               gint* count) {
  RukIconViewPrivate* priv = icon_view->priv;
  // Cells are not stacked in the direction of this move, so the count is left untouched and the
  // caller steps from item to item while keeping the same cell.
  if (priv->orientation != orientation) return cell;
  ruk_icon_view_set_cell_data(icon_view, item);

  std::vector<gint> focusable;
  gint current = 0;
  gint text_cell = 0;
  // Cells packed at the start are gathered before those packed at the end, so stepping follows
  // packing groups rather than plain cell_list order. The vector holds cell positions, while
  // current is an index into the vector.
  for (int pass = 0; pass < 2; pass++) {
    for (RukIconViewCellInfo* info : priv->cell_list) {
      if (info->pack_end != (pass == 1)) continue;
      if (!ruk_cell_renderer_get_visible(info->cell)) continue;
      if (info->is_text) text_cell = info->position;
      if (ruk_cell_renderer_get_mode(info->cell) != GTK_CELL_RENDERER_MODE_INERT) {
        if (info->position == cell) current = gint(focusable.size());
        focusable.push_back(info->position);
      }
    }
  }
  // An item with no focusable cell still needs one stop, or the cursor could not rest on it. The
  // last visible text cell stands for it, or position 0 if there is none.
  if (focusable.empty()) focusable.push_back(text_cell);
  gint last = gint(focusable.size()) - 1;
  // A negative cell means the item is entered from outside: forward moves begin at its first stop,
  // backward moves at its last. With a remaining count of 0 that stop is the result.
  if (cell < 0) current = step > 0 ? 0 : last;
  current += *count;
  if (current < 0) {
    *count = current;
    return -1;
  }
  if (current > last) {
    *count = current - last;
    return -1;
  }
  *count = 0;
  return focusable[size_t(current)];
}

void finish_move(RukIconView* icon_view, RukIconViewItem* item, gint cell) {
  RukIconViewPrivate* priv = icon_view->priv;
  ruk_icon_view_scroll_to_item(icon_view, priv->anchor_item, item, FALSE);
  // Shift without Control in multiple mode keeps the old anchor, so the range can grow or shrink
  // around it. Any other move takes the anchor along, and the range selected below is then just
  // the one item.
  if (!(priv->shift_pressed && !priv->ctrl_pressed && priv->anchor_item &&
        priv->selection_mode == GTK_SELECTION_MULTIPLE))
    priv->anchor_item = item;
  ruk_icon_view_set_cursor_item(icon_view, item, cell);
  // With Control held, only the cursor and the anchor move and the selection stays as it is.
  if (priv->ctrl_pressed || priv->selection_mode == GTK_SELECTION_NONE) return;
  gboolean dirty = ruk_icon_view_unselect_all_internal(icon_view);
  // The call stands on the left of the || on purpose: the other way round, a dirty value already
  // true would skip it and leave nothing selected.
  dirty = ruk_icon_view_select_all_between(icon_view, priv->anchor_item, item) || dirty;
  if (dirty) ruk_icon_view_emit_selection_changed(icon_view);
}

// Gives the starting point when there is no cursor yet: a forward move begins at the first item, a
// backward one at the last. To jump to an end of the list instead, the caller negates the count.
RukIconViewItem* end_item(RukIconView* icon_view, gint count) {
  RukIconViewItems& items = icon_view->priv->items;
  if (items.empty()) return nullptr;
  return count > 0 ? items[0] : items[items.size() - 1];
}

void move_cursor_by_steps(RukIconView* icon_view, gint count, GtkOrientation orientation) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->cursor_item == nullptr) {
    if (RukIconViewItem* item = end_item(icon_view, count)) finish_move(icon_view, item, -1);
    return;
  }
  gint dir = count > 0 ? 1 : -1;
  RukIconViewItem* item = priv->cursor_item;
  gint cell = priv->cursor_cell;
  bool horizontal = orientation == GTK_ORIENTATION_HORIZONTAL;
  // Each round first spends steps on the cells of the current item. Whatever is left crosses to a
  // neighbour, which costs one step, and the cell of -1 makes find_cell enter the neighbour from
  // the proper side. Down by 1 over single-cell items leaves 1 after the first round and 0 after
  // crossing, so the second round ends the loop.
  for (;;) {
    cell = find_cell(icon_view, item, cell, orientation, dir, &count);
    if (count == 0) break;
    RukIconViewItem* neighbour;
    // True for horizontal moves in rows mode and vertical moves in columns mode, where the
    // neighbour is simply the next item in list order. Moves across the lines look for the item
    // one row or column away.
    if (rows_mode(priv) == horizontal)
      neighbour = next_in_list(icon_view, item, dir);
    else if (horizontal)
      neighbour = find_item(icon_view, item, 0, dir);
    else
      neighbour = find_item(icon_view, item, dir, 0);
    // When no item lies in that direction the whole move is dropped, so the cursor, anchor and
    // selection stay where they were even if some steps had been possible.
    if (neighbour == nullptr) return;
    item = neighbour;
    count -= dir;
  }
  finish_move(icon_view, item, cell);
}

void move_cursor_page(RukIconView* icon_view, gint count) {
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewItem* cursor = priv->cursor_item;
  if (cursor == nullptr) {
    if (RukIconViewItem* item = end_item(icon_view, count)) finish_move(icon_view, item, -1);
    return;
  }
  // The move goes to the farthest item of the cursor's column that does not pass this y. From y
  // 500 with a page of 300, a count of 1 gives a target of 800 and a count of -1 gives 200.
  gint target = gint(cursor->y + count * ruk_adjustment_get_page_size(priv->vadjustment.get()));
  gint dir = count > 0 ? 1 : -1;
  RukIconViewItem* result = nullptr;
  if (rows_mode(priv) && priv->lines_valid && !priv->layout_timer) {
    for (gint line = cursor->row + dir; line >= 0 && size_t(line) < priv->lines.size(); line += dir) {
      // In rows mode find_in_line compares only the column, so the row of 0 has no effect. A short
      // line without that column is skipped rather than ending the search.
      RukIconViewItem* item = find_in_line(icon_view, line, 0, cursor->col);
      if (item == nullptr) continue;
      if (dir > 0 ? item->y > target : item->y < target) break;
      result = item;
    }
  } else {
    gint index = ruk_icon_view_item_index(icon_view, cursor);
    for (gint i = index + dir; i >= 0 && size_t(i) < priv->items.size(); i += dir) {
      RukIconViewItem* item = priv->items[size_t(i)];
      if (item->col != cursor->col) {
        // In columns mode the cursor's column ends where another begins.
        if (!rows_mode(priv)) break;
        continue;
      }
      if (dir > 0 ? item->y > target : item->y < target) break;
      result = item;
    }
  }
  // Nothing was found if the column has no further item or the nearest one already lies past the
  // target; the cursor then stays.
  if (result) finish_move(icon_view, result, -1);
}

// Runs once after the pointer has rested on an item in single-click mode, and selects it much as a
// press would. Every path returns FALSE, which ends the GLib source, so the stored timer is told
// to forget it first.
gboolean hover_timeout(gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  priv->hover_timer.forget();
  RukIconViewItem* item = priv->prelit_item;
  // Focus, the mode or the item under the pointer may have changed while the timer ran, so all
  // three are tested again.
  if (!ruk_widget_has_focus(GTK_WIDGET(icon_view)) || !priv->single_click || item == nullptr) return FALSE;

  ruk_icon_view_scroll_to_item(icon_view, priv->anchor_item, item, FALSE);
  if (priv->selection_mode == GTK_SELECTION_NONE) {
    ruk_icon_view_set_cursor_item(icon_view, item, -1);
    return FALSE;
  }
  // These are the modifiers from the motion event that started the timer, not those held now.
  bool shift = (priv->hover_modifiers & GDK_SHIFT_MASK) != 0;
  bool ctrl = (priv->hover_modifiers & GDK_CONTROL_MASK) != 0;
  // Shift extends from the anchor to this item. Control added to it keeps what was already
  // selected; without Control the old selection goes first.
  if (shift && priv->selection_mode == GTK_SELECTION_MULTIPLE) {
    if (!ctrl) ruk_icon_view_unselect_all_internal(icon_view);
    ruk_icon_view_set_cursor_item(icon_view, item, -1);
    if (priv->anchor_item == nullptr)
      priv->anchor_item = item;
    else
      ruk_icon_view_select_all_between(icon_view, priv->anchor_item, item);
  } else if (ctrl && (priv->selection_mode == GTK_SELECTION_MULTIPLE ||
                      (priv->selection_mode == GTK_SELECTION_SINGLE && item->selected))) {
    // Control toggles this item alone. In single mode this branch is reached only for a selected
    // item, so it can only deselect; selecting another item goes through the branch below, which
    // clears the old one.
    ruk_icon_view_set_item_selected(icon_view, item, !item->selected);
    ruk_icon_view_queue_draw_item(icon_view, item);
    ruk_icon_view_set_cursor_item(icon_view, item, -1);
    priv->anchor_item = item;
  } else if (!item->selected) {
    ruk_icon_view_unselect_all_internal(icon_view);
    ruk_icon_view_set_item_selected(icon_view, item, true);
    ruk_icon_view_queue_draw_item(icon_view, item);
    ruk_icon_view_set_cursor_item(icon_view, item, -1);
    priv->anchor_item = item;
  } else {
    // The item is already selected, so only the cursor and anchor move, and returning here avoids
    // announcing a selection change that did not happen.
    ruk_icon_view_set_cursor_item(icon_view, item, -1);
    priv->anchor_item = item;
    return FALSE;
  }
  priv->draw_focus = false;
  ruk_icon_view_emit_selection_changed(icon_view);
  return FALSE;
}

}  // namespace

void ruk_icon_view_add_bindings(RukIconViewClass* klass) {
  GtkBindingSet* set = gtk_binding_set_by_class(klass);
  gtk_binding_entry_add_signal(set, GDK_a, GDK_CONTROL_MASK, "select-all", 0);
  gtk_binding_entry_add_signal(set, GDK_a, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK), "unselect-all", 0);
  gtk_binding_entry_add_signal(set, GDK_space, GDK_CONTROL_MASK, "toggle-cursor-item", 0);
  gtk_binding_entry_add_signal(set, GDK_space, GdkModifierType(0), "activate-cursor-item", 0);
  gtk_binding_entry_add_signal(set, GDK_Return, GdkModifierType(0), "activate-cursor-item", 0);
  gtk_binding_entry_add_signal(set, GDK_ISO_Enter, GdkModifierType(0), "activate-cursor-item", 0);
  gtk_binding_entry_add_signal(set, GDK_KP_Enter, GdkModifierType(0), "activate-cursor-item", 0);
  gtk_binding_entry_add_signal(set, GDK_f, GDK_CONTROL_MASK, "start-interactive-search", 0);
  gtk_binding_entry_add_signal(set, GDK_F, GDK_CONTROL_MASK, "start-interactive-search", 0);

  // Keypad keys have key values of their own, so each movement is bound twice. The sign of the
  // count is the direction: -1 is up, left or towards the start.
  add_move_binding(set, GDK_Up, 0, GTK_MOVEMENT_DISPLAY_LINES, -1);
  add_move_binding(set, GDK_KP_Up, 0, GTK_MOVEMENT_DISPLAY_LINES, -1);
  add_move_binding(set, GDK_Down, 0, GTK_MOVEMENT_DISPLAY_LINES, 1);
  add_move_binding(set, GDK_KP_Down, 0, GTK_MOVEMENT_DISPLAY_LINES, 1);
  // Bound once, with Control only.
  gtk_binding_entry_add_signal(set, GDK_p, GDK_CONTROL_MASK, "move-cursor", 2, G_TYPE_ENUM,
                               GTK_MOVEMENT_DISPLAY_LINES, G_TYPE_INT, -1);
  gtk_binding_entry_add_signal(set, GDK_n, GDK_CONTROL_MASK, "move-cursor", 2, G_TYPE_ENUM,
                               GTK_MOVEMENT_DISPLAY_LINES, G_TYPE_INT, 1);
  add_move_binding(set, GDK_Home, 0, GTK_MOVEMENT_BUFFER_ENDS, -1);
  add_move_binding(set, GDK_KP_Home, 0, GTK_MOVEMENT_BUFFER_ENDS, -1);
  add_move_binding(set, GDK_End, 0, GTK_MOVEMENT_BUFFER_ENDS, 1);
  add_move_binding(set, GDK_KP_End, 0, GTK_MOVEMENT_BUFFER_ENDS, 1);
  add_move_binding(set, GDK_Page_Up, 0, GTK_MOVEMENT_PAGES, -1);
  add_move_binding(set, GDK_KP_Page_Up, 0, GTK_MOVEMENT_PAGES, -1);
  add_move_binding(set, GDK_Page_Down, 0, GTK_MOVEMENT_PAGES, 1);
  add_move_binding(set, GDK_KP_Page_Down, 0, GTK_MOVEMENT_PAGES, 1);
  add_move_binding(set, GDK_Right, 0, GTK_MOVEMENT_VISUAL_POSITIONS, 1);
  add_move_binding(set, GDK_Left, 0, GTK_MOVEMENT_VISUAL_POSITIONS, -1);
  add_move_binding(set, GDK_KP_Right, 0, GTK_MOVEMENT_VISUAL_POSITIONS, 1);
  add_move_binding(set, GDK_KP_Left, 0, GTK_MOVEMENT_VISUAL_POSITIONS, -1);
}

// ---- cursor -----------------------------------------------------------------

void ruk_icon_view_set_cursor_item(RukIconView* icon_view, RukIconViewItem* item, gint cursor_cell) {
  RukIconViewPrivate* priv = icon_view->priv;
  // A negative cell means "keep the current cell", so asking for the same item with -1 changes
  // nothing and causes no redraw.
  if (priv->cursor_item == item && (cursor_cell < 0 || cursor_cell == priv->cursor_cell)) return;
  // The old item is queued before the pointer changes and the new one after, so that both the
  // vanishing and the appearing focus mark are painted. A null item just clears the cursor.
  if (priv->cursor_item) ruk_icon_view_queue_draw_item(icon_view, priv->cursor_item);
  priv->cursor_item = item;
  if (cursor_cell >= 0) priv->cursor_cell = cursor_cell;
  if (item) ruk_icon_view_queue_draw_item(icon_view, item);
}

// Both results are optional and are set to null when there is nothing to report. The path is a new
// one for the caller to free; the renderer is the view's own pointer, given without an added
// reference.
gboolean ruk_icon_view_get_cursor(RukIconView* icon_view, GtkTreePath** path, GtkCellRenderer** cell) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewItem* item = priv->cursor_item;
  if (path) *path = item ? ruk_icon_view_item_path(icon_view, item) : nullptr;
  if (cell) {
    *cell = nullptr;
    if (item && priv->cursor_cell >= 0 && size_t(priv->cursor_cell) < priv->cell_list.size())
      *cell = priv->cell_list[size_t(priv->cursor_cell)]->cell;
  }
  return item != nullptr;
}

void ruk_icon_view_set_cursor(RukIconView* icon_view, GtkTreePath* path, GtkCellRenderer* cell, gboolean start_editing) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(path != NULL);
  kal_return_if_fail(cell == NULL || GTK_IS_CELL_RENDERER (cell));
  // A running edit is cancelled before the path is looked up, so it ends even if the path matches
  // no item and the cursor stays put.
  ruk_icon_view_stop_editing(icon_view, TRUE);
  RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path);
  if (item == nullptr) return;
  RukIconViewCellInfo* info = cell ? ruk_icon_view_cell_info_for_renderer(icon_view, cell) : nullptr;
  ruk_icon_view_set_cursor_item(icon_view, item, info ? info->position : -1);
  ruk_icon_view_scroll_to_path(icon_view, path, FALSE, 0.0f, 0.0f);
  // Editing needs a cell that belongs to this view; with no renderer given, or an unknown one, the
  // request only moves the cursor.
  if (start_editing && info) ruk_icon_view_start_editing(icon_view, item, info, nullptr);
}

gboolean ruk_icon_view_real_move_cursor(RukIconView* icon_view, GtkMovementStep step, gint count) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  if (!ruk_widget_has_focus(widget)) return FALSE;
  // Unlike a press or ruk_icon_view_set_cursor, moving by keyboard commits the running edit
  // instead of cancelling it.
  ruk_icon_view_stop_editing(icon_view, FALSE);
  priv->draw_focus = true;
  gtk_widget_grab_focus(widget);

  GdkModifierType state;
  // The modifiers are passed to finish_move through these two fields. They are cleared at the end,
  // so a later move made with no current event counts as unmodified.
  if (gtk_get_current_event_state(&state)) {
    priv->ctrl_pressed = (state & GDK_CONTROL_MASK) != 0;
    priv->shift_pressed = (state & GDK_SHIFT_MASK) != 0;
  }

  switch (step) {
    case GTK_MOVEMENT_LOGICAL_POSITIONS:
    case GTK_MOVEMENT_VISUAL_POSITIONS:
      move_cursor_by_steps(icon_view, count, GTK_ORIENTATION_HORIZONTAL);
      break;
    case GTK_MOVEMENT_DISPLAY_LINES:
      move_cursor_by_steps(icon_view, count, GTK_ORIENTATION_VERTICAL);
      break;
    case GTK_MOVEMENT_PAGES:
      move_cursor_page(icon_view, count);
      break;
    case GTK_MOVEMENT_BUFFER_ENDS:
      // end_item is meant for a missing cursor and picks the opposite end, hence the minus: End
      // has count 1, which becomes -1 and gives the last item.
      if (!priv->items.empty()) finish_move(icon_view, end_item(icon_view, -count), -1);
      break;
    default:
      // Steps no key is bound to (words, paragraphs, ...) leave the cursor.
      break;
  }

  priv->ctrl_pressed = false;
  priv->shift_pressed = false;
  return TRUE;
}

void ruk_icon_view_real_toggle_cursor_item(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewItem* item = priv->cursor_item;
  if (item == nullptr) return;
  switch (priv->selection_mode) {
    case GTK_SELECTION_NONE:
      break;
    case GTK_SELECTION_SINGLE:
      if (item->selected)
        ruk_icon_view_unselect_item(icon_view, item);
      else
        ruk_icon_view_select_item(icon_view, item);
      break;
    case GTK_SELECTION_BROWSE:
      // Browse mode does not let the user give up the selection, so toggling can only select.
      ruk_icon_view_select_item(icon_view, item);
      break;
    case GTK_SELECTION_MULTIPLE:
      ruk_icon_view_set_item_selected(icon_view, item, !item->selected);
      ruk_icon_view_emit_selection_changed(icon_view);
      ruk_icon_view_queue_draw_item(icon_view, item);
      break;
  }
}

void ruk_icon_view_real_select_cursor_item(RukIconView* icon_view) {
  ruk_icon_view_unselect_all(icon_view);
  if (icon_view->priv->cursor_item) ruk_icon_view_select_item(icon_view, icon_view->priv->cursor_item);
}

gboolean ruk_icon_view_real_activate_cursor_item(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewItem* item = priv->cursor_item;
  if (item == nullptr) return FALSE;
  RukIconViewCellInfo* info = nullptr;
  // The stored cell index may not fit the current list of cells, so it is checked before use.
  // Without a valid cell the item itself is activated.
  if (priv->cursor_cell >= 0 && size_t(priv->cursor_cell) < priv->cell_list.size())
    info = priv->cell_list[size_t(priv->cursor_cell)];
  if (info) {
    ruk_icon_view_set_cell_data(icon_view, item);
    GtkCellRendererMode mode = ruk_cell_renderer_get_mode(info->cell);
    if (mode == GTK_CELL_RENDERER_MODE_ACTIVATABLE) {
      // The key counts as handled whatever the renderer answers, so an activatable cell never
      // leads to item activation as well. Inert cells fall through to it.
      ruk_icon_view_activate_cell(icon_view, item, info, nullptr);
      return TRUE;
    }
    if (mode == GTK_CELL_RENDERER_MODE_EDITABLE) {
      ruk_icon_view_start_editing(icon_view, item, info, nullptr);
      return TRUE;
    }
  }
  emit_activated_for(icon_view, item);
  return TRUE;
}

// ---- pointer ----------------------------------------------------------------------

void ruk_icon_view_remove_hover_timeout(RukIconView* icon_view) {
  icon_view->priv->hover_timer.remove();
}

void ruk_icon_view_reset_item_window_cursor(RukIconView* icon_view) {
  set_pointer_cursor(icon_view->priv->bin_window, GDK_LEFT_PTR, false);
}

gboolean ruk_icon_view_button_press_event(GtkWidget* widget, GdkEventButton* event) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  // Coordinates are relative to the event's window and items are laid out in bin_window, so
  // presses in other windows are left to other handlers.
  if (event->window != priv->bin_window) return FALSE;

  // The press decides the selection now; a hover timer still running could change it again a
  // moment later.
  ruk_icon_view_remove_hover_timeout(icon_view);
  if (!ruk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);

  gboolean dirty = FALSE;
  gint x = gint(event->x), y = gint(event->y);
  bool ctrl = (event->state & GDK_CONTROL_MASK) != 0;
  bool shift = (event->state & GDK_SHIFT_MASK) != 0;

  if (event->button == 1 && event->type == GDK_BUTTON_PRESS) {
    RukIconViewCellInfo* info = nullptr;
    RukIconViewItem* item = ruk_icon_view_get_item_at_coords(icon_view, x, y, TRUE, &info);
    if (item != nullptr) {
      // Only a cell that can be activated or edited becomes the cursor cell. For an inert one, or
      // none, -1 leaves the cursor's cell as it was.
      GtkCellRendererMode mode = info ? ruk_cell_renderer_get_mode(info->cell) : GTK_CELL_RENDERER_MODE_INERT;
      gint cursor_cell =
          (mode == GTK_CELL_RENDERER_MODE_ACTIVATABLE || mode == GTK_CELL_RENDERER_MODE_EDITABLE) ? info->position
                                                                                                 : -1;
      ruk_icon_view_scroll_to_item(icon_view, nullptr, item, TRUE);

      if (priv->selection_mode == GTK_SELECTION_NONE) {
        ruk_icon_view_set_cursor_item(icon_view, item, cursor_cell);
      } else if (priv->selection_mode == GTK_SELECTION_MULTIPLE && shift) {
        // Shift replaces the selection with the range from the anchor, and Shift with Control adds
        // the range to it. With no anchor yet, this item becomes the anchor and no range is
        // selected.
        if (!ctrl) ruk_icon_view_unselect_all_internal(icon_view);
        ruk_icon_view_set_cursor_item(icon_view, item, cursor_cell);
        if (priv->anchor_item == nullptr)
          priv->anchor_item = item;
        else
          ruk_icon_view_select_all_between(icon_view, priv->anchor_item, item);
        dirty = TRUE;
      } else if ((priv->selection_mode == GTK_SELECTION_MULTIPLE ||
                  (priv->selection_mode == GTK_SELECTION_SINGLE && item->selected)) &&
                 ctrl) {
        ruk_icon_view_set_item_selected(icon_view, item, !item->selected);
        ruk_icon_view_queue_draw_item(icon_view, item);
        ruk_icon_view_set_cursor_item(icon_view, item, cursor_cell);
        priv->anchor_item = item;
        dirty = TRUE;
      } else if (item->selected) {
        // A plain press on a selected item leaves the selection alone, so a group of selected
        // items stays whole when a drag starts from one of them.
        ruk_icon_view_set_cursor_item(icon_view, item, cursor_cell);
        priv->anchor_item = item;
      } else {
        ruk_icon_view_unselect_all_internal(icon_view);
        ruk_icon_view_set_item_selected(icon_view, item, true);
        ruk_icon_view_queue_draw_item(icon_view, item);
        ruk_icon_view_set_cursor_item(icon_view, item, cursor_cell);
        priv->anchor_item = item;
        dirty = TRUE;
      }

      // A value below 0 means no button is held. Only the first button down is recorded with its
      // position; the release handler compares against it, so a second button pressed meanwhile
      // does not disturb the click.
      if (priv->pressed_button < 0) {
        priv->pressed_button = gint(event->button);
        priv->press_start_x = x;
        priv->press_start_y = y;
      }
      if (priv->last_single_clicked == nullptr) priv->last_single_clicked = item;

      // The old edit has to be gone before a new one starts, because ruk_icon_view_start_editing
      // overwrites edited_item and editable without looking at them.
      ruk_icon_view_stop_editing(icon_view, TRUE);
      if (info != nullptr) {
        if (mode == GTK_CELL_RENDERER_MODE_ACTIVATABLE)
          ruk_icon_view_activate_cell(icon_view, item, info, reinterpret_cast<GdkEvent*>(event));
        else if (mode == GTK_CELL_RENDERER_MODE_EDITABLE)
          ruk_icon_view_start_editing(icon_view, item, info, reinterpret_cast<GdkEvent*>(event));
      }
    } else {
      ruk_icon_view_stop_editing(icon_view, TRUE);
      // A press on empty space clears the selection unless Control is held. Browse mode keeps it,
      // and only multiple mode goes on to draw a rubber band.
      if (priv->selection_mode != GTK_SELECTION_BROWSE) {
        if (!ctrl) dirty = ruk_icon_view_unselect_all_internal(icon_view);
        if (priv->selection_mode == GTK_SELECTION_MULTIPLE) ruk_icon_view_start_rubberbanding(icon_view, x, y);
      }
    }
  }

  // GDK sends this event after the ordinary second press, which has already dealt with selection.
  // Resetting pressed_button to -1 keeps the release that follows from matching, so single-click
  // mode does not activate the item again.
  if (event->button == 1 && event->type == GDK_2BUTTON_PRESS) {
    if (!priv->single_click) {
      if (RukIconViewItem* item = ruk_icon_view_get_item_at_coords(icon_view, x, y, TRUE, nullptr))
        emit_activated_for(icon_view, item);
    }
    priv->last_single_clicked = nullptr;
    priv->pressed_button = -1;
  }

  if (event->type != GDK_2BUTTON_PRESS && event->type != GDK_3BUTTON_PRESS) {
    // An edit this press has just opened holds the focus; taking it back
    // would make the entry end the edit as soon as it appeared.
    if (!ruk_widget_has_focus(widget) && priv->edited_item == nullptr) gtk_widget_grab_focus(widget);
    priv->draw_focus = false;
  }

  // The signal goes out once, after cursor, anchor and any edit are settled, so its handlers see
  // the final state.
  if (dirty) ruk_icon_view_emit_selection_changed(icon_view);
  // Other buttons are reported as unhandled, which lets further handlers, for example for a
  // context menu, receive them.
  return event->button == 1;
}

gboolean ruk_icon_view_button_release_event(GtkWidget* widget, GdkEventButton* event) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->pressed_button == gint(event->button)) {
    // Single-click activation waits for the release and requires it to land on the remembered
    // item, so sliding off before letting go activates nothing. Shift and Control are excluded
    // because they mean selecting.
    if (priv->single_click && (event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK)) == 0) {
      RukIconViewItem* item =
          event->window == priv->bin_window
              ? ruk_icon_view_get_item_at_coords(icon_view, gint(event->x), gint(event->y), TRUE, nullptr)
              : nullptr;
      if (item != nullptr && item == priv->last_single_clicked) emit_activated_for(icon_view, item);
      priv->last_single_clicked = nullptr;
    }
    priv->pressed_button = -1;
  }
  // These run for every release, whichever button it was, so no rubber band or scroll timer
  // outlives the press.
  ruk_icon_view_stop_rubberbanding(icon_view);
  ruk_icon_view_remove_scroll_timeout(icon_view);
  return TRUE;
}

void ruk_icon_view_update_prelit(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  // Refreshes the highlight when items move beneath a pointer at rest. If nothing is highlighted
  // there is nothing to correct, and the next motion event will find the item.
  if (priv->prelit_item == nullptr || priv->bin_window == nullptr || !ruk_widget_is_realized(widget)) return;
  GtkAllocation alloc;
  ruk_widget_get_allocation(widget, &alloc);
  gint wx = 0, wy = 0, x = 0, y = 0;
  // The pointer is needed in two systems: the widget's window tells whether it is over the visible
  // area, and bin_window tells which item it is on. Scrolled down by 500, widget position (50, 40)
  // is (50, 540) in bin_window. Without the first test, an item scrolled out of view could be
  // highlighted.
  gdk_window_get_pointer(ruk_widget_get_window(widget), &wx, &wy, nullptr);
  gdk_window_get_pointer(priv->bin_window, &x, &y, nullptr);
  RukIconViewItem* item = nullptr;
  if (wx >= 0 && wy >= 0 && wx < alloc.width && wy < alloc.height)
    item = ruk_icon_view_get_item_at_coords(icon_view, x, y, TRUE, nullptr);
  if (item == priv->prelit_item) return;
  ruk_icon_view_queue_draw_item(icon_view, priv->prelit_item);
  priv->prelit_item = item;
  if (item != nullptr) ruk_icon_view_queue_draw_item(icon_view, item);
}

gboolean ruk_icon_view_motion_notify_event(GtkWidget* widget, GdkEventMotion* event) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  if (event->window != priv->bin_window) return FALSE;

  ruk_icon_view_maybe_begin_drag(icon_view, event);
  // During a rubber band the motion belongs to it alone, so highlight and hover timer stay
  // untouched.
  if (priv->doing_rubberband) return ruk_icon_view_rubberband_motion(icon_view, event);

  RukIconViewItem* item =
      ruk_icon_view_get_item_at_coords(icon_view, gint(event->x), gint(event->y), TRUE, nullptr);
  // Moves within one item do nothing here, so the hover delay counts from entering the item and is
  // not restarted by small movements.
  if (item != priv->prelit_item) {
    if (priv->prelit_item) ruk_icon_view_queue_draw_item(icon_view, priv->prelit_item);
    priv->prelit_item = item;
    if (item) ruk_icon_view_queue_draw_item(icon_view, item);
    if (priv->single_click) {
      set_pointer_cursor(event->window, GDK_HAND2, item != nullptr);
      if (priv->single_click_timeout > 0) {
        // The timer for the previous item must go before a new one is stored. Moving onto empty
        // space also starts one, but hover_timeout returns when no item is highlighted.
        ruk_icon_view_remove_hover_timeout(icon_view);
        priv->hover_modifiers = event->state;
        priv->hover_timer = kal::Source(
            gdk_threads_add_timeout_full(G_PRIORITY_LOW, priv->single_click_timeout, hover_timeout, icon_view, nullptr));
      }
    }
  }
  return TRUE;
}

gboolean ruk_icon_view_leave_notify_event(GtkWidget* widget, GdkEventCrossing* event) {
  if (ruk_widget_is_realized(widget)) set_pointer_cursor(ruk_widget_get_window(widget), GDK_LEFT_PTR, false);
  GtkWidgetClass* parent = ruk_icon_view_parent_widget_class();
  // A class may leave this handler slot empty, so it is tested before chaining up.
  return parent->leave_notify_event ? parent->leave_notify_event(widget, event) : FALSE;
}

gboolean ruk_icon_view_focus_out_event(GtkWidget* widget, GdkEventFocus*) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  // Losing focus drops a pending hover selection straight away instead of leaving it to the focus
  // test in hover_timeout.
  ruk_icon_view_remove_hover_timeout(icon_view);
  ruk_icon_view_reset_item_window_cursor(icon_view);
  ruk_icon_view_search_hide(icon_view);
  gtk_widget_queue_draw(widget);
  return FALSE;
}

gboolean ruk_icon_view_key_press_event(GtkWidget* widget, GdkEventKey* event) {
  // The parent's handler goes first because key bindings are run from there. Control+a therefore
  // selects all, and only keys that nothing has consumed are offered to the interactive search.
  if (ruk_icon_view_parent_widget_class()->key_press_event(widget, event)) return TRUE;
  return ruk_icon_view_search_key_press(RUK_ICON_VIEW(widget), event);
}

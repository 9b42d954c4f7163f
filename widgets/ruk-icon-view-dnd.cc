// RukIconView: tree-model drag and drop, drop positions and the drag icon.
#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"

namespace {

// Lets rows of the view's tree model be dragged, dropped and reordered, with the model moving the
// data through GtkTreeDragSource and GtkTreeDragDest. A press followed by enough motion starts a
// drag and ties the source row to the drag context. Motion and drop both work out a drop item
// through set_destination and may then request data. ruk_icon_view_drag_data_received thus either
// answers a motion or carries out a drop, told apart by the pending action on the context.
// Positions are kept as row references, so they follow changes to the model in between.
const GtkTargetEntry kRowTargets[] = {
    {const_cast<gchar*>("GTK_TREE_MODEL_ROW"), GTK_TARGET_SAME_WIDGET, 0},
};

const char kSourceRowKey[] = "ruk-icon-view-source-row";
const char kDestRowKey[] = "ruk-icon-view-dest-row";
const char kStatusPendingKey[] = "ruk-icon-view-status-pending";

// Where a drop will land, kept on the drag context from the drop until its data arrives.
struct DestRow {
  GtkTreeRowReference* dest_row;
  gboolean empty_view_drop;  // the append flag: the drop goes after the last row
};

void dest_row_free(gpointer data) {
  auto* dr = static_cast<DestRow*>(data);
  if (dr->dest_row) gtk_tree_row_reference_free(dr->dest_row);
  g_free(dr);
}

// The context owns the reference and frees it when it is replaced or the context goes; a NULL row
// clears it. A reference is needed because the row can shift: if row 3 is dragged and its copy is
// inserted at 1, the original becomes row 4 and the reference follows it.
void set_source_row(GdkDragContext* context, GtkTreeModel* model, GtkTreePath* source_row) {
  g_object_set_data_full(G_OBJECT(context), kSourceRowKey,
                         source_row ? gtk_tree_row_reference_new(model, source_row) : nullptr,
                         GDestroyNotify(gtk_tree_row_reference_free));
}

// Returns a new path for the caller to free, or NULL when no row is set or the row has left the
// model.
GtkTreePath* get_source_row(GdkDragContext* context) {
  auto* ref = static_cast<GtkTreeRowReference*>(g_object_get_data(G_OBJECT(context), kSourceRowKey));
  return ref ? gtk_tree_row_reference_get_path(ref) : nullptr;
}

void set_dest_row(GdkDragContext* context, GtkTreeModel* model, GtkTreePath* dest_row, gboolean append) {
  if (dest_row == nullptr) {
    g_object_set_data_full(G_OBJECT(context), kDestRowKey, nullptr, nullptr);
    return;
  }
  auto* dr = g_new0(DestRow, 1);
  dr->dest_row = gtk_tree_row_reference_new(model, dest_row);
  dr->empty_view_drop = append;
  g_object_set_data_full(G_OBJECT(context), kDestRowKey, dr, dest_row_free);
}

// Writes *append only when a destination is stored, so the caller has to initialise it. The path
// is the caller's to free.
GtkTreePath* get_dest_row(GdkDragContext* context, gboolean* append) {
  auto* dr = static_cast<DestRow*>(g_object_get_data(G_OBJECT(context), kDestRowKey));
  if (dr == nullptr) return nullptr;
  GtkTreePath* path = dr->dest_row ? gtk_tree_row_reference_get_path(dr->dest_row) : nullptr;
  if (append) *append = dr->empty_view_drop;
  return path;
}

// Action 0 is stored as a NULL pointer and so reads back the same as never set: no motion is
// waiting for data.
void set_status_pending(GdkDragContext* context, GdkDragAction action) {
  g_object_set_data(G_OBJECT(context), kStatusPendingKey, GINT_TO_POINTER(action));
}

GdkDragAction get_status_pending(GdkDragContext* context) {
  return GdkDragAction(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(context), kStatusPendingKey)));
}

// A NULL model is warned about like one without the interface. On false the calling handler has to
// give up, since it would otherwise cast the model to an interface it lacks.
bool check_model_dnd(GtkTreeModel* model, GType required_iface, const gchar* signal) {
  if (model == nullptr || !G_TYPE_CHECK_INSTANCE_TYPE(model, required_iface)) {
    g_warning(
        "You must override the default '%s' handler on RukIconView when using models that don't support the %s "
        "interface and enabling drag-and-drop. The simplest way to do this is to connect to '%s' and call "
        "g_signal_stop_emission_by_name() in your signal handler to prevent the default handler from running. Look "
        "at the source code for the default handler in gtkiconview.c to get an idea what your handler should do. "
        "(gtkiconview.c is in the GTK+ source code.) If you're using GTK+ from a language other than C, there may "
        "be a more natural way to override default handlers, e.g. via derivation.",
        signal, g_type_name(required_iface), signal);
    return false;
  }
  return true;
}

// Setting up or removing a drag source or destination by hand ends the built-in reordering, so the
// property is switched off and announced. It does nothing while the flag is already off.
void unset_reorderable(RukIconView* icon_view) {
  if (icon_view->priv->reorderable) {
    icon_view->priv->reorderable = false;
    g_object_notify(G_OBJECT(icon_view), "reorderable");
  }
}

// Autoscroll while a drag hovers near an edge. The pointer and the edges
// are both taken relative to the widget's own window, so the view scrolls
// wherever it sits inside its toplevel.
gboolean drag_scroll_timeout(gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  RukIconViewPrivate* priv = icon_view->priv;
  GdkWindow* window = ruk_widget_get_window(GTK_WIDGET(icon_view));
  // TRUE keeps the timer running even without a window; it is stopped through
  // ruk_icon_view_remove_scroll_timeout.
  if (window == nullptr) return TRUE;
  gint px, py, width, height;
  gdk_window_get_pointer(window, &px, &py, nullptr);
  ruk_drawable_get_size(window, &width, &height);

  // Within 30 pixels of an edge the step grows the closer the pointer gets, and it grows further
  // outside the window. With a height of 200, y = 10 gives -20, y = 100 gives 0 and y = 190 gives
  // 20. The horizontal step works the same way.
  gint vstep = py - 30;
  if (vstep > 0) vstep = MAX(0, py - (height - 30));
  gint hstep = px - 30;
  if (hstep > 0) hstep = MAX(0, px - (width - 30));

  auto scroll = [](GtkAdjustment* adj, gint step) {
    if (step == 0) return;
    gfloat value = gfloat(ruk_adjustment_get_value(adj)) + gfloat(step);
    gfloat lower = gfloat(ruk_adjustment_get_lower(adj));
    // The highest useful value shows the last page. When the content is smaller than a page, upper
    // minus page size falls below lower, and MAX keeps the range for CLAMP from turning inside
    // out.
    gfloat upper = MAX(lower, gfloat(ruk_adjustment_get_upper(adj) - ruk_adjustment_get_page_size(adj)));
    gtk_adjustment_set_value(adj, CLAMP(value, lower, upper));
  };
  scroll(priv->vadjustment.get(), vstep);
  scroll(priv->hadjustment.get(), hstep);
  return TRUE;
}

// Turns the highlighted item and side into the row to insert before. In a model of 5 rows, RIGHT
// of row 2 becomes path 3. RIGHT of row 4 stays at 4 with *drop_append set, because there is no
// row 5 for a row reference to hold. The other sides keep the item's own path. The caller frees
// the path.
GtkTreePath* get_logical_destination(RukIconView* icon_view, gboolean* drop_append) {
  RukIconViewPrivate* priv = icon_view->priv;
  *drop_append = FALSE;
  GtkTreePath* path = nullptr;
  RukIconViewDropPosition pos;
  ruk_icon_view_get_drag_dest_item(icon_view, &path, &pos);
  if (path == nullptr) return nullptr;
  if (pos == RUK_ICON_VIEW_DROP_RIGHT || pos == RUK_ICON_VIEW_DROP_BELOW) {
    GtkTreeIter iter;
    if (priv->model.get() && gtk_tree_model_get_iter(priv->model.get(), &iter, path) &&
        gtk_tree_model_iter_next(priv->model.get(), &iter)) {
      gtk_tree_path_next(path);
    } else {
      *drop_append = TRUE;
    }
  }
  return path;
}

// Shared by motion and drop: finds the target, the drop item and the action, and moves the
// highlight there. On FALSE the action is 0 and the target GDK_NONE.
gboolean set_destination(RukIconView* icon_view,
                         GdkDragContext* context,
                         gint x,
                         gint y,
                         GdkDragAction* suggested_action,
                         GdkAtom* target) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  *suggested_action = GdkDragAction(0);
  *target = GDK_NONE;

  // The view takes no drops, so a highlight or scroll timer that may remain from before is removed
  // too.
  if (!priv->dest_set) {
    ruk_icon_view_set_drag_dest_item(icon_view, nullptr, RUK_ICON_VIEW_DROP_LEFT);
    ruk_icon_view_remove_scroll_timeout(icon_view);
    return FALSE;
  }
  *target = gtk_drag_dest_find_target(widget, context, priv->dest_targets.get());
  if (*target == GDK_NONE) return FALSE;

  // The drag reports widget coordinates; items live in content coordinates,
  // so the scroll offsets are added before looking for the item.
  gint cx = 0, cy = 0;
  ruk_icon_view_widget_to_icon_coords(icon_view, x, y, &cx, &cy);
  GtkTreePath* path = nullptr;
  RukIconViewDropPosition pos = RUK_ICON_VIEW_DROP_INTO;
  // ruk_icon_view_get_dest_item_at_pos refuses negative coordinates and a missing bin_window, so
  // both are tested first. A pointer over no item counts as behind the last one: with 5 rows that
  // is path 4 with DROP_BELOW, which get_logical_destination turns into an append.
  if (priv->bin_window == nullptr || cx < 0 || cy < 0 ||
      !ruk_icon_view_get_dest_item_at_pos(icon_view, cx, cy, &path, &pos)) {
    gint n = priv->model.get() ? gtk_tree_model_iter_n_children(priv->model.get(), nullptr) : 0;
    if (n > 0) {
      path = gtk_tree_path_new_from_indices(n - 1, -1);
      pos = RUK_ICON_VIEW_DROP_BELOW;
    } else {
      path = gtk_tree_path_new_from_indices(0, -1);
      pos = RUK_ICON_VIEW_DROP_ABOVE;
    }
  }

  *suggested_action = ruk_drag_context_get_suggested_action(context);
  // Inside the same view a drag means moving the row, so a move replaces the suggested action
  // whenever the source allows one.
  if (gtk_drag_get_source_widget(context) == widget && (ruk_drag_context_get_actions(context) & GDK_ACTION_MOVE))
    *suggested_action = GDK_ACTION_MOVE;

  ruk_icon_view_set_drag_dest_item(icon_view, path, pos);
  gtk_tree_path_free(path);
  return TRUE;
}

}  // namespace

// The current index of the highlighted drop item, or -1 when there is none or its row has left the
// model.
gint ruk_icon_view_drag_dest_index(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->dest_item == nullptr) return -1;
  GtkTreePath* path = gtk_tree_row_reference_get_path(priv->dest_item);
  if (path == nullptr) return -1;
  gint index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return index;
}

void ruk_icon_view_maybe_begin_drag(RukIconView* icon_view, GdkEventMotion* event) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* widget = GTK_WIDGET(icon_view);
  // pressed_button is negative when no press is waiting to become a drag.
  if (!priv->source_set || priv->pressed_button < 0) return;
  if (!gtk_drag_check_threshold(widget, priv->press_start_x, priv->press_start_y, gint(event->x), gint(event->y)))
    return;
  if (priv->model.get() == nullptr) return;

  // Cleared before the checks that follow, so one press tries to start a drag at most once, even
  // if there is no item under it or the model refuses. The number is saved first because
  // gtk_drag_begin needs it.
  gint button = priv->pressed_button;
  priv->pressed_button = -1;
  // Looks under the point of the press, since the pointer has by now moved past the drag threshold
  // and may be over another item.
  RukIconViewItem* item =
      ruk_icon_view_get_item_at_coords(icon_view, priv->press_start_x, priv->press_start_y, TRUE, nullptr);
  if (item == nullptr) return;
  GtkTreePath* path = ruk_icon_view_item_path(icon_view, item);
  // The model can refuse single rows, and a model that is no GtkTreeDragSource starts no drag here
  // at all.
  if (GTK_IS_TREE_DRAG_SOURCE(priv->model.get()) &&
      gtk_tree_drag_source_row_draggable(GTK_TREE_DRAG_SOURCE(priv->model.get()), path)) {
    GdkDragContext* context = gtk_drag_begin(widget, priv->source_targets.get(), priv->source_actions, button,
                                             reinterpret_cast<GdkEvent*>(event));
    // gtk_drag_begin emits "drag-begin" before it returns, so the source row is not yet on the
    // context while that signal runs. ruk_icon_view_drag_begin therefore finds the item again from
    // the press position.
    set_source_row(context, priv->model.get(), path);
  }
  gtk_tree_path_free(path);
}

void ruk_icon_view_drag_begin(GtkWidget* widget, GdkDragContext* context) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  if (!priv->source_set && !priv->dest_set) return;
  RukIconViewItem* item =
      ruk_icon_view_get_item_at_coords(icon_view, priv->press_start_x, priv->press_start_y, TRUE, nullptr);
  if (item == nullptr) return;
  GtkTreePath* path = ruk_icon_view_item_path(icon_view, item);
  auto icon = kal::adopt(ruk_icon_view_create_drag_icon(icon_view, path));
  gtk_tree_path_free(path);
  if (!icon) return;
  // The hot spot is the pressed point inside the item, plus one for the margin of the pixmap. A
  // press at x = 110 on an item at x = 100 gives 11, so the picture keeps its place under the
  // pointer.
  gtk_drag_set_icon_pixmap(context, gdk_drawable_get_colormap(icon.get()), icon.get(), nullptr,
                           priv->press_start_x - item->x + 1, priv->press_start_y - item->y + 1);
}

void ruk_icon_view_drag_end(GtkWidget*, GdkDragContext*) {}

void ruk_icon_view_drag_data_get(GtkWidget* widget,
                                 GdkDragContext* context,
                                 GtkSelectionData* selection_data,
                                 guint,
                                 guint) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(widget)->priv;
  if (priv->model.get() == nullptr || !priv->source_set) return;
  GtkTreePath* path = get_source_row(context);
  if (path == nullptr) return;
  // The model's own drag source goes first. Only when it is missing or supplies nothing is the
  // standard row target filled in here, with the model and the path.
  if (!(GTK_IS_TREE_DRAG_SOURCE(priv->model.get()) &&
        gtk_tree_drag_source_drag_data_get(GTK_TREE_DRAG_SOURCE(priv->model.get()), path, selection_data))) {
    if (ruk_selection_data_get_target(selection_data) == ruk_atom_intern("GTK_TREE_MODEL_ROW"))
      gtk_tree_set_row_drag_data(selection_data, priv->model.get(), path);
  }
  gtk_tree_path_free(path);
}

// Second half of a move: it runs after the destination has taken the data. By then the insertion
// may have shifted the original, so its path is read from the row reference at this point and not
// earlier.
void ruk_icon_view_drag_data_delete(GtkWidget* widget, GdkDragContext* context) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(widget)->priv;
  if (!check_model_dnd(priv->model.get(), GTK_TYPE_TREE_DRAG_SOURCE, "drag_data_delete")) return;
  if (!priv->source_set) return;
  GtkTreePath* path = get_source_row(context);
  if (path == nullptr) return;
  gtk_tree_drag_source_drag_data_delete(GTK_TREE_DRAG_SOURCE(priv->model.get()), path);
  gtk_tree_path_free(path);
  // With the reference cleared, a repeated request finds no row and deletes nothing more.
  set_source_row(context, nullptr, nullptr);
}

// Runs ahead of a drop as well, because GTK emits "drag-leave" before "drag-drop". The drop can
// therefore not rely on the highlight and works out its destination anew.
void ruk_icon_view_drag_leave(GtkWidget* widget, GdkDragContext*, guint) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  ruk_icon_view_set_drag_dest_item(icon_view, nullptr, RUK_ICON_VIEW_DROP_LEFT);
  ruk_icon_view_remove_scroll_timeout(icon_view);
}

// TRUE tells GTK that the view deals with this position, even when the status it reports is 0;
// FALSE means the view is no drop site here.
gboolean ruk_icon_view_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  GdkDragAction suggested;
  GdkAtom target;
  if (!set_destination(icon_view, context, x, y, &suggested, &target)) return FALSE;

  GtkTreePath* path = nullptr;
  ruk_icon_view_get_drag_dest_item(icon_view, &path, nullptr);
  if (path != nullptr) {
    // Started once and kept across motions, because scrolling has to go on while the pointer rests
    // near an edge and no motion events come. It fires every 50 milliseconds.
    if (!priv->scroll_timer) priv->scroll_timer = kal::Source(gdk_threads_add_timeout(50, drag_scroll_timeout, icon_view));
    if (target == ruk_atom_intern("GTK_TREE_MODEL_ROW")) {
      // The drop's validity depends on the row data; ask for it and
      // answer the motion once it is there.
      set_status_pending(context, suggested);
      gtk_drag_get_data(widget, context, target, time);
    } else {
      // Clears an action that an earlier motion may have left pending; this motion is answered at
      // once.
      set_status_pending(context, GdkDragAction(0));
      gdk_drag_status(context, suggested, time);
    }
    gtk_tree_path_free(path);
  } else {
    // Action 0 tells the source that nothing can be dropped here.
    gdk_drag_status(context, GdkDragAction(0), time);
  }
  return TRUE;
}

gboolean ruk_icon_view_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  ruk_icon_view_remove_scroll_timeout(icon_view);
  if (!priv->dest_set) return FALSE;
  if (!check_model_dnd(priv->model.get(), GTK_TYPE_TREE_DRAG_DEST, "drag_drop")) return FALSE;
  GdkDragAction suggested;
  GdkAtom target;
  // Finds the destination from the drop coordinates and sets the highlight again for
  // get_logical_destination to read.
  if (!set_destination(icon_view, context, x, y, &suggested, &target)) return FALSE;

  gboolean drop_append = FALSE;
  GtkTreePath* path = get_logical_destination(icon_view, &drop_append);
  if (target != GDK_NONE && path != nullptr) {
    // Must be 0 before the data is requested: with an action still pending,
    // ruk_icon_view_drag_data_received would take the dropped data for the answer to a motion and
    // insert nothing.
    set_status_pending(context, GdkDragAction(0));
    // Kept on the context because the highlight it was derived from is cleared just below, before
    // the data arrives.
    set_dest_row(context, priv->model.get(), path, drop_append);
  }
  if (path) gtk_tree_path_free(path);
  ruk_icon_view_set_drag_dest_item(icon_view, nullptr, RUK_ICON_VIEW_DROP_LEFT);
  if (target == GDK_NONE) return FALSE;
  // The row is inserted in ruk_icon_view_drag_data_received once the source has answered, not
  // here.
  gtk_drag_get_data(widget, context, target, time);
  return TRUE;
}

void ruk_icon_view_drag_data_received(GtkWidget* widget,
                                      GdkDragContext* context,
                                      gint,
                                      gint,
                                      GtkSelectionData* selection_data,
                                      guint,
                                      guint time) {
  RukIconView* icon_view = RUK_ICON_VIEW(widget);
  RukIconViewPrivate* priv = icon_view->priv;
  if (!check_model_dnd(priv->model.get(), GTK_TYPE_TREE_DRAG_DEST, "drag_data_received")) return;
  if (!priv->dest_set) return;
  GtkTreeDragDest* dest = GTK_TREE_DRAG_DEST(priv->model.get());

  GdkDragAction suggested = get_status_pending(context);
  // An action is pending, so the data was requested by a motion: the model only judges whether it
  // could be dropped, and nothing is inserted.
  if (suggested != 0) {
    gboolean append = FALSE;
    GtkTreePath* path = get_logical_destination(icon_view, &append);
    // The append flag is not applied here, so for a drop behind the last row the model is asked
    // about the last row itself.
    if (path == nullptr || !gtk_tree_drag_dest_row_drop_possible(dest, path, selection_data))
      suggested = GdkDragAction(0);
    if (path) gtk_tree_path_free(path);
    gdk_drag_status(context, suggested, time);
    if (suggested == 0) ruk_icon_view_set_drag_dest_item(icon_view, nullptr, RUK_ICON_VIEW_DROP_LEFT);
    // The drag is still going on, so it must not be finished here.
    return;
  }

  gboolean append = FALSE;
  GtkTreePath* dest_row = get_dest_row(context, &append);
  if (dest_row == nullptr) return;
  // The stored reference could only name an existing row. With 5 rows, an append holds path 4,
  // which becomes 5, the position behind the end.
  if (append) gtk_tree_path_next(dest_row);
  // A negative length means the source delivered no data, so the model is not asked to insert any.
  gboolean accepted = ruk_selection_data_get_length(selection_data) >= 0 &&
                      gtk_tree_drag_dest_drag_data_received(dest, dest_row, selection_data);
  // For a move this also asks the source to delete its row, which leads to
  // ruk_icon_view_drag_data_delete. The insertion has to come first, as the source row may be what
  // the data refers to.
  gtk_drag_finish(context, accepted, gdk_drag_context_get_selected_action(context) == GDK_ACTION_MOVE, time);
  gtk_tree_path_free(dest_row);
  set_dest_row(context, nullptr, nullptr, FALSE);
}

// Frees the row reference of the highlight and both target lists. A second call finds nothing left
// to free.
void ruk_icon_view_dnd_dispose(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  ruk_icon_view_set_drag_dest_item(icon_view, nullptr, RUK_ICON_VIEW_NO_DROP);
  priv->source_targets.reset();
  priv->dest_targets.reset();
}

// ---- public operations ------------------------------------------------------------

void ruk_icon_view_enable_model_drag_source(RukIconView* icon_view,
                                            GdkModifierType,
                                            const GtkTargetEntry* targets,
                                            gint n_targets,
                                            GdkDragAction actions) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  // With no button mask and no targets GTK starts no drag by itself;
  // ruk_icon_view_maybe_begin_drag does so with source_targets. The modifier argument is not used.
  gtk_drag_source_set(GTK_WIDGET(icon_view), GdkModifierType(0), nullptr, 0, actions);
  priv->source_targets = kal::adopt(gtk_target_list_new(targets, guint(n_targets)));
  priv->source_actions = actions;
  priv->source_set = true;
  unset_reorderable(icon_view);
}

void ruk_icon_view_enable_model_drag_dest(RukIconView* icon_view,
                                          const GtkTargetEntry* targets,
                                          gint n_targets,
                                          GdkDragAction actions) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  // Without default behaviour GTK leaves highlight, status and finish to the handlers above, which
  // match against dest_targets.
  gtk_drag_dest_set(GTK_WIDGET(icon_view), GtkDestDefaults(0), nullptr, 0, actions);
  priv->dest_targets = kal::adopt(gtk_target_list_new(targets, guint(n_targets)));
  priv->dest_actions = actions;
  priv->dest_set = true;
  unset_reorderable(icon_view);
}

void ruk_icon_view_unset_model_drag_source(RukIconView* icon_view) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  // Without this check, gtk_drag_source_unset would also remove a drag source that was set on the
  // widget by other means.
  if (priv->source_set) {
    gtk_drag_source_unset(GTK_WIDGET(icon_view));
    priv->source_targets.reset();
    priv->source_set = false;
  }
  unset_reorderable(icon_view);
}

void ruk_icon_view_unset_model_drag_dest(RukIconView* icon_view) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->dest_set) {
    gtk_drag_dest_unset(GTK_WIDGET(icon_view));
    priv->dest_targets.reset();
    // From here on set_destination turns down motions and drops, including those of a drag already
    // under way.
    priv->dest_set = false;
  }
  unset_reorderable(icon_view);
}

gboolean ruk_icon_view_get_reorderable(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  return icon_view->priv->reorderable;
}

void ruk_icon_view_set_reorderable(RukIconView* icon_view, gboolean reorderable) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->reorderable == bool(reorderable)) return;
  if (reorderable) {
    // Row targets are limited to the same widget, so this setup never takes rows from another
    // view.
    ruk_icon_view_enable_model_drag_source(icon_view, GDK_BUTTON1_MASK, kRowTargets, G_N_ELEMENTS(kRowTargets),
                                           GDK_ACTION_MOVE);
    ruk_icon_view_enable_model_drag_dest(icon_view, kRowTargets, G_N_ELEMENTS(kRowTargets), GDK_ACTION_MOVE);
  } else {
    ruk_icon_view_unset_model_drag_source(icon_view);
    ruk_icon_view_unset_model_drag_dest(icon_view);
  }
  // Set after the calls above, because each of them clears the flag through unset_reorderable.
  icon_view->priv->reorderable = reorderable;
  g_object_notify(G_OBJECT(icon_view), "reorderable");
}

// Moves the drop highlight and queues a redraw of the old and the new item. A NULL path only
// removes it.
void ruk_icon_view_set_drag_dest_item(RukIconView* icon_view, GtkTreePath* path, RukIconViewDropPosition pos) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->dest_item) {
    // The path has to be read before the reference is freed. It is NULL when the row has left the
    // model, and then there is no old item to redraw.
    GtkTreePath* old = gtk_tree_row_reference_get_path(priv->dest_item);
    gtk_tree_row_reference_free(priv->dest_item);
    priv->dest_item = nullptr;
    if (old) {
      if (RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, old))
        ruk_icon_view_queue_draw_item(icon_view, item);
      gtk_tree_path_free(old);
    }
  }
  // Stored even without a path, so the side has a meaning only while dest_item is set.
  priv->dest_pos = pos;
  if (path && priv->model.get()) {
    priv->dest_item = gtk_tree_row_reference_new(priv->model.get(), path);
    if (RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path))
      ruk_icon_view_queue_draw_item(icon_view, item);
  }
}

// The path is a new one for the caller to free, or NULL without a drop item. Either output may be
// NULL when it is not wanted.
void ruk_icon_view_get_drag_dest_item(RukIconView* icon_view, GtkTreePath** path, RukIconViewDropPosition* pos) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  RukIconViewPrivate* priv = icon_view->priv;
  if (path) *path = priv->dest_item ? gtk_tree_row_reference_get_path(priv->dest_item) : nullptr;
  if (pos) *pos = priv->dest_pos;
}

gboolean ruk_icon_view_get_dest_item_at_pos(RukIconView* icon_view,
                                            gint drag_x,
                                            gint drag_y,
                                            GtkTreePath** path,
                                            RukIconViewDropPosition* pos) {
  // Takes content coordinates, so callers with widget coordinates convert them first, as
  // set_destination does.
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  kal_return_val_if_fail(drag_x >= 0, FALSE);
  kal_return_val_if_fail(drag_y >= 0, FALSE);
  kal_return_val_if_fail(icon_view->priv->bin_window != NULL, FALSE);
  if (path) *path = nullptr;
  RukIconViewItem* item = ruk_icon_view_get_item_at_coords(icon_view, drag_x, drag_y, FALSE, nullptr);
  if (item == nullptr) return FALSE;
  if (path) *path = ruk_icon_view_item_path(icon_view, item);
  if (pos) {
    // The outer quarters left and right are tested first and so win in the corners; the middle
    // half is then split by height. For an item at x = 40 with width 80, x below 60 is LEFT and
    // above 100 is RIGHT. In between, with y = 0 and height 40, y below 10 is ABOVE, above 30 is
    // BELOW, and the rest is INTO.
    if (drag_x < item->x + item->width / 4)
      *pos = RUK_ICON_VIEW_DROP_LEFT;
    else if (drag_x > item->x + item->width * 3 / 4)
      *pos = RUK_ICON_VIEW_DROP_RIGHT;
    else if (drag_y < item->y + item->height / 4)
      *pos = RUK_ICON_VIEW_DROP_ABOVE;
    else if (drag_y > item->y + item->height * 3 / 4)
      *pos = RUK_ICON_VIEW_DROP_BELOW;
    else
      *pos = RUK_ICON_VIEW_DROP_INTO;
  }
  return TRUE;
}

// Paints the item into a pixmap of its own, which the caller has to unref. NULL comes back when
// the widget is not realized, the path has no item, or the item's width is negative.
GdkPixmap* ruk_icon_view_create_drag_icon(RukIconView* icon_view, GtkTreePath* path) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), nullptr);
  kal_return_val_if_fail(gtk_tree_path_get_depth (path) > 0, nullptr);
  GtkWidget* widget = GTK_WIDGET(icon_view);
  RukIconViewPrivate* priv = icon_view->priv;
  if (!ruk_widget_is_realized(widget)) return nullptr;
  RukIconViewItem* item = ruk_icon_view_item_for_path(icon_view, path);
  if (item == nullptr || item->width < 0) return nullptr;

  // Two pixels larger than the item each way, which leaves a margin of one pixel on every side.
  // ruk_icon_view_drag_begin adds the same pixel to the hot spot, so the two have to change
  // together.
  GdkPixmap* drawable = gdk_pixmap_new(priv->bin_window, item->width + 2, item->height + 2, -1);
  RukPaintContext* context = ruk_paint_context_new(widget, drawable, nullptr, nullptr);
  GtkStyle* style = ruk_widget_get_style(widget);
  // A new pixmap has undefined content, so all of it is filled with the background colour before
  // the item is painted.
  ruk_paint_context_set_fg_color(context, &style->base[ruk_widget_get_state(widget)]);
  ruk_paint_context_draw_rectangle(context, TRUE, 0, 0, item->width + 2, item->height + 2);
  // Painted at (1, 1), inside the margin, and not at the item's place in the view.
  ruk_icon_view_paint_item(icon_view, item, context, 1, 1);
  ruk_paint_context_set_fg_color(context, &style->black);
  ruk_paint_context_draw_rectangle(context, FALSE, 1, 1, item->width + 1, item->height + 1);
  ruk_paint_context_free(context);
  return drawable;
}

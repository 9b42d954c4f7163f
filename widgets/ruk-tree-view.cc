// The toolkit's tree view with single-click mode and a press on a selected
// row that keeps a multiple selection together for dragging.
#include "widgets/ruk-tree-view.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-utils.h"

struct _RukTreeViewPrivate {
  gboolean single_click;
  // The current press may activate its row when the button is released.
  gboolean activate_on_release;
  guint single_click_timeout;  // ms until a hovered row is selected; 0: never
  kal::Source hover_timer;  // the pending hover selection
  guint single_click_timeout_state;  // modifiers of the motion that started it
  GtkTreePath* hover_path;  // row under the pointer in single-click mode
  // Set while the toolkit handles a press in single-click mode: there
  // only the release activates.
  gboolean suppress_activation;
};

G_DEFINE_TYPE_WITH_PRIVATE(RukTreeView, ruk_tree_view, GTK_TYPE_TREE_VIEW)

namespace {

enum { PROP_0, PROP_SINGLE_CLICK, PROP_SINGLE_CLICK_TIMEOUT };

GtkWidgetClass* parent_widget_class() { return GTK_WIDGET_CLASS(ruk_tree_view_parent_class); }

void cancel_timeout(RukTreeViewPrivate* priv) { priv->hover_timer.remove(); }

void clear_hover_path(RukTreeViewPrivate* priv) {
  if (priv->hover_path != nullptr) {
    gtk_tree_path_free(priv->hover_path);
    priv->hover_path = nullptr;
  }
}

gboolean has_no_modifier(guint state) { return (state & gtk_accelerator_get_default_mod_mask()) == 0; }

GtkTreePath* path_at(GtkTreeView* tree_view, gdouble x, gdouble y, GtkTreeViewColumn** column = nullptr) {
  GtkTreePath* path = nullptr;
  if (!gtk_tree_view_get_path_at_pos(tree_view, gint(x), gint(y), &path, column, nullptr, nullptr)) return nullptr;
  return path;
}

void free_path_list(GList* paths) {
  for (GList* node = paths; node != nullptr; node = node->next) gtk_tree_path_free(static_cast<GtkTreePath*>(node->data));
  g_list_free(paths);
}

gboolean ruk_tree_view_button_press_event(GtkWidget* widget, GdkEventButton* event) {
  auto* tree_view = RUK_TREE_VIEW(widget);
  RukTreeViewPrivate* priv = tree_view->priv;
  GtkTreeView* gtk_view = GTK_TREE_VIEW(widget);

  priv->activate_on_release = FALSE;
  cancel_timeout(priv);

  if (event->window != gtk_tree_view_get_bin_window(gtk_view))
    return parent_widget_class()->button_press_event(widget, event);

  GtkTreeSelection* selection = gtk_tree_view_get_selection(gtk_view);
  gboolean no_modifier = has_no_modifier(event->state);
  GtkTreePath* path = path_at(gtk_view, event->x, event->y);

  // A click on empty space clears the selection.
  if (path == nullptr && no_modifier) gtk_tree_selection_unselect_all(selection);

  if (priv->single_click) {
    // The first click of the pair has activated the row already.
    if (event->type == GDK_2BUTTON_PRESS) {
      if (path != nullptr) gtk_tree_path_free(path);
      return TRUE;
    }
    priv->activate_on_release = event->type == GDK_BUTTON_PRESS && event->button == 1 && no_modifier;
  }

  // The toolkit collapses the selection to the pressed row; keep a
  // multiple selection together so that it can be dragged (the release
  // collapses it when no drag follows).
  GList* selected = nullptr;
  gboolean plain_press = event->type == GDK_BUTTON_PRESS && no_modifier && path != nullptr;
  if (plain_press && gtk_tree_selection_path_is_selected(selection, path))
    selected = gtk_tree_selection_get_selected_rows(selection, nullptr);

  // The toolkit recognises a double click on its own from the second
  // plain press (before the double-click event arrives) and activates the
  // row; in single-click mode the first click did that already.
  priv->suppress_activation = priv->single_click;
  gboolean result = parent_widget_class()->button_press_event(widget, event);
  priv->suppress_activation = FALSE;

  if (selected != nullptr && gtk_tree_selection_path_is_selected(selection, path)) {
    for (GList* node = selected; node != nullptr; node = node->next)
      gtk_tree_selection_select_path(selection, static_cast<GtkTreePath*>(node->data));
  }
  free_path_list(selected);
  if (path != nullptr) gtk_tree_path_free(path);
  return result;
}

gboolean ruk_tree_view_button_release_event(GtkWidget* widget, GdkEventButton* event) {
  auto* tree_view = RUK_TREE_VIEW(widget);
  RukTreeViewPrivate* priv = tree_view->priv;
  GtkTreeView* gtk_view = GTK_TREE_VIEW(widget);

  if (event->window == gtk_tree_view_get_bin_window(gtk_view)) {
    if (priv->single_click && priv->activate_on_release) {
      priv->activate_on_release = FALSE;
      GtkTreeViewColumn* column = nullptr;
      if (GtkTreePath* path = path_at(gtk_view, event->x, event->y, &column)) {
        gtk_tree_view_row_activated(gtk_view, path, column);
        gtk_tree_path_free(path);
      }
    } else if (has_no_modifier(event->state)) {
      // The collapse to one row that the press held back.
      GtkTreeSelection* selection = gtk_tree_view_get_selection(gtk_view);
      if (GtkTreePath* path = path_at(gtk_view, event->x, event->y)) {
        if (gtk_tree_selection_path_is_selected(selection, path)) {
          gtk_tree_selection_unselect_all(selection);
          gtk_tree_view_set_cursor(gtk_view, path, nullptr, FALSE);
        }
        gtk_tree_path_free(path);
      }
    }
  }
  return parent_widget_class()->button_release_event(widget, event);
}

void ruk_tree_view_drag_begin(GtkWidget* widget, GdkDragContext* context) {
  // A drag never activates.
  RUK_TREE_VIEW(widget)->priv->activate_on_release = FALSE;
  if (parent_widget_class()->drag_begin != nullptr) parent_widget_class()->drag_begin(widget, context);
}

gboolean hover_selection_timeout(gpointer data) {
  auto* tree_view = RUK_TREE_VIEW(data);
  RukTreeViewPrivate* priv = tree_view->priv;
  GtkTreeView* gtk_view = GTK_TREE_VIEW(tree_view);

  GtkTreeModel* model = gtk_tree_view_get_model(gtk_view);
  GtkTreeIter iter;
  if (!ruk_widget_has_focus(GTK_WIDGET(tree_view)) || !priv->single_click || priv->hover_path == nullptr ||
      model == nullptr || !gtk_tree_model_get_iter(model, &iter, priv->hover_path))
    return FALSE;

  GtkTreePath* hover = priv->hover_path;
  GtkTreePath* cursor_path = nullptr;
  GtkTreeViewColumn* cursor_column = nullptr;
  gtk_tree_view_get_cursor(gtk_view, &cursor_path, &cursor_column);
  gtk_tree_view_scroll_to_cell(gtk_view, hover, nullptr, FALSE, 0.0f, 0.0f);

  GtkTreeSelection* selection = gtk_tree_view_get_selection(gtk_view);
  GtkSelectionMode mode = gtk_tree_selection_get_mode(selection);
  guint state = priv->single_click_timeout_state;

  if (mode == GTK_SELECTION_NONE) {
    gtk_tree_view_set_cursor(gtk_view, hover, cursor_column, FALSE);
  } else if ((state & GDK_SHIFT_MASK) != 0 && mode == GTK_SELECTION_MULTIPLE) {
    if (!gtk_tree_selection_path_is_selected(selection, hover)) {
      gtk_tree_selection_unselect_all(selection);
      if (cursor_path != nullptr)
        gtk_tree_selection_select_range(selection, hover, cursor_path);
      else
        gtk_tree_view_set_cursor(gtk_view, hover, cursor_column, FALSE);
    }
  } else {
    GList* selected = gtk_tree_selection_get_selected_rows(selection, nullptr);
    gboolean hover_selected = gtk_tree_selection_path_is_selected(selection, hover);
    // Moving the cursor selects the row alone; the others come back.
    gtk_tree_view_set_cursor(gtk_view, hover, cursor_column, FALSE);
    for (GList* node = selected; node != nullptr; node = node->next)
      gtk_tree_selection_select_path(selection, static_cast<GtkTreePath*>(node->data));
    free_path_list(selected);

    gboolean may_toggle = mode == GTK_SELECTION_MULTIPLE || (mode == GTK_SELECTION_SINGLE && hover_selected);
    if (may_toggle && (state & GDK_CONTROL_MASK) != 0) {
      if (hover_selected)
        gtk_tree_selection_unselect_path(selection, hover);
      else
        gtk_tree_selection_select_path(selection, hover);
    } else if (!hover_selected) {
      gtk_tree_selection_unselect_all(selection);
      gtk_tree_selection_select_path(selection, hover);
    }
  }

  if (cursor_path != nullptr) gtk_tree_path_free(cursor_path);
  return FALSE;
}

// Also when the timeout ended by itself.
void hover_selection_timeout_destroy(gpointer data) { RUK_TREE_VIEW(data)->priv->hover_timer.forget(); }

gboolean ruk_tree_view_motion_notify_event(GtkWidget* widget, GdkEventMotion* event) {
  auto* tree_view = RUK_TREE_VIEW(widget);
  RukTreeViewPrivate* priv = tree_view->priv;
  GtkTreeView* gtk_view = GTK_TREE_VIEW(widget);

  if (priv->single_click && event->window == gtk_tree_view_get_bin_window(gtk_view)) {
    GtkTreePath* path = path_at(gtk_view, event->x, event->y);
    if (path == nullptr) {
      if (priv->hover_path != nullptr) {
        clear_hover_path(priv);
        gdk_window_set_cursor(event->window, nullptr);
      }
    } else if (priv->hover_path != nullptr && gtk_tree_path_compare(path, priv->hover_path) == 0) {
      // Resting on the same row: the timeout is not restarted.
      gtk_tree_path_free(path);
    } else {
      clear_hover_path(priv);
      priv->hover_path = path;
      GdkCursor* cursor = gdk_cursor_new_for_display(gdk_drawable_get_display(event->window), GDK_HAND2);
      gdk_window_set_cursor(event->window, cursor);
      ruk_cursor_unref(cursor);

      if (priv->single_click_timeout > 0) {
        cancel_timeout(priv);
        priv->single_click_timeout_state = event->state;
        priv->hover_timer =
            kal::Source(gdk_threads_add_timeout_full(G_PRIORITY_LOW, priv->single_click_timeout,
                                                     hover_selection_timeout, tree_view, hover_selection_timeout_destroy));
      }
    }
  }
  return parent_widget_class()->motion_notify_event(widget, event);
}

// Forgets the hovered row and its pending selection.
void stop_hovering(RukTreeView* tree_view) {
  RukTreeViewPrivate* priv = tree_view->priv;
  cancel_timeout(priv);
  clear_hover_path(priv);
  if (ruk_widget_is_realized(GTK_WIDGET(tree_view)))
    gdk_window_set_cursor(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree_view)), nullptr);
}

gboolean ruk_tree_view_leave_notify_event(GtkWidget* widget, GdkEventCrossing* event) {
  auto* tree_view = RUK_TREE_VIEW(widget);
  stop_hovering(tree_view);
  tree_view->priv->activate_on_release = FALSE;
  return parent_widget_class()->leave_notify_event(widget, event);
}

gboolean ruk_tree_view_move_cursor(GtkTreeView* view, GtkMovementStep step, gint count) {
  stop_hovering(RUK_TREE_VIEW(view));
  return GTK_TREE_VIEW_CLASS(ruk_tree_view_parent_class)->move_cursor(view, step, count);
}

void ruk_tree_view_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  auto* tree_view = RUK_TREE_VIEW(object);
  switch (prop_id) {
    case PROP_SINGLE_CLICK:
      g_value_set_boolean(value, ruk_tree_view_get_single_click(tree_view));
      break;
    case PROP_SINGLE_CLICK_TIMEOUT:
      g_value_set_uint(value, ruk_tree_view_get_single_click_timeout(tree_view));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_tree_view_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  auto* tree_view = RUK_TREE_VIEW(object);
  switch (prop_id) {
    case PROP_SINGLE_CLICK:
      ruk_tree_view_set_single_click(tree_view, g_value_get_boolean(value));
      break;
    case PROP_SINGLE_CLICK_TIMEOUT:
      ruk_tree_view_set_single_click_timeout(tree_view, g_value_get_uint(value));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec);
      break;
  }
}

void ruk_tree_view_finalize(GObject* object) {
  RukTreeViewPrivate* priv = RUK_TREE_VIEW(object)->priv;
  clear_hover_path(priv);
  priv->~RukTreeViewPrivate();
  G_OBJECT_CLASS(ruk_tree_view_parent_class)->finalize(object);
}

// Connected first, so it can stop an emission before any other handler.
void ruk_tree_view_row_activated_first(GtkTreeView* view, GtkTreePath*, GtkTreeViewColumn*, gpointer) {
  if (RUK_TREE_VIEW(view)->priv->suppress_activation) g_signal_stop_emission_by_name(view, "row-activated");
}

}  // namespace

static void ruk_tree_view_class_init(RukTreeViewClass* klass) {
  ruk_i18n_init();

  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->finalize = ruk_tree_view_finalize;
  object_class->get_property = ruk_tree_view_get_property;
  object_class->set_property = ruk_tree_view_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->button_press_event = ruk_tree_view_button_press_event;
  widget_class->button_release_event = ruk_tree_view_button_release_event;
  widget_class->motion_notify_event = ruk_tree_view_motion_notify_event;
  widget_class->leave_notify_event = ruk_tree_view_leave_notify_event;
  widget_class->drag_begin = ruk_tree_view_drag_begin;

  GTK_TREE_VIEW_CLASS(klass)->move_cursor = ruk_tree_view_move_cursor;

  g_object_class_install_property(
      object_class, PROP_SINGLE_CLICK,
      g_param_spec_boolean("single-click", _("Single Click"),
                           _("Whether the items in the view can be activated with single clicks"), FALSE,
                           G_PARAM_READWRITE));
  g_object_class_install_property(
      object_class, PROP_SINGLE_CLICK_TIMEOUT,
      g_param_spec_uint("single-click-timeout", _("Single Click Timeout"),
                        _("The amount of time after which the item under the mouse cursor will be selected "
                          "automatically in single click mode"),
                        0, G_MAXUINT, 0, G_PARAM_READWRITE));
}

static void ruk_tree_view_init(RukTreeView* tree_view) {
  tree_view->priv = new (ruk_tree_view_get_instance_private(tree_view)) RukTreeViewPrivate();
  g_signal_connect(tree_view, "row-activated", G_CALLBACK(ruk_tree_view_row_activated_first), nullptr);
}

GtkWidget* ruk_tree_view_new(void) { return GTK_WIDGET(g_object_new(RUK_TYPE_TREE_VIEW, nullptr)); }

gboolean ruk_tree_view_get_single_click(const RukTreeView* tree_view) {
  kal_return_val_if_fail(RUK_IS_TREE_VIEW (tree_view), FALSE);
  return tree_view->priv->single_click;
}

void ruk_tree_view_set_single_click(RukTreeView* tree_view, gboolean single_click) {
  kal_return_if_fail(RUK_IS_TREE_VIEW (tree_view));
  single_click = !!single_click;
  if (tree_view->priv->single_click == single_click) return;
  tree_view->priv->single_click = single_click;
  g_object_notify(G_OBJECT(tree_view), "single-click");
}

guint ruk_tree_view_get_single_click_timeout(const RukTreeView* tree_view) {
  kal_return_val_if_fail(RUK_IS_TREE_VIEW (tree_view), 0);
  return tree_view->priv->single_click_timeout;
}

void ruk_tree_view_set_single_click_timeout(RukTreeView* tree_view, guint single_click_timeout) {
  kal_return_if_fail(RUK_IS_TREE_VIEW (tree_view));
  if (tree_view->priv->single_click_timeout == single_click_timeout) return;
  tree_view->priv->single_click_timeout = single_click_timeout;
  cancel_timeout(tree_view->priv);
  g_object_notify(G_OBJECT(tree_view), "single-click-timeout");
}

/*
 * Implements the detailed list as a GtkTreeView inside the standard view, whose operations on
 * selection, cursor and scrolling are filled in with functions on that tree view. The column model
 * decides order and visibility: its "columns-changed" signal leads to apply_column_model, while
 * width changes travel the other way through column_width_changed. Clicks and row activation first
 * settle the selection and then fire named actions of the UI manager, so opening a file has no
 * separate path here. A zoom change updates the font at once but scrolls in a low-priority idle.
 * Dispose cuts the signal connections and the idle before the parent class takes the tree view
 * down, and finalize drops the references.
 */
#include "app/views/dravik-details-view.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include "app/core/dravik-gtk-extensions.h"
#include "app/dialogs/dravik-column-editor.h"
#include "app/views/dravik-column-model.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-standard-view-private.h"
#include "app/views/dravik-text-renderer.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-tree-view.h"

namespace {

// Doubles as the bound for DravikColumn values: the loops below cast 0 to N - 1 straight to
// DravikColumn and use the same number as an array index.
constexpr gint N = DRAVIK_N_VISIBLE_COLUMNS;

enum { PROP_0, PROP_FIXED_COLUMNS };

}  // namespace

// GObject only hands out zeroed memory, so init runs the constructor by placement new and finalize
// calls the destructor by hand. A member with its own constructor or destructor depends on both
// calls staying in place.
struct _DravikDetailsViewPrivate {
  DravikColumnModel* column_model = nullptr;
  // Indexed by column id, not by position on screen. Each entry carries a reference taken in
  // new_column and released in finalize, so the pointers outlive the tree view.
  GtkTreeViewColumn* columns[N] = {};
  // Zero means not connected, here and for columns_changed_handler. stop_following relies on that.
  gulong width_handlers[N] = {};
  gulong columns_changed_handler = 0;
  gboolean fixed_columns = FALSE;
  guint ui_merge_id = 0;
  // The row that was in the middle before a zoom, scrolled back there once
  // the rows have their new heights.
  GtkTreePath* recentre_path = nullptr;
  // Borrowed, without a reference of its own. The idle looks it up among the tree view's columns
  // before using it.
  GtkTreeViewColumn* recentre_column = nullptr;
  kal::Source recentre_idle;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikDetailsView, dravik_details_view, DRAVIK_TYPE_STANDARD_VIEW)

namespace {

// The action name has to match the entry in action_entries, since that is how the menu item finds
// its label and callback.
const gchar ui_description[] =
    "<ui>"
    "<menubar name=\"main-menu\">"
    "<menu action=\"view-menu\">"
    "<placeholder name=\"placeholder-view-items-actions\">"
    "<menuitem action=\"setup-columns\"/>"
    "</placeholder>"
    "</menu>"
    "</menubar>"
    "</ui>";

void setup_columns(GtkAction*, gpointer view) { dravik_show_column_editor(view); }

const GtkActionEntry action_entries[] = {
    {"setup-columns", nullptr, N_("Configure _Columns..."), nullptr,
     N_("Configure the columns in the detailed list view"), G_CALLBACK(setup_columns)},
};

// The tree view is the single child of this GtkBin. Once the view has been destroyed there is no
// child, so code that can run that late checks for one before using it.
GtkTreeView* tree_view_of(gpointer view) { return GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(view))); }

DravikDetailsViewPrivate* priv_of(gpointer view) { return DRAVIK_DETAILS_VIEW(view)->priv; }

// The leftmost column that is shown.
GtkTreeViewColumn* first_displayed_column(DravikStandardView* view) {
  // GTK returns a new list in display order holding borrowed columns: the list is freed, the
  // columns are not. The result is null when no column is visible.
  GList* columns = gtk_tree_view_get_columns(tree_view_of(view));
  GtkTreeViewColumn* first = nullptr;
  for (GList* lp = columns; lp && !first; lp = lp->next)
    if (gtk_tree_view_column_get_visible(GTK_TREE_VIEW_COLUMN(lp->data))) first = GTK_TREE_VIEW_COLUMN(lp->data);
  g_list_free(columns);
  return first;
}

// The standard view's operations on the tree view.

void connect_ui_manager(DravikStandardView* view, GtkUIManager* ui_manager) {
  kal::Error error;
  priv_of(view)->ui_merge_id = gtk_ui_manager_add_ui_from_string(ui_manager, ui_description, -1, error.out());
  // Zero is GTK's failure value for a merge. g_error ends the process, so execution does not go on
  // without the menu entry.
  if (priv_of(view)->ui_merge_id == 0) g_error("Failed to merge DravikDetailsView menus: %s", error.message());
}

void disconnect_ui_manager(DravikStandardView* view, GtkUIManager* ui_manager) {
  gtk_ui_manager_remove_ui(ui_manager, priv_of(view)->ui_merge_id);
  priv_of(view)->ui_merge_id = 0;
}

GtkTreeSelection* selection_of(DravikStandardView* view) { return gtk_tree_view_get_selection(tree_view_of(view)); }

// The caller owns both the list and the paths in it and has to free both.
GList* get_selected_items(DravikStandardView* view) {
  return gtk_tree_selection_get_selected_rows(selection_of(view), nullptr);
}
void select_all(DravikStandardView* view) { gtk_tree_selection_select_all(selection_of(view)); }
void unselect_all(DravikStandardView* view) { gtk_tree_selection_unselect_all(selection_of(view)); }
void select_path(DravikStandardView* view, GtkTreePath* path) {
  gtk_tree_selection_select_path(selection_of(view), path);
}
void unselect_path(DravikStandardView* view, GtkTreePath* path) {
  gtk_tree_selection_unselect_path(selection_of(view), path);
}
gboolean path_is_selected(DravikStandardView* view, GtkTreePath* path) {
  return gtk_tree_selection_path_is_selected(selection_of(view), path);
}

void set_cursor(DravikStandardView* view, GtkTreePath* path, gboolean start_editing) {
  GtkTreeViewColumn* column = first_displayed_column(view);
  // The name cell can only take the focus in the column that holds it.
  GtkCellRenderer* focus_cell = column == priv_of(view)->columns[DRAVIK_COLUMN_NAME] ? view->name_renderer : nullptr;
  // GTK starts editing only in a cell whose mode is editable. The mode is switched just for the
  // cursor call and then put back to whatever it was, so the name cell does not stay editable for
  // later clicks.
  GtkCellRendererMode mode = ruk_cell_renderer_get_mode(view->name_renderer);
  ruk_cell_renderer_set_mode(view->name_renderer, GTK_CELL_RENDERER_MODE_EDITABLE);
  gtk_tree_view_set_cursor_on_cell(tree_view_of(view), path, column, focus_cell, start_editing);
  ruk_cell_renderer_set_mode(view->name_renderer, mode);
}

// Naming the leftmost visible column brings the view back to its start horizontally as well. With
// no visible column the argument is null and GTK scrolls vertically only.
void scroll_to_path(DravikStandardView* view, GtkTreePath* path, gboolean use_align, gfloat row_align,
                    gfloat col_align) {
  gtk_tree_view_scroll_to_cell(tree_view_of(view), path, first_displayed_column(view), use_align, row_align,
                               col_align);
}

GtkTreePath* get_path_at_pos(DravikStandardView* view, gint x, gint y) {
  GtkTreePath* path = nullptr;
  // This lookup takes widget coordinates, whereas gtk_tree_view_get_path_at_pos expects those of
  // the bin window, so the two cannot be swapped without converting. The caller frees the returned
  // path.
  if (!gtk_tree_view_get_dest_row_at_pos(tree_view_of(view), x, y, &path, nullptr)) return nullptr;
  return path;
}

gboolean get_visible_range(DravikStandardView*, GtkTreePath**, GtkTreePath**) { return FALSE; }

void highlight_path(DravikStandardView* view, GtkTreePath* path) {
  // A null path removes the highlight.
  gtk_tree_view_set_drag_dest_row(tree_view_of(view), path, GTK_TREE_VIEW_DROP_INTO_OR_AFTER);
}

// The column model.

void apply_column_model(DravikDetailsView* self) {
  DravikDetailsViewPrivate* priv = self->priv;
  GtkTreeView* tree_view = tree_view_of(self);
  for (gint i = 0; i < N; i++)
    gtk_tree_view_column_set_visible(priv->columns[i],
                                     dravik_column_model_get_column_visible(priv->column_model, DravikColumn(i)));
  // Maps a position on screen to a column id, the reverse of how priv->columns is indexed.
  const DravikColumn* order = dravik_column_model_get_column_order(priv->column_model);
  // Chains each column behind its predecessor, so order[0] reaches the front without being moved
  // itself. For three columns shown as 0, 1, 2 and the order 2, 0, 1, the first step gives 1, 2, 0
  // and the second gives 2, 0, 1.
  for (gint k = 0; k + 1 < N; k++)
    gtk_tree_view_move_column_after(tree_view, priv->columns[order[k + 1]], priv->columns[order[k]]);
}

void column_width_changed(GtkTreeViewColumn* column, GParamSpec*, gpointer data) {
  DravikDetailsViewPrivate* priv = priv_of(data);
  // The signal hands over just the column, so its id is found by comparing pointers.
  for (gint i = 0; i < N; i++)
    if (priv->columns[i] == column) {
      gint width = gtk_tree_view_column_get_width(column);
      // Stores a width whether it came from the user dragging or from layout. Zero is stored too,
      // which is why code that reads widths back for fixed columns raises them to at least 1.
      if (width >= 0) dravik_column_model_set_column_width(priv->column_model, DravikColumn(i), width);
      return;
    }
}

// Lets go of the column model and of the columns' notifications, so that a
// destroyed view (whose columns collapse as the tree view goes) writes no
// widths and follows no more changes, whoever still holds a reference.
void stop_following(DravikDetailsView* self) {
  DravikDetailsViewPrivate* priv = self->priv;
  // Runs from both dispose and finalize, and dispose may run more than once. Clearing an id after
  // disconnecting makes a repeated call do nothing. In finalize this must precede the unref of the
  // columns and the model, as disconnecting needs live objects.
  for (gint i = 0; i < N; i++)
    if (priv->width_handlers[i]) {
      g_signal_handler_disconnect(priv->columns[i], priv->width_handlers[i]);
      priv->width_handlers[i] = 0;
    }
  if (priv->columns_changed_handler) {
    g_signal_handler_disconnect(priv->column_model, priv->columns_changed_handler);
    priv->columns_changed_handler = 0;
  }
}

// Zoom: the font follows the level; the row in the middle stays there.

void zoom_level_changed(GObject*, GParamSpec*, gpointer data) {
  auto* self = DRAVIK_DETAILS_VIEW(data);
  auto* view = DRAVIK_STANDARD_VIEW(self);
  gint level = dravik_view_get_zoom_level(DRAVIK_VIEW(self));
  // Level 0 gives 10, level 1 gives 12 and level 3 gives 16.
  dravik_standard_view_set_font_size(view, 2 * level + 10);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(self));
  // This handler is connected before init creates the tree view, and it can also outlast the
  // child. Without a realized child there are no rows on screen to keep in place, so the font is
  // the one thing to change.
  if (!child || !gtk_widget_get_realized(child)) return;
  GtkTreeView* tree_view = GTK_TREE_VIEW(child);
  GtkAllocation allocation;
  ruk_widget_get_allocation(GTK_WIDGET(tree_view), &allocation);
  GtkTreePath* path = nullptr;
  GtkTreeViewColumn* column = nullptr;
  // For an allocation of 600 by 400 this asks for the row at 300, 200. If no row lies there, as in
  // a short list, path stays null and nothing is scrolled later.
  gtk_tree_view_get_path_at_pos(tree_view, allocation.width / 2, allocation.height / 2, &path, &column, nullptr,
                                nullptr);
  // Resetting the first cell's data function makes a column measure its
  // cells again.
  for (GtkTreeViewColumn* c : self->priv->columns) {
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(c));
    if (cells) gtk_tree_view_column_set_cell_data_func(c, GTK_CELL_RENDERER(cells->data), nullptr, nullptr, nullptr);
    g_list_free(cells);
  }
  if (path) {
    // The rows take their new heights in the tree view's own idles first.
    DravikDetailsViewPrivate* priv = self->priv;
    // Several zoom steps may arrive before the idle runs. The newest row replaces the older one,
    // whose path is freed here, and the idle already pending serves them all.
    if (priv->recentre_path) gtk_tree_path_free(priv->recentre_path);
    priv->recentre_path = path;
    priv->recentre_column = column;
    // G_PRIORITY_LOW places this behind the tree view's own idles. Scrolling straight away would
    // use the old row heights and leave the wrong row in the middle.
    if (!priv->recentre_idle)
      priv->recentre_idle = kal::Source(g_idle_add_full(
          G_PRIORITY_LOW,
          [](gpointer data) -> gboolean {
            DravikDetailsViewPrivate* p = priv_of(data);
            // Returning FALSE ends the source, so the stored id is let go first. After that the
            // next zoom change can schedule a new idle.
            p->recentre_idle.forget();
            // Idles added through GLib run without the GDK lock, so it has to be taken around the
            // GTK calls.
            gdk_threads_enter();
            GtkTreeViewColumn* c = p->recentre_column;
            GList* columns = gtk_tree_view_get_columns(tree_view_of(data));
            // A column that is no longer in the tree view becomes null, which GTK accepts and
            // which leaves the horizontal position alone.
            if (!g_list_find(columns, c)) c = nullptr;
            g_list_free(columns);
            gtk_tree_view_scroll_to_cell(tree_view_of(data), p->recentre_path, c, TRUE, 0.5, 0.5);
            gdk_threads_leave();
            gtk_tree_path_free(p->recentre_path);
            p->recentre_path = nullptr;
            return FALSE;
          },
          self, nullptr));
  }
}

// Mouse, keys and activation.

void activate_named(DravikStandardView* view, const gchar* name) {
  // Without a UI manager, or with a name it does not know, the call quietly does nothing.
  if (!view->ui_manager) return;
  if (GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(view->ui_manager, name))
    gtk_action_activate(action);
}

void select_only(DravikStandardView* view, GtkTreePath* path) {
  // Clearing first leaves a moment with nothing selected, so both changes stay between the freeze
  // and its matching thaw.
  _dravik_standard_view_freeze_selection(view);
  gtk_tree_selection_unselect_all(selection_of(view));
  gtk_tree_selection_select_path(selection_of(view), path);
  _dravik_standard_view_thaw_selection(view);
}

gboolean button_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  GtkTreeView* tree_view = GTK_TREE_VIEW(widget);
  // Events from the column headers arrive with a different window and coordinates relative to it.
  // Only the bin window's coordinates fit the row lookup below.
  if (event->window != gtk_tree_view_get_bin_window(tree_view)) return FALSE;
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_path_at_pos(tree_view, gint(event->x), gint(event->y), &path, nullptr, nullptr, nullptr);
  // A press on empty space clears the selection, whichever button it was. With Ctrl, Shift or
  // another accelerator modifier held the selection stays, so that it can still be extended.
  if (!path && (event->state & gtk_accelerator_get_default_mod_mask()) == 0)
    gtk_tree_selection_unselect_all(selection_of(view));

  gboolean handled = FALSE;
  if (event->type == GDK_BUTTON_PRESS && event->button == 3) {
    if (path) {
      // A right click on a selected row keeps the whole selection, so the menu applies to it. With
      // rows 2, 3 and 4 selected, clicking 3 changes nothing, clicking 7 leaves just 7, and Ctrl
      // with a click on 7 gives 2, 3, 4 and 7.
      if (!gtk_tree_selection_path_is_selected(selection_of(view), path)) {
        _dravik_standard_view_freeze_selection(view);
        if ((event->state & GDK_CONTROL_MASK) == 0) gtk_tree_selection_unselect_all(selection_of(view));
        gtk_tree_selection_select_path(selection_of(view), path);
        _dravik_standard_view_thaw_selection(view);
      }
      dravik_standard_view_queue_popup(view, event);
    } else {
      dravik_standard_view_context_menu(view, event->button, event->time);
    }
    // Reporting the press as handled keeps the tree view's default handler from changing the
    // selection again.
    handled = TRUE;
  } else if ((event->type == GDK_BUTTON_PRESS || event->type == GDK_2BUTTON_PRESS) && event->button == 2) {
    if (path) {
      select_only(view, path);
      // A double click brings two single presses before its double one: in
      // single-click mode the single presses open, otherwise only the
      // double press does, so that one click never opens twice.
      gboolean single_click = ruk_tree_view_get_single_click(RUK_TREE_VIEW(tree_view));
      if (single_click ? event->type == GDK_BUTTON_PRESS : event->type == GDK_2BUTTON_PRESS) {
        GtkTreeIter iter;
        // If the path no longer leads to a row, nothing is opened, but the press still counts as
        // handled.
        if (gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, path)) {
          // adopt takes over the reference that the list model returned and drops it at the end of
          // the block.
          kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(view->model, &iter));
          // The middle button sends directories to a new window, while other files take the
          // ordinary open action.
          activate_named(view, dravik_file_is_directory(file.get()) ? "open-in-new-window" : "open");
        }
      }
    }
    handled = TRUE;
  }
  if (path) gtk_tree_path_free(path);
  return handled;
}

gboolean key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  if (event->keyval == GDK_Menu || ((event->state & GDK_SHIFT_MASK) && event->keyval == GDK_F10)) {
    // GTK uses button 0 for a menu that no mouse button opened.
    dravik_standard_view_context_menu(DRAVIK_STANDARD_VIEW(data), 0, event->time);
    return TRUE;
  }
  return FALSE;
}

void row_activated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // An action carries no path, so the activated row has to be the whole selection before "open"
  // fires.
  select_only(view, path);
  activate_named(view, "open");
}

void model_changed(GObject* tree_view, GParamSpec*, gpointer) {
  // GTK picks a search column anew when a model is set, so the name column has to be chosen again
  // after every change of model.
  gtk_tree_view_set_search_column(GTK_TREE_VIEW(tree_view), DRAVIK_COLUMN_NAME);
}

GtkTreeViewColumn* new_column(DravikColumnModel* column_model, DravikColumn id) {
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  // Sinking the floating reference makes it this view's own, and the tree view adds another when
  // the column is appended. Without it the pointers in priv->columns would dangle once the tree
  // view is destroyed.
  g_object_ref_sink(column);
  // Makes the header clickable and ties it to the model's sort column of the same number.
  gtk_tree_view_column_set_sort_column_id(column, id);
  gtk_tree_view_column_set_min_width(column, 50);
  gtk_tree_view_column_set_resizable(column, TRUE);
  gtk_tree_view_column_set_title(column, dravik_column_model_get_column_name(column_model, id));
  return column;
}

}  // namespace

static void dravik_details_view_init(DravikDetailsView* self) {
  // Must come first, since everything below stores into this struct.
  self->priv = new (dravik_details_view_get_instance_private(self)) DravikDetailsViewPrivate();
  DravikDetailsViewPrivate* priv = self->priv;
  auto* view = DRAVIK_STANDARD_VIEW(self);

  g_signal_connect(self, "notify::zoom-level", G_CALLBACK(zoom_level_changed), self);
  gtk_action_group_add_actions(view->action_group, action_entries, G_N_ELEMENTS(action_entries), self);

  GtkWidget* tree_view = ruk_tree_view_new();
  g_signal_connect(tree_view, "notify::model", G_CALLBACK(model_changed), nullptr);
  g_signal_connect(tree_view, "button-press-event", G_CALLBACK(button_press), self);
  g_signal_connect(tree_view, "key-press-event", G_CALLBACK(key_press), self);
  g_signal_connect(tree_view, "row-activated", G_CALLBACK(row_activated), self);
  gtk_container_add(GTK_CONTAINER(self), tree_view);
  gtk_widget_show(tree_view);
  gtk_tree_view_set_rules_hint(GTK_TREE_VIEW(tree_view), TRUE);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree_view), TRUE);

  // The view keeps the reference obtained here until finalize.
  priv->column_model = dravik_column_model_get_default();
  priv->columns_changed_handler = g_signal_connect_swapped(priv->column_model, "columns-changed",
                                                           G_CALLBACK(apply_column_model), self);

  // One renderer serves the size column, aligned right, and the other serves the remaining text
  // columns, aligned left. A property set on text_renderer therefore affects several columns at
  // once.
  GtkCellRenderer* size_renderer = dravik_text_renderer_new();
  g_object_set(size_renderer, "xalign", 1.0f, nullptr);
  GtkCellRenderer* text_renderer = dravik_text_renderer_new();
  g_object_set(text_renderer, "xalign", 0.0f, nullptr);
  for (gint i = 0; i < N; i++) {
    auto id = DravikColumn(i);
    GtkTreeViewColumn* column = priv->columns[i] = new_column(priv->column_model, id);
    if (id == DRAVIK_COLUMN_NAME) {
      gtk_tree_view_column_set_expand(column, FALSE);
      gtk_tree_view_column_set_spacing(column, 2);
      // The icon keeps its natural width and the name takes the rest of the column. Packing order
      // matters as well: zoom_level_changed resets the data function of the first cell, which is
      // the icon here.
      gtk_tree_view_column_pack_start(column, view->icon_renderer, FALSE);
      gtk_tree_view_column_pack_start(column, view->name_renderer, TRUE);
      g_object_set(view->name_renderer, "xalign", 0.0f, nullptr);
      gtk_tree_view_column_add_attribute(column, view->icon_renderer, "file", DRAVIK_COLUMN_FILE);
      gtk_tree_view_column_add_attribute(column, view->name_renderer, "file", DRAVIK_COLUMN_FILE);
    } else {
      GtkCellRenderer* renderer = id == DRAVIK_COLUMN_SIZE ? size_renderer : text_renderer;
      gtk_tree_view_column_pack_start(column, renderer, FALSE);
      // The column id is also the number of the list model column that supplies the text.
      gtk_tree_view_column_add_attribute(column, renderer, "text", id);
    }
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree_view), column);
    priv->width_handlers[i] = g_signal_connect(column, "notify::width", G_CALLBACK(column_width_changed), self);
  }

  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_view));
  gtk_tree_selection_set_mode(selection, GTK_SELECTION_MULTIPLE);
  g_signal_connect_swapped(selection, "changed", G_CALLBACK(dravik_standard_view_selection_changed), self);

  // Has to wait until every column has been appended, because GTK can only move columns that
  // already belong to the tree view.
  apply_column_model(self);

  // Setting the property walks priv->columns and the tree view, so the binding is made only after
  // both are complete.
  ruk_binding_new(view->preferences, "last-details-view-fixed-columns", self, "fixed-columns");
  // The widths saved in the model replace whatever the setter chose. GTK rejects a fixed width
  // below 1, so a stored 0 becomes 1.
  if (priv->fixed_columns)
    for (gint i = 0; i < N; i++)
      gtk_tree_view_column_set_fixed_width(
          priv->columns[i], MAX(1, dravik_column_model_get_column_width(priv->column_model, DravikColumn(i))));
}

static void dravik_details_view_dispose(GObject* object) {
  // Has to come before the parent's dispose. That destroys the tree view, and the collapsing
  // columns would otherwise overwrite the saved widths.
  stop_following(DRAVIK_DETAILS_VIEW(object));
  // The idle uses the tree view and the bare self pointer, so it must not run from here on. A path
  // still waiting for it is freed in finalize.
  DRAVIK_DETAILS_VIEW(object)->priv->recentre_idle.remove();
  G_OBJECT_CLASS(dravik_details_view_parent_class)->dispose(object);
}

static void dravik_details_view_finalize(GObject* object) {
  DravikDetailsViewPrivate* priv = DRAVIK_DETAILS_VIEW(object)->priv;
  stop_following(DRAVIK_DETAILS_VIEW(object));
  for (GtkTreeViewColumn* column : priv->columns) g_object_unref(column);
  if (priv->recentre_path) gtk_tree_path_free(priv->recentre_path);
  g_object_unref(priv->column_model);
  // Ends the lifetime begun by placement new. GObject releases the memory itself, so there is no
  // delete, and priv must not be touched afterwards.
  priv->~DravikDetailsViewPrivate();
  G_OBJECT_CLASS(dravik_details_view_parent_class)->finalize(object);
}

static void dravik_details_view_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FIXED_COLUMNS: g_value_set_boolean(value, DRAVIK_DETAILS_VIEW(object)->priv->fixed_columns); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_details_view_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FIXED_COLUMNS: dravik_details_view_set_fixed_columns(DRAVIK_DETAILS_VIEW(object), g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static AtkObject* dravik_details_view_get_accessible(GtkWidget* widget) {
  AtkObject* object = GTK_WIDGET_CLASS(dravik_details_view_parent_class)->get_accessible(widget);
  // The data entry marks the accessible object as already set up, so later calls do not overwrite
  // a name or description changed in the meantime. The stored pointer holds no reference and is
  // just tested for presence.
  if (object && !g_object_get_data(G_OBJECT(widget), "dravik-details-view-accessible")) {
    atk_object_set_description(object, _("Detailed directory listing"));
    atk_object_set_name(object, _("Details view"));
    atk_object_set_role(object, ATK_ROLE_DIRECTORY_PANE);
    g_object_set_data(G_OBJECT(widget), "dravik-details-view-accessible", object);
  }
  return object;
}

static void dravik_details_view_class_init(DravikDetailsViewClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_details_view_dispose;
  gobject_class->finalize = dravik_details_view_finalize;
  gobject_class->get_property = dravik_details_view_get_property;
  gobject_class->set_property = dravik_details_view_set_property;
  GTK_WIDGET_CLASS(klass)->get_accessible = dravik_details_view_get_accessible;

  DravikStandardViewClass* view_class = DRAVIK_STANDARD_VIEW_CLASS(klass);
  // Names the preference for the zoom level; the function pointers that follow are how the
  // standard view reaches this tree view.
  view_class->zoom_level_property_name = "last-details-view-zoom-level";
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

  g_object_class_install_property(
      gobject_class, PROP_FIXED_COLUMNS,
      g_param_spec_boolean("fixed-columns", "fixed-columns", "fixed-columns", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

gboolean dravik_details_view_get_fixed_columns(DravikDetailsView* view) {
  kal_return_val_if_fail(DRAVIK_IS_DETAILS_VIEW(view), FALSE);
  return view->priv->fixed_columns;
}

void dravik_details_view_set_fixed_columns(DravikDetailsView* view, gboolean fixed_columns) {
  kal_return_if_fail(DRAVIK_IS_DETAILS_VIEW(view));
  DravikDetailsViewPrivate* priv = view->priv;
  // gboolean is an int, so a caller may pass 2 for true. Reducing it to 0 or 1 keeps the
  // comparison below from seeing a change where there is none.
  fixed_columns = !!fixed_columns;
  // Returning early for an unchanged value also stops a bound property from echoing back and
  // forth.
  if (priv->fixed_columns == fixed_columns) return;
  priv->fixed_columns = fixed_columns;
  g_object_notify(G_OBJECT(view), "fixed-columns");
  // A destroyed view keeps the setting only.
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(view));
  if (!child) return;
  GtkTreeView* tree_view = GTK_TREE_VIEW(child);
  // The tree view refuses fixed-height rows while a column is not fixed,
  // and a column that is not fixed while the rows are: the columns go
  // first when turning it on, the rows first when turning it off.
  if (fixed_columns) {
    for (gint i = 0; i < N; i++) {
      GtkTreeViewColumn* column = priv->columns[i];
      gint width = gtk_tree_view_column_get_width(column);
      // A column that has not been laid out yet reports 0, and the width saved in the model is
      // used instead. A column already showing at 180 is fixed at 180, so switching the mode does
      // not make it jump.
      if (width <= 0) width = dravik_column_model_get_column_width(priv->column_model, DravikColumn(i));
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
      gtk_tree_view_column_set_fixed_width(column, MAX(1, width));
    }
    gtk_tree_view_set_fixed_height_mode(tree_view, TRUE);
  } else {
    gtk_tree_view_set_fixed_height_mode(tree_view, FALSE);
    for (GtkTreeViewColumn* column : priv->columns)
      gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_GROW_ONLY);
  }
}

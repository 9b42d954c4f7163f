// RukIconView: in-place editing of editable cells, activation of
// activatable cells, and the editing widgets as the view's children.
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"

namespace {

// The decimal index serves as the tree path of a top-level row, so the item at index 7 gives "7".
// The string is newly allocated and both callers hand it to a kal::GChars.
gchar* path_string_for(RukIconView* icon_view, RukIconViewItem* item) {
  return g_strdup_printf("%d", ruk_icon_view_item_index(icon_view, item));
}

// Handler of the editable's "remove-widget" signal. The edit state is cleared before focus moves
// or the widget is taken out, so a nested emission finds no edited_item and returns at the first
// test.
void remove_widget(GtkCellEditable* editable, RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->edited_item == nullptr) return;
  RukIconViewItem* item = priv->edited_item;
  priv->edited_item = nullptr;
  priv->editable = nullptr;
  for (RukIconViewCellInfo* info : priv->cell_list) info->editing = false;

  // Focus goes back to the view while the editable still exists; removing a focused widget would
  // leave the window with no focus widget and the next keys would not reach the view.
  if (gtk_widget_has_focus(GTK_WIDGET(editable))) gtk_widget_grab_focus(GTK_WIDGET(icon_view));
  g_signal_handlers_disconnect_by_func(editable, gpointer(remove_widget), icon_view);
  gtk_container_remove(GTK_CONTAINER(icon_view), GTK_WIDGET(editable));
  ruk_icon_view_queue_draw_item(icon_view, item);
}

}  // namespace

void ruk_icon_view_start_editing(RukIconView* icon_view,
                                 RukIconViewItem* item,
                                 RukIconViewCellInfo* info,
                                 GdkEvent* event) {
  RukIconViewPrivate* priv = icon_view->priv;
  // Visibility and mode can differ from item to item, so the renderer must hold this item's data
  // before either is read.
  ruk_icon_view_set_cell_data(icon_view, item);
  if (!ruk_cell_renderer_get_visible(info->cell) ||
      ruk_cell_renderer_get_mode(info->cell) != GTK_CELL_RENDERER_MODE_EDITABLE)
    return;

  priv->draw_focus = true;
  GdkRectangle area;
  ruk_icon_view_get_cell_area(icon_view, item, info, &area);
  kal::GChars path(path_string_for(icon_view, item));
  GtkCellEditable* editable = gtk_cell_renderer_start_editing(info->cell, event, GTK_WIDGET(icon_view), path.get(),
                                                              &area, &area, GtkCellRendererState(0));
  if (editable == nullptr) return;

  // Only some editables have this property, and setting one that does not exist makes GObject
  // print a warning.
  if (g_object_class_find_property(G_OBJECT_GET_CLASS(editable), "has-frame"))
    g_object_set(editable, "has-frame", TRUE, NULL);

  // These three marks belong together: ruk_icon_view_stop_editing needs edited_item and a cell
  // flagged as editing to find the edit, and remove_widget clears all of them.
  priv->edited_item = item;
  priv->editable = editable;
  info->editing = true;

  auto* child = g_new(RukIconViewChild, 1);
  child->item = item;
  child->widget = GTK_WIDGET(editable);
  child->cell = info->position;
  priv->children = g_list_append(priv->children, child);
  // The parent window has to be known before gtk_widget_set_parent, which may realize the child at
  // once and would otherwise place it in the view's outer window.
  if (ruk_widget_is_realized(GTK_WIDGET(icon_view))) gtk_widget_set_parent_window(child->widget, priv->bin_window);
  gtk_widget_set_parent(child->widget, GTK_WIDGET(icon_view));

  gtk_cell_editable_start_editing(editable, event);
  gtk_widget_grab_focus(GTK_WIDGET(editable));
  g_signal_connect(editable, "remove-widget", G_CALLBACK(remove_widget), icon_view);
}

void ruk_icon_view_stop_editing(RukIconView* icon_view, gboolean cancel_editing) {
  RukIconViewPrivate* priv = icon_view->priv;
  RukIconViewItem* item = priv->edited_item;
  if (item == nullptr) return;
  // Forgotten for the moment so that reports of the renderer cannot
  // start this again.
  priv->edited_item = nullptr;

  RukIconViewCellInfo* editing = nullptr;
  for (RukIconViewCellInfo* info : priv->cell_list) {
    if (info->editing) {
      editing = info;
      break;
    }
  }
  if (editing == nullptr) return;

  GtkCellEditable* editable = priv->editable;
  gtk_cell_renderer_stop_editing(editing->cell, cancel_editing);
  // Only a committed edit reports that it is done, which is the renderer's cue to take over the
  // new text; a cancelled edit goes straight to removal.
  if (!cancel_editing && editable) gtk_cell_editable_editing_done(editable);

  // remove_widget does nothing while edited_item is null, so the item is put back before removal
  // is requested. Without this the editable would remain a child of the view.
  priv->edited_item = item;
  if (editable) gtk_cell_editable_remove_widget(editable);
}

gboolean ruk_icon_view_activate_cell(RukIconView* icon_view,
                                     RukIconViewItem* item,
                                     RukIconViewCellInfo* info,
                                     GdkEvent* event) {
  ruk_icon_view_set_cell_data(icon_view, item);
  if (!ruk_cell_renderer_get_visible(info->cell) ||
      ruk_cell_renderer_get_mode(info->cell) != GTK_CELL_RENDERER_MODE_ACTIVATABLE)
    return FALSE;
  GdkRectangle area;
  ruk_icon_view_get_cell_area(icon_view, item, info, &area);
  kal::GChars path(path_string_for(icon_view, item));
  return gtk_cell_renderer_activate(info->cell, event, GTK_WIDGET(icon_view), path.get(), &area, &area,
                                    GtkCellRendererState(0));
}

// Unparenting drops the reference taken when the widget was parented, and the record allocated in
// ruk_icon_view_start_editing is freed here. A widget that is not in the list is ignored.
void ruk_icon_view_remove(GtkContainer* container, GtkWidget* widget) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(container)->priv;
  for (GList* l = priv->children; l; l = l->next) {
    auto* child = static_cast<RukIconViewChild*>(l->data);
    if (child->widget != widget) continue;
    priv->children = g_list_delete_link(priv->children, l);
    gtk_widget_unparent(widget);
    g_free(child);
    return;
  }
}

void ruk_icon_view_forall(GtkContainer* container, gboolean, GtkCallback callback, gpointer callback_data) {
  RukIconViewPrivate* priv = RUK_ICON_VIEW(container)->priv;
  for (GList* l = priv->children; l;) {
    auto* child = static_cast<RukIconViewChild*>(l->data);
    l = l->next;  // the callback may remove the child
    callback(child->widget, callback_data);
  }
}

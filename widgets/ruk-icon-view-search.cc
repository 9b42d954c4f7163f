// RukIconView: the type-ahead search popup.
#include <gdk/gdkkeysyms.h>

#include <cstring>
#include <string>

#include "config/kal-check.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"
#include "widgets/ruk-utils.h"

namespace {

// Milliseconds without a change to the text or a move between matches before the popup closes by
// itself: 5000 is five seconds.
const guint kSearchHideMs = 5000;

// The view travels as a bare pointer, so the timer must be gone before the view is;
// ruk_icon_view_search_dispose sees to that.
gboolean search_timeout(gpointer data) {
  RukIconView* icon_view = RUK_ICON_VIEW(data);
  // Returning FALSE already ends this source, so the holder drops its id first. Otherwise the
  // remove() in ruk_icon_view_search_hide would act on the source that is still running this
  // callback.
  icon_view->priv->search_timer.forget();
  ruk_icon_view_search_hide(icon_view);
  return FALSE;
}

// Assigning to search_timer puts the new countdown in place of the one held before, which is how a
// restart gets its full five seconds. The GDK variant of the timeout call runs search_timeout with
// the GDK lock held, as the widget calls in it need.
void start_hide_timer(RukIconView* icon_view) {
  icon_view->priv->search_timer =
      kal::Source(gdk_threads_add_timeout_full(G_PRIORITY_LOW, kSearchHideMs, search_timeout, icon_view, nullptr));
}

void restart_hide_timer_if_running(RukIconView* icon_view) {
  // An armed timer stands for an open popup. Without this test, a change made while no countdown
  // runs would arm one.
  if (icon_view->priv->search_timer) start_hide_timer(icon_view);
}

// Selects the n-th matching row and puts the cursor on it.
bool search_iter(RukIconView* icon_view, gint n) {
  // Scans from the first row on every call, so the cost grows with the distance to the match. n
  // counts from 1: with rows "apple", "banana", "apricot", text "ap" and n = 2, "apple" makes
  // count 1, "banana" is passed over and "apricot" makes it 2 and is selected. Earlier selections
  // are not cleared here; callers do that first.
  RukIconViewPrivate* priv = icon_view->priv;
  if (priv->model.get() == nullptr || priv->search_entry == nullptr) return false;
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(priv->search_entry));
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter_first(priv->model.get(), &iter)) return false;
  gint count = 0;
  do {
    // The equal function follows the strcmp sense: FALSE means the row matches.
    if (!priv->search_equal_func(priv->model.get(), priv->search_column, text, &iter, priv->search_equal_data)) {
      if (++count == n) {
        GtkTreePath* path = gtk_tree_model_get_path(priv->model.get(), &iter);
        ruk_icon_view_select_path(icon_view, path);
        ruk_icon_view_set_cursor(icon_view, path, nullptr, FALSE);
        gtk_tree_path_free(path);
        return true;
      }
    }
  } while (gtk_tree_model_iter_next(priv->model.get(), &iter));
  return false;
}

// Steps to the previous or next match by asking search_iter for a neighbouring match number; no
// list of matches is kept, so model changes between steps are taken into account.
void search_move(RukIconView* icon_view, bool up) {
  RukIconViewPrivate* priv = icon_view->priv;
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(priv->search_entry));
  if (text == nullptr || *text == '\0') return;
  // At the first match there is nothing above, and returning before the unselect below keeps that
  // match selected.
  if (up && priv->search_selected_iter == 1) return;
  ruk_icon_view_unselect_all(icon_view);
  gint wanted = priv->search_selected_iter + (up ? -1 : 1);
  // search_selected_iter advances only on success. With three matches and the third selected,
  // moving down asks for number 4, finds none and selects number 3 again, since the selection was
  // cleared above.
  if (search_iter(icon_view, wanted))
    priv->search_selected_iter = wanted;
  else
    search_iter(icon_view, priv->search_selected_iter);
}

// Runs for each "changed" signal of the entry while the popup is open, and once directly from
// ruk_icon_view_search_start. Each run starts over at the first match for the new text.
void search_init(GtkWidget* entry, RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(entry));
  if (text == nullptr) return;
  ruk_icon_view_unselect_all(icon_view);
  restart_hide_timer_if_running(icon_view);
  // An empty text leaves nothing selected. Going on would let the default equal function match
  // every row that has a string, because an empty prefix fits them all.
  if (*text == '\0') return;
  if (search_iter(icon_view, 1)) priv->search_selected_iter = 1;
}

gboolean search_delete_event(GtkWidget*, GdkEventAny*, RukIconView* icon_view) {
  ruk_icon_view_search_hide(icon_view);
  // TRUE stops GTK's default handling, which would destroy the window; it is kept and reused for
  // the next search.
  return TRUE;
}

gboolean search_scroll_event(GtkWidget*, GdkEventScroll* event, RukIconView* icon_view) {
  if (event->direction == GDK_SCROLL_UP) {
    search_move(icon_view, true);
    return TRUE;
  }
  if (event->direction == GDK_SCROLL_DOWN) {
    search_move(icon_view, false);
    return TRUE;
  }
  return FALSE;
}

// Runs ahead of the window's own key handling, so a key answered with TRUE never reaches the
// entry. Anything else returns FALSE and goes on to edit the text.
gboolean search_key_press_event(GtkWidget*, GdkEventKey* event, RukIconView* icon_view) {
  // Only Control and Shift are kept, so that lock modifiers do not spoil the exact comparisons
  // below. Both g and G are accepted because Shift and Caps Lock change the key value. Control+G
  // moves down, Control+Shift+G moves up, and a plain g is ordinary text.
  guint mods = event->state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK);
  bool g_key = event->keyval == GDK_g || event->keyval == GDK_G;
  if (event->keyval == GDK_Escape || event->keyval == GDK_Tab) {
    ruk_icon_view_search_hide(icon_view);
    return TRUE;
  }
  bool handled = false;
  if (event->keyval == GDK_Up || event->keyval == GDK_KP_Up ||
      (g_key && mods == (GDK_CONTROL_MASK | GDK_SHIFT_MASK))) {
    search_move(icon_view, true);
    handled = true;
  } else if (event->keyval == GDK_Down || event->keyval == GDK_KP_Down || (g_key && mods == GDK_CONTROL_MASK)) {
    search_move(icon_view, false);
    handled = true;
  }
  if (handled) restart_hide_timer_if_running(icon_view);
  return handled;
}

gboolean search_button_press_event(GtkWidget*, GdkEventButton* event, RukIconView* icon_view) {
  ruk_icon_view_search_hide(icon_view);
  // The popup is modal, so it also receives clicks meant for the view. The event still names its
  // original window; a click on the view's items is passed on, so one click both closes the popup
  // and acts on the item.
  if (event->window == icon_view->priv->bin_window) ruk_icon_view_button_press_event(GTK_WIDGET(icon_view), event);
  return TRUE;
}

void search_activate(GtkEntry*, RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  // The popup closes before activation, so handlers of the activation signal do not run under its
  // modal grab. Hiding leaves the selection alone, which the test below depends on.
  ruk_icon_view_search_hide(icon_view);
  if (priv->cursor_item && priv->cursor_item->selected) {
    GtkTreePath* path = ruk_icon_view_item_path(icon_view, priv->cursor_item);
    ruk_icon_view_emit_item_activated(icon_view, path);
    gtk_tree_path_free(path);
  }
}

// Builds the popup on first use and afterwards only brings its window group up to date, since the
// view may have moved to another toplevel in between. Once it returns, search_window and
// search_entry are both set.
void ensure_search_window(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(icon_view));
  GtkWindowGroup* group = GTK_IS_WINDOW(toplevel) ? ruk_window_get_group(GTK_WINDOW(toplevel)) : nullptr;

  // A modal grab works within one window group, so the popup has to share the group of the view's
  // toplevel; if that has none, the popup leaves the group it was in.
  if (priv->search_window != nullptr) {
    GtkWindowGroup* current = ruk_window_get_group(GTK_WINDOW(priv->search_window));
    if (group)
      gtk_window_group_add_window(group, GTK_WINDOW(priv->search_window));
    else if (current)
      gtk_window_group_remove_window(current, GTK_WINDOW(priv->search_window));
    return;
  }

  priv->search_window = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_set_screen(GTK_WINDOW(priv->search_window), gtk_widget_get_screen(GTK_WIDGET(icon_view)));
  if (group) gtk_window_group_add_window(group, GTK_WINDOW(priv->search_window));
  gtk_window_set_modal(GTK_WINDOW(priv->search_window), TRUE);
  g_signal_connect(priv->search_window, "delete-event", G_CALLBACK(search_delete_event), icon_view);
  g_signal_connect(priv->search_window, "scroll-event", G_CALLBACK(search_scroll_event), icon_view);
  g_signal_connect(priv->search_window, "key-press-event", G_CALLBACK(search_key_press_event), icon_view);
  g_signal_connect(priv->search_window, "button-press-event", G_CALLBACK(search_button_press_event), icon_view);

  GtkWidget* frame = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_ETCHED_IN);
  gtk_container_add(GTK_CONTAINER(priv->search_window), frame);
  gtk_widget_show(frame);

  GtkWidget* vbox = gtk_vbox_new(FALSE, 0);
  gtk_container_set_border_width(GTK_CONTAINER(vbox), 3);
  gtk_container_add(GTK_CONTAINER(frame), vbox);
  gtk_widget_show(vbox);

  priv->search_entry = gtk_entry_new();
  g_signal_connect(priv->search_entry, "activate", G_CALLBACK(search_activate), icon_view);
  gtk_box_pack_start(GTK_BOX(vbox), priv->search_entry, TRUE, TRUE, 0);
  // Realizing the entry gives it a GDK window early; ruk_icon_view_search_key_press redirects the
  // key event to that window.
  gtk_widget_realize(priv->search_entry);
  gtk_widget_show(priv->search_entry);
}

}  // namespace

// Prefix comparison that ignores case and the way accents are encoded. Key "DOC" and row
// "Documents" fold to "doc" and "documents"; the first three bytes agree, so the result is FALSE,
// a match. Values that cannot be turned into a string, null strings and text that is not valid
// UTF-8 count as no match.
gboolean ruk_icon_view_search_equal_func_default(GtkTreeModel* model,
                                                 gint column,
                                                 const gchar* key,
                                                 GtkTreeIter* iter,
                                                 gpointer) {
  gboolean no_match = TRUE;
  GValue value = G_VALUE_INIT;
  GValue transformed = G_VALUE_INIT;
  gtk_tree_model_get_value(model, iter, column, &value);
  g_value_init(&transformed, G_TYPE_STRING);
  // Transforming rather than reading a string directly lets columns of other types, such as
  // integers, be searched by their text form.
  if (g_value_transform(&value, &transformed)) {
    const gchar* str = g_value_get_string(&transformed);
    if (str != nullptr) {
      kal::GChars normalized_string(g_utf8_normalize(str, -1, G_NORMALIZE_ALL));
      kal::GChars normalized_key(g_utf8_normalize(key, -1, G_NORMALIZE_ALL));
      if (normalized_string && normalized_key) {
        kal::GChars folded_string(g_utf8_casefold(normalized_string.get(), -1));
        kal::GChars folded_key(g_utf8_casefold(normalized_key.get(), -1));
        if (std::strncmp(folded_key.get(), folded_string.get(), std::strlen(folded_key.get())) == 0) no_match = FALSE;
      }
    }
  }
  // str points into this value, so it is released only after the comparison.
  g_value_unset(&transformed);
  g_value_unset(&value);
  return no_match;
}

// Puts the popup under the view with their right edges aligned. A view at (1000, 100) sized 900 by
// 600 and a popup 200 wide on a 1920 by 1080 screen give x = 1000 + 900 - 200 = 1700 and y = 700.
// If the view's bottom lies below the screen, the popup sits on the screen's bottom edge instead.
// An unrealized view has no window, and the popup is left where it is.
void ruk_icon_view_search_position_func_default(RukIconView* icon_view, GtkWidget* search_dialog, gpointer) {
  GtkWidget* widget = GTK_WIDGET(icon_view);
  GdkWindow* window = ruk_widget_get_window(widget);
  if (window == nullptr) return;
  GdkScreen* screen = ruk_drawable_get_screen(window);
  gtk_widget_realize(search_dialog);
  gint ox, oy, vw, vh;
  gdk_window_get_origin(window, &ox, &oy);
  ruk_drawable_get_size(window, &vw, &vh);
  GtkRequisition requisition;
  ruk_widget_size_request(search_dialog, &requisition);
  gint sw = gdk_screen_get_width(screen), sh = gdk_screen_get_height(screen);
  gint x = ox + vw - requisition.width > sw ? sw - requisition.width : MAX(0, ox + vw - requisition.width);
  gint y = oy + vh > sh ? sh - requisition.height : MAX(0, oy + vh);
  gtk_window_move(GTK_WINDOW(search_dialog), x, y);
}

gboolean ruk_icon_view_start_interactive_search(RukIconView* icon_view) {
  return ruk_icon_view_search_start(icon_view, TRUE);
}

// Opens the popup, either from the key binding or with text already typed through
// ruk_icon_view_search_key_press. TRUE means that it is open, including when it already was.
gboolean ruk_icon_view_search_start(RukIconView* icon_view, gboolean keybinding) {
  RukIconViewPrivate* priv = icon_view->priv;
  // Switching enable_search off stops typing from opening the popup; an explicit request still
  // works.
  if (!priv->enable_search && !keybinding) return FALSE;
  if (priv->search_window && ruk_widget_is_visible(priv->search_window)) return TRUE;
  if (!ruk_widget_has_focus(GTK_WIDGET(icon_view))) return FALSE;
  // A negative column means there is nothing to search in, whichever way the search was asked for.
  if (priv->search_column < 0) return FALSE;

  ensure_search_window(icon_view);
  // An explicit start begins empty, while a typed start must keep the character the entry has just
  // taken.
  if (keybinding) gtk_entry_set_text(GTK_ENTRY(priv->search_entry), "");

  // Positioned before it is shown, so it does not appear elsewhere first. The function is called
  // without a null test; the setter keeps that sound by storing the default in place of null.
  priv->search_position_func(icon_view, priv->search_window, priv->search_position_data);
  gtk_widget_show(priv->search_window);
  // Connected only when no connection is held, so that one edit does not run search_init twice.
  if (!priv->search_entry_changed)
    priv->search_entry_changed = kal::Connection(
        priv->search_entry, g_signal_connect(priv->search_entry, "changed", G_CALLBACK(search_init), icon_view));
  start_hide_timer(icon_view);

  // The generic focus grab: the entry's own would select its text.
  GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_WIDGET))->grab_focus(priv->search_entry);
  // A popup window does not get keyboard focus from the window manager, so the entry is told by
  // hand that it has it. ruk_icon_view_search_hide sends the matching focus-out.
  ruk_gtk_widget_send_focus_change(priv->search_entry, TRUE);

  // The text was set before "changed" was connected, so the first search has to be run by hand.
  search_init(priv->search_entry, icon_view);
  return TRUE;
}

// Offers a key press on the view to the search entry and opens the popup only if the key produced
// text. FALSE tells the caller that the search did not take the key.
gboolean ruk_icon_view_search_key_press(RukIconView* icon_view, GdkEventKey* event) {
  RukIconViewPrivate* priv = icon_view->priv;
  if (!priv->enable_search) return FALSE;

  ensure_search_window(icon_view);
  gtk_widget_realize(priv->search_window);
  // Copied, because the entry owns the returned string and may change it while handling the event.
  std::string old_text = gtk_entry_get_text(GTK_ENTRY(priv->search_entry));
  // gtk_true reports the request as handled, which keeps a menu key from opening the entry's
  // context menu during this trial.
  gulong popup_menu_id = g_signal_connect(priv->search_entry, "popup-menu", G_CALLBACK(gtk_true), nullptr);

  // The entry must see this first key (input methods included) before the
  // popup appears, so it is shown off the screen for the one event.
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(icon_view));
  gtk_window_move(GTK_WINDOW(priv->search_window), gdk_screen_get_width(screen) + 1,
                  gdk_screen_get_height(screen) + 1);
  gtk_widget_show(priv->search_window);

  // The copy holds its own reference to the window. That one is dropped and replaced by a
  // reference to the entry's window, which gdk_event_free releases; the caller's event stays
  // untouched.
  GdkEvent* new_event = gdk_event_copy(reinterpret_cast<GdkEvent*>(event));
  g_object_unref(new_event->key.window);
  new_event->key.window = GDK_WINDOW(g_object_ref(ruk_widget_get_window(priv->search_entry)));
  gboolean handled = gtk_widget_event(priv->search_entry, new_event);
  gtk_widget_hide(priv->search_window);
  gdk_event_free(new_event);
  g_signal_handler_disconnect(priv->search_entry, popup_menu_id);

  bool modified = old_text != gtk_entry_get_text(GTK_ENTRY(priv->search_entry));
  // Both tests are needed: a cursor key may be handled by the entry without altering the text, and
  // must not start a search. Typing "a" turns "" into "a" and passes.
  if (handled && modified) {
    if (ruk_icon_view_search_start(icon_view, FALSE)) {
      gtk_widget_grab_focus(GTK_WIDGET(icon_view));
      return TRUE;
    }
    // The search could not start, for instance without a search column, so the typed character is
    // removed and does not lead the next attempt.
    gtk_entry_set_text(GTK_ENTRY(priv->search_entry), "");
    return FALSE;
  }
  return FALSE;
}

void ruk_icon_view_search_hide(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  // Disconnecting comes before the text is cleared below. Otherwise search_init would run on the
  // empty text and unselect the match the user has just found.
  priv->search_entry_changed.disconnect();
  priv->search_timer.remove();
  // This can be called before any search has created the window.
  if (priv->search_window == nullptr) return;
  if (ruk_widget_is_visible(priv->search_window)) {
    ruk_gtk_widget_send_focus_change(priv->search_entry, FALSE);
    gtk_widget_hide(priv->search_window);
  }
  gtk_entry_set_text(GTK_ENTRY(priv->search_entry), "");
}

void ruk_icon_view_search_dispose(RukIconView* icon_view) {
  RukIconViewPrivate* priv = icon_view->priv;
  // The timer and the signal handler both hold the bare view pointer, so they go first. The entry
  // is destroyed along with its window, and clearing both pointers lets this run again without
  // harm.
  priv->search_timer.remove();
  if (priv->search_window) {
    priv->search_entry_changed.disconnect();
    gtk_widget_destroy(priv->search_window);
    priv->search_window = nullptr;
    priv->search_entry = nullptr;
  }
}

// ---- properties and functions ------------------------------------------------------

gboolean ruk_icon_view_get_enable_search(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), FALSE);
  return icon_view->priv->enable_search;
}

// Affects later starts only: a popup that is already open stays open.
void ruk_icon_view_set_enable_search(RukIconView* icon_view, gboolean enable_search) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  if (icon_view->priv->enable_search == bool(enable_search)) return;
  icon_view->priv->enable_search = enable_search;
  g_object_notify(G_OBJECT(icon_view), "enable-search");
}

gint ruk_icon_view_get_search_column(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), -1);
  return icon_view->priv->search_column;
}

// -1 turns searching off. An open popup is not searched again at once; the new column is used from
// the next edit or move.
void ruk_icon_view_set_search_column(RukIconView* icon_view, gint search_column) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(search_column >= -1);
  if (icon_view->priv->search_column == search_column) return;
  icon_view->priv->search_column = search_column;
  g_object_notify(G_OBJECT(icon_view), "search-column");
}

RukIconViewSearchEqualFunc ruk_icon_view_get_search_equal_func(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), nullptr);
  return icon_view->priv->search_equal_func;
}

void ruk_icon_view_set_search_equal_func(RukIconView* icon_view,
                                         RukIconViewSearchEqualFunc search_equal_func,
                                         gpointer search_equal_data,
                                         GDestroyNotify search_equal_destroy) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  // Null restores the default function, which ignores its data, so passing data or a destroy
  // function along with null is refused.
  kal_return_if_fail(search_equal_func != NULL || (search_equal_data == NULL && search_equal_destroy == NULL));
  RukIconViewPrivate* priv = icon_view->priv;
  // The old data is destroyed only after the new function, data and destroy function are all in
  // place, so a destroy callback that looks at the view finds no half-replaced state.
  GDestroyNotify old_destroy = priv->search_equal_destroy;
  gpointer old_data = priv->search_equal_data;
  priv->search_equal_func = search_equal_func ? search_equal_func : ruk_icon_view_search_equal_func_default;
  priv->search_equal_data = search_equal_data;
  priv->search_equal_destroy = search_equal_destroy;
  if (old_destroy) old_destroy(old_data);
}

RukIconViewSearchPositionFunc ruk_icon_view_get_search_position_func(RukIconView* icon_view) {
  kal_return_val_if_fail(RUK_IS_ICON_VIEW (icon_view), nullptr);
  return icon_view->priv->search_position_func;
}

// Follows the same order as the equal function setter: store the new three, then release the old
// data. Null selects the default placement, and a new function takes effect the next time the
// popup opens.
void ruk_icon_view_set_search_position_func(RukIconView* icon_view,
                                            RukIconViewSearchPositionFunc search_position_func,
                                            gpointer search_position_data,
                                            GDestroyNotify search_position_destroy) {
  kal_return_if_fail(RUK_IS_ICON_VIEW (icon_view));
  kal_return_if_fail(search_position_func != NULL ||
                     (search_position_data == NULL && search_position_destroy == NULL));
  RukIconViewPrivate* priv = icon_view->priv;
  GDestroyNotify old_destroy = priv->search_position_destroy;
  gpointer old_data = priv->search_position_data;
  priv->search_position_func =
      search_position_func ? search_position_func : ruk_icon_view_search_position_func_default;
  priv->search_position_data = search_position_data;
  priv->search_position_destroy = search_position_destroy;
  if (old_destroy) old_destroy(old_data);
}

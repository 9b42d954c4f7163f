/*
 * Implements the abstract scrolled window behind the folder views: it owns the list model, cell
 * renderers, action group and selection state, while a subclass supplies the child widget and the
 * class methods that select and scroll rows. Setting a directory hands its folder to the model and
 * binds the folder's loading state to the view. Selection changes end in
 * dravik_standard_view_selection_changed, which rebuilds file list, actions and status text, at
 * once or from an idle. Freeze and thaw calls must be paired; idles and handlers are taken down in
 * dispose and finalize.
 */
#include "app/views/dravik-standard-view.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <climits>
#include <cstdlib>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-folder.h"
#include "app/core/dravik-gobject-extensions.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-icon-factory.h"
#include "app/views/dravik-icon-renderer.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-meta-renderer.h"
#include "app/views/dravik-standard-view-private.h"
#include "app/views/dravik-standard-view-seams.h"
#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-utils.h"
#include "config/kal-check.h"

namespace {

enum {
  // GObject does not accept property id 0, so this entry only pushes the real ids up to start at
  // 1.
  PROP_0,
  PROP_CURRENT_DIRECTORY,
  PROP_LOADING,
  PROP_SELECTED_FILES,
  PROP_SHOW_HIDDEN,
  PROP_STATUSBAR_TEXT,
  PROP_UI_MANAGER,
  PROP_ZOOM_LEVEL,
  PROP_VIEW_FLAGS,
};

enum { START_OPEN_LOCATION, DELETE_SELECTED_FILES, LAST_SIGNAL };

guint standard_view_signals[LAST_SIGNAL];

}  // namespace

static void dravik_standard_view_navigator_init(DravikNavigatorIface* iface);
static void dravik_standard_view_component_init(DravikComponentIface* iface);
static void dravik_standard_view_view_init(DravikViewIface* iface);

// Abstract because the class methods for selecting, scrolling and listing rows are called below
// without a NULL check: a concrete subclass has to fill them in. Only the two UI manager hooks and
// delete_selected_files get defaults in class_init.
G_DEFINE_ABSTRACT_TYPE_WITH_CODE(DravikStandardView, dravik_standard_view, GTK_TYPE_SCROLLED_WINDOW,
                                 G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_standard_view_navigator_init)
                                     G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, dravik_standard_view_component_init)
                                         G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_VIEW, dravik_standard_view_view_init))

namespace {

GtkWidget* child_of(DravikStandardView* view) { return gtk_bin_get_child(GTK_BIN(view)); }

DravikStandardViewClass* klass_of(DravikStandardView* view) { return DRAVIK_STANDARD_VIEW_GET_CLASS(view); }

// NULL while the model shows no folder, so callers have to test the result. None of them releases
// it: the file is borrowed from the folder.
DravikFile* current_directory(DravikStandardView* view) {
  DravikFolder* folder = view->model ? dravik_list_model_get_folder(view->model) : nullptr;
  return folder ? dravik_folder_get_corresponding_file(folder) : nullptr;
}

// The text is forgotten at once, but its change is announced from a
// low-priority idle: the status bar reads the text when told, and a text
// over a big folder needs the size of every file, which must not hold back
// the first paint of the rows; many changes in a row are announced once.
// An idle that announces a property of the view once and forgets its id.
template <guint DravikStandardViewPrivate::*id>
gboolean announce_from_idle(gpointer data, const char* property) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // GLib runs idle sources without the GDK lock, and the listeners of the notify may touch
  // widgets.
  gdk_threads_enter();
  // Cleared before the notify: a listener that causes another change can then queue a fresh idle
  // instead of finding a stale id.
  view->priv->*id = 0;
  g_object_notify(G_OBJECT(view), property);
  gdk_threads_leave();
  return FALSE;
}

gboolean notify_statusbar_text(gpointer data) {
  return announce_from_idle<&DravikStandardViewPrivate::statusbar_idle_id>(data, "statusbar-text");
}

void reset_statusbar_text(DravikStandardView* view) {
  // Any pointer that get_statusbar_text returned earlier dies here; a caller that needs the text
  // for longer has to copy it.
  g_free(view->statusbar_text);
  view->statusbar_text = nullptr;
  // A non-zero id means an announcement is already queued: ten resets before the idle runs still
  // give one notify.
  if (!view->priv->statusbar_idle_id)
    view->priv->statusbar_idle_id = g_idle_add_full(G_PRIORITY_LOW, notify_statusbar_text, view, nullptr);
}

void drop_new_files_closure(DravikStandardView* view) {
  DravikStandardViewPrivate* priv = view->priv;
  if (priv->new_files_closure) {
    // The job may hold its own reference and invoke the closure later. Invalidating turns that
    // call into a no-op, which dropping our reference alone would not do.
    g_closure_invalidate(priv->new_files_closure);
    g_closure_unref(priv->new_files_closure);
    priv->new_files_closure = nullptr;
  }
}

void drop_scroll_to_file(DravikStandardViewPrivate* priv) {
  if (priv->scroll_to_file) g_object_unref(priv->scroll_to_file);
  priv->scroll_to_file = nullptr;
}

void scroll_to_file_now(DravikStandardView* view, DravikFile* file, gboolean select, gboolean use_align,
                        gfloat row_align, gfloat col_align) {
  // A one-element list on the stack (data, next, prev) satisfies the list-based lookup without an
  // allocation, so it must not be freed. A file without a row in the model yields no paths, and
  // nothing scrolls.
  GList files = {file, nullptr, nullptr};
  GList* paths = dravik_list_model_get_paths_for_files(view->model, &files);
  if (paths) {
    auto* path = static_cast<GtkTreePath*>(paths->data);
    klass_of(view)->scroll_to_path(view, path, use_align, row_align, col_align);
    if (select) {
      // Unselecting and selecting would report two changes, the first with an empty selection.
      // Frozen, they end in a single report at the thaw.
      _dravik_standard_view_freeze_selection(view);
      klass_of(view)->unselect_all(view);
      klass_of(view)->select_path(view, path);
      _dravik_standard_view_thaw_selection(view);
    }
  }
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
}

// "loading" turns off: a remembered scroll-to file and the files of the
// newest job are applied now that their rows exist.
void set_loading(DravikStandardView* view, gboolean loading) {
  DravikStandardViewPrivate* priv = view->priv;
  // Reduced to 0 or 1 so that the comparison with the stored value holds for any non-zero
  // gboolean.
  loading = !!loading;
  if (view->loading == loading) return;
  view->loading = loading;
  if (!loading) {
    if (priv->scroll_to_file) {
      // The holder takes over the stored reference and the field is cleared before the call, so
      // the file is released once, and a request made during the scroll is not overwritten.
      kal::Ref<DravikFile> file = kal::adopt(priv->scroll_to_file);
      priv->scroll_to_file = nullptr;
      scroll_to_file_now(view, file.get(), priv->scroll_to_select, priv->scroll_to_use_align,
                         priv->scroll_to_row_align, priv->scroll_to_col_align);
    }
    if (priv->new_files_paths) {
      // Taken out of the field first, as selecting emits signals whose handlers may store a new
      // list there.
      GList* paths = std::exchange(priv->new_files_paths, nullptr);
      _dravik_standard_view_select_new_paths(view, paths);
      dravik_vfs_path_list_free(paths);
    }
  }
  // The status text depends on the loading state (see get_statusbar_text), so both are announced.
  // With the notifies frozen, listeners run only after both are queued.
  g_object_freeze_notify(G_OBJECT(view));
  g_object_notify(G_OBJECT(view), "loading");
  g_object_notify(G_OBJECT(view), "statusbar-text");
  g_object_thaw_notify(G_OBJECT(view));
}

// The folder went away before its binding was ended by us.
void loading_binding_destroyed(gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // The pointer is cleared first so that end_loading_binding cannot unbind a binding that is
  // already gone. Without a folder to report the end of loading, the view leaves that state by
  // itself here.
  view->loading_binding = nullptr;
  set_loading(view, FALSE);
}

void end_loading_binding(DravikStandardView* view) {
  if (auto* binding = static_cast<RukBinding*>(view->loading_binding)) ruk_binding_unbind(binding);
}

gboolean zoom_level_to_icon_size(const GValue* src, GValue* dst, gpointer) {
  g_value_set_enum(dst, dravik_zoom_level_to_icon_size(DravikZoomLevel(g_value_get_enum(src))));
  // TRUE tells the binding that dst was filled in and may be written to the renderer's size.
  return TRUE;
}

void apply_view_flags(DravikStandardView* view) {
  gint flags = view->priv->view_flags;
  ruk_cell_renderer_set_visible(view->icon_renderer, (flags & DRAVIK_STANDARD_VIEW_FLAG_ICON) != 0);
  ruk_cell_renderer_set_visible(view->name_renderer, (flags & DRAVIK_STANDARD_VIEW_FLAG_NAME) != 0);
  ruk_cell_renderer_set_visible(view->meta_renderer, (flags & DRAVIK_STANDARD_VIEW_FLAG_META) != 0);
  // The icon factory exists only between realize and unrealize. Flags set before that are not
  // lost: realize applies the thumbnail bit when it fetches the factory.
  if (view->icon_factory)
    g_object_set(view->icon_factory, "show-thumbnails", (flags & DRAVIK_STANDARD_VIEW_FLAG_THUMBNAIL) != 0, nullptr);
  if (GtkWidget* child = child_of(view)) gtk_widget_queue_draw(child);
}

// Serves writes to the view-flags property. A value holding just the META or THUMBNAIL bit is
// ignored as a whole: the stored flags stay and no notify goes out.
void set_view_flags(DravikStandardView* view, gint flags) {
  // A view that would show neither icons nor names shows nothing at all.
  if ((flags & (DRAVIK_STANDARD_VIEW_FLAG_ICON | DRAVIK_STANDARD_VIEW_FLAG_NAME)) == 0) return;
  if (view->priv->view_flags == flags) return;
  view->priv->view_flags = flags;
  apply_view_flags(view);
  g_object_notify(G_OBJECT(view), "view-flags");
}

// The metadata store answers an icon size for this folder (its own or
// inherited from a folder above): the folder has settings of its own.
gboolean folder_has_icon_size(DravikStandardView* view) {
  DravikFile* directory = current_directory(view);
  // With NULL as the fallback, a non-NULL answer can only come from the store.
  return directory && dravik_file_get_metafile_value(directory, DRAVIK_METAFILE_KEY_ICON_SIZE, nullptr) != nullptr;
}

void set_zoom_level(DravikStandardView* view, DravikZoomLevel zoom_level) {
  DravikStandardViewPrivate* priv = view->priv;
  if (priv->zoom_level == gint(zoom_level)) return;
  // Stored before the notify, because the binding to the icon renderer's size reads the property
  // back while the notify runs.
  priv->zoom_level = zoom_level;
  g_object_notify(G_OBJECT(view), "zoom-level");
  const gchar* property = klass_of(view)->zoom_level_property_name;
  // The level is remembered as the preference for this kind of view, except in a folder with an
  // icon size of its own, where zooming must not change the level of other folders. A subclass
  // without a property name stores nothing.
  if (property && !folder_has_icon_size(view)) g_object_set(view->preferences, property, zoom_level, nullptr);
}

void set_current_directory(DravikStandardView* view, DravikFile* directory) {
  // Comes first, so that the old folder can no longer switch the loading state while the new one
  // is being set up.
  end_loading_binding(view);
  GtkWidget* child = child_of(view);
  if (!directory) {
    // The child is taken off the model for the switch and so does not follow the removal of the
    // old rows one by one. model_row_deleted_before relies on this too: it recognises a folder
    // change by the child showing another model or none.
    if (child) g_object_set(child, "model", nullptr, nullptr);
    dravik_list_model_set_folder(view->model, nullptr);
    if (child) g_object_set(child, "model", view->model, nullptr);
    return;
  }
  // The new folder starts at its top left corner rather than at the old folder's scroll position.
  ruk_adjustment_set_value(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(view)), 0);
  ruk_adjustment_set_value(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view)), 0);
  if (child) g_object_set(child, "model", nullptr, nullptr);
  kal::Ref<DravikFolder> folder = kal::adopt(dravik_folder_get_for_file(directory));
  if (folder) {
    // A binding carries later changes, so the present state is copied by hand first. A folder that
    // is already loaded gives FALSE here and may never change again.
    set_loading(view, dravik_folder_get_loading(folder.get()));
    view->loading_binding =
        ruk_binding_new_full(folder.get(), "loading", view, "loading", nullptr, loading_binding_destroyed, view);
  }
  // If no folder could be obtained, the holder is empty and the model is cleared; the actions and
  // the property notify below still run.
  dravik_list_model_set_folder(view->model, folder.get());
  if (child) g_object_set(child, "model", view->model, nullptr);
  _dravik_standard_view_update_folder_actions(view);
  g_object_notify(G_OBJECT(view), "current-directory");
}

void set_selected_files(DravikStandardView* view, GList* files) {
  if (!view->model) return;
  // Unselecting, moving the cursor and selecting row by row would each report a change. Frozen, a
  // selection of 500 files is rebuilt once, at the thaw.
  _dravik_standard_view_freeze_selection(view);
  klass_of(view)->unselect_all(view);
  GList* paths = dravik_list_model_get_paths_for_files(view->model, files);
  if (paths) {
    // The list comes bottom row first: the cursor goes to the top one, the
    // scroll to the bottom one, so that both ends tend to be visible.
    GtkTreePath* first = static_cast<GtkTreePath*>(paths->data);
    // Finds the smallest path. For rows 9, 5 and 2 in that order, first stays at 9 and top ends at
    // 2: the cursor goes to row 2 and the view scrolls to row 9.
    GtkTreePath* top = first;
    for (GList* lp = paths; lp; lp = lp->next) {
      auto* path = static_cast<GtkTreePath*>(lp->data);
      if (gtk_tree_path_compare(path, top) < 0) top = path;
    }
    // Before the selecting loop: in GTK's tree view, moving the cursor selects that row alone,
    // which would undo rows selected earlier.
    klass_of(view)->set_cursor(view, top, FALSE);
    for (GList* lp = paths; lp; lp = lp->next) klass_of(view)->select_path(view, static_cast<GtkTreePath*>(lp->data));
    klass_of(view)->scroll_to_path(view, first, FALSE, 0, 0);
  }
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  _dravik_standard_view_thaw_selection(view);
}

void set_ui_manager(DravikStandardView* view, GtkUIManager* ui_manager) {
  // Also makes a second dispose harmless, since the manager is then NULL already.
  if (view->ui_manager == ui_manager) return;
  if (GtkUIManager* old = view->ui_manager) {
    // The old manager is taken apart completely while view->ui_manager still points to it, since
    // the helper gets only the view. The reference goes last, as each step before it uses the
    // manager.
    _dravik_standard_view_remove_custom_actions(view);
    gtk_ui_manager_remove_action_group(old, view->action_group);
    klass_of(view)->disconnect_ui_manager(view, old);
    gtk_ui_manager_remove_ui(old, view->ui_merge_id);
    view->ui_merge_id = 0;
    view->ui_manager = nullptr;
    g_object_unref(old);
  }
  if (ui_manager) {
    // The view holds its own reference until the manager is replaced or the view is disposed.
    view->ui_manager = GTK_UI_MANAGER(g_object_ref(ui_manager));
    gtk_ui_manager_insert_action_group(ui_manager, view->action_group, -1);
    kal::Error error;
    // A merge id of 0 means the UI string did not parse. That is a programming error, and g_error
    // ends the process.
    view->ui_merge_id = gtk_ui_manager_add_ui_from_string(ui_manager, _dravik_standard_view_ui, -1, error.out());
    if (view->ui_merge_id == 0) g_error("Failed to merge DravikStandardView menus: %s", error.message());
    // The subclass hook runs last, when the shared action group and menus are in place for its own
    // additions.
    klass_of(view)->connect_ui_manager(view, ui_manager);
  }
  g_object_notify(G_OBJECT(view), "ui-manager");
}

// The delayed context menu.

void popup_stop(DravikStandardView* view) {
  // Ends a pending menu however it was resolved: timer, release, motion or dispose. The ids are
  // reset to 0, so a repeated call does nothing and the next queue_popup can start.
  DravikStandardViewPrivate* priv = view->priv;
  if (priv->popup_timer_id) g_source_remove(priv->popup_timer_id);
  priv->popup_timer_id = 0;
  // The handlers sit on the child, so this has to run while the child is still in the view;
  // dispose therefore calls it before chaining up.
  GtkWidget* child = child_of(view);
  if (priv->popup_release_id && child) g_signal_handler_disconnect(child, priv->popup_release_id);
  if (priv->popup_motion_id && child) g_signal_handler_disconnect(child, priv->popup_motion_id);
  priv->popup_release_id = 0;
  priv->popup_motion_id = 0;
}

gboolean popup_timer(gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  gdk_threads_enter();
  // Without this reset, popup_stop would try to remove the source that is running.
  view->priv->popup_timer_id = 0;  // the source ends with this call
  popup_stop(view);
  dravik_standard_view_context_menu(view, 3, gtk_get_current_event_time());
  gdk_threads_leave();
  return FALSE;
}

gboolean popup_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // The release came before the delay ran out. The timer is stopped first, otherwise it would open
  // a second menu.
  popup_stop(view);
  dravik_standard_view_context_menu(view, 0, event->time);
  return TRUE;
}

gboolean popup_motion(GtkWidget* child, GdkEventMotion* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  // Small movements of the hand do not count as a drag. With a threshold of 8 pixels, a press at x
  // 100 still waits for the menu at 105, and turns into a drag at 109. TRUE keeps the motion from
  // the child meanwhile.
  if (!gtk_drag_check_threshold(child, priv->popup_x, priv->popup_y, gint(event->x), gint(event->y))) return TRUE;
  // The pending menu is cancelled before the drag starts, so the timer cannot open it in the
  // middle of the drag.
  popup_stop(view);
  _dravik_standard_view_begin_drag(view, 3, reinterpret_cast<GdkEvent*>(event));
  return TRUE;
}

// Mouse and keys on the child.

void activate_ui_action(DravikStandardView* view, const gchar* path) {
  // Without a UI manager, or without an action under that path, nothing happens; callers that must
  // know whether the event was used check beforehand.
  if (!view->ui_manager) return;
  if (GtkAction* action = gtk_ui_manager_get_action(view->ui_manager, path)) gtk_action_activate(action);
}

gboolean child_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // GTK sends extra events for double and triple clicks besides the plain presses. Reacting to
  // those as well would navigate more than once per press.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (event->button == 8 || event->button == 9) {
    const gchar* path = event->button == 8 ? "/main-menu/go-menu/back" : "/main-menu/go-menu/forward";
    // The event is only consumed when there is an action to activate; otherwise it goes on to the
    // child's own handling.
    if (view->ui_manager && gtk_ui_manager_get_action(view->ui_manager, path)) {
      activate_ui_action(view, path);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean child_scroll(GtkWidget*, GdkEventScroll* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  if (event->direction == GDK_SCROLL_LEFT || event->direction == GDK_SCROLL_RIGHT) {
    gboolean navigates = FALSE;
    g_object_get(view->preferences, "misc-horizontal-wheel-navigates", &navigates, nullptr);
    // With the preference off, horizontal scrolling is left to the scrolled window.
    if (!navigates) return FALSE;
    const gchar* path = event->direction == GDK_SCROLL_LEFT ? "/main-menu/go-menu/back" : "/main-menu/go-menu/forward";
    if (view->ui_manager && gtk_ui_manager_get_action(view->ui_manager, path)) {
      activate_ui_action(view, path);
      return TRUE;
    }
    return FALSE;
  }
  // From here on only Ctrl plus the vertical wheel matters; a plain wheel event scrolls as usual.
  if ((event->state & GDK_CONTROL_MASK) == 0) return FALSE;
  gboolean sane = FALSE;
  g_object_get(view->preferences, "sane-wheel-zoom", &sane, nullptr);
  gboolean up = event->direction == GDK_SCROLL_UP;
  // With sane-wheel-zoom on, wheel up gives +1 and down gives -1; with it off, both are reversed.
  // The !! makes the preference comparable with the 0 or 1 in up.
  gint step = (up == !!sane) ? +1 : -1;
  // At either end the clamp returns the present level and set_zoom_level leaves at once, but the
  // event still counts as used, so the view does not scroll.
  gint level = CLAMP(gint(view->priv->zoom_level) + step, DRAVIK_ZOOM_LEVEL_SMALLEST, DRAVIK_ZOOM_LEVEL_WAV4);
  set_zoom_level(view, DravikZoomLevel(level));
  return TRUE;
}

gboolean child_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // The default mask leaves out Caps Lock and Num Lock, which must not block the keys. Shift is
  // let through because many layouts need it for a slash or tilde.
  guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if ((modifiers & ~GDK_SHIFT_MASK) != 0) return FALSE;
  const gchar* text = nullptr;
  // The text goes along with the signal, so the typed character can be the start of the location.
  // A dead tilde counts as a tilde without waiting for a second key.
  if (event->keyval == GDK_slash) text = "/";
  else if (event->keyval == GDK_asciitilde || event->keyval == GDK_dead_tilde) text = "~";
  if (!text) return FALSE;
  g_signal_emit(view, standard_view_signals[START_OPEN_LOCATION], 0, text);
  return TRUE;
}

// A folder reports its changes in batches of many files, and the model
// turns each into one row signal; the child reports a selection change for
// every selected row that goes or changes. Rebuilding the selected files,
// the actions and the status text each time costs the whole selection per
// row, so a Delete of tens of thousands of selected files took minutes.
// While a row signal runs, the rebuild is left to one idle after the batch,
// ahead of the redraw.
gboolean notify_selected_files(gpointer data) {
  return announce_from_idle<&DravikStandardViewPrivate::notify_idle_id>(data, "selected-files");
}

gboolean flush_selection(gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  gdk_threads_enter();
  // The source ends with this run. With the id at 0, a change arriving during the rebuild can
  // queue the next idle.
  view->priv->selection_idle_id = 0;
  // If the selection is frozen at this moment the pending mark stays, and the thaw delivers the
  // report instead.
  if (view->priv->selection_pending && view->priv->selection_freeze == 0) {
    view->priv->selection_pending = FALSE;
    // Limited to this one call: it makes selection_changed rebuild now but leave the
    // selected-files notify to an idle of its own.
    view->priv->notify_later = TRUE;
    dravik_standard_view_selection_changed(view);
    view->priv->notify_later = FALSE;
  }
  gdk_threads_leave();
  return FALSE;
}

// Whoever asks for the selected files between a batch and its idle gets
// them as they are now.
void sync_selection(DravikStandardView* view) {
  DravikStandardViewPrivate* priv = view->priv;
  // No rebuild while frozen or inside a row signal, when the child's selection may be half
  // changed; the reader then gets the last complete list.
  if (!priv->selection_pending || priv->selection_freeze > 0 || priv->rows_changing > 0) return;
  // The rebuild happens here, so the queued idle would only do it again.
  if (priv->selection_idle_id) g_source_remove(priv->selection_idle_id);
  priv->selection_idle_id = 0;
  // This also emits the selected-files notify from within a read. The pending mark is cleared
  // before that, so a listener reading the property again does not come back to this point.
  dravik_standard_view_selection_changed(view);
}

// A counter rather than a flag, since a row signal can be raised while another one is running.
// Each begin needs its end, or selection changes would be deferred for good.
void rows_change_begin(DravikStandardView* view) { view->priv->rows_changing++; }

void rows_change_end(DravikStandardView* view) { view->priv->rows_changing--; }

// Paired with model_row_changed_after. This one is connected before the child gets the model and
// so runs ahead of the child's handlers; the other is connected with the after variant and runs
// behind the plain ones.
void model_row_changed_before(GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data) {
  rows_change_begin(DRAVIK_STANDARD_VIEW(data));
}

void model_row_changed_after(GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data) {
  rows_change_end(DRAVIK_STANDARD_VIEW(data));
}

// Rows deleted: the only selected row going away hands the selection to
// the row before it (or to the new top row). Within a batch "the only
// selected row" is judged by the selection the batch started from.
void model_row_deleted_before(GtkTreeModel*, GtkTreePath* path, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  // Ahead of the early returns below, because model_row_deleted_after lowers the counter whichever
  // of them was taken.
  rows_change_begin(view);
  if (priv->selection_before_delete) gtk_tree_path_free(priv->selection_before_delete);
  priv->selection_before_delete = nullptr;
  // Goes on only with exactly one selected file; with none or several there is no single row to
  // replace.
  if (!view->selected_files || view->selected_files->next) return;
  // While the view changes folder its child shows no model, and the rows
  // of the old folder take no selection with them.
  GtkWidget* child = child_of(view);
  GtkTreeModel* shown = nullptr;
  if (child) g_object_get(child, "model", &shown, nullptr);
  // g_object_get returned a reference. It can be dropped at once, as the pointer is only compared
  // after this.
  if (shown) g_object_unref(shown);
  if (shown != GTK_TREE_MODEL(view->model)) return;
  if (!klass_of(view)->path_is_selected(view, path)) return;
  // At the top the same path stays: the row that moves up into its place.
  priv->selection_before_delete = gtk_tree_path_copy(path);
  // Deleting row 5 leaves path 4 to be selected. For row 0 there is no previous row: GTK returns
  // FALSE and leaves the path at 0, where the next row moves up.
  gtk_tree_path_prev(priv->selection_before_delete);
}

void model_row_deleted_after(GtkTreeModel* model, GtkTreePath*, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  // Emptied on taking, so that the path cannot be used for a second deletion or freed twice.
  GtkTreePath* path = std::exchange(priv->selection_before_delete, nullptr);
  if (path) {
    // The remembered row may be gone as well (the last row of the folder
    // deleted): only a row that still exists is selected.
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter(model, &iter, path)) klass_of(view)->select_path(view, path);
    gtk_tree_path_free(path);
  }
  // Last, so that the change caused by selecting the neighbour is still deferred and joins the
  // batch's single rebuild.
  rows_change_end(view);
}

void model_error(DravikListModel*, const GError* error, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // There may be no folder behind the error; the message then carries an empty name instead of
  // reading through NULL.
  DravikFile* directory = current_directory(view);
  dravik_dialogs_show_error(view, error, _("Failed to open directory \"%s\""),
                            directory ? directory->info->display_name : "");
}

void model_notify_folder(GObject*, GParamSpec*, gpointer data) {
  // The selected files belonged to the previous folder. The same call drops the new-files closure,
  // so a job started there does not change the selection in this folder.
  dravik_standard_view_selection_changed(DRAVIK_STANDARD_VIEW(data));
}

void model_notify_num_files(GObject*, GParamSpec*, gpointer data) {
  // The number of files can change without any change of selection, and the text may count them.
  reset_statusbar_text(DRAVIK_STANDARD_VIEW(data));
}

// A file's size or type changed: the text that names or sums it is stale.
void model_row_changed(GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gpointer data) {
  reset_statusbar_text(DRAVIK_STANDARD_VIEW(data));
}

// Connected swapped: the view comes first.
void clipboard_changed(gpointer data, gpointer) {
  // The selected files are the same as before, but this is the path that refreshes the actions,
  // which includes paste becoming possible or not.
  dravik_standard_view_selection_changed(DRAVIK_STANDARD_VIEW(data));
}


}  // namespace

// Instance set-up.

static void dravik_standard_view_init(DravikStandardView* view) {
  view->priv = new DravikStandardViewPrivate();

  // Passing NULL makes GTK create fresh adjustments, the ones set_current_directory later resets
  // to 0.
  gtk_scrolled_window_set_hadjustment(GTK_SCROLLED_WINDOW(view), nullptr);
  gtk_scrolled_window_set_vadjustment(GTK_SCROLLED_WINDOW(view), nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(view), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(view), GTK_SHADOW_IN);

  view->preferences = dravik_preferences_get_default();
  view->priv->provider_factory = G_OBJECT(dravikx_provider_factory_get_default());

  _dravik_standard_view_init_actions(view);

  view->model = dravik_list_model_new();
  dravik_list_model_set_view(view->model, GTK_WIDGET(view));
  // Connected here, before constructed hands the model to the child, so this handler sees a
  // deleted row's selection state before the child reacts. The ids are kept for the disconnects in
  // finalize.
  view->priv->model_row_deleted_id =
      g_signal_connect(view->model, "row-deleted", G_CALLBACK(model_row_deleted_before), view);
  view->priv->model_row_deleted_after_id =
      g_signal_connect_after(view->model, "row-deleted", G_CALLBACK(model_row_deleted_after), view);
  view->priv->model_row_changed_id =
      g_signal_connect(view->model, "row-changed", G_CALLBACK(model_row_changed_before), view);
  view->priv->model_row_changed_after_id =
      g_signal_connect_after(view->model, "row-changed", G_CALLBACK(model_row_changed_after), view);
  view->priv->model_error_id = g_signal_connect(view->model, "error", G_CALLBACK(model_error), view);
  ruk_binding_new(view->preferences, "misc-case-sensitive", view->model, "case-sensitive");
  ruk_binding_new(view->preferences, "misc-date-style", view->model, "date-style");
  ruk_binding_new(view->preferences, "misc-folders-first", view->model, "folders-first");

  // Sinking the floating reference makes the view an owner of the renderer, independent of the
  // child that displays it. The same goes for the other two; finalize gives the references back.
  view->icon_renderer = GTK_CELL_RENDERER(g_object_ref_sink(dravik_icon_renderer_new()));
  // The renderer's size follows the zoom level by itself, with zoom_level_to_icon_size translating
  // between the two enums.
  ruk_binding_new_full(view, "zoom-level", view->icon_renderer, "size", zoom_level_to_icon_size, nullptr, nullptr);
  view->name_renderer = GTK_CELL_RENDERER(g_object_ref_sink(dravik_meta_renderer_new(FALSE)));
  ruk_binding_new(view->preferences, "misc-single-click", view->name_renderer, "follow-prelit");
  view->meta_renderer = GTK_CELL_RENDERER(g_object_ref_sink(dravik_meta_renderer_new(TRUE)));
  // Brings the new renderers in line with the initial flags. The icon factory and the child do not
  // exist yet, which apply_view_flags allows for.
  apply_view_flags(view);

  g_signal_connect(view->model, "notify::folder", G_CALLBACK(model_notify_folder), view);
  g_signal_connect(view->model, "notify::num-files", G_CALLBACK(model_notify_num_files), view);
  g_signal_connect(view->model, "row-changed", G_CALLBACK(model_row_changed), view);
}

static void dravik_standard_view_constructed(GObject* object) {
  // Runs when the whole instance has been set up, including the subclass's init, where the child
  // has to be added. Work that needs the child or the subclass's class methods is done here and
  // not in the init above.
  auto* view = DRAVIK_STANDARD_VIEW(object);
  if (G_OBJECT_CLASS(dravik_standard_view_parent_class)->constructed)
    G_OBJECT_CLASS(dravik_standard_view_parent_class)->constructed(object);

  DravikZoomLevel zoom_level = DRAVIK_ZOOM_LEVEL_NORMAL;
  if (const gchar* property = klass_of(view)->zoom_level_property_name)
    g_object_get(view->preferences, property, &zoom_level, nullptr);
  // An impossible stored level makes the setter apply the level always.
  view->priv->zoom_level = -1;
  // A view type without a preference of its own starts at the normal level.
  set_zoom_level(view, zoom_level);

  GtkWidget* child = child_of(view);
  g_return_if_fail(child != nullptr);
  g_object_set(child, "model", view->model, nullptr);
  ruk_binding_new(view->preferences, "misc-single-click", child, "single-click");
  ruk_binding_new(view->preferences, "misc-single-click-timeout", child, "single-click-timeout");

  DravikColumn sort_column = DRAVIK_COLUMN_NAME;
  GtkSortType sort_order = GTK_SORT_ASCENDING;
  g_object_get(view->preferences, "last-sort-column", &sort_column, "last-sort-order", &sort_order, nullptr);
  // The stored order is applied before the handler below is connected, so loading it does not
  // write it back to the preferences.
  gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(view->model), sort_column, sort_order);
  g_signal_connect(view->model, "sort-column-changed",
                   G_CALLBACK(+[](GtkTreeSortable* sortable, gpointer data) {
                     auto* v = DRAVIK_STANDARD_VIEW(data);
                     gint column = 0;
                     GtkSortType order = GTK_SORT_ASCENDING;
                     // GTK returns FALSE for the default and unsorted states, which are not
                     // stored.
                     if (gtk_tree_sortable_get_sort_column_id(sortable, &column, &order))
                       g_object_set(v->preferences, "last-sort-column", column, "last-sort-order", order, nullptr);
                   }),
                   view);

  g_signal_connect(child, "scroll-event", G_CALLBACK(child_scroll), view);
  g_signal_connect(child, "button-press-event", G_CALLBACK(child_button_press), view);
  g_signal_connect(child, "key-press-event", G_CALLBACK(child_key_press), view);
  _dravik_standard_view_dnd_init(view);
}

// GObject may run dispose more than once, so each step here can be repeated: ids are set back to 0
// and the UI manager to NULL.
static void dravik_standard_view_dispose(GObject* object) {
  auto* view = DRAVIK_STANDARD_VIEW(object);
  end_loading_binding(view);
  popup_stop(view);
  _dravik_standard_view_dnd_dispose(view);
  // The idles get the view as a bare pointer without a reference. One left queued would run on
  // freed memory.
  if (view->priv->statusbar_idle_id) g_source_remove(view->priv->statusbar_idle_id);
  view->priv->statusbar_idle_id = 0;
  if (view->priv->selection_idle_id) g_source_remove(view->priv->selection_idle_id);
  view->priv->selection_idle_id = 0;
  if (view->priv->notify_idle_id) g_source_remove(view->priv->notify_idle_id);
  view->priv->notify_idle_id = 0;
  // Uses the class hooks and the action group, so it comes before the parent's dispose and long
  // before finalize releases the group.
  set_ui_manager(view, nullptr);
  G_OBJECT_CLASS(dravik_standard_view_parent_class)->dispose(object);
}

static void dravik_standard_view_finalize(GObject* object) {
  auto* view = DRAVIK_STANDARD_VIEW(object);
  DravikStandardViewPrivate* priv = view->priv;
  drop_scroll_to_file(priv);
  _dravik_standard_view_dnd_finalize(view);
  if (priv->provider_factory) g_object_unref(priv->provider_factory);
  g_object_unref(view->icon_renderer);
  g_object_unref(view->name_renderer);
  g_object_unref(view->meta_renderer);
  g_object_unref(view->action_group);
  drop_new_files_closure(view);
  // Paths a job reported during loading that were never applied.
  dravik_vfs_path_list_free(priv->new_files_paths);
  if (priv->selection_before_delete) gtk_tree_path_free(priv->selection_before_delete);
  g_object_unref(view->preferences);
  // The handlers have to go before the folder is cleared below: the notify would otherwise run
  // selection_changed on a view that has already lost its actions and renderers.
  dravik_signal_handlers_disconnect_by_func(view->model, reinterpret_cast<gpointer>(model_notify_folder), view);
  dravik_signal_handlers_disconnect_by_func(view->model, reinterpret_cast<gpointer>(model_notify_num_files), view);
  dravik_signal_handlers_disconnect_by_func(view->model, reinterpret_cast<gpointer>(model_row_changed), view);
  g_signal_handler_disconnect(view->model, priv->model_row_deleted_id);
  g_signal_handler_disconnect(view->model, priv->model_row_deleted_after_id);
  g_signal_handler_disconnect(view->model, priv->model_row_changed_id);
  g_signal_handler_disconnect(view->model, priv->model_row_changed_after_id);
  g_signal_handler_disconnect(view->model, priv->model_error_id);
  // Catches the remaining handlers that have this view as their data, such as the sort order one
  // from constructed, whose id is not stored.
  g_signal_handlers_disconnect_matched(view->model, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, view);
  dravik_list_model_set_folder(view->model, nullptr);
  g_object_unref(view->model);
  // Only now, since the handlers on the model, gone by this point, read or replace this list.
  dravik_file_list_free(view->selected_files);
  g_free(view->statusbar_text);
  // After the last use of priv; the private part is a C++ object made with new, so GObject does
  // not free it.
  delete priv;
  G_OBJECT_CLASS(dravik_standard_view_parent_class)->finalize(object);
}

static void dravik_standard_view_realize(GtkWidget* widget) {
  auto* view = DRAVIK_STANDARD_VIEW(widget);
  GTK_WIDGET_CLASS(dravik_standard_view_parent_class)->realize(widget);
  // Clipboard and icon theme depend on display and screen, which are settled once the widget is
  // realized. Both are fetched anew on each realize.
  view->clipboard = _dravik_standard_view_seam_clipboard_get(gtk_widget_get_display(widget));
  if (view->clipboard)
    view->priv->clipboard_changed_id =
        g_signal_connect_swapped(view->clipboard, "changed", G_CALLBACK(clipboard_changed), view);
  // The actions were last updated without a clipboard; with one in place they are worked out
  // again.
  dravik_standard_view_selection_changed(view);
  GtkIconTheme* theme = gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget));
  view->icon_factory = dravik_icon_factory_get_for_icon_theme(theme);
  g_object_set(view->icon_factory, "show-thumbnails",
               (view->priv->view_flags & DRAVIK_STANDARD_VIEW_FLAG_THUMBNAIL) != 0, nullptr);
  // Swapped, so that the view arrives as the first argument of gtk_widget_queue_draw.
  view->priv->show_thumbnails_id = g_signal_connect_swapped(
      view->icon_factory, "notify::show-thumbnails", G_CALLBACK(gtk_widget_queue_draw), view);
}

static void dravik_standard_view_unrealize(GtkWidget* widget) {
  auto* view = DRAVIK_STANDARD_VIEW(widget);
  if (view->clipboard) {
    // The clipboard manager may outlive the view, so the handler is disconnected and not just the
    // reference dropped. The NULL afterwards marks the view as unrealized for the code that tests
    // it.
    g_signal_handler_disconnect(view->clipboard, view->priv->clipboard_changed_id);
    g_object_unref(view->clipboard);
    view->clipboard = nullptr;
  }
  if (view->icon_factory) {
    g_signal_handler_disconnect(view->icon_factory, view->priv->show_thumbnails_id);
    g_object_unref(view->icon_factory);
    view->icon_factory = nullptr;
  }
  GTK_WIDGET_CLASS(dravik_standard_view_parent_class)->unrealize(widget);
}

static void dravik_standard_view_grab_focus(GtkWidget* widget) {
  // The scrolled window has no use for the focus itself; keys belong to the child with the rows.
  if (GtkWidget* child = child_of(DRAVIK_STANDARD_VIEW(widget))) gtk_widget_grab_focus(child);
}

static void dravik_standard_view_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* view = DRAVIK_STANDARD_VIEW(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, current_directory(view)); break;
    case PROP_LOADING: g_value_set_boolean(value, view->loading); break;
    case PROP_SELECTED_FILES:
      // Brings the list up to date if a batch of row changes is still waiting for its idle. The
      // boxed value then takes a copy.
      sync_selection(view);
      g_value_set_boxed(value, view->selected_files);
      break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, dravik_list_model_get_show_hidden(view->model)); break;
    // Not copied: the value points to the view's own string, which lives until the next
    // reset_statusbar_text.
    case PROP_STATUSBAR_TEXT: g_value_set_static_string(value, dravik_view_get_statusbar_text(DRAVIK_VIEW(view))); break;
    case PROP_UI_MANAGER: g_value_set_object(value, view->ui_manager); break;
    case PROP_ZOOM_LEVEL: g_value_set_enum(value, view->priv->zoom_level); break;
    case PROP_VIEW_FLAGS: g_value_set_int(value, view->priv->view_flags); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_standard_view_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* view = DRAVIK_STANDARD_VIEW(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      set_current_directory(view, DRAVIK_FILE(g_value_get_object(value)));
      break;
    // Written by the binding to the folder as well, which is why the property has to be writable.
    case PROP_LOADING: set_loading(view, g_value_get_boolean(value)); break;
    case PROP_SELECTED_FILES: set_selected_files(view, static_cast<GList*>(g_value_get_boxed(value))); break;
    case PROP_SHOW_HIDDEN: dravik_list_model_set_show_hidden(view->model, g_value_get_boolean(value)); break;
    case PROP_UI_MANAGER: set_ui_manager(view, GTK_UI_MANAGER(g_value_get_object(value))); break;
    case PROP_ZOOM_LEVEL: set_zoom_level(view, DravikZoomLevel(g_value_get_enum(value))); break;
    case PROP_VIEW_FLAGS: set_view_flags(view, g_value_get_int(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static gboolean dravik_standard_view_delete_selected_files(DravikStandardView* view) {
  GtkAction* action = view->priv->actions[ACTION_DELETE];
  // A user's own accelerator on "delete" means the key binding is theirs,
  // unless Shift asks for the permanent deletion.
  GtkAccelKey key;
  const gchar* accel_path = gtk_action_get_accel_path(action);
  GdkModifierType state = GdkModifierType(0);
  // The handler gets no event, so Shift is read from the one being processed. Outside an event the
  // state stays 0.
  gtk_get_current_event_state(&state);
  if (accel_path && gtk_accel_map_lookup_entry(accel_path, &key) && key.accel_key != 0 && key.accel_mods != 0 &&
      (state & GDK_SHIFT_MASK) == 0)
    return FALSE;
  // The signal only triggers the action; what deletion means is decided there.
  gtk_action_activate(action);
  return TRUE;
}

static void dravik_standard_view_class_init(DravikStandardViewClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->constructed = dravik_standard_view_constructed;
  gobject_class->dispose = dravik_standard_view_dispose;
  gobject_class->finalize = dravik_standard_view_finalize;
  gobject_class->get_property = dravik_standard_view_get_property;
  gobject_class->set_property = dravik_standard_view_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = dravik_standard_view_realize;
  widget_class->unrealize = dravik_standard_view_unrealize;
  widget_class->grab_focus = dravik_standard_view_grab_focus;

  // Stand as defaults so that set_ui_manager can call the hooks without a test and a subclass
  // without menus of its own need not define them.
  klass->connect_ui_manager = reinterpret_cast<void (*)(DravikStandardView*, GtkUIManager*)>(ruk_noop);
  klass->disconnect_ui_manager = reinterpret_cast<void (*)(DravikStandardView*, GtkUIManager*)>(ruk_noop);
  klass->delete_selected_files = dravik_standard_view_delete_selected_files;

  // This and the other overrides belong to the interfaces the view implements, which define type
  // and flags; only loading is installed as the view's own property.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_install_property(
      gobject_class, PROP_LOADING,
      g_param_spec_boolean("loading", "loading", "loading", FALSE,
                           GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY | G_PARAM_STATIC_STRINGS)));
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_SHOW_HIDDEN, "show-hidden");
  g_object_class_override_property(gobject_class, PROP_STATUSBAR_TEXT, "statusbar-text");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
  g_object_class_override_property(gobject_class, PROP_ZOOM_LEVEL, "zoom-level");
  g_object_class_override_property(gobject_class, PROP_VIEW_FLAGS, "view-flags");

  standard_view_signals[START_OPEN_LOCATION] = g_signal_new(
      "start-open-location", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
      G_STRUCT_OFFSET(DravikStandardViewClass, start_open_location), nullptr, nullptr,
      g_cclosure_marshal_VOID__STRING, G_TYPE_NONE, 1, G_TYPE_STRING);
  // The ACTION flag is what lets the key bindings below emit the signal. The accumulator stops at
  // the first handler returning TRUE, so a connected handler can pre-empt the class's own, which
  // runs last.
  standard_view_signals[DELETE_SELECTED_FILES] = g_signal_new(
      "delete-selected-files", G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
      G_STRUCT_OFFSET(DravikStandardViewClass, delete_selected_files), g_signal_accumulator_true_handled, nullptr,
      nullptr, G_TYPE_BOOLEAN, 0);

  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  struct {
    guint keyval;
    GdkModifierType mods;
  } const deletes[] = {
      {GDK_BackSpace, GDK_CONTROL_MASK}, {GDK_Delete, GdkModifierType(0)},    {GDK_Delete, GDK_SHIFT_MASK},
      {GDK_KP_Delete, GdkModifierType(0)}, {GDK_KP_Delete, GDK_SHIFT_MASK},
  };
  // The Shift variants emit the same signal without an argument; the default handler finds out
  // about Shift from the current event.
  for (const auto& d : deletes) gtk_binding_entry_add_signal(binding_set, d.keyval, d.mods, "delete-selected-files", 0);
}

// The interfaces.

static void dravik_standard_view_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = [](DravikNavigator* navigator) {
    return current_directory(DRAVIK_STANDARD_VIEW(navigator));
  };
  iface->set_current_directory = [](DravikNavigator* navigator, DravikFile* directory) {
    set_current_directory(DRAVIK_STANDARD_VIEW(navigator), directory);
  };
}

static void dravik_standard_view_component_init(DravikComponentIface* iface) {
  iface->get_selected_files = [](DravikComponent* component) {
    // Same catch-up as in the property getter, but the list returned is the view's own: callers
    // must not free it, and the next selection change replaces it.
    sync_selection(DRAVIK_STANDARD_VIEW(component));
    return DRAVIK_STANDARD_VIEW(component)->selected_files;
  };
  iface->set_selected_files = [](DravikComponent* component, GList* files) {
    set_selected_files(DRAVIK_STANDARD_VIEW(component), files);
  };
  iface->get_ui_manager = [](DravikComponent* component) { return DRAVIK_STANDARD_VIEW(component)->ui_manager; };
  iface->set_ui_manager = [](DravikComponent* component, GtkUIManager* ui_manager) {
    set_ui_manager(DRAVIK_STANDARD_VIEW(component), ui_manager);
  };
}

static void dravik_standard_view_view_init(DravikViewIface* iface) {
  iface->get_loading = [](DravikView* v) { return DRAVIK_STANDARD_VIEW(v)->loading; };
  iface->get_statusbar_text = [](DravikView* v) -> const gchar* {
    auto* view = DRAVIK_STANDARD_VIEW(v);
    // Computed on demand and kept until reset_statusbar_text, so repeated reads over a big folder
    // cost nothing.
    if (view->statusbar_text) return view->statusbar_text;
    GList* items = klass_of(view)->get_selected_items(view);
    // The loading message is not stored; otherwise it would still be returned once the folder is
    // complete. There is nothing to free, as the list is empty in this case.
    if (!items && view->loading) return _("Loading folder contents...");
    view->statusbar_text = dravik_list_model_get_statusbar_text(view->model, items);
    g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return view->statusbar_text;
  };
  iface->get_show_hidden = [](DravikView* v) { return dravik_list_model_get_show_hidden(DRAVIK_STANDARD_VIEW(v)->model); };
  iface->set_show_hidden = [](DravikView* v, gboolean show_hidden) {
    dravik_list_model_set_show_hidden(DRAVIK_STANDARD_VIEW(v)->model, show_hidden);
  };
  iface->get_zoom_level = [](DravikView* v) { return DravikZoomLevel(DRAVIK_STANDARD_VIEW(v)->priv->zoom_level); };
  iface->set_zoom_level = [](DravikView* v, DravikZoomLevel level) { set_zoom_level(DRAVIK_STANDARD_VIEW(v), level); };
  iface->reset_zoom_level = [](DravikView* v) {
    auto* view = DRAVIK_STANDARD_VIEW(v);
    const gchar* property = klass_of(view)->zoom_level_property_name;
    // The default comes from the preference's own declaration, so it may differ between view
    // types. Without a property name, or with an unknown one, the level stays as it is.
    GParamSpec* pspec = property ? g_object_class_find_property(G_OBJECT_GET_CLASS(view->preferences), property) : nullptr;
    if (!pspec) return;
    GValue value = G_VALUE_INIT;
    // The value takes the type of the preference, as g_object_set_property needs a type compatible
    // with zoom-level.
    g_value_init(&value, pspec->value_type);
    g_param_value_set_default(pspec, &value);
    g_object_set_property(G_OBJECT(view), "zoom-level", &value);
    g_value_unset(&value);
  };
  iface->reload = [](DravikView* v) {
    auto* view = DRAVIK_STANDARD_VIEW(v);
    if (DravikFolder* folder = dravik_list_model_get_folder(view->model)) dravik_folder_reload(folder);
  };
  iface->get_visible_range = [](DravikView* v, DravikFile** start_file, DravikFile** end_file) -> gboolean {
    auto* view = DRAVIK_STANDARD_VIEW(v);
    GtkTreePath* start = nullptr;
    GtkTreePath* end = nullptr;
    // On FALSE no paths were handed out and the output files are untouched.
    if (!klass_of(view)->get_visible_range(view, &start, &end)) return FALSE;
    GtkTreeIter iter;
    // Either output may be NULL if the caller does not want it. A path without a row leaves its
    // output as it was, so callers should set both to NULL beforehand.
    if (start_file && gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, start))
      *start_file = dravik_list_model_get_file(view->model, &iter);
    if (end_file && gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, end))
      *end_file = dravik_list_model_get_file(view->model, &iter);
    gtk_tree_path_free(start);
    gtk_tree_path_free(end);
    return TRUE;
  };
  iface->scroll_to_file = [](DravikView* v, DravikFile* file, gboolean select, gboolean use_align, gfloat row_align,
                             gfloat col_align) {
    auto* view = DRAVIK_STANDARD_VIEW(v);
    DravikStandardViewPrivate* priv = view->priv;
    // Only the newest request counts, also when it is carried out at once.
    drop_scroll_to_file(priv);
    if (view->loading) {
      // The rows may not exist yet, so the request waits for set_loading to see the end of
      // loading. The reference keeps the file alive until then.
      priv->scroll_to_file = DRAVIK_FILE(g_object_ref(file));
      priv->scroll_to_select = select;
      priv->scroll_to_use_align = use_align;
      priv->scroll_to_row_align = row_align;
      priv->scroll_to_col_align = col_align;
      return;
    }
    scroll_to_file_now(view, file, select, use_align, row_align, col_align);
  };
}

// Shared with the actions and the subclasses.

void _dravik_standard_view_freeze_selection(DravikStandardView* view) { view->priv->selection_freeze++; }

void _dravik_standard_view_thaw_selection(DravikStandardView* view) {
  DravikStandardViewPrivate* priv = view->priv;
  // Only the outermost thaw reports, and only if something changed in between. With two nested
  // freezes the counter goes from 2 to 1, returns here, and reports on reaching 0.
  if (--priv->selection_freeze > 0 || !priv->selection_pending) return;
  priv->selection_pending = FALSE;
  // A thaw inside a row signal does not report directly: the call finds rows_changing above 0 and
  // queues the idle.
  dravik_standard_view_selection_changed(view);
}

void dravik_standard_view_selection_changed(DravikStandardView* view) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  DravikStandardViewPrivate* priv = view->priv;
  // Checked ahead of the row signals: under a freeze no idle is needed, since the thaw picks up
  // the mark.
  if (priv->selection_freeze > 0) {
    priv->selection_pending = TRUE;
    return;
  }
  if (priv->rows_changing > 0) {
    priv->selection_pending = TRUE;
    // In a batch of 1000 deleted rows the first change queues the idle and the other 999 find its
    // id set.
    if (!priv->selection_idle_id)
      priv->selection_idle_id = g_idle_add_full(G_PRIORITY_HIGH_IDLE, flush_selection, view, nullptr);
    return;
  }
  // Reported now: a pending report of a batch has nothing left to add.
  priv->selection_pending = FALSE;
  // A changed selection ends the claim of the last job on it: files it reports later no longer
  // replace what is selected now.
  drop_new_files_closure(view);
  dravik_file_list_free(view->selected_files);
  view->selected_files = nullptr;
  // Paths, not files. The list and its paths belong to the caller and are freed after the loop
  // below.
  GList* items = klass_of(view)->get_selected_items(view);
  GList* files = nullptr;
  GtkTreeIter iter;
  for (GList* lp = items; lp; lp = lp->next)
    if (gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, static_cast<GtkTreePath*>(lp->data)))
      files = g_list_prepend(files, dravik_list_model_get_file(view->model, &iter));
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  // Prepending keeps the loop linear, and this restores the order in which the subclass listed the
  // rows.
  view->selected_files = g_list_reverse(files);
  _dravik_standard_view_update_actions(view);
  reset_statusbar_text(view);
  // Set only by flush_selection. An already queued notify is kept, so batches in quick succession
  // share one.
  if (priv->notify_later) {
    if (!priv->notify_idle_id)
      priv->notify_idle_id = g_idle_add_full(G_PRIORITY_HIGH_IDLE, notify_selected_files, view, nullptr);
    return;
  }
  // The direct notify below replaces one still queued from an earlier batch.
  if (priv->notify_idle_id) g_source_remove(priv->notify_idle_id);
  priv->notify_idle_id = 0;
  g_object_notify(G_OBJECT(view), "selected-files");
}

gboolean _dravik_standard_view_in_trash(DravikStandardView* view) {
  DravikFile* directory = current_directory(view);
  // Judged by the scheme of the path, so folders inside the trash count as well as its top.
  return directory && dravik_vfs_path_get_scheme(directory->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
}

void dravik_standard_view_queue_popup(DravikStandardView* view, GdkEventButton* event) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  kal_return_if_fail(event != NULL);
  DravikStandardViewPrivate* priv = view->priv;
  // One pending menu at a time: a second press would otherwise connect the handlers again and lose
  // the first ids.
  if (priv->popup_timer_id) return;
  // The starting point for the drag threshold in popup_motion.
  priv->popup_x = gint(event->x);
  priv->popup_y = gint(event->y);
  GtkWidget* child = child_of(view);
  // Stays in force with mouseup-menu on: about 24 days in milliseconds, so in practice only the
  // button release opens the menu. The timer is still created, as its id marks the menu as
  // pending.
  gint delay = G_MAXINT32;
  gboolean mouseup = FALSE;
  g_object_get(view->preferences, "mouseup-menu", &mouseup, nullptr);
  if (!mouseup) g_object_get(gtk_settings_get_for_screen(gtk_widget_get_screen(child)), "gtk-menu-popup-delay", &delay, nullptr);
  priv->popup_timer_id = g_timeout_add_full(300, guint(delay), popup_timer, view, nullptr);
  priv->popup_release_id = g_signal_connect(child, "button-release-event", G_CALLBACK(popup_button_release), view);
  priv->popup_motion_id = g_signal_connect(child, "motion-notify-event", G_CALLBACK(popup_motion), view);
}

void dravik_standard_view_set_font_size(DravikStandardView* view, gint points) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  PangoFontDescription* font = pango_font_description_from_string("Sans,normal,10");
  // Pango counts in units of 1/1024 point: 12 points become 12288. This overrides the size in the
  // string above, which just supplies family and style.
  pango_font_description_set_size(font, points * PANGO_SCALE);
  if (GtkWidget* child = child_of(view)) gtk_widget_modify_font(child, font);
  pango_font_description_free(font);
}

void dravik_standard_view_folder_context_menu(DravikStandardView* view) {
  kal_return_if_fail(DRAVIK_IS_STANDARD_VIEW(view));
  view->priv->in_folder_menu = TRUE;
  dravik_standard_view_context_menu(view, 0, gtk_get_current_event_time());
}

GClosure* dravik_standard_view_new_files_closure(DravikStandardView* view) {
  kal_return_val_if_fail(DRAVIK_IS_STANDARD_VIEW(view), NULL);
  DravikStandardViewPrivate* priv = view->priv;
  // Only the newest job may select its files; the closure of the one before is made ineffective.
  drop_new_files_closure(view);
  // The swapped form passes the view first, then the path list from the job.
  GClosure* closure = g_cclosure_new_swap(
      G_CALLBACK(+[](DravikStandardView* v, GList* path_list) {
        DravikStandardViewPrivate* p = v->priv;
        if (v->loading) {
          // A later report during the same loading replaces the earlier one. The list is copied
          // because the job's own is only lent for the call; set_loading selects and frees the
          // copy.
          dravik_vfs_path_list_free(p->new_files_paths);
          p->new_files_paths = dravik_vfs_path_list_copy(path_list);
          return;
        }
        _dravik_standard_view_select_new_paths(v, path_list);
      }),
      view, nullptr);
  // A job can outlive the view. The watch invalidates the closure when the view goes away, so the
  // callback never sees a dead view.
  g_object_watch_closure(G_OBJECT(view), closure);
  g_closure_set_marshal(closure, g_cclosure_marshal_VOID__POINTER);
  // A new closure has one floating reference. Taking one and sinking the floating one leaves
  // exactly the view's own, which drop_new_files_closure releases; the return adds a second for
  // the caller, who has to unref it.
  g_closure_sink(g_closure_ref(closure));
  priv->new_files_closure = closure;
  return g_closure_ref(closure);
}

void _dravik_standard_view_select_new_paths(DravikStandardView* view, GList* path_list) {
  GList* files = nullptr;
  // A path without a cached file has no row to select and is skipped.
  for (GList* lp = path_list; lp; lp = lp->next)
    if (DravikFile* file = dravik_file_cache_lookup(static_cast<DravikVfsPath*>(lp->data)))
      files = g_list_prepend(files, file);
  files = g_list_reverse(files);
  // Replaces the whole selection, so if no path was found the view ends up with nothing selected.
  dravik_component_set_selected_files(DRAVIK_COMPONENT(view), files);
  // Frees the list cells alone: the files from the cache lookup are borrowed and carry no
  // reference of ours.
  g_list_free(files);
  // Lets the user go on with the new files from the keyboard, for instance after a dialog had the
  // focus.
  if (GtkWidget* child = child_of(view)) gtk_widget_grab_focus(child);
}

/*
 * Shows one folder at a time in a top-level GtkWindow and keeps the view, launcher, history and
 * stored settings in step with it. dravik_window_init() builds the actions, UI, launcher and
 * containers, but the folder view is made when the first folder arrives. Folder changes from the
 * history, launcher, view and property setter meet in dravik_window_set_current_directory(), which
 * updates the private state, picks a view type and then notifies "current-directory" for the bound
 * parts. The view type travels through a radio action whose "changed" signal runs
 * _dravik_window_view_swap(). The state is shared through window->priv, where pointers to
 * destroyed widgets turn NULL, so test them before use.
 */
#include "app/window/dravik-window.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-location-bar.h"
#include "app/core/dravik-metafile.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-side-pane.h"
#include "app/core/dravik-view.h"
#include "app/window/dravik-throbber.h"
#include "app/window/dravik-window-part-seams.h"
#include "app/window/dravik-window-private.h"
#include "config/kal-check.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// GObject reserves property id 0, so PROP_0 holds its place. The folder and the zoom level can be
// written; the other three are read-only.
enum {
  PROP_0,
  PROP_CURRENT_DIRECTORY,
  PROP_SHOW_HIDDEN,
  PROP_UI_MANAGER,
  PROP_ZOOM_LEVEL,
  PROP_DESKTOP_WINDOW,
};

// Indexes into window_signals; N_SIGNALS gives the array its size and has to stay last.
enum { BACK, RELOAD, TOGGLE_SIDEPANE, ZOOM_IN, ZOOM_OUT, ZOOM_RESET, GO_UP, N_SIGNALS };

guint window_signals[N_SIGNALS];

// The position in this array is the view index that the radio action and
// _dravik_window_seam_view_type() use, so the order must match the DRAVIK_WINDOW_VIEW_ constants.
// The strings are also what gets stored per folder and in "last-view": a changed spelling makes
// settings saved earlier fall back to the icon view.
constexpr const gchar* kViewTypeNames[DRAVIK_WINDOW_N_VIEWS] = {
    "DravikIconView",
    "DravikDetailsView",
    "DravikCompactView",
    "DravikThumbnailsView",
};

// NULL before the first folder is set and after the view was destroyed, as its "destroy" handler
// clears the field.
DravikView* current_view(DravikWindow* window) {
  GtkWidget* view = window->priv->view;
  return view != nullptr ? DRAVIK_VIEW(view) : nullptr;
}

// The first file the view shows, with a reference; NULL when none.
DravikFile* first_visible_file(DravikWindow* window) {
  DravikView* view = current_view(window);
  DravikFile* file = nullptr;
  // The out parameter counts only after a TRUE return. Callers adopt the result or hand it to a
  // hash table that unrefs it, so it must be an owned reference or NULL.
  if (view != nullptr && !dravik_view_get_visible_range(view, &file, nullptr)) file = nullptr;
  return file;
}

// ---- Geometry -----------------------------------------------------------

void restore_geometry(DravikWindow* window) {
  // -1 marks a value not known yet. The folder's stored text comes first, then the preferences
  // fill in the size. The text has the position before the size: "10x20,800x600" moves the window
  // to 10,20 and makes it 800 by 600. The preferences hold no position, so without a stored one
  // the window is not moved.
  auto* priv = window->priv;
  gint x = -1, y = -1, width = -1, height = -1;
  if (priv->current_directory) {
    const gchar* geometry =
        dravik_file_get_metafile_value(priv->current_directory.get(), DRAVIK_METAFILE_KEY_GEOMETRY, "");
    if (geometry != nullptr && *geometry != '\0') {
      // The text lives in the store only until its next fetch.
      kal::GChars text(g_strdup(geometry));
      // A partial match has already written some of the values: "10x20,800" fills three and
      // returns 3. All four go back to -1 so that no half-read geometry is used.
      if (std::sscanf(text.get(), "%dx%d,%dx%d", &x, &y, &width, &height) != 4) x = y = width = height = -1;
    }
  }
  if (width == -1) g_object_get(priv->preferences.get(), "last-window-width", &width, nullptr);
  if (height == -1) g_object_get(priv->preferences.get(), "last-window-height", &height, nullptr);
  // A stored size the toolkit cannot take falls back to the preferences.
  if (width <= 0 || height <= 0) {
    // Text such as "10x20,0x600" gets past the -1 tests above. Width and height are then read
    // again as a pair, so a stored height is not combined with a width from elsewhere; the stored
    // position still applies.
    g_object_get(priv->preferences.get(), "last-window-width", &width, "last-window-height", &height, nullptr);
  }
  gtk_window_resize(GTK_WINDOW(window), width, height);
  if (x != -1 && y != -1) gtk_window_move(GTK_WINDOW(window), x, y);
}

// Runs once, a second after the last resize, and writes the size to the preferences as the start
// size of later windows.
gboolean save_geometry_timeout(gpointer data) {
  auto* window = DRAVIK_WINDOW(data);
  auto* priv = window->priv;
  // GLib calls timeout handlers without the GDK lock, so it is taken here before any GTK call and
  // must be released on the way out.
  GDK_THREADS_ENTER();
  // Returning FALSE destroys the source, so its id must not stay in geometry_timer, where the next
  // resize or dispose would try to remove a source that is gone.
  priv->geometry_timer.forget();
  gboolean remember = FALSE;
  g_object_get(priv->preferences.get(), "misc-remember-geometry", &remember, nullptr);
  GtkWidget* widget = GTK_WIDGET(window);
  if (remember && ruk_widget_is_visible(widget) && ruk_widget_get_window(widget) != nullptr) {
    // A folder with its own stored geometry may have given the window its size; that size belongs
    // to the folder and is kept out of the general preferences.
    const gchar* geometry =
        priv->current_directory
            ? dravik_file_get_metafile_value(priv->current_directory.get(), DRAVIK_METAFILE_KEY_GEOMETRY, nullptr)
            : nullptr;
    // Maximized and fullscreen sizes come from the screen, not from the user's choice, so they do
    // not replace the last normal size.
    GdkWindowState state = gdk_window_get_state(ruk_widget_get_window(widget));
    if (geometry == nullptr && (state & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) == 0) {
      gint width = 0, height = 0;
      gtk_window_get_size(GTK_WINDOW(window), &width, &height);
      g_object_set(priv->preferences.get(), "last-window-width", width, "last-window-height", height, nullptr);
    }
  }
  GDK_THREADS_LEAVE();
  return FALSE;
}

// ---- Folder signals -------------------------------------------------------

void on_current_directory_changed(DravikFile*, DravikWindow* window) { _dravik_window_update_title(window); }

// The folder shown was deleted: the nearest ancestor that still is a
// folder takes its place, else the home folder; the window never keeps a
// folder that is gone.
void on_current_directory_destroyed(DravikFile* file, DravikWindow* window) {
  auto* priv = window->priv;
  // A signal from a file that is no longer the current folder changes nothing.
  if (priv->current_directory.get() != file) return;
  // Switching folders below drops the window's own reference, yet the pointer is needed once more
  // for the hash table removal at the end.
  auto hold = kal::ref(file);
  kal::Ref<DravikFile> replacement;
  // Climbs from the parent upwards, asking the file system about each path. If /a/b/c is shown and
  // /a/b went with it, the lookup of /a/b fails, path becomes /a, and /a is taken when it is a
  // directory. Each path is held by a reference, since the next parent is read from it.
  auto path = kal::ref(dravik_vfs_path_get_parent(file->info->path));
  while (path && !replacement) {
    kal::Error error;
    auto info = kal::adopt(dravik_vfs_info_new_for_path_fast(path.get(), error.out()));
    if (info && info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY)
      replacement = kal::adopt(dravik_file_get_for_path(path.get(), nullptr));
    else
      path = kal::ref(dravik_vfs_path_get_parent(path.get()));
  }
  // No ancestor was usable, so the home folder is tried.
  if (!replacement) {
    auto home = kal::adopt(dravik_vfs_path_get_for_home());
    replacement = kal::adopt(dravik_file_get_for_path(home.get(), nullptr));
  }
  if (replacement) {
    // dravik_window_set_current_directory() refuses a file that is no folder and returns with the
    // old one still set. Testing here first turns that case into NULL, so the deleted folder is
    // let go in any event.
    dravik_file_mark_stale(replacement.get());
    if (!dravik_file_is_directory(replacement.get())) replacement.reset();
  }
  if (replacement)
    dravik_window_set_current_directory(window, replacement.get());
  else
    dravik_window_set_current_directory(window, nullptr);
  // Leaving the folder recorded where the window was in it: forget that.
  g_hash_table_remove(priv->scroll_to_files, file);
}

// Sends the window to the home folder through the "open-home" action when the volume about to be
// unmounted holds the current folder. The handler runs before the unmount, while the volume still
// has its mount point; a volume without one, or with one that is not in the file cache, is
// ignored.
void on_volume_pre_unmount(DravikVfsVolumeManager*, DravikVfsVolume* volume, DravikWindow* window) {
  auto* priv = window->priv;
  if (!priv->current_directory) return;
  DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(volume);
  if (mount_point == nullptr || dravik_file_cache_lookup(mount_point) == nullptr) return;
  DravikVfsPath* path = priv->current_directory->info->path;
  if (dravik_vfs_path_equal(path, mount_point) || dravik_vfs_path_is_ancestor(path, mount_point)) {
    GtkAction* action = gtk_action_group_get_action(priv->action_group.get(), "open-home");
    if (action != nullptr) gtk_action_activate(action);
  }
}

// ---- View signals -------------------------------------------------------------

void on_view_loading(GtkWidget* view, GParamSpec*, DravikWindow* window) {
  // Without a realized window there is no GdkWindow to carry a cursor. dravik_window_realize()
  // therefore calls this again for a view that began loading earlier.
  GdkWindow* gdk_window = ruk_widget_get_window(GTK_WIDGET(window));
  if (!ruk_widget_is_realized(GTK_WIDGET(window)) || gdk_window == nullptr) return;
  if (dravik_view_get_loading(DRAVIK_VIEW(view))) {
    GdkCursor* cursor = gdk_cursor_new_for_display(gtk_widget_get_display(GTK_WIDGET(window)), GDK_WATCH);
    gdk_window_set_cursor(gdk_window, cursor);
    // The cursor was created here, so this reference has to be given back after it is set.
    gdk_cursor_unref(cursor);
  } else {
    // A NULL cursor makes the window use its parent's cursor again, which ends the watch cursor.
    gdk_window_set_cursor(gdk_window, nullptr);
  }
}

void on_view_start_open_location(GtkWidget*, const gchar* text, DravikWindow* window) {
  _dravik_window_open_location(window, text);
}

void on_view_flags_changed(GtkWidget*, GParamSpec*, DravikWindow* window) {
  _dravik_window_sync_view_flag_toggles(window);
}

// The window comes first because the history, launcher and view connect this with
// g_signal_connect_swapped(), which passes the user data in place of the emitter.
void change_directory(gpointer window, DravikFile* directory) {
  dravik_window_set_current_directory(DRAVIK_WINDOW(window), directory);
}

// ---- Class --------------------------------------------------------------------

gboolean dravik_window_real_back(DravikWindow* window) {
  // Goes through the action instead of calling the history, so the key signal and the menu item
  // share one path. TRUE means the action was found; gtk_action_activate() does nothing by itself
  // when the action is insensitive.
  GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(window->priv->ui_manager.get(), "back");
  if (action == nullptr) return FALSE;
  gtk_action_activate(action);
  return TRUE;
}

gboolean dravik_window_real_reload(DravikWindow* window) {
  DravikView* view = current_view(window);
  // FALSE tells the signal accumulator that nothing was handled, so the emission may go on.
  if (view == nullptr) return FALSE;
  dravik_view_reload(view);
  return TRUE;
}

gboolean dravik_window_real_zoom_in(DravikWindow* window) {
  // At the largest level there is no next enum value, and dravik_window_set_zoom_level() would
  // reject one beyond the range. The zoom-out handler guards the other end the same way.
  if (window->priv->zoom_level >= DRAVIK_ZOOM_LEVEL_WAV4) return FALSE;
  dravik_window_set_zoom_level(window, DravikZoomLevel(window->priv->zoom_level + 1));
  return TRUE;
}

gboolean dravik_window_real_zoom_out(DravikWindow* window) {
  if (window->priv->zoom_level <= DRAVIK_ZOOM_LEVEL_SMALLEST) return FALSE;
  dravik_window_set_zoom_level(window, DravikZoomLevel(window->priv->zoom_level - 1));
  return TRUE;
}

gboolean dravik_window_real_zoom_reset(DravikWindow* window) {
  DravikView* view = current_view(window);
  if (view == nullptr) return FALSE;
  // The view picks its own default level; the window's level follows through the mutual
  // "zoom-level" binding made in _dravik_window_view_swap().
  dravik_view_reset_zoom_level(view);
  return TRUE;
}

gboolean dravik_window_real_go_up(DravikWindow* window) {
  auto* priv = window->priv;
  // TRUE is returned even with no folder or after an error, so the key press counts as handled and
  // is not passed on.
  if (!priv->current_directory) return TRUE;
  kal::Error error;
  // The root folder has no parent, and a parent may fail to load; both end in the error dialog
  // with the folder unchanged.
  auto parent = kal::adopt(dravik_file_get_parent(priv->current_directory.get(), error.out()));
  if (parent)
    _dravik_window_open_folder(window, parent.get());
  else
    dravik_dialogs_show_error(window, error.get(), _("Failed to open parent folder"));
  return TRUE;
}

}  // namespace

// Defines dravik_window_get_type() and the dravik_window_parent_class pointer through which the
// overrides below chain up.
G_DEFINE_TYPE(DravikWindow, dravik_window, GTK_TYPE_WINDOW)

const gchar* _dravik_window_view_type_name(gint index) {
  // An index out of range gives NULL, so the -1 of _dravik_window_view_index() can be passed
  // straight in.
  return index >= 0 && index < DRAVIK_WINDOW_N_VIEWS ? kViewTypeNames[index] : nullptr;
}

GType _dravik_window_view_type(gint index) {
  // G_TYPE_INVALID stands for a bad index as well as for a view that cannot be made, so callers
  // need just one test before g_object_new().
  if (index < 0 || index >= DRAVIK_WINDOW_N_VIEWS) return G_TYPE_INVALID;
  GType type = _dravik_window_seam_view_type(index);
  // Only a concrete folder view under its own name can be made.
  if (type == G_TYPE_INVALID || G_TYPE_IS_ABSTRACT(type) || !g_type_is_a(type, DRAVIK_TYPE_VIEW) ||
      !g_type_is_a(type, GTK_TYPE_WIDGET))
    return G_TYPE_INVALID;
  return type;
}

gint _dravik_window_view_index(GType type) {
  // This test has to come first: an unavailable view also yields G_TYPE_INVALID in the loop, and
  // an invalid type would be reported as that view's index.
  if (type == G_TYPE_INVALID) return -1;
  for (gint index = 0; index < DRAVIK_WINDOW_N_VIEWS; ++index)
    if (_dravik_window_view_type(index) == type) return index;
  return -1;
}

GType _dravik_window_view_type_for_name(const gchar* type_name) {
  // Stored names come from files anyone may write: a name is taken only
  // when it is one of the four views, never looked up as any type.
  if (type_name != nullptr) {
    for (gint index = 0; index < DRAVIK_WINDOW_N_VIEWS; ++index) {
      if (std::strcmp(type_name, kViewTypeNames[index]) == 0) {
        GType type = _dravik_window_view_type(index);
        if (type != G_TYPE_INVALID) return type;
        // The name is known but its view cannot be made. No other entry can match, so the icon
        // view is used.
        break;
      }
    }
  }
  // Also reached for a NULL or unknown name. The result can still be G_TYPE_INVALID when the icon
  // view itself is unavailable.
  return _dravik_window_view_type(DRAVIK_WINDOW_VIEW_ICONS);
}

// The order of the steps matters: the actions must exist before the history and the UI use them,
// the UI manager before the launcher and the menu bar, and the containers before the toggles that
// fill them. No folder is set here, so there is no view yet.
static void dravik_window_init(DravikWindow* window) {
  auto* priv = new DravikWindowPrivate();
  window->priv = priv;

  // Only the first window after start-up with "desktop" becomes the desktop.
  priv->desktop = opt_desktop;
  opt_desktop = FALSE;

  priv->provider_factory = kal::adopt(dravikx_provider_factory_get_default());
  priv->preferences = kal::adopt(dravik_preferences_get_default());
  // Maps a folder to the first file that was visible when the window left it. Folders are compared
  // by pointer, and the table owns a reference to both key and value.
  priv->scroll_to_files = g_hash_table_new_full(g_direct_hash, g_direct_equal, g_object_unref, g_object_unref);
  priv->volume_manager = kal::adopt(dravik_vfs_volume_manager_get_default());
  // The manager is shared and can outlive this window, so the handler must be disconnected before
  // the window's memory goes.
  priv->volume_pre_unmount = kal::Connection(
      priv->volume_manager.get(),
      g_signal_connect(priv->volume_manager.get(), "volume-pre-unmount", G_CALLBACK(on_volume_pre_unmount), window));
  priv->icon_factory = kal::adopt(dravik_icon_factory_get_default());

  priv->action_group = kal::adopt(gtk_action_group_new("DravikWindow"));
  gtk_action_group_set_translation_domain(priv->action_group.get(), GETTEXT_PACKAGE);
  _dravik_window_actions_create(window);

  gboolean show_hidden = FALSE;
  g_object_get(priv->preferences.get(), "last-show-hidden", &show_hidden, nullptr);
  // The stored state goes into the toggle before the window property is bound to the preference;
  // bound first, the toggle's initial state could overwrite what was stored.
  gtk_toggle_action_set_active(
      GTK_TOGGLE_ACTION(gtk_action_group_get_action(priv->action_group.get(), "show-hidden")), show_hidden);
  ruk_binding_new(window, "show-hidden", priv->preferences.get(), "last-show-hidden");

  priv->history = kal::adopt(DRAVIK_HISTORY(g_object_new(DRAVIK_TYPE_HISTORY, "action-group",
                                                         priv->action_group.get(), nullptr)));
  g_signal_connect_swapped(priv->history.get(), "change-directory", G_CALLBACK(change_directory), window);
  ruk_binding_new(window, "current-directory", priv->history.get(), "current-directory");

  _dravik_window_ui_create(window);

  // Needs the UI manager, so _dravik_window_ui_create() has to run before this.
  priv->launcher = kal::adopt(dravik_launcher_new(priv->desktop, nullptr));
  dravik_launcher_set_widget(priv->launcher.get(), GTK_WIDGET(window));
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(priv->launcher.get()), priv->ui_manager.get());
  ruk_binding_new(window, "current-directory", priv->launcher.get(), "current-directory");
  g_signal_connect_swapped(priv->launcher.get(), "change-directory", G_CALLBACK(change_directory), window);

  if (priv->desktop) {
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DESKTOP);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GdkScreen* screen = gtk_window_get_screen(GTK_WINDOW(window));
    if (screen != nullptr && gdk_screen_get_width(screen) > 0 && gdk_screen_get_height(screen) > 0) {
      // With minimum, maximum and base size all equal to the screen size, the window cannot be
      // resized: on a 1920 by 1080 screen both limits are 1920 by 1080.
      GdkGeometry geometry = {};
      geometry.min_width = geometry.max_width = geometry.base_width = gdk_screen_get_width(screen);
      geometry.min_height = geometry.max_height = geometry.base_height = gdk_screen_get_height(screen);
      gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &geometry,
                                    GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE | GDK_HINT_BASE_SIZE));
    }
  } else {
    // There is no folder yet, so this applies the size from the preferences. The first folder runs
    // it again and may bring its own geometry.
    restore_geometry(window);
  }

  priv->table = gtk_table_new(6, 1, FALSE);
  // gtk_widget_destroyed() sets the pointer to NULL when the widget dies. The same handler guards
  // the other widget fields, which is why code elsewhere can test them for NULL.
  g_signal_connect(priv->table, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->table);
  gtk_container_add(GTK_CONTAINER(window), priv->table);
  gtk_widget_show(priv->table);

  if (!priv->desktop) {
    GtkWidget* menubar = gtk_ui_manager_get_widget(priv->ui_manager.get(), "/main-menu");
    gtk_table_attach(GTK_TABLE(priv->table), menubar, 0, 1, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                     GTK_FILL, 0, 0);
    gtk_widget_show(menubar);

    // A menu shell takes menu items only, so the throbber sits inside one. The item is insensitive
    // so that it cannot be chosen, and right-justified to put it at the far end of the bar.
    GtkWidget* item = gtk_menu_item_new();
    gtk_widget_set_sensitive(item, FALSE);
    gtk_menu_item_set_right_justified(GTK_MENU_ITEM(item), TRUE);
    gtk_menu_shell_append(GTK_MENU_SHELL(menubar), item);
    gtk_widget_show(item);
    priv->throbber = dravik_throbber_new();
    g_signal_connect(priv->throbber, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->throbber);
    gtk_container_add(GTK_CONTAINER(item), priv->throbber);
    gtk_widget_show(priv->throbber);
  }

  priv->paned = gtk_hpaned_new();
  g_signal_connect(priv->paned, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->paned);
  gtk_container_set_border_width(GTK_CONTAINER(priv->paned), 0);
  // Row 4 expands in both directions, while the menu bar in row 0 takes just its natural height,
  // so extra height goes to the folder area.
  gtk_table_attach(GTK_TABLE(priv->table), priv->paned, 0, 1, 4, 5, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GtkAttachOptions(GTK_EXPAND | GTK_FILL), 0, 0);
  gtk_widget_show(priv->paned);

  priv->view_box = gtk_vbox_new(FALSE, 6);
  g_signal_connect(priv->view_box, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->view_box);
  // The second pane gets the extra space when the window grows and cannot be made smaller than its
  // size request.
  gtk_paned_pack2(GTK_PANED(priv->paned), priv->view_box, TRUE, FALSE);
  gtk_widget_show(priv->view_box);

  if (!priv->desktop) {
    gint position = 0;
    // As with "show-hidden", the stored position is applied before the binding, so the paned's
    // initial position does not replace it.
    g_object_get(priv->preferences.get(), "last-separator-position", &position, nullptr);
    gtk_paned_set_position(GTK_PANED(priv->paned), position);
    ruk_binding_new(priv->paned, "position", priv->preferences.get(), "last-separator-position");

    // Connected before the stored states are set below, so that a toggle which changes state
    // reaches its handler and the matching part is built.
    _dravik_window_connect_bar_toggles(window);
    GtkActionGroup* group = priv->action_group.get();
    auto set_toggle = [group](const gchar* action_name, gboolean active) {
      gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(gtk_action_group_get_action(group, action_name)), active);
    };
    gboolean buttons = FALSE, entry = FALSE, statusbar = FALSE, toolbar = FALSE;
    gchar* last_side_pane = nullptr;
    g_object_get(priv->preferences.get(), "show-buttons-location-bar", &buttons, "show-entry-location-bar", &entry,
                 "last-side-pane", &last_side_pane, "last-statusbar-visible", &statusbar, "show-toolbar", &toolbar,
                 nullptr);
    // g_object_get() returns a new copy of a string property; the holder frees it.
    kal::GChars side_pane(last_side_pane);
    set_toggle("view-location-selector-pathbar", buttons);
    set_toggle("view-location-selector-toolbar", entry);
    // A toggle already in its state does not rebuild: build once for sure.
    _dravik_window_rebuild_location_bars(window);
    // Any other name, or none, leaves both toggles alone, and no side pane is opened here.
    if (side_pane && std::strcmp(side_pane.get(), "DravikShortcutsPane") == 0)
      set_toggle("view-side-pane-shortcuts", TRUE);
    else if (side_pane && std::strcmp(side_pane.get(), "DravikTreePane") == 0)
      set_toggle("view-side-pane-tree", TRUE);
    set_toggle("view-statusbar", statusbar);
    set_toggle("view-toolbar", toolbar);
  }

  // A higher number is a lower priority in GLib: 320 comes after G_PRIORITY_LOW (300), so the
  // merge waits until redraws and ordinary idle work are done and does not delay the window.
  priv->custom_preferences_idle =
      kal::Source(g_idle_add_full(320, _dravik_window_merge_custom_preferences, window, nullptr));
}

// GObject may run dispose more than once, so each step must bear repeating. The timer and the idle
// source go first, because their callbacks use the window.
static void dravik_window_dispose(GObject* object) {
  auto* window = DRAVIK_WINDOW(object);
  auto* priv = window->priv;
  priv->geometry_timer.remove();
  priv->custom_preferences_idle.remove();
  if (priv->custom_preferences_merge_id != 0 && priv->ui_manager) {
    gtk_ui_manager_remove_ui(priv->ui_manager.get(), priv->custom_preferences_merge_id);
    // Cleared so that a second dispose does not remove the same merge again.
    priv->custom_preferences_merge_id = 0;
  }
  // Uses the normal setter so that the folder's signals are disconnected and the bound parts are
  // told to let go of the folder too.
  if (priv->current_directory) dravik_window_set_current_directory(window, nullptr);
  // No more rebuilds for a window on its way out.
  _dravik_window_bookmarks_disconnect(window);
  G_OBJECT_CLASS(dravik_window_parent_class)->dispose(object);
}

static void dravik_window_finalize(GObject* object) {
  auto* priv = DRAVIK_WINDOW(object)->priv;
  if (priv->menu_item_selected != nullptr) g_closure_unref(priv->menu_item_selected);
  if (priv->menu_item_deselected != nullptr) g_closure_unref(priv->menu_item_deselected);
  if (priv->menu_item_released != nullptr) g_closure_unref(priv->menu_item_released);
  // The history, launcher and UI manager are reference counted and may live on elsewhere. Matching
  // on the data pointer removes the handlers that carry this window, which would otherwise be
  // called with freed memory.
  if (priv->history) g_signal_handlers_disconnect_matched(priv->history.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                          nullptr, object);
  if (priv->launcher) g_signal_handlers_disconnect_matched(priv->launcher.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr,
                                                           nullptr, object);
  if (priv->ui_manager) g_signal_handlers_disconnect_matched(priv->ui_manager.get(), G_SIGNAL_MATCH_DATA, 0, 0,
                                                             nullptr, nullptr, object);
  g_hash_table_destroy(priv->scroll_to_files);
  // Releases what the private members still own. It must come before the parent's finalize, which
  // frees the instance itself, and after the last use of priv.
  delete priv;
  G_OBJECT_CLASS(dravik_window_parent_class)->finalize(object);
}

static void dravik_window_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* window = DRAVIK_WINDOW(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, dravik_window_get_current_directory(window)); break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, dravik_window_get_show_hidden(window)); break;
    case PROP_UI_MANAGER: g_value_set_object(value, window->priv->ui_manager.get()); break;
    case PROP_ZOOM_LEVEL: g_value_set_enum(value, window->priv->zoom_level); break;
    case PROP_DESKTOP_WINDOW: g_value_set_boolean(value, window->priv->desktop); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_window_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* window = DRAVIK_WINDOW(object);
  // Only the writable properties have a case, as GObject turns away writes to read-only ones. A
  // NULL object is valid for the folder and clears it.
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      dravik_window_set_current_directory(window, DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_ZOOM_LEVEL: dravik_window_set_zoom_level(window, DravikZoomLevel(g_value_get_enum(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_window_realize(GtkWidget* widget) {
  // The parent class creates the GdkWindow, which the loading cursor below needs, so it runs
  // first.
  GTK_WIDGET_CLASS(dravik_window_parent_class)->realize(widget);
  DravikWindowPrivate* priv = DRAVIK_WINDOW(widget)->priv;
  priv->clipboard_watch = kal::adopt(_dravik_window_seam_clipboard_watch(widget));
  // The first folder starts loading before the window is on the screen.
  if (priv->view != nullptr) on_view_loading(priv->view, nullptr, DRAVIK_WINDOW(widget));
}

static void dravik_window_unrealize(GtkWidget* widget) {
  // The reverse order of realize: the watch goes while the widget still has its GdkWindow.
  DRAVIK_WINDOW(widget)->priv->clipboard_watch.reset();
  GTK_WIDGET_CLASS(dravik_window_parent_class)->unrealize(widget);
}

static gboolean dravik_window_configure_event(GtkWidget* widget, GdkEventConfigure* event) {
  auto* priv = DRAVIK_WINDOW(widget)->priv;
  GtkAllocation allocation;
  ruk_widget_get_allocation(widget, &allocation);
  // The allocation still has the previous size, so a difference means a resize; a plain move
  // leaves the timer alone.
  if (event->width != allocation.width || event->height != allocation.height) {
    // Each resize restarts the one-second wait. Resizes at 0, 400 and 900 ms lead to a single save
    // at about 1900 ms, not to one for each step of a drag.
    priv->geometry_timer.remove();
    // The desktop is screen-sized: its size would make every later window so.
    if (ruk_widget_is_visible(widget) && !priv->desktop)
      priv->geometry_timer = kal::Source(g_timeout_add_full(300, 1000, save_geometry_timeout, widget, nullptr));
  }
  return GTK_WIDGET_CLASS(dravik_window_parent_class)->configure_event(widget, event);
}

static void dravik_window_class_init(DravikWindowClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_window_dispose;
  gobject_class->finalize = dravik_window_finalize;
  gobject_class->get_property = dravik_window_get_property;
  gobject_class->set_property = dravik_window_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = dravik_window_realize;
  widget_class->unrealize = dravik_window_unrealize;
  widget_class->configure_event = dravik_window_configure_event;

  // These are the default handlers of the signals registered below, found through their offset in
  // the class structure. A subclass can replace them.
  klass->back = dravik_window_real_back;
  klass->reload = dravik_window_real_reload;
  klass->toggle_sidepane = _dravik_window_toggle_sidepane;
  klass->zoom_in = dravik_window_real_zoom_in;
  klass->zoom_out = dravik_window_real_zoom_out;
  klass->zoom_reset = dravik_window_real_zoom_reset;
  klass->go_up = dravik_window_real_go_up;

  auto flags = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  auto read_only = GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(gobject_class, PROP_CURRENT_DIRECTORY,
                                  g_param_spec_object("current-directory", "current-directory", "current-directory",
                                                      DRAVIK_TYPE_FILE, flags));
  g_object_class_install_property(
      gobject_class, PROP_SHOW_HIDDEN,
      g_param_spec_boolean("show-hidden", "show-hidden", "show-hidden", FALSE, read_only));
  g_object_class_install_property(
      gobject_class, PROP_UI_MANAGER,
      g_param_spec_object("ui-manager", "ui-manager", "ui-manager", GTK_TYPE_UI_MANAGER, read_only));
  g_object_class_install_property(gobject_class, PROP_ZOOM_LEVEL,
                                  g_param_spec_enum("zoom-level", "zoom-level", "zoom-level", DRAVIK_TYPE_ZOOM_LEVEL,
                                                    DRAVIK_ZOOM_LEVEL_NORMAL, flags));
  g_object_class_install_property(
      gobject_class, PROP_DESKTOP_WINDOW,
      g_param_spec_boolean("desktop-window", "desktop-window", "desktop-window", FALSE, read_only));

  struct SignalSpec {
    guint id;
    const gchar* name;
    glong offset;
  };
  // Ties each signal id to its name and class slot. The offset must belong to the same signal, or
  // its emission would run another handler.
  const SignalSpec specs[] = {
      {BACK, "back", G_STRUCT_OFFSET(DravikWindowClass, back)},
      {RELOAD, "reload", G_STRUCT_OFFSET(DravikWindowClass, reload)},
      {TOGGLE_SIDEPANE, "toggle-sidepane", G_STRUCT_OFFSET(DravikWindowClass, toggle_sidepane)},
      {ZOOM_IN, "zoom-in", G_STRUCT_OFFSET(DravikWindowClass, zoom_in)},
      {ZOOM_OUT, "zoom-out", G_STRUCT_OFFSET(DravikWindowClass, zoom_out)},
      {ZOOM_RESET, "zoom-reset", G_STRUCT_OFFSET(DravikWindowClass, zoom_reset)},
      {GO_UP, "go-up", G_STRUCT_OFFSET(DravikWindowClass, go_up)},
  };
  // G_SIGNAL_ACTION lets key bindings emit the signals. With G_SIGNAL_RUN_LAST, handlers attached
  // by g_signal_connect() run before the class handler, and the accumulator stops at the first
  // TRUE, so such a handler can take over the whole action.
  for (const SignalSpec& spec : specs)
    window_signals[spec.id] =
        g_signal_new(spec.name, G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION),
                     guint(spec.offset), g_signal_accumulator_true_handled, nullptr, nullptr, G_TYPE_BOOLEAN, 0);

  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  gtk_binding_entry_add_signal(binding_set, GDK_F5, GdkModifierType(0), "reload", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_F9, GdkModifierType(0), "toggle-sidepane", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_KP_Add, GDK_CONTROL_MASK, "zoom-in", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_KP_Subtract, GDK_CONTROL_MASK, "zoom-out", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_KP_0, GDK_CONTROL_MASK, "zoom-reset", 0);
  // With Num Lock off the keypad's 0 key sends KP_Insert, so both key values are bound to the same
  // reset.
  gtk_binding_entry_add_signal(binding_set, GDK_KP_Insert, GDK_CONTROL_MASK, "zoom-reset", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_BackSpace, GdkModifierType(0), "go-up", 0);
}

DravikFile* dravik_window_get_current_directory(DravikWindow* window) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), NULL);
  // The reference stays with the window; a caller that keeps the folder across a folder change has
  // to take its own.
  return window->priv->current_directory.get();
}

// Changes the folder in a fixed order: check the new one, remember the position in the old one,
// switch the private state, choose the view, update the actions, notify, then scroll. NULL leaves
// the window without a folder but keeps the existing view.
void dravik_window_set_current_directory(DravikWindow* window, DravikFile* current_directory) {
  kal_return_if_fail(DRAVIK_IS_WINDOW (window));
  kal_return_if_fail(current_directory == NULL || DRAVIK_IS_FILE (current_directory));
  auto* priv = window->priv;
  // Setting the same folder again does nothing and sends no notification, which also ends any echo
  // from parts bound to the property.
  if (priv->current_directory.get() == current_directory) return;

  if (current_directory != nullptr) {
    // Marked stale before the test, so that the answer does not rest on old information about the
    // file.
    dravik_file_mark_stale(current_directory);
    if (!dravik_file_is_directory(current_directory)) {
      kal::GChars uri(dravik_vfs_path_dup_uri(current_directory->info->path));
      dravik_dialogs_show_error(window, nullptr, _("Failed to open folder \"%s\""), uri.get());
      // Nothing has been changed up to here, so after the error the window still shows its former
      // folder.
      return;
    }
  }

  if (priv->current_directory) {
    // Must happen while the view still shows the old folder. The table takes over the new folder
    // reference and the one that first_visible_file() returned. With no visible file, an earlier
    // entry stays.
    if (DravikFile* first = first_visible_file(window))
      g_hash_table_replace(priv->scroll_to_files, g_object_ref(priv->current_directory.get()), first);
    // The old folder's handlers come off before its reference is dropped, so a late "changed" or
    // "destroy" from it cannot act on the new folder.
    priv->directory_changed.disconnect();
    priv->directory_destroyed.disconnect();
    priv->current_directory.reset();
  }
  // Hold the folder while the view is switched and the parts follow it.
  auto hold = kal::ref(current_directory);
  priv->current_directory = hold;
  // The folder is read in a worker while the window shows and paints, so
  // that a large folder does not keep the window off the screen; the view
  // takes the same folder and shows its files as they come in.
  priv->folder = current_directory != nullptr
                     ? kal::adopt(dravik_folder_get_for_file_in_background(current_directory))
                     : kal::Ref<DravikFolder>();

  if (current_directory != nullptr) {
    GType type = G_TYPE_INVALID;
    // The desktop keeps the icon view. Elsewhere the folder's stored type wins, then
    // "default-view", and "void" or nothing there means "last-view". With "void" and a "last-view"
    // of "DravikDetailsView", the details view is chosen.
    if (priv->desktop) {
      type = _dravik_window_view_type(DRAVIK_WINDOW_VIEW_ICONS);
    } else {
      kal::GChars type_name;
      const gchar* stored =
          dravik_file_get_metafile_value(current_directory, DRAVIK_METAFILE_KEY_VIEW_TYPE, nullptr);
      if (stored != nullptr) {
        // Copied because the store's text lasts only until the next fetch, and more values are
        // read further on.
        type_name.reset(g_strdup(stored));
        // Tells _dravik_window_view_swap() not to write "last-view", so that one folder's own view
        // does not become the choice for others.
        priv->folder_view_type = TRUE;
      } else {
        gchar* default_view = nullptr;
        g_object_get(priv->preferences.get(), "default-view", &default_view, nullptr);
        type_name.reset(default_view);
      }
      if (!type_name || std::strcmp(type_name.get(), "void") == 0) {
        gchar* last_view = nullptr;
        g_object_get(priv->preferences.get(), "last-view", &last_view, nullptr);
        type_name.reset(last_view);
      }
      type = _dravik_window_view_type_for_name(type_name.get());
    }

    // The first folder may bring a stored geometry, so it is restored again now. Later folders do
    // not move or resize the window.
    gboolean first_folder = !priv->shown_folder;
    priv->shown_folder = TRUE;
    if (first_folder && !priv->desktop) restore_geometry(window);

    gint index = _dravik_window_view_index(type);
    if (index < 0) index = DRAVIK_WINDOW_VIEW_ICONS;
    // For later folders a changed value emits "changed", which swaps the view at once. The current
    // folder is already set, so the new view reads the right folder's flags.
    ruk_gtk_radio_action_set_current_value(priv->view_radio, index);
    if (first_folder) {
      // The handler is not connected yet, and an unchanged value would not emit anyway, so the
      // first view is made by a direct call. Connecting afterwards avoids a second run for the
      // same value.
      _dravik_window_view_swap(priv->view_radio, priv->view_radio, window);
      g_signal_connect(priv->view_radio, "changed", G_CALLBACK(_dravik_window_view_swap), window);
    }

    const gchar* icon_size = dravik_file_get_metafile_value(current_directory, DRAVIK_METAFILE_KEY_ICON_SIZE, nullptr);
    // Applied after the swap, because the zoom binding made there may change the window's level.
    if (icon_size != nullptr && *icon_size != '\0') {
      gchar* end = nullptr;
      gint64 pixels = g_ascii_strtoll(icon_size, &end, 10);
      // The whole text must be a positive number that fits a gint: "48" is taken, while "48px",
      // "0" and "-5" are ignored and the zoom level stays.
      if (end != nullptr && *end == '\0' && pixels > 0 && pixels <= G_MAXINT)
        dravik_window_set_zoom_level(window, dravik_icon_size_to_zoom_level(gint(pixels)));
    }

    priv->directory_changed = kal::Connection(
        current_directory,
        g_signal_connect(current_directory, "changed", G_CALLBACK(on_current_directory_changed), window));
    priv->directory_destroyed = kal::Connection(
        current_directory,
        g_signal_connect(current_directory, "destroy", G_CALLBACK(on_current_directory_destroyed), window));
    _dravik_window_update_title(window);
    if (priv->view != nullptr) gtk_widget_grab_focus(priv->view);
  }

  GtkActionGroup* group = priv->action_group.get();
  // The root folder has no parent path, so "open-parent" is switched off there as well as when no
  // folder is set.
  gboolean has_parent =
      current_directory != nullptr && dravik_vfs_path_get_parent(current_directory->info->path) != nullptr;
  dravik_gtk_action_group_set_action_sensitive(group, "open-new-window", current_directory != nullptr);
  dravik_gtk_action_group_set_action_sensitive(group, "open-parent", has_parent);
  GtkAction* same_window = gtk_action_group_get_action(group, "open-parent-in-same-window");
  if (same_window != nullptr) gtk_action_set_visible(same_window, FALSE);

  // Sent only after the folder, view and actions agree, because the bound history, launcher and
  // view react to it.
  g_object_notify(G_OBJECT(window), "current-directory");

  if (current_directory != nullptr) {
    // Looked up after the notification, since the view has to show the new folder before it can
    // scroll in it. If b.txt was the first visible file when the folder was left, it is put back
    // at the top on return, without being selected.
    auto* file = static_cast<DravikFile*>(g_hash_table_lookup(priv->scroll_to_files, current_directory));
    if (file != nullptr && priv->view != nullptr)
      dravik_view_scroll_to_file(DRAVIK_VIEW(priv->view), file, FALSE, TRUE, 0.0f, 0.0f);
  }
}

DravikZoomLevel dravik_window_get_zoom_level(DravikWindow* window) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), DRAVIK_ZOOM_LEVEL_NORMAL);
  return window->priv->zoom_level;
}

void dravik_window_set_zoom_level(DravikWindow* window, DravikZoomLevel zoom_level) {
  kal_return_if_fail(DRAVIK_IS_WINDOW (window));
  kal_return_if_fail(zoom_level >= DRAVIK_ZOOM_LEVEL_SMALLEST && zoom_level <= DRAVIK_ZOOM_LEVEL_WAV4);
  auto* priv = window->priv;
  // Besides saving work, this ends the round trip of the mutual binding: the window sets the view,
  // the view sets the same level back, and it stops here.
  if (priv->zoom_level == zoom_level) return;
  priv->zoom_level = zoom_level;
  // Both actions follow the limits: at the largest level "zoom-in" is insensitive, at the smallest
  // "zoom-out" is.
  dravik_gtk_action_group_set_action_sensitive(priv->action_group.get(), "zoom-in",
                                               zoom_level < DRAVIK_ZOOM_LEVEL_WAV4);
  dravik_gtk_action_group_set_action_sensitive(priv->action_group.get(), "zoom-out",
                                               zoom_level > DRAVIK_ZOOM_LEVEL_SMALLEST);
  g_object_notify(G_OBJECT(window), "zoom-level");
}

gboolean dravik_window_get_show_hidden(DravikWindow* window) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), FALSE);
  // The toggle action itself holds the state; there is no separate copy in priv to keep in step.
  GtkAction* action = gtk_action_group_get_action(window->priv->action_group.get(), "show-hidden");
  return action != nullptr && gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action));
}

GtkUIManager* dravik_window_get_ui_manager(DravikWindow* window) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), NULL);
  return window->priv->ui_manager.get();
}

gboolean dravik_window_is_desktop_window(DravikWindow* window) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), FALSE);
  return window->priv->desktop;
}

void dravik_window_scroll_to_file(DravikWindow* window, DravikFile* file, gboolean select, gboolean use_align,
                                  gfloat row_align, gfloat col_align) {
  kal_return_if_fail(DRAVIK_IS_WINDOW (window));
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  // Without a view the request is dropped and is not remembered for later.
  if (DravikView* view = current_view(window))
    dravik_view_scroll_to_file(view, file, select, use_align, row_align, col_align);
}

void dravik_window_save_folder_settings(DravikWindow* window, guint scope_mask) {
  kal_return_if_fail(DRAVIK_IS_WINDOW (window));
  auto* priv = window->priv;
  DravikFile* folder = priv->current_directory.get();
  if (folder == nullptr || priv->view == nullptr) return;
  // A view that is not one of the known four gives index -1 and then a NULL name; in that case
  // nothing at all is saved.
  const gchar* type_name = _dravik_window_view_type_name(_dravik_window_view_index(G_OBJECT_TYPE(priv->view)));
  if (type_name == nullptr) return;
  kal::GChars icon_size(g_strdup_printf("%d", gint(dravik_zoom_level_to_icon_size(priv->zoom_level))));
  guint view_flags = 3;
  g_object_get(priv->view, "view-flags", &view_flags, nullptr);
  kal::GChars flags(g_strdup_printf("%u", view_flags));
  gint x = 0, y = 0, width = 0, height = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);

  // Each call passes a fallback text next to the value: "void", "32" and "3". "void" is also the
  // word the folder setter takes as no choice of view.
  dravik_file_set_metafile_value(folder, DRAVIK_METAFILE_KEY_VIEW_TYPE, type_name, "void", scope_mask);
  dravik_file_set_metafile_value(folder, DRAVIK_METAFILE_KEY_ICON_SIZE, icon_size.get(), "32", scope_mask);
  dravik_file_set_metafile_value(folder, DRAVIK_METAFILE_KEY_VIEW_FLAGS, flags.get(), "3", scope_mask);
  // The geometry is written for a mask of exactly 1: a mask of 1 stores four values, a mask of 3
  // just the three above.
  if (scope_mask == 1) {
    // Position first, then size, the order that restore_geometry() scans; both formats have to
    // change together.
    kal::GChars geometry(g_strdup_printf("%dx%d,%dx%d", x, y, width, height));
    dravik_file_set_metafile_value(folder, DRAVIK_METAFILE_KEY_GEOMETRY, geometry.get(), "", 1);
  }
}

GtkWidget* _dravik_window_get_view(DravikWindow* window) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), NULL);
  return window->priv->view;
}

void _dravik_window_view_swap(GtkRadioAction* action, GtkRadioAction*, DravikWindow* window) {
  // Replaces the view with one of the type the radio action names. It serves as the "changed"
  // handler and is also called directly for the first folder. The new view is wired completely
  // before it is packed and shown.
  auto* priv = window->priv;
  gint index = gtk_radio_action_get_current_value(action);
  GType type = _dravik_window_view_type(index);
  if (type == G_TYPE_INVALID && index != DRAVIK_WINDOW_VIEW_ICONS) {
    // A view that is not in the program: the icon view stands in, and the
    // radio group says so (that change swaps the view again).
    ruk_gtk_radio_action_set_current_value(priv->view_radio, DRAVIK_WINDOW_VIEW_ICONS);
    // Once the handler is connected, the line above has already re-entered this function and made
    // the icon view, so there is nothing left to do. For the first folder it is not connected yet,
    // and the work goes on here with the icon type.
    if (priv->view != nullptr && G_OBJECT_TYPE(priv->view) == _dravik_window_view_type(DRAVIK_WINDOW_VIEW_ICONS))
      return;
    type = _dravik_window_view_type(DRAVIK_WINDOW_VIEW_ICONS);
  }
  if (type == G_TYPE_INVALID) return;
  // Avoids destroying and rebuilding a view that already has the right type.
  if (priv->view != nullptr && G_OBJECT_TYPE(priv->view) == type) return;

  // Taken before the old view is destroyed and held by a reference, so the new view can be
  // scrolled to the same file at the end.
  auto first = kal::adopt(first_visible_file(window));
  if (priv->view != nullptr) {
    gtk_widget_destroy(priv->view);
    // Works off pending UI changes from the old view before the new one is given the same UI
    // manager.
    gtk_ui_manager_ensure_update(priv->ui_manager.get());
  }

  GtkWidget* view = GTK_WIDGET(g_object_new(type, "ui-manager", priv->ui_manager.get(), nullptr));
  priv->view = view;
  // Clears priv->view when the view dies, including in the destroy call above on the next swap.
  g_signal_connect(view, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->view);
  g_signal_connect(view, "notify::loading", G_CALLBACK(on_view_loading), window);
  g_signal_connect(view, "start-open-location", G_CALLBACK(on_view_start_open_location), window);
  g_signal_connect_swapped(view, "change-directory", G_CALLBACK(change_directory), window);
  g_signal_connect(view, "notify::view-flags", G_CALLBACK(on_view_flags_changed), window);

  // The thumbnails view starts with flags 15, the others with 3. A number stored for the folder
  // replaces that.
  guint view_flags = index == DRAVIK_WINDOW_VIEW_THUMBNAILS ? 15 : 3;
  if (priv->current_directory) {
    const gchar* text =
        dravik_file_get_metafile_value(priv->current_directory.get(), DRAVIK_METAFILE_KEY_VIEW_FLAGS, nullptr);
    if (text != nullptr) {
      gchar* end = nullptr;
      guint64 value = g_ascii_strtoull(text, &end, 10);
      // The text must be entirely a number that fits a guint: "7" gives 7, while "7x" and the
      // empty string give 3, whichever view is being made.
      view_flags = end != text && *end == '\0' && value <= G_MAXUINT ? guint(value) : 3;
    }
  }
  g_object_set(view, "view-flags", view_flags, nullptr);
  _dravik_window_sync_view_flag_toggles(window);

  // The folder and the hidden-files state flow from the window to the view; the loading state and
  // the selection flow from the view to the throbber and the launcher. The desktop window has no
  // throbber, hence the test.
  ruk_binding_new(window, "current-directory", view, "current-directory");
  ruk_binding_new(window, "show-hidden", view, "show-hidden");
  if (priv->throbber != nullptr) ruk_binding_new(view, "loading", priv->throbber, "animated");
  if (priv->launcher) ruk_binding_new(view, "selected-files", priv->launcher.get(), "selected-files");
  // Bound both ways, so a zoom started in the view also updates the window's level and its zoom
  // actions.
  ruk_mutual_binding_new(view, "zoom-level", window, "zoom-level");

  gtk_box_pack_end(GTK_BOX(priv->view_box), view, TRUE, TRUE, 0);
  gtk_widget_grab_focus(view);
  gtk_widget_show(view);
  _dravik_window_bind_view_to_parts(window);

  // The desktop's fixed icon view and a view stored for a folder are not the user's general
  // choice, so "last-view" is left alone for them.
  if (!priv->desktop && !priv->folder_view_type)
    g_object_set(priv->preferences.get(), "last-view", _dravik_window_view_type_name(_dravik_window_view_index(type)),
                 nullptr);

  // Brings back the place the old view showed, with the file at the top and not selected. For the
  // first view there is nothing to restore.
  if (first) dravik_view_scroll_to_file(DRAVIK_VIEW(view), first.get(), FALSE, TRUE, 0.0f, 0.0f);
}

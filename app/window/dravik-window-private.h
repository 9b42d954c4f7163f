// The state of a DravikWindow and the steps its files share: the window
// itself (dravik-window.cc), its actions and menus
// (dravik-window-actions.cc) and its location bars, side pane, status bar
// and view-flag toggles (dravik-window-bars.cc).
#pragma once

#include <gtk/gtk.h>

#include <vector>

#include "app/core/dravik-folder.h"
#include "app/core/dravik-icon-factory.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-history.h"
#include "app/window/dravik-launcher.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"

// The two kinds of location bar, in rank order.
inline constexpr guint DRAVIK_WINDOW_N_LOCATION_BARS = 2;

// The view-flag bits of a folder view's "view-flags".
enum : guint {
  DRAVIK_WINDOW_VIEW_FLAG_ICON = 1,
  DRAVIK_WINDOW_VIEW_FLAG_NAME = 2,
  DRAVIK_WINDOW_VIEW_FLAG_METADATA = 4,
  DRAVIK_WINDOW_VIEW_FLAG_THUMBNAIL = 8,
};

struct DravikWindowPrivate {
  kal::Ref<DravikxProviderFactory> provider_factory;
  guint custom_preferences_merge_id = 0;
  // Redraws the window when the clipboard changes, while it is realized.
  kal::Ref<GObject> clipboard_watch;
  kal::Ref<DravikPreferences> preferences;
  kal::Ref<DravikIconFactory> icon_factory;
  kal::Ref<GtkActionGroup> action_group;
  kal::Ref<GtkUIManager> ui_manager;
  kal::Ref<DravikVfsVolumeManager> volume_manager;
  kal::Connection volume_pre_unmount;
  GClosure* menu_item_selected = nullptr;
  GClosure* menu_item_deselected = nullptr;
  GClosure* menu_item_released = nullptr;

  // Widgets the window holds no reference on: each pointer is cleared when
  // its widget is destroyed.
  GtkWidget* table = nullptr;
  GtkWidget* throbber = nullptr;
  GtkWidget* paned = nullptr;
  GtkWidget* side_pane = nullptr;
  GtkWidget* view_box = nullptr;
  GtkWidget* view = nullptr;
  GtkWidget* statusbar = nullptr;
  GtkWidget* location_bars[DRAVIK_WINDOW_N_LOCATION_BARS] = {};
  GtkWidget* location_toolbar = nullptr;

  kal::Ref<DravikHistory> history;
  kal::Ref<DravikLauncher> launcher;

  kal::Ref<DravikFile> current_directory;
  // The folder of the current directory, held from before the view takes it
  // (it starts reading in the background).
  kal::Ref<DravikFolder> folder;
  kal::Connection directory_changed;
  kal::Connection directory_destroyed;
  DravikZoomLevel zoom_level = DRAVIK_ZOOM_LEVEL_NORMAL;

  kal::Source custom_preferences_idle;
  kal::Source geometry_timer;
  // Folder -> the first file that was visible when the window left it;
  // both hold references.
  GHashTable* scroll_to_files = nullptr;
  // The kind of pane "toggle-sidepane" brings back; -1 while none.
  gint side_pane_kind = -1;
  gboolean desktop = FALSE;
  // Set once a folder with a saved view type was shown; never cleared.
  gboolean folder_view_type = FALSE;
  gboolean view_flags_guard = FALSE;
  // Whether the window has shown a folder yet (geometry restore and the
  // first view are done once).
  gboolean shown_folder = FALSE;
  // The first of the view radio actions (the group's "changed" swaps views).
  GtkRadioAction* view_radio = nullptr;

  // The bookmarks of the Go menu (dravik-window-bookmarks.cc).
  kal::Ref<DravikShortcutsModel> shortcuts_model;
  kal::Connection shortcuts_handlers[4];
  guint bookmarks_merge_id = 0;
  kal::Ref<GtkAccelGroup> bookmarks_accel_group;
  // The model index of the first row after the separator.
  guint bookmark_offset = 1;
  // The folder of bookmark N at N - 1, as the last rebuild numbered them.
  std::vector<kal::Ref<DravikFile>> bookmark_files;
};

inline DravikWindowPrivate* dravik_window_priv(DravikWindow* window) { return window->priv; }

// The view types, in the order of the view radio actions; their radio
// values are these indexes.
enum : gint {
  DRAVIK_WINDOW_VIEW_ICONS = 0,
  DRAVIK_WINDOW_VIEW_DETAILS = 1,
  DRAVIK_WINDOW_VIEW_COMPACT = 2,
  DRAVIK_WINDOW_VIEW_THUMBNAILS = 3,
  DRAVIK_WINDOW_N_VIEWS = 4,
};
// The type name of each view; its type, or G_TYPE_INVALID while that view
// is not built into the program.
const gchar* _dravik_window_view_type_name(gint index);
GType _dravik_window_view_type(gint index);
// The radio index of an accepted view type; -1 for any other type.
gint _dravik_window_view_index(GType type);

// dravik-window-actions.cc
void _dravik_window_actions_create(DravikWindow* window);
void _dravik_window_ui_create(DravikWindow* window);
void _dravik_window_update_title(DravikWindow* window);
void _dravik_window_open_location(DravikWindow* window, const gchar* text);
void _dravik_window_open_folder(DravikWindow* window, DravikFile* folder);
void _dravik_window_view_swap(GtkRadioAction* action, GtkRadioAction* current, DravikWindow* window);
gboolean _dravik_window_merge_custom_preferences(gpointer data);

// Runs the note about the templates folder unless the user turned it off.
void _dravik_window_show_about_templates(DravikWindow* window);
// Every action of the window's group: the window's own in the order they
// were added, the bookmarks by number, then the rest by name. A new list.
GList* _dravik_window_list_actions(DravikWindow* window);

// dravik-window-bookmarks.cc
void _dravik_window_bookmarks_connect(DravikWindow* window);
void _dravik_window_bookmarks_disconnect(DravikWindow* window);
void _dravik_window_add_bookmark(DravikWindow* window);
// The "button-release-event" of every menu item: the bookmark context menu.
gboolean _dravik_window_menu_item_released(GtkWidget* menu_item, GdkEventButton* event, DravikWindow* window);

// dravik-window-bars.cc
void _dravik_window_connect_bar_toggles(DravikWindow* window);
void _dravik_window_rebuild_location_bars(DravikWindow* window);
// The side pane of that kind (0 shortcuts, 1 tree), or none for -1.
void _dravik_window_install_side_pane(DravikWindow* window, gint kind);
void _dravik_window_set_statusbar_visible(DravikWindow* window, gboolean visible);
gboolean _dravik_window_toggle_sidepane(DravikWindow* window);
// Sets the four view-flag toggles from the view's flags (guarded).
void _dravik_window_sync_view_flag_toggles(DravikWindow* window);
// Binds the view's "selected-files" and "statusbar-text" to the window
// parts that exist.
void _dravik_window_bind_view_to_parts(DravikWindow* window);

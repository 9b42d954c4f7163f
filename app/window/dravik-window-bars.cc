// The parts of a window the user switches on and off: the two location
// bars and the toolbar that can host one of them, the side pane, the
// status bar, and the four toggles that mirror the view's "view-flags".
#include <glib/gi18n-lib.h>

#include <cstring>

#include "app/core/dravik-component.h"
#include "app/core/dravik-location-bar.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-side-pane.h"
#include "app/window/dravik-location-buttons.h"
#include "app/window/dravik-location-entry.h"
#include "app/window/dravik-statusbar.h"
#include "app/window/dravik-window-part-seams.h"
#include "app/window/dravik-window-private.h"
#include "widgets/ruk-binding.h"

namespace {

// Turns toggle actions into widgets, with the preferences and the view as the stored state. A
// location bar or toolbar toggle first writes its preference, then rebuilds both bars from the
// preferences alone. The side pane and status bar toggles act on their widget directly and store
// the choice as they do so, while the flag toggles edit one bit of the view's property. Widget
// fields in the private struct are cleared by "destroy" handlers, so a null field means the part
// is absent. Parts and view may appear in either order, and whichever comes second makes the
// bindings.
struct LocationBarKind {
  const gchar* preference;
  const gchar* action_name;
};
// In rank order: the entry outranks the path bar for the toolbar.
constexpr LocationBarKind kLocationBars[DRAVIK_WINDOW_N_LOCATION_BARS] = {
    {"show-buttons-location-bar", "view-location-selector-pathbar"},
    {"show-entry-location-bar", "view-location-selector-toolbar"},
};

struct SidePaneKind {
  const gchar* type_name;
  const gchar* action_name;
};
// The order is fixed by kShortcutsPane and kTreePane, and the same index is handed to the seam
// that looks up the pane's type. With exactly two rows, 1 - kind names the other pane.
constexpr SidePaneKind kSidePanes[] = {
    {"DravikShortcutsPane", "view-side-pane-shortcuts"},
    {"DravikTreePane", "view-side-pane-tree"},
};
constexpr gint kShortcutsPane = 0;
constexpr gint kTreePane = 1;

struct ViewFlagToggle {
  const gchar* action_name;
  guint bit;
};
constexpr ViewFlagToggle kViewFlagToggles[] = {
    {"show-icon", DRAVIK_WINDOW_VIEW_FLAG_ICON},
    {"show-name", DRAVIK_WINDOW_VIEW_FLAG_NAME},
    {"show-metadata", DRAVIK_WINDOW_VIEW_FLAG_METADATA},
    {"show-thumbnail", DRAVIK_WINDOW_VIEW_FLAG_THUMBNAIL},
};

// The action is borrowed from the group, so callers must not unreference it.
GtkToggleAction* toggle(DravikWindow* window, const gchar* name) {
  return GTK_TOGGLE_ACTION(gtk_action_group_get_action(window->priv->action_group.get(), name));
}

gboolean preference(DravikWindow* window, const gchar* name) {
  gboolean value = FALSE;
  g_object_get(window->priv->preferences.get(), name, &value, nullptr);
  return value;
}

// The window comes first because the signal is connected swapped, which puts the user data ahead
// of the directory.
void change_directory(gpointer window, DravikFile* directory) {
  dravik_window_set_current_directory(DRAVIK_WINDOW(window), directory);
}

void popup_folder_menu(GtkWidget*, DravikWindow* window) {
  if (window->priv->view != nullptr) _dravik_window_seam_view_folder_menu(window->priv->view);
}

void on_location_bar_toggled(GtkToggleAction* action, DravikWindow* window) {
  for (const LocationBarKind& kind : kLocationBars) {
    if (std::strcmp(gtk_action_get_name(GTK_ACTION(action)), kind.action_name) == 0)
      dravik_preferences_set_boolean(kind.preference, gtk_toggle_action_get_active(action));
  }
  // The rebuild reads the preferences and not the toggles, so the new value has to be stored
  // before this call.
  _dravik_window_rebuild_location_bars(window);
}

void on_toolbar_toggled(GtkToggleAction* action, DravikWindow* window) {
  dravik_preferences_set_boolean("show-toolbar", gtk_toggle_action_get_active(action));
  _dravik_window_rebuild_location_bars(window);
}

void on_side_pane_toggled(GtkToggleAction* action, DravikWindow* window) {
  gint kind = std::strcmp(gtk_action_get_name(GTK_ACTION(action)), kSidePanes[kTreePane].action_name) == 0
                  ? kTreePane
                  : kShortcutsPane;
  // Switching off a toggle removes whatever pane is shown, which is why the other toggle's handler
  // is blocked further down when a pane is replaced.
  if (!gtk_toggle_action_get_active(action)) {
    _dravik_window_install_side_pane(window, -1);
    return;
  }
  _dravik_window_install_side_pane(window, kind);
  // The other toggle goes off without taking the new pane away.
  GtkToggleAction* other = toggle(window, kSidePanes[1 - kind].action_name);
  // Unblocked, the other toggle's "toggled" would come back here as inactive, destroy the pane
  // just installed and store "void" as the last pane.
  g_signal_handlers_block_by_func(other, reinterpret_cast<gpointer>(on_side_pane_toggled), window);
  gtk_toggle_action_set_active(other, FALSE);
  g_signal_handlers_unblock_by_func(other, reinterpret_cast<gpointer>(on_side_pane_toggled), window);
}

void on_statusbar_toggled(GtkToggleAction* action, DravikWindow* window) {
  _dravik_window_set_statusbar_visible(window, gtk_toggle_action_get_active(action));
}

void on_view_flag_toggled(GtkToggleAction* action, DravikWindow* window) {
  auto* priv = window->priv;
  // During a sync the toggles are copying the view, not asking for a change. Without the guard, a
  // view with neither icon nor name would have its toggle forced back on by the rule below.
  if (priv->view_flags_guard) return;
  guint bit = 0;
  for (const ViewFlagToggle& flag : kViewFlagToggles)
    if (std::strcmp(gtk_action_get_name(GTK_ACTION(action)), flag.action_name) == 0) bit = flag.bit;
  guint flags = 3;
  if (priv->view != nullptr) g_object_get(priv->view, "view-flags", &flags, nullptr);
  // Only the bit of this action changes. With icon and name both set, switching the icon off
  // leaves the name and passes; switching the name off next would leave neither and is refused.
  guint new_flags = gtk_toggle_action_get_active(action) ? (flags | bit) : (flags & ~bit);
  constexpr guint kIconOrName = DRAVIK_WINDOW_VIEW_FLAG_ICON | DRAVIK_WINDOW_VIEW_FLAG_NAME;
  // The first test limits the rule to the icon and name toggles, so metadata and thumbnail can be
  // switched freely. Setting the action active again re-enters this handler, but the view still
  // holds the bit, so the flags compare equal and nothing is written.
  if ((bit & kIconOrName) != 0 && (new_flags & kIconOrName) == 0) {
    // Either the icon or the name always stays.
    gtk_toggle_action_set_active(action, TRUE);
    return;
  }
  if (new_flags != flags && priv->view != nullptr) g_object_set(priv->view, "view-flags", new_flags, nullptr);
}

void install_toolbar(DravikWindow* window, GtkWidget* bar) {
  auto* priv = window->priv;
  GtkWidget* toolbar = gtk_ui_manager_get_widget(priv->ui_manager.get(), "/location-toolbar");
  if (toolbar == nullptr) return;
  // The toolbar belongs to the user-interface manager and is reused across rebuilds. Connecting
  // only when the widget is a new one keeps the handlers from piling up.
  if (priv->location_toolbar != toolbar) {
    priv->location_toolbar = toolbar;
    g_signal_connect(toolbar, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->location_toolbar);
  }
  // The toolbar must have no parent at this point, so the rebuild takes it out of the table before
  // coming here.
  gtk_table_attach(GTK_TABLE(priv->table), toolbar, 0, 1, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL,
                   0, 0);
  gtk_widget_show(toolbar);
  if (bar == nullptr) return;
  GtkToolItem* separator = gtk_separator_tool_item_new();
  gtk_toolbar_insert(GTK_TOOLBAR(toolbar), separator, -1);
  gtk_widget_show(GTK_WIDGET(separator));
  GtkToolItem* item = gtk_tool_item_new();
  // The bar takes the width that the other toolbar items leave.
  gtk_tool_item_set_expand(item, TRUE);
  gtk_container_add(GTK_CONTAINER(item), bar);
  gtk_toolbar_insert(GTK_TOOLBAR(toolbar), item, -1);
  gtk_widget_show(GTK_WIDGET(item));
  // Both items go with the bar.
  g_signal_connect_object(bar, "destroy", G_CALLBACK(gtk_widget_destroy), separator, G_CONNECT_SWAPPED);
  // Without this, each rebuild would leave an empty item and a separator behind in the reused
  // toolbar. Connecting by object also drops the handler if the item is gone before the bar.
  g_signal_connect_object(bar, "destroy", G_CALLBACK(gtk_widget_destroy), item, G_CONNECT_SWAPPED);
}

}  // namespace

// Run this once per window, since a second call would make each toggle act twice. The actions must
// already be in the group.
void _dravik_window_connect_bar_toggles(DravikWindow* window) {
  for (const LocationBarKind& kind : kLocationBars)
    g_signal_connect(toggle(window, kind.action_name), "toggled", G_CALLBACK(on_location_bar_toggled), window);
  g_signal_connect(toggle(window, "view-toolbar"), "toggled", G_CALLBACK(on_toolbar_toggled), window);
  for (const SidePaneKind& kind : kSidePanes)
    g_signal_connect(toggle(window, kind.action_name), "toggled", G_CALLBACK(on_side_pane_toggled), window);
  g_signal_connect(toggle(window, "view-statusbar"), "toggled", G_CALLBACK(on_statusbar_toggled), window);
  for (const ViewFlagToggle& flag : kViewFlagToggles)
    g_signal_connect(toggle(window, flag.action_name), "toggled", G_CALLBACK(on_view_flag_toggled), window);
}

void _dravik_window_rebuild_location_bars(DravikWindow* window) {
  auto* priv = window->priv;
  // Toggles may fire before the table exists. Their preferences are stored by then, so a later
  // rebuild still honours them.
  if (priv->table == nullptr) return;
  gboolean enabled[DRAVIK_WINDOW_N_LOCATION_BARS];
  for (guint kind = 0; kind < DRAVIK_WINDOW_N_LOCATION_BARS; ++kind)
    enabled[kind] = preference(window, kLocationBars[kind].preference);
  // The last enabled kind wins. With both enabled, hosted ends as 1, the entry goes into the
  // toolbar and the path bar into the view box; with only the path bar enabled it is 0; with none
  // it stays -1.
  gint hosted = -1;
  gboolean toolbar_on = preference(window, "show-toolbar");
  if (toolbar_on)
    for (guint kind = 0; kind < DRAVIK_WINDOW_N_LOCATION_BARS; ++kind)
      if (enabled[kind]) hosted = gint(kind);

  if (priv->location_toolbar != nullptr && gtk_widget_get_parent(priv->location_toolbar) != nullptr)
    gtk_container_remove(GTK_CONTAINER(priv->table), priv->location_toolbar);

  gboolean toolbar_installed = FALSE;
  for (guint kind = 0; kind < DRAVIK_WINDOW_N_LOCATION_BARS; ++kind) {
    // Destroying the bar also clears its slot through the "destroy" handler, so a kind skipped
    // below is left null and not dangling.
    if (priv->location_bars[kind] != nullptr) gtk_widget_destroy(priv->location_bars[kind]);
    GType type = kind == 0 ? dravik_location_buttons_get_type() : dravik_location_entry_get_type();
    if (!enabled[kind] || type == G_TYPE_INVALID || !g_type_is_a(type, DRAVIK_TYPE_LOCATION_BAR)) continue;
    GtkWidget* bar = GTK_WIDGET(g_object_new(type, "ui-manager", priv->ui_manager.get(), nullptr));
    priv->location_bars[kind] = bar;
    g_signal_connect(bar, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->location_bars[kind]);
    ruk_binding_new(window, "current-directory", bar, "current-directory");
    g_signal_connect_swapped(bar, "change-directory", G_CALLBACK(change_directory), window);
    g_signal_connect(bar, "popup-folder-menu", G_CALLBACK(popup_folder_menu), window);
    // Without a view the binding is left to _dravik_window_bind_view_to_parts.
    if (priv->view != nullptr) ruk_binding_new(priv->view, "selected-files", bar, "selected-files");
    if (gint(kind) == hosted) {
      install_toolbar(window, bar);
      toolbar_installed = TRUE;
    } else {
      // Packed in rank order, so the path bar sits above the entry.
      gtk_box_pack_start(GTK_BOX(priv->view_box), bar, FALSE, FALSE, 0);
    }
    gtk_widget_show(bar);
  }
  // Covers both no enabled bar and a chosen bar whose type could not be used: the toolbar is shown
  // without one.
  if (toolbar_on && !toolbar_installed) install_toolbar(window, nullptr);
}

// Replaces the pane with the given kind, an index into kSidePanes; a negative kind only removes
// it. The old pane goes first, which clears the field, so a kind without a usable type leaves the
// window with no pane.
void _dravik_window_install_side_pane(DravikWindow* window, gint kind) {
  auto* priv = window->priv;
  if (priv->side_pane != nullptr) gtk_widget_destroy(priv->side_pane);
  if (kind >= 0) {
    GType type = _dravik_window_seam_side_pane_type(guint(kind));
    if (type != G_TYPE_INVALID && g_type_is_a(type, DRAVIK_TYPE_SIDE_PANE) && g_type_is_a(type, GTK_TYPE_WIDGET)) {
      GtkWidget* pane = GTK_WIDGET(g_object_new(type, nullptr));
      priv->side_pane = pane;
      g_signal_connect(pane, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->side_pane);
      dravik_component_set_ui_manager(DRAVIK_COMPONENT(pane), priv->ui_manager.get());
      ruk_binding_new(window, "show-hidden", pane, "show-hidden");
      ruk_binding_new(window, "current-directory", pane, "current-directory");
      g_signal_connect_swapped(pane, "change-directory", G_CALLBACK(change_directory), window);
      // The pane keeps its width when the window is resized and cannot be dragged below its
      // requested size.
      gtk_paned_pack1(GTK_PANED(priv->paned), pane, FALSE, FALSE);
      gtk_widget_show(pane);
      if (priv->view != nullptr) ruk_binding_new(priv->view, "selected-files", pane, "selected-files");
    }
  }
  // The user's choice is kept even while that pane is not in the program.
  g_object_set(priv->preferences.get(), "last-side-pane", kind >= 0 ? kSidePanes[kind].type_name : "void", nullptr);
}

// Hides the shown pane, or brings back the one shown last, by working the toggles so that menu and
// pane agree. With the tree shown, one call stores 1 and switches both off, and the next switches
// the tree on again. FALSE means that nothing was done.
gboolean _dravik_window_toggle_sidepane(DravikWindow* window) {
  auto* priv = window->priv;
  // The desktop has no side pane: the toggles would build one.
  if (priv->desktop) return FALSE;
  GtkToggleAction* shortcuts = toggle(window, kSidePanes[kShortcutsPane].action_name);
  GtkToggleAction* tree = toggle(window, kSidePanes[kTreePane].action_name);
  gint shown = gtk_toggle_action_get_active(tree) ? kTreePane
               : gtk_toggle_action_get_active(shortcuts) ? kShortcutsPane
                                                          : -1;
  if (shown >= 0) {
    // Must be remembered here, because switching the toggle off overwrites "last-side-pane" with
    // "void".
    priv->side_pane_kind = shown;
    gtk_toggle_action_set_active(shortcuts, FALSE);
    gtk_toggle_action_set_active(tree, FALSE);
    return TRUE;
  }
  // The preference is consulted only while this window has no remembered kind. A missing value,
  // "void" or an unknown name falls back to the shortcuts pane.
  if (priv->side_pane_kind < 0) {
    gchar* last = nullptr;
    g_object_get(priv->preferences.get(), "last-side-pane", &last, nullptr);
    kal::GChars hold(last);
    priv->side_pane_kind = last != nullptr && std::strcmp(last, kSidePanes[kTreePane].type_name) == 0
                               ? kTreePane
                               : kShortcutsPane;
  }
  // Both toggles are off here, so only the one that becomes active emits "toggled" and builds a
  // pane.
  gtk_toggle_action_set_active(shortcuts, priv->side_pane_kind == kShortcutsPane);
  gtk_toggle_action_set_active(tree, priv->side_pane_kind == kTreePane);
  return TRUE;
}

void _dravik_window_set_statusbar_visible(DravikWindow* window, gboolean visible) {
  auto* priv = window->priv;
  if (!visible) {
    // The "destroy" handler clears the field, which lets a later call build a new status bar.
    if (priv->statusbar != nullptr) gtk_widget_destroy(priv->statusbar);
  } else if (priv->statusbar == nullptr) {
    priv->statusbar = dravik_statusbar_new();
    g_signal_connect(priv->statusbar, "destroy", G_CALLBACK(gtk_widget_destroyed), &priv->statusbar);
    gtk_table_attach(GTK_TABLE(priv->table), priv->statusbar, 0, 1, 6, 7, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                     GTK_FILL, 0, 0);
    gtk_widget_show(priv->statusbar);
    if (priv->view != nullptr) ruk_binding_new(priv->view, "statusbar-text", priv->statusbar, "text");
  }
  // Stored on each call, even when the bar was already in the wanted state.
  g_object_set(priv->preferences.get(), "last-statusbar-visible", visible, nullptr);
}

void _dravik_window_sync_view_flag_toggles(DravikWindow* window) {
  auto* priv = window->priv;
  if (priv->view == nullptr) return;
  guint flags = 3;
  g_object_get(priv->view, "view-flags", &flags, nullptr);
  // Stays set for the whole loop, because each toggle that changes emits "toggled" at once.
  priv->view_flags_guard = TRUE;
  for (const ViewFlagToggle& flag : kViewFlagToggles)
    gtk_toggle_action_set_active(toggle(window, flag.action_name), (flags & flag.bit) != 0);
  priv->view_flags_guard = FALSE;
}

// Meant for the moment a view arrives: it binds the parts built before it, while parts built later
// bind themselves.
void _dravik_window_bind_view_to_parts(DravikWindow* window) {
  auto* priv = window->priv;
  if (priv->view == nullptr) return;
  for (GtkWidget* bar : priv->location_bars)
    if (bar != nullptr) ruk_binding_new(priv->view, "selected-files", bar, "selected-files");
  if (priv->side_pane != nullptr) ruk_binding_new(priv->view, "selected-files", priv->side_pane, "selected-files");
  if (priv->statusbar != nullptr) ruk_binding_new(priv->view, "statusbar-text", priv->statusbar, "text");
}

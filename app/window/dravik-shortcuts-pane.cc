/*
 * Puts the shortcuts view in a scrolled side pane and offers a menu item that turns the selected
 * folders into bookmarks. Calls through the navigator and component interfaces and writes to the
 * GObject properties end in the same setters: the current directory is passed on to the view, the
 * selection decides how the item looks, and the UI manager receives the item itself. Activating
 * the item adds rows to the shared model, then sets the selection again to bring the item up to
 * date. Dispose runs the same setters with NULL, so the action group they work on has to live
 * until finalize.
 */
#include "app/window/dravik-shortcuts-pane.h"

#include <glib/gi18n-lib.h>

#include "app/core/dravik-component.h"
#include "app/core/dravik-side-pane.h"
#include "app/core/dravik-stock.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-shortcuts-view.h"
#include "config/kal-holders.h"

namespace {

// Property ids start at 1 in GObject; PROP_0 only takes up the zero.
enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_SHOW_HIDDEN, PROP_UI_MANAGER };

// GtkUIManager merges by path, so the menu and placeholder names must match those the window's own
// menus use. Both items name the same action, so one change of its label, visibility or
// sensitivity shows in the menu bar and in the context menu.
constexpr const char kUi[] =
    "<ui><menubar name=\"main-menu\"><menu action=\"file-menu\"><menu action=\"sendto-menu\"><placeholder "
    "name=\"placeholder-sendto-sidepane\"><menuitem action=\"sendto-shortcuts\" "
    "/></placeholder></menu></menu></menubar><popup action=\"file-context-menu\"><menu "
    "action=\"sendto-menu\"><placeholder name=\"placeholder-sendto-sidepane\"><menuitem "
    "action=\"sendto-shortcuts\" /></placeholder></menu></popup></ui>";
static_assert(sizeof kUi - 1 == 387, "the pane's menu description");

}  // namespace

struct _DravikShortcutsPane {
  GtkScrolledWindow parent;

  DravikFile* current_directory;  // referenced, or NULL
  GList* selected_files;          // a copy, one reference per file
  // Owned by the pane from init to finalize, never NULL in between; the setters use it without a
  // test.
  GtkActionGroup* action_group;
  GtkUIManager* ui_manager;  // referenced, or NULL
  // Belongs to ui_manager and means nothing to another manager; 0 while nothing is merged.
  guint ui_merge_id;
  // Owned by the container, not by this field; becomes NULL when the view is destroyed.
  GtkWidget* view;
};

// Declared ahead because the type definition below names them. They stay outside the unnamed
// namespace, as do init and class_init, which G_DEFINE_TYPE declares static at file scope.
static void dravik_shortcuts_pane_navigator_init(DravikNavigatorIface* iface);
static void dravik_shortcuts_pane_component_init(DravikComponentIface* iface);
static void dravik_shortcuts_pane_side_pane_init(DravikSidePaneIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikShortcutsPane, dravik_shortcuts_pane, GTK_TYPE_SCROLLED_WINDOW,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_shortcuts_pane_navigator_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, dravik_shortcuts_pane_component_init)
                                G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_SIDE_PANE, dravik_shortcuts_pane_side_pane_init))

namespace {

void action_sendto_shortcuts(GtkAction*, DravikShortcutsPane* pane) {
  auto model = kal::adopt(dravik_shortcuts_model_get_default());
  for (GList* lp = pane->selected_files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    if (!dravik_file_is_directory(file)) continue;
    // An index equal to the row count lies past the last row, so the bookmark is appended. The
    // count is taken again for each folder: with 7 rows the first goes to index 7, and the next to
    // 8 if that one was added, or to 7 again if it already had a row.
    GtkTreePath* path = gtk_tree_path_new_from_indices(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model.get()),
                                                                                      nullptr),
                                                       -1);
    dravik_shortcuts_model_add(model.get(), path, file);
    gtk_tree_path_free(path);
  }
  // The action's sensitivity follows the new bookmarks.
  GList* files = dravikx_file_info_list_copy(pane->selected_files);
  // This must wait until the loop is done, since the setter frees the list the loop walks. Once
  // each selected folder has a row, the item turns insensitive.
  dravik_component_set_selected_files(DRAVIK_COMPONENT(pane), files);
  dravikx_file_info_list_free(files);
}

// The label and tooltip that users see come from set_selected_files, which knows the number of
// folders.
const GtkActionEntry kActionEntries[] = {
    {"sendto-shortcuts", DRAVIK_STOCK_SHORTCUTS, "", nullptr, nullptr, G_CALLBACK(action_sendto_shortcuts)},
};

DravikFile* get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_SHORTCUTS_PANE(navigator)->current_directory;
}

void set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  auto* pane = DRAVIK_SHORTCUTS_PANE(navigator);
  // The new reference is taken before the old one is dropped, so setting the same directory again
  // can't free it in between.
  if (directory != nullptr) g_object_ref(directory);
  if (pane->current_directory != nullptr) g_object_unref(pane->current_directory);
  pane->current_directory = directory;
  // A NULL directory leaves the view's selection as it is.
  if (directory != nullptr && pane->view != nullptr)
    dravik_shortcuts_view_select_by_file(DRAVIK_SHORTCUTS_VIEW(pane->view), directory);
  g_object_notify(G_OBJECT(pane), "current-directory");
}

// Returns the pane's own list: callers must not free it, and it is gone after the next
// set_selected_files.
GList* get_selected_files(DravikComponent* component) { return DRAVIK_SHORTCUTS_PANE(component)->selected_files; }

void set_selected_files(DravikComponent* component, GList* files) {
  auto* pane = DRAVIK_SHORTCUTS_PANE(component);
  // Copied before the old list is freed, so FILES may be the very list get_selected_files
  // returned.
  GList* copy = dravikx_file_info_list_copy(files);
  dravikx_file_info_list_free(pane->selected_files);
  pane->selected_files = copy;

  GtkAction* action = gtk_action_group_get_action(pane->action_group, "sendto-shortcuts");
  guint n = 0;
  bool all_folders = copy != nullptr;
  // Stops at the first file that is no folder. If it runs to the end, n is the length of the list
  // and picks the singular or plural text: 1 for one folder, 3 for three. An empty selection
  // starts out false and hides the item.
  for (GList* lp = copy; lp != nullptr && all_folders; lp = lp->next, ++n)
    all_folders = dravik_file_is_directory(DRAVIK_FILE(lp->data));
  if (!all_folders) {
    gtk_action_set_visible(action, FALSE);
  } else {
    auto model = kal::adopt(dravik_shortcuts_model_get_default());
    bool any_new = false;
    // One folder without a row is enough to make the item sensitive. With two folders, one of them
    // bookmarked, it can be used, and the model skips the one it has. A mounted volume's mount
    // point counts as present too.
    for (GList* lp = copy; lp != nullptr && !any_new; lp = lp->next) {
      GtkTreeIter iter;
      any_new = !dravik_shortcuts_model_iter_for_file(model.get(), DRAVIK_FILE(lp->data), &iter);
    }
    g_object_set(action, "label",
                 ngettext("Side Pane (Create Shortcut)", "Side Pane (Create Shortcuts)", n), "tooltip",
                 ngettext("Add the selected folder to the shortcuts side pane",
                          "Add the selected folders to the shortcuts side pane", n),
                 "visible", TRUE, "sensitive", any_new, nullptr);
  }
  g_object_notify(G_OBJECT(pane), "selected-files");
}

GtkUIManager* get_ui_manager(DravikComponent* component) { return DRAVIK_SHORTCUTS_PANE(component)->ui_manager; }

void set_ui_manager(DravikComponent* component, GtkUIManager* ui_manager) {
  auto* pane = DRAVIK_SHORTCUTS_PANE(component);
  // The old manager is cleared first, while ui_merge_id still refers to it.
  if (pane->ui_manager != nullptr) {
    gtk_ui_manager_remove_action_group(pane->ui_manager, pane->action_group);
    gtk_ui_manager_remove_ui(pane->ui_manager, pane->ui_merge_id);
    g_object_unref(pane->ui_manager);
    pane->ui_manager = nullptr;
    pane->ui_merge_id = 0;
  }
  if (ui_manager != nullptr) {
    pane->ui_manager = GTK_UI_MANAGER(g_object_ref(ui_manager));
    gtk_ui_manager_insert_action_group(ui_manager, pane->action_group, -1);
    kal::Error error;
    pane->ui_merge_id = gtk_ui_manager_add_ui_from_string(ui_manager, kUi, sizeof kUi - 1, error.out());
    // A merge id of 0 means the description did not parse or merge; g_error then ends the program.
    if (pane->ui_merge_id == 0) g_error("Failed to merge DravikShortcutsPane menus: %s", error.message());
  }
  g_object_notify(G_OBJECT(pane), "ui-manager");
}

}  // namespace

static void dravik_shortcuts_pane_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = get_current_directory;
  iface->set_current_directory = set_current_directory;
}

static void dravik_shortcuts_pane_component_init(DravikComponentIface* iface) {
  iface->get_selected_files = get_selected_files;
  iface->set_selected_files = set_selected_files;
  iface->get_ui_manager = get_ui_manager;
  iface->set_ui_manager = set_ui_manager;
}

static void dravik_shortcuts_pane_side_pane_init(DravikSidePaneIface* iface) {
  // No hidden-files mode: every place shows.
  iface->get_show_hidden = [](DravikSidePane*) -> gboolean { return FALSE; };
  iface->set_show_hidden = [](DravikSidePane*, gboolean) {};
}

static void dravik_shortcuts_pane_init(DravikShortcutsPane* pane) {
  pane->action_group = gtk_action_group_new("DravikShortcutsPane");
  // Comes before the entries are added, because GTK translates their texts while adding them.
  gtk_action_group_set_translation_domain(pane->action_group, GETTEXT_PACKAGE);
  gtk_action_group_add_actions(pane->action_group, kActionEntries, G_N_ELEMENTS(kActionEntries), pane);

  // No adjustments of its own: the scrolled window makes them.
  gtk_scrolled_window_set_hadjustment(GTK_SCROLLED_WINDOW(pane), nullptr);
  gtk_scrolled_window_set_vadjustment(GTK_SCROLLED_WINDOW(pane), nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(pane), GTK_SHADOW_IN);
  // Without a horizontal bar the pane asks for the full width of its view.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pane), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);

  pane->view = dravik_shortcuts_view_new();
  // Swapped, so the pane arrives first, as the navigator, followed by the signal's arguments.
  g_signal_connect_swapped(pane->view, "shortcut-activated", G_CALLBACK(dravik_navigator_change_directory), pane);
  g_signal_connect(pane->view, "destroy", G_CALLBACK(gtk_widget_destroyed), &pane->view);
  gtk_container_add(GTK_CONTAINER(pane), pane->view);
  gtk_widget_show(pane->view);
}

// Runs before the parent's dispose and may run more than once; a second pass finds the fields NULL
// already. Clearing the UI manager also takes the pane's item out of the window's menus.
static void dravik_shortcuts_pane_dispose(GObject* object) {
  auto* pane = DRAVIK_SHORTCUTS_PANE(object);
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(pane), nullptr);
  dravik_component_set_selected_files(DRAVIK_COMPONENT(pane), nullptr);
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(pane), nullptr);
  G_OBJECT_CLASS(dravik_shortcuts_pane_parent_class)->dispose(object);
}

static void dravik_shortcuts_pane_finalize(GObject* object) {
  auto* pane = DRAVIK_SHORTCUTS_PANE(object);
  g_object_unref(pane->action_group);
  G_OBJECT_CLASS(dravik_shortcuts_pane_parent_class)->finalize(object);
}

static void dravik_shortcuts_pane_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* pane = DRAVIK_SHORTCUTS_PANE(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, pane->current_directory); break;
    // Setting a boxed value copies the list, so readers of the property own theirs, unlike callers
    // of get_selected_files.
    case PROP_SELECTED_FILES: g_value_set_boxed(value, pane->selected_files); break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, FALSE); break;
    case PROP_UI_MANAGER: g_value_set_object(value, pane->ui_manager); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_shortcuts_pane_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_SELECTED_FILES:
      dravik_component_set_selected_files(DRAVIK_COMPONENT(object), static_cast<GList*>(g_value_get_boxed(value)));
      break;
    // Accepted and dropped without the warning that unknown ids get.
    case PROP_SHOW_HIDDEN: break;
    case PROP_UI_MANAGER:
      dravik_component_set_ui_manager(DRAVIK_COMPONENT(object), GTK_UI_MANAGER(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_shortcuts_pane_class_init(DravikShortcutsPaneClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_shortcuts_pane_dispose;
  gobject_class->finalize = dravik_shortcuts_pane_finalize;
  gobject_class->get_property = dravik_shortcuts_pane_get_property;
  gobject_class->set_property = dravik_shortcuts_pane_set_property;
  // Overridden rather than installed, because the interfaces already declare these properties; the
  // names must match theirs and those the setters notify.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_SHOW_HIDDEN, "show-hidden");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
}

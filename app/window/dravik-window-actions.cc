// The window's action group "DravikWindow", its user-interface description
// and the commands its actions run.
#include <glib/gi18n-lib.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-location-bar.h"
#include "app/core/dravik-util.h"
#include "app/core/dravik-view.h"
#include "app/window/dravik-location-dialog.h"
#include "app/window/dravik-trash-action.h"
#include "app/window/dravik-window-part-seams.h"
#include "app/window/dravik-window-private.h"
#include "config/kal-check.h"
#include "config/velk-utils.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "widgets/ruk-binding.h"

namespace {

// Fills the window's action group and builds its menus, toolbar and popups from one description
// string in which every item names an action. _dravik_window_actions_create puts the actions into
// the group, and _dravik_window_ui_create hands that same group to a UI manager, so the group must
// exist before either runs. An activated action calls a callback with the window as its data; the
// callback emits a window signal, changes the window's folder, or goes through the launcher or the
// application object. The later functions keep title, icon and trash action in step with the
// current folder, merge in actions from providers, and list the group in a fixed order.
DravikWindow* window_of(gpointer data) { return DRAVIK_WINDOW(data); }

// The preference is read on each call, so a change applies to the next folder that is opened. The
// result is its inverse: "always-new-window" TRUE gives FALSE here.
gboolean same_window_wanted(DravikWindow* window) {
  gboolean always_new_window = FALSE;
  g_object_get(window->priv->preferences.get(), "always-new-window", &always_new_window, nullptr);
  return !always_new_window;
}

// The signals sent through here return a gboolean, and g_signal_emit_by_name then expects a place
// for the result as its last argument. It has to be passed even though the answer is dropped;
// without it GLib would read an argument that is not there.
void emit(DravikWindow* window, const gchar* signal) {
  gboolean handled = FALSE;
  g_signal_emit_by_name(window, signal, &handled);
}

// ---- Plain actions -------------------------------------------------------

void action_open_new_window(GtkAction*, gpointer data) {
  DravikWindow* window = window_of(data);
  DravikFile* folder = window->priv->current_directory.get();
  // A window that has no folder yet has nothing to show a second time.
  if (folder == nullptr) return;
  auto application = kal::adopt(dravik_application_get());
  GtkWidget* opened = dravik_application_open_window_or_process(application.get(), folder,
                                                                gtk_window_get_screen(GTK_WINDOW(window)));
  // The call may return null or a widget that is not a DravikWindow. Both end the action here,
  // because the cast and the scrolling below need a real window. A source window without a view
  // has no position to hand over.
  if (opened == nullptr || !DRAVIK_IS_WINDOW(opened) || window->priv->view == nullptr) return;
  DravikFile* first = nullptr;
  // Carries the scroll position over: the first file visible here is scrolled to in the new
  // window. The range call gives out a reference to that file, which is released below; the end of
  // the range is not asked for.
  if (dravik_view_get_visible_range(DRAVIK_VIEW(window->priv->view), &first, nullptr)) {
    dravik_window_scroll_to_file(DRAVIK_WINDOW(opened), first, FALSE, TRUE, 0.0f, 0.0f);
    g_object_unref(first);
  }
}

void action_empty_trash(GtkAction*, gpointer data) {
  auto application = kal::adopt(dravik_application_get());
  dravik_application_empty_trash(application.get(), data);
}

void action_close_all_windows(GtkAction*, gpointer) {
  auto application = kal::adopt(dravik_application_get());
  // The list cells are this function's to free, while the windows in it are only borrowed and are
  // destroyed without an unref. The application reference taken above is held until the function
  // returns, so the application object outlasts the loop even when the last window goes.
  GList* windows = dravik_application_get_windows(application.get());
  for (GList* lp = windows; lp != nullptr; lp = lp->next) gtk_widget_destroy(GTK_WIDGET(lp->data));
  g_list_free(windows);
}

void action_close(GtkAction*, gpointer data) { gtk_widget_destroy(GTK_WIDGET(data)); }

void action_preferences(GtkAction*, gpointer data) {
  kal::Error error;
  GtkWidget* dialog = _dravik_seam_preferences_dialog_new(GTK_WINDOW(data), error.out());
  // A null dialog is the only sign of failure; the reason is in the error, and the dialog must not
  // be shown or handed on in that case.
  if (dialog == nullptr) {
    dravik_dialogs_show_error(data, error.get(), _("Failed to open the preferences"));
    return;
  }
  gtk_widget_show(dialog);
  auto application = kal::adopt(dravik_application_get());
  // The dialog is not run in a nested loop, so this action returns while it is still open; the
  // application is given the window to look after.
  dravik_application_take_window(application.get(), GTK_WINDOW(dialog));
}

void action_reload(GtkAction*, gpointer data) { emit(window_of(data), "reload"); }
void action_save_folder_settings(GtkAction*, gpointer data) { dravik_window_save_folder_settings(window_of(data), 1); }
void action_save_folder_settings_recursively(GtkAction*, gpointer data) {
  dravik_window_save_folder_settings(window_of(data), 7);
}
void action_zoom_in(GtkAction*, gpointer data) { emit(window_of(data), "zoom-in"); }
void action_zoom_out(GtkAction*, gpointer data) { emit(window_of(data), "zoom-out"); }
void action_zoom_reset(GtkAction*, gpointer data) { emit(window_of(data), "zoom-reset"); }
void action_open_parent(GtkAction*, gpointer data) { emit(window_of(data), "go-up"); }

// Sets the folder on this window directly. The "always-new-window" preference, which
// _dravik_window_open_folder reads, has no part in it.
void action_open_parent_in_same_window(GtkAction*, gpointer data) {
  DravikWindow* window = window_of(data);
  if (!window->priv->current_directory) return;
  kal::Error error;
  auto parent = kal::adopt(dravik_file_get_parent(window->priv->current_directory.get(), error.out()));
  if (parent)
    dravik_window_set_current_directory(window, parent.get());
  else
    dravik_dialogs_show_error(window, error.get(), _("Failed to open parent folder"));
}

// The folder is looked up before anything is opened, so a failure ends in a message and leaves the
// window as it was. On success the preference decides between this window and a new one.
void action_open_home(GtkAction*, gpointer data) {
  DravikWindow* window = window_of(data);
  auto path = kal::adopt(dravik_vfs_path_get_for_home());
  kal::Error error;
  auto home = kal::adopt(dravik_file_get_for_path(path.get(), error.out()));
  if (home)
    _dravik_window_open_folder(window, home.get());
  else
    dravik_dialogs_show_error(window, error.get(), _("Failed to open the home folder"));
}

void action_open_trash(GtkAction*, gpointer data) {
  DravikWindow* window = window_of(data);
  auto path = kal::adopt(dravik_vfs_path_get_for_trash());
  kal::Error error;
  auto trash = kal::adopt(dravik_file_get_for_path(path.get(), error.out()));
  if (trash)
    _dravik_window_open_folder(window, trash.get());
  else
    dravik_dialogs_show_error(window, error.get(), _("Failed to display the contents of the trash can"));
}

// The special folders, each directly in the home folder.
struct SpecialFolder {
  // Serves two purposes: untranslated, it is the directory's name on disk below home, and it is
  // also the message id for the menu label. N_ only marks it for translation, so changing the text
  // changes both the path looked up and the label.
  const gchar* folder_name;
  // Must match the name of an entry in kActionEntries, because _dravik_window_actions_create looks
  // the action up by it and uses the result without a null check.
  const gchar* action_name;
};
// The callbacks below address this table by position, from 0 for "Desktop" to 7 for "Videos".
// Inserting or moving a row means changing those numbers too. The order differs from
// kActionEntries, where "open-videos" comes before "open-public".
constexpr SpecialFolder kSpecialFolders[] = {
    {N_("Desktop"), "open-desktop"},   {N_("Documents"), "open-documents"}, {N_("Download"), "open-downloads"},
    {N_("Music"), "open-music"},       {N_("Pictures"), "open-pictures"},   {N_("Public"), "open-public"},
    {N_("Templates"), "open-templates"}, {N_("Videos"), "open-videos"},
};

// The index is not checked, so a caller must pass 0 to 7.
void open_special_folder(gpointer data, gint index) {
  dravik_window_open_home_folder(window_of(data), kSpecialFolders[index].folder_name);
}
void action_open_desktop(GtkAction*, gpointer data) { open_special_folder(data, 0); }
void action_open_documents(GtkAction*, gpointer data) { open_special_folder(data, 1); }
void action_open_downloads(GtkAction*, gpointer data) { open_special_folder(data, 2); }
void action_open_music(GtkAction*, gpointer data) { open_special_folder(data, 3); }
void action_open_pictures(GtkAction*, gpointer data) { open_special_folder(data, 4); }
void action_open_public(GtkAction*, gpointer data) { open_special_folder(data, 5); }
// The only special folder with a follow-up. The explanation is shown after the folder was found or
// created and handed to the launcher; when that fails, the user sees just the error message.
void action_open_templates(GtkAction*, gpointer data) {
  if (dravik_window_open_home_folder(window_of(data), kSpecialFolders[6].folder_name))
    _dravik_window_show_about_templates(window_of(data));
}
void action_open_videos(GtkAction*, gpointer data) { open_special_folder(data, 7); }

// With null text the location bar or dialog is offered without anything typed into it in advance.
void action_open_location(GtkAction*, gpointer data) { _dravik_window_open_location(window_of(data), nullptr); }

void action_add_bookmark(GtkAction*, gpointer data) { _dravik_window_add_bookmark(window_of(data)); }

void action_contents(GtkAction*, gpointer data) { dravik_dialogs_show_help(data, nullptr, nullptr); }

void action_about(GtkAction*, gpointer data) {
  // The translated text goes in as the argument of "%s" rather than as the format itself, so a
  // percent sign in a translation is printed and not taken as a conversion.
  dravik_dialogs_show_about(GTK_WINDOW(data), "Kalmora", "%s",
                            _("Kalmora is a fast and easy to use file manager."));
}

// ---- Toggle actions --------------------------------------------------------

void action_show_hidden(GtkToggleAction*, gpointer data) { g_object_notify(G_OBJECT(data), "show-hidden"); }

// Casts callbacks for the two tables below and is undefined again right after them. In those
// tables a null callback means that no handler is connected when the action is added.
#define CB(f) G_CALLBACK(f)

// name, stock id, label, accelerator, tooltip, callback (NULL for a menu).
const GtkActionEntry kActionEntries[] = {
    {"file-menu", nullptr, N_("_File"), nullptr, nullptr, nullptr},
    {"open-new-window", nullptr, N_("Open New _Window"), "<control>N",
     N_("Open a new Kalmora window for the displayed location"), CB(action_open_new_window)},
    {"sendto-menu", nullptr, N_("_Send To"), nullptr, nullptr, nullptr},
    {"empty-trash", nullptr, N_("_Empty Trash"), nullptr, N_("Delete all files and folders in the Trash"),
     CB(action_empty_trash)},
    {"close-all-windows", nullptr, N_("Close _All Windows"), "<control><shift>W", N_("Close all Kalmora windows"),
     CB(action_close_all_windows)},
    {"close", GTK_STOCK_CLOSE, N_("_Close"), "", N_("Close this window"), CB(action_close)},
    {"edit-menu", nullptr, N_("_Edit"), nullptr, nullptr, nullptr},
    {"preferences", GTK_STOCK_PREFERENCES, N_("Pr_eferences..."), nullptr, N_("Edit Kalmora's Preferences"),
     CB(action_preferences)},
    {"view-menu", nullptr, N_("_View"), nullptr, nullptr, nullptr},
    {"reload", GTK_STOCK_REFRESH, N_("_Reload"), "<control>R", N_("Reload the current folder"), CB(action_reload)},
    {"save-folder-settings", GTK_STOCK_SAVE, N_("_Save folder settings"), "",
     N_("Save view mode settings bound to this folder URI"), CB(action_save_folder_settings)},
    {"save-folder-settings-recursively", GTK_STOCK_SAVE, N_("Save folder settings recursively"), "",
     N_("Save view mode settings bound to this folder URI and all sub-URIs"),
     CB(action_save_folder_settings_recursively)},
    {"view-location-selector-menu", nullptr, N_("_Location Selector"), nullptr, nullptr, nullptr},
    {"view-side-pane-menu", nullptr, N_("_Side Pane"), nullptr, nullptr, nullptr},
    {"zoom-in", GTK_STOCK_ZOOM_IN, N_("Zoom I_n"), "<control>plus", N_("Show the contents in more detail"),
     CB(action_zoom_in)},
    {"zoom-out", GTK_STOCK_ZOOM_OUT, N_("Zoom _Out"), "<control>minus", N_("Show the contents in less detail"),
     CB(action_zoom_out)},
    {"zoom-reset", GTK_STOCK_ZOOM_100, N_("Normal Si_ze"), "<control>equal",
     N_("Show the contents at the normal size"), CB(action_zoom_reset)},
    {"go-menu", nullptr, N_("_Go"), nullptr, nullptr, nullptr},
    {"open-parent", GTK_STOCK_GO_UP, N_("Open _Parent"), "<alt>Up", N_("Open the parent folder"),
     CB(action_open_parent)},
    {"open-parent-in-same-window", GTK_STOCK_GO_UP, N_("Open _parent in same window"), nullptr, nullptr,
     CB(action_open_parent_in_same_window)},
    {"open-home", "dravik-home", N_("_Home"), "<alt>Home", N_("Go to the home folder"), CB(action_open_home)},
    {"open-desktop", "dravik-desktop", N_("Desktop"), nullptr, N_("Go to the desktop folder"),
     CB(action_open_desktop)},
    {"open-documents", "dravik-documents", N_("Documents"), nullptr, N_("Go to the documents folder"),
     CB(action_open_documents)},
    {"open-downloads", "dravik-downloads", N_("Download"), nullptr, N_("Go to the downloads folder"),
     CB(action_open_downloads)},
    {"open-music", "dravik-music", N_("Music"), nullptr, N_("Go to the music folder"), CB(action_open_music)},
    {"open-pictures", "dravik-pictures", N_("Pictures"), nullptr, N_("Go to the pictures folder"),
     CB(action_open_pictures)},
    {"open-videos", "dravik-videos", N_("Videos"), nullptr, N_("Go to the videos folder"), CB(action_open_videos)},
    {"open-public", "dravik-public", N_("Public"), nullptr, N_("Go to the public folder"), CB(action_open_public)},
    {"open-templates", "dravik-templates", N_("T_emplates"), nullptr, N_("Go to the templates folder"),
     CB(action_open_templates)},
    {"open-location", nullptr, N_("_Open Location..."), "<control>L", N_("Specify a location to open"),
     CB(action_open_location)},
    {"add-bookmark", GTK_STOCK_ADD, N_("A_dd bookmark"), "<control>D", N_("Add current directory to bookmarks"),
     CB(action_add_bookmark)},
    {"bookmark-context-menu", nullptr, N_("Bookmark Context Menu"), nullptr, nullptr, nullptr},
    {"remove-this-bookmark", GTK_STOCK_REMOVE, N_("_Remove this bookmark"), "", N_("Remove the selected bookmark"),
     nullptr},
    {"rename-this-bookmark", GTK_STOCK_EDIT, N_("Re_name this bookmark"), "", N_("Rename the selected bookmark"),
     nullptr},
    {"help-menu", nullptr, N_("_Help"), nullptr, nullptr, nullptr},
    {"contents", GTK_STOCK_HELP, N_("_Contents"), "F1", N_("Display the Kalmora user manual"), CB(action_contents)},
    {"about", GTK_STOCK_ABOUT, N_("_About"), nullptr, N_("Display information about Kalmora"), CB(action_about)},
};

// The callbacks of the toggles that rebuild parts live with those parts
// (dravik-window-bars.cc connects them); only "show-hidden" is here.
const GtkToggleActionEntry kToggleActionEntries[] = {
    {"show-hidden", nullptr, N_("Show _Hidden Files"), "<control>H",
     N_("Toggles the display of hidden files in the current window"), CB(action_show_hidden), FALSE},
    {"view-location-selector-pathbar", nullptr, N_("_Pathbar Style"), nullptr,
     N_("Modern approach with buttons that correspond to folders"), nullptr, FALSE},
    {"view-location-selector-toolbar", nullptr, N_("_URL Style"), nullptr,
     N_("Traditional approach with location bar and navigation buttons"), nullptr, FALSE},
    {"view-side-pane-shortcuts", nullptr, N_("_Shortcuts"), "<control>B",
     N_("Toggles the visibility of the shortcuts pane"), nullptr, FALSE},
    {"view-side-pane-tree", nullptr, N_("_Tree"), "<control>T", N_("Toggles the visibility of the tree pane"),
     nullptr, FALSE},
    {"view-statusbar", nullptr, N_("St_atusbar"), nullptr, N_("Change the visibility of this window's statusbar"),
     nullptr, FALSE},
    {"view-toolbar", nullptr, N_("_Toolbar"), nullptr, N_("Show the toolbar in this window"), nullptr, FALSE},
    {"show-icon", nullptr, N_("Show icons"), nullptr, N_("Show icons in view"), nullptr, TRUE},
    {"show-name", nullptr, N_("Show file names"), nullptr, N_("Show file names in view"), nullptr, TRUE},
    {"show-thumbnail", nullptr, N_("Show image thumbnails"), nullptr, N_("Show file thumbnails in view"), nullptr,
     FALSE},
    {"show-metadata", nullptr, N_("Show image metadata"), nullptr, N_("Show file and image sizes in view"), nullptr,
     FALSE},
};

#undef CB

// One row for each view. Its position in the table, not a field, becomes the value of the radio
// action.
struct ViewRadio {
  const gchar* name;
  const gchar* label;
  const gchar* accelerator;
  const gchar* tooltip;
};
// The row order is the numbering of the views: "view-as-icons" gets value 0 and
// "view-as-thumbnails" value 3. Too many rows for DRAVIK_WINDOW_N_VIEWS fail to compile, but too
// few would leave rows of null names that the loops over this table pass on.
constexpr ViewRadio kViewRadios[DRAVIK_WINDOW_N_VIEWS] = {
    {"view-as-icons", N_("View as _Icons"), "<control><alt>i", N_("Display folder content in an icon view")},
    {"view-as-detailed-list", N_("View as _Detailed List"), "<control><alt>d",
     N_("Display folder content in a detailed list view")},
    {"view-as-compact-list", N_("View as _Compact List"), "<control><alt>l",
     N_("Display folder content in a compact list view")},
    {"view-as-thumbnails", N_("View as _Thumbnails"), "<control><alt>t",
     N_("Display folder content with one thumbnail for each file")},
};

// Each action name here has to be in the group when the UI manager builds its widgets.
// "open-trash", "back", "forward" and the view radios are not in the two entry tables and are
// added separately. The placeholders are fixed mount points for items merged later, addressed by
// full path, as in "/main-menu/edit-menu/placeholder-custom-preferences", so renaming one, or a
// menu above it, breaks the code that merges there.
constexpr const gchar kUiDescription[] =
    "<ui>"
    "<menubar name='main-menu'>"
    "<menu action='file-menu'>"
    "<menuitem action='open-new-window'/>"
    "<placeholder name='placeholder-create-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-launcher'/>"
    "<separator/>"
    "<menu action='sendto-menu'>"
    "<placeholder name='placeholder-sendto-sidepane'/>"
    "<placeholder name='placeholder-sendto-actions'/>"
    "</menu>"
    "<separator/>"
    "<placeholder name='placeholder-file-properties'/>"
    "<separator/>"
    "<menuitem action='empty-trash'/>"
    "<separator/>"
    "<menuitem action='close-all-windows'/>"
    "<menuitem action='close'/>"
    "</menu>"
    "<menu action='edit-menu'>"
    "<placeholder name='placeholder-edit-clipboard-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-edit-select-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-edit-alter-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-custom-preferences'/>"
    "<menuitem action='preferences'/>"
    "</menu>"
    "<menu action='view-menu'>"
    "<menuitem action='reload'/>"
    "<menuitem action='save-folder-settings'/>"
    "<menuitem action='save-folder-settings-recursively'/>"
    "<separator/>"
    "<menu action='view-location-selector-menu'>"
    "<menuitem action='view-location-selector-pathbar'/>"
    "<menuitem action='view-location-selector-toolbar'/>"
    "</menu>"
    "<menu action='view-side-pane-menu'>"
    "<menuitem action='view-side-pane-shortcuts'/>"
    "<menuitem action='view-side-pane-tree'/>"
    "</menu>"
    "<menuitem action='view-statusbar'/>"
    "<menuitem action='view-toolbar'/>"
    "<separator/>"
    "<menuitem action='show-hidden'/>"
    "<separator/>"
    "<placeholder name='placeholder-view-items-actions'/>"
    "<separator/>"
    "<menuitem action='zoom-in'/>"
    "<menuitem action='zoom-out'/>"
    "<menuitem action='zoom-reset'/>"
    "<separator/>"
    "<menuitem action='show-icon'/>"
    "<menuitem action='show-name'/>"
    "<menuitem action='show-metadata'/>"
    "<menuitem action='show-thumbnail'/>"
    "<separator/>"
    "<menuitem action='view-as-icons'/>"
    "<menuitem action='view-as-detailed-list'/>"
    "<menuitem action='view-as-compact-list'/>"
    "<menuitem action='view-as-thumbnails'/>"
    "</menu>"
    "<menu action='go-menu'>"
    "<menuitem action='open-parent'/>"
    "<menuitem action='open-parent-in-same-window'/>"
    "<menuitem action='back'/>"
    "<menuitem action='forward'/>"
    "<menuitem action='open-location'/>"
    "<separator/>"
    "<menuitem action='open-home'/>"
    "<menuitem action='open-trash'/>"
    "<menuitem action='open-desktop'/>"
    "<menuitem action='open-documents'/>"
    "<menuitem action='open-downloads'/>"
    "<menuitem action='open-music'/>"
    "<menuitem action='open-pictures'/>"
    "<menuitem action='open-videos'/>"
    "<menuitem action='open-public'/>"
    "<menuitem action='open-templates'/>"
    "<separator/>"
    "<placeholder name='placeholder-bookmarks'/>"
    "<separator/>"
    "<menuitem action='add-bookmark'/>"
    "</menu>"
    "<menu action='help-menu'>"
    "<menuitem action='contents'/>"
    "<menuitem action='about'/>"
    "</menu>"
    "</menubar>"
    "<popup name='file-context-menu'>"
    "<placeholder name='placeholder-launcher'/>"
    "<separator/>"
    "<menu action='sendto-menu'>"
    "<placeholder name='placeholder-sendto-sidepane'/>"
    "<placeholder name='placeholder-sendto-actions'/>"
    "</menu>"
    "<separator/>"
    "<placeholder name='placeholder-clipboard-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-edit-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-custom-actions'/>"
    "<separator/>"
    "<placeholder name='placeholder-file-actions'/>"
    "</popup>"
    "<popup name='bookmark-context-menu' action='bookmark-context-menu'>"
    "<menuitem action='remove-this-bookmark'/>"
    "<menuitem action='rename-this-bookmark'/>"
    "</popup>"
    "<toolbar name='location-toolbar'>"
    "<toolitem action='back'/>"
    "<toolitem action='forward'/>"
    "<toolitem action='open-parent'/>"
    "<toolitem action='reload'/>"
    "<separator/>"
    "<toolitem action='open-home'/>"
    "</toolbar>"
    "</ui>";

// ---- Menu tooltips in the status bar ----------------------------------------

const gchar kMenuTooltipContext[] = "Menu tooltip";

// Runs when the pointer or keyboard reaches a menu item, and menu_item_deselected undoes it. The
// status bar is optional, so each of the two looks it up afresh and does nothing when there is
// none.
void menu_item_selected(GtkWidget* item, DravikWindow* window) {
  GtkWidget* statusbar = window->priv->statusbar;
  if (statusbar == nullptr) return;
  GtkAction* action = gtk_widget_get_action(item);
  if (action == nullptr) return;
  gchar* tooltip = nullptr;
  g_object_get(action, "tooltip", &tooltip, nullptr);
  // g_object_get returned a copy of the string. This holder frees it on either way out, which is
  // fine after the push because the status bar keeps its own copy.
  kal::GChars hold(tooltip);
  if (tooltip == nullptr) return;
  // The same context string yields the same id within a status bar, so the later pop finds this
  // message and leaves those of other contexts alone.
  guint context = gtk_statusbar_get_context_id(GTK_STATUSBAR(statusbar), kMenuTooltipContext);
  gtk_statusbar_push(GTK_STATUSBAR(statusbar), context, tooltip);
}

void menu_item_deselected(GtkWidget*, DravikWindow* window) {
  GtkWidget* statusbar = window->priv->statusbar;
  if (statusbar == nullptr) return;
  guint context = gtk_statusbar_get_context_id(GTK_STATUSBAR(statusbar), kMenuTooltipContext);
  // An item without a tooltip pushed nothing, yet its deselection still comes here. Popping a
  // context that has no message left changes nothing, so the two handlers need no shared record of
  // what was pushed.
  gtk_statusbar_pop(GTK_STATUSBAR(statusbar), context);
}

// Called for each widget the UI manager ties to an action. Tool buttons are passed over, since
// "select" and "deselect" are menu item signals. The closures are shared by all menu items of the
// window and must exist before the first proxy is made.
void on_connect_proxy(GtkUIManager*, GtkAction*, GtkWidget* proxy, DravikWindow* window) {
  if (!GTK_IS_MENU_ITEM(proxy)) return;
  g_signal_connect_closure(proxy, "select", window->priv->menu_item_selected, FALSE);
  g_signal_connect_closure(proxy, "deselect", window->priv->menu_item_deselected, FALSE);
  g_signal_connect_closure(proxy, "button-release-event", window->priv->menu_item_released, FALSE);
}

// Mirrors on_connect_proxy. Matching by closure removes exactly the handlers added there, because
// these closures belong to this one window; handlers that GTK or others connected to the item
// stay.
void on_disconnect_proxy(GtkUIManager*, GtkAction*, GtkWidget* proxy, DravikWindow* window) {
  if (!GTK_IS_MENU_ITEM(proxy)) return;
  g_signal_handlers_disconnect_matched(proxy, G_SIGNAL_MATCH_CLOSURE, 0, 0, window->priv->menu_item_selected,
                                       nullptr, nullptr);
  g_signal_handlers_disconnect_matched(proxy, G_SIGNAL_MATCH_CLOSURE, 0, 0, window->priv->menu_item_deselected,
                                       nullptr, nullptr);
  g_signal_handlers_disconnect_matched(proxy, G_SIGNAL_MATCH_CLOSURE, 0, 0, window->priv->menu_item_released,
                                       nullptr, nullptr);
}

}  // namespace

// Needs priv->action_group and priv->desktop to be set beforehand. Both branches add the same
// action names, so the code after them can look actions up without caring which kind of window
// this is.
void _dravik_window_actions_create(DravikWindow* window) {
  auto* priv = window->priv;
  GtkActionGroup* group = priv->action_group.get();
  if (!priv->desktop) {
    // The window is the user data of every callback. An empty accelerator string in the table
    // means no key, while a null one lets GTK fall back to the key of the stock item, if it has
    // one; "close" therefore gets none.
    gtk_action_group_add_actions(group, kActionEntries, G_N_ELEMENTS(kActionEntries), window);
    gtk_action_group_add_toggle_actions(group, kToggleActionEntries, G_N_ELEMENTS(kToggleActionEntries), window);
  } else {
    // The desktop keeps the actions for the menus of its parts, but none
    // of them does anything or has a key.
    for (const GtkActionEntry& entry : kActionEntries) {
      // The holder drops the creation reference at the end of each round; the group has taken its
      // own by then. Plain gtk_action_group_add_action sets no accelerator path.
      auto action = kal::adopt(gtk_action_new(entry.name, entry.label, entry.tooltip, entry.stock_id));
      gtk_action_group_add_action(group, action.get());
    }
    for (const GtkToggleActionEntry& entry : kToggleActionEntries) {
      auto action = kal::adopt(gtk_toggle_action_new(entry.name, entry.label, entry.tooltip, entry.stock_id));
      gtk_action_group_add_action(group, GTK_ACTION(action.get()));
    }
  }

  // Special folders are offered only where they exist.
  auto home = kal::adopt(dravik_vfs_path_get_for_home());
  // The check is made once, while the actions are being created. It runs after the tables were
  // added because it changes actions that are already in the group.
  for (const SpecialFolder& folder : kSpecialFolders) {
    GtkAction* action = gtk_action_group_get_action(group, folder.action_name);
    auto path = kal::adopt(dravik_vfs_path_relative(home.get(), folder.folder_name));
    auto info = kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr));
    // A missing entry gives a null info and a plain file of that name has another type; both hide
    // the action.
    gboolean visible = info && info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY;
    gtk_action_set_visible(action, visible);
    // Replaces the label from the table with the translated folder name, for visible folders only.
    // "T_emplates", for example, becomes the translation of "Templates" and so loses its mnemonic.
    if (visible) g_object_set(action, "label", _(folder.folder_name), nullptr);
  }

  auto trash = kal::adopt(dravik_trash_action_new());
  // The action is an object of its own kind and cannot be a table row, so its handler is connected
  // by hand, and on the desktop left out like the others.
  if (!priv->desktop) g_signal_connect(trash.get(), "activate", G_CALLBACK(action_open_trash), window);
  gtk_action_group_add_action(group, trash.get());

  // Null starts a new radio group with the first action.
  GSList* radio_group = nullptr;
  for (gint index = 0; index < DRAVIK_WINDOW_N_VIEWS; ++index) {
    const ViewRadio& radio = kViewRadios[index];
    // Unlike the table functions, this constructor does not translate, hence the explicit calls.
    // The loop index becomes the radio's value and so identifies the view.
    auto action = kal::adopt(gtk_radio_action_new(radio.name, _(radio.label), _(radio.tooltip), nullptr, index));
    gtk_radio_action_set_group(action.get(), radio_group);
    // The list has to be read again after each action joins, because joining changes its head.
    // Passing an outdated head to the next action would damage the grouping.
    radio_group = gtk_radio_action_get_group(action.get());
    // No accelerator path on the desktop: a key that a browser window or
    // the user's accelerator file gives the path would switch its view.
    if (priv->desktop)
      gtk_action_group_add_action(group, GTK_ACTION(action.get()));
    else
      gtk_action_group_add_action_with_accel(group, GTK_ACTION(action.get()), radio.accelerator);
    // A borrowed pointer, kept alive by the action group. One member is enough to reach the whole
    // radio group, since GTK reads the current value through any of them.
    if (index == 0) priv->view_radio = action.get();
  }
}

// The order matters: first the closures, then the UI manager with its proxy handlers, then the
// description. on_connect_proxy uses the closures, and items made before it is connected would
// show no tooltips.
void _dravik_window_ui_create(DravikWindow* window) {
  auto* priv = window->priv;
  // Tied to the window, so GObject invalidates the closure when the window goes away and a menu
  // item that lives longer cannot call into it.
  priv->menu_item_selected = g_cclosure_new_object(G_CALLBACK(menu_item_selected), G_OBJECT(window));
  // A new closure has a count of 1 that is floating. The ref makes it 2 and the sink drops the
  // floating one, leaving 1 that belongs to priv. Without this the first item to connect would
  // take over the only reference, and the closure would die with that item.
  g_closure_ref(priv->menu_item_selected);
  g_closure_sink(priv->menu_item_selected);
  priv->menu_item_deselected = g_cclosure_new_object(G_CALLBACK(menu_item_deselected), G_OBJECT(window));
  g_closure_ref(priv->menu_item_deselected);
  g_closure_sink(priv->menu_item_deselected);
  priv->menu_item_released = g_cclosure_new_object(G_CALLBACK(_dravik_window_menu_item_released), G_OBJECT(window));
  g_closure_ref(priv->menu_item_released);
  g_closure_sink(priv->menu_item_released);

  priv->ui_manager = kal::adopt(gtk_ui_manager_new());
  g_signal_connect(priv->ui_manager.get(), "connect-proxy", G_CALLBACK(on_connect_proxy), window);
  g_signal_connect(priv->ui_manager.get(), "disconnect-proxy", G_CALLBACK(on_disconnect_proxy), window);
  gtk_ui_manager_insert_action_group(priv->ui_manager.get(), priv->action_group.get(), 0);
  kal::Error error;
  // The call returns a merge id, and 0 means that the string could not be parsed. It is a constant
  // of the program, so a failure is a programming error and g_error ends the process.
  if (gtk_ui_manager_add_ui_from_string(priv->ui_manager.get(), kUiDescription, -1, error.out()) == 0)
    g_error("Failed to build the window's menus: %s", error.message());
  _dravik_window_bookmarks_connect(window);
  // A merge id separate from that of the fixed description lets items added under it be removed
  // together without touching the rest of the menus. It is set before the first bookmark update
  // runs.
  priv->bookmarks_merge_id = gtk_ui_manager_new_merge_id(priv->ui_manager.get());
  dravik_window_update_bookmarks(window);
  // Without this the accelerators would be displayed in the menus but key presses in the window
  // would not trigger them.
  gtk_window_add_accel_group(GTK_WINDOW(window), gtk_ui_manager_get_accel_group(priv->ui_manager.get()));
}

// Brings everything that depends on the current folder into line with it; without a folder all of
// it stays as it was.
void _dravik_window_update_title(DravikWindow* window) {
  auto* priv = window->priv;
  DravikFile* folder = priv->current_directory.get();
  if (folder == nullptr) return;
  GtkAction* empty_trash = gtk_action_group_get_action(priv->action_group.get(), "empty-trash");
  if (empty_trash != nullptr) {
    DravikVfsPath* path = folder->info->path;
    // Only the top of the trash counts. A folder inside the trash has the same scheme but also a
    // parent, so "empty-trash" is hidden there as it is in ordinary folders.
    gboolean trash_root = dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH &&
                          dravik_vfs_path_get_parent(path) == nullptr;
    // This is set for every folder, but it matters only at the top of the trash, where the action
    // is visible: a size of 0 greys it out.
    gtk_action_set_sensitive(empty_trash, folder->info->size > 0);
    gtk_action_set_visible(empty_trash, trash_root);
  }
  // A folder displayed as "Music" gives "Music - File Manager", with the second part translated.
  kal::GChars title(g_strdup_printf("%s - %s", folder->info->display_name, _("File Manager")));
  gtk_window_set_title(GTK_WINDOW(window), title.get());
  auto icon = kal::adopt(dravik_icon_factory_load_file_icon(priv->icon_factory.get(), folder,
                                                            DRAVIK_FILE_ICON_STATE_DEFAULT, 48));
  gtk_window_set_icon(GTK_WINDOW(window), icon.get());
}

// The common way for commands that should respect the new-window preference. Callers that must
// stay in this window use dravik_window_set_current_directory instead.
void _dravik_window_open_folder(DravikWindow* window, DravikFile* folder) {
  dravik_launcher_open_folder(window->priv->launcher.get(), folder, same_window_wanted(window));
}

// Tries the window's location bars in order, and the first that accepts the focus, and with it the
// text, ends the call. The modal dialog is only the fallback, and it blocks here until it is
// answered. Text may be null.
void _dravik_window_open_location(DravikWindow* window, const gchar* text) {
  auto* priv = window->priv;
  for (GtkWidget* bar : priv->location_bars)
    if (bar != nullptr && dravik_location_bar_accept_focus(DRAVIK_LOCATION_BAR(bar), text)) return;

  GtkWidget* dialog = dravik_location_dialog_new();
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(window));
  gtk_window_set_screen(GTK_WINDOW(dialog), gtk_window_get_screen(GTK_WINDOW(window)));
  dravik_location_dialog_set_selected_file(DRAVIK_LOCATION_DIALOG(dialog), priv->current_directory.get());
  // The given text is filled in after the current folder was set as the selection, so it is what
  // the entry ends up with. The dialog is shown first so that the entry can take the focus.
  if (text != nullptr) {
    gtk_widget_show_now(dialog);
    GtkWidget* entry = _dravik_location_dialog_get_path_entry(DRAVIK_LOCATION_DIALOG(dialog));
    gtk_widget_grab_focus(entry);
    gtk_entry_set_text(GTK_ENTRY(entry), text);
    // Position -1 is the end of the text. Taking the focus selects an entry's contents by default,
    // so moving the cursor last lets the user type on after the text instead of replacing it.
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  }
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // The getter's result is borrowed, so a reference is taken for the work below. The file may be
    // null even though the dialog was accepted, and then nothing happens.
    auto file = kal::ref(dravik_location_dialog_get_selected_file(DRAVIK_LOCATION_DIALOG(dialog)));
    // A folder is opened in this window whatever the new-window preference says; other files are
    // launched.
    if (file && dravik_file_is_directory(file.get())) {
      dravik_window_set_current_directory(window, file.get());
    } else if (file) {
      // The dialog is modal and is destroyed only at the end, so it is hidden first to keep it
      // from standing in front of the launch or its error message.
      gtk_widget_hide(dialog);
      kal::Error error;
      if (!dravik_file_launch(file.get(), window, error.out()))
        dravik_dialogs_show_error(window, error.get(), _("Failed to launch \"%s\""), file->info->display_name);
    }
  }
  gtk_widget_destroy(dialog);
}

// Takes the untranslated name of a folder directly below home and creates the folder if it is
// missing. TRUE means that it was found or made and passed to the launcher; FALSE means that an
// error was already shown.
gboolean dravik_window_open_home_folder(DravikWindow* window, const gchar* folder_name) {
  kal_return_val_if_fail(DRAVIK_IS_WINDOW (window), FALSE);
  kal_return_val_if_fail(folder_name != NULL, FALSE);
  auto home = kal::adopt(dravik_vfs_path_get_for_home());
  auto path = kal::adopt(dravik_vfs_path_relative(home.get(), folder_name));
  kal::Error error;
  auto folder = kal::adopt(dravik_file_get_for_path(path.get(), error.out()));
  // Only "does not exist" leads to creating the folder. Other failures, such as a lack of
  // permission, go straight to the message below, since creating it would not help.
  if (!folder && error && g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) {
    kal::GChars name(dravik_vfs_path_dup_string(path.get()));
    // 0755 asks for full access for the owner and read and search access for everyone else. The
    // lookup is repeated because the first one produced no file object; if either step fails,
    // folder stays null and the message follows.
    if (velk_mkdirhier(name.get(), 0755, error.out())) folder = kal::adopt(dravik_file_get_for_path(path.get(),
                                                                                                    error.out()));
  }
  if (!folder) {
    dravik_dialogs_show_error(window, error.get(), "Failed to open folder \"%s\"", folder_name);
    return FALSE;
  }
  _dravik_window_open_folder(window, folder.get());
  return TRUE;
}

// Has the form of an idle callback. GLib runs such callbacks without the GDK lock, so the lock is
// taken here and must be released on the way out; an early return in between would leave it held.
gboolean _dravik_window_merge_custom_preferences(gpointer data) {
  auto* window = DRAVIK_WINDOW(data);
  auto* priv = window->priv;
  GDK_THREADS_ENTER();
  // Returning FALSE below makes GLib remove the source, so the stored id is dropped here and
  // cannot be used later to remove a source that is gone.
  priv->custom_preferences_idle.forget();
  GList* providers =
      dravikx_provider_factory_list_providers(priv->provider_factory.get(), DRAVIKX_TYPE_PREFERENCES_PROVIDER);
  if (providers != nullptr) {
    // One merge id covers the items of all providers, so they can be removed together. It is made
    // only if there is a provider; otherwise the field keeps its earlier value.
    priv->custom_preferences_merge_id = gtk_ui_manager_new_merge_id(priv->ui_manager.get());
    for (GList* lp = providers; lp != nullptr; lp = lp->next) {
      GList* actions = dravikx_preferences_provider_get_actions(DRAVIKX_PREFERENCES_PROVIDER(lp->data),
                                                                GTK_WIDGET(window));
      for (GList* ap = actions; ap != nullptr; ap = ap->next) {
        GtkAction* action = GTK_ACTION(ap->data);
        // The action must be in the group before the item below refers to it by name. The group
        // takes its own reference, so the one from the provider's list can be released at the end
        // of the round.
        gtk_action_group_add_action(priv->action_group.get(), action);
        // The action's name serves both as the name of the menu item and as the action it looks
        // up. FALSE appends within the placeholder, which keeps the providers' order.
        gtk_ui_manager_add_ui(priv->ui_manager.get(), priv->custom_preferences_merge_id,
                              "/main-menu/edit-menu/placeholder-custom-preferences", gtk_action_get_name(action),
                              gtk_action_get_name(action), GTK_UI_MANAGER_MENUITEM, FALSE);
        g_object_unref(action);
      }
      g_list_free(actions);
      // The list and the references it holds are the caller's to release, so each provider is let
      // go once its actions have been merged.
      g_object_unref(lp->data);
    }
    g_list_free(providers);
  }
  GDK_THREADS_LEAVE();
  return FALSE;
}

// Blocks in a nested main loop until the dialog is closed, or returns at once if the user has
// turned the message off.
void _dravik_window_show_about_templates(DravikWindow* window) {
  auto* priv = window->priv;
  gboolean show = FALSE;
  g_object_get(priv->preferences.get(), "misc-show-about-templates", &show, nullptr);
  if (!show) return;

  GtkWidget* dialog = gtk_dialog_new_with_buttons(_("About Templates"), GTK_WINDOW(window),
                                                  GtkDialogFlags(GTK_DIALOG_DESTROY_WITH_PARENT | GTK_DIALOG_NO_SEPARATOR),
                                                  GTK_STOCK_OK, GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(hbox), 8);
  gtk_box_pack_start(GTK_BOX(gtk_dialog_get_content_area(GTK_DIALOG(dialog))), hbox, TRUE, TRUE, 0);

  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_DIALOG_INFO, GTK_ICON_SIZE_DIALOG);
  gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.0f);
  gtk_box_pack_start(GTK_BOX(hbox), image, FALSE, FALSE, 0);

  GtkWidget* vbox = gtk_vbox_new(FALSE, 18);
  gtk_box_pack_start(GTK_BOX(hbox), vbox, TRUE, TRUE, 0);

  GtkWidget* heading = gtk_label_new(_("All files in this folder will appear in the \"Create Document\" menu."));
  gtk_misc_set_alignment(GTK_MISC(heading), 0.0f, 0.5f);
  gtk_label_set_attributes(GTK_LABEL(heading), dravik_pango_attr_list_big_bold());
  gtk_label_set_line_wrap(GTK_LABEL(heading), TRUE);
  gtk_box_pack_start(GTK_BOX(vbox), heading, FALSE, FALSE, 0);

  GtkWidget* text = gtk_label_new(
      _("If you frequently create certain kinds of documents, make a copy of one and put it in this folder. Kalmora "
        "will add an entry for this document in the \"Create Document\" menu.\n\nYou can then select the entry from "
        "the \"Create Document\" menu and a copy of the document will be created in the directory you are viewing."));
  gtk_misc_set_alignment(GTK_MISC(text), 0.0f, 0.5f);
  gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
  gtk_box_pack_start(GTK_BOX(vbox), text, TRUE, TRUE, 0);

  GtkWidget* button = gtk_check_button_new_with_mnemonic(_("Do _not display this message again"));
  // The check box and the preference are tied together with opposite values: while
  // "misc-show-about-templates" is TRUE the box is clear, and ticking it stores FALSE. The binding
  // does this by itself, so the dialog's response is not looked at, and the next call stops at the
  // test at the top.
  ruk_mutual_binding_new_with_negation(priv->preferences.get(), "misc-show-about-templates", button, "active");
  gtk_box_pack_start(GTK_BOX(vbox), button, FALSE, FALSE, 0);

  // Shows the contents only; gtk_dialog_run shows the dialog itself.
  gtk_widget_show_all(hbox);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// GTK lists a group's actions in no useful order, so this builds a fixed one. The caller frees the
// returned list but not the actions in it, which stay owned by the group. Each action appears
// once.
GList* _dravik_window_list_actions(DravikWindow* window) {
  auto* priv = window->priv;
  GtkActionGroup* group = priv->action_group.get();
  GList* ordered = nullptr;
  // Used as a set of the actions already taken, compared by address. It holds no references, which
  // is enough because the group keeps the actions alive for the whole call.
  GHashTable* listed = g_hash_table_new(g_direct_hash, g_direct_equal);
  // Skips null, so a name that the group does not have leaves no gap, and skips repeats. It
  // prepends, which costs the same however long the list is; the reversal at the end restores the
  // order of the calls.
  auto take = [&](GtkAction* action) {
    if (action == nullptr || g_hash_table_lookup(listed, action) != nullptr) return;
    g_hash_table_insert(listed, action, action);
    ordered = g_list_prepend(ordered, action);
  };
  auto take_name = [&](const gchar* name) { take(gtk_action_group_get_action(group, name)); };
  // As construction adds them: the plain and toggle actions, the history's
  // two, the trash, the view radios, then the bookmarks.
  for (const GtkActionEntry& entry : kActionEntries) take_name(entry.name);
  for (const GtkToggleActionEntry& entry : kToggleActionEntries) take_name(entry.name);
  take_name("back");
  take_name("forward");
  take_name("open-trash");
  for (const ViewRadio& radio : kViewRadios) take_name(radio.name);
  // What the names above did not cover is sorted into two kinds: bookmarks, and all others. The
  // list is a fresh one from GTK, so only its cells are freed.
  GList* all = gtk_action_group_list_actions(group);
  std::vector<std::pair<guint, GtkAction*>> bookmarks;
  std::vector<GtkAction*> others;
  for (GList* lp = all; lp != nullptr; lp = lp->next) {
    auto* action = GTK_ACTION(lp->data);
    if (g_hash_table_lookup(listed, action) != nullptr) continue;
    auto* file = static_cast<DravikFile*>(g_object_get_data(G_OBJECT(action), "dravik-window-bookmark-file"));
    const gchar* name = gtk_action_get_name(action);
    // A bookmark needs both the attached file and a dash in its name; the digits after the last
    // dash are its number. A name ending in "-12" gives 12, and text that is not a number gives 0.
    const gchar* dash = std::strrchr(name, '-');
    if (file != nullptr && dash != nullptr)
      bookmarks.emplace_back(guint(g_ascii_strtoull(dash + 1, nullptr, 10)), action);
    else
      others.push_back(action);
  }
  g_list_free(all);
  // Compared as numbers, so 2 comes before 10; a comparison of the names would put "10" first.
  std::sort(bookmarks.begin(), bookmarks.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // Actions without a number are ordered by name in plain byte order, which does not depend on the
  // user's locale or on the order in which they were added.
  std::sort(others.begin(), others.end(), [](GtkAction* a, GtkAction* b) {
    return std::strcmp(gtk_action_get_name(a), gtk_action_get_name(b)) < 0;
  });
  for (const auto& [n, action] : bookmarks) take(action);
  for (GtkAction* action : others) take(action);
  g_hash_table_destroy(listed);
  return g_list_reverse(ordered);
}

/*
 * Builds the "open", "open with" and "send to" menu entries for the selected files and carries
 * them out. A new selection, a new UI manager, a change of volumes or a change of the default
 * applications leads to update(), which rebuilds the open entries at once and leaves the slower
 * "send to" entries to an idle callback. Entries made for an application, a handler or a volume
 * carry that object as data on their action, and the activate callbacks read it back. From there
 * files are executed, handed to applications or linked and copied, and folders are opened in
 * place, in new windows or in new processes.
 */
#include "app/window/dravik-launcher.h"

#include <glib/gi18n-lib.h>

#include <cstring>
#include <string>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-preferences.h"
#include "app/window/dravik-sendto-model.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "extensions-api/dravikx-file-info.h"
#include "vfs/apps/dravik-vfs-mime-action.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"

namespace {

enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_UI_MANAGER, PROP_WIDGET };

// Key under which an action holds a reference to what it starts: a mime handler for on_open, a
// volume for on_sendto_volume. Set in class_init, before an instance can exist.
GQuark handler_quark = 0;

// Names of generated actions begin with one of these two prefixes, so that
// remove_actions_with_prefix can find them again. The two groups are rebuilt at different times
// and so need prefixes that do not match each other.
constexpr const char* ADDON_PREFIX = "dravik-launcher-addon-";
// The fixed "sendto-desktop" action does not begin with this prefix and so survives the clean-up.
constexpr const char* SENDTO_PREFIX = "dravik-launcher-sendto";

// Merged twice by set_ui_manager, once into the file menu and once into the context menu. The
// inner placeholders are empty slots which update() and its idle callback fill; their names must
// agree with the paths below.
constexpr const char* UI_PLACEHOLDERS =
    "<placeholder name=\"placeholder-launcher\">"
    "<menuitem action=\"open\"/>"
    "<menuitem action=\"open-in-new-window\"/>"
    "<menuitem action=\"open-in-same-window\"/>"
    "<placeholder name=\"placeholder-applications\"/>"
    "<menuitem action=\"open-with-other\"/>"
    "<menu action=\"open-with-menu\">"
    "<placeholder name=\"placeholder-applications\"/>"
    "<separator/>"
    "<menuitem action=\"open-with-other-in-menu\"/>"
    "</menu>"
    "<placeholder name=\"placeholder-actions\"/>"
    "</placeholder>"
    "<menu action=\"sendto-menu\">"
    "<placeholder name=\"placeholder-sendto-actions\">"
    "<menuitem action=\"sendto-desktop\"/>"
    "</placeholder>"
    "</menu>";

// Each table lists the same slot in the main menu and in the context menu, so an entry added
// through add_to_paths shows up in both.
const char* const APPLICATION_PATHS[] = {"/main-menu/file-menu/placeholder-launcher/placeholder-applications",
                                         "/file-context-menu/placeholder-launcher/placeholder-applications"};
const char* const SUBMENU_PATHS[] = {
    "/main-menu/file-menu/placeholder-launcher/open-with-menu/placeholder-applications",
    "/file-context-menu/placeholder-launcher/open-with-menu/placeholder-applications"};
const char* const ACTION_PATHS[] = {"/main-menu/file-menu/placeholder-launcher/placeholder-actions",
                                    "/file-context-menu/placeholder-launcher/placeholder-actions"};
const char* const SENDTO_PATHS[] = {"/main-menu/file-menu/sendto-menu/placeholder-sendto-actions",
                                    "/file-context-menu/sendto-menu/placeholder-sendto-actions"};

}  // namespace

struct _DravikLauncherClass {
  GObjectClass parent_class;
};

struct _DravikLauncher {
  GObject parent;

  // Holds a reference. NULL means there is no folder to navigate from, and folders then open in
  // new windows.
  DravikFile* current_directory;
  // The launcher's own copy of the selection, with a reference per file.
  GList* selected_files;
  // Added to GTK's default factories, which the whole process shares, so the stock ids put in it
  // must not clash with those of other launchers.
  GtkIconFactory* icon_factory;
  GtkActionGroup* action_group;
  GtkUIManager* ui_manager;
  // Id of the fixed menu skeleton, valid for as long as the UI manager is set.
  guint ui_merge_id;
  // Id of the generated entries, both "open with" and "send to"; 0 while none are merged. update()
  // removes everything under it in one go.
  guint ui_addons_merge_id;
  // The five action pointers are borrowed from action_group and stay valid as long as it does.
  GtkAction* action_open;
  GtkAction* action_open_with_other;
  GtkAction* action_open_in_new_window;
  GtkAction* action_open_in_same_window;
  GtkAction* action_open_with_other_in_menu;
  // Parent for dialogs and source of the screen. Referenced, and dropped when the widget is
  // destroyed.
  GtkWidget* widget;
  DravikVfsVolumeManager* volume_manager;
  // Its defaults name the "Open" entry and the applications below it.
  DravikVfsMimeDatabase* mime_database;
  DravikSendtoModel* sendto_model;
  // Source id of the pending "send to" rebuild, 0 if none is waiting.
  guint sendto_idle_id;
  // When set, folders are not opened in the current window, whatever action was chosen.
  gboolean new_window_only;
  GdkScreen* screen;
};

static void dravik_launcher_navigator_init(DravikNavigatorIface* iface);
static void dravik_launcher_component_init(DravikComponentIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikLauncher, dravik_launcher, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, dravik_launcher_navigator_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, dravik_launcher_component_init))

static void update(DravikLauncher* launcher);

// ---- Helpers -------------------------------------------------------------------

static GdkScreen* screen_of(DravikLauncher* launcher) {
  // The screen given at construction wins over the widget's; the default screen is the last
  // resort.
  if (launcher->screen != nullptr) return launcher->screen;
  if (launcher->widget != nullptr) return gtk_widget_get_screen(launcher->widget);
  return gdk_screen_get_default();
}

// TRUE if no file of the list lies in the trash, which also holds for an empty list.
static gboolean all_in_trash_free(GList* files) {
  for (GList* lp = files; lp != nullptr; lp = lp->next)
    if (dravik_vfs_path_get_scheme(DRAVIK_FILE(lp->data)->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH) return FALSE;
  return TRUE;
}

// An icon registered under STOCK_ID for as long as the launcher lives.
static void register_icon(DravikLauncher* launcher, const gchar* stock_id, const gchar* icon_name) {
  dravik_gtk_icon_factory_insert_icon(launcher->icon_factory, stock_id, icon_name);
}

static void remove_actions_with_prefix(DravikLauncher* launcher, const gchar* prefix) {
  // GTK returns a new list here, so actions can be removed from the group while walking it. The
  // list holds no references, hence the plain g_list_free.
  GList* actions = gtk_action_group_list_actions(launcher->action_group);
  for (GList* lp = actions; lp != nullptr; lp = lp->next)
    if (g_str_has_prefix(gtk_action_get_name(GTK_ACTION(lp->data)), prefix))
      gtk_action_group_remove_action(launcher->action_group, GTK_ACTION(lp->data));
  g_list_free(actions);
}

static void add_to_paths(DravikLauncher* launcher, const char* const (&paths)[2], const gchar* name,
                         GtkUIManagerItemType type) {
  // The entries go under ui_addons_merge_id, so the caller must have obtained a merge id first. A
  // separator has no action, so NULL is passed in place of one.
  for (const char* path : paths)
    gtk_ui_manager_add_ui(launcher->ui_manager, launcher->ui_addons_merge_id, path, name,
                          type == GTK_UI_MANAGER_SEPARATOR ? nullptr : name, type, FALSE);
}

// ---- Running ------------------------------------------------------------------------

static void run_handler(DravikLauncher* launcher, DravikVfsMimeHandler* handler, GList* path_list) {
  // Starts the handler once with all the paths and reports a failure in a dialog. A single file is
  // named in the message, several are just counted. The path list stays with the caller.
  kal::Error error;
  if (dravik_vfs_mime_handler_exec(handler, screen_of(launcher), path_list, error.out())) return;
  guint count = g_list_length(path_list);
  if (count == 1) {
    kal::GChars name(g_filename_display_name(dravik_vfs_path_get_name(static_cast<DravikVfsPath*>(path_list->data))));
    dravik_dialogs_show_error(launcher->widget, error.get(), _("Failed to open file \"%s\""), name.get());
  } else {
    dravik_dialogs_show_error(launcher->widget, error.get(),
                              ngettext("Failed to open %d file", "Failed to open %d files", count), gint(count));
  }
}

void _dravik_launcher_open_in_new_processes(DravikLauncher* launcher, const gchar* program, GList* folders,
                                            GdkScreen* screen) {
  // Starts one process per folder with the folder's URI as its argument. Entries that are not
  // folders are skipped, and a failure is reported without stopping the rest.
  for (GList* lp = folders; lp != nullptr; lp = lp->next) {
    auto* folder = DRAVIK_FILE(lp->data);
    if (!dravik_file_is_directory(folder)) continue;
    kal::GChars uri(dravik_vfs_path_dup_uri(folder->info->path));
    if (!uri) continue;
    // The program's own executable, never a name looked up in the
    // program path.
    gchar* argv[] = {const_cast<gchar*>(program), uri.get(), nullptr};
    kal::Error error;
    if (!dravik_vfs_spawn_on_screen(screen, nullptr, argv, nullptr, GSpawnFlags(0), nullptr, error.out()))
      dravik_dialogs_show_error(launcher->widget != nullptr ? gpointer(launcher->widget) : gpointer(screen),
                                error.get(), _("Failed to open \"%s\" in a new window"),
                                folder->info->display_name);
  }
}

const gchar* _dravik_launcher_program_path(void) {
  // The path is determined on the first call; later calls reuse the stored one.
  if (reloc_get_program_path() == nullptr) reloc_init_program_path(dravik_program_name);
  return reloc_get_program_path();
}

// Opens the folders of the list, each in its own window, and asks first if the list has more than
// one entry. Entries that are not folders are passed over when the windows are opened.
static void open_in_new_windows(DravikLauncher* launcher, GList* files) {
  gint count = gint(g_list_length(files));
  if (count > 1) {
    // gtk_widget_get_toplevel returns the topmost ancestor even if it is not a window, so the type
    // is checked before it serves as the dialog's parent.
    GtkWidget* toplevel = launcher->widget != nullptr ? gtk_widget_get_toplevel(launcher->widget) : nullptr;
    GtkWidget* dialog = gtk_message_dialog_new(
        toplevel != nullptr && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
        GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "%s", _("Are you sure you want to open all folders?"));
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                             ngettext("This will open %d separate file manager window.",
                                                      "This will open %d separate file manager windows.", count),
                                             count);
    kal::GChars label(g_strdup_printf(ngettext("Open %d New Window", "Open %d New Windows", count), count));
    gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), label.get(), GTK_RESPONSE_YES);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
    gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    // Closing the dialog or pressing Escape gives a response other than YES as well, and so also
    // cancels.
    if (response != GTK_RESPONSE_YES) return;
  }

  GdkScreen* screen = screen_of(launcher);
  // With this preference set, the windows open in separate processes, so a crash in one of them
  // leaves the others running.
  if (dravik_preferences_get_boolean("in-new-process")) {
    _dravik_launcher_open_in_new_processes(launcher, _dravik_launcher_program_path(), files, screen);
    return;
  }
  for (GList* lp = files; lp != nullptr; lp = lp->next)
    if (dravik_file_is_directory(DRAVIK_FILE(lp->data))) _dravik_seam_open_window(DRAVIK_FILE(lp->data), screen);
}

static void open_in_same_window(DravikLauncher* launcher, GList* files) {
  // Navigates in place for exactly one folder, and then only if there is a current folder to leave
  // and the launcher is not restricted to new windows. Otherwise the request becomes one for new
  // windows.
  if (files != nullptr && files->next == nullptr && launcher->current_directory != nullptr &&
      dravik_file_is_directory(DRAVIK_FILE(files->data)) && !launcher->new_window_only)
    dravik_navigator_change_directory(DRAVIK_NAVIGATOR(launcher), DRAVIK_FILE(files->data));
  else
    open_in_new_windows(launcher, files);
}

// A link to nothing is told as such, never offered to an application or
// the chooser (which would make one the default for every link).
static bool link_target_exists(DravikLauncher* launcher, DravikFile* file) {
  kal::Error error;
  if (dravik_file_check_link_target(file, error.out())) return true;
  dravik_dialogs_show_error(launcher->widget, error.get(), _("Failed to open file \"%s\""), file->info->display_name);
  return false;
}

// Opens each file with the default application of its type. Files that share an application are
// passed to it together, so it is started once for them.
static void open_with_default_applications(DravikLauncher* launcher, GList* files) {
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  // Groups keep the order of the selection within them.
  GHashTable* groups = g_hash_table_new_full(dravik_vfs_mime_application_hash, dravik_vfs_mime_application_equal,
                                             g_object_unref, nullptr);
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    // A broken link has been reported by now; the other files are still opened.
    if (!link_target_exists(launcher, file)) continue;
    DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file);
    auto application =
        kal::adopt(mime_info != nullptr ? dravik_vfs_mime_database_get_default_application(database.get(), mime_info)
                                        : nullptr);
    // The chooser is shown for the first file without a default application and ends the
    // collecting. Files after it are not opened, while the groups gathered before it still are.
    if (!application) {
      _dravik_seam_show_chooser_dialog(launcher->widget, file, TRUE);
      break;
    }
    // Example: with an editor for text and a viewer for images, a.txt, b.png and c.txt give the
    // editor [a.txt, c.txt] and the viewer [b.png].
    auto* paths = static_cast<GList*>(g_hash_table_lookup(groups, application.get()));
    paths = g_list_append(paths, dravik_vfs_path_ref(file->info->path));
    // Appending to a list that is not empty keeps its first link, so the pointer already in the
    // table stays right. Only a new group has to be inserted, with its own reference to the
    // application as key.
    if (g_hash_table_lookup(groups, application.get()) == nullptr)
      g_hash_table_insert(groups, g_object_ref(application.get()), paths);
  }
  GHashTableIter iter;
  gpointer key, value;
  g_hash_table_iter_init(&iter, groups);
  while (g_hash_table_iter_next(&iter, &key, &value)) {
    run_handler(launcher, DRAVIK_VFS_MIME_HANDLER(key), static_cast<GList*>(value));
    // The table has no destroy function for its values, so each path list is freed here after use.
    dravik_vfs_path_list_free(static_cast<GList*>(value));
  }
  g_hash_table_destroy(groups);
}

// Serves "open" as well as the generated application, action and "send to" handler entries. If the
// action carries a handler, that handler gets the whole selection; otherwise the files are sorted
// by kind and opened accordingly.
static void on_open(GtkAction* action, DravikLauncher* launcher) {
  auto* handler = static_cast<DravikVfsMimeHandler*>(g_object_get_qdata(G_OBJECT(action), handler_quark));
  GList* selection = launcher->selected_files;
  if (handler != nullptr) {
    // Running the handler can lead to update(), which clears the action's data or removes the
    // action. The extra reference keeps the handler alive until the call is over.
    auto hold = kal::ref(G_OBJECT(handler));
    GList* paths = dravik_file_list_to_path_list(selection);
    run_handler(launcher, handler, paths);
    dravik_vfs_path_list_free(paths);
    return;
  }
  // A single folder is followed in place unless the preference asks for a new window; more than
  // one folder, or a mix with files, is handled below.
  if (selection != nullptr && selection->next == nullptr && dravik_file_is_directory(DRAVIK_FILE(selection->data))) {
    if (dravik_preferences_get_boolean("always-new-window"))
      open_in_new_windows(launcher, selection);
    else
      open_in_same_window(launcher, selection);
    return;
  }

  // The dialogs below run the main loop, during which the selection may change and its list be
  // freed. This copy keeps the files alive; the two lists made from it borrow its references.
  kal::FileList hold(dravikx_file_info_list_copy(selection));
  GList* folders = nullptr;
  GList* others = nullptr;
  gboolean all_executable = TRUE;
  for (GList* lp = hold.get(); lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    if (dravik_file_is_directory(file)) {
      folders = g_list_append(folders, file);
    } else {
      others = g_list_append(others, file);
      // Stays TRUE only if every file that is not a folder is executable.
      all_executable = all_executable && dravik_file_is_executable(file);
    }
  }
  if (folders != nullptr) open_in_new_windows(launcher, folders);
  if (others != nullptr && all_executable) {
    // Each file is executed on its own, and the first failure ends the loop.
    for (GList* lp = others; lp != nullptr; lp = lp->next) {
      auto* file = DRAVIK_FILE(lp->data);
      kal::Error error;
      gpointer parent = launcher->widget != nullptr ? gpointer(launcher->widget) : gpointer(screen_of(launcher));
      if (!dravik_file_execute_for(file, parent, nullptr, error.out())) {
        dravik_dialogs_show_error(launcher->widget, error.get(), _("Failed to execute file \"%s\""),
                                  file->info->display_name);
        break;
      }
    }
  } else if (others != nullptr) {
    // One file that cannot be executed is enough to get here. A script selected along with a text
    // file is therefore opened in its default application and not run.
    open_with_default_applications(launcher, others);
  }
  g_list_free(folders);
  g_list_free(others);
}

static void on_open_in_new_window(GtkAction*, DravikLauncher* launcher) {
  open_in_new_windows(launcher, launcher->selected_files);
}

static void on_open_in_same_window(GtkAction*, DravikLauncher* launcher) {
  open_in_same_window(launcher, launcher->selected_files);
}

static void on_open_with_other(GtkAction*, DravikLauncher* launcher) {
  // Works on the first selected file; update() shows the entries for this callback when exactly
  // one is selected. A link without a target is reported, and no chooser appears.
  if (launcher->selected_files != nullptr && link_target_exists(launcher, DRAVIK_FILE(launcher->selected_files->data)))
    _dravik_seam_show_chooser_dialog(launcher->widget, DRAVIK_FILE(launcher->selected_files->data), TRUE);
}

static void on_sendto_desktop(GtkAction*, DravikLauncher* launcher) {
  // The target is the folder "Desktop" in the home directory. If no path can be made from that
  // file name, the same folder is derived from the home path instead.
  kal::GChars name(g_build_filename(g_get_home_dir(), "Desktop", nullptr));
  auto target = kal::adopt(dravik_vfs_path_new(name.get(), nullptr));
  if (!target) {
    auto home = kal::adopt(dravik_vfs_path_get_for_home());
    target = kal::adopt(dravik_vfs_path_relative(home.get(), "Desktop"));
  }
  GList* paths = dravik_file_list_to_path_list(launcher->selected_files);
  _dravik_seam_link_into(launcher->widget, paths, target.get());
  dravik_vfs_path_list_free(paths);
}

static void on_sendto_volume(GtkAction* action, DravikLauncher* launcher) {
  auto* volume = static_cast<DravikVfsVolume*>(g_object_get_qdata(G_OBJECT(action), handler_quark));
  if (volume == nullptr) return;
  kal::Error error;
  // An unmounted volume is mounted first, because the mount point used below is where the files
  // are copied to. If mounting fails, nothing is copied.
  if (!dravik_vfs_volume_is_mounted(volume) && !dravik_vfs_volume_mount(volume, launcher->widget, error.out())) {
    dravik_dialogs_show_error(launcher->widget, error.get(), _("Failed to mount \"%s\""),
                              dravik_vfs_volume_get_name(volume));
    return;
  }
  GList* paths = dravik_file_list_to_path_list(launcher->selected_files);
  _dravik_seam_copy_into(launcher->widget, paths, dravik_vfs_volume_get_mount_point(volume));
  dravik_vfs_path_list_free(paths);
}

// ---- Menus ----------------------------------------------------------------------------

static GtkAction* new_addon_action(DravikLauncher* launcher, const gchar* name, const gchar* label,
                                   const gchar* tooltip, const gchar* icon_name, GObject* handler, GCallback callback) {
  // Creates an action that holds its handler and adds it to the action group. The name must be
  // unused in the group, and it doubles as the stock id of the icon; without an icon name the
  // action gets no icon.
  const gchar* stock_id = nullptr;
  if (icon_name != nullptr) {
    register_icon(launcher, name, icon_name);
    stock_id = name;
  }
  GtkAction* action = gtk_action_new(name, label, tooltip, stock_id);
  // The action owns a reference to the handler, so the handler lives at least as long as the
  // action does, even after the list it came from has been freed.
  g_object_set_qdata_full(G_OBJECT(action), handler_quark, g_object_ref(handler), g_object_unref);
  g_signal_connect(action, "activate", callback, launcher);
  gtk_action_group_add_action(launcher->action_group, action);
  // The group now holds the reference that keeps the action alive, so the returned pointer is
  // borrowed.
  g_object_unref(action);
  return action;
}

// Rebuilds the entries for the current selection. It first takes out what the last call merged,
// then treats two cases: files without any folder get application entries, and the rest (nothing
// selected, or at least one folder) gets the window entries. Without a UI manager there is nothing
// to build, and set_ui_manager calls this again once there is one.
static void update(DravikLauncher* launcher) {
  if (launcher->ui_manager == nullptr) return;
  GList* selection = launcher->selected_files;
  gint n = gint(g_list_length(selection));
  gint n_folders = 0, n_executables = 0;
  for (GList* lp = selection; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    // Folders are not counted as executables, though their permission bits may say so.
    if (dravik_file_is_directory(file))
      ++n_folders;
    else if (dravik_file_is_executable(file))
      ++n_executables;
  }

  if (launcher->ui_addons_merge_id != 0) {
    gtk_ui_manager_remove_ui(launcher->ui_manager, launcher->ui_addons_merge_id);
    // GtkUIManager puts off the removal to an idle source. Forcing it here takes the old menu
    // items out before the actions behind them are removed from the group.
    gtk_ui_manager_ensure_update(launcher->ui_manager);
    launcher->ui_addons_merge_id = 0;
  }
  // Drops the handler of the previous selection, so that "open" does not start an application
  // chosen for other files. The branches below set a new one where it applies.
  g_object_set_qdata(G_OBJECT(launcher->action_open), handler_quark, nullptr);
  g_object_set(launcher->action_open, "stock-id", GTK_STOCK_OPEN, nullptr);

  if (n > 0 && n_folders == 0) {
    // The new entries reuse the names of the old ones, so the old actions must leave the group
    // first. Their menu items are already gone.
    remove_actions_with_prefix(launcher, ADDON_PREFIX);
    launcher->ui_addons_merge_id = gtk_ui_manager_new_merge_id(launcher->ui_manager);
    gtk_action_set_sensitive(launcher->action_open, TRUE);
    // No folder is selected, so neither window entry has anything to open.
    gtk_action_set_visible(launcher->action_open_in_new_window, FALSE);
    gtk_action_set_visible(launcher->action_open_in_same_window, FALSE);

    GList* applications = dravik_file_list_get_applications(selection);
    GList* actions = nullptr;  // DravikVfsMimeAction references
    gboolean open_is_other = FALSE;
    // If every selected file is executable, "open" runs them. No handler is attached, so on_open
    // reaches its execute loop, and the applications stay in the list for the submenu.
    if (n_executables == n) {
      g_object_set(launcher->action_open, "label", _("_Execute"), "tooltip",
                   ngettext("Execute the selected file", "Execute the selected files", n), "stock-id",
                   GTK_STOCK_EXECUTE, nullptr);
    } else if (applications != nullptr) {
      // The first application becomes "open" itself and leaves the list, so it is not offered a
      // second time below.
      auto* application = DRAVIK_VFS_MIME_APPLICATION(applications->data);
      auto* handler = DRAVIK_VFS_MIME_HANDLER(application);
      kal::GChars tooltip(g_strdup_printf(ngettext("Use \"%s\" to open the selected file",
                                                   "Use \"%s\" to open the selected files", n),
                                          dravik_vfs_mime_handler_get_name(handler)));
      std::string stock_id = GTK_STOCK_OPEN;
      if (const gchar* icon = dravik_vfs_mime_handler_lookup_icon_name(handler, gtk_icon_theme_get_default())) {
        // The id depends on the icon name alone, so the same icon keeps the same stock id from one
        // selection to the next.
        stock_id = std::string("icon-with-name-") + icon;
        register_icon(launcher, stock_id.c_str(), icon);
      }
      g_object_set(launcher->action_open, "label", dravik_vfs_mime_handler_get_name(handler), "tooltip",
                   tooltip.get(), "stock-id", stock_id.c_str(), nullptr);
      // With this set, on_open goes straight to the handler and skips the sorting by file type.
      g_object_set_qdata_full(G_OBJECT(launcher->action_open), handler_quark, g_object_ref(application),
                              g_object_unref);
      // The actions of the application behind "open" come first; those of the other applications
      // are appended in the loop below.
      actions = dravik_vfs_mime_application_get_actions(application);
      applications = g_list_delete_link(applications, applications);
      g_object_unref(application);
    } else if (n == 1) {
      g_object_set(launcher->action_open, "label", _("_Open With Other Application..."), "tooltip",
                   _("Choose another application with which to open the selected file"), nullptr);
      // "Open" itself now stands for the chooser: without a handler on_open looks for a default
      // application and shows the chooser if there is none. The separate entry for it is hidden
      // below, so it does not appear twice.
      open_is_other = TRUE;
    } else {
      g_object_set(launcher->action_open, "label", _("_Open With Default Applications"), "tooltip",
                   ngettext("Open the selected file with the default application",
                            "Open the selected files with the default applications", n),
                   nullptr);
    }

    guint remaining = g_list_length(applications);
    // Up to two further applications sit directly in the menu, more go to the submenu. With three
    // applications one becomes "open" and two are listed inline; with four, three remain and move
    // to the submenu. For executables the submenu is used for any number.
    gboolean in_submenu = remaining > 2 || n_executables == n;
    if (in_submenu) {
      gtk_action_set_visible(launcher->action_open_with_other, FALSE);
      gtk_action_set_visible(launcher->action_open_with_other_in_menu, n == 1);
    } else {
      if (remaining > 0) add_to_paths(launcher, APPLICATION_PATHS, "separator", GTK_UI_MANAGER_SEPARATOR);
      // The chooser handles one file, so its entry is shown for a single selection only.
      gtk_action_set_visible(launcher->action_open_with_other, n == 1 && !open_is_other);
      gtk_action_set_visible(launcher->action_open_with_other_in_menu, FALSE);
    }

    gint i = 0;
    for (GList* lp = applications; lp != nullptr; lp = lp->next, ++i) {
      auto* application = DRAVIK_VFS_MIME_APPLICATION(lp->data);
      auto* handler = DRAVIK_VFS_MIME_HANDLER(application);
      actions = g_list_concat(actions, dravik_vfs_mime_application_get_actions(application));
      // The index tells the entries of this launcher apart. The launcher's address does so between
      // launchers, since the name is also a stock id in the icon factories that all of them share.
      kal::GChars name(g_strdup_printf("dravik-launcher-addon-application%d-%p", i, static_cast<void*>(launcher)));
      kal::GChars tooltip(g_strdup_printf(ngettext("Use \"%s\" to open the selected file",
                                                   "Use \"%s\" to open the selected files", n),
                                          dravik_vfs_mime_handler_get_name(handler)));
      new_addon_action(launcher, name.get(), dravik_vfs_mime_handler_get_name(handler), tooltip.get(),
                       dravik_vfs_mime_handler_lookup_icon_name(handler, gtk_icon_theme_get_default()),
                       G_OBJECT(application), G_CALLBACK(on_open));
      add_to_paths(launcher, in_submenu ? SUBMENU_PATHS : APPLICATION_PATHS, name.get(), GTK_UI_MANAGER_MENUITEM);
    }
    g_list_free_full(applications, g_object_unref);

    // No separator is added when there are no actions, which would leave it without entries to
    // divide.
    if (actions != nullptr) {
      add_to_paths(launcher, ACTION_PATHS, "separator", GTK_UI_MANAGER_SEPARATOR);
      gint j = 0;
      for (GList* lp = actions; lp != nullptr; lp = lp->next, ++j) {
        auto* handler = DRAVIK_VFS_MIME_HANDLER(lp->data);
        kal::GChars name(g_strdup_printf("dravik-launcher-addon-action%d-%p", j, static_cast<void*>(launcher)));
        new_addon_action(launcher, name.get(), dravik_vfs_mime_handler_get_name(handler), nullptr,
                         dravik_vfs_mime_handler_lookup_icon_name(handler, gtk_icon_theme_get_default()),
                         G_OBJECT(handler), G_CALLBACK(on_open));
        add_to_paths(launcher, ACTION_PATHS, name.get(), GTK_UI_MANAGER_MENUITEM);
      }
      g_list_free_full(actions, g_object_unref);
    }
  } else {
    // Two or more folders and nothing else: the label tells how many windows will open. Three
    // folders give "Open in 3 New Windows".
    if (n == n_folders && n_folders > 1) {
      kal::GChars label(g_strdup_printf(ngettext("Open in %d New Window", "Open in %d New Windows", n_folders),
                                        n_folders));
      kal::GChars tooltip(g_strdup_printf(ngettext("Open the selected directory in %d new window",
                                                   "Open the selected directories in %d new windows", n_folders),
                                          n_folders));
      g_object_set(launcher->action_open, "label", label.get(), "tooltip", tooltip.get(), "sensitive", TRUE, nullptr);
    } else {
      // Covers an empty selection, a single folder and a mix of files and folders. Without a
      // current folder a single folder cannot be followed in place, and the label says so.
      const gchar* label = n == 1 && n_folders == 1 && launcher->current_directory == nullptr
                               ? _("_Open in New Window")
                               : _("_Open");
      g_object_set(launcher->action_open, "label", label, "sensitive", n > 0, "tooltip",
                   ngettext("Open the selected file", "Open the selected files", n), nullptr);
    }
    // True if "open" would follow a folder in this window. An empty selection counts too, so the
    // window entry stays visible but greyed out, as its sensitivity below depends on one folder
    // being selected.
    gboolean in_place = (n == 0 || (n == 1 && n_folders == 1)) && launcher->current_directory != nullptr &&
                        !launcher->new_window_only;
    gboolean always_new_window = dravik_preferences_get_boolean("always-new-window");
    // At most one of the two is shown, and it is the opposite of what "open" does under the
    // preference: if "open" makes a new window, the extra entry offers the same window.
    gtk_action_set_visible(launcher->action_open_in_new_window, in_place && !always_new_window);
    gtk_action_set_visible(launcher->action_open_in_same_window, in_place && always_new_window);
    gtk_action_set_sensitive(launcher->action_open_in_new_window, n_folders == 1);
    gtk_action_set_sensitive(launcher->action_open_in_same_window, n_folders == 1);
    gtk_action_set_visible(launcher->action_open_with_other, FALSE);
    gtk_action_set_visible(launcher->action_open_with_other_in_menu, FALSE);
  }

  // Several updates in a row share one pending callback. It reads the selection when it runs, so
  // it builds the entries for the latest one.
  if (launcher->sendto_idle_id == 0) {
    // A larger number means a lower priority in GLib, and default idle sources use 200, so this
    // waits until more urgent work is done.
    launcher->sendto_idle_id = g_idle_add_full(
        300,
        [](gpointer data) -> gboolean {
          auto* self = DRAVIK_LAUNCHER(data);
          // Returning FALSE removes the source, so the id is cleared first. Otherwise later
          // updates would not schedule a new one, and finalize would try to remove a source that
          // is gone.
          self->sendto_idle_id = 0;
          // The UI manager may have been taken away between scheduling and now.
          if (self->ui_manager == nullptr) return FALSE;
          // GLib runs idle callbacks without the GDK lock, so it is taken here; each return below
          // has to release it.
          gdk_threads_enter();
          GList* files = self->selected_files;
          gint count = gint(g_list_length(files));
          GtkAction* desktop = gtk_action_group_get_action(self->action_group, "sendto-desktop");
          // No selection takes the plural texts.
          gulong plural = count == 0 ? 2 : gulong(count);
          g_object_set(desktop, "label", ngettext("Desktop (Create Link)", "Desktop (Create Links)", plural), "tooltip",
                       ngettext("Create a link to the selected file on the desktop",
                                "Create links to the selected files on the desktop", plural),
                       nullptr);
          if (files == nullptr) {
            // With nothing selected there are no targets to offer; the generated entries were
            // already taken out of the menus by update().
            gtk_action_set_visible(desktop, FALSE);
            gdk_threads_leave();
            return FALSE;
          }
          // No desktop link is offered if a selected file is in the trash.
          gtk_action_set_visible(desktop, all_in_trash_free(files));

          remove_actions_with_prefix(self, SENDTO_PREFIX);
          // update() leaves the id at 0 when a folder is selected or nothing is, so one may have
          // to be made here. Otherwise the entries join those of update() and are removed together
          // with them.
          if (self->ui_addons_merge_id == 0) self->ui_addons_merge_id = gtk_ui_manager_new_merge_id(self->ui_manager);

          GtkIconTheme* icon_theme = gtk_icon_theme_get_default();
          gint i = 0;
          for (GList* lp = dravik_vfs_volume_manager_get_volumes(self->volume_manager); lp != nullptr;
               lp = lp->next, ++i) {
            auto* volume = static_cast<DravikVfsVolume*>(lp->data);
            // Only removable volumes that are not discs are offered as copy targets.
            if (!dravik_vfs_volume_is_removable(volume) || dravik_vfs_volume_is_disc(volume)) continue;
            // The counter also advances for skipped volumes and runs on into the handlers, which
            // keeps the names unique. With a fixed disk at 0 and a USB stick at 1, the stick is
            // "sendto1" and the first handler "sendto2".
            kal::GChars name(g_strdup_printf("dravik-launcher-sendto%d-%p", i, static_cast<void*>(self)));
            kal::GChars tooltip(g_strdup_printf(
                ngettext("Send the selected file to \"%s\"", "Send the selected files to \"%s\"", count),
                dravik_vfs_volume_get_name(volume)));
            const gchar* icon = dravik_vfs_volume_lookup_icon_name(volume, icon_theme);
            new_addon_action(self, name.get(), dravik_vfs_volume_get_name(volume), tooltip.get(),
                             icon != nullptr && gtk_icon_theme_has_icon(icon_theme, icon) ? icon : nullptr,
                             G_OBJECT(volume), G_CALLBACK(on_sendto_volume));
            add_to_paths(self, SENDTO_PATHS, name.get(), GTK_UI_MANAGER_MENUITEM);
          }
          // Each handler in this list comes with a reference, released after the loop; the actions
          // have taken their own by then.
          GList* handlers = dravik_sendto_model_get_matching(self->sendto_model, files);
          for (GList* lp = handlers; lp != nullptr; lp = lp->next, ++i) {
            auto* handler = DRAVIK_VFS_MIME_HANDLER(lp->data);
            kal::GChars name(g_strdup_printf("dravik-launcher-sendto%d-%p", i, static_cast<void*>(self)));
            kal::GChars tooltip(g_strdup_printf(
                ngettext("Send the selected file to \"%s\"", "Send the selected files to \"%s\"", count),
                dravik_vfs_mime_handler_get_name(handler)));
            new_addon_action(self, name.get(), dravik_vfs_mime_handler_get_name(handler), tooltip.get(),
                             dravik_vfs_mime_handler_lookup_icon_name(handler, icon_theme), G_OBJECT(handler),
                             G_CALLBACK(on_open));
            add_to_paths(self, SENDTO_PATHS, name.get(), GTK_UI_MANAGER_MENUITEM);
          }
          g_list_free_full(handlers, g_object_unref);
          gdk_threads_leave();
          return FALSE;
        },
        launcher, nullptr);
  }
}

// ---- Interfaces ---------------------------------------------------------------------------

static DravikFile* get_current_directory(DravikNavigator* navigator) {
  return DRAVIK_LAUNCHER(navigator)->current_directory;
}

static void set_current_directory(DravikNavigator* navigator, DravikFile* directory) {
  auto* launcher = DRAVIK_LAUNCHER(navigator);
  if (launcher->current_directory == directory) return;
  // The new folder is referenced before the old one is released, so the switch cannot destroy a
  // folder that is reachable only through the old one.
  if (directory != nullptr) g_object_ref(directory);
  if (launcher->current_directory != nullptr) g_object_unref(launcher->current_directory);
  launcher->current_directory = directory;
  g_object_notify(G_OBJECT(launcher), "current-directory");
}

static void dravik_launcher_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = get_current_directory;
  iface->set_current_directory = set_current_directory;
}

static GList* get_selected_files(DravikComponent* component) { return DRAVIK_LAUNCHER(component)->selected_files; }

static void set_selected_files(DravikComponent* component, GList* files) {
  auto* launcher = DRAVIK_LAUNCHER(component);
  GList* a = launcher->selected_files;
  GList* b = files;
  // Compares both lists pointer by pointer. They are equal only if both end at the same time, so
  // [a, b] against [a] or [b, a] counts as a change. An equal selection returns early and saves
  // the rebuild of the menus.
  while (a != nullptr && b != nullptr && a->data == b->data) {
    a = a->next;
    b = b->next;
  }
  if (a == nullptr && b == nullptr) return;
  dravik_file_list_free(launcher->selected_files);
  launcher->selected_files = dravikx_file_info_list_copy(files);
  // The menus are brought up to date before listeners hear of the new selection.
  update(launcher);
  g_object_notify(G_OBJECT(launcher), "selected-files");
}

static GtkUIManager* get_ui_manager(DravikComponent* component) { return DRAVIK_LAUNCHER(component)->ui_manager; }

// Moves the launcher's actions and menu entries from one UI manager to another; NULL just removes
// them. Dispose relies on this to give back the manager.
static void set_ui_manager(DravikComponent* component, GtkUIManager* ui_manager) {
  auto* launcher = DRAVIK_LAUNCHER(component);
  if (launcher->ui_manager == ui_manager) return;
  if (launcher->ui_manager != nullptr) {
    gtk_ui_manager_remove_action_group(launcher->ui_manager, launcher->action_group);
    // The generated entries have their own merge id and must be removed apart from the fixed ones.
    // The id is reset because it means nothing to another manager.
    if (launcher->ui_addons_merge_id != 0) {
      gtk_ui_manager_remove_ui(launcher->ui_manager, launcher->ui_addons_merge_id);
      launcher->ui_addons_merge_id = 0;
    }
    gtk_ui_manager_remove_ui(launcher->ui_manager, launcher->ui_merge_id);
    g_object_unref(launcher->ui_manager);
  }
  launcher->ui_manager = ui_manager;
  if (ui_manager != nullptr) {
    g_object_ref(ui_manager);
    // The action group goes in before the menu description, whose items refer to its actions by
    // name; -1 puts it after the groups already there.
    gtk_ui_manager_insert_action_group(ui_manager, launcher->action_group, -1);
    std::string description = std::string("<ui><menubar name=\"main-menu\"><menu action=\"file-menu\">") +
                              UI_PLACEHOLDERS + "</menu></menubar><popup action=\"file-context-menu\">" +
                              UI_PLACEHOLDERS + "</popup></ui>";
    kal::Error error;
    launcher->ui_merge_id = gtk_ui_manager_add_ui_from_string(ui_manager, description.c_str(), -1, error.out());
    // GTK returns 0 if the description cannot be merged. The description is built in, so this is
    // treated as a programming error, and g_error ends the program.
    if (launcher->ui_merge_id == 0) g_error("Failed to merge DravikLauncher menus: %s", error.message());
    // The new manager has the bare skeleton so far; this fills the slots for the selection that is
    // already set.
    update(launcher);
  }
  g_object_notify(G_OBJECT(launcher), "ui-manager");
}

static void dravik_launcher_component_init(DravikComponentIface* iface) {
  iface->get_selected_files = get_selected_files;
  iface->set_selected_files = set_selected_files;
  iface->get_ui_manager = get_ui_manager;
  iface->set_ui_manager = set_ui_manager;
}

// ---- Object ---------------------------------------------------------------------------------

static const GtkActionEntry action_entries[] = {
    {"open", GTK_STOCK_OPEN, N_("_Open"), "<control>O", nullptr, G_CALLBACK(on_open)},
    {"open-in-new-window", nullptr, N_("Open in New Window"), "<control><shift>O",
     N_("Open the selected directory in a new window"), G_CALLBACK(on_open_in_new_window)},
    {"open-in-same-window", nullptr, N_("Open in Same Window"), nullptr,
     N_("Open the selected directory in the same window"), G_CALLBACK(on_open_in_same_window)},
    {"open-with-other", nullptr, N_("Open With Other _Application..."), nullptr,
     N_("Choose another application with which to open the selected file"), G_CALLBACK(on_open_with_other)},
    {"open-with-menu", nullptr, N_("Open With"), nullptr, nullptr, nullptr},
    {"open-with-other-in-menu", nullptr, N_("Open With Other _Application..."), nullptr,
     N_("Choose another application with which to open the selected file"), G_CALLBACK(on_open_with_other)},
    {"sendto-desktop", "dravik-desktop", "", nullptr, nullptr, G_CALLBACK(on_sendto_desktop)},
};

// Sets up what lasts for the launcher's whole life: the fixed actions, the icon factory and the
// services it listens to. No menu is built yet, as there is no UI manager.
static void dravik_launcher_init(DravikLauncher* launcher) {
  launcher->action_group = gtk_action_group_new("DravikLauncher");
  // GTK translates the labels and tooltips while the entries are added, so the domain must be set
  // before that.
  gtk_action_group_set_translation_domain(launcher->action_group, GETTEXT_PACKAGE);
  gtk_action_group_add_actions(launcher->action_group, action_entries, G_N_ELEMENTS(action_entries), launcher);
  // The lookups return borrowed pointers, so these fields are not unreferenced in finalize.
  launcher->action_open = gtk_action_group_get_action(launcher->action_group, "open");
  launcher->action_open_with_other = gtk_action_group_get_action(launcher->action_group, "open-with-other");
  launcher->action_open_in_new_window = gtk_action_group_get_action(launcher->action_group, "open-in-new-window");
  launcher->action_open_in_same_window = gtk_action_group_get_action(launcher->action_group, "open-in-same-window");
  launcher->action_open_with_other_in_menu =
      gtk_action_group_get_action(launcher->action_group, "open-with-other-in-menu");

  launcher->icon_factory = gtk_icon_factory_new();
  // GTK finds stock icons through the default factories; without this the generated stock ids
  // would show no image.
  gtk_icon_factory_add_default(launcher->icon_factory);

  launcher->sendto_model = dravik_sendto_model_get_default();
  launcher->volume_manager = dravik_vfs_volume_manager_get_default();
  // Swapped, so update() gets the launcher as its first argument. A volume that comes or goes
  // changes the "send to" targets though the selection stays the same.
  g_signal_connect_swapped(launcher->volume_manager, "volumes-added", G_CALLBACK(update), launcher);
  g_signal_connect_swapped(launcher->volume_manager, "volumes-removed", G_CALLBACK(update), launcher);
  // A default chosen in the Open With dialog, or by another program, while
  // the selection stays: the entries are built anew, so "Open" starts the
  // new default and not the one it replaced.
  launcher->mime_database = dravik_vfs_mime_database_get_default();
  g_signal_connect_swapped(launcher->mime_database, "applications-changed", G_CALLBACK(update), launcher);
}

// Lets go of the widget when it is destroyed, so that the launcher's reference does not keep a
// dead widget as dialog parent.
static void on_widget_destroy(GtkWidget*, DravikLauncher* launcher) { dravik_launcher_set_widget(launcher, nullptr); }

// Gives back the references to outside objects. Each step leaves its field NULL, so a second run
// of dispose finds nothing to do.
static void dravik_launcher_dispose(GObject* object) {
  auto* launcher = DRAVIK_LAUNCHER(object);
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(launcher), nullptr);
  dravik_component_set_ui_manager(DRAVIK_COMPONENT(launcher), nullptr);
  dravik_launcher_set_widget(launcher, nullptr);
  // The list is freed directly and not through the setter, so no menu is rebuilt and no listener
  // is told.
  dravik_file_list_free(launcher->selected_files);
  launcher->selected_files = nullptr;
  G_OBJECT_CLASS(dravik_launcher_parent_class)->dispose(object);
}

static void dravik_launcher_finalize(GObject* object) {
  auto* launcher = DRAVIK_LAUNCHER(object);
  if (launcher->screen != nullptr) g_object_unref(launcher->screen);
  // The idle source holds a bare pointer to the launcher, so a pending one must not outlive it.
  if (launcher->sendto_idle_id != 0) g_source_remove(launcher->sendto_idle_id);
  // The default factories are a list of the whole process, from which this one has to be taken out
  // before the launcher drops it.
  gtk_icon_factory_remove_default(launcher->icon_factory);
  g_object_unref(launcher->icon_factory);
  g_object_unref(launcher->action_group);
  // The volume manager and the mime database can outlive the launcher, and their handlers hold a
  // bare pointer to it, so they are disconnected before the references are dropped.
  g_signal_handlers_disconnect_matched(launcher->volume_manager, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                       launcher);
  g_object_unref(launcher->volume_manager);
  g_signal_handlers_disconnect_matched(launcher->mime_database, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                       launcher);
  g_object_unref(launcher->mime_database);
  g_object_unref(launcher->sendto_model);
  G_OBJECT_CLASS(dravik_launcher_parent_class)->finalize(object);
}

static void dravik_launcher_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* launcher = DRAVIK_LAUNCHER(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY: g_value_set_object(value, launcher->current_directory); break;
    case PROP_SELECTED_FILES: g_value_set_boxed(value, launcher->selected_files); break;
    case PROP_UI_MANAGER: g_value_set_object(value, launcher->ui_manager); break;
    case PROP_WIDGET: g_value_set_object(value, launcher->widget); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_launcher_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* launcher = DRAVIK_LAUNCHER(object);
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      // The setters are called through the interfaces, so a property change takes the same path as
      // a direct call, including the rebuild of the menus where there is one.
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(launcher), DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_SELECTED_FILES:
      dravik_component_set_selected_files(DRAVIK_COMPONENT(launcher), static_cast<GList*>(g_value_get_boxed(value)));
      break;
    case PROP_UI_MANAGER:
      dravik_component_set_ui_manager(DRAVIK_COMPONENT(launcher), GTK_UI_MANAGER(g_value_get_object(value)));
      break;
    case PROP_WIDGET: dravik_launcher_set_widget(launcher, GTK_WIDGET(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_launcher_class_init(DravikLauncherClass* klass) {
  handler_quark = g_quark_from_static_string("dravik-launcher-handler");
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_launcher_dispose;
  gobject_class->finalize = dravik_launcher_finalize;
  gobject_class->get_property = dravik_launcher_get_property;
  gobject_class->set_property = dravik_launcher_set_property;
  // These three properties are declared by the navigator and component interfaces; overriding them
  // binds them to the ids of this class. "widget" is the launcher's own.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
  g_object_class_install_property(gobject_class, PROP_WIDGET,
                                  g_param_spec_object("widget", "widget", "widget", GTK_TYPE_WIDGET,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

// A screen given here is referenced and takes precedence over that of the widget; with NULL the
// widget's screen is used.
DravikLauncher* dravik_launcher_new(gboolean new_window_only, GdkScreen* screen) {
  kal_return_val_if_fail(screen == NULL || GDK_IS_SCREEN(screen), NULL);
  auto* launcher = DRAVIK_LAUNCHER(g_object_new(DRAVIK_TYPE_LAUNCHER, nullptr));
  // Filled in after construction, which is early enough: update() does nothing before a UI manager
  // is set.
  launcher->new_window_only = new_window_only;
  launcher->screen = screen != nullptr ? GDK_SCREEN(g_object_ref(screen)) : nullptr;
  return launcher;
}

void dravik_launcher_set_widget(DravikLauncher* launcher, GtkWidget* widget) {
  kal_return_if_fail(DRAVIK_IS_LAUNCHER(launcher));
  kal_return_if_fail(widget == NULL || GTK_IS_WIDGET(widget));
  if (launcher->widget == widget) return;
  if (launcher->widget != nullptr) {
    // Without this, destroying the old widget later would clear the new one from the launcher.
    g_signal_handlers_disconnect_by_func(launcher->widget, gpointer(on_widget_destroy), launcher);
    g_object_unref(launcher->widget);
  }
  launcher->widget = widget;
  if (widget != nullptr) {
    g_object_ref(widget);
    g_signal_connect(widget, "destroy", G_CALLBACK(on_widget_destroy), launcher);
  }
  g_object_notify(G_OBJECT(launcher), "widget");
}

// Opens one folder without touching the selection. With same_window set it can still end in a new
// window, under the conditions of open_in_same_window.
void dravik_launcher_open_folder(DravikLauncher* launcher, DravikFile* folder, gboolean same_window) {
  kal_return_if_fail(DRAVIK_IS_LAUNCHER(launcher));
  kal_return_if_fail(DRAVIK_IS_FILE(folder));
  // A list of one link on the stack, which works because the functions called just read it and do
  // not free it. With one entry no question is asked.
  GList list = {folder, nullptr, nullptr};
  if (same_window)
    open_in_same_window(launcher, &list);
  else
    open_in_new_windows(launcher, &list);
}

// The group stays owned by the launcher; the caller gets no reference.
GtkActionGroup* _dravik_launcher_get_action_group(DravikLauncher* launcher) { return launcher->action_group; }

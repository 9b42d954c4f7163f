/*
 * Turns the custom actions that match a selection or a folder into GtkActions, and offers one more
 * action that opens the chooser dialog. Building a menu hangs a row reference and a shared context
 * on each action as qdata; activation reads them back, asks the model for an argument vector and
 * spawns it. The provider remembers one child watch, for the last command started, and when that
 * command ends its folder is reported to the file monitor as changed. Types are registered with
 * the plugin first, and the qdata keys exist once the class is initialised.
 */
#include "extensions/uca/dravik-uca-provider.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions/uca/dravik-uca-chooser.h"
#include "extensions/uca/dravik-uca-context.h"
#include "extensions/uca/dravik-uca-model.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path.h"

struct _DravikUcaProvider {
  GObject parent_instance;
  DravikUcaModel* model;
  // Counter behind the action names. It grows across menus, so two actions of one provider do not
  // share a name.
  gint last_action_id;
  // Folder to report when the watched command ends, or NULL if there is none. Owned here and freed
  // by child_watch_destroy.
  gchar* child_watch_path;
  // Main loop source id of the current watch; negative means no watch.
  gint child_watch_id;
};

struct _DravikUcaProviderClass {
  GObjectClass parent_class;
};

namespace {

GType uca_provider_type = 0;
GObjectClass* uca_provider_parent_class = nullptr;

GQuark row_quark;
GQuark context_quark;
GQuark folder_quark;

void close_pid(GPid pid, gint, gpointer) {
  g_spawn_close_pid(pid);
}

// Only the last command started reports its folder: an earlier one still
// running keeps a watch that merely releases its process.
void stop_watch(DravikUcaProvider* provider) {
  // Swapping the callback makes GLib run the old destroy notify, child_watch_destroy, at once. So
  // the path is freed and the id is back at -1 on return, while the source itself lives on to reap
  // the process through close_pid.
  if (provider->child_watch_id < 0) return;
  GSource* source = g_main_context_find_source_by_id(nullptr, guint(provider->child_watch_id));
  if (source != nullptr) g_source_set_callback(source, G_SOURCE_FUNC(close_pid), nullptr, nullptr);
}

// Runs when the watched command exits, whatever its status. The path is still set here because
// GLib calls child_watch_destroy only after this callback has returned.
void child_watch(GPid pid, gint, gpointer user_data) {
  auto* provider = DRAVIK_UCA_PROVIDER(user_data);
  if (provider->child_watch_path != nullptr) {
    DravikVfsPath* path = dravik_vfs_path_new(provider->child_watch_path, nullptr);
    if (path != nullptr) {
      DravikVfsMonitor* monitor = dravik_vfs_monitor_get_default();
      dravik_vfs_monitor_feed(monitor, DRAVIK_VFS_MONITOR_EVENT_CHANGED, path);
      g_object_unref(monitor);
      dravik_vfs_path_unref(path);
    }
  }
  g_spawn_close_pid(pid);
}

void child_watch_destroy(gpointer user_data) {
  auto* provider = DRAVIK_UCA_PROVIDER(user_data);
  g_clear_pointer(&provider->child_watch_path, g_free);
  provider->child_watch_id = -1;
}

// Walks the matches from last to first and prepends, so the list comes out in model order although
// the numbers run backwards: with rows A, B and C on a fresh provider, C becomes action-1 and A
// action-3. No match gives NULL.
GList* get_file_actions(DravikxMenuProvider* menu_provider, GtkWidget* window, GList* files) {
  auto* provider = DRAVIK_UCA_PROVIDER(menu_provider);
  GList* paths = dravik_uca_model_match(provider->model, files);
  GList* actions = nullptr;
  DravikUcaContext* context = nullptr;
  for (GList* l = g_list_last(paths); l != nullptr; l = l->prev) {
    auto* path = static_cast<GtkTreePath*>(l->data);
    GtkTreeIter iter;
    if (!gtk_tree_model_get_iter(GTK_TREE_MODEL(provider->model), &iter, path)) continue;
    gchar* name = nullptr;
    gchar* description = nullptr;
    gchar* stock_id = nullptr;
    gtk_tree_model_get(GTK_TREE_MODEL(provider->model), &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &name,
                       DRAVIK_UCA_MODEL_COLUMN_DESCRIPTION, &description, DRAVIK_UCA_MODEL_COLUMN_STOCK_ID,
                       &stock_id, -1);
    kal::GChars action_name(g_strdup_printf("DravikUca::action-%d", ++provider->last_action_id));
    GtkAction* action = gtk_action_new(action_name.get(), name, description, stock_id);
    g_free(name);
    g_free(description);
    g_free(stock_id);
    // A row reference follows its row when others are inserted, moved or removed, where a plain
    // path would come to point at a different row.
    g_object_set_qdata_full(G_OBJECT(action), row_quark,
                            gtk_tree_row_reference_new(GTK_TREE_MODEL(provider->model), path),
                            reinterpret_cast<GDestroyNotify>(gtk_tree_row_reference_free));
    // One context serves the whole menu, made only when a first action needs it. Each action owns
    // one reference: three actions mean one from the constructor and two from ref.
    context = context == nullptr ? dravik_uca_context_new(window, files) : dravik_uca_context_ref(context);
    g_object_set_qdata_full(G_OBJECT(action), context_quark, context,
                            reinterpret_cast<GDestroyNotify>(dravik_uca_context_unref));
    // Swapped, so the handler gets the provider first and the action second. The reference taken
    // here keeps the provider alive as long as the handler is connected.
    g_signal_connect_data(action, "activate", G_CALLBACK(dravik_uca_provider_activated), g_object_ref(provider),
                          [](gpointer data, GClosure*) { g_object_unref(data); },
                          GConnectFlags(G_CONNECT_SWAPPED));
    actions = g_list_prepend(actions, action);
  }
  g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return actions;
}

// Treats the folder as a selection of one, then marks the resulting actions so that activation
// runs the command inside the folder instead of in its parent.
GList* get_folder_actions(DravikxMenuProvider* menu_provider, GtkWidget* window, DravikxFileInfo* folder) {
  GList* files = g_list_append(nullptr, folder);
  GList* actions = dravikx_menu_provider_get_file_actions(menu_provider, window, files);
  for (GList* l = actions; l != nullptr; l = l->next)
    g_object_set_qdata(G_OBJECT(l->data), folder_quark, GINT_TO_POINTER(TRUE));
  // Frees the list link only; the folder still belongs to the caller.
  g_list_free(files);
  return actions;
}

void manage_actions(GtkAction*, GtkWidget* window) {
  GtkWidget* chooser = GTK_WIDGET(g_object_new(DRAVIK_TYPE_UCA_CHOOSER, nullptr));
  if (window != nullptr) gtk_window_set_transient_for(GTK_WINDOW(chooser), GTK_WINDOW(window));
  gtk_widget_show(chooser);
}

GList* get_actions(DravikxPreferencesProvider*, GtkWidget* window) {
  GtkAction* action = gtk_action_new("DravikUca::manage-actions", _("Configure c_ustom actions..."),
                                     _("Setup custom actions that will appear in the file manager's context menus"),
                                     nullptr);
  // The closure goes with the window: an action kept longer opens nothing
  // for a window that is gone.
  GClosure* closure = g_cclosure_new(G_CALLBACK(manage_actions), window, nullptr);
  if (window != nullptr) g_object_watch_closure(G_OBJECT(window), closure);
  g_signal_connect_closure(action, "activate", closure, TRUE);
  return g_list_append(nullptr, action);
}

// Blocks in a nested main loop until the dialog is closed. Needs a set error, since its message is
// read without a check.
void show_failure(GtkAction* action, GtkWidget* window, const GError* error) {
  gchar* label = nullptr;
  g_object_get(action, "label", &label, nullptr);
  GtkWidget* dialog =
      gtk_message_dialog_new(window != nullptr ? GTK_WINDOW(window) : nullptr,
                             GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_ERROR,
                             GTK_BUTTONS_CLOSE, _("Failed to launch action \"%s\"."), label != nullptr ? label : "");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s.", error->message);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  g_free(label);
}

void provider_init(GTypeInstance* instance, gpointer) {
  auto* provider = reinterpret_cast<DravikUcaProvider*>(instance);
  provider->model = dravik_uca_model_get_default();
  // Instance memory starts zeroed, and 0 would pass the checks for a running watch.
  provider->child_watch_id = -1;
}

void provider_finalize(GObject* object) {
  auto* provider = DRAVIK_UCA_PROVIDER(object);
  // The watch holds the provider as a bare pointer without a reference, so it must be detached
  // before the instance goes; a command still running is then reaped without touching the
  // provider.
  stop_watch(provider);
  if (provider->child_watch_id >= 0) g_source_remove(guint(provider->child_watch_id));
  g_object_unref(provider->model);
  uca_provider_parent_class->finalize(object);
}

void provider_class_init(gpointer klass, gpointer) {
  uca_provider_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = provider_finalize;
  row_quark = g_quark_from_static_string("dravik-uca-row");
  context_quark = g_quark_from_static_string("dravik-uca-context");
  folder_quark = g_quark_from_static_string("dravik-uca-folder");
}

}  // namespace

GType dravik_uca_provider_get_type(void) {
  return uca_provider_type;
}

// The type id has to be stored before the interfaces are added, as both calls take it.
void dravik_uca_provider_register_type(DravikxProviderPlugin* plugin) {
  GTypeInfo info = {};
  info.class_size = sizeof(DravikUcaProviderClass);
  info.class_init = provider_class_init;
  info.instance_size = sizeof(DravikUcaProvider);
  info.instance_init = provider_init;
  uca_provider_type =
      dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "DravikUcaProvider", &info, GTypeFlags(0));
  GInterfaceInfo menu = {[](gpointer g_iface, gpointer) {
                           auto* iface = static_cast<DravikxMenuProviderIface*>(g_iface);
                           iface->get_file_actions = get_file_actions;
                           iface->get_folder_actions = get_folder_actions;
                         },
                         nullptr, nullptr};
  dravikx_provider_plugin_add_interface(plugin, uca_provider_type, DRAVIKX_TYPE_MENU_PROVIDER, &menu);
  GInterfaceInfo preferences = {[](gpointer g_iface, gpointer) {
                                  static_cast<DravikxPreferencesProviderIface*>(g_iface)->get_actions = get_actions;
                                },
                                nullptr, nullptr};
  dravikx_provider_plugin_add_interface(plugin, uca_provider_type, DRAVIKX_TYPE_PREFERENCES_PROVIDER, &preferences);
}

void dravik_uca_provider_activated(DravikUcaProvider* provider, GtkAction* action) {
  kal_return_if_fail(DRAVIK_IS_UCA_PROVIDER (provider));
  kal_return_if_fail(GTK_IS_ACTION (action));

  auto* row = static_cast<GtkTreeRowReference*>(g_object_get_qdata(G_OBJECT(action), row_quark));
  auto* context = static_cast<DravikUcaContext*>(g_object_get_qdata(G_OBJECT(action), context_quark));
  // The row may have been removed since the menu was built; the action then does nothing.
  if (row == nullptr || context == nullptr || !gtk_tree_row_reference_valid(row)) return;
  GtkTreePath* path = gtk_tree_row_reference_get_path(row);
  GtkTreeIter iter;
  gboolean found = gtk_tree_model_get_iter(GTK_TREE_MODEL(provider->model), &iter, path);
  gtk_tree_path_free(path);
  if (!found) return;

  GList* files = dravik_uca_context_get_files(context);
  GtkWidget* window = dravik_uca_context_get_window(context);
  kal::Error error;
  kal::GStrv argv;
  if (!dravik_uca_model_parse_argv(provider->model, &iter, files, nullptr, kal::out(argv), error.out())) {
    show_failure(action, window, error.get());
    return;
  }

  // The first file alone decides the working directory. For /srv/a/x it is /srv/a, but /srv/a/x
  // itself when the action came from get_folder_actions. Without files, or with a URI that has no
  // local path, it stays unset: the command inherits the current directory and no change is
  // reported.
  kal::GChars folder;
  if (files != nullptr) {
    kal::GChars uri(dravikx_file_info_get_uri(DRAVIKX_FILE_INFO(files->data)));
    kal::GChars local(g_filename_from_uri(uri.get(), nullptr, nullptr));
    if (local) {
      if (g_object_get_qdata(G_OBJECT(action), folder_quark) != nullptr)
        folder = std::move(local);
      else
        folder.reset(g_path_get_dirname(local.get()));
    }
  }

  GPid pid = 0;
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would reap the process itself, and the child watch
  // below could not work.
  if (!g_spawn_async(folder.get(), argv.get(), nullptr, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH),
                     nullptr, nullptr, &pid, error.out())) {
    show_failure(action, window, error.get());
    return;
  }
  // Must precede both assignments below, because detaching the old watch clears the path and
  // resets the id. It also comes after the spawn has succeeded, so a failed launch leaves the
  // earlier command's watch in place.
  stop_watch(provider);
  provider->child_watch_id = gint(g_child_watch_add_full(G_PRIORITY_LOW, pid, child_watch, provider,
                                                         child_watch_destroy));
  provider->child_watch_path = folder.release();
}

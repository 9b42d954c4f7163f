// Probe commands of the custom actions: the rows of an actions file, the
// actions a context menu would get, the command line an action runs, and
// the "Custom Actions" dialog on the display.
#include <glib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>

#include "app/core/dravik-file.h"
#include "app/core/dravik-util.h"
#include "config/kal-holders.h"
#include "config/velk-resource.h"
#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions/uca/dravik-uca-model-private.h"
#include "extensions/uca/dravik-uca-model.h"
#include "extensions/uca/dravik-uca-provider.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

// Registers the extension's types, as the program does before any menu.
DravikxProviderFactory* start_extensions() {
  DravikxProviderFactory* factory = dravikx_provider_factory_get_default();
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_MENU_PROVIDER);
  // The call is made for its effect on the extensions and not for its result, so the list and its
  // references are dropped at once.
  g_list_free_full(providers, g_object_unref);
  return factory;
}

// Counterpart of start_extensions. Callers first let go of the files, models and providers they
// hold, so nothing of the extension's is still in use here.
void stop_extensions(DravikxProviderFactory* factory) {
  g_object_unref(factory);
  dravikx_provider_factory_release_default();
}

// DravikFiles for the command-line paths (names relative to the current
// folder, absolute names or URIs); NULL after saying why on stderr.
bool files_for(int argc, char** argv, GList** files) {
  *files = nullptr;
  // With argc 0 the loop does not run and the result is true with a null list, which is how
  // custom-action-argv handles a template without paths.
  for (int i = 0; i < argc; ++i) {
    // Names that need no change are copied all the same, so that the holder can free the string in
    // either case. With /tmp as the current folder, "a.txt" becomes "/tmp/a.txt".
    kal::GChars absolute(dravik_util_has_uri_scheme(argv[i]) || g_path_is_absolute(argv[i])
                             ? g_strdup(argv[i])
                             : g_canonicalize_filename(argv[i], nullptr));
    kal::Error error;
    DravikFile* file = dravik_file_get_for_uri(absolute.get(), error.out());
    if (file == nullptr) {
      std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i], error.message());
      // Files collected before the bad one are released here and the caller's pointer is cleared,
      // so on false the caller has nothing to free. On true the caller owns the list.
      dravikx_file_info_list_free(*files);
      *files = nullptr;
      return false;
    }
    *files = g_list_append(*files, file);
  }
  return true;
}

// Passing null for %s is undefined in C, and columns and labels can be unset.
const char* or_empty(const gchar* text) {
  return text != nullptr ? text : "";
}

int cmd_custom_actions(int argc, char** argv) {
  if (argc > 2) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  DravikxProviderFactory* factory = start_extensions();
  kal::GChars filename(argc == 2 ? g_strdup(argv[1]) : velk_resource_lookup(VELK_RESOURCE_CONFIG, "Dravik/uca.xml"));
  auto model = kal::adopt(_dravik_uca_model_new());
  int status = 0;
  kal::Error error;
  // Finding no file is not an error: the model stays empty, nothing is printed and the status is
  // 0. A failed load does not return early either, so any rows the model holds are still printed,
  // with status 1.
  if (filename && !_dravik_uca_model_load_from_file(model.get(), filename.get(), error.out())) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", filename.get(), error.message());
    status = 1;
  }
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(tree, &iter); more; more = gtk_tree_model_iter_next(tree, &iter)) {
    gchar *name, *description, *icon, *command, *patterns;
    guint types = 0;
    // String columns come back as copies, or null where unset, so all five are freed for each row.
    // The -1 ends the list of columns.
    gtk_tree_model_get(tree, &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &name, DRAVIK_UCA_MODEL_COLUMN_DESCRIPTION,
                       &description, DRAVIK_UCA_MODEL_COLUMN_ICON, &icon, DRAVIK_UCA_MODEL_COLUMN_COMMAND, &command,
                       DRAVIK_UCA_MODEL_COLUMN_PATTERNS, &patterns, DRAVIK_UCA_MODEL_COLUMN_TYPES, &types, -1);
    std::printf("%s\t%s\t%s\t%s\t%s\t%u\n", or_empty(name), or_empty(description), or_empty(icon), or_empty(command),
                or_empty(patterns), types);
    g_free(name);
    g_free(description);
    g_free(icon);
    g_free(command);
    g_free(patterns);
  }
  std::fflush(stdout);
  // Dropped by hand because the holder's destructor would run only after stop_extensions, and the
  // model's last reference should go while the extension is still held.
  model.reset();
  stop_extensions(factory);
  return status;
}

int cmd_custom_actions_for(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  DravikxProviderFactory* factory = start_extensions();
  GList* files = nullptr;
  // Counts as failed until every path has been resolved; an empty set of actions is then still a
  // success.
  int status = 1;
  if (files_for(argc - 1, argv + 1, &files)) {
    status = 0;
    GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_MENU_PROVIDER);
    for (GList* p = providers; p != nullptr; p = p->next) {
      // Other extensions can offer menu providers too, and those are passed over here. Their
      // references are still released with the list below.
      if (!DRAVIK_IS_UCA_PROVIDER(p->data)) continue;
      // Straight through the slot: the public call wants a window, and the
      // probe has no display.
      GList* actions = DRAVIKX_MENU_PROVIDER_GET_IFACE(p->data)->get_file_actions(DRAVIKX_MENU_PROVIDER(p->data),
                                                                                  nullptr, files);
      for (GList* a = actions; a != nullptr; a = a->next) {
        // g_object_get hands out a copy of the label, which is why it is freed on each turn.
        gchar* label = nullptr;
        g_object_get(a->data, "label", &label, nullptr);
        std::printf("%s\t%s\n", gtk_action_get_name(GTK_ACTION(a->data)), or_empty(label));
        g_free(label);
      }
      g_list_free_full(actions, g_object_unref);
    }
    g_list_free_full(providers, g_object_unref);
    dravikx_file_info_list_free(files);
  }
  std::fflush(stdout);
  stop_extensions(factory);
  return status;
}

int cmd_custom_action_argv(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  DravikxProviderFactory* factory = start_extensions();
  GList* files = nullptr;
  int status = 1;
  // argv[1] is the template and paths start at argv[2], so a template alone gives a count of 0.
  if (files_for(argc - 2, argv + 2, &files)) {
    // Lives in this block only, so the model and the parsed words are gone before stop_extensions
    // runs.
    auto model = kal::adopt(_dravik_uca_model_new());
    GtkTreeIter iter;
    // The parser reads its command from a row of a model, so the template is put into a temporary
    // row whose other texts are unset.
    dravik_uca_model_append(model.get(), &iter);
    dravik_uca_model_update(model.get(), &iter, "probe", nullptr, nullptr, argv[1], nullptr,
                            DravikUcaTypes(0));
    kal::Error error;
    kal::GStrv words;
    if (dravik_uca_model_parse_argv(model.get(), &iter, files, nullptr, kal::out(words), error.out())) {
      // The array ends with a null pointer. With one word to a line, an argument that contains a
      // space can be told from two arguments.
      for (gchar** w = words.get(); *w != nullptr; ++w) std::printf("%s\n", *w);
      status = 0;
    } else {
      std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    }
    dravikx_file_info_list_free(files);
  }
  std::fflush(stdout);
  stop_extensions(factory);
  return status;
}

// The message dialogs that show on the way, as the user sees them:
// "dialog<TAB>PRIMARY<TAB>SECONDARY".
gboolean on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  // An emission hook gets the emitting object as the first value.
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  // TRUE keeps the hook installed. FALSE would remove it at the first widget that is not a message
  // dialog, and later dialogs would go unreported.
  if (object == nullptr || !GTK_IS_MESSAGE_DIALOG(object)) return TRUE;
  gchar* text = nullptr;
  gchar* secondary = nullptr;
  g_object_get(object, "text", &text, "secondary-text", &secondary, nullptr);
  std::printf("dialog\t%s\t%s\n", kal::probe::escape_field(text).c_str(), kal::probe::escape_field(secondary).c_str());
  // The main loop may run for a long time after this, and a reader on a pipe would otherwise see
  // the line only when the buffer fills or the program ends.
  std::fflush(stdout);
  g_free(text);
  g_free(secondary);
  return TRUE;
}

// Opens the dialog as the window's menu does, through the preferences
// provider's action, and runs until it is closed.
int cmd_custom_actions_dialog(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  if (!gtk_init_check(nullptr, nullptr)) {
    std::fprintf(stderr, "kalmora-probe: cannot open the display\n");
    return 1;
  }
  kal::probe::VfsLayer layer;
  DravikxProviderFactory* factory = start_extensions();
  // A signal can be looked up only once its class has been initialized. No widget exists yet, so
  // referencing the class here is what registers "map".
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // The hook sees the signal for every widget in the process, including dialogs this code has no
  // pointer to. It is installed before the action runs so that none is missed.
  gulong hook = g_signal_add_emission_hook(map_signal, 0, on_map, nullptr, nullptr);

  // The window the menu would be in; never shown, so the dialog stands
  // alone on the screen.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  int status = 1;
  GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_PREFERENCES_PROVIDER);
  // Status doubles as the stop flag of both loops: once the action has been activated it is 0 and
  // no further provider or action is tried, so at most one dialog is opened.
  for (GList* p = providers; p != nullptr && status != 0; p = p->next) {
    if (!DRAVIK_IS_UCA_PROVIDER(p->data)) continue;
    GList* actions = dravikx_preferences_provider_get_actions(DRAVIKX_PREFERENCES_PROVIDER(p->data), window);
    for (GList* a = actions; a != nullptr && status != 0; a = a->next) {
      if (g_strcmp0(gtk_action_get_name(GTK_ACTION(a->data)), "DravikUca::manage-actions") != 0) continue;
      gtk_action_activate(GTK_ACTION(a->data));
      status = 0;
    }
    // Reached after a match too, since the inner loop ends through its condition and not by
    // leaving the function.
    g_list_free_full(actions, g_object_unref);
  }
  g_list_free_full(providers, g_object_unref);

  if (status == 0) {
    // The chooser is the one toplevel the action made.
    GList* toplevels = gtk_window_list_toplevels();
    // Stays null if activating the action made no such window; the status then goes back to 1 and
    // the main loop is not entered.
    GtkWidget* chooser = nullptr;
    for (GList* l = toplevels; l != nullptr; l = l->next)
      if (g_strcmp0(G_OBJECT_TYPE_NAME(l->data), "DravikUcaChooser") == 0) chooser = GTK_WIDGET(l->data);
    // The list does not own the windows in it, so only the cells are freed.
    g_list_free(toplevels);
    if (chooser != nullptr) {
      // Closing the chooser is what ends gtk_main, so the handler must be connected before the
      // loop starts.
      g_signal_connect(chooser, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
      gtk_main();
    } else {
      status = 1;
    }
  }
  if (status != 0) std::fprintf(stderr, "kalmora-probe: no custom actions dialog\n");
  // The hook goes first, then the window the provider was given, and the extensions last.
  g_signal_remove_emission_hook(map_signal, hook);
  gtk_widget_destroy(window);
  stop_extensions(factory);
  return status;
}

}  // namespace

// An empty usage string means that the command takes no arguments, which its argc != 1 test
// enforces.
KAL_PROBE_COMMAND("custom-actions-dialog", "", cmd_custom_actions_dialog);
KAL_PROBE_COMMAND("custom-actions", "[FILE]", cmd_custom_actions);
KAL_PROBE_COMMAND("custom-actions-for", "PATH...", cmd_custom_actions_for);
KAL_PROBE_COMMAND("custom-action-argv", "TEMPLATE PATH...", cmd_custom_action_argv);

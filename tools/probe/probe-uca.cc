// Probe commands of the custom actions: the rows of an actions file, the
// actions a context menu would get, and the command line an action runs.
#include <glib.h>

#include <cstdio>
#include <string>

#include "app/core/dravik-file.h"
#include "app/core/dravik-util.h"
#include "config/kal-holders.h"
#include "config/velk-resource.h"
#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-menu-provider.h"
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
  g_list_free_full(providers, g_object_unref);
  return factory;
}

void stop_extensions(DravikxProviderFactory* factory) {
  g_object_unref(factory);
  dravikx_provider_factory_release_default();
}

// DravikFiles for the command-line paths (names relative to the current
// folder, absolute names or URIs); NULL after saying why on stderr.
bool files_for(int argc, char** argv, GList** files) {
  *files = nullptr;
  for (int i = 0; i < argc; ++i) {
    kal::GChars absolute(dravik_util_has_uri_scheme(argv[i]) || g_path_is_absolute(argv[i])
                             ? g_strdup(argv[i])
                             : g_canonicalize_filename(argv[i], nullptr));
    kal::Error error;
    DravikFile* file = dravik_file_get_for_uri(absolute.get(), error.out());
    if (file == nullptr) {
      std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i], error.message());
      dravikx_file_info_list_free(*files);
      *files = nullptr;
      return false;
    }
    *files = g_list_append(*files, file);
  }
  return true;
}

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
  if (filename && !_dravik_uca_model_load_from_file(model.get(), filename.get(), error.out())) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", filename.get(), error.message());
    status = 1;
  }
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(tree, &iter); more; more = gtk_tree_model_iter_next(tree, &iter)) {
    gchar *name, *description, *icon, *command, *patterns;
    guint types = 0;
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
  model.reset();
  stop_extensions(factory);
  return status;
}

int cmd_custom_actions_for(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  DravikxProviderFactory* factory = start_extensions();
  GList* files = nullptr;
  int status = 1;
  if (files_for(argc - 1, argv + 1, &files)) {
    status = 0;
    GList* providers = dravikx_provider_factory_list_providers(factory, DRAVIKX_TYPE_MENU_PROVIDER);
    for (GList* p = providers; p != nullptr; p = p->next) {
      if (!DRAVIK_IS_UCA_PROVIDER(p->data)) continue;
      // Straight through the slot: the public call wants a window, and the
      // probe has no display.
      GList* actions = DRAVIKX_MENU_PROVIDER_GET_IFACE(p->data)->get_file_actions(DRAVIKX_MENU_PROVIDER(p->data),
                                                                                  nullptr, files);
      for (GList* a = actions; a != nullptr; a = a->next) {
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
  if (files_for(argc - 2, argv + 2, &files)) {
    auto model = kal::adopt(_dravik_uca_model_new());
    GtkTreeIter iter;
    dravik_uca_model_append(model.get(), &iter);
    dravik_uca_model_update(model.get(), &iter, "probe", nullptr, nullptr, argv[1], nullptr,
                            DravikUcaTypes(0));
    kal::Error error;
    kal::GStrv words;
    if (dravik_uca_model_parse_argv(model.get(), &iter, files, nullptr, kal::out(words), error.out())) {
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

}  // namespace

KAL_PROBE_COMMAND("custom-actions", "[FILE]", cmd_custom_actions);
KAL_PROBE_COMMAND("custom-actions-for", "PATH...", cmd_custom_actions_for);
KAL_PROBE_COMMAND("custom-action-argv", "TEMPLATE PATH...", cmd_custom_action_argv);

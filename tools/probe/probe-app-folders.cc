// Probe commands of the application's folders: a folder object followed on
// the command line.
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>

#include <cstdio>

#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

void print_files(const char* signal, GList* files) {
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    std::printf("%s\t%s\n", signal, kal::probe::escape_field(dravik_vfs_path_get_name(file->info->path)).c_str());
  }
  std::fflush(stdout);
}

gboolean print_first_listing(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  print_files("files-added", static_cast<GList*>(g_value_get_pointer(&values[1])));
  return TRUE;
}

// One line per file of each "files-added" and "files-removed" (SIGNAL TAB
// NAME), "loading" after each reload, "destroy" when the folder goes; the
// first listing comes as "files-added" lines, then "ready" on standard
// error. Runs until the directory is deleted or the probe is interrupted.
int cmd_folder_watch(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  kal::Error error;
  auto file = kal::adopt(dravik_file_get_for_uri(argv[1], error.out()));
  if (!file) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[1], error.message());
    return 1;
  }
  if (!dravik_file_is_directory(file.get())) {
    std::fprintf(stderr, "kalmora-probe: %s is not a folder\n", argv[1]);
    return 1;
  }

  // The first listing happens inside the look-up, before a handler could
  // be connected to the new folder. (Signals exist once the class does.)
  g_type_class_unref(g_type_class_ref(DRAVIK_TYPE_FOLDER));
  guint added_id = g_signal_lookup("files-added", DRAVIK_TYPE_FOLDER);
  gulong hook = g_signal_add_emission_hook(added_id, 0, print_first_listing, nullptr, nullptr);
  auto folder = kal::adopt(dravik_folder_get_for_file(file.get()));
  g_signal_remove_emission_hook(added_id, hook);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  // Disconnected before the folder goes: its last release runs "destroy"
  // once more.
  kal::Connection connections[4];
  connections[0] = kal::Connection(folder.get(), g_signal_connect(folder.get(), "files-added",
                   G_CALLBACK(+[](DravikFolder*, GList* files, gpointer) { print_files("files-added", files); }),
                   nullptr));
  connections[1] = kal::Connection(folder.get(), g_signal_connect(folder.get(), "files-removed",
                   G_CALLBACK(+[](DravikFolder*, GList* files, gpointer) { print_files("files-removed", files); }),
                   nullptr));
  connections[2] = kal::Connection(folder.get(), g_signal_connect(folder.get(), "notify::loading", G_CALLBACK(+[](DravikFolder*, GParamSpec*, gpointer) {
                     std::printf("loading\n");
                     std::fflush(stdout);
                   }),
                   nullptr));
  connections[3] = kal::Connection(folder.get(), g_signal_connect(folder.get(), "destroy", G_CALLBACK(+[](DravikFolder*, GMainLoop* main_loop) {
                     std::printf("destroy\n");
                     std::fflush(stdout);
                     g_main_loop_quit(main_loop);
                   }),
                   loop));
  // An interrupt ends the watch cleanly, so every object is released.
  auto quit = [](gpointer main_loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(main_loop));
    return TRUE;
  };
  kal::Source on_int(g_unix_signal_add(SIGINT, quit, loop));
  kal::Source on_term(g_unix_signal_add(SIGTERM, quit, loop));

  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  g_main_loop_run(loop);
  for (auto& connection : connections) connection.disconnect();
  g_main_loop_unref(loop);
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("folder-watch", "DIR", cmd_folder_watch);

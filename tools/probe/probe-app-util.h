// Helpers the probe commands that run the application's parts on the
// display share: printing records, reading file arguments, watching what
// maps and letting the main loop settle.
#pragma once

#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/core/dravik-file.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace kal::probe {

// Opens the display the toolkit is given; FALSE after a message.
inline bool open_display() {
  if (gtk_init_check(nullptr, nullptr)) return true;
  std::fprintf(stderr, "kalmora-probe: cannot open the display\n");
  return false;
}

// One record on standard output, flushed at once: a test reads records
// while the command still runs.
inline void print_record(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// A file argument: a URI or an absolute path as given, a relative path
// against the working folder. NULL after a message.
inline kal::Ref<DravikFile> file_argument(const char* text) {
  kal::GChars absolute(std::strchr(text, ':') != nullptr || g_path_is_absolute(text)
                           ? g_strdup(text)
                           : g_build_filename(kal::GChars(g_get_current_dir()).get(), text, nullptr));
  kal::Error error;
  auto file = kal::adopt(dravik_file_get_for_uri(absolute.get(), error.out()));
  if (!file) std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
  return file;
}

// The path of an argument, read as file_argument reads it.
inline DravikVfsPath* path_for_argument(const char* argument, GError** error) {
  if (g_path_is_absolute(argument) || std::strstr(argument, ":") != nullptr)
    return dravik_vfs_path_new(argument, error);
  kal::GChars cwd(g_get_current_dir());
  kal::GChars absolute(g_build_filename(cwd.get(), argument, nullptr));
  return dravik_vfs_path_new(absolute.get(), error);
}

// A "new-files" record: the URIs an operation reports it made, for the
// handler of an operation's new-files notification.
inline void print_new_files(gpointer, GList* path_list) {
  std::printf("new-files");
  for (GList* l = path_list; l != nullptr; l = l->next) {
    kal::GChars uri(dravik_vfs_path_dup_uri(static_cast<DravikVfsPath*>(l->data)));
    std::printf("\t%s", escape_field(uri.get()).c_str());
  }
  std::printf("\n");
  std::fflush(stdout);
}

// Runs the main loop until nothing was dispatched for 300 ms; FALSE when
// that has not happened after LIMIT_MS (something keeps running).
inline bool run_until_quiet(int limit_ms) {
  gint64 start = g_get_monotonic_time();
  gint64 last_busy = start;
  for (;;) {
    gint64 now = g_get_monotonic_time();
    if (g_main_context_iteration(nullptr, FALSE))
      last_busy = now;
    else
      g_usleep(1000);
    if (now - last_busy > 300 * 1000) return true;
    if (now - start > gint64(limit_ms) * 1000) return false;
  }
}

// Calls HOOK with DATA on every widget that maps while it lives: the
// dialogs and menus a command brings up are found that way.
class MapHook {
 public:
  MapHook(GSignalEmissionHook hook, gpointer data) {
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    signal_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    id_ = g_signal_add_emission_hook(signal_, 0, hook, data, nullptr);
  }
  ~MapHook() { g_signal_remove_emission_hook(signal_, id_); }
  MapHook(const MapHook&) = delete;
  MapHook& operator=(const MapHook&) = delete;

 private:
  guint signal_ = 0;
  gulong id_ = 0;
};

}  // namespace kal::probe

// Shared by the image benchmarks: the image tools run at the priority the
// thumbnailer programs get, a scratch folder whose home has empty caches,
// and the entry through which the factories run this very executable as
// their image thumbnailer.
#pragma once

#include <glib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "vfs/dravik-vfs-internal-commands.h"

namespace kal::bench {

// The factories run thumbnailer programs at nice value 5; the other tool
// runs at the same priority, so a busy machine favours neither.
inline void lower_priority(gpointer) {
  errno = 0;
  (void)nice(5);
}

// Runs ARGS (looked up in PATH, output dropped); true when it exited with 0.
inline bool run(const std::vector<std::string>& args, bool niced = false) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv.data(), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
                    niced ? lower_priority : nullptr, nullptr, nullptr, nullptr, &status, nullptr))
    return false;
  return g_spawn_check_wait_status(status, nullptr);
}

inline std::string convert_program() {
  return g_file_test("/usr/bin/convert", G_FILE_TEST_IS_EXECUTABLE) ? "/usr/bin/convert" : "convert";
}

inline double seconds_since(gint64 start) { return double(g_get_monotonic_time() - start) / 1e6; }

// True when this run is one of the factory's thumbnailer runs, which it
// then did, leaving its exit code in STATUS.
inline bool internal_command(int argc, char** argv, int* status) {
  if (argc < 3 || strcmp(argv[1], "--internal-command") != 0) return false;
  *status = dravik_vfs_run_internal_command(argv[2], argc - 2, argv + 2);
  if (*status == 1000) *status = 1;
  return true;
}

// A new folder from the g_dir_make_tmp() template TEMPL with a new home
// inside, set as HOME and the XDG folders so that every cache starts
// empty; "" when it could not be made.
inline std::string scratch_with_fresh_home(const char* templ) {
  kal::GChars root(g_dir_make_tmp(templ, nullptr));
  if (!root) return std::string();
  const std::string dir = root.get();
  const std::string home = dir + "/home";
  g_mkdir_with_parents(home.c_str(), 0700);
  g_setenv("HOME", home.c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), TRUE);
  return dir;
}

}  // namespace kal::bench

// Probe commands of the file-system layer's foundations: paths, URI lists,
// the file monitor, users and groups, sizes and "~" expansion.
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tools/probe/probe.h"
#include "tools/probe/probe-util.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/users/dravik-vfs-user-manager.h"

namespace {

using Layer = kal::probe::VfsLayer;

// PATH TAB URI, or "error" TAB message.
int cmd_path(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  // The layer stays up until the function returns by any path, and locals declared later are
  // destroyed before it, so nothing that uses the layer outlives it.
  Layer layer;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    kal::Error error;
    DravikVfsPath* path = dravik_vfs_path_new(argv[i], error.out());
    if (path == nullptr) {
      std::printf("%s\terror\t%s\n", argv[i], error.message());
      status = 1;
      // A bad argument gets its own error record and the rest are still tried: one bad path among
      // three gives three lines and status 1.
      continue;
    }
    kal::GChars string(dravik_vfs_path_dup_string(path));
    kal::GChars uri(dravik_vfs_path_dup_uri(path));
    std::printf("%s\t%s\t%s\n", argv[i], string.get(), uri.get());
    dravik_vfs_path_unref(path);
  }
  return status;
}

// Parses the whole file as one URI list and prints STRING TAB URI for each path in list order. A
// file that cannot be read is reported on standard error, a list that cannot be parsed as an
// "error" record on standard output; both give status 1.
int cmd_uri_list(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  gchar* text = nullptr;
  kal::Error error;
  if (!g_file_get_contents(argv[1], &text, nullptr, error.out())) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  Layer layer;
  DravikVfsPathList* list = dravik_vfs_path_list_from_string(text, error.out());
  g_free(text);
  // A NULL GList is also the empty list, so NULL alone is no failure: a file without entries
  // prints nothing and returns 0. Only a set error tells the two apart.
  if (list == nullptr && error) {
    std::printf("error\t%s\n", error.message());
    return 1;
  }
  for (GList* l = list; l != nullptr; l = l->next) {
    auto* path = static_cast<DravikVfsPath*>(l->data);
    kal::GChars string(dravik_vfs_path_dup_string(path));
    kal::GChars uri(dravik_vfs_path_dup_uri(path));
    std::printf("%s\t%s\n", string.get(), uri.get());
  }
  dravik_vfs_path_list_free(list);
  return 0;
}

const char* event_nick(DravikVfsMonitorEvent event) {
  switch (event) {
    case DRAVIK_VFS_MONITOR_EVENT_CHANGED: return "changed";
    case DRAVIK_VFS_MONITOR_EVENT_CREATED: return "created";
    case DRAVIK_VFS_MONITOR_EVENT_DELETED: return "deleted";
  }
  // Reached only by a value outside the enumerators. The switch has no default, so a compiler can
  // warn when an enumerator is added without a name here.
  return "?";
}

// Runs inside the main loop of cmd_watch, once per event. The two paths are borrowed; only their
// duplicated strings are released here.
void watch_cb(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent event,
              DravikVfsPath* handle_path, DravikVfsPath* event_path, gpointer) {
  kal::GChars handle_string(dravik_vfs_path_dup_string(handle_path));
  kal::GChars event_string(dravik_vfs_path_dup_string(event_path));
  std::printf("%s\t%s\t%s\n", handle_string.get(), event_nick(event), event_string.get());
  // Standard output is block buffered when it is a pipe, and a killed process never gets to flush
  // at exit, so an unflushed event would reach the reader late or be lost.
  std::fflush(stdout);
}

// HANDLE-PATH TAB EVENT TAB EVENT-PATH per delivered event, until killed.
// "ready" on standard error once every watch is in place.
int cmd_watch(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  Layer layer;
  auto monitor = kal::adopt(dravik_vfs_monitor_get_default());
  for (int i = 1; i < argc; ++i) {
    kal::Error error;
    auto path = kal::adopt(dravik_vfs_path_new(argv[i], error.out()));
    if (!path) {
      std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
      return 1;
    }
    kal::GChars filename(dravik_vfs_path_dup_string(path.get()));
    struct stat st;
    // A path that stat cannot find counts as a file, so a name that does not exist yet goes
    // through the file watch.
    bool directory = stat(filename.get(), &st) == 0 && S_ISDIR(st.st_mode);
    DravikVfsMonitorHandle* handle =
        directory ? dravik_vfs_monitor_add_directory(monitor.get(), path.get(), watch_cb, nullptr)
                  : dravik_vfs_monitor_add_file(monitor.get(), path.get(), watch_cb, nullptr);
    // A refused watch is only reported: the other arguments are still watched and "ready" still
    // follows. An argument that is no valid path, by contrast, ends the command above.
    if (handle == nullptr) std::fprintf(stderr, "kalmora-probe: %s is never watched\n", argv[i]);
  }
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);  // until killed
  g_main_loop_unref(loop);
  return 0;
}

// Prints one record of six fields for both "user" and "users". Missing values print as empty
// strings, so the number of tabs stays the same and scripts can split by position.
void print_user(DravikVfsUser* user) {
  const gchar* real = dravik_vfs_user_get_real_name(user);
  DravikVfsGroup* primary = dravik_vfs_user_get_primary_group(user);
  std::string groups;
  for (GList* l = dravik_vfs_user_get_groups(user); l != nullptr; l = l->next) {
    // The comma goes before every name but the first: groups "a" and "b" give "a,b", no groups
    // give an empty field.
    if (!groups.empty()) groups += ",";
    groups += dravik_vfs_group_get_name(static_cast<DravikVfsGroup*>(l->data));
  }
  std::printf("%u\t%s\t%s\t%s\t%s\t%s\n", static_cast<unsigned>(dravik_vfs_user_get_id(user)),
              dravik_vfs_user_get_name(user), real ? real : "",
              primary ? dravik_vfs_group_get_name(primary) : "", groups.c_str(),
              dravik_vfs_user_is_me(user) ? "me" : "");
}

// UID TAB NAME TAB REAL-NAME TAB PRIMARY-GROUP TAB GROUPS TAB "me"|"".
int cmd_user(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  char* end = nullptr;
  // strtoul sets errno on overflow but never clears it, so an old value would look like a failure
  // of this call.
  errno = 0;
  unsigned long uid = std::strtoul(argv[1], &end, 10);
  // Each test catches another kind of bad input: a number too large sets errno, "abc" or an empty
  // argument leaves end at the start, and "12x" leaves it at the "x".
  if (errno != 0 || end == argv[1] || *end != '\0') return kal::probe::usage_error(argv[0]);
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  auto user = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), static_cast<uid_t>(uid)));
  print_user(user.get());
  return 0;
}

// One line per password entry, as "user" prints it.
int cmd_users(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  std::vector<uid_t> ids;
  // getpwent returns static storage that later lookups may overwrite, so only the ids are kept,
  // and the users are looked up after endpwent has closed the database. Two entries that share a
  // uid give two lines, both looked up by that uid.
  setpwent();
  for (struct passwd* entry = getpwent(); entry != nullptr; entry = getpwent())
    ids.push_back(entry->pw_uid);
  endpwent();
  for (uid_t id : ids) {
    auto user = kal::adopt(dravik_vfs_user_manager_get_user_by_id(manager.get(), id));
    print_user(user.get());
  }
  return 0;
}

// GID TAB NAME per group database entry.
int cmd_groups(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
  GList* groups = dravik_vfs_user_manager_get_all_groups(manager.get());
  for (GList* l = groups; l != nullptr; l = l->next) {
    auto* group = static_cast<DravikVfsGroup*>(l->data);
    std::printf("%u\t%s\n", static_cast<unsigned>(dravik_vfs_group_get_id(group)),
                dravik_vfs_group_get_name(group));
  }
  // The list and one reference to each group belong to this function, and both are released
  // together.
  g_list_free_full(groups, g_object_unref);
  return 0;
}

// SIZE TAB TEXT.
int cmd_humanize(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    errno = 0;
    guint64 size = g_ascii_strtoull(argv[i], &end, 10);
    // Sizes are checked one at a time, so "5 x" prints the record for 5 before the usage message
    // and status 2.
    if (errno != 0 || end == argv[i] || *end != '\0') return kal::probe::usage_error(argv[0]);
    gchar buffer[32];
    // The buffer is used again for each size, so the text has to be printed before the next round.
    std::printf("%s\t%s\n", argv[i], dravik_vfs_humanize_size(size, buffer, sizeof buffer));
  }
  return 0;
}

// The expanded name, or "error" TAB message (status 1).
int cmd_expand(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  kal::Error error;
  kal::GChars expanded(dravik_vfs_expand_filename(argv[1], error.out()));
  if (!expanded) {
    std::printf("error\t%s\n", error.message());
    return 1;
  }
  std::printf("%s\n", expanded.get());
  return 0;
}

// Each line defines a static flag whose initialiser registers the command before main runs. The
// flag's name is built from the line number, so two registrations cannot share a line.
KAL_PROBE_COMMAND("path", "URI-OR-PATH...", cmd_path);
KAL_PROBE_COMMAND("uri-list", "FILE", cmd_uri_list);
KAL_PROBE_COMMAND("watch", "PATH...", cmd_watch);
KAL_PROBE_COMMAND("users", "", cmd_users);
KAL_PROBE_COMMAND("groups", "", cmd_groups);
KAL_PROBE_COMMAND("user", "UID", cmd_user);
KAL_PROBE_COMMAND("humanize", "SIZE...", cmd_humanize);
KAL_PROBE_COMMAND("expand", "NAME", cmd_expand);

}  // namespace

// Applications, defaults and launching on the command line.
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "vfs/apps/dravik-vfs-exec.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/apps/dravik-vfs-mime-handler-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"

namespace {

using kal::probe::escape_field;
using kal::probe::VfsLayer;

// Handles the subcommands that ask the MIME database about applications, change its defaults,
// expand launch commands and open things. The handlers check argc before any work, and those that
// need the library keep a VfsLayer on their stack. Results go to stdout as tab-separated fields,
// or one word per line for expanded commands, while most complaints go to stderr. The returned int
// is the exit status: 0 when the request was met, 1 when it failed or found nothing. The macros at
// the end tie each handler to its subcommand name and operand text.
void print_application(DravikVfsMimeApplication* application) {
  DravikVfsMimeHandler* handler = DRAVIK_VFS_MIME_HANDLER(application);
  printf("%s\t%s\t%s\n", escape_field(dravik_vfs_mime_application_get_desktop_id(application)).c_str(),
         escape_field(dravik_vfs_mime_handler_get_name(handler)).c_str(),
         escape_field(dravik_vfs_mime_handler_get_command(handler)).c_str());
}

// desktop id, name, command; the default first.
int cmd_apps(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  VfsLayer layer;
  // Declared after the layer, so it is destroyed before it: the database reference is gone by the
  // time the layer closes.
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database.get(), argv[1]);
  DravikVfsMimeApplication* first = dravik_vfs_mime_database_get_default_application(database.get(), info);
  if (first != nullptr) print_application(first);
  GList* applications = dravik_vfs_mime_database_get_applications(database.get(), info);
  // The default is recognised by object identity, not by desktop id, and skipped because it has
  // already been printed.
  for (GList* l = applications; l != nullptr; l = l->next)
    if (l->data != first) print_application(static_cast<DravikVfsMimeApplication*>(l->data));
  // Drops one reference per list element. The default holds a reference of its own, released
  // separately below.
  g_list_free_full(applications, g_object_unref);
  if (first != nullptr) g_object_unref(first);
  dravik_vfs_mime_info_unref(info);
  return 0;
}

int cmd_default(int argc, char** argv) {
  // With argc 2 the default is only reported; with argc 3 it is set to the desktop id in argv[2].
  if (argc != 2 && argc != 3) return kal::probe::usage_error(argv[0]);
  VfsLayer layer;
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database.get(), argv[1]);
  int status = 0;
  if (argc == 3) {
    DravikVfsMimeApplication* application = dravik_vfs_mime_application_new_from_desktop_id(argv[2]);
    kal::Error error;
    if (application == nullptr) {
      fprintf(stderr, "kalmora-probe: no application %s\n", argv[2]);
      status = 1;
    } else if (!dravik_vfs_mime_database_set_default_application(database.get(), info, application, error.out())) {
      fprintf(stderr, "kalmora-probe: %s\n", error.message());
      status = 1;
    }
    // Reached after success and after a refused change alike, so the reference is dropped on both
    // ways out.
    if (application != nullptr) g_object_unref(application);
    if (status == 0) printf("%s\t%s\n", dravik_vfs_mime_info_get_name(info), argv[2]);
  } else {
    DravikVfsMimeApplication* application = dravik_vfs_mime_database_get_default_application(database.get(), info);
    // A type with no default prints nothing; only the exit status 1 tells the caller.
    if (application == nullptr) {
      status = 1;
    } else {
      printf("%s\t%s\n", dravik_vfs_mime_info_get_name(info), dravik_vfs_mime_application_get_desktop_id(application));
      g_object_unref(application);
    }
  }
  dravik_vfs_mime_info_unref(info);
  return status;
}

int cmd_add_app(int argc, char** argv) {
  if (argc != 4) return kal::probe::usage_error(argv[0]);
  VfsLayer layer;
  auto database = kal::adopt(dravik_vfs_mime_database_get_default());
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database.get(), argv[1]);
  kal::Error error;
  DravikVfsMimeApplication* application =
      dravik_vfs_mime_database_add_application(database.get(), info, argv[2], argv[3], error.out());
  // Neither outcome below needs the type any more, so one release here covers both returns.
  dravik_vfs_mime_info_unref(info);
  if (application == nullptr) {
    fprintf(stderr, "kalmora-probe: %s\n", error ? error.message() : "failed");
    return 1;
  }
  print_application(application);
  g_object_unref(application);
  return 0;
}

// Accepts a null vector and prints nothing for it.
void print_words(gchar** words) {
  for (gchar** w = words; w != nullptr && *w != nullptr; ++w) printf("%s\n", escape_field(*w).c_str());
}

// One word per line (escaped); a desktop entry that takes one file at a
// time and is given several prints "# run N" before each run.
int cmd_exec_argv(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  VfsLayer layer;
  GList* paths = nullptr;
  // Every path is converted before the subject is looked at. The first bad one ends the command,
  // freeing the paths gathered so far.
  for (int i = 2; i < argc; ++i) {
    kal::Error error;
    DravikVfsPath* path = dravik_vfs_path_new(argv[i], error.out());
    if (path == nullptr) {
      fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i], error.message());
      dravik_vfs_path_list_free(paths);
      return 1;
    }
    paths = g_list_append(paths, path);
  }

  int status = 0;
  const gchar* subject = argv[1];
  // Both tests must hold. A name ending in .desktop that is no regular file is parsed as a command
  // line instead.
  if (g_str_has_suffix(subject, ".desktop") && g_file_test(subject, G_FILE_TEST_IS_REGULAR)) {
    // A relative name is resolved against the current directory, and the id is its last component:
    // share/x.desktop gives the id x.desktop.
    kal::GChars absolute(g_canonicalize_filename(subject, nullptr));
    kal::GChars id(g_path_get_basename(absolute.get()));
    DravikVfsMimeApplication* application = dravik_vfs_mime_application_new_from_file(absolute.get(), id.get());
    if (application == nullptr) {
      fprintf(stderr, "kalmora-probe: not a usable desktop entry: %s\n", subject);
      dravik_vfs_path_list_free(paths);
      return 1;
    }
    DravikVfsMimeHandler* handler = DRAVIK_VFS_MIME_HANDLER(application);
    bool multi = (dravik_vfs_mime_handler_get_flags(handler) & DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI) != 0;
    int run = 0;
    // A multi entry gets one pass with the whole list. Otherwise three paths make three passes,
    // and no paths still make one, because run == 0 admits a null l.
    for (GList* l = paths; status == 0 && (l != nullptr || run == 0); l = multi ? nullptr : l->next) {
      // A one-element list on the stack that borrows the path, so the handler sees a single file
      // and the real list stays intact.
      GList one = {l != nullptr ? l->data : nullptr, nullptr, nullptr};
      GList* list = multi ? paths : (l != nullptr ? &one : nullptr);
      gchar** words = nullptr;
      gchar* directory = nullptr;
      kal::Error error;
      if (!_dravik_vfs_mime_handler_build_argv(handler, list, nullptr, &words, &directory, error.out())) {
        fprintf(stderr, "kalmora-probe: %s\n", error.message());
        status = 1;
      } else {
        if (!multi && g_list_length(paths) > 1) printf("# run %d\n", run + 1);
        print_words(words);
      }
      // Both frees accept null, so they also serve a failed build that left the pointers unset.
      g_strfreev(words);
      g_free(directory);
      ++run;
      // Without this the loop step would read l->next through a null pointer when no paths were
      // given.
      if (l == nullptr) break;
    }
    g_object_unref(application);
  } else {
    gchar** words = nullptr;
    kal::Error error;
    // A plain command takes all paths in one expansion, so it never prints a run heading.
    if (!dravik_vfs_exec_parse(subject, TRUE, paths, nullptr, nullptr, nullptr, FALSE, nullptr, &words,
                               error.out())) {
      fprintf(stderr, "kalmora-probe: %s\n", error.message());
      status = 1;
    } else {
      print_words(words);
    }
    g_strfreev(words);
  }
  dravik_vfs_path_list_free(paths);
  return status;
}

// ARG, then "ok", "no-application" or "failed" and the error.
int cmd_open(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  // Unlike gtk_init, this returns when no display can be opened instead of ending the process.
  gtk_init_check(nullptr, nullptr);
  VfsLayer layer;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    const gchar* arg = argv[i];
    const gchar* colon = strchr(arg, ':');
    const gchar* slash = strchr(arg, '/');
    // A colon marks a scheme only if no slash comes before it: mailto:a is a URI, ./a:b is a path.
    // file: URIs take the path branch.
    bool other_scheme = colon != nullptr && (slash == nullptr || slash > colon) && !g_str_has_prefix(arg, "file:");
    gint result;
    kal::Error error;
    if (other_scheme)
      result = dravik_vfs_mime_open_URI(arg, nullptr);
    else
      result = dravik_vfs_mime_handler_default_exec(arg, nullptr, nullptr, error.out());
    // Compared before the truth test below, so this value can't be printed as ok. It leaves the
    // exit status alone.
    if (result == DRAVIK_VFS_DEFAULT_EXEC_NO_APPLICATION) {
      printf("%s\tno-application\n", escape_field(arg).c_str());
    } else if (result) {
      printf("%s\tok\n", escape_field(arg).c_str());
    } else {
      // The URI branch passes no error holder, so its failures print an empty last field. Later
      // arguments are still tried.
      printf("%s\tfailed\t%s\n", escape_field(arg).c_str(), error ? escape_field(error.message()).c_str() : "");
      status = 1;
    }
  }
  return status;
}

// CATEGORY, the preferred program or command, its full path (and for the
// terminal its execute option).
int cmd_helper(int argc, char** argv) {
  if (argc != 2) return kal::probe::usage_error(argv[0]);
  kal::GChars value(dravik_vfs_get_default_protocol_handler(argv[1]));
  if (!value) return 1;
  // The terminal record has four fields. If no argument vector is available, control falls through
  // to the three-field record below.
  if (strcmp(argv[1], "TerminalEmulator") == 0) {
    gchar* program = nullptr;
    gchar* option = nullptr;
    if (dravik_vfs_terminal_emulator_argv(&program, &option)) {
      printf("%s\t%s\t%s\t%s\n", argv[1], escape_field(value.get()).c_str(), escape_field(program).c_str(),
             escape_field(option).c_str());
      g_free(program);
      g_free(option);
      return 0;
    }
  }
  kal::GChars full(dravik_vfs_find_protocol_program(value.get()));
  printf("%s\t%s\t%s\n", argv[1], escape_field(value.get()).c_str(), full ? escape_field(full.get()).c_str() : "");
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("apps", "TYPE", cmd_apps);
KAL_PROBE_COMMAND("default", "TYPE [DESKTOP-ID]", cmd_default);
KAL_PROBE_COMMAND("add-app", "TYPE NAME COMMAND", cmd_add_app);
KAL_PROBE_COMMAND("exec-argv", "DESKTOP-FILE-OR-COMMAND PATH...", cmd_exec_argv);
KAL_PROBE_COMMAND("open", "PATH-OR-URI...", cmd_open);
KAL_PROBE_COMMAND("helper", "WebBrowser|MailReader|TerminalEmulator", cmd_helper);

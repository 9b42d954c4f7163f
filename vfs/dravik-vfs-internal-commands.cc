#include "vfs/dravik-vfs-internal-commands.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/reloc.h"

extern char** environ;

namespace {

struct InternalCommand {
  const gchar* name;
  // Registered from above; read and written atomically, as look-ups come
  // from worker threads too.
  gpointer main_func;
};

// Stored with underscores; the names are matched in their dashed form,
// which the first look-up makes.
InternalCommand internal_commands[] = {
    {"kalmora_vfs_mime_cleaner_1", nullptr},
    {"kalmora_sendto_email", nullptr},
    {"kalmora_vfs_pixbuf_thumbnailer_1", nullptr},
    {nullptr, nullptr},
};

// Look-ups come from the main thread and from worker threads at once, so
// the one-time conversion is complete before anybody reads the table.
InternalCommand* dravik_vfs_internal_command_lookup(const gchar* name) {
  static gsize converted = 0;
  if (g_once_init_enter(&converted)) {
    for (InternalCommand* c = internal_commands; c->name != nullptr; ++c) {
      gchar* dashed = g_strdup(c->name);
      for (gchar* s = dashed; *s != '\0'; ++s)
        if (*s == '_') *s = '-';
      c->name = dashed;  // kept for the life of the process
    }
    g_once_init_leave(&converted, 1);
  }
  if (name == nullptr) return nullptr;
  for (InternalCommand* c = internal_commands; c->name != nullptr; ++c)
    if (strcmp(c->name, name) == 0) return c;
  return nullptr;
}

}  // namespace

gboolean dravik_vfs_register_internal_command(const gchar* name, DravikVfsInternalCommandMain main_func) {
  kal_return_val_if_fail(main_func != NULL, FALSE);
  InternalCommand* command = dravik_vfs_internal_command_lookup(name);
  if (command == nullptr) return FALSE;
  g_atomic_pointer_set(&command->main_func, reinterpret_cast<gpointer>(main_func));
  return TRUE;
}

int dravik_vfs_run_internal_command(const gchar* name, int argc, gchar** argv) {
  InternalCommand* command = dravik_vfs_internal_command_lookup(name);
  if (command == nullptr) return 1000;
  auto main_func = reinterpret_cast<DravikVfsInternalCommandMain>(g_atomic_pointer_get(&command->main_func));
  if (main_func == nullptr) {
    // A program that links the tools in registers them first; reaching
    // this is a mistake of that program, not of the command line.
    g_critical("The internal command \"%s\" has no tool registered", name);
    return 1000;
  }
  return main_func(argc, argv);
}

gboolean dravik_vfs_is_internal_command(const gchar* name) {
  return dravik_vfs_internal_command_lookup(name) != nullptr;
}

namespace {

// The executable that internal commands are started through. The entry
// point records it; a process that did not (a test program) records it on
// the first use.
const gchar* own_program_path() {
  const gchar* path = reloc_get_program_path();
  if (path == nullptr) {
    reloc_init_program_path(g_get_prgname());
    path = reloc_get_program_path();
  }
  return path;
}

// Where bare program names of thumbnailer command lines are looked for.
const gchar* libexec_dir() {
  return reloc_get_dir(RELOC_LIBEXECDIR);
}

gboolean dravik_vfs_internal_command_spawn(gboolean synchronous, const gchar* working_directory,
                                           gchar** argv, gchar** envp, GSpawnFlags flags,
                                           GPid* child_pid, GError** error) {
  gchar** vector = argv;
  gchar** own_vector = nullptr;
  if (argv != nullptr && argv[0] != nullptr && dravik_vfs_is_internal_command(argv[0])) {
    guint n = g_strv_length(argv);
    own_vector = g_new(gchar*, n + 3);
    own_vector[0] = const_cast<gchar*>(own_program_path());
    own_vector[1] = const_cast<gchar*>("--internal-command");
    for (guint i = 0; i < n; ++i) own_vector[i + 2] = argv[i];
    own_vector[n + 2] = nullptr;
    vector = own_vector;
  }
  gboolean result;
  if (synchronous)
    result = g_spawn_sync(working_directory, vector, envp, flags, nullptr, nullptr, nullptr,
                          nullptr, nullptr, error);
  else
    result = g_spawn_async(working_directory, vector, envp, flags, nullptr, nullptr, child_pid,
                           error);
  g_free(own_vector);  // the strings are the caller's
  return result;
}

}  // namespace

gboolean dravik_vfs_spawn_sync(gchar** argv, GSpawnFlags flags) {
  return dravik_vfs_internal_command_spawn(TRUE, nullptr, argv, nullptr, flags, nullptr, nullptr);
}

gboolean dravik_vfs_spawn_async(const gchar* working_directory, gchar** argv, gchar** envp,
                                GSpawnFlags flags, GPid* child_pid, GError** error) {
  return dravik_vfs_internal_command_spawn(FALSE, working_directory, argv, envp, flags, child_pid,
                                           error);
}

gboolean dravik_vfs_spawn_on_screen(GdkScreen*, const gchar* working_directory, gchar** argv,
                                    gchar** envp, GSpawnFlags flags, GPid* child_pid,
                                    GError** error) {
  return dravik_vfs_spawn_async(working_directory, argv, envp, flags, child_pid, error);
}

DravikVfsCommandClass dravik_vfs_classify_command(const gchar* command_line) {
  if (command_line == nullptr) return DRAVIK_VFS_COMMAND_PROGRAM;
  const gchar* blank = strchr(command_line, ' ');
  kal::GChars first(blank ? g_strndup(command_line, blank - command_line) : g_strdup(command_line));
  if (dravik_vfs_is_internal_command(first.get())) return DRAVIK_VFS_COMMAND_INTERNAL;
  if (first.get()[0] == '/' || first.get()[0] == '.') return DRAVIK_VFS_COMMAND_PATH;
  return DRAVIK_VFS_COMMAND_PROGRAM;
}

// The command line is finished in the parent: this program is threaded, so
// between fork and exec the child may only make async-signal-safe calls
// (no allocation, no locks another thread may have held at the fork).
namespace {
gboolean run_niced(char** argv, int nice_value);
}  // namespace

gboolean dravik_vfs_run_command_niced(const gchar* command_line, int nice_value) {
  kal_return_val_if_fail(command_line != NULL, FALSE);

  kal::GChars full;
  switch (dravik_vfs_classify_command(command_line)) {
    case DRAVIK_VFS_COMMAND_INTERNAL: {
      // Our own path may hold blanks or shell characters.
      kal::GChars quoted(g_shell_quote(own_program_path()));
      full.reset(g_strconcat(quoted.get(), " --internal-command ", command_line, nullptr));
      break;
    }
    case DRAVIK_VFS_COMMAND_PROGRAM: {
      // A bare name is looked for only in the auxiliary-programs folder.
      kal::GChars quoted(g_shell_quote(libexec_dir()));
      full.reset(g_build_path("/", quoted.get(), command_line, nullptr));
      break;
    }
    case DRAVIK_VFS_COMMAND_PATH:
      full.reset(g_strdup(command_line));
      break;
  }

  char sh[] = "/bin/sh";
  char dash_c[] = "-c";
  char* shell_argv[] = {sh, dash_c, full.get(), nullptr};
  return run_niced(shell_argv, nice_value);
}

gboolean dravik_vfs_run_argv_niced(gchar** argv, int nice_value) {
  kal_return_val_if_fail(argv != NULL && argv[0] != NULL, FALSE);

  // Everything the child needs is built here: between fork and exec only
  // async-signal-safe calls are allowed in a threaded program.
  std::vector<char*> words;
  kal::GChars program;
  if (dravik_vfs_is_internal_command(argv[0])) {
    words.push_back(const_cast<char*>(own_program_path()));
    words.push_back(const_cast<char*>("--internal-command"));
  } else if (argv[0][0] != '/' && argv[0][0] != '.') {
    program.reset(g_build_filename(libexec_dir(), argv[0], nullptr));
    words.push_back(program.get());
    ++argv;
  }
  for (gchar** w = argv; *w != nullptr; ++w) words.push_back(*w);
  words.push_back(nullptr);
  return run_niced(words.data(), nice_value);
}

namespace {

gboolean run_niced(char** argv, int nice_value) {
  char** envp = environ;

  pid_t pid = fork();
  if (pid < 0) return FALSE;
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (nice_value != 0) {
      errno = 0;
      (void)nice(nice_value);
    }
    execve(argv[0], argv, envp);
    _exit(127);
  }

  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  if (waited < 0) return FALSE;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

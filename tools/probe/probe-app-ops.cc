// Probe commands of the application's file operations: each runs one
// operation of the application object on the display, with its real
// progress dialog and questions, and prints what the user would see.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-progress-dialog.h"
#include "app/core/dravik-stock.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"

namespace {

using kal::probe::path_for_argument;
using kal::probe::print_new_files;

// Runs one operation of the application object against a real display and prints tab-separated
// records of the dialogs it raises. The small command functions at the end pass an Op to
// run_operation, which turns the arguments into an answer queue, source paths and, for copy, move
// and link, a target folder. An emission hook on the "map" signal then lets on_map report a dialog
// when it appears and answer it from the queue. The queue and the error flag live in one Run
// shared by both, and that flag decides the exit status after the main loop ends.
enum class Op { Copy, Move, Link, Trash, Delete, Restore, EmptyTrash };

// Lives on the stack of run_operation and is handed to the emission hook by address, so the hook
// has to be removed before that function returns.
struct Run {
  std::deque<std::string> answers;
  bool scripted = false;  // answers given: the dialogs never wait for a user
  // Set by the first error dialog and not cleared afterwards: it changes the default answer of
  // later dialogs and makes the command return 1.
  bool error_seen = false;
};

// Gives two fields joined by a tab in both cases. A dialog without message texts yields a lone
// tab, that is two empty fields, so the columns of a "dialog" record stay in place.
std::string message_texts(GtkDialog* dialog) {
  if (!GTK_IS_MESSAGE_DIALOG(dialog)) return "\t";
  gchar* text = nullptr;
  gchar* secondary = nullptr;
  g_object_get(dialog, "text", &text, "secondary-text", &secondary, nullptr);
  std::string line = kal::probe::escape_field(text) + "\t" + kal::probe::escape_field(secondary);
  g_free(text);
  g_free(secondary);
  return line;
}

bool has_response(GtkDialog* dialog, gint response) {
  return gtk_dialog_get_widget_for_response(dialog, response) != nullptr;
}

// The response of a dialog for an answer nick: the job's own answers where
// the dialog offers them, else the toolkit's.
gint response_for(GtkDialog* dialog, const std::string& nick) {
  // The job column is tried first and counts only if the dialog has a button for it. For example,
  // "yes-all" on a dialog with plain toolkit Yes and No buttons finds no job button and becomes
  // GTK_RESPONSE_YES.
  struct Entry {
    const char* nick;
    gint job;
    gint toolkit;
  } table[] = {
      {"yes", DRAVIK_VFS_JOB_RESPONSE_YES, GTK_RESPONSE_YES},
      {"yes-all", DRAVIK_VFS_JOB_RESPONSE_YES_ALL, GTK_RESPONSE_YES},
      {"no", DRAVIK_VFS_JOB_RESPONSE_NO, GTK_RESPONSE_NO},
      {"no-all", DRAVIK_VFS_JOB_RESPONSE_NO_ALL, GTK_RESPONSE_NO},
      {"retry", DRAVIK_VFS_JOB_RESPONSE_RETRY, GTK_RESPONSE_YES},
      {"replace", DRAVIK_VFS_JOB_RESPONSE_REPLACE, GTK_RESPONSE_YES},
      {"cancel", GTK_RESPONSE_CANCEL, GTK_RESPONSE_CANCEL},
      {"close", GTK_RESPONSE_CLOSE, GTK_RESPONSE_CANCEL},
  };
  for (const auto& e : table)
    if (nick == e.nick) return has_response(dialog, e.job) ? e.job : e.toolkit;
  // A nick that is not in the table cancels the dialog instead of failing the command.
  return GTK_RESPONSE_CANCEL;
}

// Called for the map of any widget in the process, hence the type filter before anything is
// printed. Each path returns TRUE, because FALSE would make GLib remove the hook and later dialogs
// would go unanswered.
gboolean on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
  auto* run = static_cast<Run*>(data);
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (object == nullptr || !GTK_IS_DIALOG(object)) return TRUE;
  GtkDialog* dialog = GTK_DIALOG(object);
  const char* title = gtk_window_get_title(GTK_WINDOW(dialog));
  // The progress dialog is reported but gets no response and takes no answer from the queue, so
  // the answers given line up with the questions alone.
  if (DRAVIK_IS_PROGRESS_DIALOG(dialog)) {
    std::printf("progress\t%s\n", kal::probe::escape_field(title).c_str());
    std::fflush(stdout);
    return TRUE;
  }
  if (GTK_IS_MESSAGE_DIALOG(dialog)) {
    GtkMessageType type;
    g_object_get(dialog, "message-type", &type, nullptr);
    if (type == GTK_MESSAGE_ERROR) run->error_seen = true;
  }
  std::string answer;
  if (run->scripted) {
    // Applies once the given answers have run out. With a single --answer=yes and two questions,
    // the first gets "yes" and the second "cancel", or "close" if an error was seen and the dialog
    // has a Close button.
    bool is_error = run->error_seen && has_response(dialog, GTK_RESPONSE_CLOSE);
    answer = run->answers.empty() ? (is_error ? "close" : "cancel") : run->answers.front();
    if (!run->answers.empty()) run->answers.pop_front();
  }
  std::printf("dialog\t%s\t%s\t%s\n", kal::probe::escape_field(title).c_str(), message_texts(dialog).c_str(),
              answer.empty() ? "(user)" : answer.c_str());
  std::fflush(stdout);
  if (!answer.empty()) {
    // From an idle: the dialog's own loop is running by then.
    struct Reply {
      GtkDialog* dialog;
      gint response;
    };
    // The response is looked up now, while the dialog is known to have its buttons. The extra
    // reference keeps the object valid until the idle has run, which then drops it and frees the
    // reply.
    auto* reply = new Reply{GTK_DIALOG(g_object_ref(dialog)), response_for(dialog, answer)};
    g_idle_add([](gpointer p) -> gboolean {
      auto* r = static_cast<Reply*>(p);
      gtk_dialog_response(r->dialog, r->response);
      g_object_unref(r->dialog);
      delete r;
      return FALSE;
    }, reply);
  }
  return TRUE;
}

// Returns 2 for a path that cannot be parsed, 1 when the display cannot be opened or an error
// dialog was seen, and otherwise 0, apart from the usage error.
int run_operation(Op op, int argc, char** argv) {
  Run run;
  int first = 1;
  for (; first < argc && g_str_has_prefix(argv[first], "--answer="); ++first) {
    run.answers.push_back(argv[first] + std::strlen("--answer="));
    run.scripted = true;
  }
  bool into = op == Op::Copy || op == Op::Move || op == Op::Link;
  int n_paths = argc - first;
  // Copy, move and link need at least one source and the folder. With the paths a b c, n_paths is
  // 3, n_sources is 2 and c becomes the target. Emptying the trash takes no path at all.
  bool bad = into ? n_paths < 2 : op == Op::EmptyTrash ? n_paths != 0 : n_paths < 1;
  if (bad) return kal::probe::usage_error(argv[0]);

  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  dravik_stock_init();
  auto application = kal::adopt(dravik_application_get());

  GList* paths = nullptr;
  int n_sources = into ? n_paths - 1 : n_paths;
  for (int i = 0; i < n_sources; ++i) {
    kal::Error error;
    DravikVfsPath* path = path_for_argument(argv[first + i], error.out());
    if (path == nullptr) {
      std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[first + i], error.message());
      dravik_vfs_path_list_free(paths);
      return 2;
    }
    paths = g_list_append(paths, path);
  }
  kal::Ref<DravikVfsPath> target;
  if (into) {
    kal::Error error;
    target = kal::adopt(path_for_argument(argv[argc - 1], error.out()));
    if (!target) {
      std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[argc - 1], error.message());
      dravik_vfs_path_list_free(paths);
      return 2;
    }
  }

  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_id = g_signal_lookup("map", GTK_TYPE_WIDGET);
  // The hook must be in place before the operation starts, since a dialog may be mapped before
  // gtk_main is entered.
  gulong hook = g_signal_add_emission_hook(map_id, 0, on_map, &run, nullptr);
  // A new closure has a floating reference. Taking one and sinking the floating one leaves exactly
  // one reference owned here, which g_closure_unref gives back after the loop.
  GClosure* closure = g_cclosure_new(G_CALLBACK(print_new_files), nullptr, nullptr);
  g_closure_ref(closure);
  g_closure_sink(closure);

  kal::FileList files;
  // These three operations take file objects instead of paths. A path without a file object is
  // reported and left out, while the rest go on and the exit status is not changed by it.
  if (op == Op::Trash || op == Op::Delete || op == Op::Restore) {
    for (GList* l = paths; l != nullptr; l = l->next) {
      kal::Error error;
      DravikFile* file = dravik_file_get_for_path(static_cast<DravikVfsPath*>(l->data), error.out());
      if (file == nullptr) {
        std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
        continue;
      }
      // The list is released from its holder before appending, so that storing the new head does
      // not free the nodes it is made of.
      files.reset(g_list_append(files.release(), file));
    }
  }

  DravikApplication* app = application.get();
  switch (op) {
    case Op::Copy: dravik_application_copy_into(app, nullptr, paths, target.get(), closure); break;
    case Op::Move: dravik_application_move_into(app, nullptr, paths, target.get(), closure); break;
    case Op::Link: dravik_application_link_into(app, nullptr, paths, target.get(), closure); break;
    // Trash and Delete share one call and differ in the last flag alone. Neither passes the
    // closure, so no new files are printed for them.
    case Op::Trash: _dravik_application_unlink_files(app, nullptr, files.get(), FALSE); break;
    case Op::Delete: _dravik_application_unlink_files(app, nullptr, files.get(), TRUE); break;
    case Op::Restore: dravik_application_restore_files(app, nullptr, files.get(), closure); break;
    case Op::EmptyTrash: dravik_application_empty_trash(app, nullptr); break;
  }
  // The quit rule ends the loop when the job's progress dialog goes.
  if (dravik_application_has_windows(app)) gtk_main();

  files.reset();
  g_closure_unref(closure);
  dravik_vfs_path_list_free(paths);
  // Removed while the Run it points to still exists.
  g_signal_remove_emission_hook(map_id, hook);
  application.reset();
  std::printf("done\n");
  return run.error_seen ? 1 : 0;
}

int cmd_copy(int argc, char** argv) { return run_operation(Op::Copy, argc, argv); }
int cmd_move(int argc, char** argv) { return run_operation(Op::Move, argc, argv); }
int cmd_link(int argc, char** argv) { return run_operation(Op::Link, argc, argv); }
int cmd_trash(int argc, char** argv) { return run_operation(Op::Trash, argc, argv); }
int cmd_delete(int argc, char** argv) { return run_operation(Op::Delete, argc, argv); }
int cmd_restore(int argc, char** argv) { return run_operation(Op::Restore, argc, argv); }
int cmd_empty_trash(int argc, char** argv) { return run_operation(Op::EmptyTrash, argc, argv); }

}  // namespace

KAL_PROBE_COMMAND("app-copy", "[--answer=NICK]... SRC... FOLDER", cmd_copy);
KAL_PROBE_COMMAND("app-move", "[--answer=NICK]... SRC... FOLDER", cmd_move);
KAL_PROBE_COMMAND("app-link", "[--answer=NICK]... SRC... FOLDER", cmd_link);
KAL_PROBE_COMMAND("app-trash", "[--answer=NICK]... PATH...", cmd_trash);
KAL_PROBE_COMMAND("app-delete", "[--answer=NICK]... PATH...", cmd_delete);
KAL_PROBE_COMMAND("app-restore", "[--answer=NICK]... TRASH-URI...", cmd_restore);
KAL_PROBE_COMMAND("app-empty-trash", "[--answer=NICK]...", cmd_empty_trash);

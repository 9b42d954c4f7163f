// Probe commands of the bulk renamer: the names its model computes for a
// renamer and its settings, and a run of the renames with the user's
// answers to failures given in advance.
//
//   rename-preview [--mode=name|suffix|both] TYPE [KEY=VALUE...] -- FILE...
//   bulk-rename [--mode=...] [--answer=skip|revert|cancel]... TYPE [KEY=VALUE...] -- FILE...
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-renamer-model.h"
#include "app/dialogs/dravik-renamer-progress.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "tools/support/kal-renamers.h"

namespace {

using kal::probe::print_record;

// Turns command-line words into a renamer, a model and a list of files, prints what each file
// would be called, and for bulk-rename then carries the renames out. Both commands go through
// preview(), which fills a Session that finish() takes apart again, after failure as well as
// success. The run starts only if preview() returned 0 and the model allows renaming. From then on
// an emission hook answers failure dialogs from the session's queue, while signal handlers turn
// progress and renames into tab-separated records.
std::string field(const char* text) { return kal::probe::escape_field(text); }

struct Arguments {
  DravikRenamerMode mode = DRAVIK_RENAMER_MODE_NAME;
  std::deque<gint> answers;
  std::string type;
  std::map<std::string, std::string> settings;
  std::vector<std::string> files;
};

// Expects options, TYPE, settings, a bare "--" and at least one file, in that order; anything else
// is false. For example "--mode=both T a=b=c -- x" gives type T, setting a with value "b=c" (the
// split is at the first '=') and file x.
bool parse(int argc, char** argv, bool with_answers, Arguments* args) {
  int n = 1;
  // A bare "--" fails the third test and ends the options, so the check after the loop can reject
  // it as a missing TYPE.
  for (; n < argc && std::strncmp(argv[n], "--", 2) == 0 && argv[n][2] != '\0'; ++n) {
    const char* option = argv[n];
    if (std::strcmp(option, "--mode=name") == 0) {
      args->mode = DRAVIK_RENAMER_MODE_NAME;
    } else if (std::strcmp(option, "--mode=suffix") == 0) {
      args->mode = DRAVIK_RENAMER_MODE_SUFFIX;
    } else if (std::strcmp(option, "--mode=both") == 0) {
      args->mode = DRAVIK_RENAMER_MODE_BOTH;
    } else if (with_answers && std::strcmp(option, "--answer=skip") == 0) {
      args->answers.push_back(GTK_RESPONSE_ACCEPT);
    } else if (with_answers && std::strcmp(option, "--answer=revert") == 0) {
      args->answers.push_back(GTK_RESPONSE_REJECT);
    } else if (with_answers && std::strcmp(option, "--answer=cancel") == 0) {
      args->answers.push_back(GTK_RESPONSE_CANCEL);
    } else {
      return false;
    }
  }
  if (n >= argc || std::strcmp(argv[n], "--") == 0) return false;
  args->type = argv[n++];
  for (; n < argc && std::strcmp(argv[n], "--") != 0; ++n) {
    const char* equals = std::strchr(argv[n], '=');
    // An empty key is refused, but an empty value is accepted: "a=" sets a to "". A repeated key
    // keeps its last value.
    if (equals == nullptr || equals == argv[n]) return false;
    args->settings[std::string(argv[n], gsize(equals - argv[n]))] = equals + 1;
  }
  if (n >= argc) return false;
  // Everything after the separator is a file, even a word that starts with dashes.
  for (++n; n < argc; ++n) args->files.push_back(argv[n]);
  return !args->files.empty();
}

kal::Ref<DravikFile> file_argument(const std::string& text) {
  // A word with a colon anywhere, or an absolute path, is passed on as it stands. Otherwise the
  // current folder is put in front: "a.txt" in /tmp becomes "/tmp/a.txt".
  kal::GChars absolute(text.find(':') != std::string::npos || g_path_is_absolute(text.c_str())
                           ? g_strdup(text.c_str())
                           : g_build_filename(kal::GChars(g_get_current_dir()).get(), text.c_str(), nullptr));
  kal::Error error;
  auto file = kal::adopt(dravik_file_get_for_uri(absolute.get(), error.out()));
  if (!file) std::fprintf(stderr, "kalmora-probe: %s: %s\n", text.c_str(), error.message());
  return file;
}

struct Session {
  Arguments args;
  kal::Ref<DravikxRenamer> renamer;
  kal::Ref<DravikRenamerModel> model;
  std::vector<kal::Ref<DravikFile>> files;
};

// Sets the model up as the dialog would and waits until its names settle;
// prints the rows and "can-rename". Returns the exit status so far (0 ok).
int preview(int argc, char** argv, bool with_answers, Session* session) {
  if (!parse(argc, argv, with_answers, &session->args)) return kal::probe::usage_error(argv[0]);
  if (!kal::probe::open_display()) return 1;
  dravik_register_value_transforms();
  session->renamer = kal::renamer_of_type(session->args.type.c_str());
  if (!session->renamer) {
    std::fprintf(stderr, "kalmora-probe: no renamer of type %s\n", session->args.type.c_str());
    return 1;
  }
  // The table frees its keys and values with g_free, hence the g_strdup copies below.
  GHashTable* settings = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
  for (const auto& [key, value] : session->args.settings)
    g_hash_table_insert(settings, g_strdup(key.c_str()), g_strdup(value.c_str()));
  dravikx_renamer_load(session->renamer.get(), settings);
  g_hash_table_destroy(settings);

  session->model = kal::adopt(dravik_renamer_model_new());
  for (const std::string& name : session->args.files) {
    // Stopping here leaves the session partly filled, which finish() can handle.
    auto file = file_argument(name);
    if (!file) return 1;
    session->files.push_back(file);
    dravik_renamer_model_append(session->model.get(), file.get());
  }
  dravik_renamer_model_set_mode(session->model.get(), session->args.mode);
  // The names are computed from the main loop, so it is run, blocking between events, until the
  // model stops reporting an update.
  dravik_renamer_model_set_renamer(session->model.get(), session->renamer.get());
  while (_dravik_renamer_model_is_updating(session->model.get())) g_main_context_iteration(nullptr, TRUE);

  GtkTreeModel* tree = GTK_TREE_MODEL(session->model.get());
  GtkTreeIter iter;
  gsize n = 0;
  for (gboolean valid = gtk_tree_model_get_iter_first(tree, &iter); valid;
       valid = gtk_tree_model_iter_next(tree, &iter), ++n) {
    gchar* old_name = nullptr;
    gchar* new_name = nullptr;
    gboolean conflict = FALSE;
    gtk_tree_model_get(tree, &iter, DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME, &old_name,
                       DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME, &new_name, DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT,
                       &conflict, -1);
    // The row number indexes the command-line words, so this relies on one row per appended file,
    // in the order given.
    print_record(field(session->args.files[n].c_str()) + "\t" + field(old_name) + "\t" + field(new_name) + "\t" +
                 (conflict ? "conflict" : "-"));
    g_free(old_name);
    g_free(new_name);
  }
  print_record(std::string("can-rename\t") +
               (dravik_renamer_model_get_can_rename(session->model.get()) ? "yes" : "no"));
  return 0;
}

// Drops the model before the files and the renamer it was given. The renamer is a widget and is
// destroyed explicitly before its reference goes; it is null when preview() stopped early.
void finish(Session* session) {
  session->model.reset();
  session->files.clear();
  if (session->renamer) gtk_widget_destroy(GTK_WIDGET(session->renamer.get()));
  session->renamer.reset();
}

int cmd_rename_preview(int argc, char** argv) {
  // Declared before the session so that it is destroyed after it.
  kal::probe::VfsLayer layer;
  Session session;
  int status = preview(argc, argv, false, &session);
  finish(&session);
  return status;
}

// ---- bulk-rename ---------------------------------------------------------------------

const char* answer_name(gint response) {
  switch (response) {
    case GTK_RESPONSE_ACCEPT: return "skip";
    case GTK_RESPONSE_REJECT: return "revert";
    default: return "cancel";
  }
}

// Allocated for one idle call. It owns a reference to the dialog, which give_answer() releases
// along with the struct.
struct Answer {
  GtkDialog* dialog;
  gint response;
};

gboolean give_answer(gpointer data) {
  auto* answer = static_cast<Answer*>(data);
  gtk_dialog_response(answer->dialog, answer->response);
  g_object_unref(answer->dialog);
  delete answer;
  return FALSE;
}

// The failure question as the user sees it, answered with the next answer
// given (cancel when there is none left, or when the dialog does not offer
// that choice).
gboolean on_dialog_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
  auto* session = static_cast<Session*>(data);
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  // The hook sees every widget that is mapped, so others are passed over. Returning TRUE keeps it
  // installed for later dialogs.
  if (object == nullptr || !GTK_IS_MESSAGE_DIALOG(object)) return TRUE;
  gchar* text = nullptr;
  gchar* secondary = nullptr;
  g_object_get(object, "text", &text, "secondary-text", &secondary, nullptr);
  print_record("failed\t" + field(text) + "\t" + field(secondary));
  g_free(text);
  g_free(secondary);
  gint response = GTK_RESPONSE_CANCEL;
  if (!session->args.answers.empty()) {
    response = session->args.answers.front();
    // The answer is used up even if the dialog does not offer it. With revert, skip given and no
    // revert button on the first dialog, that one gets cancel and the next gets skip.
    session->args.answers.pop_front();
  }
  if (gtk_dialog_get_widget_for_response(GTK_DIALOG(object), response) == nullptr) response = GTK_RESPONSE_CANCEL;
  print_record(std::string("answer\t") + answer_name(response));
  // "map" is emitted while the dialog is still being shown. gtk_dialog_run() connects to
  // "response" only after that, so an answer given at once would be missed.
  g_idle_add(give_answer, new Answer{GTK_DIALOG(g_object_ref(object)), response});
  return TRUE;
}

void on_bar_text(GObject* bar, GParamSpec*, gpointer) {
  const gchar* text = gtk_progress_bar_get_text(GTK_PROGRESS_BAR(bar));
  print_record("progress\t" + field(text));
}

// The file is borrowed from the session; the name is the last one reported.
struct Watch {
  DravikFile* file;
  std::string name;
};

void on_renamed(DravikxFileInfo*, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  std::string now = watch->file->info->display_name;
  print_record("renamed\t" + field(watch->name.c_str()) + "\t" + field(now.c_str()));
  // Remembered so that the next record starts from it: a file renamed a to b and then back prints
  // "a b", then "b a".
  watch->name = now;
}

int cmd_bulk_rename(int argc, char** argv) {
  kal::probe::VfsLayer layer;
  Session session;
  int status = preview(argc, argv, true, &session);
  if (status != 0 || !dravik_renamer_model_get_can_rename(session.model.get())) {
    finish(&session);
    // A preview that worked but cannot be renamed gives status 1.
    return status != 0 ? status : 1;
  }
  auto application = kal::adopt(dravik_application_get());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bulk-rename");
  GtkWidget* progress = dravik_renamer_progress_new();
  gtk_container_add(GTK_CONTAINER(window), progress);
  gtk_widget_show_all(window);
  g_signal_connect(_dravik_renamer_progress_get_bar(DRAVIK_RENAMER_PROGRESS(progress)), "notify::text",
                   G_CALLBACK(on_bar_text), nullptr);

  // Handlers keep the address of their element, and push_back on a deque does not move the
  // existing ones, as a vector's could.
  std::deque<Watch> watches;
  for (auto& file : session.files) {
    watches.push_back(Watch{file.get(), file->info->display_name});
    g_signal_connect(file.get(), "renamed", G_CALLBACK(on_renamed), &watches.back());
  }
  // Makes sure the widget class is loaded, since g_signal_lookup() finds nothing for a class that
  // is not.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  gulong hook = g_signal_add_emission_hook(map_signal, 0, on_dialog_map, &session, nullptr);

  GList* pairs = _dravik_renamer_model_get_pairs(session.model.get());
  dravik_renamer_model_set_frozen(session.model.get(), TRUE);
  // The pairs are freed soon after this returns, so the run must be over by then.
  dravik_renamer_progress_run(DRAVIK_RENAMER_PROGRESS(progress), pairs);
  dravik_renamer_model_set_frozen(session.model.get(), FALSE);
  dravik_renamer_pair_list_free(pairs);
  print_record("finished");

  g_signal_remove_emission_hook(map_signal, hook);
  // Each handler is found by its Watch address. This must come before finish(), which drops the
  // session's references to the files.
  for (auto& watch : watches) g_signal_handlers_disconnect_by_data(watch.file, &watch);
  gtk_widget_destroy(window);
  finish(&session);
  // Failed or cancelled renames show in the records, not in the status.
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("rename-preview", "[--mode=name|suffix|both] TYPE [KEY=VALUE...] -- FILE...", cmd_rename_preview);
KAL_PROBE_COMMAND("bulk-rename",
                  "[--mode=name|suffix|both] [--answer=skip|revert|cancel]... TYPE [KEY=VALUE...] -- FILE...",
                  cmd_bulk_rename);

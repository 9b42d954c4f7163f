/*
 * Renames a list of files, one per idle call, inside a nested main loop and behind a progress bar.
 * dravik_renamer_progress_run turns the pairs into steps with plan, starts step_idle and blocks
 * until quit_loop ends the loop. step_idle parks files where a cycle needs it, does one rename and
 * asks the user when it fails. A revert sends the files moved so far through plan again, as a
 * second pass towards their original names. The pending steps, the moved files and the parked
 * files are shared by these functions and belong to one run; clear_run empties them before and
 * after it.
 */
#include "app/dialogs/dravik-renamer-progress.h"

#include <glib/gi18n-lib.h>

#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/dialogs/dravik-renamer-model.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"

namespace {

// Holds a reference, unlike Request, so that the file outlives the list it was taken from.
struct Step {
  kal::Ref<DravikFile> file;
  std::string target;
  // A park moves the file out of the way of a cycle under a free temporary
  // name; it is no rename of the user's and does not count.
  bool park = false;
};

// The file is borrowed from the pair list or from moved, which has to last until plan has made its
// steps.
struct Request {
  DravikFile* file;
  std::string target;
};

// Where a parked file came from and where it goes.
struct Parked {
  std::string original;
  std::string target;
};

// original is the name from before the run, not from before the latest rename, as a revert goes
// back to it.
struct Moved {
  kal::Ref<DravikFile> file;
  std::string original;
};

}  // namespace

struct _DravikRenamerProgressPrivate {
  GtkWidget* bar = nullptr;
  std::deque<Step> pending;
  gint pending_count = 0;  // the renames among pending
  gint done_count = 0;     // the renames done in this pass
  std::vector<Moved> moved;  // the files moved in this pass, first moved first
  // Keyed by bare pointers, as is parked; the references in moved and pending keep the files
  // alive.
  std::unordered_map<DravikFile*, gsize> moved_index;
  std::unordered_map<DravikFile*, Parked> parked;
  gboolean reverting = FALSE;
  kal::Source idle;
  GMainLoop* loop = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikRenamerProgress, dravik_renamer_progress, GTK_TYPE_ALIGNMENT)

namespace {

std::string path_key(DravikVfsPath* path) { return kal::GChars(dravik_vfs_path_dup_string(path)).get(); }

// Files whose rename moves nothing on disk (a desktop entry gets a new
// Name inside) or that are not local take no part in the ordering.
bool moves_on_disk(DravikFile* file) {
  if (dravik_vfs_path_get_scheme(file->info->path) != DRAVIK_VFS_PATH_SCHEME_FILE) return false;
  return !(file->info->mime_info == dravik_vfs_mime_application_x_desktop &&
           std::string(dravik_vfs_path_get_name(file->info->path)) != ".directory");
}

// The renames in an order in which each target is free in its turn: a
// rename whose target is the current name of another file of the run waits
// for that file to move; a chain so starts at its free end, and a cycle is
// opened by parking the file every other one waits for. Otherwise list
// order.
std::deque<Step> plan(const std::vector<Request>& requests) {
  gsize n = requests.size();
  std::unordered_map<std::string, gsize> by_source;
  // For each request the one whose present path is its target, or -1. There is at most one, so
  // following it gives a single line of requests.
  std::vector<gssize> blocker(n, -1);
  std::vector<std::string> target_keys(n);
  for (gsize k = 0; k < n; ++k) {
    DravikFile* file = requests[k].file;
    if (!moves_on_disk(file)) continue;
    by_source.emplace(path_key(file->info->path), k);
    DravikVfsPath* parent = dravik_vfs_path_get_parent(file->info->path);
    // The target is UTF-8 and has to be put into the encoding of file names before it is compared
    // with a path. If that fails the key stays empty and the request waits for nobody.
    kal::GChars filename(g_filename_from_utf8(requests[k].target.c_str(), -1, nullptr, nullptr, nullptr));
    if (parent == nullptr || !filename) continue;
    kal::GChars parent_name(dravik_vfs_path_dup_string(parent));
    target_keys[k] = kal::GChars(g_build_filename(parent_name.get(), filename.get(), nullptr)).get();
  }
  for (gsize k = 0; k < n; ++k) {
    if (target_keys[k].empty()) continue;
    auto found = by_source.find(target_keys[k]);
    if (found != by_source.end() && found->second != k) blocker[k] = gssize(found->second);
  }

  std::deque<Step> steps;
  // Meeting kWalking again means a cycle; meeting kDone means that the blocker already has its
  // step.
  enum : guint8 { kUnseen, kWalking, kDone };
  std::vector<guint8> state(n, kUnseen);
  std::vector<gsize> walk;
  for (gsize first = 0; first < n; ++first) {
    if (state[first] != kUnseen) continue;
    walk.clear();
    gssize at = gssize(first);
    // Chain a to b, b to c: from a the walk goes on to b and stops, as c is the path of no
    // request. Taken backwards it yields b to c, then a to b.
    while (at >= 0 && state[gsize(at)] == kUnseen) {
      state[gsize(at)] = kWalking;
      walk.push_back(gsize(at));
      at = blocker[gsize(at)];
    }
    // Cycle a to b, b to a: the walk from a comes back to a, so a is parked; then come b to a and,
    // out of the temporary name, a to b. The park carries the final target for unpark.
    if (at >= 0 && state[gsize(at)] == kWalking)
      steps.push_back(Step{kal::ref(requests[gsize(at)].file), requests[gsize(at)].target, true});
    for (auto k = walk.rbegin(); k != walk.rend(); ++k) {
      state[*k] = kDone;
      steps.push_back(Step{kal::ref(requests[*k].file), requests[*k].target, false});
    }
  }
  return steps;
}

void set_pending(DravikRenamerProgressPrivate* priv, std::deque<Step> steps) {
  priv->pending = std::move(steps);
  priv->pending_count = 0;
  for (const Step& step : priv->pending)
    if (!step.park) ++priv->pending_count;
}

void clear_run(DravikRenamerProgressPrivate* priv) {
  priv->pending.clear();
  priv->pending_count = 0;
  priv->done_count = 0;
  priv->moved.clear();
  priv->moved_index.clear();
  priv->parked.clear();
  priv->reverting = FALSE;
}

// Keeps the first name seen for a file: one that was parked is noted with its original, and its
// later rename adds nothing. A revert notes nothing, so it cannot be reverted in turn.
void note_moved(DravikRenamerProgressPrivate* priv, DravikFile* file, const std::string& original) {
  if (priv->reverting || priv->moved_index.count(file) != 0) return;
  priv->moved_index[file] = priv->moved.size();
  priv->moved.push_back(Moved{kal::ref(file), original});
}

void quit_loop(DravikRenamerProgressPrivate* priv) {
  if (priv->loop != nullptr && g_main_loop_is_running(priv->loop)) g_main_loop_quit(priv->loop);
}

void park(DravikRenamerProgressPrivate* priv, const Step& step) {
  DravikFile* file = step.file.get();
  // Copied now, because the rename changes the file's record.
  std::string original = file->info->display_name;
  for (gint attempt = 0; attempt < 100; ++attempt) {
    kal::GChars name(g_strdup_printf(".kalmora-rename-%08x", g_random_int()));
    kal::Error error;
    if (dravik_file_rename(file, name.get(), error.out())) {
      note_moved(priv, file, original);
      priv->parked[file] = Parked{original, step.target};
      return;
    }
    // Only a name that is taken is worth another random one; a different error ends the attempts.
    if (!g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST)) return;
  }
  // Left where it is: the renames waiting for it fail and ask.
}

// A parked file ends under one of its two names: the new one when it is
// free, else the old one.
void unpark(DravikRenamerProgressPrivate* priv, DravikFile* file) {
  auto found = priv->parked.find(file);
  if (found == priv->parked.end()) return;
  Parked parked = found->second;
  // Erased whatever the renames bring, so that the loop at the end of a run, which calls this
  // until parked is empty, does end.
  priv->parked.erase(found);
  if (dravik_file_rename(file, parked.target.c_str(), nullptr)) return;
  dravik_file_rename(file, parked.original.c_str(), nullptr);
}

// The step is already off pending: the first of 5 renames has done_count 0 and pending_count 4 and
// shows 1/5. A skipped file is not counted as done, so after skipping it the second shows 1/4.
void show_count(DravikRenamerProgressPrivate* priv) {
  gint current = priv->done_count + 1;
  gint total = std::max(current + priv->pending_count, 1);
  kal::GChars text(g_strdup_printf("%d/%d", current, total));
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(priv->bar), text.get());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(priv->bar), CLAMP(gdouble(current) / gdouble(total), 0.0, 1.0));
}

// The user's answer to a failed rename: GTK_RESPONSE_REJECT reverts,
// GTK_RESPONSE_ACCEPT skips, anything else stops.
gint ask(DravikRenamerProgress* progress, const gchar* old_name, const gchar* new_name, const GError* error) {
  auto* priv = progress->priv;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(progress));
  GtkWidget* dialog = gtk_message_dialog_new(
      toplevel != nullptr && gtk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel)
                                                                                          : nullptr,
      GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE,
      _("Failed to rename \"%s\" to \"%s\"."), old_name, new_name);
  // Reverting is offered only if this pass has renamed something and is not a revert itself.
  if (!priv->reverting && priv->done_count > 0) {
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        _("You can either choose to skip this file and continue to rename the remaining files, or revert the "
          "previously renamed files to their previous names, or cancel the operation without reverting previous "
          "changes."));
    gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Revert Changes"), GTK_RESPONSE_REJECT);
    gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Skip This File"), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  } else if (priv->pending_count > 0) {
    gtk_message_dialog_format_secondary_text(
        GTK_MESSAGE_DIALOG(dialog), "%s",
        _("Do you want to skip this file and continue to rename the remaining files?"));
    gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
    gtk_dialog_add_button(GTK_DIALOG(dialog), _("_Skip This File"), GTK_RESPONSE_ACCEPT);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  } else {
    // Nothing is left to rename and there is no revert to offer: closing is the only answer, and
    // step_idle takes it as a stop.
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s.", error->message);
    gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CLOSE, GTK_RESPONSE_CANCEL);
  }
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response;
}

// The files renamed so far back to their names, the last renamed first.
void start_revert(DravikRenamerProgressPrivate* priv) {
  std::vector<Request> requests;
  for (auto m = priv->moved.rbegin(); m != priv->moved.rend(); ++m)
    if (m->original != m->file->info->display_name) requests.push_back(Request{m->file.get(), m->original});
  priv->reverting = TRUE;
  // plan takes its own references, so moved may be cleared only after it.
  set_pending(priv, plan(requests));
  priv->done_count = 0;
  priv->moved.clear();
  priv->moved_index.clear();
  // A parked file goes back as every other one does.
  priv->parked.clear();
}

gboolean step_idle(gpointer data) {
  auto* progress = DRAVIK_RENAMER_PROGRESS(data);
  auto* priv = progress->priv;
  gdk_threads_enter();
  // Parks run in the same call as the rename behind them and do not move the bar.
  while (!priv->pending.empty() && priv->pending.front().park) {
    Step step = std::move(priv->pending.front());
    priv->pending.pop_front();
    park(priv, step);
  }
  if (priv->pending.empty()) {
    quit_loop(priv);
    priv->idle.forget();
    gdk_threads_leave();
    return FALSE;
  }
  Step step = std::move(priv->pending.front());
  priv->pending.pop_front();
  --priv->pending_count;
  show_count(priv);

  DravikFile* file = step.file.get();
  auto parked = priv->parked.find(file);
  // A parked file's record shows the temporary name; the dialog and a revert need the one before
  // it.
  std::string previous = parked != priv->parked.end() ? parked->second.original : file->info->display_name;
  kal::Error error;
  if (dravik_file_rename(file, step.target.c_str(), error.out())) {
    priv->parked.erase(file);
    note_moved(priv, file, previous);
    ++priv->done_count;
  } else {
    // Before the question, because start_revert compares the file's name at that time with its
    // original.
    unpark(priv, file);
    auto keep = kal::ref(progress);
    gint response = ask(progress, previous.c_str(), step.target.c_str(), error.get());
    if (response == GTK_RESPONSE_REJECT)
      start_revert(priv);
    else if (response != GTK_RESPONSE_ACCEPT)
      quit_loop(priv);
  }
  gboolean again = TRUE;
  if (priv->pending.empty()) {
    quit_loop(priv);
  }
  // Catches a cancel or the destruction of the widget during the step as well, since both stop the
  // loop.
  if (priv->loop == nullptr || !g_main_loop_is_running(priv->loop)) again = FALSE;
  if (!again) priv->idle.forget();
  gdk_threads_leave();
  return again;
}

}  // namespace

static void dravik_renamer_progress_init(DravikRenamerProgress* progress) {
  progress->priv = new (dravik_renamer_progress_get_instance_private(progress)) DravikRenamerProgressPrivate();
  gtk_alignment_set(GTK_ALIGNMENT(progress), 0.5f, 0.5f, 1.0f, 0.0f);
  progress->priv->bar = gtk_progress_bar_new();
  gtk_container_add(GTK_CONTAINER(progress), progress->priv->bar);
  gtk_widget_show(progress->priv->bar);
}

static void dravik_renamer_progress_destroy(GtkObject* object) {
  // A run that is under way holds a reference, so it still finishes its cleanup after this.
  dravik_renamer_progress_cancel(DRAVIK_RENAMER_PROGRESS(object));
  GTK_OBJECT_CLASS(dravik_renamer_progress_parent_class)->destroy(object);
}

static void dravik_renamer_progress_finalize(GObject* object) {
  auto* priv = DRAVIK_RENAMER_PROGRESS(object)->priv;
  priv->idle.remove();
  priv->~DravikRenamerProgressPrivate();
  G_OBJECT_CLASS(dravik_renamer_progress_parent_class)->finalize(object);
}

static void dravik_renamer_progress_class_init(DravikRenamerProgressClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_renamer_progress_finalize;
  GTK_OBJECT_CLASS(klass)->destroy = dravik_renamer_progress_destroy;
}

GtkWidget* dravik_renamer_progress_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_RENAMER_PROGRESS, nullptr)); }

void dravik_renamer_progress_run(DravikRenamerProgress* progress, GList* pair_list) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_PROGRESS (progress));
  auto* priv = progress->priv;
  // The nested loop handles events that may lead to a second call, which returns without renaming
  // anything.
  if (priv->idle || priv->loop != nullptr) return;
  // For the same reason the widget may be destroyed meanwhile, and priv is used after the loop.
  auto keep = kal::ref(progress);
  clear_run(priv);
  std::vector<Request> requests;
  for (GList* lp = pair_list; lp != nullptr; lp = lp->next) {
    auto* pair = static_cast<DravikRenamerPair*>(lp->data);
    requests.push_back(Request{pair->file, pair->name});
  }
  set_pending(priv, plan(requests));
  priv->idle = kal::Source(g_idle_add_full(300, step_idle, progress, nullptr));
  priv->loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(priv->loop);
  g_main_loop_unref(priv->loop);
  priv->loop = nullptr;
  priv->idle.remove();
  // Whatever stopped the run, no file stays under a temporary name.
  while (!priv->parked.empty()) unpark(priv, priv->parked.begin()->first);
  // After the unparking, which needs the references held by pending and moved.
  clear_run(priv);
}

void dravik_renamer_progress_cancel(DravikRenamerProgress* progress) {
  kal_return_if_fail(DRAVIK_IS_RENAMER_PROGRESS (progress));
  // Renames already done stay; dravik_renamer_progress_run returns once control is back in its
  // loop.
  quit_loop(progress->priv);
}

gboolean dravik_renamer_progress_running(DravikRenamerProgress* progress) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_PROGRESS (progress), FALSE);
  return progress->priv->loop != nullptr;
}

GtkProgressBar* _dravik_renamer_progress_get_bar(DravikRenamerProgress* progress) {
  kal_return_val_if_fail(DRAVIK_IS_RENAMER_PROGRESS (progress), NULL);
  return GTK_PROGRESS_BAR(progress->priv->bar);
}

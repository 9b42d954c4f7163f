/*
 * Copies or moves a list of source paths to a parallel list of targets, in two passes on a pool
 * thread. The first pass moves what can be moved directly, drops those pairs from both lists, and
 * collects the rest into trees of nodes while adding up their sizes. The second pass copies these
 * trees, asking about existing targets and failures, and for a move removes each source after its
 * copy. The sizes must be complete before the copying starts, since the progress callback divides
 * by them. A cancel is noticed between steps and through that callback, and ends the job without
 * an error message.
 */
#include "vfs/jobs/dravik-vfs-transfer-job.h"

#include <glib/gi18n-lib.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "vfs/dravik-vfs-init-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-ops-private.h"
#include "vfs/io/dravik-vfs-io-scandir-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/dravik-vfs-util-private.h"
#include "vfs/paths/dravik-vfs-path-private.h"

// One collected item; a folder's children are its items.
struct DravikVfsTransferNode {
  DravikVfsTransferNode* next;
  DravikVfsTransferNode* children;
  // An owned reference, released by node_free().
  DravikVfsPath* source_path;
};

struct _DravikVfsTransferJobClass {
  DravikVfsInteractiveJobClass __parent__;
};

struct _DravikVfsTransferJob {
  DravikVfsInteractiveJob __parent__;

  // TRUE removes the sources: by a direct move where that works, else by copy and remove.
  gboolean move;
  GList* source_node_list;  // DravikVfsTransferNode*
  GList* target_path_list;  // parallel to the nodes
  // Sum over the collected items only; pairs that were moved directly or refused are not part of
  // it.
  guint64 total_size;
  // Amount copied so far, in the unit of total_size; grows across all pairs.
  guint64 total_progress;
};

namespace {

// Frees a node, its later siblings and everything below them. Siblings are walked in the loop and
// only children recurse, so the stack grows with the folder depth and not with the number of files
// in a folder. Top-level nodes have no siblings, so for them this frees just one tree.
void node_free(DravikVfsTransferNode* node) {
  while (node != nullptr) {
    DravikVfsTransferNode* next = node->next;
    node_free(node->children);
    dravik_vfs_path_unref(node->source_path);
    g_free(node);
    node = next;
  }
}

gboolean cancelled(DravikVfsTransferJob* job) {
  return dravik_vfs_job_cancelled(DRAVIK_VFS_JOB(job));
}

// Callback of the copy and replace routines; AMOUNT is the increase since the last call, not a
// running total. With a total_size of 2000 and 500 copied it reports 25 percent. The result
// carries a cancel back into the running copy.
gboolean dravik_vfs_transfer_job_progress(guint64 amount, gpointer user_data) {
  DravikVfsTransferJob* job = static_cast<DravikVfsTransferJob*>(user_data);
  job->total_progress += amount;
  // Files that are all empty give a total of 0, which must not be divided by.
  if (job->total_size > 0)
    _dravik_vfs_job_percent(DRAVIK_VFS_JOB(job), (job->total_progress * 100.0) / job->total_size);
  return !cancelled(job);
}

// EINTR marks a cancel: report() stays quiet about G_FILE_ERROR_INTR, so the user sees no error
// for something they asked for.
void set_cancelled_error(GError** error) {
  _dravik_vfs_set_g_error_from_errno(error, EINTR);
}

// Adds the item's size to the total and, for a folder, builds the nodes of everything below it by
// recursion. On failure the children found so far stay attached to NODE and are freed with it, so
// the caller has nothing to undo.
gboolean dravik_vfs_transfer_job_collect(DravikVfsTransferJob* job, DravikVfsTransferNode* node, GError** error) {
  guint64 size = 0;
  gint type = 0;
  if (!_dravik_vfs_io_ops_get_file_size_and_type(node->source_path, &size, &type, error)) return FALSE;
  job->total_size += size;
  if (type != DRAVIK_VFS_FILE_TYPE_DIRECTORY) return TRUE;

  // A local error is used because the loop below tests it, while ERROR itself may be NULL.
  GError* err = nullptr;
  GList* entries = _dravik_vfs_io_scandir(node->source_path, &DRAVIK_VFS_JOB(job)->cancelled,
                                          static_cast<DravikVfsIOScandirFlags>(0), &err);
  if (err != nullptr) {
    g_propagate_error(error, err);
    return FALSE;
  }
  GList* lp;
  for (lp = entries; lp != nullptr && err == nullptr; lp = lp->next) {
    if (cancelled(job)) {
      set_cancelled_error(&err);
      break;
    }
    DravikVfsTransferNode* child = g_new0(DravikVfsTransferNode, 1);
    child->source_path = static_cast<DravikVfsPath*>(lp->data);
    // The child now owns the path; clearing the entry keeps the cleanup below from releasing it a
    // second time.
    lp->data = nullptr;
    child->next = node->children;
    // Attached before the recursion, so a failure inside it still leaves the child owned by the
    // tree.
    node->children = child;
    dravik_vfs_transfer_job_collect(job, child, &err);
  }
  // Entries that were not reached because of an error or a cancel still hold their paths.
  for (GList* rest = entries; rest != nullptr; rest = rest->next)
    if (rest->data != nullptr) dravik_vfs_path_unref(static_cast<DravikVfsPath*>(rest->data));
  g_list_free(entries);
  if (err != nullptr) {
    g_propagate_error(error, err);
    return FALSE;
  }
  return TRUE;
}

// Whether TARGET would lie inside the folder SOURCE (or be it): copying or
// moving a folder into itself can never succeed and, for a move, would
// leave the tree half taken apart. Judged by device and inode along the
// target's existing parent folders, so other names of the same folder
// (symbolic links, bind mounts) are caught too.
gboolean target_inside_source(DravikVfsPath* source, DravikVfsPath* target) {
  if (dravik_vfs_path_get_scheme(source) != DRAVIK_VFS_PATH_SCHEME_FILE ||
      dravik_vfs_path_get_scheme(target) != DRAVIK_VFS_PATH_SCHEME_FILE)
    return FALSE;
  kal::GChars source_name(dravik_vfs_path_dup_string(source));
  struct stat source_stat;
  // lstat() does not follow a link, so a symbolic link to a folder is no folder here: nothing can
  // be copied into the link itself.
  if (lstat(source_name.get(), &source_stat) != 0 || !S_ISDIR(source_stat.st_mode)) return FALSE;

  // The target need not exist yet, so the walk starts at its parent. For source /a/b and target
  // /a/b/c/d it looks at /a/b/c and then at /a/b, which matches.
  DravikVfsPath* parent = dravik_vfs_path_get_parent(target);
  if (parent == nullptr) return FALSE;
  kal::GChars parent_name(dravik_vfs_path_dup_string(parent));
  // The resolved name is absolute and free of links, so cutting off its last part leads to the
  // real parent and the walk ends at "/".
  char* real = realpath(parent_name.get(), nullptr);
  if (real == nullptr) return FALSE;
  std::string walk = real;
  free(real);
  for (;;) {
    struct stat st;
    if (stat(walk.c_str(), &st) == 0 && st.st_dev == source_stat.st_dev && st.st_ino == source_stat.st_ino)
      return TRUE;
    if (walk == "/") return FALSE;
    // The temporary lives until the end of the statement, so the string is copied before the name
    // is freed.
    walk = kal::GChars(g_path_get_dirname(walk.c_str())).get();
  }
}

void set_same_file_error(GError** error, DravikVfsPath* source, DravikVfsPath* target) {
  kal::GChars source_name(dravik_vfs_path_dup_display_name(source));
  kal::GChars target_name(dravik_vfs_path_dup_display_name(target));
  g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
              _("Cannot replace \"%s\" with \"%s\": they are the same file"), target_name.get(), source_name.get());
}

// Copies NODE and its later siblings, asking the user where a step fails. EXPLICIT_TARGET names
// the target of the first node only; the others go into TARGET_FOLDER under their own names. The
// top-level call may pass no folder because its node has no siblings. NEW_FILES receives the
// copies made at this level, not those below. Skipped items do not make it fail: FALSE means that
// an error ended the whole tree.
gboolean dravik_vfs_transfer_job_copy(DravikVfsTransferJob* job, DravikVfsTransferNode* node,
                                      DravikVfsPath* explicit_target, DravikVfsPath* target_folder, GList** new_files,
                                      GError** error) {
  DravikVfsJob* base = DRAVIK_VFS_JOB(job);
  kal::Error pending;

  for (gboolean first = TRUE; node != nullptr && !cancelled(job) && !pending; node = node->next, first = FALSE) {
    auto target = (first && explicit_target != nullptr)
                      ? kal::ref(explicit_target)
                      : kal::adopt(_dravik_vfs_path_child(target_folder, dravik_vfs_path_get_name(node->source_path)));

    // An item going into the trash is shown under its source name, as the trash picks the name
    // there.
    DravikVfsPath* shown =
        dravik_vfs_path_get_scheme(target.get()) == DRAVIK_VFS_PATH_SCHEME_TRASH ? node->source_path : target.get();
    kal::GChars display_name(g_filename_display_name(dravik_vfs_path_get_name(shown)));
    _dravik_vfs_job_info_message(base, display_name.get());

    // One round is one attempt at this item; only a "retry" answer to the skip question below
    // starts another.
    for (;;) {
      kal::Error err;
      kal::Ref<DravikVfsPath> made;
      gboolean skip = FALSE;

      // The copy attempt, with the replace question for existing targets.
      for (;;) {
        if (cancelled(job)) {
          set_cancelled_error(err.out());
          break;
        }
        if (_dravik_vfs_io_ops_copy_file(node->source_path, target.get(), kal::out(made),
                                         dravik_vfs_transfer_job_progress, job, err.out()))
          break;
        // An existing target is the only failure that leads to the replace question; other errors
        // go on to the skip question.
        if (!g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_EXIST)) break;
        err.reset();
        DravikVfsJobResponse response = _dravik_vfs_job_ask_replace(base, node->source_path, target.get());
        // An answer other than yes or no goes round again: the check at the top of the loop ends
        // it if the job was cancelled, otherwise the copy is tried anew.
        if (response == DRAVIK_VFS_JOB_RESPONSE_YES) {
          // A cancel that came with the answer replaces nothing.
          if (cancelled(job)) {
            set_cancelled_error(err.out());
            break;
          }
          // The target may be the source under another name: replacing it
          // would destroy the only copy.
          if (_dravik_vfs_io_ops_same_file(node->source_path, target.get())) {
            set_same_file_error(err.out(), node->source_path, target.get());
            break;
          }
          // Never removed first: the old item keeps its name until the new
          // one is complete, and stays when the copy fails or is cancelled.
          if (_dravik_vfs_io_ops_replace_file(node->source_path, target.get(), dravik_vfs_transfer_job_progress, job,
                                              err.out()))
            made = kal::ref(target.get());
          break;
        } else if (response == DRAVIK_VFS_JOB_RESPONSE_NO) {
          skip = TRUE;
          break;
        }
      }

      if (skip) break;

      if (!err) {
        if (node->children != nullptr) {
          kal::Error child_error;
          // The children go below the path that was really made, which can differ from the
          // requested target. No list is passed on, so a copied folder counts as one new file
          // whatever it holds.
          dravik_vfs_transfer_job_copy(job, node->children, nullptr, made.get(), nullptr, child_error.out());
          // Freed as soon as they are copied, so the memory of a large tree shrinks as the job
          // goes on.
          node_free(node->children);
          node->children = nullptr;
          if (child_error) {
            // Ends the loop over the siblings too, and so climbs through all levels of the tree.
            // The source of this folder is then not removed.
            pending = std::move(child_error);
            break;
          }
        }
        if (new_files != nullptr) *new_files = g_list_prepend(*new_files, made.release());

        // A move removes its source only now that the copy is complete.
        if (job->move) {
          for (;;) {
            kal::Error remove_error;
            // A source that is already gone counts as removed.
            if (_dravik_vfs_io_ops_remove(node->source_path, DRAVIK_VFS_IO_OPS_IGNORE_ENOENT, remove_error.out()))
              break;
            // A folder that still holds skipped items stays.
            if (g_error_matches(remove_error.get(), G_FILE_ERROR, G_FILE_ERROR_FAILED)) break;
            DravikVfsJobResponse response = _dravik_vfs_job_ask_skip(base, "%s", remove_error.message());
            if (response != DRAVIK_VFS_JOB_RESPONSE_RETRY) break;
          }
        }
        break;
      }

      // With a full disk the following files would most likely fail as well, so the tree is given
      // up instead of asking about each of them.
      if (g_error_matches(err.get(), G_FILE_ERROR, G_FILE_ERROR_NOSPC)) {
        pending = std::move(err);
        break;
      }
      // The message is passed as an argument and not as the format, since a percent sign in it
      // would be misread.
      DravikVfsJobResponse response = _dravik_vfs_job_ask_skip(base, "%s", err.message());
      if (response != DRAVIK_VFS_JOB_RESPONSE_RETRY) break;
    }
  }

  if (pending) {
    g_propagate_error(error, pending.release());
    return FALSE;
  }
  return TRUE;
}

// Files moved into the trash per sync of their records: few syncs, and
// still a cancel within a fraction of a second.
constexpr size_t kTrashBatch = 1024;

// Whether moving SOURCE to TARGET puts a local file into the trash (where
// the trash picks its name).
gboolean moves_into_trash(DravikVfsPath* source, DravikVfsPath* target) {
  if (dravik_vfs_path_get_scheme(source) != DRAVIK_VFS_PATH_SCHEME_FILE || !_dravik_vfs_path_in_trash(target))
    return FALSE;
  // Only targets directly below the trash root count; one deeper inside a trashed folder does not.
  DravikVfsPath* parent = dravik_vfs_path_get_parent(target);
  return parent != nullptr && dravik_vfs_path_is_root(parent);
}

// TRUE for empty lists as well, so the caller checks the count first.
gboolean all_pairs_into_trash(DravikVfsTransferJob* job) {
  GList* tp = job->target_path_list;
  for (GList* sp = job->source_node_list; sp != nullptr && tp != nullptr; sp = sp->next, tp = tp->next)
    if (!moves_into_trash(static_cast<DravikVfsTransferNode*>(sp->data)->source_path,
                          static_cast<DravikVfsPath*>(tp->data)))
      return FALSE;
  return TRUE;
}

// Forgets a pair that is done with (moved, or refused).
void drop_pair(DravikVfsTransferJob* job, GList* sp, GList* tp) {
  node_free(static_cast<DravikVfsTransferNode*>(sp->data));
  dravik_vfs_path_unref(static_cast<DravikVfsPath*>(tp->data));
  job->source_node_list = g_list_delete_link(job->source_node_list, sp);
  job->target_path_list = g_list_delete_link(job->target_path_list, tp);
}

// Reports ERROR unless there is none or it only stands for a cancel.
void report(DravikVfsJob* job, GError* error) {
  if (error != nullptr && !g_error_matches(error, G_FILE_ERROR, G_FILE_ERROR_INTR))
    _dravik_vfs_job_error(job, error);
}

}  // namespace

G_DEFINE_TYPE(DravikVfsTransferJob, dravik_vfs_transfer_job, DRAVIK_VFS_TYPE_INTERACTIVE_JOB)

static void dravik_vfs_transfer_job_execute(DravikVfsJob* base) {
  DravikVfsTransferJob* job = DRAVIK_VFS_TRANSFER_JOB(base);
  GList* new_files = nullptr;
  kal::Error error;

  _dravik_vfs_job_info_message(base, _("Collecting files..."));

  const guint total = g_list_length(job->source_node_list);
  // Taken before the first pass, which removes the finished pairs from the lists.
  const gboolean all_into_trash = job->move && total > 0 && all_pairs_into_trash(job);
  // Top-level items that reached their target; a folder counts as one.
  guint handled = 0;

  GList* sp = job->source_node_list;
  GList* tp = job->target_path_list;
  // First pass. An error here also keeps the second pass from running, but what was already moved
  // stays at its target.
  while (sp != nullptr && tp != nullptr && !error && !cancelled(job)) {
    // Moves into the trash go in batches: their records reach the disk
    // with one sync per batch.
    if (job->move && moves_into_trash(static_cast<DravikVfsTransferNode*>(sp->data)->source_path,
                                      static_cast<DravikVfsPath*>(tp->data))) {
      std::vector<GList*> batch_sources;
      std::vector<GList*> batch_targets;
      // Takes a run of neighbouring trash pairs and leaves sp and tp on the first pair after it,
      // so dropping links of the batch cannot invalidate them. 2500 such pairs make batches of
      // 1024, 1024 and 452.
      for (; sp != nullptr && tp != nullptr && batch_sources.size() < kTrashBatch; sp = sp->next, tp = tp->next) {
        auto* node = static_cast<DravikVfsTransferNode*>(sp->data);
        if (!moves_into_trash(node->source_path, static_cast<DravikVfsPath*>(tp->data))) break;
        batch_sources.push_back(sp);
        batch_targets.push_back(tp);
      }
      std::vector<DravikVfsPath*> sources(batch_sources.size());
      std::vector<DravikVfsPath*> made(batch_sources.size());
      for (size_t i = 0; i < sources.size(); ++i)
        sources[i] = static_cast<DravikVfsTransferNode*>(batch_sources[i]->data)->source_path;
      // The batch holds at least the pair tested above, so back() is valid. One name stands for
      // the whole batch.
      kal::GChars name(g_filename_display_name(dravik_vfs_path_get_name(sources.back())));
      _dravik_vfs_job_info_message(base, name.get());
      _dravik_vfs_io_ops_move_into_trash(sources.data(), guint(sources.size()), made.data());
      for (size_t i = 0; i < sources.size(); ++i) {
        if (made[i] != nullptr) {
          // The list takes over the reference to the made path and releases it at the end.
          new_files = g_list_prepend(new_files, made[i]);
          drop_pair(job, batch_sources[i], batch_targets[i]);
          ++handled;
        } else {
          // Left for the copy below, which tells why it cannot go.
          dravik_vfs_transfer_job_collect(job, static_cast<DravikVfsTransferNode*>(batch_sources[i]->data),
                                          error.out());
          if (error) break;
        }
      }
      // Counts items, not sizes, as nothing is copied here: 1024 of 2500 gives 40.96 percent.
      _dravik_vfs_job_percent(base, handled * 100.0 / total);
      continue;
    }

    DravikVfsTransferNode* node = static_cast<DravikVfsTransferNode*>(sp->data);
    DravikVfsPath* target = static_cast<DravikVfsPath*>(tp->data);
    // Remembered now because drop_pair() frees the links.
    GList* sp_next = sp->next;
    GList* tp_next = tp->next;

    gboolean drop = FALSE;
    // Checked before the move is tried. Only this pair is refused; the job goes on with the next
    // one.
    if (target_inside_source(node->source_path, target)) {
      kal::GChars display_name(dravik_vfs_path_dup_display_name(node->source_path));
      kal::Error inside_error;
      g_set_error(inside_error.out(), G_FILE_ERROR, G_FILE_ERROR_INVAL,
                  job->move ? _("Cannot move the folder \"%s\" into itself")
                            : _("Cannot copy the folder \"%s\" into itself"),
                  display_name.get());
      _dravik_vfs_job_error(base, inside_error.get());
      drop = TRUE;
    } else if (job->move) {
      DravikVfsPath* made = nullptr;
      // The error is ignored on purpose: a pair that cannot be moved directly stays in the lists,
      // is collected below, and gets copied and removed in the second pass, which reports its own
      // failures.
      if (_dravik_vfs_io_ops_move_file(node->source_path, target, &made, nullptr)) {
        new_files = g_list_prepend(new_files, made);
        drop = TRUE;
        ++handled;
      }
    }

    if (drop)
      drop_pair(job, sp, tp);
    else
      dravik_vfs_transfer_job_collect(job, node, error.out());
    sp = sp_next;
    tp = tp_next;
  }
  if (cancelled(job) && !error) set_cancelled_error(error.out());

  if (error) {
    report(base, error.get());
  } else {
    // Second pass, over the pairs left in the lists. An error that ends one tree does not stop the
    // following pairs; the first such error is kept and reported after the loop.
    kal::Error first_error;
    sp = job->source_node_list;
    tp = job->target_path_list;
    for (; sp != nullptr && tp != nullptr && !cancelled(job); sp = sp->next, tp = tp->next) {
      kal::Error err;
      guint before = g_list_length(new_files);
      dravik_vfs_transfer_job_copy(job, static_cast<DravikVfsTransferNode*>(sp->data),
                                   static_cast<DravikVfsPath*>(tp->data), nullptr, &new_files, err.out());
      // The call adds at most one entry, for the top-level item itself, so a skipped or failed
      // item adds nothing.
      handled += g_list_length(new_files) - before;
      if (err && !first_error) first_error = std::move(err);
    }
    if (first_error) report(base, first_error.get());
  }

  // Only given when every pair was bound for the trash, since the text speaks of nothing else. The
  // plural form follows the total, as in "12 of 40 items".
  if (cancelled(job) && all_into_trash) {
    kal::GChars summary(g_strdup_printf(
        ngettext("Cancelled: %u of %u item was moved into the trash; the others were left where they were.",
                 "Cancelled: %u of %u items were moved into the trash; the others were left where they were.",
                 total),
        handled, total));
    _dravik_vfs_job_set_summary(base, summary.get());
  }
  // Also reached after an error, so the files that did arrive are still announced; a cancelled job
  // announces none.
  if (!cancelled(job)) _dravik_vfs_job_new_files(base, new_files);
  dravik_vfs_path_list_free(new_files);
}

static void dravik_vfs_transfer_job_finalize(GObject* object) {
  DravikVfsTransferJob* job = DRAVIK_VFS_TRANSFER_JOB(object);
  // Frees the pairs still in the lists; those dropped during the run are gone from both.
  for (GList* lp = job->source_node_list; lp != nullptr; lp = lp->next)
    node_free(static_cast<DravikVfsTransferNode*>(lp->data));
  g_list_free(job->source_node_list);
  dravik_vfs_path_list_free(job->target_path_list);
  G_OBJECT_CLASS(dravik_vfs_transfer_job_parent_class)->finalize(object);
}

static void dravik_vfs_transfer_job_class_init(DravikVfsTransferJobClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_transfer_job_finalize;
  DRAVIK_VFS_JOB_CLASS(klass)->execute = dravik_vfs_transfer_job_execute;
}

static void dravik_vfs_transfer_job_init(DravikVfsTransferJob*) {}

// Makes the job without launching it. Pairs are formed up to the end of the shorter list, and each
// path gets its own reference. A root folder on either side makes the whole call fail with NULL
// and ERROR set.
DravikVfsJob* dravik_vfs_transfer_job_new(GList* source_path_list, GList* target_path_list, gboolean move,
                                          GError** error) {
  DravikVfsTransferJob* job = DRAVIK_VFS_TRANSFER_JOB(g_object_new(DRAVIK_VFS_TYPE_TRANSFER_JOB, nullptr));
  job->move = move;
  GList* sp = source_path_list;
  GList* tp = target_path_list;
  for (; sp != nullptr && tp != nullptr; sp = sp->next, tp = tp->next) {
    DravikVfsPath* source = static_cast<DravikVfsPath*>(sp->data);
    DravikVfsPath* target = static_cast<DravikVfsPath*>(tp->data);
    if (dravik_vfs_path_is_root(source) || dravik_vfs_path_is_root(target)) {
      _dravik_vfs_set_g_error_not_supported(error);
      // Finalize frees the pairs added so far.
      g_object_unref(job);
      return nullptr;
    }
    // Moving an item onto itself is already done, so the pair is left out. For a copy it is kept.
    if (move && dravik_vfs_path_equal(source, target)) continue;
    DravikVfsTransferNode* node = g_new0(DravikVfsTransferNode, 1);
    node->source_path = dravik_vfs_path_ref(source);
    job->source_node_list = g_list_prepend(job->source_node_list, node);
    job->target_path_list = g_list_prepend(job->target_path_list, dravik_vfs_path_ref(target));
  }
  // Prepending and reversing once keeps the building linear; both lists are turned, so the pairs
  // still match.
  job->source_node_list = g_list_reverse(job->source_node_list);
  job->target_path_list = g_list_reverse(job->target_path_list);
  return DRAVIK_VFS_JOB(job);
}

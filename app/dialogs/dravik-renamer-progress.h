// DravikRenamerProgress: carries a bulk rename out, one file per idle step
// while the caller waits in a nested main loop, with a progress bar, and
// asks on a failure whether to skip the file, revert what was renamed or
// stop. Renames run in an order in which every target is free in its turn:
// a chain of renames from its free end, a cycle (a swap) through one file
// parked under a free temporary name in its folder.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

#define DRAVIK_TYPE_RENAMER_PROGRESS (dravik_renamer_progress_get_type())
#define DRAVIK_RENAMER_PROGRESS(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_RENAMER_PROGRESS, DravikRenamerProgress))
#define DRAVIK_IS_RENAMER_PROGRESS(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_RENAMER_PROGRESS))

typedef struct _DravikRenamerProgress DravikRenamerProgress;
typedef struct _DravikRenamerProgressClass DravikRenamerProgressClass;
typedef struct _DravikRenamerProgressPrivate DravikRenamerProgressPrivate;

struct _DravikRenamerProgress {
  GtkAlignment parent_instance;
  DravikRenamerProgressPrivate* priv;
};

struct _DravikRenamerProgressClass {
  GtkAlignmentClass parent_class;
};

GType dravik_renamer_progress_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_renamer_progress_new(void) G_GNUC_MALLOC;

// Renames the files of PAIR_LIST (DravikRenamerPair) and returns when the
// run has ended; the list stays the caller's. Nothing while a run goes on.
void dravik_renamer_progress_run(DravikRenamerProgress* progress, GList* pair_list);
// Ends a running run after the current step.
void dravik_renamer_progress_cancel(DravikRenamerProgress* progress);
gboolean dravik_renamer_progress_running(DravikRenamerProgress* progress);

// Internal, shared with the tests: the progress bar.
GtkProgressBar* _dravik_renamer_progress_get_bar(DravikRenamerProgress* progress);

G_END_DECLS

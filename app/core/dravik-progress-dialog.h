// DravikProgressDialog: the window of one background file job. It shows
// the job's progress with an estimate of the time left and the job's
// current message, answers the job's questions and errors through the
// shared dialogs (showing itself at once for them), answers the job's end
// with the accept response and cancels the job on any response that
// dismisses it (Cancel, closing the window).
//
// The application creates it with "icon-name", "title", "job" and
// "screen", destroys it on any response and shows it 750 ms after the job
// started.
#pragma once

#include <gtk/gtk.h>

#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

typedef struct _DravikProgressDialogPrivate DravikProgressDialogPrivate;
typedef struct _DravikProgressDialogClass DravikProgressDialogClass;
typedef struct _DravikProgressDialog DravikProgressDialog;

#define DRAVIK_TYPE_PROGRESS_DIALOG (dravik_progress_dialog_get_type())
#define DRAVIK_PROGRESS_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_PROGRESS_DIALOG, DravikProgressDialog))
#define DRAVIK_PROGRESS_DIALOG_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_PROGRESS_DIALOG, DravikProgressDialogClass))
#define DRAVIK_IS_PROGRESS_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_PROGRESS_DIALOG))
#define DRAVIK_IS_PROGRESS_DIALOG_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_PROGRESS_DIALOG))
#define DRAVIK_PROGRESS_DIALOG_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_PROGRESS_DIALOG, DravikProgressDialogClass))

struct _DravikProgressDialogClass {
  GtkDialogClass parent_class;
};

struct _DravikProgressDialog {
  GtkDialog parent;
  DravikProgressDialogPrivate* priv;
};

GType dravik_progress_dialog_get_type(void) G_GNUC_CONST;

GtkWidget* dravik_progress_dialog_new(void);
GtkWidget* dravik_progress_dialog_new_with_job(DravikVfsJob* job);

// No new reference; NULL when the dialog follows no job.
DravikVfsJob* dravik_progress_dialog_get_job(DravikProgressDialog* progress_dialog);
// Follows JOB (or nothing) instead of the job followed so far.
void dravik_progress_dialog_set_job(DravikProgressDialog* progress_dialog, DravikVfsJob* job);

// The text of the time left after ELAPSED_MS milliseconds at PERCENT:
// "(%lu ... remaining)", or a single blank while there is no estimate (no
// time elapsed yet, or a percentage outside (0, 100]). A new string.
gchar* _dravik_progress_dialog_remaining_text(gint64 elapsed_ms, gdouble percent) G_GNUC_MALLOC;
// Tests replace the clock the dialog reads (microseconds of real time);
// NULL restores the system clock.
void _dravik_progress_dialog_set_clock(gint64 (*clock)(void));

G_END_DECLS

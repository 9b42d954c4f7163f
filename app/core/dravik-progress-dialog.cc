/*
 * Builds a dialog that follows one job: the job's signals drive the message, the progress bar and
 * the nested question and error dialogs, while the dialog's own responses flow back as a cancel.
 * Setting the job connects the signal handlers, and replacing it or disposing the dialog
 * disconnects them, so a handler runs only while the dialog is attached to that job. The time
 * estimate comes from the age of the dialog and the reported percentage, both read through one
 * replaceable clock. All state sits in a C++ private struct that is constructed and destroyed by
 * hand inside the GObject instance.
 */
#include "app/core/dravik-progress-dialog.h"

#include <glib/gi18n-lib.h>

#include <cmath>
#include <vector>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-util.h"
#include "config/kal-holders.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_JOB };

// One clock for the whole process: each dialog reads both its start time and the current time
// here, so the two can be subtracted.
gint64 (*dialog_clock)(void) = g_get_real_time;

}  // namespace

struct _DravikProgressDialogPrivate {
  kal::Ref<DravikVfsJob> job;
  // Declared after the job so that it is destroyed first: the handlers are disconnected while the
  // job reference still holds.
  std::vector<kal::Connection> job_handlers;  // on job
  gint64 start_time = 0;                      // microseconds
  gint64 last_time_update = 0;                // microseconds, 0 while never
  GtkWidget* progress_bar = nullptr;
  GtkWidget* message_label = nullptr;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikProgressDialog, dravik_progress_dialog, GTK_TYPE_DIALOG)

namespace {

// The job's signals reach the dialog first (connected swapped).

DravikVfsJobResponse job_ask(DravikProgressDialog* dialog, const gchar* message, DravikVfsJobResponse choices,
                             DravikVfsJob*) {
  // The question runs a main loop of its own, in which the dialog may be
  // closed.
  auto keep = kal::ref(dialog);
  // Showing the window now iterates the main loop until it is mapped, so the reference above must
  // already be held.
  gtk_widget_show_now(GTK_WIDGET(dialog));
  return dravik_dialogs_show_job_ask(GTK_WINDOW(dialog), message, choices);
}

DravikVfsJobResponse job_ask_replace(DravikProgressDialog* dialog, DravikVfsInfo* src_info, DravikVfsInfo* dst_info,
                                     DravikVfsJob*) {
  auto keep = kal::ref(dialog);
  gtk_widget_show_now(GTK_WIDGET(dialog));
  return dravik_dialogs_show_job_ask_replace(GTK_WINDOW(dialog), src_info, dst_info);
}

void job_error(DravikProgressDialog* dialog, const GError* error, DravikVfsJob*) {
  auto keep = kal::ref(dialog);
  gtk_widget_show_now(GTK_WIDGET(dialog));
  dravik_dialogs_show_job_error(GTK_WINDOW(dialog), error);
}

// The response is emitted synchronously and its handlers may destroy the dialog, so nothing
// touches the dialog afterwards. Accept is not among the answers that cancel, so a finished job is
// left alone.
void job_finished(DravikProgressDialog* dialog, DravikVfsJob*) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
}

void job_info_message(DravikProgressDialog* dialog, const gchar* message, DravikVfsJob*) {
  // Messages name files: plain text, never markup.
  gtk_label_set_text(GTK_LABEL(dialog->priv->message_label), message);
}

void job_percent(DravikProgressDialog* dialog, gdouble percent, DravikVfsJob*) {
  DravikProgressDialogPrivate* priv = dialog->priv;
  // NaN would pass through CLAMP unchanged because its comparisons are all false, hence the test
  // first. 250 % gives a full bar; NaN and infinity give an empty one.
  gdouble fraction = std::isfinite(percent) ? CLAMP(percent / 100.0, 0.0, 1.0) : 0.0;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(priv->progress_bar), fraction);

  // The estimate changes at most once a clock second.
  gint64 now = dialog_clock();
  // Only the text is held back; the bar itself has already moved. Both sides are whole seconds, so
  // updates at 11.1 s and 11.9 s share one text and 12.0 s gets a new one.
  if (now / G_USEC_PER_SEC == priv->last_time_update / G_USEC_PER_SEC) return;
  // Each time is cut to whole seconds before subtracting, so a start at 10.9 s and a report at
  // 11.1 s count as 1000 ms, and two times within the same second count as 0, which yields the
  // blank text.
  gint64 elapsed_ms = (now / G_USEC_PER_SEC - priv->start_time / G_USEC_PER_SEC) * 1000;
  kal::GChars text(_dravik_progress_dialog_remaining_text(elapsed_ms, percent));
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(priv->progress_bar), text.get());
  priv->last_time_update = now;
}

// Any answer that dismisses the dialog cancels the job. This runs as the
// dialog's first handler of "response", not as its class handler: the
// application destroys the dialog in a handler of its own, which would
// otherwise come first and leave no job to cancel.
void cancel_on_dismiss(DravikProgressDialog* dialog, gint response) {
  // A closed window arrives here as a delete event, the button as cancel. Other responses,
  // including the accept sent at the job's end, leave the job running or finished as it is.
  switch (response) {
    case GTK_RESPONSE_NO:
    case GTK_RESPONSE_CLOSE:
    case GTK_RESPONSE_CANCEL:
    case GTK_RESPONSE_DELETE_EVENT:
    case GTK_RESPONSE_REJECT:
    case GTK_RESPONSE_NONE:
      if (DravikVfsJob* job = dialog->priv->job.get()) dravik_vfs_job_cancel(job);
      break;
    default: break;
  }
}

// Swapping puts the dialog first and the job last in the handler's arguments. The cast hides the
// handler's type from the compiler, so its parameters have to be matched to the signal by hand.
template <typename Handler>
kal::Connection connect_job(DravikVfsJob* job, const char* signal, Handler handler, DravikProgressDialog* dialog) {
  return kal::Connection(job, g_signal_connect_swapped(job, signal, G_CALLBACK(handler), dialog));
}

}  // namespace

static void dravik_progress_dialog_init(DravikProgressDialog* dialog) {
  dialog->priv = static_cast<DravikProgressDialogPrivate*>(dravik_progress_dialog_get_instance_private(dialog));
  // GObject hands out zeroed raw memory, in which the C++ members must be constructed before use;
  // finalize runs the matching destructor.
  new (dialog->priv) DravikProgressDialogPrivate();
  DravikProgressDialogPrivate* priv = dialog->priv;
  // Time counts from the creation of the dialog, not from when a job is set, and a later change of
  // job does not restart it.
  priv->start_time = dialog_clock();

  // Connected during instance initialisation, before a caller can get hold of the dialog, which is
  // what puts it ahead of the application's handlers.
  g_signal_connect(dialog, "response", G_CALLBACK(cancel_on_dismiss), nullptr);
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  gtk_dialog_set_has_separator(GTK_DIALOG(dialog), FALSE);
  gtk_window_set_default_size(GTK_WINDOW(dialog), 350, -1);
  gtk_window_set_title(GTK_WINDOW(dialog), "");

  GtkWidget* table = gtk_table_new(3, 3, FALSE);
  gtk_container_set_border_width(GTK_CONTAINER(table), 6);
  gtk_table_set_row_spacings(GTK_TABLE(table), 6);
  gtk_table_set_col_spacings(GTK_TABLE(table), 5);
  gtk_box_pack_start(GTK_BOX(ruk_dialog_get_vbox(GTK_DIALOG(dialog))), table, TRUE, TRUE, 0);
  gtk_widget_show(table);

  GtkWidget* image = GTK_WIDGET(g_object_new(GTK_TYPE_IMAGE, "icon-size", GTK_ICON_SIZE_BUTTON, nullptr));
  ruk_binding_new(dialog, "icon-name", image, "icon-name");
  gtk_table_attach(GTK_TABLE(table), image, 0, 1, 0, 1, GTK_FILL, GtkAttachOptions(GTK_EXPAND | GTK_FILL), 0, 6);
  gtk_widget_show(image);

  GtkWidget* title_label = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(title_label), 0.0f, 0.5f);
  gtk_label_set_attributes(GTK_LABEL(title_label), dravik_pango_attr_list_big());
  ruk_binding_new(dialog, "title", title_label, "label");
  gtk_table_attach(GTK_TABLE(table), title_label, 1, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GtkAttachOptions(GTK_EXPAND | GTK_FILL), 0, 6);
  gtk_widget_show(title_label);

  priv->message_label = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(priv->message_label), 0.0f, 0.5f);
  // Cutting at the start keeps the end of a long path readable.
  gtk_label_set_ellipsize(GTK_LABEL(priv->message_label), PANGO_ELLIPSIZE_START);
  gtk_table_attach(GTK_TABLE(table), priv->message_label, 0, 2, 1, 2, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GTK_FILL, 0, 0);
  gtk_widget_show(priv->message_label);

  priv->progress_bar = gtk_progress_bar_new();
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(priv->progress_bar), " ");
  gtk_table_attach(GTK_TABLE(table), priv->progress_bar, 0, 2, 2, 3, GtkAttachOptions(GTK_EXPAND | GTK_FILL),
                   GTK_FILL, 0, 0);
  gtk_widget_show(priv->progress_bar);
}

// Dispose may run more than once; the second time the job is already null and the setter returns
// at once. The private struct stays usable until finalize, so the getter then simply gives NULL.
static void dravik_progress_dialog_dispose(GObject* object) {
  dravik_progress_dialog_set_job(DRAVIK_PROGRESS_DIALOG(object), nullptr);
  G_OBJECT_CLASS(dravik_progress_dialog_parent_class)->dispose(object);
}

static void dravik_progress_dialog_finalize(GObject* object) {
  // Only the destructor is called, since the memory belongs to the instance and GObject releases
  // it.
  DRAVIK_PROGRESS_DIALOG(object)->priv->~DravikProgressDialogPrivate();
  G_OBJECT_CLASS(dravik_progress_dialog_parent_class)->finalize(object);
}

static void dravik_progress_dialog_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_JOB: g_value_set_object(value, dravik_progress_dialog_get_job(DRAVIK_PROGRESS_DIALOG(object))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

static void dravik_progress_dialog_set_property(GObject* object, guint prop_id, const GValue* value,
                                                GParamSpec* pspec) {
  switch (prop_id) {
    case PROP_JOB:
      dravik_progress_dialog_set_job(DRAVIK_PROGRESS_DIALOG(object), DRAVIK_VFS_JOB(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, prop_id, pspec); break;
  }
}

static void dravik_progress_dialog_class_init(DravikProgressDialogClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_progress_dialog_dispose;
  gobject_class->finalize = dravik_progress_dialog_finalize;
  gobject_class->get_property = dravik_progress_dialog_get_property;
  gobject_class->set_property = dravik_progress_dialog_set_property;

  // With explicit notification, setting the same job again through the property stays silent; the
  // setter notifies after a real change.
  g_object_class_install_property(gobject_class, PROP_JOB,
                                  g_param_spec_object("job", "job", "job", DRAVIK_VFS_TYPE_JOB,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_EXPLICIT_NOTIFY |
                                                                  G_PARAM_STATIC_STRINGS)));
}

GtkWidget* dravik_progress_dialog_new(void) { return dravik_progress_dialog_new_with_job(nullptr); }

GtkWidget* dravik_progress_dialog_new_with_job(DravikVfsJob* job) {
  return GTK_WIDGET(g_object_new(DRAVIK_TYPE_PROGRESS_DIALOG, "job", job, nullptr));
}

DravikVfsJob* dravik_progress_dialog_get_job(DravikProgressDialog* progress_dialog) {
  return progress_dialog->priv->job.get();
}

// Taking the same job again is a no-op, so its handlers are never connected twice. The old
// handlers go before the old reference, as they are attached to that job. Switching jobs does not
// ask the old one to cancel.
void dravik_progress_dialog_set_job(DravikProgressDialog* progress_dialog, DravikVfsJob* job) {
  DravikProgressDialogPrivate* priv = progress_dialog->priv;
  if (priv->job.get() == job) return;
  priv->job_handlers.clear();
  priv->job = kal::ref(job);
  if (job != nullptr) {
    priv->job_handlers.push_back(connect_job(job, "ask", job_ask, progress_dialog));
    priv->job_handlers.push_back(connect_job(job, "ask-replace", job_ask_replace, progress_dialog));
    priv->job_handlers.push_back(connect_job(job, "error", job_error, progress_dialog));
    priv->job_handlers.push_back(connect_job(job, "finished", job_finished, progress_dialog));
    priv->job_handlers.push_back(connect_job(job, "info-message", job_info_message, progress_dialog));
    priv->job_handlers.push_back(connect_job(job, "percent", job_percent, progress_dialog));
  }
  g_object_notify(G_OBJECT(progress_dialog), "job");
}

gchar* _dravik_progress_dialog_remaining_text(gint64 elapsed_ms, gdouble percent) {
  // Only a share that was really made tells how long the rest takes: 0 %
  // would divide by zero, a share beyond 100 % or a clock that went back
  // would give a negative time (a huge one as an unsigned number).
  if (!(percent > 0.0 && percent <= 100.0) || elapsed_ms <= 0) return g_strdup(" ");
  gdouble elapsed = gdouble(elapsed_ms);
  // Assumes a steady pace: 10000 ms at 25 % makes 40000 ms in total, so 30000 ms or 30 seconds
  // remain.
  gdouble remaining = (elapsed * 100.0 / percent - elapsed) / 1000.0;
  // A tiny share gives times beyond any unsigned long (and any use).
  if (!(remaining >= 1.0) || remaining > 1e15) return g_strdup(" ");
  gulong seconds = gulong(remaining);

  gchar text[512];
  // Units round down and change only above the limit: 3600 seconds reads as 60 minutes, 3601 as 1
  // hour, and 7199 still as 1 hour. Likewise 60 stays in seconds and 61 becomes 1 minute.
  if (seconds > 3600) {
    gulong hours = seconds / 3600;
    g_snprintf(text, sizeof(text), g_dngettext(GETTEXT_PACKAGE, "(%lu hour remaining)", "(%lu hours remaining)", hours),
               hours);
  } else if (seconds > 60) {
    gulong minutes = seconds / 60;
    g_snprintf(text, sizeof(text),
               g_dngettext(GETTEXT_PACKAGE, "(%lu minute remaining)", "(%lu minutes remaining)", minutes), minutes);
  } else {
    g_snprintf(text, sizeof(text),
               g_dngettext(GETTEXT_PACKAGE, "(%lu second remaining)", "(%lu seconds remaining)", seconds), seconds);
  }
  return g_strdup(text);
}

// Replace the clock before creating a dialog, because its start time is read once, at creation;
// otherwise the elapsed time would mix two clocks.
void _dravik_progress_dialog_set_clock(gint64 (*clock)(void)) {
  dialog_clock = clock != nullptr ? clock : g_get_real_time;
}

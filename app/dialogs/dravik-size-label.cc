/*
 * Setting a file leads into update(), which shows a plain file's size at once or starts a counting
 * job for a folder. The job then reports through signals: each status rewrites the text, an error
 * replaces it, and the finish clears up. The label holds at most one job, and a new file, a change
 * of the file, a click on the throbber or finalization lets go of it through drop_job(). The
 * handlers carry a bare pointer to the label, so a job must be disconnected before the label
 * forgets it.
 */
#include "app/dialogs/dravik-size-label.h"
#include "app/dialogs/dravik-size-label-private.h"

#include <glib/gi18n-lib.h>
#include <locale.h>

#include <string>

#include "app/core/dravik-gtk-extensions.h"
#include "app/window/dravik-throbber.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "widgets/ruk-binding.h"

// The job is held only while a count runs, which is how the label knows that it is counting. The
// timer is held from its start until it fires or stop_throbber() removes it.
struct _DravikSizeLabelPrivate {
  kal::Ref<DravikVfsJob> job;
  kal::Ref<DravikFile> file;
  GtkWidget* label = nullptr;
  GtkWidget* throbber = nullptr;
  kal::Connection file_changed;
  kal::Source throbber_timer;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikSizeLabel, dravik_size_label, GTK_TYPE_HBOX)

namespace {

enum { PROP_0, PROP_FILE };

void set_text(DravikSizeLabel* self, const gchar* text) { gtk_label_set_text(GTK_LABEL(self->priv->label), text); }

// The timer goes first, as it would otherwise bring back the throbber hidden here.
void stop_throbber(DravikSizeLabel* self) {
  self->priv->throbber_timer.remove();
  dravik_throbber_set_animated(DRAVIK_THROBBER(self->priv->throbber), FALSE);
  gtk_widget_hide(self->priv->throbber);
}

// The label's handlers leave the job before anything else happens to it: a
// cancelled job still emits "finished", which must not reach a label that
// is gone or that counts another folder by then.
void drop_job(DravikSizeLabel* self, bool cancel) {
  // The local reference keeps the job alive through the disconnect and the cancel, while the label
  // already counts as idle.
  kal::Ref<DravikVfsJob> job = std::move(self->priv->job);
  if (!job) return;
  g_signal_handlers_disconnect_by_data(job.get(), self);
  if (cancel) dravik_vfs_job_cancel(job.get());
}

// Returning FALSE makes GLib destroy the source, so the holder forgets it first and will not
// remove it a second time. GLib runs timeouts without the GDK lock, which is why it is taken here.
gboolean on_throbber_timer(gpointer data) {
  auto* self = DRAVIK_SIZE_LABEL(data);
  gdk_threads_enter();
  self->priv->throbber_timer.forget();
  dravik_throbber_set_animated(DRAVIK_THROBBER(self->priv->throbber), TRUE);
  gtk_widget_show(self->priv->throbber);
  gdk_threads_leave();
  return FALSE;
}

void on_status_ready(DravikVfsJob*, guint64 total_size, guint file_count, guint directory_count,
                     guint unreadable_directory_count, gpointer data) {
  auto* self = DRAVIK_SIZE_LABEL(data);
  // The arguments are priority 300 (low) and an interval of 1000 ms. A count that finishes within
  // a second of its first status therefore shows no throbber, because on_finished() removes the
  // timer.
  if (!self->priv->throbber_timer)
    self->priv->throbber_timer = kal::Source(g_timeout_add_full(300, 1000, on_throbber_timer, self, nullptr));
  // Unreadable folders count as items too: 3 files, 2 folders and 1 unreadable folder give "6
  // items". The sum also picks the plural form.
  guint n = file_count + directory_count + unreadable_directory_count;
  kal::GChars size(dravik_vfs_humanize_size(total_size, nullptr, 0));
  kal::GChars text(g_strdup_printf(ngettext("%u item, totalling %s", "%u items, totalling %s", n), n, size.get()));
  set_text(self, text.get());
}

// Only the text changes; the job and the throbber are left to on_finished(), which keeps the
// message in place.
void on_error(DravikVfsJob*, const GError* error, gpointer data) {
  set_text(DRAVIK_SIZE_LABEL(data), error->message);
}

// The job has ended by itself, so it is dropped without a cancel. The last total or error stays on
// show.
void on_finished(DravikVfsJob*, gpointer data) {
  auto* self = DRAVIK_SIZE_LABEL(data);
  stop_throbber(self);
  drop_job(self, false);
}

// Runs for a new file and again on each "changed" of the current one. The old count ends before
// the NULL test, so clearing the file stops it as well.
void update(DravikSizeLabel* self) {
  DravikSizeLabelPrivate* priv = self->priv;
  stop_throbber(self);
  drop_job(self, true);
  DravikFile* file = priv->file.get();
  if (file == nullptr) return;

  if (dravik_file_is_directory(file)) {
    kal::Error error;
    priv->job = kal::adopt(dravik_vfs_deep_count(file->info->path, DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE, error.out()));
    if (!priv->job) {
      set_text(self, error.message());
      return;
    }
    // Each handler gets the label as its data, which is what drop_job() matches on to disconnect
    // all three.
    g_signal_connect(priv->job.get(), "error", G_CALLBACK(on_error), self);
    g_signal_connect(priv->job.get(), "finished", G_CALLBACK(on_finished), self);
    g_signal_connect(priv->job.get(), "status-ready", G_CALLBACK(on_status_ready), self);
    set_text(self, _("Calculating..."));
    return;
  }

  const struct lconv* numeric = localeconv();
  kal::GChars text(dravik_size_label_format_size(file->info->size, numeric->grouping, numeric->thousands_sep));
  set_text(self, text.get());
}

// A double click also arrives as GDK_2BUTTON_PRESS, which is passed on like other buttons. The job
// goes before the text is set, so no late status can overwrite the notice. The file stays set, and
// its next "changed" starts a new count.
gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  auto* self = DRAVIK_SIZE_LABEL(data);
  drop_job(self, true);
  stop_throbber(self);
  set_text(self, _("Calculation aborted"));
  return TRUE;
}

}  // namespace

static void dravik_size_label_init(DravikSizeLabel* self) {
  // GObject supplies only raw memory for the private part; placement new constructs the C++
  // holders in it, and finalize must destroy them by hand.
  self->priv = new (dravik_size_label_get_instance_private(self)) DravikSizeLabelPrivate();
  gtk_box_set_spacing(GTK_BOX(self), 6);

  GtkWidget* ebox = gtk_event_box_new();
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(ebox), FALSE);
  gtk_widget_add_events(ebox, GDK_BUTTON_PRESS_MASK);
  g_signal_connect(ebox, "button-press-event", G_CALLBACK(on_button_press), self);
  dravik_gtk_widget_set_tooltip(ebox, "%s", _("Click here to stop calculating the total size of the folder."));
  gtk_box_pack_start(GTK_BOX(self), ebox, FALSE, FALSE, 0);

  self->priv->throbber = dravik_throbber_new();
  // The event box follows the throbber's visibility, so neither is shown here and the clickable
  // area comes and goes with the throbber.
  ruk_binding_new(self->priv->throbber, "visible", ebox, "visible");
  gtk_container_add(GTK_CONTAINER(ebox), self->priv->throbber);

  self->priv->label = gtk_label_new("");
  gtk_misc_set_alignment(GTK_MISC(self->priv->label), 0.0f, 0.5f);
  gtk_label_set_selectable(GTK_LABEL(self->priv->label), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(self->priv->label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_box_pack_start(GTK_BOX(self), self->priv->label, TRUE, TRUE, 0);
  gtk_widget_show(self->priv->label);
}

// The job can outlive the label, so it is disconnected while the label is still whole. The
// parent's finalize frees the instance and has to come last.
static void dravik_size_label_finalize(GObject* object) {
  auto* self = DRAVIK_SIZE_LABEL(object);
  drop_job(self, true);
  self->priv->~DravikSizeLabelPrivate();
  G_OBJECT_CLASS(dravik_size_label_parent_class)->finalize(object);
}

static void dravik_size_label_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE: g_value_set_object(value, dravik_size_label_get_file(DRAVIK_SIZE_LABEL(object))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_size_label_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE:
      dravik_size_label_set_file(DRAVIK_SIZE_LABEL(object), static_cast<DravikFile*>(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_size_label_class_init(DravikSizeLabelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_size_label_finalize;
  gobject_class->get_property = dravik_size_label_get_property;
  gobject_class->set_property = dravik_size_label_set_property;
  g_object_class_install_property(gobject_class, PROP_FILE,
                                  g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

GtkWidget* dravik_size_label_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_SIZE_LABEL, nullptr)); }

DravikFile* dravik_size_label_get_file(DravikSizeLabel* size_label) {
  kal_return_val_if_fail(DRAVIK_IS_SIZE_LABEL(size_label), NULL);
  return size_label->priv->file.get();
}

void dravik_size_label_set_file(DravikSizeLabel* size_label, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_SIZE_LABEL(size_label));
  kal_return_if_fail(file == NULL || DRAVIK_IS_FILE(file));
  DravikSizeLabelPrivate* priv = size_label->priv;
  // Setting the same file again neither recounts nor notifies.
  if (priv->file.get() == file) return;
  // The connection belongs to the old file, so it is cut before that file's reference is given up.
  priv->file_changed.disconnect();
  priv->file = kal::ref(file);
  update(size_label);
  if (file != nullptr)
    priv->file_changed = kal::Connection(
        file, g_signal_connect_swapped(file, "changed", G_CALLBACK(+[](DravikSizeLabel* self) { update(self); }),
                                       size_label));
  g_object_notify(G_OBJECT(size_label), "file");
}

gchar* dravik_size_label_format_size(guint64 size, const gchar* grouping, const gchar* separator) {
  if (grouping == nullptr) grouping = "";
  if (separator == nullptr) separator = "";
  // Built backwards, so the separator goes in reversed too.
  std::string reversed_separator(separator);
  reversed_separator.assign(reversed_separator.rbegin(), reversed_separator.rend());
  std::string digits;
  const auto* group = reinterpret_cast<const guchar*>(grouping);
  guint count = 0;
  guint64 rest = size;
  // The body runs at least once, so a size of 0 gives "0".
  do {
    digits += static_cast<char>('0' + rest % 10);
    rest /= 10;
    ++count;
    // With group sizes 3 then 2 and a comma, 1234567 becomes "12,34,567": the 2 is the last size
    // and repeats. Testing the rest keeps a separator from leading the number, so 123 stays "123".
    if (*group != 0 && *group != 127 && count == *group && rest != 0) {
      digits += reversed_separator;
      count = 0;
      if (group[1] != 0) ++group;
    }
  } while (rest != 0);
  // This puts the digits in reading order and turns the separator's bytes back, so a multi-byte
  // separator comes out intact.
  std::string number(digits.rbegin(), digits.rend());

  kal::GChars bytes(g_strdup_printf(_("%s Bytes"), number.c_str()));
  // 1024 still gets the byte text alone; 1025 is the first size with both forms.
  if (size <= 1024) return bytes.release();
  kal::GChars human(dravik_vfs_humanize_size(size, nullptr, 0));
  return g_strdup_printf("%s (%s)", human.get(), bytes.get());
}

gboolean _dravik_size_label_is_counting(DravikSizeLabel* size_label) { return bool(size_label->priv->job); }

GtkLabel* _dravik_size_label_get_label(DravikSizeLabel* size_label) { return GTK_LABEL(size_label->priv->label); }

GtkWidget* _dravik_size_label_get_throbber_box(DravikSizeLabel* size_label) {
  return gtk_widget_get_parent(size_label->priv->throbber);
}

DravikVfsJob* _dravik_size_label_get_job(DravikSizeLabel* size_label) { return size_label->priv->job.get(); }

/*
 * Shows a file's owner, group and mode in a table of controls and turns the user's picks into
 * file-system jobs. A pick passes through the recursion question, becomes a PendingChange in the
 * queue, and start_pending() starts it once no other job is tracked; job_finished() then rereads
 * the file and starts the next. refresh() works the other way, from the file to the controls, with
 * their handlers blocked so that it causes no change itself. Dialogs run a main loop of their own,
 * so code that continues after one checks first that the chooser still shows the same file.
 */
#include "app/dialogs/dravik-permissions-chooser.h"

#include <glib/gi18n-lib.h>
#include <unistd.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "app/dialogs/dravik-permissions-chooser-private.h"
#include "config/kal-holders.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "vfs/users/dravik-vfs-user-manager.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_FILE, PROP_MUTABLE };

// The name has to stay column 0, because text_combo() draws that column for every combo box.
enum { GROUP_COLUMN_NAME, GROUP_COLUMN_ID, N_GROUP_COLUMNS };

// The shifts of the triplets, in the order of the access combos.
const guint kShifts[3] = {0, 3, 6};

// Shared by all choosers in the process, together with its data pointer.
DravikPermissionsChangeHook change_hook = nullptr;
gpointer change_hook_data = nullptr;

// A job the chooser started, followed until it ends: a job whose question
// finds no listener is cancelled without a word, so no job is let go early.
struct TrackedJob {
  // Holds the chooser's own reference. The connections are declared after it and so are destroyed
  // before it, which disconnects the handlers while the job surely exists.
  kal::Ref<DravikVfsJob> job;
  gboolean recursive = FALSE;
  kal::Connection ask;
  kal::Connection error;
  kal::Connection finished;
  // Connected for recursive jobs alone; see track_job().
  kal::Connection percent;
};

// A change decided on while another job still ran: jobs over one file run
// one after the other, since each reads the mode it changes from the disk
// and two at once would undo each other.
struct PendingChange {
  // Selects the values that count: gid for a group change, the two masks and modes for a mode
  // change.
  gboolean is_group = FALSE;
  // A mask names the bits to touch and the mode their new values, once for folders and once for
  // other files. A mask of 0 leaves that kind alone.
  guint dir_mask = 0, dir_mode = 0, file_mask = 0, file_mode = 0;
  guint gid = 0;
  gboolean recursive = FALSE;
  // start_pending() compares this pointer with the shown file. The reference keeps the address
  // from being reused for another file in the meantime.
  kal::Ref<DravikFile> file;
};

}  // namespace

// The widget pointers are borrowed from the widget tree and matter as long as the chooser is not
// destroyed; the file, the jobs and the queue are owned.
struct _DravikPermissionsChooserPrivate {
  kal::Ref<DravikFile> file;
  kal::Connection file_changed;

  GtkWidget* table = nullptr;
  GtkWidget* owner_label = nullptr;
  GtkWidget* group_combo = nullptr;
  // Indexed like kShifts: 0 others, 1 group, 2 owner.
  GtkWidget* access_combos[3] = {};
  GtkWidget* program_button = nullptr;
  GtkWidget* folder_warning_label = nullptr;
  GtkWidget* repair_button = nullptr;
  GtkWidget* progress_bar = nullptr;
  GtkWidget* stop_button = nullptr;

  std::list<std::unique_ptr<TrackedJob>> jobs;
  // First in, first out; start_pending() takes from the front.
  std::list<PendingChange> pending;
  // Set once the widget is destroyed: a question that returns afterwards
  // must do nothing more.
  gboolean destroyed = FALSE;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikPermissionsChooser, dravik_permissions_chooser, GTK_TYPE_VBOX)

namespace {

void refresh(DravikPermissionsChooser* chooser);
void start_pending(DravikPermissionsChooser* chooser);
void set_file(DravikPermissionsChooser* chooser, DravikFile* file);

GtkWidget* caption(const gchar* text, GtkWidget* control) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_bold());
  gtk_misc_set_alignment(GTK_MISC(label), 1.0f, 0.5f);
  if (control != nullptr) dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), control);
  gtk_widget_show(label);
  return label;
}

// A null label leaves the first column empty, which puts the warnings and the repair button under
// the controls.
void attach_row(GtkTable* table, guint row, GtkWidget* label, GtkWidget* control) {
  if (label != nullptr) gtk_table_attach(table, label, 0, 1, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  if (control != nullptr)
    gtk_table_attach(table, control, 1, 2, row, row + 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 0);
}

void attach_spacer(GtkTable* table, guint row) {
  GtkWidget* spacer = gtk_alignment_new(0.5f, 0.5f, 0.0f, 0.0f);
  gtk_widget_set_size_request(spacer, -1, 6);
  gtk_table_attach(table, spacer, 0, 2, row, row + 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_widget_show(spacer);
}

// The warning image and an italic note beside it.
GtkWidget* warning_box(const gchar* text, GtkWidget** label_out) {
  GtkWidget* box = gtk_hbox_new(FALSE, 6);
  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_DIALOG_WARNING, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.0f);
  gtk_box_pack_start(GTK_BOX(box), image, FALSE, FALSE, 0);
  gtk_widget_show(image);
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_small_italic());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  gtk_widget_show(label);
  // Gives the caller the label to show and hide; init binds the visibility of the folder warning's
  // box to it.
  if (label_out != nullptr) *label_out = label;
  // Its visibility is the chooser's business, whatever shows the page.
  gtk_widget_set_no_show_all(box, TRUE);
  return box;
}

// For a widget that is in no window, gtk_widget_get_toplevel() returns its topmost ancestor,
// possibly the chooser itself. The checks turn that case into null, and callers must be ready for
// it.
GtkWindow* toplevel_window(DravikPermissionsChooser* chooser) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(chooser));
  return (toplevel != nullptr && ruk_widget_is_toplevel(toplevel) && GTK_IS_WINDOW(toplevel))
             ? GTK_WINDOW(toplevel)
             : nullptr;
}

// Gives the row, 0 to 3 in the order of the levels in init, or -1 when no row is active.
gint access_of(GtkWidget* combo) { return gtk_combo_box_get_active(GTK_COMBO_BOX(combo)); }

// The group order: the file's group first, then the groups of ordinary
// accounts (id 100 and above) before the system's, each by name.
gint compare_groups(gconstpointer a, gconstpointer b, gpointer user_data) {
  auto* group_a = static_cast<DravikVfsGroup*>(const_cast<gpointer>(a));
  auto* group_b = static_cast<DravikVfsGroup*>(const_cast<gpointer>(b));
  auto* primary = static_cast<DravikVfsGroup*>(user_data);
  gid_t id_a = dravik_vfs_group_get_id(group_a);
  gid_t id_b = dravik_vfs_group_get_id(group_b);
  // Has to come before the tests for the file's group, or that group compared with itself would
  // come out as smaller.
  if (id_a == id_b) return 0;
  gid_t id_primary = dravik_vfs_group_get_id(primary);
  if (id_a == id_primary) return -1;
  if (id_b == id_primary) return 1;
  // With a file of group 1000, the ids 27, 100, 1000 and 1001 sort as 1000 first, then 100 and
  // 1001 by name, then 27.
  if ((id_a >= 100) != (id_b >= 100)) return id_a >= 100 ? -1 : 1;
  return g_ascii_strcasecmp(dravik_vfs_group_get_name(group_a), dravik_vfs_group_get_name(group_b));
}

// Fills the store and selects the file's group. The store must already be the model of the group
// combo, as the active row is set while rows are added.
void fill_groups(DravikPermissionsChooser* chooser, GtkListStore* store, DravikVfsUser* user, DravikVfsGroup* group) {
  GList* groups;
  // Root is offered every group; for anyone else the list holds the groups of the file's owner.
  if (geteuid() == 0) {
    auto manager = kal::adopt(dravik_vfs_user_manager_get_default());
    groups = dravik_vfs_user_manager_get_all_groups(manager.get());
  } else {
    // The user keeps its list, so the cells are copied and each group gets a reference. Both
    // branches thus end with a list that g_list_free_full() can release below.
    groups = g_list_copy(dravik_vfs_user_get_groups(user));
    for (GList* l = groups; l != nullptr; l = l->next) g_object_ref(l->data);
  }
  gid_t file_gid = dravik_vfs_group_get_id(group);
  bool listed = false;
  // The file may belong to a group that is not in the list. It is added then, since otherwise the
  // combo could not show the present state.
  for (GList* l = groups; l != nullptr && !listed; l = l->next)
    listed = dravik_vfs_group_get_id(static_cast<DravikVfsGroup*>(l->data)) == file_gid;
  if (!listed) groups = g_list_prepend(groups, g_object_ref(group));
  groups = g_list_sort_with_data(groups, compare_groups, group);

  GtkTreeIter iter;
  gint row = 0;
  gboolean system_separator = FALSE;
  for (GList* l = groups; l != nullptr; l = l->next, ++row) {
    auto* item = static_cast<DravikVfsGroup*>(l->data);
    gid_t id = dravik_vfs_group_get_id(item);
    if (row == 1 || (row >= 2 && !system_separator && id < 100)) {
      if (row >= 2) system_separator = TRUE;
      gtk_list_store_append(store, &iter);  // a row without a name separates
    }
    gtk_list_store_append(store, &iter);
    gtk_list_store_set(store, &iter, GROUP_COLUMN_NAME, dravik_vfs_group_get_name(item), GROUP_COLUMN_ID, guint(id),
                       -1);
    // refresh() has blocked group_changed(), so this selection starts no job.
    if (id == file_gid) gtk_combo_box_set_active_iter(GTK_COMBO_BOX(chooser->priv->group_combo), &iter);
  }
  g_list_free_full(groups, g_object_unref);
}

// "Full Name (login)" when the account has a full name.
gchar* owner_text(DravikVfsUser* user) {
  // The caller frees the result.
  const gchar* name = dravik_vfs_user_get_name(user);
  const gchar* real_name = dravik_vfs_user_get_real_name(user);
  gchar* text = (real_name != nullptr && *real_name != '\0') ? g_strdup_printf("%s (%s)", real_name, name)
                                                               : g_strdup(name);
  if (strlen(text) > 1023) {
    // Cut at a character boundary: the label takes only valid UTF-8.
    gchar* end = text + 1023;
    // Finds the last character that starts at or before byte 1023 and cuts in front of it. A
    // two-byte character in bytes 1022 and 1023 goes as a whole, leaving 1022 bytes. Text that is
    // not valid UTF-8 has no such boundaries and is cut at 1023 bytes.
    if (g_utf8_validate(text, -1, nullptr)) end = g_utf8_find_prev_char(text, text + 1024);
    *end = '\0';
  }
  return text;
}

// Runs when a file is set and on each "changed" of it. It sets every control from the file anew,
// so a pick that was never carried out disappears here.
void refresh(DravikPermissionsChooser* chooser) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  DravikFile* file = priv->file.get();
  if (file == nullptr) return;
  dravik_file_refresh_if_stale(file);

  // The match is on the data pointer, which is the chooser for the handlers connected at the end
  // of init. Without the block, each set_active below would look like a pick by the user and start
  // a job. Blocks are counted, so every path from here has to reach the unblock calls further
  // down.
  g_signal_handlers_block_matched(priv->group_combo, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, chooser);
  for (GtkWidget* combo : priv->access_combos)
    g_signal_handlers_block_matched(combo, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, chooser);
  g_signal_handlers_block_matched(priv->program_button, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, chooser);

  auto store = kal::adopt(gtk_list_store_new(N_GROUP_COLUMNS, G_TYPE_STRING, G_TYPE_UINT));
  // Each refresh starts with a new, empty store. It becomes the model before it is filled because
  // fill_groups() sets the active row; without a known user or group it stays empty.
  gtk_combo_box_set_model(GTK_COMBO_BOX(priv->group_combo), GTK_TREE_MODEL(store.get()));

  auto user = kal::adopt(dravik_file_get_user(file));
  if (!user) {
    gtk_label_set_text(GTK_LABEL(priv->owner_label), _("Unknown file owner"));
  } else {
    auto group = kal::adopt(dravik_file_get_group(file));
    if (group) fill_groups(chooser, store.get(), user.get(), group.get());
    kal::GChars text(owner_text(user.get()));
    gtk_label_set_text(GTK_LABEL(priv->owner_label), text.get());
  }

  guint mode = file->info->mode & 07777;
  // Shifting a triplet right by one drops its execute bit and leaves the row number. Mode 0754
  // gives others 4 >> 1 = 2 and group 5 >> 1 = 2, both "Read only", and owner 7 >> 1 = 3, "Read &
  // Write".
  for (guint n = 0; n < 3; ++n)
    gtk_combo_box_set_active(GTK_COMBO_BOX(priv->access_combos[n]), gint(((mode >> kShifts[n]) & 7) >> 1));

  DravikxFileInfo* info = DRAVIKX_FILE_INFO(file);
  // The program check box is offered for regular files of these two types or types the file info
  // counts as them, never for folders.
  gboolean regular = file->info->type == DRAVIK_VFS_FILE_TYPE_REGULAR;
  gboolean program = regular && (dravikx_file_info_has_mime_type(info, "application/x-executable") ||
                                 dravikx_file_info_has_mime_type(info, "application/x-shellscript"));
  if (program)
    gtk_widget_show(priv->program_button);
  else
    gtk_widget_hide(priv->program_button);
  // One execute bit is enough for the mark: 0744 shows as checked. Toggling the box, however, sets
  // or clears all three.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(priv->program_button), (mode & 0111) != 0);

  // Shifting by 2 lays each read bit over the execute bit of its triplet, so the test finds
  // triplets that have one without the other. For 0755 the result is 0; for 0754 it is 0001, as
  // others may read the folder but not enter it; 0711 is caught for group and others.
  if (dravik_file_is_directory(file) && ((mode ^ (mode >> 2)) & 0111) != 0) {
    gtk_widget_show(priv->folder_warning_label);
    // The warning appears in either case, but the button would be of no use to someone who cannot
    // change the mode.
    if (dravik_file_is_chmodable(file))
      gtk_widget_show(priv->repair_button);
    else
      gtk_widget_hide(priv->repair_button);
  } else {
    gtk_widget_hide(priv->folder_warning_label);
    gtk_widget_hide(priv->repair_button);
  }

  g_signal_handlers_unblock_matched(priv->program_button, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, chooser);
  for (GtkWidget* combo : priv->access_combos)
    g_signal_handlers_unblock_matched(combo, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, chooser);
  g_signal_handlers_unblock_matched(priv->group_combo, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, chooser);

  // Sent on every refresh, since a change of the file can also change whether its mode may be set.
  // The bindings made in init pass the value on to the controls.
  g_object_notify(G_OBJECT(chooser), "mutable");
}

// The file's real state back in the controls: a failed change makes no
// monitor event, and a cancelled question leaves the user's pick showing.
void reread(DravikPermissionsChooser* chooser) {
  if (chooser->priv->file) dravik_file_reload(chooser->priv->file.get());
}

// Locks the table while a recursive job is tracked. A job on a single file leaves the controls
// usable, which is why further picks can arrive while it runs and have to queue.
void update_job_state(DravikPermissionsChooser* chooser) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  gboolean recursive = FALSE;
  for (const auto& tracked : priv->jobs) recursive = recursive || tracked->recursive;
  gtk_widget_set_sensitive(priv->table, !recursive);
  if (!recursive) gtk_widget_hide(priv->progress_bar);
}

// Answers the job's "ask" signal; the return value goes back to the job.
DravikVfsJobResponse job_ask(DravikVfsJob* job, const gchar* message, DravikVfsJobResponse choices,
                             DravikPermissionsChooser* chooser) {
  if (dravik_vfs_job_cancelled(job)) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  gtk_widget_show(chooser->priv->progress_bar);
  GtkWindow* window = toplevel_window(chooser);
  // Without a window there is no one to ask, so the job is told to stop.
  if (window == nullptr) return DRAVIK_VFS_JOB_RESPONSE_CANCEL;
  return dravik_dialogs_show_job_ask(window, message, choices);
}

void job_error(DravikVfsJob* job, GError* error, DravikPermissionsChooser* chooser) {
  // After a cancel, errors are the expected result of stopping and are not shown.
  if (dravik_vfs_job_cancelled(job) || error == nullptr) return;
  gtk_widget_show(chooser->priv->progress_bar);
  dravik_dialogs_show_job_error(toplevel_window(chooser), error);
}

void job_percent(DravikVfsJob*, gdouble percent, DravikPermissionsChooser* chooser) {
  gdouble fraction = percent / 100.0;
  // Written as a negated comparison so that NaN ends up at 0 as well as negative values. A percent
  // of 250 is capped to 1.0, the upper end GTK accepts.
  if (!(fraction >= 0.0)) fraction = 0.0;
  if (fraction > 1.0) fraction = 1.0;
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(chooser->priv->progress_bar), fraction);
  gtk_widget_show(chooser->priv->progress_bar);
}

// The order matters. The job leaves the list first, because update_job_state() and start_pending()
// both judge by that list; the file is reread before the next job starts.
void job_finished(DravikVfsJob* job, DravikPermissionsChooser* chooser) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  for (auto it = priv->jobs.begin(); it != priv->jobs.end(); ++it) {
    if ((*it)->job.get() == job) {
      // The job's source holds its own reference while it emits.
      priv->jobs.erase(it);
      break;
    }
  }
  update_job_state(chooser);
  reread(chooser);
  start_pending(chooser);
}

// Takes over the caller's reference to the job. The handlers receive the bare chooser pointer and
// do not keep the chooser alive, so finalize has to drop the tracked jobs.
void track_job(DravikPermissionsChooser* chooser, DravikVfsJob* job, gboolean recursive) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  auto tracked = std::make_unique<TrackedJob>();
  tracked->job = kal::adopt(job);
  tracked->recursive = recursive;
  tracked->ask = kal::Connection(job, g_signal_connect(job, "ask", G_CALLBACK(job_ask), chooser));
  tracked->error = kal::Connection(job, g_signal_connect(job, "error", G_CALLBACK(job_error), chooser));
  tracked->finished = kal::Connection(job, g_signal_connect(job, "finished", G_CALLBACK(job_finished), chooser));
  // A change of a single file reports no progress and so does not bring up the bar this way.
  if (recursive)
    tracked->percent = kal::Connection(job, g_signal_connect(job, "percent", G_CALLBACK(job_percent), chooser));
  priv->jobs.push_back(std::move(tracked));
  // Clears what the job before may have left in the bar.
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(priv->progress_bar), 0.0);
  update_job_state(chooser);
}

// The change lives on the stack of this call, so a hook that needs it later has to copy it.
void report_change(DravikPermissionsChange change) {
  if (change_hook != nullptr) change_hook(&change, change_hook_data);
}

// Whether a question may still act: its dialog ran a main loop, in which
// the chooser may have been destroyed or given another file.
bool still_showing(DravikPermissionsChooser* chooser, DravikFile* file) {
  // Reads the private data, so the caller must hold a reference to the chooser across the dialog.
  return !chooser->priv->destroyed && chooser->priv->file.get() == file;
}

// The recursion question, or the preference's standing answer.
gint ask_recursive(DravikPermissionsChooser* chooser) {
  // Returns a GTK response: YES for the folder and all below it, NO for the folder alone, anything
  // else for no change at all.
  auto preferences = kal::adopt(dravik_preferences_get_default());
  DravikRecursivePermissions standing = DRAVIK_RECURSIVE_PERMISSIONS_ASK;
  g_object_get(preferences.get(), "misc-recursive-permissions", &standing, nullptr);
  if (standing == DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS) return GTK_RESPONSE_YES;
  // Any stored value other than "always" and "ask" counts as "never".
  if (standing != DRAVIK_RECURSIVE_PERMISSIONS_ASK) return GTK_RESPONSE_NO;

  GtkWidget* dialog = gtk_dialog_new_with_buttons(_("Question"), toplevel_window(chooser),
                                                  GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT |
                                                                 GTK_DIALOG_NO_SEPARATOR),
                                                  GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, GTK_STOCK_NO, GTK_RESPONSE_NO,
                                                  GTK_STOCK_YES, GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 6);
  gtk_container_set_border_width(GTK_CONTAINER(hbox), 8);
  gtk_box_pack_start(GTK_BOX(GTK_DIALOG(dialog)->vbox), hbox, TRUE, TRUE, 0);
  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_DIALOG_QUESTION, GTK_ICON_SIZE_DIALOG);
  gtk_misc_set_alignment(GTK_MISC(image), 0.5f, 0.0f);
  gtk_box_pack_start(GTK_BOX(hbox), image, FALSE, FALSE, 0);
  GtkWidget* vbox = gtk_vbox_new(FALSE, 6);
  gtk_box_pack_start(GTK_BOX(hbox), vbox, TRUE, TRUE, 0);
  GtkWidget* label = gtk_label_new(_("Apply recursively?"));
  gtk_label_set_attributes(GTK_LABEL(label), dravik_pango_attr_list_big_bold());
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);
  label = gtk_label_new(_("Do you want to apply your changes recursively to\n"
                          "all files and subfolders below the selected folder?"));
  gtk_misc_set_alignment(GTK_MISC(label), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);
  GtkWidget* button = gtk_check_button_new_with_mnemonic(_("Do _not ask me again"));
  dravik_gtk_widget_set_tooltip(button, "%s",
                                _("If you select this option your choice will be remembered and you won't be asked "
                                  "again. You can use the preferences dialog to alter your choice afterwards."));
  gtk_box_pack_start(GTK_BOX(vbox), button, FALSE, FALSE, 0);
  gtk_widget_show_all(hbox);

  // Held across the run: a parent that goes takes the dialog with it.
  auto keep_dialog = kal::ref(dialog);
  auto keep_button = kal::ref(button);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  // Can still be read when the dialog has been destroyed during the run, thanks to the reference
  // on the button.
  gboolean remember = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
  // The choice is remembered for No and Yes alone; cancelling or closing the dialog stores
  // nothing, even with the box checked.
  if (remember && response == GTK_RESPONSE_NO)
    g_object_set(preferences.get(), "misc-recursive-permissions", DRAVIK_RECURSIVE_PERMISSIONS_NEVER, nullptr);
  else if (remember && response == GTK_RESPONSE_YES)
    g_object_set(preferences.get(), "misc-recursive-permissions", DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS, nullptr);
  gtk_widget_destroy(dialog);
  return response;
}

// Decides the recursion for a change of FILE; FALSE when the change is off
// (the question was cancelled, or the chooser went meanwhile).
bool decide_recursion(DravikPermissionsChooser* chooser, DravikFile* file, gboolean* recursive) {
  *recursive = FALSE;
  // There is nothing below a plain file, so it goes ahead without a question.
  if (!dravik_file_is_directory(file)) return true;
  // Both references cover the main loop of the question, in which the last other one could be
  // dropped.
  auto keep = kal::ref(chooser);
  auto keep_file = kal::ref(file);
  gint response = ask_recursive(chooser);
  if (!still_showing(chooser, file)) return false;
  if (response == GTK_RESPONSE_YES) {
    *recursive = TRUE;
    return true;
  }
  // "No" still applies the change, but to the folder alone.
  if (response == GTK_RESPONSE_NO) return true;
  // Back to the file's real state: the controls show the user's pick.
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file));
  return false;
}

// Called from start_pending() alone, which makes sure that no other job is tracked.
void start_change(DravikPermissionsChooser* chooser, const PendingChange& change) {
  DravikFile* file = change.file.get();
  kal::Error error;
  DravikVfsJob* job =
      change.is_group
          ? dravik_vfs_change_group(file->info->path, gid_t(change.gid), change.recursive, error.out())
          : dravik_vfs_change_mode(file->info->path, DravikVfsFileMode(change.dir_mask),
                                   DravikVfsFileMode(change.dir_mode), DravikVfsFileMode(change.file_mask),
                                   DravikVfsFileMode(change.file_mode), change.recursive, error.out());
  // Reported before the check for failure, so the hook also hears of changes whose job could not
  // be started.
  report_change({change.is_group, change.dir_mask, change.dir_mode, change.file_mask, change.file_mode, change.gid,
                 change.recursive, job});
  if (job == nullptr) {
    dravik_dialogs_show_error(chooser, error.get(),
                              change.is_group ? _("Failed to change group") : _("Failed to apply new permissions"));
    return;
  }
  // Hands the job's reference over to the tracking entry.
  track_job(chooser, job, change.recursive);
}

// Goes through the queue until a job runs or nothing is left. A change that fails to start or is
// dropped leaves the job list empty, so the loop moves on to the next one instead of getting
// stuck.
void start_pending(DravikPermissionsChooser* chooser) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  while (priv->jobs.empty() && !priv->pending.empty()) {
    // Taken off the queue before it is started, so that a nested call of start_pending() cannot
    // pick up the same change again.
    PendingChange change = std::move(priv->pending.front());
    priv->pending.pop_front();
    // A change meant for a file no longer shown is dropped with it.
    if (change.file.get() == priv->file.get()) start_change(chooser, change);
  }
}

// Starts the change at once if no job is tracked; otherwise job_finished() gets to it later.
void queue_change(DravikPermissionsChooser* chooser, PendingChange change) {
  chooser->priv->pending.push_back(std::move(change));
  start_pending(chooser);
}

void start_change_mode(DravikPermissionsChooser* chooser, DravikFile* file, guint dir_mask, guint dir_mode,
                       guint file_mask, guint file_mode, gboolean recursive) {
  PendingChange change;
  change.dir_mask = dir_mask;
  change.dir_mode = dir_mode;
  change.file_mask = file_mask;
  change.file_mode = file_mode;
  change.recursive = recursive;
  change.file = kal::ref(file);
  queue_change(chooser, std::move(change));
}

void apply(DravikPermissionsChooser* chooser, guint dir_mask, guint dir_mode, guint file_mask, guint file_mode) {
  // A counted copy, not a plain pointer: the question below can run a main loop in which the
  // chooser is given another file.
  auto file = chooser->priv->file;
  if (!file) return;
  gboolean recursive = FALSE;
  if (!decide_recursion(chooser, file.get(), &recursive)) return;
  start_change_mode(chooser, file.get(), dir_mask, dir_mode, file_mask, file_mode, recursive);
}

// Turns a row into permission bits. "Read only" (2) in the group combo gives 2 * 2 = 4, shifted by
// 3: mode 040 under mask 060. Execute bits are outside the file mask, so plain files keep theirs.
void access_changed(GtkWidget* combo, DravikPermissionsChooser* chooser) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  if (!priv->file) return;
  guint shift = 0;
  for (guint n = 0; n < 3; ++n)
    if (priv->access_combos[n] == combo) shift = kShifts[n];
  gint value = access_of(combo);
  // No row is active, so there is no level to apply.
  if (value < 0) return;
  guint file_mode = (2u * guint(value)) << shift;
  guint file_mask = 6u << shift;
  guint dir_mask = file_mask;
  guint dir_mode = file_mode;
  // For a folder the execute bit follows the read bit, since reading without entering is what
  // refresh() warns about. "Read only" for the group becomes 050 under mask 070; "Write only"
  // becomes 020 and takes the execute bit away.
  if (dravik_file_is_directory(priv->file.get())) {
    dir_mask = 7u << shift;
    if ((file_mode & (4u << shift)) != 0) dir_mode |= 1u << shift;
  }
  apply(chooser, dir_mask, dir_mode, file_mask, file_mode);
}

void program_toggled(GtkToggleButton* button, DravikPermissionsChooser* chooser) {
  if (!chooser->priv->file) return;
  // The folder mask of 0 leaves folders untouched, and 0111 changes the execute bit for owner,
  // group and others together.
  apply(chooser, 0, 0, 0111, gtk_toggle_button_get_active(button) ? 0111 : 0);
}

void group_changed(GtkComboBox* combo, DravikPermissionsChooser* chooser) {
  auto file = chooser->priv->file;
  GtkTreeIter iter;
  // The combo has no active row when the owner or group of the file is unknown.
  if (!file || !gtk_combo_box_get_active_iter(combo, &iter)) return;
  guint gid = 0;
  gtk_tree_model_get(gtk_combo_box_get_model(combo), &iter, GROUP_COLUMN_ID, &gid, -1);
  gboolean recursive = FALSE;
  if (!decide_recursion(chooser, file.get(), &recursive)) return;
  PendingChange change;
  change.is_group = TRUE;
  change.gid = gid;
  change.recursive = recursive;
  change.file = file;
  queue_change(chooser, std::move(change));
}

void repair_clicked(GtkWidget*, DravikPermissionsChooser* chooser) {
  auto file = chooser->priv->file;
  GtkWindow* window = toplevel_window(chooser);
  if (!file || window == nullptr) return;

  GtkWidget* dialog = gtk_message_dialog_new(window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                             _("Correct folder permissions automatically?"));
  gtk_dialog_add_button(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(dialog), _("Correct folder permissions"), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           _("The folder permissions will be reset to a consistent state. Only users "
                                             "allowed to read the contents of this folder will be allowed to enter "
                                             "the folder afterwards."));
  auto keep = kal::ref(chooser);
  auto keep_dialog = kal::ref(dialog);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the dialog counts as cancelling. The chooser is checked after the run because it may
  // have been destroyed or given another file by then.
  if (response != GTK_RESPONSE_OK || !still_showing(chooser, file.get())) return;

  // Read after the dialog, so that a change made while it was open is taken into account.
  guint mode = file->info->mode;
  // The owner always gets read and execute; group and others get execute exactly where they can
  // read. Under mask 0511, mode 0640 gives 0510 for the masked bits and keeps the rest, which
  // makes 0750. The file mask is 0 and the change is not recursive, so just this folder is
  // touched.
  guint dir_mode = 0500;
  if ((mode & 040) != 0) dir_mode |= 0010;
  if ((mode & 004) != 0) dir_mode |= 0001;
  start_change_mode(chooser, file.get(), 0511, dir_mode, 0, 0, FALSE);
}

void stop_clicked(GtkWidget*, DravikPermissionsChooser* chooser) {
  // The jobs stay followed until they say they have finished, so that the
  // controls show what the cancelled job left behind.
  chooser->priv->pending.clear();
  for (const auto& tracked : chooser->priv->jobs) dravik_vfs_job_cancel(tracked->job.get());
  gtk_widget_hide(chooser->priv->progress_bar);
  // The controls are usable again at once, but a new pick waits in the queue until the cancelled
  // job has reported its end.
  gtk_widget_set_sensitive(chooser->priv->table, TRUE);
}

// fill_groups() adds separators as rows without setting any column, so their name reads back as
// null. The name returned by the model is a copy and has to be freed.
gboolean group_row_separator(GtkTreeModel* model, GtkTreeIter* iter, gpointer) {
  gchar* name = nullptr;
  gtk_tree_model_get(model, iter, GROUP_COLUMN_NAME, &name, -1);
  gboolean separator = name == nullptr;
  g_free(name);
  return separator;
}

GtkWidget* text_combo(GtkTreeModel* model) {
  GtkWidget* combo = model != nullptr ? gtk_combo_box_new_with_model(model) : gtk_combo_box_new();
  GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(combo), renderer, TRUE);
  gtk_cell_layout_set_attributes(GTK_CELL_LAYOUT(combo), renderer, "text", 0, nullptr);
  gtk_widget_show(combo);
  return combo;
}

// Jobs already running for the former file go on and stay tracked; its queued changes are dropped
// when start_pending() comes to them.
void set_file(DravikPermissionsChooser* chooser, DravikFile* file) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  if (priv->file.get() == file) return;
  // The handler is disconnected before the reference goes, so that the former file can no longer
  // call refresh().
  priv->file_changed = kal::Connection();
  priv->file.reset();
  if (file != nullptr) {
    priv->file = kal::ref(file);
    priv->file_changed =
        kal::Connection(file, g_signal_connect_swapped(file, "changed", G_CALLBACK(refresh), chooser));
    // Needs priv->file to be set, because refresh() takes the file from there.
    refresh(chooser);
  }
  g_object_notify(G_OBJECT(chooser), "file");
}

gboolean is_mutable(DravikPermissionsChooser* chooser) {
  return chooser->priv->file && dravik_file_is_chmodable(chooser->priv->file.get());
}

}  // namespace

static void dravik_permissions_chooser_init(DravikPermissionsChooser* chooser) {
  // The private memory comes from GObject without a constructor having run; finalize calls the
  // matching destructor.
  auto* priv = new (dravik_permissions_chooser_get_instance_private(chooser)) DravikPermissionsChooserPrivate();
  chooser->priv = priv;

  gtk_container_set_border_width(GTK_CONTAINER(chooser), 12);
  // Destroy can come well before finalize when someone holds a reference, for instance a question
  // still open. still_showing() relies on this flag in that time.
  g_signal_connect(chooser, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     DRAVIK_PERMISSIONS_CHOOSER(widget)->priv->destroyed = TRUE;
                   }),
                   nullptr);

  // The table starts at two by two and grows as rows are attached.
  priv->table = gtk_table_new(2, 2, FALSE);
  gtk_table_set_col_spacings(GTK_TABLE(priv->table), 12);
  gtk_table_set_row_spacings(GTK_TABLE(priv->table), 6);
  gtk_box_pack_start(GTK_BOX(chooser), priv->table, TRUE, TRUE, 0);
  gtk_widget_show(priv->table);
  GtkTable* table = GTK_TABLE(priv->table);

  // One model of the four access levels for the three combos.
  auto access_model = kal::adopt(gtk_list_store_new(1, G_TYPE_STRING));
  // The order is part of the arithmetic: row number times 2 gives the read and write bits, as used
  // in access_changed() and undone in refresh(). N_() marks the text for translation, and _()
  // looks it up when the row is filled.
  const gchar* levels[] = {N_("None"), N_("Write only"), N_("Read only"), N_("Read & Write")};
  for (const gchar* level : levels) {
    GtkTreeIter iter;
    gtk_list_store_append(access_model.get(), &iter);
    gtk_list_store_set(access_model.get(), &iter, 0, _(level), -1);
  }

  GtkWidget* hbox = gtk_hbox_new(FALSE, 6);
  priv->owner_label = gtk_label_new(_("Unknown"));
  gtk_misc_set_alignment(GTK_MISC(priv->owner_label), 0.0f, 0.5f);
  gtk_box_pack_start(GTK_BOX(hbox), priv->owner_label, TRUE, TRUE, 0);
  gtk_widget_show(priv->owner_label);
  gtk_widget_show(hbox);
  gtk_table_attach(table, caption(_("Owner:"), priv->owner_label), 0, 1, 0, 1, GTK_FILL, GTK_FILL, 0, 0);
  gtk_table_attach(table, hbox, 1, 2, 0, 1, GtkAttachOptions(GTK_EXPAND | GTK_FILL), GTK_FILL, 0, 6);

  for (guint n = 0; n < 3; ++n) priv->access_combos[n] = text_combo(GTK_TREE_MODEL(access_model.get()));
  attach_row(table, 1, caption(_("Access:"), priv->access_combos[2]), priv->access_combos[2]);
  attach_spacer(table, 2);

  priv->group_combo = text_combo(nullptr);
  gtk_combo_box_set_row_separator_func(GTK_COMBO_BOX(priv->group_combo), group_row_separator, nullptr, nullptr);
  attach_row(table, 3, caption(_("Group:"), priv->group_combo), priv->group_combo);
  attach_row(table, 4, caption(_("Access:"), priv->access_combos[1]), priv->access_combos[1]);
  attach_spacer(table, 5);
  attach_row(table, 6, caption(_("Others:"), priv->access_combos[0]), priv->access_combos[0]);
  attach_spacer(table, 7);

  priv->program_button = gtk_check_button_new_with_mnemonic(_("Allow this file to _run as a program"));
  // refresh() alone decides whether the button shows, so a gtk_widget_show_all() on the page must
  // not reach it. The caption and the warning are bound to its visibility.
  gtk_widget_set_no_show_all(priv->program_button, TRUE);
  GtkWidget* program_caption = caption(_("Program:"), priv->program_button);
  gtk_widget_set_no_show_all(program_caption, TRUE);
  ruk_binding_new(priv->program_button, "visible", program_caption, "visible");
  attach_row(table, 8, program_caption, priv->program_button);

  GtkWidget* program_warning = warning_box(
      _("Allowing untrusted programs to run\npresents a security risk to your system."), nullptr);
  ruk_binding_new(priv->program_button, "visible", program_warning, "visible");
  attach_row(table, 9, nullptr, program_warning);

  GtkWidget* folder_warning = warning_box(_("The folder permissions are inconsistent, you\n"
                                            "may not be able to work with files in this folder."),
                                          &priv->folder_warning_label);
  gtk_widget_set_no_show_all(priv->folder_warning_label, TRUE);
  ruk_binding_new(priv->folder_warning_label, "visible", folder_warning, "visible");
  // Shares row 9 with the program warning. refresh() shows that one for regular files and this one
  // for folders, so the two do not appear together.
  attach_row(table, 9, nullptr, folder_warning);

  GtkWidget* repair_box = gtk_hbox_new(FALSE, 6);
  gtk_widget_set_no_show_all(repair_box, TRUE);
  priv->repair_button = gtk_button_new_with_mnemonic(_("Correct folder permissions..."));
  gtk_widget_set_no_show_all(priv->repair_button, TRUE);
  dravik_gtk_widget_set_tooltip(priv->repair_button, "%s",
                                _("Click here to automatically fix the folder permissions."));
  gtk_box_pack_end(GTK_BOX(repair_box), priv->repair_button, FALSE, FALSE, 0);
  ruk_binding_new(priv->repair_button, "visible", repair_box, "visible");
  attach_row(table, 10, nullptr, repair_box);

  // The repair button is not in this list: refresh() hides it when the mode cannot be changed.
  for (GtkWidget* control : {priv->access_combos[0], priv->access_combos[1], priv->access_combos[2],
                             priv->group_combo, priv->program_button, program_warning, folder_warning})
    ruk_binding_new(chooser, "mutable", control, "sensitive");

  // Packed beside the table and not inside it, so the stop button stays usable while
  // update_job_state() has the table locked.
  GtkWidget* progress_box = gtk_hbox_new(FALSE, 6);
  gtk_widget_set_no_show_all(progress_box, TRUE);
  gtk_box_pack_start(GTK_BOX(chooser), progress_box, FALSE, FALSE, 0);
  priv->progress_bar = gtk_progress_bar_new();
  gtk_widget_set_no_show_all(priv->progress_bar, TRUE);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(priv->progress_bar), _("Please wait..."));
  gtk_box_pack_start(GTK_BOX(progress_box), priv->progress_bar, TRUE, TRUE, 0);
  ruk_binding_new(priv->progress_bar, "visible", progress_box, "visible");
  priv->stop_button = gtk_button_new();
  GtkWidget* image = gtk_image_new_from_stock(GTK_STOCK_CANCEL, GTK_ICON_SIZE_MENU);
  gtk_container_add(GTK_CONTAINER(priv->stop_button), image);
  gtk_widget_show(image);
  dravik_gtk_widget_set_tooltip(priv->stop_button, "%s", _("Stop applying permissions recursively."));
  gtk_box_pack_start(GTK_BOX(progress_box), priv->stop_button, FALSE, FALSE, 0);
  gtk_widget_show(priv->stop_button);

  // The chooser must remain the data argument of the combo and program button handlers, because
  // refresh() finds the handlers to block by it.
  for (GtkWidget* combo : priv->access_combos) g_signal_connect(combo, "changed", G_CALLBACK(access_changed), chooser);
  g_signal_connect(priv->group_combo, "changed", G_CALLBACK(group_changed), chooser);
  g_signal_connect(priv->program_button, "toggled", G_CALLBACK(program_toggled), chooser);
  g_signal_connect(priv->repair_button, "clicked", G_CALLBACK(repair_clicked), chooser);
  g_signal_connect(priv->stop_button, "clicked", G_CALLBACK(stop_clicked), chooser);
}

// Can run while a job is still active, as jobs hold no reference to the chooser.
static void dravik_permissions_chooser_finalize(GObject* object) {
  DravikPermissionsChooserPrivate* priv = DRAVIK_PERMISSIONS_CHOOSER(object)->priv;
  // Without widgets now: the jobs are stopped and let go, their handlers
  // with them.
  priv->pending.clear();
  for (const auto& tracked : priv->jobs) dravik_vfs_job_cancel(tracked->job.get());
  // Destroys the connections too, so no later signal of a cancelled job reaches the freed chooser.
  priv->jobs.clear();
  priv->file_changed = kal::Connection();
  priv->file.reset();
  // Ends the members constructed in init; GObject frees the memory itself.
  priv->~DravikPermissionsChooserPrivate();
  G_OBJECT_CLASS(dravik_permissions_chooser_parent_class)->finalize(object);
}

static void dravik_permissions_chooser_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* chooser = DRAVIK_PERMISSIONS_CHOOSER(object);
  switch (id) {
    case PROP_FILE: g_value_set_object(value, chooser->priv->file.get()); break;
    // Worked out on each read and not stored, so it follows the file as it is now.
    case PROP_MUTABLE: g_value_set_boolean(value, is_mutable(chooser)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_permissions_chooser_set_property(GObject* object, guint id, const GValue* value,
                                                    GParamSpec* pspec) {
  auto* chooser = DRAVIK_PERMISSIONS_CHOOSER(object);
  switch (id) {
    case PROP_FILE: set_file(chooser, static_cast<DravikFile*>(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_permissions_chooser_class_init(DravikPermissionsChooserClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_permissions_chooser_finalize;
  gobject_class->get_property = dravik_permissions_chooser_get_property;
  gobject_class->set_property = dravik_permissions_chooser_set_property;

  g_object_class_install_property(gobject_class, PROP_FILE,
                                  g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  // Read-only, so set_property has no case for it; refresh() announces possible changes.
  g_object_class_install_property(gobject_class, PROP_MUTABLE,
                                  g_param_spec_boolean("mutable", "mutable", "mutable", FALSE,
                                                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
}

GtkWidget* dravik_permissions_chooser_new(void) {
  return GTK_WIDGET(g_object_new(DRAVIK_TYPE_PERMISSIONS_CHOOSER, nullptr));
}

// The pointers are borrowed and stay valid no longer than the chooser's widgets.
void _dravik_permissions_chooser_get_widgets(DravikPermissionsChooser* chooser,
                                             DravikPermissionsChooserWidgets* widgets) {
  DravikPermissionsChooserPrivate* priv = chooser->priv;
  widgets->table = priv->table;
  widgets->owner_label = priv->owner_label;
  widgets->group_combo = priv->group_combo;
  for (guint n = 0; n < 3; ++n) widgets->access_combos[n] = priv->access_combos[n];
  widgets->program_button = priv->program_button;
  widgets->folder_warning_label = priv->folder_warning_label;
  widgets->repair_button = priv->repair_button;
  widgets->progress_bar = priv->progress_bar;
  widgets->stop_button = priv->stop_button;
}

// Replaces the former hook and its data together.
void _dravik_permissions_chooser_set_change_hook(DravikPermissionsChangeHook hook, gpointer user_data) {
  change_hook = hook;
  change_hook_data = user_data;
}

// Zero means that nothing runs and nothing waits. A cancelled job still counts until it has
// reported its end.
guint _dravik_permissions_chooser_count_jobs(DravikPermissionsChooser* chooser) {
  return guint(chooser->priv->jobs.size() + chooser->priv->pending.size());
}

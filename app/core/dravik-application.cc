/*
 * Starts file operations as jobs with a progress dialog, opens folders and files, and ends the
 * main loop when the last tracked window goes. The operations bring their path lists to
 * launch_job, directly or through collect_and_launch, which works out the targets; launch_job then
 * hands the dialog to dravik_application_take_window. One shared object holds the window list, the
 * timer that shows the dialogs, and the queue of new devices. Its init installs hooks that lead
 * folder and link activations back here; finalize takes them out and removes every source and
 * handler that carries a bare pointer to the object.
 */
#include "app/core/dravik-application.h"

#include <glib/gi18n-lib.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "app/core/dravik-app-seams.h"
#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-file-hooks.h"
#include "app/core/dravik-progress-dialog.h"
#include "app/core/dravik-util.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/extra-resource.h"
#include "config/velk-resource.h"
#include "config/velk-utils.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"
#include "vfs/apps/dravik-vfs-protocol-handlers.h"
#include "widgets/ruk-url-label.h"
#include "widgets/ruk-icon-names.h"

namespace {

// GObject reserves property id 0, so the real ids start at 1.
enum { PROP_0, PROP_DAEMON };

// Relative to the configuration resource: init loads the accelerator map from here and finalize
// writes it back.
const gchar kAccelsFile[] = "Dravik/accels.scm";

// A weak pointer, not a reference: the callers of dravik_application_get keep the object alive,
// and GObject resets this to null when the last of them lets go.
DravikApplication* the_application = nullptr;

using JobLauncher = DravikVfsJob* (*)(GList* source_path_list, GList* target_path_list, GError** error);

// Gives the deletion the shape of a JobLauncher. There is nothing to aim at, so the target list is
// ignored, and a caller may pass null or the source list again.
DravikVfsJob* unlink_stub(GList* source_path_list, GList*, GError**) {
  return dravik_vfs_unlink_files(source_path_list);
}

DravikVfsJob* mkdir_stub(GList* source_path_list, GList*, GError** error) {
  return dravik_vfs_make_directories(source_path_list, error);
}

DravikVfsJob* creat_stub(GList* source_path_list, GList*, GError** error) {
  return dravik_vfs_create_files(source_path_list, error);
}

// Looks at the scheme alone, so the trash folder itself counts as well as an entry in it. Moves
// into the trash and deletions out of it both rest on this.
bool is_trash_path(DravikVfsPath* path) { return dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH; }

// A PathList owns its nodes and one reference on each path, so paths go in with
// dravik_vfs_path_ref or as a reference handed over. Prepending changes the head, hence the
// pattern of release, prepend and reset: a plain reset would free the nodes still in use.
struct PathListDeleter {
  void operator()(GList* list) const { dravik_vfs_path_list_free(list); }
};
using PathList = std::unique_ptr<GList, PathListDeleter>;

// The volume-management machinery, for a volume manager that announces
// devices (see dravik_application_init).
gboolean volman_idle(gpointer data);

// Runs whenever the idle source goes, whether volman_idle returned FALSE or finalize removed it,
// so the id is non-zero just while the source exists. The other destroy notifies here keep the
// same rule for their ids.
void volman_idle_destroy(gpointer data) { DRAVIK_APPLICATION(data)->volman_idle_id = 0; }

void volman_watch_destroy(gpointer data) { DRAVIK_APPLICATION(data)->volman_watch_id = 0; }

// A larger number means a lower priority in GLib: 300 comes after the default idle priority of
// 200, so starting volume managers waits until other idle work is done.
void volman_add_idle(DravikApplication* application) {
  application->volman_idle_id =
      g_idle_add_full(300, volman_idle, application, volman_idle_destroy);
}

// The helper has exited. The watch id is still set at this point and is cleared by
// volman_watch_destroy after the return; the idle added here runs in a later round of the loop,
// finds the id at 0 and can start the next helper.
void volman_watch(GPid pid, gint, gpointer data) {
  gdk_threads_enter();
  auto* application = DRAVIK_APPLICATION(data);
  if (application->volman_idle_id == 0 && application->volman_udis != nullptr) volman_add_idle(application);
  g_spawn_close_pid(pid);
  gdk_threads_leave();
}

// Starts at most one helper at a time. GLib calls idle functions without the GDK lock, so it is
// taken here and released on the single way out.
gboolean volman_idle(gpointer data) {
  gdk_threads_enter();
  auto* application = DRAVIK_APPLICATION(data);
  // The preference is read when the queue is served, not when a device appears. Switched off, it
  // drops all waiting devices, which also ends the idle since the queue is then empty.
  if (!dravik_preferences_get_boolean("misc-volume-management")) {
    g_slist_free_full(application->volman_udis, g_free);
    application->volman_udis = nullptr;
  } else if (application->volman_watch_id == 0 && application->volman_udis != nullptr) {
    // The head is the latest arrival, as volman_device_added prepends: if A and then B are
    // announced before this runs, B is handled first and A after B's helper has exited.
    GSList* newest = application->volman_udis;
    // The entry leaves the queue before the start is tried, so a device whose helper cannot be
    // started is not tried again. The udi string is freed by its holder after the spawn has used
    // it.
    application->volman_udis = g_slist_remove_link(application->volman_udis, newest);
    kal::GChars udi(static_cast<gchar*>(newest->data));
    g_slist_free_1(newest);
    gchar* argv[] = {const_cast<gchar*>("kalmora-volman"), const_cast<gchar*>("--device-added"), udi.get(), nullptr};
    GPid pid;
    kal::Error error;
    // G_SPAWN_DO_NOT_REAP_CHILD is what lets the child watch below see the exit; without it GLib
    // would reap the process itself and volman_watch could not carry the queue on.
    if (dravik_vfs_spawn_on_screen(gdk_screen_get_default(), nullptr, argv, nullptr,
                                   GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), &pid, error.out())) {
      application->volman_watch_id =
          g_child_watch_add_full(300, pid, volman_watch, application, volman_watch_destroy);
    } else {
      g_warning("Failed to launch the volume manager (%s), make sure you have the \"kalmora-volman\" package "
                "installed.", error.message());
    }
  }
  // After a successful start the watch id is set and the idle ends, leaving the rest to
  // volman_watch. After a failed start the idle stays and goes on to the next device, if there is
  // one.
  gboolean again = application->volman_watch_id == 0 && application->volman_udis != nullptr;
  gdk_threads_leave();
  return again;
}

// The udi is copied because the signal's string belongs to the emitter. With an idle pending or a
// helper running, queueing is enough, as either of them comes back to the queue; a second idle
// would overwrite the id of the first.
void volman_device_added(DravikVfsVolumeManager*, const gchar* udi, DravikApplication* application) {
  application->volman_udis = g_slist_prepend(application->volman_udis, g_strdup(udi));
  if (application->volman_idle_id == 0 && application->volman_watch_id == 0) volman_add_idle(application);
}

// Removes the first entry equal to the udi and stops there, since the node the loop stands on has
// just been freed. A udi that is not queued changes nothing.
void volman_forget(DravikApplication* application, const gchar* udi) {
  for (GSList* l = application->volman_udis; l != nullptr; l = l->next) {
    if (std::strcmp(static_cast<gchar*>(l->data), udi) == 0) {
      g_free(l->data);
      application->volman_udis = g_slist_delete_link(application->volman_udis, l);
      break;
    }
  }
}

// A device that goes before its turn gets no helper. One whose helper is already running left the
// queue when that started, so this does nothing to it.
void volman_device_removed(DravikVfsVolumeManager*, const gchar* udi, DravikApplication* application) {
  volman_forget(application, udi);
}

// The queue entry is dropped once the eject command has been started, without waiting for its
// result. If it cannot be started, the device stays queued and the user is told.
void volman_device_eject(DravikVfsVolumeManager*, const gchar* udi, DravikApplication* application) {
  gchar* argv[] = {const_cast<gchar*>("kalmora-mount"), const_cast<gchar*>("-e"), const_cast<gchar*>("-h"),
                   const_cast<gchar*>(udi), nullptr};
  kal::Error error;
  if (dravik_vfs_spawn_async(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, error.out()))
    volman_forget(application, udi);
  else
    dravik_dialogs_show_error(gdk_screen_get_default(), error.get(), _("Failed to execute \"%s\""), "kalmora-mount");
}

// Every window given to dravik_application_take_window counts, progress dialogs and messages too,
// so a running job keeps the main loop alive after the last folder window has closed. In daemon
// mode an empty list does not end the loop.
void window_destroyed(GtkWidget* window, DravikApplication* application) {
  application->windows = g_list_remove(application->windows, window);
  // A window can go before the main loop runs (a dialog of the start-up
  // dispatch, say): there is no loop to quit then, and the entry point
  // does not start one for an empty list.
  if (application->windows == nullptr && !application->daemon && gtk_main_level() > 0) gtk_main_quit();
}

// One timer serves all waiting dialogs. With a first job at 0 ms and a second at 700 ms, both
// dialogs show at 750 ms, the second after a wait of 50 ms. A dialog destroyed earlier has left
// the list and does not flash up; one already visible is unaffected.
gboolean show_dialogs(gpointer data) {
  gdk_threads_enter();
  auto* application = DRAVIK_APPLICATION(data);
  for (GList* l = application->windows; l != nullptr; l = l->next)
    if (DRAVIK_IS_PROGRESS_DIALOG(l->data)) gtk_widget_show(GTK_WIDGET(l->data));
  gdk_threads_leave();
  return FALSE;
}

// Clearing the id when the timer has fired lets the next launch_job start a new one.
void show_dialogs_destroy(gpointer data) { DRAVIK_APPLICATION(data)->show_dialogs_timer_id = 0; }

// A job the user cancelled says what it did before it stopped (how many
// files went, that the others stayed), once its progress dialog is gone.
void tell_what_a_cancelled_job_did(DravikVfsJob* job, DravikApplication* application) {
  // Jobs that ran to their end, or have no summary to give, produce no message.
  if (!dravik_vfs_job_cancelled(job)) return;
  kal::GChars summary(dravik_vfs_job_dup_summary(job));
  if (!summary) return;
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GtkDialogFlags(0), GTK_MESSAGE_INFO, GTK_BUTTONS_CLOSE, "%s",
                                             summary.get());
  // Stored on the job by launch_job. The screen is used in place of a parent window, because that
  // window may have been closed while the job ran.
  auto* screen = static_cast<GdkScreen*>(g_object_get_data(G_OBJECT(job), "dravik-application-screen"));
  if (screen != nullptr) gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  gtk_window_set_title(GTK_WINDOW(dialog), _("Operation cancelled"));
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  // Taking the message into the window list keeps the main loop running until it is answered, even
  // when no other window is left.
  dravik_application_take_window(application, GTK_WINDOW(dialog));
  gtk_widget_show(dialog);
}

// The common end of all operations. PARENT may be a widget or a screen, and
// dravik_util_parse_parent yields the screen and, where there is one, the window. The n-th source
// belongs to the n-th target for launchers that use both lists, and the lists remain the caller's.
void launch_job(DravikApplication* application, gpointer parent, const gchar* icon_name, const gchar* title,
                JobLauncher launcher, GList* source_path_list, GList* target_path_list, GClosure* new_files_closure) {
  GtkWindow* window = nullptr;
  GdkScreen* screen = dravik_util_parse_parent(parent, &window);

  kal::Error error;
  auto job = kal::adopt(launcher(source_path_list, target_path_list, error.out()));
  // Without a job there is no dialog either; the error is shown at once and the function ends with
  // nothing tracked.
  if (!job) {
    dravik_dialogs_show_error(parent, error.get(), _("Failed to launch operation"));
    return;
  }
  // Connected before control returns to the main loop, so the closure is in place when the job
  // reports its new files from there.
  if (new_files_closure != nullptr) g_signal_connect_closure(job.get(), "new-files", new_files_closure, FALSE);
  g_object_set_data(G_OBJECT(job.get()), "dravik-application-screen", screen);
  // Connecting with the object ties the handler to the application's life: a job that outlives the
  // application does not call back with a dead pointer.
  g_signal_connect_object(job.get(), "finished", G_CALLBACK(tell_what_a_cancelled_job_did), application,
                          GConnectFlags(0));

  // The dialog's image takes the name as it is: the theme's own name for it.
  GtkIconTheme* icon_theme = screen != nullptr ? gtk_icon_theme_get_for_screen(screen) : gtk_icon_theme_get_default();
  // If the theme resolves nothing, the name is left as the caller gave it.
  if (const gchar* themed = ruk_icon_names_resolve(icon_theme, icon_name)) icon_name = themed;
  GtkWidget* dialog = GTK_WIDGET(g_object_new(DRAVIK_TYPE_PROGRESS_DIALOG, "icon-name", icon_name, "title", title,
                                              "job", job.get(), "screen", screen, nullptr));
  // Has to come before the window is taken, since dravik_application_take_window looks at the
  // transient parent to decide whether the dialog gets a window group of its own.
  if (window != nullptr) gtk_window_set_transient_for(GTK_WINDOW(dialog), window);
  // Any response destroys the dialog, and its destroy signal then takes it off the window list
  // through window_destroyed.
  g_signal_connect(dialog, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  dravik_application_take_window(application, GTK_WINDOW(dialog));

  // Above the folder updates a big job causes, or a busy window would keep
  // its progress dialog (and the Cancel button) from ever showing.
  if (application->show_dialogs_timer_id == 0)
    application->show_dialogs_timer_id =
        g_timeout_add_full(G_PRIORITY_HIGH, 750, show_dialogs, application, show_dialogs_destroy);
}

// A question dialog of the operations, on PARENT's window or screen.
gint ask_question(gpointer parent, const gchar* primary, const gchar* secondary, const gchar* yes_label) {
  GtkWindow* window = nullptr;
  GdkScreen* screen = dravik_util_parse_parent(parent, &window);
  // The text is passed as an argument to "%s" because it can contain file names, in which a
  // percent sign would otherwise be read as a format directive.
  GtkWidget* dialog = gtk_message_dialog_new(window, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", primary);
  // With a parent window the dialog takes the screen from it; without one the screen has to be set
  // by hand.
  if (window == nullptr) gtk_window_set_screen(GTK_WINDOW(dialog), screen);
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, yes_label, GTK_RESPONSE_YES,
                         nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_YES);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", secondary);
  // Runs a nested main loop, so other events, timers and jobs go on while the question is open.
  // Closing the dialog gives a response other than Cancel, which is why the callers compare with
  // GTK_RESPONSE_YES.
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  return response;
}

// The operations into a folder: each source's target is the folder's
// child of the source's name, or, for a file in the trash, of the name it
// had before it was trashed.
void collect_and_launch(DravikApplication* application, gpointer parent, const gchar* icon_name, const gchar* title,
                        JobLauncher launcher, GList* source_path_list, DravikVfsPath* target_path,
                        GClosure* new_files_closure) {
  // An empty selection ends here, without a job or a dialog.
  if (source_path_list == nullptr) return;
  PathList target_path_list;
  kal::Error error;
  for (GList* l = source_path_list; l != nullptr; l = l->next) {
    auto* source = static_cast<DravikVfsPath*>(l->data);
    // A path without a parent is a root and has no name to use in the target folder. One such
    // source refuses the whole operation: the loop ends, the error is shown below and no job
    // starts.
    if (dravik_vfs_path_get_parent(source) == nullptr) {
      g_set_error_literal(error.out(), G_FILE_ERROR, G_FILE_ERROR_INVAL, g_strerror(EINVAL));
      break;
    }
    // Stays null for a file outside the trash, and for a trashed one whose information or original
    // path gives no usable name.
    kal::GChars name;
    if (is_trash_path(source)) {
      auto info = kal::adopt(dravik_vfs_info_new_for_path(source, nullptr));
      if (info) {
        // A file trashed from "/srv/docs/a.txt" may carry another name in the trash, such as "a
        // 2.txt"; copied out into "/tmp" it becomes "/tmp/a.txt" again. A missing record comes
        // through as null and is accepted by the name function.
        kal::GChars original(dravik_vfs_info_get_metadata(info.get(), DRAVIK_VFS_METADATA_TRASH_ORIGINAL_PATH, nullptr));
        name.reset(_dravik_application_trash_target_name(original.get()));
      }
    }
    const gchar* chosen = name ? name.get() : dravik_vfs_path_get_name(source);
    target_path_list.reset(g_list_prepend(target_path_list.release(), dravik_vfs_path_relative(target_path, chosen)));
  }
  // Prepending built the list backwards. Turning it round restores the pairing with the sources;
  // without it the first source would get the last one's name.
  target_path_list.reset(g_list_reverse(target_path_list.release()));
  if (error) {
    dravik_dialogs_show_error(parent, error.get(), _("Failed to launch operation"));
    return;
  }
  launch_job(application, parent, icon_name, title, launcher, source_path_list, target_path_list.get(),
             new_files_closure);
}

bool resolves_unchanged(const gchar* name) { return g_path_is_absolute(name) || dravik_util_has_uri_scheme(name); }

// The file of a command-line name, relative ones below WORKING_DIRECTORY.
DravikFile* file_for_name(const gchar* working_directory, const gchar* name, GError** error) {
  if (resolves_unchanged(name)) return dravik_file_get_for_uri(name, error);
  kal::GChars joined(g_build_filename(working_directory, name, nullptr));
  return dravik_file_get_for_uri(joined.get(), error);
}

// Declared ahead because init installs it, while its body needs functions defined further down.
gboolean open_folder_hook(DravikFile* folder, GdkScreen* screen, GError** error);

// Links the user activates in the application's labels open by their
// scheme, as every other address does.
void open_url(GtkWidget* label, const gchar* url) {
  if (!dravik_vfs_mime_open_URI(url, gtk_widget_get_screen(label)))
    dravik_dialogs_show_error(label, nullptr, _("Failed to open \"%s\""), url);
}

}  // namespace

G_DEFINE_TYPE(DravikApplication, dravik_application, G_TYPE_OBJECT)

static void dravik_application_init(DravikApplication* application) {
  // This reference is held for the object's whole life and dropped in finalize.
  application->preferences = dravik_preferences_get_default();

  // Null means there is no accelerator file to load, and the built-in keys stay as they are.
  kal::GChars accels(extra_resource_lookup(VELK_RESOURCE_CONFIG, kAccelsFile));
  if (accels) gtk_accel_map_load(accels.get());

  application->volman = dravik_vfs_volume_manager_get_default();
  // The volume manager of the file-system layer announces no devices;
  // one that does declares "device-added" and its two siblings.
  if (application->volman != nullptr && g_signal_lookup("device-added", G_OBJECT_TYPE(application->volman)) != 0) {
    // These handlers carry the application as a plain pointer with no reference, so finalize has
    // to disconnect them before the object goes.
    g_signal_connect(application->volman, "device-added", G_CALLBACK(volman_device_added), application);
    g_signal_connect(application->volman, "device-removed", G_CALLBACK(volman_device_removed), application);
    g_signal_connect(application->volman, "device-eject", G_CALLBACK(volman_device_eject), application);
  }

  // File objects open folders through the application.
  dravik_file_hooks_set_open_folder(open_folder_hook);
  ruk_url_label_set_open_func(open_url);
}

static void dravik_application_finalize(GObject* object) {
  auto* application = DRAVIK_APPLICATION(object);

  // Accelerators changed while running are written out here, so they reach the file when the last
  // reference to the application is dropped.
  kal::GChars accels(velk_resource_save_location(VELK_RESOURCE_CONFIG, kAccelsFile, TRUE));
  if (accels) gtk_accel_map_save(accels.get());

  // Removing a source runs its destroy notify, which writes to this object, so it has to happen
  // before the parent's finalize frees the memory. A helper that is still running goes on by
  // itself.
  if (application->volman_watch_id != 0) g_source_remove(application->volman_watch_id);
  if (application->volman_idle_id != 0) g_source_remove(application->volman_idle_id);
  g_slist_free_full(application->volman_udis, g_free);
  application->volman_udis = nullptr;
  if (application->volman != nullptr) {
    // Matching on the data pointer removes all three device handlers in one call, and does nothing
    // if none were connected. The manager can outlive this object, so they must not stay behind.
    g_signal_handlers_disconnect_matched(application->volman, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         application);
    g_object_unref(application->volman);
  }

  if (application->show_dialogs_timer_id != 0) g_source_remove(application->show_dialogs_timer_id);

  // The windows go without the destroy handler: finalising is no reason
  // to quit a main loop.
  GList* windows = std::exchange(application->windows, nullptr);
  for (GList* l = windows; l != nullptr; l = l->next) {
    // The list was detached from the object beforehand, so the nodes walked here are not changed
    // by anyone while the windows are destroyed.
    g_signal_handlers_disconnect_by_func(l->data, reinterpret_cast<gpointer>(window_destroyed), application);
    gtk_widget_destroy(GTK_WIDGET(l->data));
  }
  g_list_free(windows);

  // Uninstall the folder hook unless another part has put its own there.
  DravikFileOpenFolderFunc installed = dravik_file_hooks_set_open_folder(nullptr);
  // The setter returns the function it replaces, so finding out what is installed means clearing
  // it first; a foreign function is then put back. The link opener below is handled the same way.
  if (installed != open_folder_hook) dravik_file_hooks_set_open_folder(installed);
  RukUrlLabelOpenFunc opener = ruk_url_label_set_open_func(nullptr);
  if (opener != open_url) ruk_url_label_set_open_func(opener);

  g_object_unref(application->preferences);
  // Chained up last, because it frees the instance that all the steps above still use.
  G_OBJECT_CLASS(dravik_application_parent_class)->finalize(object);
}

static void dravik_application_get_property(GObject* object, guint id, GValue* value, GParamSpec*) {
  if (id == PROP_DAEMON) g_value_set_boolean(value, DRAVIK_APPLICATION(object)->daemon);
}

// Goes through the public setter, so both ways of changing the value share its comparison.
static void dravik_application_set_property(GObject* object, guint id, const GValue* value, GParamSpec*) {
  if (id == PROP_DAEMON) dravik_application_set_daemon(DRAVIK_APPLICATION(object), g_value_get_boolean(value));
}

static void dravik_application_class_init(DravikApplicationClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_application_finalize;
  gobject_class->get_property = dravik_application_get_property;
  gobject_class->set_property = dravik_application_set_property;
  // The default of FALSE agrees with the zero-filled field of a new instance, so init need not set
  // it.
  g_object_class_install_property(
      gobject_class, PROP_DAEMON,
      g_param_spec_boolean("daemon", "daemon", "daemon", FALSE, GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

// Each call gives the caller a reference to drop, the first one included: there it is the
// reference the object was created with. If all are dropped, the next call builds a new
// application.
DravikApplication* dravik_application_get(void) {
  if (the_application != nullptr) return DRAVIK_APPLICATION(g_object_ref(the_application));
  the_application = DRAVIK_APPLICATION(g_object_new(DRAVIK_TYPE_APPLICATION, nullptr));
  g_object_add_weak_pointer(G_OBJECT(the_application), reinterpret_cast<gpointer*>(&the_application));
  return the_application;
}

gboolean dravik_application_get_daemon(DravikApplication* application) {
  kal_return_val_if_fail(DRAVIK_IS_APPLICATION (application), FALSE);
  return application->daemon;
}

void dravik_application_set_daemon(DravikApplication* application, gboolean daemon) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  // Brings any non-zero value to 1, so that 4 and TRUE compare as equal and cause no needless
  // notification.
  daemon = !!daemon;
  if (application->daemon == daemon) return;
  // Switching daemon mode off does not end the main loop by itself, even with no windows; the flag
  // is looked at when a window is destroyed.
  application->daemon = daemon;
  g_object_notify(G_OBJECT(application), "daemon");
}

// Returns the main windows, oldest first, and leaves out dialogs. The list nodes are the caller's
// to free, but the windows carry no extra reference.
GList* dravik_application_get_windows(DravikApplication* application) {
  kal_return_val_if_fail(DRAVIK_IS_APPLICATION (application), NULL);
  GList* windows = nullptr;
  // The list is newest first; prepending turns it round.
  for (GList* l = application->windows; l != nullptr; l = l->next)
    if (_dravik_seam_is_main_window(GTK_WINDOW(l->data))) windows = g_list_prepend(windows, l->data);
  return windows;
}

// Unlike dravik_application_get_windows this counts dialogs as well, so it is TRUE while just a
// progress dialog remains, even one not shown yet.
gboolean dravik_application_has_windows(DravikApplication* application) {
  kal_return_val_if_fail(DRAVIK_IS_APPLICATION (application), FALSE);
  return application->windows != nullptr;
}

void dravik_application_take_window(DravikApplication* application, GtkWindow* window) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  kal_return_if_fail(GTK_IS_WINDOW (window));
  // A window of its own group keeps its modal dialogs from blocking the
  // other windows; a transient one stays with its parent's.
  if (gtk_window_get_transient_for(window) == nullptr) {
    // The reference from gtk_window_group_new is kept for the window's lifetime, and the weak
    // notify drops it when the window is finalised.
    GtkWindowGroup* group = gtk_window_group_new();
    gtk_window_group_add_window(group, window);
    g_object_weak_ref(G_OBJECT(window), [](gpointer data, GObject*) { g_object_unref(data); }, group);
  }
  // The list holds bare pointers, so this handler is what keeps it free of dead windows. It must
  // stay connected for as long as the window is listed.
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), application);
  application->windows = g_list_prepend(application->windows, window);
}

namespace {

// Reports a failure through the error alone and leaves showing it to the caller. The folder is set
// before the window is shown, so it appears with its contents chosen.
GtkWidget* open_window(DravikApplication* application, DravikFile* directory, GdkScreen* screen, GError** error) {
  // The time and a random number make up the role, so two windows opened within the same second
  // still get different ones.
  kal::GChars role(g_strdup_printf("Dravik-%u-%u", guint(std::time(nullptr)), g_random_int()));
  if (screen == nullptr) screen = gdk_screen_get_default();
  GtkWindow* window = _dravik_seam_window_new(role.get(), screen, error);
  if (window == nullptr) return nullptr;
  dravik_application_take_window(application, window);
  _dravik_seam_window_set_current_directory(window, directory);
  gtk_widget_show(GTK_WIDGET(window));
  return GTK_WIDGET(window);
}

// The preference applies once this process has a window or runs as a daemon. A process just
// started for a folder has neither, so it opens the folder itself; without that condition it would
// start yet another process, and so on.
bool wants_new_process(DravikApplication* application) {
  return dravik_preferences_get_boolean("in-new-process") && (application->daemon || application->windows != nullptr);
}

// Called for folders that file objects open. Handing the folder to a new process counts as
// success, because a failed start is shown to the user by the launcher's side and does not come
// back here.
gboolean open_folder_hook(DravikFile* folder, GdkScreen* screen, GError** error) {
  auto application = kal::adopt(dravik_application_get());
  if (wants_new_process(application.get())) {
    _dravik_seam_open_folder_in_new_process(folder, screen);
    return TRUE;
  }
  return open_window(application.get(), folder, screen, error) != nullptr;
}

}  // namespace

// Adds the error dialog to open_window, so a caller that gets null need not tell the user again.
GtkWidget* dravik_application_open_window(DravikApplication* application, DravikFile* directory, GdkScreen* screen) {
  kal_return_val_if_fail(DRAVIK_IS_APPLICATION (application), NULL);
  kal_return_val_if_fail(DRAVIK_IS_FILE (directory), NULL);
  kal::Error error;
  GtkWidget* window = open_window(application, directory, screen, error.out());
  if (window == nullptr) {
    kal::GChars name(dravik_vfs_path_dup_display_name(directory->info->path));
    dravik_dialogs_show_error(screen, error.get(), _("Failed to open \"%s\""), name.get());
  }
  return window;
}

// Null has two meanings here: the folder went to another process, or the window could not be
// opened. A caller cannot take it as a sign of failure.
GtkWidget* dravik_application_open_window_or_process(DravikApplication* application, DravikFile* directory,
                                                     GdkScreen* screen) {
  kal_return_val_if_fail(DRAVIK_IS_APPLICATION (application), NULL);
  kal_return_val_if_fail(DRAVIK_IS_FILE (directory), NULL);
  if (wants_new_process(application)) {
    _dravik_seam_open_folder_in_new_process(directory, screen != nullptr ? screen : gdk_screen_get_default());
    return nullptr;
  }
  return dravik_application_open_window(application, directory, screen);
}

// All names are resolved before the renamer opens, so the first bad one returns FALSE with the
// error and no dialog appears. A null FILENAMES gives an empty list.
gboolean dravik_application_bulk_rename(DravikApplication*, const gchar* working_directory, gchar** filenames,
                                        gboolean standalone, GdkScreen* screen, gboolean new_process,
                                        GError** error) {
  kal_return_val_if_fail(working_directory != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  auto current_directory = kal::adopt(dravik_file_get_for_uri(working_directory, error));
  if (!current_directory) return FALSE;
  if (screen == nullptr) screen = gdk_screen_get_default();
  kal::FileList files;
  for (gchar** name = filenames; name != nullptr && *name != nullptr; ++name) {
    DravikFile* file = file_for_name(working_directory, *name, error);
    if (file == nullptr) return FALSE;
    // The list takes over the file's reference, so an early return in a later round releases the
    // files gathered so far.
    files.reset(g_list_prepend(files.release(), file));
  }
  files.reset(g_list_reverse(files.release()));
  return _dravik_seam_show_renamer_dialog(screen, current_directory.get(), files.get(), standalone, new_process,
                                          error);
}

// Works in two passes. A name that cannot be resolved stops the first pass before anything is
// opened: for "a", a bad name and "c", not even "a" opens. In the second pass a failed launch is
// shown and ends the loop, but files already launched stay open and the result is TRUE.
gboolean dravik_application_process_filenames(DravikApplication* application, const gchar* working_directory,
                                              gchar** filenames, GdkScreen* screen, GError** error) {
  kal_return_val_if_fail(DRAVIK_IS_APPLICATION (application), FALSE);
  kal_return_val_if_fail(working_directory != NULL, FALSE);
  kal_return_val_if_fail(error == NULL || *error == NULL, FALSE);
  if (screen == nullptr) screen = gdk_screen_get_default();
  kal::FileList files;
  for (gchar** name = filenames; name != nullptr && *name != nullptr; ++name) {
    // A local error is used because the message is needed twice, for the dialog and for the
    // caller's error, and the caller may have passed NULL for the latter.
    kal::Error failure;
    DravikFile* file = file_for_name(working_directory, *name, failure.out());
    if (file == nullptr) {
      dravik_dialogs_show_error(screen, failure.get(), _("Failed to open \"%s\""), *name);
      g_set_error(error, failure->domain, failure->code, _("Failed to open \"%s\": %s"), *name, failure.message());
      return FALSE;
    }
    files.reset(g_list_prepend(files.release(), file));
  }
  files.reset(g_list_reverse(files.release()));
  for (GList* l = files.get(); l != nullptr; l = l->next) {
    auto* file = DRAVIK_FILE(l->data);
    kal::Error failure;
    if (!dravik_file_launch(file, screen, failure.out())) {
      dravik_dialogs_show_error(screen, failure.get(), _("Failed to open \"%s\""), file->info->display_name);
      break;
    }
  }
  return TRUE;
}

// Returns the last part of the path as a new string, or null if it cannot name a file.
// "/srv/a.txt" gives "a.txt" and "/srv/docs/" gives "docs"; "/" gives "/", "" gives "." and
// "dir/.." gives "..", all three of which are refused.
gchar* _dravik_application_trash_target_name(const gchar* original_path) {
  if (original_path == nullptr) return nullptr;
  kal::GChars name(g_path_get_basename(original_path));
  // "." is what an empty path gives; ".." and "" would name the folder
  // itself or nothing at all.
  if (std::strcmp(name.get(), ".") == 0 || std::strcmp(name.get(), "..") == 0 || *name.get() == '\0' ||
      std::strchr(name.get(), '/') != nullptr)
    return nullptr;
  return name.release();
}

// ORIGINAL_PATH must not be null. A path with a usable last name comes back unchanged, as a copy
// the caller frees.
gchar* _dravik_application_restore_target(const gchar* original_path, const gchar* own_name) {
  kal::GChars name(_dravik_application_trash_target_name(original_path));
  if (name) return g_strdup(original_path);
  // A record whose path ends in no usable name ("/", "dir/.."): back into
  // the folder it gives, under the name the entry had in the trash, never
  // onto that folder itself.
  std::string folder = original_path;
  while (!folder.empty() && folder.back() == '/') folder.pop_back();
  // Cuts off the unusable last part. With the own name "a.txt", "/srv/docs/.." becomes
  // "/srv/docs/" and then "/srv/docs/a.txt"; "/" was stripped to nothing above, finds no slash,
  // and gives "/a.txt".
  size_t slash = folder.rfind('/');
  folder = slash == std::string::npos ? std::string("/") : folder.substr(0, slash + 1);
  return g_build_filename(folder.c_str(), own_name, nullptr);
}

void dravik_application_copy_to(DravikApplication* application, gpointer parent, GList* source_path_list,
                                GList* target_path_list, GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  // Sources and targets are matched by position, so both lists need the same length.
  kal_return_if_fail(g_list_length(source_path_list) == g_list_length(target_path_list));
  launch_job(application, parent, "stock_folder-copy", _("Copying files..."), dravik_vfs_copy_files,
             source_path_list, target_path_list, new_files_closure);
}

// Takes a folder where dravik_application_copy_to takes finished targets; collect_and_launch
// derives one target for each source.
void dravik_application_copy_into(DravikApplication* application, gpointer parent, GList* source_path_list,
                                  DravikVfsPath* target_path, GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  kal_return_if_fail(target_path != NULL);
  collect_and_launch(application, parent, "stock_folder-copy", _("Copying files..."), dravik_vfs_copy_files,
                     source_path_list, target_path, new_files_closure);
}

void dravik_application_link_into(DravikApplication* application, gpointer parent, GList* source_path_list,
                                  DravikVfsPath* target_path, GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  kal_return_if_fail(target_path != NULL);
  collect_and_launch(application, parent, "stock_link", _("Creating symbolic links..."), dravik_vfs_link_files,
                     source_path_list, target_path, new_files_closure);
}

void dravik_application_move_into(DravikApplication* application, gpointer parent, GList* source_path_list,
                                  DravikVfsPath* target_path, GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  kal_return_if_fail(target_path != NULL);
  // Moving into the trash is the same move job as any other; the scheme of the target changes just
  // the icon and the title.
  bool into_trash = is_trash_path(target_path);
  collect_and_launch(application, parent, into_trash ? "gnome-fs-trash-full" : "stock_folder-move",
                     into_trash ? _("Moving files into the trash...") : _("Moving files..."), dravik_vfs_move_files,
                     source_path_list, target_path, new_files_closure);
}

void dravik_application_unlink_files(DravikApplication* application, gpointer parent, GList* file_list) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  GdkModifierType state = GdkModifierType(0);
  // Shift held during the current event asks for permanent deletion. Outside an event there is no
  // state to read, and the files go to the trash.
  gboolean shift = gtk_get_current_event_state(&state) && (state & GDK_SHIFT_MASK) != 0;
  _dravik_application_unlink_files(application, parent, file_list, shift);
}

void _dravik_application_unlink_files(DravikApplication* application, gpointer parent, GList* file_list,
                                      gboolean permanently) {
  PathList path_list;
  guint n_paths = 0;
  // Walking from the tail and prepending leaves the paths in the order of the selection, without a
  // reversal afterwards.
  for (GList* l = g_list_last(file_list); l != nullptr; l = l->prev) {
    DravikVfsPath* path = DRAVIK_FILE(l->data)->info->path;
    path_list.reset(g_list_prepend(path_list.release(), dravik_vfs_path_ref(path)));
    ++n_paths;
    // A single file already in the trash makes the whole request permanent: of three files with
    // one in the trash, all three are covered by the question and deleted together.
    if (is_trash_path(path)) permanently = TRUE;
  }
  if (!path_list) return;

  if (!permanently) {
    auto trash = kal::adopt(dravik_vfs_path_get_for_trash());
    dravik_application_move_into(application, parent, path_list.get(), trash.get(), nullptr);
    return;
  }

  // A single file is named in the question; for more, the count goes to ngettext, which picks the
  // plural form the language needs.
  kal::GChars question;
  if (n_paths == 1)
    question.reset(g_strdup_printf(_("Are you sure that you want to\npermanently delete \"%s\"?"),
                                   DRAVIK_FILE(file_list->data)->info->display_name));
  else
    question.reset(g_strdup_printf(ngettext("Are you sure that you want to permanently\ndelete the selected file?",
                                            "Are you sure that you want to permanently\ndelete the %u selected files?",
                                            n_paths),
                                   n_paths));
  if (ask_question(parent, question.get(), _("If you delete a file, it is permanently lost."), GTK_STOCK_DELETE) ==
      GTK_RESPONSE_YES)
    launch_job(application, parent, "stock_delete", _("Deleting files..."), unlink_stub, path_list.get(),
               path_list.get(), nullptr);
}

// PATH_LIST names the files to be made. It fills the target place too, which creat_stub ignores,
// and the closure hears of the new files.
void dravik_application_create_files(DravikApplication* application, gpointer parent, GList* path_list,
                                     GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  launch_job(application, parent, "stock_new", _("Creating files..."), creat_stub, path_list, path_list,
             new_files_closure);
}

void dravik_application_make_directories(DravikApplication* application, gpointer parent, GList* path_list,
                                         GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  launch_job(application, parent, "stock_folder", _("Creating directories..."), mkdir_stub, path_list, path_list,
             new_files_closure);
}

void dravik_application_empty_trash(DravikApplication* application, gpointer parent) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  if (ask_question(parent, _("Remove all files and folders from the Trash?"),
                   _("If you choose to empty the Trash, all items in it will be permanently lost. Please note that "
                     "you can also delete them separately."),
                   _("_Empty Trash")) != GTK_RESPONSE_YES)
    return;
  // The trash folder itself is the one path handed to the deletion, and the list takes over its
  // reference.
  PathList trash(g_list_prepend(nullptr, dravik_vfs_path_get_for_trash()));
  launch_job(application, parent, "gnome-fs-trash-empty", _("Emptying the Trash..."), unlink_stub, trash.get(),
             nullptr, nullptr);
}

namespace {

// Passes the entry's name in the trash along as the fallback for a record that ends in no usable
// name.
DravikVfsPath* restore_target(DravikFile* file, const gchar* original_path, GError** error) {
  kal::GChars target(_dravik_application_restore_target(original_path, dravik_vfs_path_get_name(file->info->path)));
  return dravik_vfs_path_new(target.get(), error);
}

}  // namespace

// Checks every file and gathers all the pairs before starting a single move job. If any file fails
// or the user declines a folder, nothing is moved, though folders created for earlier files
// remain.
void dravik_application_restore_files(DravikApplication* application, gpointer parent, GList* trash_file_list,
                                      GClosure* new_files_closure) {
  kal_return_if_fail(DRAVIK_IS_APPLICATION (application));
  PathList source_path_list, target_path_list;
  kal::Error error;
  DravikFile* failed = nullptr;
  for (GList* l = trash_file_list; l != nullptr; l = l->next) {
    auto* file = DRAVIK_FILE(l->data);
    kal::GChars original(dravik_file_get_original_path(file));
    // An empty record is refused along with a missing one, so the target function gets a path with
    // at least one character.
    if (!original || *original.get() == '\0') {
      g_set_error(error.out(), G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Failed to determine the original path for \"%s\""),
                  file->info->display_name);
      failed = file;
      break;
    }
    auto target = kal::adopt(restore_target(file, original.get(), error.out()));
    if (!target) {
      failed = file;
      break;
    }

    DravikVfsPath* folder = dravik_vfs_path_get_parent(target.get());
    if (folder != nullptr) {
      kal::GChars folder_name(dravik_vfs_path_dup_string(folder));
      // Checked anew for each file, so when two files come from the same lost folder, the question
      // is asked for the first and the second finds the folder in place.
      if (!g_file_test(folder_name.get(), G_FILE_TEST_IS_DIR)) {
        kal::GChars folder_display(dravik_vfs_path_dup_display_name(folder));
        kal::GChars primary(g_strdup_printf(_("Create the folder \"%s\"?"), folder_display.get()));
        kal::GChars secondary(g_strdup_printf(_("The folder \"%s\" does not exist anymore, but it is required to "
                                                "restore the file \"%s\" from the trash. Do you want to create the "
                                                "folder again?"),
                                              folder_display.get(), file->info->display_name));
        // Declining is the user's choice and not an error, so it ends the whole restore without a
        // message; the path lists free themselves.
        if (ask_question(parent, primary.get(), secondary.get(), _("C_reate Folder")) != GTK_RESPONSE_YES) return;
        if (!velk_mkdirhier(folder_name.get(), 0755, error.out())) {
          failed = file;
          break;
        }
      }
    }
    // Both lists grow together, after the last check that can leave the loop, so they keep the
    // same length and the same order.
    source_path_list.reset(g_list_prepend(source_path_list.release(), dravik_vfs_path_ref(file->info->path)));
    target_path_list.reset(g_list_prepend(target_path_list.release(), target.release()));
  }
  source_path_list.reset(g_list_reverse(source_path_list.release()));
  target_path_list.reset(g_list_reverse(target_path_list.release()));
  if (error) {
    // Each break out of the loop sets both the error and the failed file, so there is a file to
    // name here.
    dravik_dialogs_show_error(parent, error.get(), _("Failed to restore \"%s\""), failed->info->display_name);
    return;
  }
  launch_job(application, parent, "stock_folder-move", _("Restoring files..."), dravik_vfs_move_files,
             source_path_list.get(), target_path_list.get(), new_files_closure);
}

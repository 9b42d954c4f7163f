// DravikApplication: the one application object of the process.
//
// It holds every toplevel window and dialog that keeps the program alive
// and quits the main loop when the last of them is destroyed; it loads the
// keyboard accelerator map at creation and saves it at finalisation; it
// opens main windows (or hands folders to new processes), serves the entry
// point with the bulk renamer and the command-line file names, and starts
// every file job the user asks for, each with its progress dialog.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "app/core/dravik-preferences.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"

G_BEGIN_DECLS

typedef struct _DravikApplicationClass DravikApplicationClass;
typedef struct _DravikApplication DravikApplication;

#define DRAVIK_TYPE_APPLICATION (dravik_application_get_type())
#define DRAVIK_APPLICATION(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_APPLICATION, DravikApplication))
#define DRAVIK_APPLICATION_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_TYPE_APPLICATION, DravikApplicationClass))
#define DRAVIK_IS_APPLICATION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_APPLICATION))
#define DRAVIK_IS_APPLICATION_CLASS(klass) (G_TYPE_CHECK_CLASS_TYPE((klass), DRAVIK_TYPE_APPLICATION))
#define DRAVIK_APPLICATION_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_TYPE_APPLICATION, DravikApplicationClass))

struct _DravikApplicationClass {
  GObjectClass parent_class;
};

struct _DravikApplication {
  GObject parent;

  DravikPreferences* preferences;
  // Every toplevel handed to dravik_application_take_window, newest first;
  // not referenced (each one's "destroy" takes it out).
  GList* windows;
  gboolean daemon;
  guint show_dialogs_timer_id;
  DravikVfsVolumeManager* volman;
  // Device ids waiting for the volume-management program, newest first.
  GSList* volman_udis;
  guint volman_idle_id;
  guint volman_watch_id;
};

GType dravik_application_get_type(void) G_GNUC_CONST;

// The application object with a new reference, made on first use.
DravikApplication* dravik_application_get(void);

gboolean dravik_application_get_daemon(DravikApplication* application);
void dravik_application_set_daemon(DravikApplication* application, gboolean daemon);

// The main windows, oldest first (free the list only).
GList* dravik_application_get_windows(DravikApplication* application);
gboolean dravik_application_has_windows(DravikApplication* application);
// Hands a toplevel window or dialog to the application: it keeps the
// program running until it is destroyed.
void dravik_application_take_window(DravikApplication* application, GtkWindow* window);

// A new main window on DIRECTORY (not referenced for the caller); NULL,
// after an error message, when no window can be made.
GtkWidget* dravik_application_open_window(DravikApplication* application, DravikFile* directory, GdkScreen* screen);
// The same, except that with "in-new-process" set a process that already
// shows something opens the folder in a new process (and answers NULL).
GtkWidget* dravik_application_open_window_or_process(DravikApplication* application, DravikFile* directory,
                                                     GdkScreen* screen);

// The entry point's dispatch. FILENAMES: NULL-terminated; relative names
// are taken relative to WORKING_DIRECTORY.
gboolean dravik_application_bulk_rename(DravikApplication* application, const gchar* working_directory,
                                        gchar** filenames, gboolean standalone, GdkScreen* screen,
                                        gboolean new_process, GError** error);
gboolean dravik_application_process_filenames(DravikApplication* application, const gchar* working_directory,
                                              gchar** filenames, GdkScreen* screen, GError** error);

// File operations. PARENT is a widget, a GdkScreen or NULL; path lists are
// DravikVfsPathLists and file lists lists of DravikFile, never taken over.
// NEW_FILES_CLOSURE, when given, is connected to the job's "new-files".
void dravik_application_copy_to(DravikApplication* application, gpointer parent, GList* source_path_list,
                                GList* target_path_list, GClosure* new_files_closure);
void dravik_application_copy_into(DravikApplication* application, gpointer parent, GList* source_path_list,
                                  DravikVfsPath* target_path, GClosure* new_files_closure);
void dravik_application_link_into(DravikApplication* application, gpointer parent, GList* source_path_list,
                                  DravikVfsPath* target_path, GClosure* new_files_closure);
void dravik_application_move_into(DravikApplication* application, gpointer parent, GList* source_path_list,
                                  DravikVfsPath* target_path, GClosure* new_files_closure);
// Into the trash, or, with Shift held or a file already in the trash,
// permanently after a question.
void dravik_application_unlink_files(DravikApplication* application, gpointer parent, GList* file_list);
void dravik_application_create_files(DravikApplication* application, gpointer parent, GList* path_list,
                                     GClosure* new_files_closure);
void dravik_application_make_directories(DravikApplication* application, gpointer parent, GList* path_list,
                                         GClosure* new_files_closure);
void dravik_application_empty_trash(DravikApplication* application, gpointer parent);
void dravik_application_restore_files(DravikApplication* application, gpointer parent, GList* trash_file_list,
                                      GClosure* new_files_closure);

// Internal steps, shared with the tests and the probe.

// The name a trashed file gets in a folder it is copied, moved or linked
// into, from the original path of its trash record: that path's base name,
// or NULL when the record gives none that can serve (no path, "", ".",
// "..", or one holding a "/").
gchar* _dravik_application_trash_target_name(const gchar* original_path) G_GNUC_MALLOC;

// Where a trashed file is restored to: ORIGINAL_PATH, or, when its base
// name cannot serve, OWN_NAME (the entry's name in the trash) in the folder
// that ORIGINAL_PATH gives. A new absolute file name.
gchar* _dravik_application_restore_target(const gchar* original_path, const gchar* own_name) G_GNUC_MALLOC;

// dravik_application_unlink_files as with Shift held (PERMANENTLY) or not.
void _dravik_application_unlink_files(DravikApplication* application, gpointer parent, GList* file_list,
                                      gboolean permanently);

G_END_DECLS

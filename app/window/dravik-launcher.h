// DravikLauncher: the window part that opens things. It owns the "Open",
// "Open in New Window", "Open in Same Window", "Open With" and "Send To"
// entries of a window's File menu and file context menu, keeps them in step
// with the selection, and carries the activations out: folders in the same
// window ("change-directory") or in new windows or processes, executables
// executed, other files opened with their applications, the selection
// linked onto the desktop, copied onto a removable volume or handed to a
// send-to handler.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-component.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_LAUNCHER (dravik_launcher_get_type())
#define DRAVIK_LAUNCHER(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_LAUNCHER, DravikLauncher))
#define DRAVIK_IS_LAUNCHER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_LAUNCHER))

typedef struct _DravikLauncher DravikLauncher;
typedef struct _DravikLauncherClass DravikLauncherClass;

GType dravik_launcher_get_type(void) G_GNUC_CONST;

// With NEW_WINDOW_ONLY folders are never shown in place. SCREEN (may be
// NULL: the widget's) is where new windows go.
DravikLauncher* dravik_launcher_new(gboolean new_window_only, GdkScreen* screen);
// The widget the launcher belongs to: it parents the launcher's dialogs
// and is let go when it is destroyed.
void dravik_launcher_set_widget(DravikLauncher* launcher, GtkWidget* widget);
// Opens one folder, in this window when SAME_WINDOW (and the launcher may),
// else in a new window.
void dravik_launcher_open_folder(DravikLauncher* launcher, DravikFile* folder, gboolean same_window);

// Internal steps, shared with the tests: the launcher's action group, the
// program a new process runs (the program's own executable), and starting
// new processes of PROGRAM for the folders (a failure is shown).
GtkActionGroup* _dravik_launcher_get_action_group(DravikLauncher* launcher);
const gchar* _dravik_launcher_program_path(void);
void _dravik_launcher_open_in_new_processes(DravikLauncher* launcher, const gchar* program, GList* folders,
                                            GdkScreen* screen);

G_END_DECLS

// What every drop target of the application shares: the drop menu that
// asks the user what to do with a drop (copy, move, link, or an action of
// an extension), and carrying a drop of paths onto a file out (a job into
// a folder, or running an executable with the paths).
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

// Pops up the drop menu for the ACTIONS offered and returns the chosen
// copy, move or link action; 0 when the user cancelled or chose an
// extension's entry (which has run by then). PATH_LIST: DravikVfsPaths.
GdkDragAction dravik_dnd_ask(GtkWidget* widget, DravikFile* folder, GList* path_list, guint32 time,
                             GdkDragAction actions);

// Moves, copies or links PATH_LIST into the folder FILE, or runs the
// executable FILE with them (whatever the action); NEW_FILES (may be
// NULL) gets the new paths of a job. TRUE when something was started.
gboolean dravik_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list, GdkDragAction action,
                            GClosure* new_files);

G_END_DECLS

// What file objects need of the parts of the application that sit above
// them: a window (or a new process) for a folder, and the "Open With"
// chooser. Those parts install their function here when they start; until
// a folder opener is installed opening a folder fails with an error that
// names what is missing. Without a chooser of its own installed (tests put
// a recording one there), the "Open With" dialog is shown.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikFile DravikFile;

// Opens FOLDER in a window on SCREEN, or in a new process.
typedef gboolean (*DravikFileOpenFolderFunc)(DravikFile* folder, GdkScreen* screen, GError** error);
// Shows the "Open With" chooser for FILE (PARENT: widget, screen or NULL);
// with OPEN the chosen application opens the file.
typedef gboolean (*DravikFileShowChooserFunc)(gpointer parent, DravikFile* file, gboolean open,
                                              GError** error);

// NULL uninstalls. Each returns the function installed before.
DravikFileOpenFolderFunc dravik_file_hooks_set_open_folder(DravikFileOpenFolderFunc func);
DravikFileShowChooserFunc dravik_file_hooks_set_show_chooser(DravikFileShowChooserFunc func);

// For the file objects.
gboolean _dravik_file_hooks_open_folder(DravikFile* folder, GdkScreen* screen, GError** error);
gboolean _dravik_file_hooks_show_chooser(gpointer parent, DravikFile* file, gboolean open, GError** error);

G_END_DECLS

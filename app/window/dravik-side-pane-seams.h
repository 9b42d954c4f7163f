// Where the side panes reach the rest of the program: the clipboard manager,
// the drop menu and the drop helper, and the properties dialog. The panes
// include only this header, so they build without those parts' headers.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikClipboardManager DravikClipboardManager;

// The clipboard manager of DISPLAY with a new reference, or NULL while
// there is none.
DravikClipboardManager* _dravik_side_pane_seam_clipboard_get(GdkDisplay* display);
gboolean _dravik_side_pane_seam_clipboard_can_paste(DravikClipboardManager* clipboard);
void _dravik_side_pane_seam_clipboard_copy_files(GtkWidget* parent, DravikClipboardManager* clipboard, GList* files);
void _dravik_side_pane_seam_clipboard_cut_files(GtkWidget* parent, DravikClipboardManager* clipboard, GList* files);
void _dravik_side_pane_seam_clipboard_paste_files(GtkWidget* parent, DravikClipboardManager* clipboard,
                                                  DravikVfsPath* target);

// The drop menu: "_Copy here", "_Move here" and "_Link here" for the
// ACTIONS offered, then "_Cancel"; the action chosen, 0 for none.
GdkDragAction _dravik_side_pane_seam_dnd_ask(GtkWidget* widget, DravikFile* folder, GList* path_list, guint time,
                                             GdkDragAction actions);
// Drops PATH_LIST into the folder FILE with ACTION (copy, move or link), or
// runs the executable FILE with them; FALSE when nothing was started.
gboolean _dravik_side_pane_seam_dnd_perform(GtkWidget* widget, DravikFile* file, GList* path_list,
                                            GdkDragAction action);

// The properties dialog of FILE, transient for PARENT.
void _dravik_side_pane_seam_show_properties(GtkWindow* parent, DravikFile* file);

G_END_DECLS

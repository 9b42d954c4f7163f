// Where the folder views reach the rest of the program: the application's
// file operations, the clipboard manager, the create, properties and
// bulk-renamer dialogs and the shortcuts model. The views include only this
// header, so they build without the headers of the parts above them.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

typedef struct _DravikClipboardManager DravikClipboardManager;

// The clipboard manager of the display with a new reference ("changed"
// signal, "can-paste" property), or NULL while there is none.
DravikClipboardManager* _dravik_standard_view_seam_clipboard_get(GdkDisplay* display);
gboolean _dravik_standard_view_seam_clipboard_can_paste(DravikClipboardManager* clipboard);
gboolean _dravik_standard_view_seam_clipboard_has_cut_file(DravikClipboardManager* clipboard, DravikFile* file);
void _dravik_standard_view_seam_clipboard_copy_files(GtkWidget* parent, DravikClipboardManager* clipboard, GList* files);
void _dravik_standard_view_seam_clipboard_cut_files(GtkWidget* parent, DravikClipboardManager* clipboard, GList* files);
void _dravik_standard_view_seam_clipboard_paste_files(DravikClipboardManager* clipboard, DravikVfsPath* target,
                                             GtkWidget* widget, GClosure* new_files, gboolean links);

// The application's jobs; PARENT is the view. The closure (may be NULL)
// receives the new paths.
void _dravik_standard_view_seam_make_directories(GtkWidget* parent, GList* path_list, GClosure* new_files);
void _dravik_standard_view_seam_create_files(GtkWidget* parent, GList* path_list, GClosure* new_files);
void _dravik_standard_view_seam_copy_to(GtkWidget* parent, GList* source_paths, GList* target_paths, GClosure* new_files);
void _dravik_standard_view_seam_copy_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target,
                                 GClosure* new_files);
void _dravik_standard_view_seam_link_into(GtkWidget* parent, GList* source_paths, DravikVfsPath* target,
                                 GClosure* new_files);
void _dravik_standard_view_seam_restore_files(GtkWidget* parent, GList* files, GClosure* new_files);
void _dravik_standard_view_seam_unlink_files(GtkWidget* parent, GList* files);

// The create dialog: the entered name (g_free) or NULL when cancelled.
gchar* _dravik_standard_view_seam_show_create_dialog(GtkWidget* parent, const gchar* mime_type, const gchar* name,
                                            const gchar* title);
// The properties dialog of FILE, transient for the view's toplevel.
void _dravik_standard_view_seam_show_properties(GtkWidget* parent, DravikFile* file);
// The bulk renamer for the folder and the files, allowed to run as a
// separate process.
void _dravik_standard_view_seam_show_renamer(GtkWidget* parent, DravikFile* current_directory, GList* files);
// Adds the folder to the bookmarks, after the last row.
void _dravik_standard_view_seam_add_bookmark(GtkWidget* parent, DravikFile* folder);

G_END_DECLS

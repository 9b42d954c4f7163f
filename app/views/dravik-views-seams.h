// Where the folder views' renderers reach the clipboard manager: whether a
// file was cut to the clipboard (cut files are drawn faded); tests cut their
// own files with _dravik_views_seam_set_cut_files.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"

G_BEGIN_DECLS

// dravik_clipboard_manager_has_cut_file of the display's clipboard manager.
gboolean _dravik_views_seam_file_is_cut(GdkDisplay* display, DravikFile* file);

// Cuts exactly these files (a list of DravikFile) to the clipboard of the
// default display; NULL empties it. For tests.
void _dravik_views_seam_set_cut_files(GList* files);

G_END_DECLS

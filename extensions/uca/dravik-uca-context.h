// DravikUcaContext: what the custom actions of one menu share, the files
// they were offered for and the window (held weakly).
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikUcaContext DravikUcaContext;

// files: a list of DravikxFileInfo, copied with a reference each.
DravikUcaContext* dravik_uca_context_new(GtkWidget* window, GList* files);
DravikUcaContext* dravik_uca_context_ref(DravikUcaContext* context);
void dravik_uca_context_unref(DravikUcaContext* context);
GList* dravik_uca_context_get_files(DravikUcaContext* context);
// NULL once the window is gone.
GtkWidget* dravik_uca_context_get_window(DravikUcaContext* context);

G_END_DECLS

// Placeholder of the permissions page until the real chooser lands: a box
// with a "file" property and a line saying what is missing.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

GtkWidget* dravik_permissions_chooser_new(void);

G_END_DECLS

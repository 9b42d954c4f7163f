// A look inside the size label for its tests and the probe.
#pragma once

#include "app/dialogs/dravik-size-label.h"
#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

// Whether a count of a folder is running.
gboolean _dravik_size_label_is_counting(DravikSizeLabel* size_label);
// The running count's job (no new reference), or NULL.
DravikVfsJob* _dravik_size_label_get_job(DravikSizeLabel* size_label);
// The label that shows the text, and the event box around the throbber.
GtkLabel* _dravik_size_label_get_label(DravikSizeLabel* size_label);
GtkWidget* _dravik_size_label_get_throbber_box(DravikSizeLabel* size_label);

G_END_DECLS

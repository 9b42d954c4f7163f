// The chooser's insides, for its tests and the developer probe: its
// controls, and a hook that hears every change it sends to the file-system
// layer.
#pragma once

#include "app/dialogs/dravik-permissions-chooser.h"
#include "vfs/jobs/dravik-vfs-job.h"

G_BEGIN_DECLS

typedef struct {
  GtkWidget* table;
  GtkWidget* owner_label;
  GtkWidget* group_combo;
  // Others, group, owner: the order of the permission triplets.
  GtkWidget* access_combos[3];
  GtkWidget* program_button;
  GtkWidget* folder_warning_label;
  GtkWidget* repair_button;
  GtkWidget* progress_bar;
  GtkWidget* stop_button;
} DravikPermissionsChooserWidgets;

void _dravik_permissions_chooser_get_widgets(DravikPermissionsChooser* chooser,
                                             DravikPermissionsChooserWidgets* widgets);

// One change as it went to the layer: a mode change with its four values,
// or a group change with the group id.
typedef struct {
  gboolean is_group;
  guint dir_mask;
  guint dir_mode;
  guint file_mask;
  guint file_mode;
  guint gid;
  gboolean recursive;
  // The job that carries it out, or NULL when it could not be started.
  DravikVfsJob* job;
} DravikPermissionsChange;

typedef void (*DravikPermissionsChangeHook)(const DravikPermissionsChange* change, gpointer user_data);

// One hook for the process; NULL removes it.
void _dravik_permissions_chooser_set_change_hook(DravikPermissionsChangeHook hook, gpointer user_data);

// The jobs the chooser still follows, and the changes waiting for them.
guint _dravik_permissions_chooser_count_jobs(DravikPermissionsChooser* chooser);

G_END_DECLS

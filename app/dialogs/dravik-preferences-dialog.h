// DravikPreferencesDialog: the "File Manager Preferences" window.
//
// A pure view of the preferences store: every control is bound both ways to
// one preference, so a change in the dialog is stored at once and a change
// of the store (another window, the rc file read again) shows at once. There
// is no apply step, and opening the dialog stores nothing, except that the
// volume management preference is switched off where this system cannot
// manage volumes.
#pragma once

#include <gtk/gtk.h>

G_BEGIN_DECLS

typedef struct _DravikPreferencesDialogClass DravikPreferencesDialogClass;
typedef struct _DravikPreferencesDialog DravikPreferencesDialog;

#define DRAVIK_TYPE_PREFERENCES_DIALOG (dravik_preferences_dialog_get_type())
#define DRAVIK_PREFERENCES_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_PREFERENCES_DIALOG, DravikPreferencesDialog))
#define DRAVIK_IS_PREFERENCES_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_PREFERENCES_DIALOG))

GType dravik_preferences_dialog_get_type(void) G_GNUC_CONST;

// A new dialog, not shown yet. With a parent it goes onto the parent's
// screen, centred over the parent and kept on the monitor that holds the
// parent's position; without one GTK places it.
GtkWidget* dravik_preferences_dialog_new(GtkWindow* parent);

// Where a dialog of WIDTH x HEIGHT goes over PARENT (its position and size)
// on MONITOR: centred over the parent, then pushed back onto the monitor.
void _dravik_preferences_dialog_place(const GdkRectangle* parent, gint width, gint height,
                                      const GdkRectangle* monitor, gint* x, gint* y);

// For tests: what the next dialogs take the system to offer for volume
// management (a device signal of the volume manager, the "kalmora-volman"
// command) instead of asking it. USE FALSE asks the system again.
void _dravik_preferences_dialog_set_volume_support(gboolean use, gboolean device_signal, gboolean volman);

G_END_DECLS

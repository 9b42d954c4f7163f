// DravikChooserDialog: the "Open With" dialog. The user picks an
// application for a file from the list of the chooser model, or types a
// command, which becomes a launcher of the user's own. Accepting can make
// the choice the default for the file's type ("Use as default for this kind
// of file") and, with "open", opens the file with it.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-abstract-dialog.h"
#include "app/core/dravik-file.h"

G_BEGIN_DECLS

typedef struct _DravikChooserDialogClass DravikChooserDialogClass;
typedef struct _DravikChooserDialog DravikChooserDialog;

#define DRAVIK_TYPE_CHOOSER_DIALOG (dravik_chooser_dialog_get_type())
#define DRAVIK_CHOOSER_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_CHOOSER_DIALOG, DravikChooserDialog))
#define DRAVIK_IS_CHOOSER_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_CHOOSER_DIALOG))

GType dravik_chooser_dialog_get_type(void) G_GNUC_CONST;

// Shows the chooser for FILE. PARENT is a widget (the dialog goes on its
// screen, modal and transient for its toplevel window, and is destroyed
// with it), a GdkScreen or NULL (the default screen). The dialog goes away
// after its response; the application keeps it meanwhile.
void dravik_show_chooser_dialog(gpointer parent, DravikFile* file, gboolean open);

DravikFile* dravik_chooser_dialog_get_file(DravikChooserDialog* dialog);
void dravik_chooser_dialog_set_file(DravikChooserDialog* dialog, DravikFile* file);
gboolean dravik_chooser_dialog_get_open(DravikChooserDialog* dialog);
void dravik_chooser_dialog_set_open(DravikChooserDialog* dialog, gboolean open);

// The name a typed command gets: the base name of its program, the first
// word as the command line is read when it runs. NULL with an error when
// the text does not parse or names no program ("", ".", "..", "/").
gchar* _dravik_chooser_dialog_command_name(const gchar* command, GError** error) G_GNUC_MALLOC;

// A program's file name as command-line text that runs exactly that file:
// "%" doubled, and quoted when it holds a blank, a quote or another
// character the command line reads specially.
gchar* _dravik_chooser_dialog_quote_program(const gchar* filename) G_GNUC_MALLOC;

G_END_DECLS

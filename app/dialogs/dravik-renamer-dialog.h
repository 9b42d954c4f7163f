// DravikRenamerDialog: renames many files at once. The files with their
// current and new names, the renamers of every renamer provider as pages
// chosen in a combo, the part of the name they work on, the user's last
// choices and each renamer's settings kept in "Dravik/renamerrc", and the
// run through a DravikRenamerProgress. Opened by a folder view for several
// files and by the "bulk-rename" start-up.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-abstract-dialog.h"
#include "app/core/dravik-file.h"
#include "app/dialogs/dravik-renamer-model.h"
#include "app/dialogs/dravik-renamer-progress.h"

G_BEGIN_DECLS

#define DRAVIK_TYPE_RENAMER_DIALOG (dravik_renamer_dialog_get_type())
#define DRAVIK_RENAMER_DIALOG(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_TYPE_RENAMER_DIALOG, DravikRenamerDialog))
#define DRAVIK_IS_RENAMER_DIALOG(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_TYPE_RENAMER_DIALOG))

typedef struct _DravikRenamerDialog DravikRenamerDialog;
typedef struct _DravikRenamerDialogClass DravikRenamerDialogClass;
typedef struct _DravikRenamerDialogPrivate DravikRenamerDialogPrivate;

struct _DravikRenamerDialog {
  DravikAbstractDialog parent_instance;
  DravikRenamerDialogPrivate* priv;
};

struct _DravikRenamerDialogClass {
  DravikAbstractDialogClass parent_class;
};

GType dravik_renamer_dialog_get_type(void) G_GNUC_CONST;

DravikFile* dravik_renamer_dialog_get_current_directory(DravikRenamerDialog* dialog);
void dravik_renamer_dialog_set_current_directory(DravikRenamerDialog* dialog, DravikFile* current_directory);
// The selected rows' files, in row order (not referenced for the caller).
GList* dravik_renamer_dialog_get_selected_files(DravikRenamerDialog* dialog);
gboolean dravik_renamer_dialog_get_standalone(DravikRenamerDialog* dialog);
void dravik_renamer_dialog_set_standalone(DravikRenamerDialog* dialog, gboolean standalone);

// Opens the renamer on FILES (a list of DravikFile). PARENT is a widget, a
// screen or NULL. With NEW_PROCESS allowed and the "in-new-process"
// preference on, the program is started again for the files instead; when
// that cannot start, the dialog opens here.
void dravik_show_renamer_dialog(gpointer parent, DravikFile* current_directory, GList* files, gboolean standalone,
                                gboolean new_process);

// Internal, shared with the tests: the model, the tree view, the progress,
// the notebook of renamers, the mode combo and the action group.
DravikRenamerModel* _dravik_renamer_dialog_get_model(DravikRenamerDialog* dialog);
GtkTreeView* _dravik_renamer_dialog_get_tree_view(DravikRenamerDialog* dialog);
DravikRenamerProgress* _dravik_renamer_dialog_get_progress(DravikRenamerDialog* dialog);
GtkNotebook* _dravik_renamer_dialog_get_notebook(DravikRenamerDialog* dialog);
GtkComboBox* _dravik_renamer_dialog_get_renamer_combo(DravikRenamerDialog* dialog);
GtkComboBox* _dravik_renamer_dialog_get_mode_combo(DravikRenamerDialog* dialog);
GtkActionGroup* _dravik_renamer_dialog_get_action_group(DravikRenamerDialog* dialog);
// The argument vector of the new process for FILES: the program, "-N",
// "--" and the files' URIs (NULL-terminated, g_strfreev).
gchar** _dravik_renamer_dialog_process_argv(const gchar* program, GList* files) G_GNUC_MALLOC;
// Starts PROGRAM so on the screen; FALSE when it could not start.
gboolean _dravik_renamer_dialog_start_process(const gchar* program, GdkScreen* screen, GList* files);

G_END_DECLS

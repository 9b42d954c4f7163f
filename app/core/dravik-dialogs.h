// The small modal dialogs the whole application shares: the error message,
// the help-page opener, the rename prompts, the about box, and the three
// dialogs that answer a background job's questions and errors for its
// progress dialog. Every dialog here is destroyed with its parent; all but
// the about box are modal. Texts made from file names are shown as plain
// text, never read as markup.
#pragma once

#include <gtk/gtk.h>

#include "app/core/dravik-file.h"
#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/paths/dravik-vfs-info.h"

G_BEGIN_DECLS

// PARENT is a widget, a GdkScreen or NULL: the dialog goes on top of the
// widget's toplevel window, or onto the screen. The primary text is the
// formatted text with a full stop after it; the error's message, with one
// after it too, is the secondary text. Returns once the user closed it.
void dravik_dialogs_show_error(gpointer parent, const GError* error, const gchar* format, ...)
    G_GNUC_PRINTF(3, 4);

// Opens a page of the manual ("index" for NULL), at ANCHOR when given, in
// the preferred web browser. When no page is installed, a message says that
// the manual is not installed.
void dravik_dialogs_show_help(gpointer parent, const gchar* page, const gchar* anchor);

// Asks for a new text in place of TEXT. A new string, or NULL when the
// user cancelled or kept the text as it was.
gchar* dravik_dialogs_show_rename(GtkWindow* parent, const gchar* text) G_GNUC_MALLOC;

// Asks for a new name of FILE and renames it; a failure is shown. TRUE when
// the file was renamed.
gboolean dravik_dialogs_show_rename_file(GtkWindow* parent, DravikFile* file);

// The about box (not modal), the comment formatted from FORMAT.
void dravik_dialogs_show_about(GtkWindow* parent, const gchar* name, const gchar* format, ...) G_GNUC_PRINTF(3, 4);

// A job's question with one button per allowed answer; the answer (one
// bit of CHOICES), or DRAVIK_VFS_JOB_RESPONSE_CANCEL when the dialog was
// closed.
DravikVfsJobResponse dravik_dialogs_show_job_ask(GtkWindow* parent, const gchar* question,
                                                 DravikVfsJobResponse choices);
// Whether the file described by DST_INFO is to be replaced by the one of
// SRC_INFO: yes, yes to all, no, or cancel.
DravikVfsJobResponse dravik_dialogs_show_job_ask_replace(GtkWindow* parent, DravikVfsInfo* src_info,
                                                         DravikVfsInfo* dst_info);
// The answers to the question before running a launcher from outside the
// applications folders.
typedef enum {
  DRAVIK_DIALOGS_LAUNCH_CANCEL,
  DRAVIK_DIALOGS_LAUNCH_ANYWAY,
  DRAVIK_DIALOGS_LAUNCH_TRUST,
} DravikDialogsLaunchAnswer;

// Asks whether to run the launcher FILE_NAME (display form) whose command
// line is COMMAND; Cancel is the default and closing the dialog cancels.
DravikDialogsLaunchAnswer dravik_dialogs_confirm_launcher(gpointer parent, const gchar* file_name,
                                                          const gchar* command);

// A job's error, its message split at the first ": ".
void dravik_dialogs_show_job_error(GtkWindow* parent, const GError* error);

// Internal steps, shared with the tests.

// The first readable manual page for LOCALE: the whole locale, then the
// part before its first "_", then "C", each below
// DATA_DIR/doc/Kalmora/html/. NULL when there is none.
gchar* _dravik_dialogs_help_file(const gchar* data_dir, const gchar* locale, const gchar* page) G_GNUC_MALLOC;
// A job question's primary and secondary texts (g_free; secondary may be
// empty).
void _dravik_dialogs_split_question(const gchar* message, gchar** primary, gchar** secondary);
// A job error's primary and secondary texts (g_free; secondary may be NULL).
void _dravik_dialogs_split_error(const gchar* message, gchar** primary, gchar** secondary);

G_END_DECLS

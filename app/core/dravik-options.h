// The command line of the program: the recorded program name, the option
// variables and table, and the texts start-up prints.
#pragma once

#include <glib.h>

// argv[0], or "Kalmora" for an empty argument vector; further instances of
// the program are started with it. Never freed.
extern const gchar* dravik_program_name;

extern gchar* opt_internal_command;  // parsed, never read: the real dispatch looks at argv
extern gboolean opt_bulk_rename;
extern gboolean opt_bulk_rename_native;
extern gboolean opt_settings;
// Taken over and cleared by the first main window created after start-up.
extern gboolean opt_desktop;
extern gboolean opt_daemon;
extern gchar* opt_sm_client_id;
extern gboolean opt_quit;
extern gboolean opt_version;

// The option table, terminated by an empty entry; its texts translate
// through the "Kalmora" domain.
extern const GOptionEntry dravik_option_entries[];

// The parameter text of the help output (untranslated).
#define DRAVIK_OPTIONS_PARAMETER_STRING "[FILES...]"

void dravik_options_set_program_name(int argc, char** argv);

// TRUE when argv[1] is exactly "--internal-command" and a name follows;
// the form with an equals sign goes through ordinary option parsing.
gboolean dravik_options_is_internal_command(int argc, char** argv);

// Options that imply others ("bulk-rename-native" sets "bulk-rename").
void dravik_options_apply_implications(void);

// "Kalmora <version> (Velk <velk_version>)\n\n" (g_free).
gchar* dravik_options_version_line(const gchar* velk_version);

// What start-up prints when GTK cannot be initialised: the parser's error,
// or, without one, that the display cannot be opened (display_name is the
// one GDK was asked for, NULL when none was given). g_free.
gchar* dravik_options_init_failure_message(const GError* error, const gchar* display_name);

// Parses the command line with the option table and GTK's own options,
// then opens the display; the options are removed from argv. On failure
// returns FALSE with the text to print on standard error (g_free): the
// parser's message, or that the display cannot be opened.
gboolean dravik_options_init_gtk(int* argc, char*** argv, gchar** failure_message);

// The files to open, from argv after parsing (argv[0] is the program):
// the remaining arguments in order; else an empty vector with
// "bulk-rename"; else NULL with "daemon"; else the working directory alone.
// g_strfreev.
gchar** dravik_options_file_list(int argc, char** argv, const gchar* working_directory);

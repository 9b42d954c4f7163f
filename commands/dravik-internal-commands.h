// The program's internal command-line tools, and their registration with
// the file-system layer's table of internal commands.
#pragma once

#include <glib.h>

G_BEGIN_DECLS

// The tools' entries: argv[0] is the tool's dashed name; the result is the
// exit status.
int dravik_vfs_mime_cleaner_main(int argc, char** argv);
int dravik_sendto_email_main(int argc, char** argv);
int dravik_vfs_pixbuf_thumbnailer_main(int argc, char** argv);

// Hands the three tools to the table (dravik_vfs_register_internal_command),
// so "--internal-command NAME" can run them. The entry point calls it before
// it looks at its command line; so does any other program that runs the
// tools in its own process. Calling it again changes nothing.
void dravik_internal_commands_register(void);

G_END_DECLS

// Small services of the configuration library: directory trees, message
// catalogues, localized file names, locale scoring, home and project
// directories, version and licence texts, strings and environment.
#pragma once

#include <glib.h>
#include <stddef.h>

G_BEGIN_DECLS

typedef enum {
  VELK_LICENSE_BSD = 0,
  VELK_LICENSE_GPL = 1,
  VELK_LICENSE_LGPL = 2,
} VelkLicense;

// Makes the directory and every missing parent; parents stay writable and
// searchable by their owner whatever the umask. On failure, error (when
// given) receives a G_FILE_ERROR.
gboolean velk_mkdirhier(const gchar* whole_path, gulong mode, GError** error);

// The user's home directory (owned by the library); ends the program when
// there is none. Safe from any thread.
const gchar* velk_get_homedir(void);
// "VELK4HOME", else the home directory joined with ".velk4".
const gchar* velk_get_userdir(void);
// The home (project) directory, "/" and the formatted text in buffer; NULL
// when it does not fit.
gchar* velk_get_homefile_r(gchar* buffer, size_t len, const gchar* format, ...) G_GNUC_PRINTF(3, 4);
gchar* velk_get_userfile_r(gchar* buffer, size_t len, const gchar* format, ...) G_GNUC_PRINTF(3, 4);

// Binds a package's catalogue to a directory (codeset default "UTF-8") and
// makes it the current text domain.
void velk_textdomain(const gchar* package, const gchar* localedir, const gchar* codeset);

// The best localized variant of a file (directory) name for the message
// locale ("README.de_DE", "README.de", ...), else a copy of the name.
gchar* velk_get_file_localized(const gchar* filename);
gchar* velk_get_dir_localized(const gchar* directory);
gchar* velk_get_file_localized_r(gchar* buffer, size_t len, const gchar* filename);
gchar* velk_get_dir_localized_r(gchar* buffer, size_t len, const gchar* directory);
// The first alternative of a ':'-separated path list, with %F (file name),
// %L (locale), %N (program name) and %l (locale slot) expanded, that passes
// the test; written into dst. NULL when none does.
gchar* velk_get_path_localized(gchar* dst, size_t size, const gchar* paths, const gchar* filename,
                               GFileTest test);
// 50 for equal locales; 3, 2 or 1 when locale2 is the part of locale1 before
// its '@', '.' or '_'; else 0.
guint velk_locale_match(const gchar* locale1, const gchar* locale2);

const gchar* velk_version_string(void);
const gchar* velk_get_license_text(guint license);

const gchar* velk_strip_context(const gchar* msgid, const gchar* msgval);
// Expands a leading "~" or "~user" and "$NAME" (envp first, then the
// process environment). New string.
gchar* velk_expand_variables(const gchar* command, gchar** envp);
gchar* velk_gethostname(void);
gint velk_putenv(const gchar* string);
gint velk_setenv(const gchar* name, const gchar* value, gboolean overwrite);
void velk_unsetenv(const gchar* name);
gchar* velk_strjoin(const gchar* separator, gchar** strings, gint count);

G_END_DECLS

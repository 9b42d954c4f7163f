#include "config/kal-io.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/dravik-vfs-init-private.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "config/velk-utils.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/jobs/dravik-vfs-job-private.h"
#include "vfs/jobs/dravik-vfs-job.h"
#include "vfs/mime/dravik-vfs-mime-database-private.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/paths/dravik-vfs-path-private.h"

DravikVfsMimeInfo* dravik_vfs_mime_inode_directory = nullptr;
DravikVfsMimeInfo* dravik_vfs_mime_application_x_desktop = nullptr;
DravikVfsMimeInfo* dravik_vfs_mime_application_x_executable = nullptr;
DravikVfsMimeInfo* dravik_vfs_mime_application_x_shellscript = nullptr;
DravikVfsMimeInfo* dravik_vfs_mime_application_octet_stream = nullptr;

namespace {

gint init_count = 0;

// The layer's own references on its singletons.
DravikVfsMonitor* dravik_vfs_monitor = nullptr;

// Writes DATA over the file in place: the way left when its folder takes
// no new file.
gboolean write_in_place(const gchar* filename, const gchar* data, gsize length, GError** error) {
  FILE* fp = fopen(filename, "w");
  if (fp == nullptr) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    return FALSE;
  }
  if (fwrite(data, 1, length, fp) != length) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    fclose(fp);
    return FALSE;
  }
  if (fclose(fp) != 0) {
    _dravik_vfs_set_g_error_from_current_errno(error);
    return FALSE;
  }
  return TRUE;
}

// Replaces the contents of a desktop entry through a temporary file in the
// same folder and a rename, so that a write that fails half-way (a full
// disk) leaves the entry as it was instead of cut short. The new file keeps
// the old one's mode (a launcher keeps its execute bit) and, where we may
// give it, its owner; a link stays a link and the file it points to is
// replaced.
gboolean replace_file_contents(const gchar* filename, const gchar* data, gsize length,
                               GError** error) {
  kal::GChars target(g_strdup(filename));
  struct stat st;
  if (lstat(filename, &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(filename, nullptr)) {
      target.reset(g_strdup(real));
      free(real);
    }
  }
  gboolean exists = stat(target.get(), &st) == 0;

  kal::GChars temp(g_strconcat(target.get(), ".XXXXXX", nullptr));
  int fd = g_mkstemp_full(temp.get(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EACCES || errno == EPERM) return write_in_place(target.get(), data, length, error);
    _dravik_vfs_set_g_error_from_current_errno(error);
    return FALSE;
  }
  if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    if (fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Not ours to give: the entry becomes the writer's, as any rewrite would.
    }
  }
  gboolean ok = (!exists || fchmod(fd, st.st_mode & 07777) == 0) && kal::write_all(fd, data, length) &&
                fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    saved = errno;
    ok = FALSE;
  }
  if (ok && rename(temp.get(), target.get()) != 0) {
    saved = errno;
    ok = FALSE;
  }
  if (!ok) {
    unlink(temp.get());
    _dravik_vfs_set_g_error_from_errno(error, saved);
  }
  return ok;
}

}  // namespace

// Every part of the layer that has shared state starts and stops here, in
// this order; each adds one line to each of the two functions.
void dravik_vfs_init(void) {
  if (g_atomic_int_add(&init_count, 1) != 0) return;

  velk_textdomain(GETTEXT_PACKAGE, reloc_get_dir(RELOC_LOCALEDIR), "UTF-8");
  _dravik_vfs_path_init();
  dravik_vfs_monitor = dravik_vfs_monitor_get_default();
  _dravik_vfs_mime_init();
  // Then the trash table and the job pool.
  _dravik_vfs_io_trash_init();
  _dravik_vfs_job_init();

  g_thread_pool_set_max_unused_threads(4);
}

void dravik_vfs_shutdown(void) {
  if (!g_atomic_int_dec_and_test(&init_count)) return;

  // First the job pool (waiting for running jobs), then the trash table,
  // then the well-known records in the reverse order and the MIME database.
  _dravik_vfs_job_shutdown();
  _dravik_vfs_io_trash_shutdown();
  _dravik_vfs_mime_shutdown();
  g_object_unref(dravik_vfs_monitor);
  dravik_vfs_monitor = nullptr;
  _dravik_vfs_path_shutdown();
}

GType dravik_vfs_type_register_simple(GType type_parent, const gchar* type_name, guint class_size,
                                      gpointer class_init, guint instance_size,
                                      gpointer instance_init) {
  GTypeInfo info = {};
  info.class_size = static_cast<guint16>(class_size);
  info.class_init = reinterpret_cast<GClassInitFunc>(class_init);
  info.instance_size = static_cast<guint16>(instance_size);
  info.instance_init = reinterpret_cast<GInstanceInitFunc>(instance_init);
  return g_type_register_static(type_parent, g_intern_string(type_name), &info, GTypeFlags(0));
}

void _dravik_vfs_g_values_free(GValue* values, guint n_values) {
  for (guint n = n_values; n > 0; --n) g_value_unset(&values[n - 1]);
  g_free(values);
}

void _dravik_vfs_set_g_error_from_errno(GError** error, gint serrno) {
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(serrno), "%s", g_strerror(serrno));
}

void _dravik_vfs_set_g_error_from_errno_format(GError** error, gint serrno, const gchar* format,
                                               ...) {
  if (error == nullptr) return;
  va_list args;
  va_start(args, format);
  gchar* text = g_strdup_vprintf(format, args);
  va_end(args);
  g_set_error(error, G_FILE_ERROR, g_file_error_from_errno(serrno), "%s: %s", text,
              g_strerror(serrno));
  g_free(text);
}

void _dravik_vfs_set_g_error_from_current_errno(GError** error) {
  _dravik_vfs_set_g_error_from_errno(error, errno);
}

void _dravik_vfs_set_g_error_not_supported(GError** error) {
  g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NOSYS, _("Operation not supported"));
}

gboolean _dravik_vfs_check_only_local(DravikVfsPathList* path_list, GError** error) {
  for (GList* l = path_list; l != nullptr; l = l->next) {
    if (dravik_vfs_path_get_scheme(static_cast<DravikVfsPath*>(l->data)) !=
        DRAVIK_VFS_PATH_SCHEME_FILE) {
      _dravik_vfs_set_g_error_not_supported(error);
      return FALSE;
    }
  }
  return TRUE;
}

gchar* _dravik_vfs_unescape_uri_string(const gchar* escaped_string, gssize length,
                                       const gchar* illegal_characters,
                                       gboolean ascii_must_not_be_escaped, GError** error) {
  kal_return_val_if_fail(escaped_string != NULL, nullptr);
  // The result is never longer than the text; the buffer follows the text
  // even when a caller passes a smaller length.
  gsize text_length = strlen(escaped_string);
  gsize size = (length < 0 || static_cast<gsize>(length) < text_length) ? text_length
                                                                         : static_cast<gsize>(length);
  auto* result = static_cast<gchar*>(g_malloc(size + 1));
  gchar* out = result;
  for (const gchar* in = escaped_string; *in != '\0'; ++in) {
    if (*in != '%') {
      *out++ = *in;
      continue;
    }
    gint hi = g_ascii_xdigit_value(in[1]);
    gint lo = hi < 0 ? -1 : g_ascii_xdigit_value(in[2]);
    gint value = (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
    if (value <= 0 || (ascii_must_not_be_escaped && value >= 32 && value <= 127) ||
        (illegal_characters != nullptr && strchr(illegal_characters, value) != nullptr)) {
      g_free(result);
      g_set_error_literal(error, G_CONVERT_ERROR, G_CONVERT_ERROR_BAD_URI,
                          _("Invalidly escaped characters"));
      return nullptr;
    }
    *out++ = static_cast<gchar>(value);
    in += 2;
  }
  *out = '\0';
  return result;
}

gchar* _dravik_vfs_key_file_escape_string(const gchar* value) {
  kal_return_val_if_fail(value != NULL, nullptr);
  GString* out = g_string_sized_new(strlen(value));
  for (const gchar* p = value; *p != '\0'; ++p) {
    switch (*p) {
      case '\n': g_string_append(out, "\\n"); break;
      case '\t': g_string_append(out, "\\t"); break;
      case '\r': g_string_append(out, "\\r"); break;
      case '\\': g_string_append(out, "\\\\"); break;
      case ' ':
        // Readers drop the blanks after "="; the first one must survive.
        g_string_append(out, p == value ? "\\s" : " ");
        break;
      default: g_string_append_c(out, *p); break;
    }
  }
  return g_string_free(out, FALSE);
}

gboolean _dravik_vfs_desktop_file_set_value(const gchar* filename, const gchar* key,
                                            const gchar* value, GError** error) {
  return dravik_vfs_desktop_file_set_string(filename, key, value, TRUE, error);
}

gboolean dravik_vfs_desktop_file_set_string(const gchar* filename, const gchar* key, const gchar* value,
                                            gboolean localized, GError** error) {
  kal_return_val_if_fail(filename != NULL, FALSE);
  kal_return_val_if_fail(key != NULL, FALSE);
  kal_return_val_if_fail(value != NULL, FALSE);

  GKeyFile* key_file = g_key_file_new();
  if (!g_key_file_load_from_file(key_file, filename,
                                 GKeyFileFlags(G_KEY_FILE_KEEP_COMMENTS |
                                               G_KEY_FILE_KEEP_TRANSLATIONS),
                                 error)) {
    g_key_file_free(key_file);
    return FALSE;
  }
  if (!g_key_file_has_group(key_file, "Desktop Entry")) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid desktop file"));
    g_key_file_free(key_file);
    return FALSE;
  }

  // Stored raw, a newline in a name or an icon name would add keys or
  // groups: "x\nExec=..." would change what the launcher runs.
  kal::GChars escaped(_dravik_vfs_key_file_escape_string(value));
  gboolean set = FALSE;
  for (const gchar* const* language = g_get_language_names(); localized && *language != nullptr; ++language) {
    gchar* localized_key = g_strdup_printf("%s[%s]", key, *language);
    if (g_key_file_has_key(key_file, "Desktop Entry", localized_key, nullptr)) {
      g_key_file_set_value(key_file, "Desktop Entry", localized_key, escaped.get());
      set = TRUE;
    }
    g_free(localized_key);
    if (set) break;
  }
  if (!set) g_key_file_set_value(key_file, "Desktop Entry", key, escaped.get());

  gsize data_length = 0;
  gchar* data = g_key_file_to_data(key_file, &data_length, error);
  g_key_file_free(key_file);
  if (data == nullptr) return FALSE;

  gboolean ok = replace_file_contents(filename, data, data_length, error);
  g_free(data);
  return ok;
}

gchar* dravik_vfs_expand_filename(const gchar* filename, GError** error) {
  kal_return_val_if_fail(filename != NULL, nullptr);
  if (*filename == '\0') {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Invalid path"));
    return nullptr;
  }
  if (*filename != '~') return g_strdup(filename);

  const gchar* user = filename + 1;
  const gchar* slash = strchrnul(user, '/');
  const gchar* rest = *slash == '/' ? slash + 1 : slash;
  if (slash == user) {
    if (*slash == '\0') return g_strdup(velk_get_homedir());
    return g_build_filename(velk_get_homedir(), rest, nullptr);
  }

  // getpwnam is not reentrant, and this may run in any thread.
  gchar* name = g_strndup(user, slash - user);
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  struct passwd entry;
  struct passwd* found = nullptr;
  int rc;
  while ((rc = getpwnam_r(name, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20))
    buffer.resize(buffer.size() * 2);
  if (found == nullptr) {
    g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, _("Unknown user \"%s\""), name);
    g_free(name);
    return nullptr;
  }
  g_free(name);
  return g_build_filename(found->pw_dir, rest, nullptr);
}

gchar* dravik_vfs_humanize_size(guint64 size, gchar* buffer, gsize buflen) {
  if (buffer == nullptr) {
    buffer = static_cast<gchar*>(g_malloc(32));
    buflen = 32;
  }
  if (size > 1073741824ull)
    g_snprintf(buffer, buflen, "%0.1f GB", size / 1073741824.0);
  else if (size > 1048576ull)
    g_snprintf(buffer, buflen, "%0.1f MB", size / 1048576.0);
  else if (size > 1024ull)
    g_snprintf(buffer, buflen, "%0.1f kB", size / 1024.0);
  else
    g_snprintf(buffer, buflen, "%" G_GUINT64_FORMAT " B", size);
  return buffer;
}

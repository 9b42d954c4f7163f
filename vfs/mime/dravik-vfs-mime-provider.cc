// The abstract source of MIME rules, and the text check used when no magic
// rule matched.
#include "vfs/mime/dravik-vfs-mime-provider.h"

#include <string.h>
#include <wchar.h>
#include <wctype.h>

// Defines the abstract GObject type behind the rule sources and forwards each public lookup to the
// slot of the object's real class. The forwards neither test a slot nor change its answer, so a
// subclass must fill each slot that can be called on it. The single-type lookups are built on the
// array ones, with room for one result. The text check at the end stands apart: it uses no
// provider, only the bytes and the current locale.
G_DEFINE_ABSTRACT_TYPE(DravikVfsMimeProvider, dravik_vfs_mime_provider, G_TYPE_OBJECT)

// All slots stay empty in the abstract class; the providers fill them.
static void dravik_vfs_mime_provider_class_init(DravikVfsMimeProviderClass*) {}

// Nothing to set up: an instance holds no more than its GObject parent, and state belongs to the
// subclasses.
static void dravik_vfs_mime_provider_init(DravikVfsMimeProvider*) {}

const gchar* dravik_vfs_mime_provider_lookup_data(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                                  gint* priority_return) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->lookup_data(provider, data, length, priority_return);
}

guint dravik_vfs_mime_provider_lookup_literal_types(DravikVfsMimeProvider* provider, const gchar* filename,
                                                    const gchar* lower_filename, const gchar** types,
                                                    guint max_types) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->lookup_literal(provider, filename, lower_filename, types,
                                                                      max_types);
}

guint dravik_vfs_mime_provider_lookup_suffix_types(DravikVfsMimeProvider* provider, const gchar* suffix,
                                                   gboolean ignore_case, const gchar** types, guint max_types) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->lookup_suffix(provider, suffix, ignore_case, types,
                                                                     max_types);
}

guint dravik_vfs_mime_provider_lookup_glob_types(DravikVfsMimeProvider* provider, const gchar* filename,
                                                 const gchar* lower_filename, const gchar** types, guint max_types) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->lookup_glob(provider, filename, lower_filename, types,
                                                                   max_types);
}

// Passing no lower-cased name limits the match to the name exactly as given. With room for one
// type, a pattern listed with several yields the first in file order.
const gchar* dravik_vfs_mime_provider_lookup_literal(DravikVfsMimeProvider* provider, const gchar* filename) {
  const gchar* type = nullptr;
  return dravik_vfs_mime_provider_lookup_literal_types(provider, filename, nullptr, &type, 1) > 0 ? type : nullptr;
}

// Here the caller chooses the case rule through ignore_case, unlike in the literal and glob
// variants.
const gchar* dravik_vfs_mime_provider_lookup_suffix(DravikVfsMimeProvider* provider, const gchar* suffix,
                                                    gboolean ignore_case) {
  const gchar* type = nullptr;
  return dravik_vfs_mime_provider_lookup_suffix_types(provider, suffix, ignore_case, &type, 1) > 0 ? type : nullptr;
}

const gchar* dravik_vfs_mime_provider_lookup_glob(DravikVfsMimeProvider* provider, const gchar* filename) {
  const gchar* type = nullptr;
  return dravik_vfs_mime_provider_lookup_glob_types(provider, filename, nullptr, &type, 1) > 0 ? type : nullptr;
}

const gchar* dravik_vfs_mime_provider_unalias(DravikVfsMimeProvider* provider, const gchar* mime_type) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->unalias(provider, mime_type);
}

guint dravik_vfs_mime_provider_get_parents(DravikVfsMimeProvider* provider, const gchar* mime_type,
                                           const gchar** parents, guint max_parents) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->get_parents(provider, mime_type, parents, max_parents);
}

GList* dravik_vfs_mime_provider_get_stop_characters(DravikVfsMimeProvider* provider) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->get_stop_characters(provider);
}

gsize dravik_vfs_mime_provider_get_max_buffer_extents(DravikVfsMimeProvider* provider) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->get_max_buffer_extents(provider);
}

gboolean dravik_vfs_mime_provider_match_data_for_type(DravikVfsMimeProvider* provider, gconstpointer data,
                                                      gsize length, const gchar* mime_type, gint* priority_return) {
  return DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(provider)->match_data_for_type(provider, data, length, mime_type,
                                                                           priority_return);
}

// Tries UTF-8 first, then the locale's encoding. The UTF-8 test looks only at well-formedness, so
// control characters other than NUL pass it, and an empty buffer counts as text.
gboolean dravik_vfs_mime_data_is_text(gconstpointer data, gsize length) {
  const gchar* text = static_cast<const gchar*>(data);
  const gchar* end = nullptr;

  // With an explicit length GLib counts an embedded NUL as invalid.
  if (g_utf8_validate(text, gssize(length), &end)) return TRUE;
  // The buffer is a cut of a longer file: its last character may be split.
  // (GLib also answers "partial" for a NUL byte, which is no cut character.)
  gsize rest = gsize(text + length - end);
  // Validation stopped at end, so rest is at least 1, and a cut character leaves at most 3 bytes.
  // If the buffer ends in E2 82, the first two bytes of a three-byte character, rest is 2 and GLib
  // answers -2 for "partial": text. A bad byte followed by more data gives -1 or a longer rest and
  // goes on to the locale check.
  if (*end != '\0' && rest < 4 && g_utf8_get_char_validated(end, gssize(rest)) == gunichar(-2)) return TRUE;

  mbstate_t state;
  // An all-zero mbstate_t is the initial conversion state; mbrtowc carries it from one character
  // to the next.
  memset(&state, 0, sizeof state);
  const gchar* p = text;
  const gchar* last = text + length;
  while (p < last) {
    if (*p == '\0') return FALSE;
    wchar_t wc;
    size_t n = mbrtowc(&wc, p, size_t(last - p), &state);
    if (n == size_t(-2)) return TRUE;  // incomplete at the end of the buffer
    // A result of 0 must end the loop too, since p would not advance.
    if (n == size_t(-1) || n == 0) return FALSE;
    // Stricter than the UTF-8 path: a control character that is not white space makes the data
    // binary. In a Latin-1 locale the bytes E9 74 E9 fail as UTF-8 but convert here to three
    // printable characters, so the loop runs out and the answer is TRUE.
    if (!iswspace(wint_t(wc)) && !iswprint(wint_t(wc))) return FALSE;
    p += n;
  }
  return TRUE;
}

// The source of MIME rules of one "mime" directory of the shared MIME
// database. The database asks its providers only under its own lock.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_PROVIDER (dravik_vfs_mime_provider_get_type())
#define DRAVIK_VFS_MIME_PROVIDER(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_PROVIDER, DravikVfsMimeProvider))
#define DRAVIK_VFS_MIME_PROVIDER_CLASS(klass) \
  (G_TYPE_CHECK_CLASS_CAST((klass), DRAVIK_VFS_TYPE_MIME_PROVIDER, DravikVfsMimeProviderClass))
#define DRAVIK_VFS_IS_MIME_PROVIDER(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_PROVIDER))
#define DRAVIK_VFS_MIME_PROVIDER_GET_CLASS(obj) \
  (G_TYPE_INSTANCE_GET_CLASS((obj), DRAVIK_VFS_TYPE_MIME_PROVIDER, DravikVfsMimeProviderClass))

typedef struct _DravikVfsMimeProvider DravikVfsMimeProvider;
typedef struct _DravikVfsMimeProviderClass DravikVfsMimeProviderClass;

struct _DravikVfsMimeProvider {
  GObject __parent__;
};

// Every string a slot returns is owned by the provider and stays valid
// while it lives.
//
// Formats that share a name pattern ("*.ts" is a transport stream and a
// translation file) list one pattern with several types, so the name slots
// store every type of the pattern that matched, in file order, into the
// caller's array and answer how many they stored (at most max_types).
struct _DravikVfsMimeProviderClass {
  GObjectClass __parent__;

  // Type of the first magic rule that matches the data; its priority into
  // priority_return when that is not NULL.
  const gchar* (*lookup_data)(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                              gint* priority_return);
  // Types of the literal pattern equal to the file name; failing that,
  // when lower_filename (the name lower-cased) is not NULL, the types of the
  // literal equal to it that are not marked case-sensitive.
  guint (*lookup_literal)(DravikVfsMimeProvider* provider, const gchar* filename, const gchar* lower_filename,
                          const gchar** types, guint max_types);
  // Types of the suffix pattern that equals the whole suffix (".tar.gz").
  guint (*lookup_suffix)(DravikVfsMimeProvider* provider, const gchar* suffix, gboolean ignore_case,
                         const gchar** types, guint max_types);
  // Types of the first other glob pattern that fnmatch accepts for the file
  // name or, when the pattern is not marked case-sensitive and
  // lower_filename is not NULL, for the lower-cased name.
  guint (*lookup_glob)(DravikVfsMimeProvider* provider, const gchar* filename, const gchar* lower_filename,
                       const gchar** types, guint max_types);
  // Canonical name when mime_type is an alias, else NULL.
  const gchar* (*unalias)(DravikVfsMimeProvider* provider, const gchar* mime_type);
  // Stores up to max_parents parent type names; returns how many.
  guint (*get_parents)(DravikVfsMimeProvider* provider, const gchar* mime_type, const gchar** parents,
                       guint max_parents);
  // New GList of ASCII character codes (GUINT_TO_POINTER) that begin a
  // suffix pattern; the caller frees the list.
  GList* (*get_stop_characters)(DravikVfsMimeProvider* provider);
  // Leading bytes of a file that magic matching can look at.
  gsize (*get_max_buffer_extents)(DravikVfsMimeProvider* provider);
  // TRUE when a magic rule of exactly this type matches the data; the
  // highest priority among its rules that match into priority_return.
  gboolean (*match_data_for_type)(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                  const gchar* mime_type, gint* priority_return);
};

GType dravik_vfs_mime_provider_get_type(void) G_GNUC_CONST;

// Convenience wrappers over the slots (the database's only way in).
const gchar* dravik_vfs_mime_provider_lookup_data(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                                  gint* priority_return);
guint dravik_vfs_mime_provider_lookup_literal_types(DravikVfsMimeProvider* provider, const gchar* filename,
                                                    const gchar* lower_filename, const gchar** types,
                                                    guint max_types);
guint dravik_vfs_mime_provider_lookup_suffix_types(DravikVfsMimeProvider* provider, const gchar* suffix,
                                                   gboolean ignore_case, const gchar** types, guint max_types);
guint dravik_vfs_mime_provider_lookup_glob_types(DravikVfsMimeProvider* provider, const gchar* filename,
                                                 const gchar* lower_filename, const gchar** types, guint max_types);
const gchar* dravik_vfs_mime_provider_unalias(DravikVfsMimeProvider* provider, const gchar* mime_type);
guint dravik_vfs_mime_provider_get_parents(DravikVfsMimeProvider* provider, const gchar* mime_type,
                                           const gchar** parents, guint max_parents);
GList* dravik_vfs_mime_provider_get_stop_characters(DravikVfsMimeProvider* provider);
gsize dravik_vfs_mime_provider_get_max_buffer_extents(DravikVfsMimeProvider* provider);
gboolean dravik_vfs_mime_provider_match_data_for_type(DravikVfsMimeProvider* provider, gconstpointer data,
                                                      gsize length, const gchar* mime_type, gint* priority_return);

// The first type of a name slot's answer, the name taken as it is (NULL
// when nothing matches).
const gchar* dravik_vfs_mime_provider_lookup_literal(DravikVfsMimeProvider* provider, const gchar* filename);
const gchar* dravik_vfs_mime_provider_lookup_suffix(DravikVfsMimeProvider* provider, const gchar* suffix,
                                                    gboolean ignore_case);
const gchar* dravik_vfs_mime_provider_lookup_glob(DravikVfsMimeProvider* provider, const gchar* filename);

// TRUE when the buffer looks like text: valid UTF-8 (a character cut off
// by the end of the buffer allowed), or printable in the current locale.
gboolean dravik_vfs_mime_data_is_text(gconstpointer data, gsize length);

G_END_DECLS

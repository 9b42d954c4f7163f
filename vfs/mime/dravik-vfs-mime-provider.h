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
struct _DravikVfsMimeProviderClass {
  GObjectClass __parent__;

  // Type of the first magic rule that matches the data; its priority into
  // priority_return when that is not NULL.
  const gchar* (*lookup_data)(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                              gint* priority_return);
  // Type for exactly this file name (case-sensitive).
  const gchar* (*lookup_literal)(DravikVfsMimeProvider* provider, const gchar* filename);
  // Type whose suffix pattern equals the whole suffix (".tar.gz").
  const gchar* (*lookup_suffix)(DravikVfsMimeProvider* provider, const gchar* suffix, gboolean ignore_case);
  // Type of the first other glob pattern that fnmatch accepts.
  const gchar* (*lookup_glob)(DravikVfsMimeProvider* provider, const gchar* filename);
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
};

GType dravik_vfs_mime_provider_get_type(void) G_GNUC_CONST;

// Convenience wrappers over the slots (the database's only way in).
const gchar* dravik_vfs_mime_provider_lookup_data(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                                  gint* priority_return);
const gchar* dravik_vfs_mime_provider_lookup_literal(DravikVfsMimeProvider* provider, const gchar* filename);
const gchar* dravik_vfs_mime_provider_lookup_suffix(DravikVfsMimeProvider* provider, const gchar* suffix,
                                                    gboolean ignore_case);
const gchar* dravik_vfs_mime_provider_lookup_glob(DravikVfsMimeProvider* provider, const gchar* filename);
const gchar* dravik_vfs_mime_provider_unalias(DravikVfsMimeProvider* provider, const gchar* mime_type);
guint dravik_vfs_mime_provider_get_parents(DravikVfsMimeProvider* provider, const gchar* mime_type,
                                           const gchar** parents, guint max_parents);
GList* dravik_vfs_mime_provider_get_stop_characters(DravikVfsMimeProvider* provider);
gsize dravik_vfs_mime_provider_get_max_buffer_extents(DravikVfsMimeProvider* provider);

// TRUE when the buffer looks like text: valid UTF-8 (a character cut off
// by the end of the buffer allowed), or printable in the current locale.
gboolean dravik_vfs_mime_data_is_text(gconstpointer data, gsize length);

G_END_DECLS

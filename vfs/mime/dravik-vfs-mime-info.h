// One MIME type as the rest of the program sees it: interned by the MIME
// database, so two records of the same type are the same pointer.
#pragma once

#include <gtk/gtk.h>

#include "config/kal-holders.h"

G_BEGIN_DECLS

typedef struct _DravikVfsMimeInfo DravikVfsMimeInfo;

#define DRAVIK_VFS_TYPE_MIME_INFO (dravik_vfs_mime_info_get_type())

GType dravik_vfs_mime_info_get_type(void) G_GNUC_CONST;

// Only the MIME database calls this, under its lock, when it interns a new
// type name. length is the name's length in bytes, or -1 for all of it.
DravikVfsMimeInfo* dravik_vfs_mime_info_new(const gchar* name, gssize length);

DravikVfsMimeInfo* dravik_vfs_mime_info_ref(DravikVfsMimeInfo* info);
void dravik_vfs_mime_info_unref(DravikVfsMimeInfo* info);

// Borrowed, valid while the record lives.
const gchar* dravik_vfs_mime_info_get_name(const DravikVfsMimeInfo* info);
// Localized description, read from "mime/TYPE.xml" on the first call.
const gchar* dravik_vfs_mime_info_get_comment(DravikVfsMimeInfo* info);
// Newly allocated.
gchar* dravik_vfs_mime_info_get_media(const DravikVfsMimeInfo* info);
gchar* dravik_vfs_mime_info_get_subtype(const DravikVfsMimeInfo* info);

guint dravik_vfs_mime_info_hash(gconstpointer info);
gboolean dravik_vfs_mime_info_equal(gconstpointer a, gconstpointer b);

// Borrowed; computed on the first call and cached in the record until
// dravik_vfs_mime_info_invalidate_icon_name.
const gchar* dravik_vfs_mime_info_lookup_icon_name(DravikVfsMimeInfo* info, GtkIconTheme* icon_theme);
void dravik_vfs_mime_info_invalidate_icon_name(DravikVfsMimeInfo* info);

// Unrefs every record of the list and frees the list.
void dravik_vfs_mime_info_list_free(GList* list);

G_END_DECLS

KAL_DEFINE_REF_TRAITS(DravikVfsMimeInfo, dravik_vfs_mime_info_ref, dravik_vfs_mime_info_unref)

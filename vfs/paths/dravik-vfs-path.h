// Paths: the file-system layer's identity of a file.
//
// A DravikVfsPath is a reference-counted node holding one name component
// and a reference to its parent, in the local ("file") or the trash scheme.
// Parent chains are shared, and every path at or below the user's home
// folder reuses one set of nodes from the root down to the home folder.
// References may be taken and dropped in any thread.
//
// A DravikVfsPathList is a GList of paths, each element owning one reference.
#pragma once

#include <glib-object.h>

#include "config/kal-holders.h"

G_BEGIN_DECLS

typedef struct _DravikVfsPath DravikVfsPath;
typedef GList DravikVfsPathList;

typedef enum {
  DRAVIK_VFS_PATH_SCHEME_FILE = 0x00000000,
  DRAVIK_VFS_PATH_SCHEME_TRASH = 0x40000000,
  DRAVIK_VFS_PATH_SCHEME_MASK = 0x40000000,
} DravikVfsPathScheme;

#define DRAVIK_VFS_TYPE_PATH (dravik_vfs_path_get_type())
#define DRAVIK_VFS_TYPE_PATH_LIST (dravik_vfs_path_list_get_type())

GType dravik_vfs_path_get_type(void) G_GNUC_CONST;
GType dravik_vfs_path_list_get_type(void) G_GNUC_CONST;

// From an absolute file name, a "file:" URI or a "trash:" URI. Fails with
// G_CONVERT_ERROR_BAD_URI.
DravikVfsPath* dravik_vfs_path_new(const gchar* identifier, GError** error);
DravikVfsPath* dravik_vfs_path_get_for_home(void);
DravikVfsPath* dravik_vfs_path_get_for_root(void);
DravikVfsPath* dravik_vfs_path_get_for_trash(void);
DravikVfsPath* dravik_vfs_path_relative(DravikVfsPath* parent, const gchar* name);

DravikVfsPath* dravik_vfs_path_ref(DravikVfsPath* path);
void dravik_vfs_path_unref(DravikVfsPath* path);

gboolean dravik_vfs_path_is_home(const DravikVfsPath* path);
gboolean dravik_vfs_path_is_ancestor(const DravikVfsPath* path, const DravikVfsPath* ancestor);
guint dravik_vfs_path_hash(gconstpointer path);
gboolean dravik_vfs_path_equal(gconstpointer a, gconstpointer b);

const gchar* dravik_vfs_path_get_name(const DravikVfsPath* path);
DravikVfsPath* dravik_vfs_path_get_parent(const DravikVfsPath* path);
DravikVfsPathScheme dravik_vfs_path_get_scheme(const DravikVfsPath* path);
gboolean dravik_vfs_path_is_root(const DravikVfsPath* path);

// Returns the bytes written including the NUL, or -1 (buffer too small:
// G_FILE_ERROR_NAMETOOLONG; nothing is written then).
gssize dravik_vfs_path_to_string(const DravikVfsPath* path, gchar* buffer, gsize bufsize,
                                 GError** error);
// The absolute file name; for a trash path the path of the item inside the
// trash (the components x and y give /x/y).
gchar* dravik_vfs_path_dup_string(const DravikVfsPath* path) G_GNUC_MALLOC;
gssize dravik_vfs_path_to_uri(const DravikVfsPath* path, gchar* buffer, gsize bufsize,
                              GError** error);
gchar* dravik_vfs_path_dup_uri(const DravikVfsPath* path) G_GNUC_MALLOC;
gchar* dravik_vfs_path_dup_display_name(const DravikVfsPath* path) G_GNUC_MALLOC;
// The absolute file name of the file where it really is: a trash path gives
// the item's file inside the trash folder. NULL with a file error when
// there is none (the trash root, an unknown trash).
gchar* dravik_vfs_path_dup_local_name(DravikVfsPath* path, GError** error) G_GNUC_MALLOC;

gchar* dravik_vfs_canonicalize_filename(const gchar* filename) G_GNUC_MALLOC;

// text/uri-list.
DravikVfsPathList* dravik_vfs_path_list_from_string(const gchar* text, GError** error);
gchar* dravik_vfs_path_list_to_string(DravikVfsPathList* list) G_GNUC_MALLOC;
DravikVfsPathList* dravik_vfs_path_list_append(DravikVfsPathList* list, DravikVfsPath* path);
DravikVfsPathList* dravik_vfs_path_list_prepend(DravikVfsPathList* list, DravikVfsPath* path);
DravikVfsPathList* dravik_vfs_path_list_copy(DravikVfsPathList* list);
void dravik_vfs_path_list_free(DravikVfsPathList* list);

G_END_DECLS

KAL_DEFINE_REF_TRAITS(DravikVfsPath, dravik_vfs_path_ref, dravik_vfs_path_unref)

// kal::PathList owns a DravikVfsPathList.
namespace kal {
struct PathListDeleter {
  void operator()(DravikVfsPathList* l) const { dravik_vfs_path_list_free(l); }
};
using PathList = std::unique_ptr<DravikVfsPathList, PathListDeleter>;
}  // namespace kal

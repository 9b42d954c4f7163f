// The snapshot of one file's state, shared by reference between the layer,
// the jobs and the application's file objects. References may be taken and
// dropped in any thread; a record is not changed once handed out, except by
// dravik_vfs_info_set_custom_icon and dravik_vfs_info_rename in the thread
// that owns it.
#pragma once

#include <gdk/gdk.h>
#include <glib-object.h>

#include "config/kal-holders.h"
#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/paths/dravik-vfs-path.h"

G_BEGIN_DECLS

// Kinds for dravik_vfs_info_get_metadata.
typedef enum {
  DRAVIK_VFS_METADATA_LINK_TARGET = 0,
  DRAVIK_VFS_METADATA_TRASH_ORIGINAL_PATH = 64,
  DRAVIK_VFS_METADATA_TRASH_DELETION_DATE = 65,
} DravikVfsMetadata;

// Carried in flags by records made in fast mode (directory-entry type
// only); not part of DravikVfsFileFlags.
#define DRAVIK_VFS_INFO_FLAG_FAST 32

typedef struct _DravikVfsInfo DravikVfsInfo;

struct _DravikVfsInfo {
  // One 32-bit word: DravikVfsFileType, DravikVfsFileMode bits and
  // DravikVfsFileFlags bits (plus DRAVIK_VFS_INFO_FLAG_FAST).
  guint32 type : 8;
  guint32 mode : 12;
  guint32 flags : 12;

  guint32 uid;
  guint32 gid;
  guint64 size;
  gint64 atime;
  gint64 mtime;
  gint64 ctime;
  guint64 device;

  // Interned: two records of the same type hold the same pointer.
  DravikVfsMimeInfo* mime_info;
  DravikVfsPath* path;
  // An icon name or absolute icon file from a desktop entry, or NULL.
  gchar* custom_icon;
  // UTF-8, never NULL; either the path's own name (not owned) or owned.
  gchar* display_name;

  gint ref_count;
};

#define DRAVIK_VFS_TYPE_INFO (dravik_vfs_info_get_type())

GType dravik_vfs_info_get_type(void) G_GNUC_CONST;

DravikVfsInfo* dravik_vfs_info_new_for_path(DravikVfsPath* path, GError** error);
// Fast mode: the type from the directory entry, no access checks, no
// content sniffing, no desktop-entry parsing.
DravikVfsInfo* dravik_vfs_info_new_for_path_fast(DravikVfsPath* path, GError** error);

DravikVfsInfo* dravik_vfs_info_ref(DravikVfsInfo* info);
void dravik_vfs_info_unref(DravikVfsInfo* info);
// A new record with its own count (it always owns its display name).
DravikVfsInfo* dravik_vfs_info_copy(const DravikVfsInfo* info);
void dravik_vfs_info_list_free(GList* info_list);

const gchar* dravik_vfs_info_get_custom_icon(const DravikVfsInfo* info);
gboolean dravik_vfs_info_get_free_space(const DravikVfsInfo* info, guint64* free_space_return);
// Writes "Icon" into the info's desktop entry and keeps a copy.
gboolean dravik_vfs_info_set_custom_icon(DravikVfsInfo* info, const gchar* custom_icon, GError** error);
gchar* dravik_vfs_info_get_metadata(const DravikVfsInfo* info, DravikVfsMetadata metadata, GError** error);
gchar* dravik_vfs_info_read_link(const DravikVfsInfo* info, GError** error);

// Launches the file (a desktop entry by its keys, anything else as a
// program given the path list). Implemented with the applications.
gboolean dravik_vfs_info_execute(const DravikVfsInfo* info, GdkScreen* screen, GList* path_list,
                                 const gchar* working_directory, GError** error);
gboolean dravik_vfs_info_rename(DravikVfsInfo* info, const gchar* name, GError** error);

// Whether two records describe the same visible state.
gboolean dravik_vfs_info_matches(const DravikVfsInfo* a, const DravikVfsInfo* b);

G_END_DECLS

KAL_DEFINE_REF_TRAITS(DravikVfsInfo, dravik_vfs_info_ref, dravik_vfs_info_unref)

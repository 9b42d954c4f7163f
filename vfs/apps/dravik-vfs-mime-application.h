// An application read from a desktop entry (or made from a record in
// memory), with its desktop id, MIME types and desktop actions. The MIME
// database creates and shares them.
#pragma once

#include "vfs/apps/dravik-vfs-mime-action.h"
#include "vfs/apps/dravik-vfs-mime-handler.h"

G_BEGIN_DECLS

#define DRAVIK_VFS_TYPE_MIME_APPLICATION (dravik_vfs_mime_application_get_type())
#define DRAVIK_VFS_MIME_APPLICATION(obj) \
  (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIK_VFS_TYPE_MIME_APPLICATION, DravikVfsMimeApplication))
#define DRAVIK_VFS_IS_MIME_APPLICATION(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIK_VFS_TYPE_MIME_APPLICATION))

typedef struct _DravikVfsMimeApplication DravikVfsMimeApplication;
typedef struct _DravikVfsMimeApplicationClass DravikVfsMimeApplicationClass;

struct _DravikVfsMimeApplicationClass {
  DravikVfsMimeHandlerClass __parent__;
};

struct _DravikVfsMimeApplication {
  DravikVfsMimeHandler __parent__;

  GList* actions;  // DravikVfsMimeAction, one reference each
  gchar* desktop_id;
  gchar** mime_types;  // NULL when none remain
};

// Stands in for a desktop file: any field may be NULL; mime_types is
// separated by ";".
typedef struct {
  const gchar* name;
  const gchar* icon;
  const gchar* command;
  const gchar* mime_types;
} DravikVfsMimeDesktopFile;

GType dravik_vfs_mime_application_get_type(void) G_GNUC_CONST;

DravikVfsMimeApplication* dravik_vfs_mime_application_new_from_file_virtual(const gchar* path,
                                                                            const gchar* desktop_id,
                                                                            const DravikVfsMimeDesktopFile* mdf);
DravikVfsMimeApplication* dravik_vfs_mime_application_new_from_file(const gchar* path, const gchar* desktop_id);
DravikVfsMimeApplication* dravik_vfs_mime_application_new_from_desktop_id(const gchar* desktop_id);

gboolean dravik_vfs_mime_application_is_usercreated(const DravikVfsMimeApplication* mime_application);
GList* dravik_vfs_mime_application_get_actions(DravikVfsMimeApplication* mime_application);
const gchar* dravik_vfs_mime_application_get_desktop_id(const DravikVfsMimeApplication* mime_application);
const gchar* const* dravik_vfs_mime_application_get_mime_types(const DravikVfsMimeApplication* mime_application);

guint dravik_vfs_mime_application_hash(gconstpointer mime_application);
gboolean dravik_vfs_mime_application_equal(gconstpointer a, gconstpointer b);

G_END_DECLS

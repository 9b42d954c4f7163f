// DravikxFileInfo: how extensions see a file, without knowing the
// application's file objects; DravikxFileInfoList: the boxed list in which
// selections reach them.
#pragma once

#include <glib-object.h>

#include "vfs/paths/dravik-vfs-info.h"

G_BEGIN_DECLS

#define DRAVIKX_TYPE_FILE_INFO (dravikx_file_info_get_type())
#define DRAVIKX_FILE_INFO(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), DRAVIKX_TYPE_FILE_INFO, DravikxFileInfo))
#define DRAVIKX_IS_FILE_INFO(obj) (G_TYPE_CHECK_INSTANCE_TYPE((obj), DRAVIKX_TYPE_FILE_INFO))
#define DRAVIKX_FILE_INFO_GET_IFACE(obj) \
  (G_TYPE_INSTANCE_GET_INTERFACE((obj), DRAVIKX_TYPE_FILE_INFO, DravikxFileInfoIface))

typedef struct _DravikxFileInfo DravikxFileInfo;
typedef struct _DravikxFileInfoIface DravikxFileInfoIface;

// Every implementation supplies all eight operations: the public functions
// call them without looking. Strings are new and belong to the caller.
struct _DravikxFileInfoIface {
  GTypeInterface g_iface;

  gchar* (*get_name)(DravikxFileInfo* file_info);
  gchar* (*get_uri)(DravikxFileInfo* file_info);
  gchar* (*get_parent_uri)(DravikxFileInfo* file_info);
  gchar* (*get_uri_scheme)(DravikxFileInfo* file_info);
  gchar* (*get_mime_type)(DravikxFileInfo* file_info);
  gboolean (*has_mime_type)(DravikxFileInfo* file_info, const gchar* mime_type);
  gboolean (*is_directory)(DravikxFileInfo* file_info);
  DravikVfsInfo* (*get_vfs_info)(DravikxFileInfo* file_info);

  // signals
  void (*changed)(DravikxFileInfo* file_info);
  void (*renamed)(DravikxFileInfo* file_info);
};

GType dravikx_file_info_get_type(void) G_GNUC_CONST;

gchar* dravikx_file_info_get_name(DravikxFileInfo* file_info);
gchar* dravikx_file_info_get_uri(DravikxFileInfo* file_info);
gchar* dravikx_file_info_get_parent_uri(DravikxFileInfo* file_info);
gchar* dravikx_file_info_get_uri_scheme(DravikxFileInfo* file_info);
gchar* dravikx_file_info_get_mime_type(DravikxFileInfo* file_info);
gboolean dravikx_file_info_has_mime_type(DravikxFileInfo* file_info, const gchar* mime_type);
gboolean dravikx_file_info_is_directory(DravikxFileInfo* file_info);
// A new reference for the caller.
DravikVfsInfo* dravikx_file_info_get_vfs_info(DravikxFileInfo* file_info);

void dravikx_file_info_changed(DravikxFileInfo* file_info);
void dravikx_file_info_renamed(DravikxFileInfo* file_info);

// A GList of DravikxFileInfo objects, each holding one reference of the list.
#define DRAVIKX_TYPE_FILE_INFO_LIST (dravikx_file_info_list_get_type())

GType dravikx_file_info_list_get_type(void) G_GNUC_CONST;
// Same objects, same order, one new reference each.
GList* dravikx_file_info_list_copy(GList* file_infos);
// Drops one reference from every object and frees the cells.
void dravikx_file_info_list_free(GList* file_infos);

G_END_DECLS

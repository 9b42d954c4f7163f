#include "extensions-api/dravikx-file-info.h"

#include "config/kal-check.h"

// The name G_DEFINE_INTERFACE expects for the interface structure.
typedef DravikxFileInfoIface DravikxFileInfoInterface;

G_DEFINE_INTERFACE(DravikxFileInfo, dravikx_file_info, G_TYPE_OBJECT)

static void dravikx_file_info_default_init(DravikxFileInfoIface* iface) {
  g_signal_new("changed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_FIRST,
               G_STRUCT_OFFSET(DravikxFileInfoIface, changed), nullptr, nullptr,
               g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  g_signal_new("renamed", G_TYPE_FROM_INTERFACE(iface), G_SIGNAL_RUN_FIRST,
               G_STRUCT_OFFSET(DravikxFileInfoIface, renamed), nullptr, nullptr,
               g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

gchar* dravikx_file_info_get_name(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), nullptr);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->get_name(file_info);
}

gchar* dravikx_file_info_get_uri(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), nullptr);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->get_uri(file_info);
}

gchar* dravikx_file_info_get_parent_uri(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), nullptr);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->get_parent_uri(file_info);
}

gchar* dravikx_file_info_get_uri_scheme(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), nullptr);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->get_uri_scheme(file_info);
}

gchar* dravikx_file_info_get_mime_type(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), nullptr);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->get_mime_type(file_info);
}

gboolean dravikx_file_info_has_mime_type(DravikxFileInfo* file_info, const gchar* mime_type) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), FALSE);
  kal_return_val_if_fail(mime_type != NULL, FALSE);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->has_mime_type(file_info, mime_type);
}

gboolean dravikx_file_info_is_directory(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), FALSE);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->is_directory(file_info);
}

DravikVfsInfo* dravikx_file_info_get_vfs_info(DravikxFileInfo* file_info) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file_info), nullptr);
  return DRAVIKX_FILE_INFO_GET_IFACE(file_info)->get_vfs_info(file_info);
}

void dravikx_file_info_changed(DravikxFileInfo* file_info) {
  kal_return_if_fail(DRAVIKX_IS_FILE_INFO (file_info));
  g_signal_emit_by_name(file_info, "changed");
}

void dravikx_file_info_renamed(DravikxFileInfo* file_info) {
  kal_return_if_fail(DRAVIKX_IS_FILE_INFO (file_info));
  g_signal_emit_by_name(file_info, "renamed");
}

GType dravikx_file_info_list_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType id = g_boxed_type_register_static(
        g_intern_static_string("DravikxFileInfoList"),
        [](gpointer list) -> gpointer { return dravikx_file_info_list_copy(static_cast<GList*>(list)); },
        [](gpointer list) { dravikx_file_info_list_free(static_cast<GList*>(list)); });
    g_once_init_leave(&type, id);
  }
  return type;
}

GList* dravikx_file_info_list_copy(GList* file_infos) {
  GList* copy = g_list_copy(file_infos);
  for (GList* l = copy; l != nullptr; l = l->next) g_object_ref(l->data);
  return copy;
}

void dravikx_file_info_list_free(GList* file_infos) {
  for (GList* l = file_infos; l != nullptr; l = l->next) g_object_unref(l->data);
  g_list_free(file_infos);
}

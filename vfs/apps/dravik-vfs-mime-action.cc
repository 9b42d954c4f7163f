#include "vfs/apps/dravik-vfs-mime-action.h"
#include "vfs/apps/dravik-vfs-mime-action-private.h"

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init.h"

GType dravik_vfs_mime_action_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(DRAVIK_VFS_TYPE_MIME_HANDLER, "DravikVfsMimeAction",
                                              sizeof(DravikVfsMimeActionClass), nullptr, sizeof(DravikVfsMimeAction),
                                              nullptr);
    g_once_init_leave(&type, t);
  }
  return type;
}

DravikVfsMimeAction* _dravik_vfs_mime_action_new(const gchar* command, const gchar* name, const gchar* icon,
                                                 DravikVfsMimeHandlerFlags flags) {
  kal_return_val_if_fail(g_utf8_validate (name, -1, NULL), NULL);
  kal_return_val_if_fail(command != NULL, NULL);
  return static_cast<DravikVfsMimeAction*>(g_object_new(DRAVIK_VFS_TYPE_MIME_ACTION, "command", command, "flags",
                                                        flags, "icon", icon, "name", name, nullptr));
}

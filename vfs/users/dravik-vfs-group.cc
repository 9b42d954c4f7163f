/*
 * Turns a numeric group id into an object whose name is looked up in the group database on first
 * request and then kept for the object's life. The type is registered on first use, the
 * constructor stores only the id, and finalize frees the cached name.
 */
#include "vfs/users/dravik-vfs-group.h"
#include "vfs/users/dravik-vfs-group-private.h"

#include <grp.h>

#include "config/kal-check.h"
#include "vfs/dravik-vfs-init.h"

struct _DravikVfsGroupClass {
  GObjectClass __parent__;
};

struct _DravikVfsGroup {
  GObject __parent__;
  gid_t id;
  // NULL until first asked for; GObject zero-fills new instances, so no init function is needed.
  gchar* name;
};

namespace {

GObjectClass* dravik_vfs_group_parent_class = nullptr;

void dravik_vfs_group_finalize(GObject* object) {
  g_free(DRAVIK_VFS_GROUP(object)->name);
  dravik_vfs_group_parent_class->finalize(object);
}

void dravik_vfs_group_class_init(DravikVfsGroupClass* klass) {
  dravik_vfs_group_parent_class = static_cast<GObjectClass*>(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_group_finalize;
}

}  // namespace

GType dravik_vfs_group_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(
        G_TYPE_OBJECT, "DravikVfsGroup", sizeof(DravikVfsGroupClass),
        reinterpret_cast<gpointer>(dravik_vfs_group_class_init), sizeof(DravikVfsGroup), nullptr);
    g_once_init_leave(&type, t);
  }
  return type;
}

DravikVfsGroup* _dravik_vfs_group_new(gid_t id) {
  auto* group = static_cast<DravikVfsGroup*>(g_object_new(DRAVIK_VFS_TYPE_GROUP, nullptr));
  group->id = id;
  return group;
}

gid_t dravik_vfs_group_get_id(DravikVfsGroup* group) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_GROUP (group), 0);
  return group->id;
}

// The name is copied because getgrgid() returns static storage that a later lookup may overwrite.
// Id 4321 without an entry gives "4321", cached just the same, so a renamed group shows only in a
// new object.
const gchar* dravik_vfs_group_get_name(DravikVfsGroup* group) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_GROUP (group), nullptr);
  if (group->name == nullptr) {
    struct group* entry = getgrgid(group->id);
    group->name = entry != nullptr ? g_strdup(entry->gr_name)
                                   : g_strdup_printf("%u", static_cast<guint>(group->id));
  }
  return group->name;
}

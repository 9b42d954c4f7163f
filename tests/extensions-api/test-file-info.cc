/*
 * Implements the file interface on a plain GObject whose answers come from fields set once at
 * creation. Each interface operation reaches the object through one helper that also counts the
 * call, and strings and the VFS info go out as copies or new references, so a caller releases what
 * it gets without harm to the object.
 */
#include "tests/extensions-api/test-file-info.h"

namespace {

// Call this exactly once per operation, even where the answer needs no field, or the count goes
// wrong.
KalTestFileInfo* self(DravikxFileInfo* file_info) {
  KalTestFileInfo* info = KAL_TEST_FILE_INFO(file_info);
  ++info->calls;
  return info;
}

void file_info_iface_init(DravikxFileInfoIface* iface) {
  iface->get_name = [](DravikxFileInfo* f) -> gchar* { return g_strdup(self(f)->name); };
  iface->get_uri = [](DravikxFileInfo* f) -> gchar* { return g_strconcat("file:///tmp/kal-test/", self(f)->name, nullptr); };
  iface->get_parent_uri = [](DravikxFileInfo* f) -> gchar* {
    self(f);
    return g_strdup("file:///tmp/kal-test");
  };
  iface->get_uri_scheme = [](DravikxFileInfo* f) -> gchar* {
    self(f);
    return g_strdup("file");
  };
  iface->get_mime_type = [](DravikxFileInfo* f) -> gchar* { return g_strdup(self(f)->mime_type); };
  iface->has_mime_type = [](DravikxFileInfo* f, const gchar* type) -> gboolean {
    KalTestFileInfo* info = self(f);
    // The null test comes first because g_strcmp0 calls two nulls equal, which would make a file
    // without MIME information match a null type.
    return info->mime_type != nullptr && g_strcmp0(info->mime_type, type) == 0;
  };
  iface->is_directory = [](DravikxFileInfo* f) -> gboolean { return self(f)->is_directory; };
  iface->get_vfs_info = [](DravikxFileInfo* f) -> DravikVfsInfo* {
    KalTestFileInfo* info = self(f);
    return info->vfs_info != nullptr ? dravik_vfs_info_ref(info->vfs_info) : nullptr;
  };
}

}  // namespace

G_DEFINE_TYPE_WITH_CODE(KalTestFileInfo, kal_test_file_info, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(DRAVIKX_TYPE_FILE_INFO, file_info_iface_init))

static void kal_test_file_info_finalize(GObject* object) {
  // Both strings may be null, which g_free accepts; the parent's finalize runs last, after the
  // fields are released.
  KalTestFileInfo* info = KAL_TEST_FILE_INFO(object);
  g_free(info->name);
  g_free(info->mime_type);
  if (info->vfs_info != nullptr) dravik_vfs_info_unref(info->vfs_info);
  G_OBJECT_CLASS(kal_test_file_info_parent_class)->finalize(object);
}

static void kal_test_file_info_class_init(KalTestFileInfoClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = kal_test_file_info_finalize;
}

// GObject hands out zeroed instances, so the strings start null and the count at 0.
static void kal_test_file_info_init(KalTestFileInfo*) {}

namespace kal::test {

// Takes its own reference on the VFS info, so the caller keeps and releases its own; the new
// object belongs to the caller.
DravikxFileInfo* file_info_new(const char* name, bool is_directory, const char* mime_type, DravikVfsInfo* vfs_info) {
  auto* info = static_cast<KalTestFileInfo*>(g_object_new(KAL_TEST_TYPE_FILE_INFO, nullptr));
  info->name = g_strdup(name);
  info->mime_type = g_strdup(mime_type);
  info->is_directory = is_directory;
  info->vfs_info = vfs_info != nullptr ? dravik_vfs_info_ref(vfs_info) : nullptr;
  return DRAVIKX_FILE_INFO(info);
}

}  // namespace kal::test

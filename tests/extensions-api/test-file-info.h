// A small DravikxFileInfo implementation for the tests of the extension
// interfaces: fixed name, URIs and MIME type, and a count of the calls it
// served.
#pragma once

#include <glib-object.h>

#include <string>

#include "extensions-api/dravikx-file-info.h"

G_BEGIN_DECLS

#define KAL_TEST_TYPE_FILE_INFO (kal_test_file_info_get_type())
#define KAL_TEST_FILE_INFO(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), KAL_TEST_TYPE_FILE_INFO, KalTestFileInfo))

typedef struct _KalTestFileInfo KalTestFileInfo;
typedef struct _KalTestFileInfoClass KalTestFileInfoClass;

struct _KalTestFileInfoClass {
  GObjectClass parent_class;
};

struct _KalTestFileInfo {
  GObject parent_instance;
  gchar* name;
  gchar* mime_type;  // NULL: no MIME information
  gboolean is_directory;
  DravikVfsInfo* vfs_info;  // may be NULL
  int calls;                // operations of the interface served
};

GType kal_test_file_info_get_type(void) G_GNUC_CONST;

G_END_DECLS

namespace kal::test {

// A file named name below /tmp/kal-test/ (a folder when is_directory).
DravikxFileInfo* file_info_new(const char* name, bool is_directory = false, const char* mime_type = "text/plain",
                               DravikVfsInfo* vfs_info = nullptr);

inline guint ref_count(gpointer object) { return G_OBJECT(object)->ref_count; }

// Tells whether an object was finalized, through a weak pointer.
class Watch {
 public:
  explicit Watch(gpointer object) : object_(object) {
    g_object_add_weak_pointer(G_OBJECT(object), &object_);
  }
  ~Watch() {
    if (object_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(object_), &object_);
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  bool alive() const { return object_ != nullptr; }

 private:
  gpointer object_;
};

}  // namespace kal::test

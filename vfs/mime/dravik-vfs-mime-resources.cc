// Configuration services of the MIME code.
#include "vfs/mime/dravik-vfs-mime-resources-private.h"

#include "config/extra-resource.h"
#include "config/velk-utils.h"

// Forwards the MIME code's private helpers to the configuration library, with both resource calls
// fixed to the data kind and the locale score converted to gint.
gchar* _dravik_vfs_mime_lookup_data_file(const gchar* relative) {
  return extra_resource_lookup(VELK_RESOURCE_DATA, relative);
}

gchar** _dravik_vfs_mime_data_dirs(void) {
  return extra_resource_dirs(VELK_RESOURCE_DATA);
}

gint _dravik_vfs_mime_locale_match(const gchar* locale1, const gchar* locale2) {
  return gint(velk_locale_match(locale1, locale2));
}

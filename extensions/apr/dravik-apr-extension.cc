// Entry points of the advanced property pages extension: the provider
// factory reaches the extension only through these three functions.
#include "extensions/apr/dravik-apr-abstract-page.h"
#include "extensions/apr/dravik-apr-desktop-page.h"
#include "extensions/apr/dravik-apr-image-page.h"
#include "extensions/apr/dravik-apr-provider.h"
#include "extensions/dravik-builtin-extensions.h"

namespace {

GType provider_types[1];

}  // namespace

void dravik_apr_extension_initialize(DravikxProviderPlugin* plugin) {
  // The base first: the pages derive from it.
  dravik_apr_abstract_page_register_type(plugin);
  dravik_apr_desktop_page_register_type(plugin);
  dravik_apr_image_page_register_type(plugin);
  dravik_apr_provider_register_type(plugin);
  provider_types[0] = dravik_apr_provider_get_type();
}

void dravik_apr_extension_shutdown(void) {}

void dravik_apr_extension_list_types(const GType** types, gint* n_types) {
  *types = provider_types;
  *n_types = 1;
}

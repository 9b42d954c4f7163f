/*
 * Decides whether a selection gets an advanced property page and creates that page. Registration
 * adds the type first and then its interface, whose get_pages slot points at
 * dravik_apr_provider_get_pages. That function narrows the selection to one file with the "file"
 * scheme, tries the desktop entry type before the image formats, and hands the file to the new
 * page as a property.
 */
#include "extensions/apr/dravik-apr-provider.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "config/kal-holders.h"
#include "extensions/apr/dravik-apr-desktop-page.h"
#include "extensions/apr/dravik-apr-image-page.h"
#include "extensions/apr/dravik-apr-private.h"

namespace {

// The first MIME type of the image loader's formats, in their order, that
// the file has.
bool is_image(DravikxFileInfo* file) {
  // The list is freed here but its formats belong to gdk-pixbuf; the MIME type array of each
  // format is a new copy, freed on each turn.
  GSList* formats = gdk_pixbuf_get_formats();
  bool found = false;
  for (GSList* l = formats; l != nullptr && !found; l = l->next) {
    gchar** types = gdk_pixbuf_format_get_mime_types(static_cast<GdkPixbufFormat*>(l->data));
    for (gchar** type = types; type != nullptr && *type != nullptr && !found; ++type)
      found = dravikx_file_info_has_mime_type(file, *type);
    g_strfreev(types);
  }
  g_slist_free(formats);
  return found;
}

}  // namespace

// The macro's functions carry the _base name, which leaves the public names to the wrappers below,
// where registration also adds the interface.
DRAVIK_DEFINE_DYNAMIC_TYPE(DravikAprProvider, dravik_apr_provider_base, G_TYPE_OBJECT, GTypeFlags(0))

static void dravik_apr_provider_base_class_init(DravikAprProviderClass*) {}

static void dravik_apr_provider_base_init(DravikAprProvider*) {}

GType dravik_apr_provider_get_type(void) { return dravik_apr_provider_base_get_type(); }

void dravik_apr_provider_register_type(DravikxProviderPlugin* plugin) {
  dravik_apr_provider_base_register_type(plugin);
  const GInterfaceInfo info = {
      [](gpointer g_iface, gpointer) {
        static_cast<DravikxPropertyPageProviderIface*>(g_iface)->get_pages = dravik_apr_provider_get_pages;
      },
      nullptr,
      nullptr,
  };
  // Needs the type id, which is 0 until the base registration above has run.
  dravikx_provider_plugin_add_interface(plugin, dravik_apr_provider_get_type(), DRAVIKX_TYPE_PROPERTY_PAGE_PROVIDER,
                                        &info);
}

GList* dravik_apr_provider_get_pages(DravikxPropertyPageProvider*, GList* files) {
  // An empty selection or more than one file gets no page.
  if (files == nullptr || files->next != nullptr) return nullptr;
  auto* file = static_cast<DravikxFileInfo*>(files->data);
  kal::GChars scheme(dravikx_file_info_get_uri_scheme(file));
  if (g_strcmp0(scheme.get(), "file") != 0) return nullptr;

  GType type = G_TYPE_INVALID;
  if (dravikx_file_info_has_mime_type(file, "application/x-desktop"))
    type = DRAVIK_APR_TYPE_DESKTOP_PAGE;
  else if (is_image(file))
    type = DRAVIK_APR_TYPE_IMAGE_PAGE;
  if (type == G_TYPE_INVALID) return nullptr;
  return g_list_prepend(nullptr, g_object_new(type, "file", file, nullptr));
}

/*
 * Registers a stateless GObject type with the plugin and attaches the renamer provider interface
 * to it, whose one function filled in here builds a new set of renamers on each call. The renamers
 * are created by GType, so their own types must be registered with the plugin before the list is
 * first asked for.
 */
#include "extensions/sbr/dravik-sbr-provider.h"

#include <glib/gi18n-lib.h>

#include "extensions-api/dravikx-renamer-provider.h"
#include "extensions/sbr/dravik-sbr-case-renamer.h"
#include "extensions/sbr/dravik-sbr-date-renamer.h"
#include "extensions/sbr/dravik-sbr-insert-renamer.h"
#include "extensions/sbr/dravik-sbr-number-renamer.h"
#include "extensions/sbr/dravik-sbr-private.h"
#include "extensions/sbr/dravik-sbr-remove-renamer.h"
#include "extensions/sbr/dravik-sbr-replace-renamer.h"

namespace {

// N_() only marks the names for translation; _() looks them up at each call. Prepending and then
// reversing keeps the table's order without walking the list for every append.
GList* get_renamers(DravikxRenamerProvider*) {
  const struct {
    GType type;
    const gchar* name;
  } renamers[] = {
      {DRAVIK_SBR_TYPE_DATE_RENAMER, N_("Insert Date / Time")},
      {DRAVIK_SBR_TYPE_CASE_RENAMER, N_("Uppercase / Lowercase")},
      {DRAVIK_SBR_TYPE_INSERT_RENAMER, N_("Insert / Overwrite")},
      {DRAVIK_SBR_TYPE_NUMBER_RENAMER, N_("Numbering")},
      {DRAVIK_SBR_TYPE_REMOVE_RENAMER, N_("Remove Characters")},
      {DRAVIK_SBR_TYPE_REPLACE_RENAMER, N_("Search & Replace")},
  };
  GList* list = nullptr;
  for (const auto& renamer : renamers)
    list = g_list_prepend(list, g_object_new(renamer.type, "name", _(renamer.name), nullptr));
  return g_list_reverse(list);
}

}  // namespace

DRAVIK_DEFINE_DYNAMIC_TYPE(DravikSbrProvider, dravik_sbr_provider_base, G_TYPE_OBJECT, GTypeFlags(0))

static void dravik_sbr_provider_base_class_init(DravikSbrProviderClass*) {}

static void dravik_sbr_provider_base_init(DravikSbrProvider*) {}

GType dravik_sbr_provider_get_type(void) { return dravik_sbr_provider_base_get_type(); }

void dravik_sbr_provider_register_type(DravikxProviderPlugin* plugin) {
  // The type is registered first, because adding the interface needs its GType.
  dravik_sbr_provider_base_register_type(plugin);
  const GInterfaceInfo info = {
      [](gpointer g_iface, gpointer) {
        // Runs when GObject sets up the interface for the class and fills the slot through which
        // get_renamers above is reached.
        static_cast<DravikxRenamerProviderIface*>(g_iface)->get_renamers = get_renamers;
      },
      nullptr,
      nullptr,
  };
  dravikx_provider_plugin_add_interface(plugin, dravik_sbr_provider_get_type(), DRAVIKX_TYPE_RENAMER_PROVIDER,
                                        &info);
}

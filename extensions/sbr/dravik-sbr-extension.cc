// Entry points of the simple renamers extension: the provider factory
// reaches the extension only through these three functions.
#include "extensions/dravik-builtin-extensions.h"
#include "extensions/sbr/dravik-sbr-case-renamer.h"
#include "extensions/sbr/dravik-sbr-date-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"
#include "extensions/sbr/dravik-sbr-insert-renamer.h"
#include "extensions/sbr/dravik-sbr-number-renamer.h"
#include "extensions/sbr/dravik-sbr-provider.h"
#include "extensions/sbr/dravik-sbr-remove-renamer.h"
#include "extensions/sbr/dravik-sbr-replace-renamer.h"

namespace {

GType provider_types[1];

}  // namespace

void dravik_sbr_extension_initialize(DravikxProviderPlugin* plugin) {
  // The enumerations first: the renamers' properties are of their types.
  dravik_sbr_register_enum_types(plugin);
  dravik_sbr_case_renamer_register_type(plugin);
  dravik_sbr_insert_renamer_register_type(plugin);
  dravik_sbr_number_renamer_register_type(plugin);
  dravik_sbr_provider_register_type(plugin);
  dravik_sbr_remove_renamer_register_type(plugin);
  dravik_sbr_replace_renamer_register_type(plugin);
  dravik_sbr_date_renamer_register_type(plugin);
  provider_types[0] = dravik_sbr_provider_get_type();
}

void dravik_sbr_extension_shutdown(void) {}

void dravik_sbr_extension_list_types(const GType** types, gint* n_types) {
  *types = provider_types;
  *n_types = 1;
}

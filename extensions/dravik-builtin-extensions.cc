/*
 * Passes each built-in extension to the provider factory as three function pointers: initialize,
 * shutdown and list types. None of them is called directly here, and the factory receives them in
 * the order of these calls.
 */
#include "extensions/dravik-builtin-extensions.h"

#include "extensions-api/dravikx-provider-factory.h"

void dravik_builtin_extensions_register(void) {
  dravikx_provider_factory_add_builtin(dravik_uca_extension_initialize, dravik_uca_extension_shutdown,
                                       dravik_uca_extension_list_types);
  dravikx_provider_factory_add_builtin(dravik_apr_extension_initialize, dravik_apr_extension_shutdown,
                                       dravik_apr_extension_list_types);
  dravikx_provider_factory_add_builtin(dravik_sbr_extension_initialize, dravik_sbr_extension_shutdown,
                                       dravik_sbr_extension_list_types);
}

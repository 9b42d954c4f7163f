// Entry points of the custom actions extension: the provider factory
// reaches the extension only through these three functions.
#include "extensions/dravik-builtin-extensions.h"
#include "extensions/uca/dravik-uca-chooser.h"
#include "extensions/uca/dravik-uca-editor.h"
#include "extensions/uca/dravik-uca-model.h"
#include "extensions/uca/dravik-uca-provider.h"

namespace {

GType type_list[1];

}  // namespace

void dravik_uca_extension_initialize(DravikxProviderPlugin* plugin) {
  dravik_uca_chooser_register_type(plugin);
  dravik_uca_editor_register_type(plugin);
  dravik_uca_model_register_type(plugin);
  dravik_uca_provider_register_type(plugin);
  type_list[0] = DRAVIK_TYPE_UCA_PROVIDER;
}

void dravik_uca_extension_shutdown(void) {}

void dravik_uca_extension_list_types(const GType** types, gint* n_types) {
  *types = type_list;
  *n_types = 1;
}

// Entry points of the advanced property pages extension.
//
// This is the extension's entry file: the provider factory reaches the
// extension only through these three functions. The extension's types are
// not written yet, so for now it registers nothing and lists no provider
// type; the extension's own work fills this file in.
#include "extensions/dravik-builtin-extensions.h"

void dravik_apr_extension_initialize(DravikxProviderPlugin*) {}

void dravik_apr_extension_shutdown(void) {}

void dravik_apr_extension_list_types(const GType** types, gint* n_types) {
  *types = nullptr;
  *n_types = 0;
}

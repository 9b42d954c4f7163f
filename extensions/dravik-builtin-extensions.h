// The entry points of the three extensions built into the program, which
// the provider factory wraps in built-in provider modules: custom actions
// (uca), advanced property pages (apr) and simple renamers (sbr).
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-plugin.h"

// Registers the extension's types through the plug-in; run once, when the
// factory first puts the extension's module in use.
void dravik_uca_extension_initialize(DravikxProviderPlugin* plugin);
void dravik_uca_extension_shutdown(void);
// The extension's own array of provider types and their number; valid once
// initialize has run.
void dravik_uca_extension_list_types(const GType** types, gint* n_types);

void dravik_apr_extension_initialize(DravikxProviderPlugin* plugin);
void dravik_apr_extension_shutdown(void);
void dravik_apr_extension_list_types(const GType** types, gint* n_types);

void dravik_sbr_extension_initialize(DravikxProviderPlugin* plugin);
void dravik_sbr_extension_shutdown(void);
void dravik_sbr_extension_list_types(const GType** types, gint* n_types);

// Hands the three to the provider factory (dravikx_provider_factory_add_builtin)
// in their listing order: custom actions, advanced properties, simple
// renamers. The entry point calls it once, before anything lists providers.
void dravik_builtin_extensions_register(void);

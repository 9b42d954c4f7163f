// A small extension for the tests of the provider module and factory. Its
// initialize entry registers, through the plug-in it is given, an
// enumeration, a flags type and three provider types:
//   KalTestActionsProvider   menu and preferences provider
//   KalTestRenamersProvider  renamer provider
//   KalTestPagesProvider     property page provider (declared twice)
#pragma once

#include <glib-object.h>

#include "extensions-api/dravikx-provider-plugin.h"

namespace kal::test {

struct TestExtensionState {
  int initialize_calls = 0;
  int shutdown_calls = 0;
  DravikxProviderPlugin* plugin = nullptr;  // the one initialize was given
  GType actions = 0, renamers = 0, pages = 0, mode = 0, flags = 0;
  int actions_made = 0, renamers_made = 0, pages_made = 0;  // instances
  GType types[4] = {};
};

extern TestExtensionState test_extension;

void test_extension_initialize(DravikxProviderPlugin* plugin);
void test_extension_shutdown(void);
void test_extension_list_types(const GType** types, gint* n_types);

}  // namespace kal::test

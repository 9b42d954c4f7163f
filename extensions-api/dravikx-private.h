// Helpers shared by the extension interfaces.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// Ties every object of the list to the provider that made it: each holds a
// reference to the provider under the object data "dravikx-object-list",
// dropped when the object is finalized or the data is replaced.
void dravikx_object_list_take_reference(GList* objects, gpointer provider);

G_END_DECLS

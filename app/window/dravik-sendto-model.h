// DravikSendtoModel: the shared list of "Send To" handlers, the built-in
// mail entry and every desktop entry of "Dravik/sendto/" in the data
// directories. Loaded on the first question; the send-to folders are
// watched from then on and any change loads the whole list again.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

#define DRAVIK_TYPE_SENDTO_MODEL (dravik_sendto_model_get_type())
G_DECLARE_FINAL_TYPE(DravikSendtoModel, dravik_sendto_model, DRAVIK, SENDTO_MODEL, GObject)

// The shared model, with a new reference.
DravikSendtoModel* dravik_sendto_model_get_default(void);
// A new list of the DravikVfsMimeApplication handlers offered for the
// DravikFile list, each with a new reference, in ascending byte order of
// desktop id; NULL for an empty list.
GList* dravik_sendto_model_get_matching(DravikSendtoModel* sendto_model, GList* files);

G_END_DECLS

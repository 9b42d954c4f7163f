// Signal-handler matching by callback and data together: a handler with
// the same callback but other data is never touched.
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

void dravik_signal_handlers_disconnect_by_func(gpointer instance, gpointer func, gpointer data);
void dravik_signal_handlers_block_by_func(gpointer instance, gpointer func, gpointer data);
void dravik_signal_handlers_unblock_by_func(gpointer instance, gpointer func, gpointer data);

G_END_DECLS

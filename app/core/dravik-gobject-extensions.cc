/*
 * Narrows GLib's matched-handler calls to one fixed mask of callback and data, so the zeros and
 * null passed for signal id, detail and closure play no part in which handlers are selected.
 */
#include "app/core/dravik-gobject-extensions.h"

namespace {

constexpr auto kByFuncAndData = GSignalMatchType(G_SIGNAL_MATCH_FUNC | G_SIGNAL_MATCH_DATA);

}  // namespace

void dravik_signal_handlers_disconnect_by_func(gpointer instance, gpointer func, gpointer data) {
  g_signal_handlers_disconnect_matched(instance, kByFuncAndData, 0, 0, nullptr, func, data);
}

void dravik_signal_handlers_block_by_func(gpointer instance, gpointer func, gpointer data) {
  g_signal_handlers_block_matched(instance, kByFuncAndData, 0, 0, nullptr, func, data);
}

void dravik_signal_handlers_unblock_by_func(gpointer instance, gpointer func, gpointer data) {
  g_signal_handlers_unblock_matched(instance, kByFuncAndData, 0, 0, nullptr, func, data);
}

/*
 * A reference-counted holder for a window and a file list, which frees itself when the last
 * reference is dropped.
 */
#include "extensions/uca/dravik-uca-context.h"

#include "config/kal-check.h"
#include "extensions-api/dravikx-file-info.h"

struct _DravikUcaContext {
  gint ref_count;
  GList* files;
  GtkWidget* window;
};

DravikUcaContext* dravik_uca_context_new(GtkWidget* window, GList* files) {
  auto* context = g_new0(DravikUcaContext, 1);
  context->ref_count = 1;
  context->files = dravikx_file_info_list_copy(files);
  context->window = window;
  // GObject clears the field when the window is disposed of, so no dangling pointer remains.
  if (window != nullptr) g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&context->window));
  return context;
}

DravikUcaContext* dravik_uca_context_ref(DravikUcaContext* context) {
  kal_return_val_if_fail(context != NULL, NULL);
  ++context->ref_count;
  return context;
}

void dravik_uca_context_unref(DravikUcaContext* context) {
  kal_return_if_fail(context != NULL);
  if (--context->ref_count > 0) return;
  // Must happen before the context is freed, or the dying window would write NULL into released
  // memory.
  if (context->window != nullptr)
    g_object_remove_weak_pointer(G_OBJECT(context->window), reinterpret_cast<gpointer*>(&context->window));
  dravikx_file_info_list_free(context->files);
  g_free(context);
}

// The list stays the context's own; callers that need it longer must hold a reference.
GList* dravik_uca_context_get_files(DravikUcaContext* context) {
  kal_return_val_if_fail(context != NULL, NULL);
  return context->files;
}

GtkWidget* dravik_uca_context_get_window(DravikUcaContext* context) {
  kal_return_val_if_fail(context != NULL, NULL);
  return context->window;
}

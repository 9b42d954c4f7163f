#include "app/views/dravik-views-seams.h"

#include <utility>

#include "app/core/dravik-clipboard-manager.h"

namespace {

DravikClipboardManager* test_manager = nullptr;  // held for the tests' cut files

}  // namespace

gboolean _dravik_views_seam_file_is_cut(GdkDisplay* display, DravikFile* file) {
  // Only a manager that exists can have cut files: drawing never makes one.
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  auto* manager =
      static_cast<DravikClipboardManager*>(g_object_get_data(G_OBJECT(clipboard), "dravik-clipboard-manager"));
  return manager && dravik_clipboard_manager_has_cut_file(manager, file);
}

void _dravik_views_seam_set_cut_files(GList* files) {
  if (!test_manager) test_manager = dravik_clipboard_manager_get_for_display(gdk_display_get_default());
  if (files) {
    dravik_clipboard_manager_cut_files(test_manager, files);
    return;
  }
  gtk_clipboard_clear(test_manager->clipboard);
  g_object_unref(std::exchange(test_manager, nullptr));
}

// Screenshots of window parts for a look by eye: written only when
// KAL_TEST_SHOTS names a folder, never in an ordinary run.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace kal::test {

// The screen area that holds the toplevel and every visible popup window
// (menus, completion lists) saved as NAME.png in $KAL_TEST_SHOTS.
inline void save_shot(GtkWidget* toplevel, const std::string& name) {
  const char* dir = g_getenv("KAL_TEST_SHOTS");
  if (dir == nullptr || *dir == '\0') return;
  gdk_window_process_all_updates();
  while (gtk_events_pending()) gtk_main_iteration();
  GdkRectangle area = {0, 0, 0, 0};
  bool first = true;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* lp = toplevels; lp != nullptr; lp = lp->next) {
    GtkWidget* window = GTK_WIDGET(lp->data);
    if (!gtk_widget_get_visible(window) || gtk_widget_get_window(window) == nullptr) continue;
    if (window != toplevel && gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP) continue;
    GdkRectangle frame;
    gdk_window_get_origin(gtk_widget_get_window(window), &frame.x, &frame.y);
    gdk_drawable_get_size(gtk_widget_get_window(window), &frame.width, &frame.height);
    if (first)
      area = frame;
    else
      gdk_rectangle_union(&area, &frame, &area);
    first = false;
  }
  g_list_free(toplevels);
  if (first) return;
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, area.x, area.y, 0,
                                                   0, area.width, area.height);
  if (pixbuf == nullptr) return;
  gdk_pixbuf_save(pixbuf, (std::string(dir) + "/" + name + ".png").c_str(), "png", nullptr, nullptr);
  g_object_unref(pixbuf);
}

}  // namespace kal::test

// A screenshot of a window as the user sees it: the toplevel with the
// menus and completion lists it has open. The tests' pictures for a look
// by eye and the probe's shots are taken the same way.
#pragma once

#include <gtk/gtk.h>

#include "config/kal-holders.h"

namespace kal {

// Saves the screen area that holds TOPLEVEL and every visible popup window
// as the PNG file FILE_NAME; false when none of them shows or the file
// could not be written.
inline bool save_screen(GtkWidget* toplevel, const char* file_name) {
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
  if (first) return false;
  gdk_window_process_all_updates();
  auto pixbuf = kal::adopt(gdk_pixbuf_get_from_drawable(nullptr, gdk_get_default_root_window(), nullptr, area.x,
                                                        area.y, 0, 0, area.width, area.height));
  return pixbuf && gdk_pixbuf_save(pixbuf.get(), file_name, "png", nullptr, nullptr);
}

}  // namespace kal

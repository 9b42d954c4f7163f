// Helpers of the application's widget tests: finding the children a widget
// keeps to itself, closing a window as the window manager would, waiting
// on the main loop, and screenshots on request.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/kal-gui.h"

namespace kal::test {

// Every descendant of WIDGET (itself included) of the given type, in
// container order.
inline std::vector<GtkWidget*> find_widgets(GtkWidget* widget, GType type) {
  std::vector<GtkWidget*> found;
  std::function<void(GtkWidget*)> walk = [&](GtkWidget* w) {
    if (G_TYPE_CHECK_INSTANCE_TYPE(w, type)) found.push_back(w);
    if (GTK_IS_CONTAINER(w)) {
      GList* children = gtk_container_get_children(GTK_CONTAINER(w));
      for (GList* lp = children; lp != nullptr; lp = lp->next) walk(GTK_WIDGET(lp->data));
      g_list_free(children);
    }
  };
  walk(widget);
  return found;
}

inline std::vector<std::string> label_texts(GtkWidget* widget) {
  std::vector<std::string> texts;
  for (GtkWidget* label : find_widgets(widget, GTK_TYPE_LABEL)) texts.push_back(gtk_label_get_text(GTK_LABEL(label)));
  return texts;
}

// The delete event a window manager sends when the user closes the window.
inline void send_delete_event(GtkWidget* toplevel) {
  GdkEvent* event = gdk_event_new(GDK_DELETE);
  event->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
  event->any.send_event = TRUE;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

// Runs the main loop until DONE holds or 30 s have passed.
inline bool wait_until(const std::function<bool()>& done) {
  gint64 end = g_get_monotonic_time() + 30 * G_USEC_PER_SEC;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    if (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    else
      g_usleep(1000);
  }
  return true;
}

// Saves the widget as NAME.png in $KAL_TEST_SCREENSHOT_DIR when that is
// set, for a look by eye; otherwise does nothing.
inline void screenshot_if_asked(GtkWidget* widget, const std::string& name) {
  const char* dir = g_getenv("KAL_TEST_SCREENSHOT_DIR");
  if (dir == nullptr || *dir == '\0') return;
  g_mkdir_with_parents(dir, 0755);
  run_until_idle(100);
  gdk_window_process_all_updates();
  EXPECT_TRUE(save_screenshot(widget, std::string(dir) + "/" + name + ".png")) << name;
}

}  // namespace kal::test

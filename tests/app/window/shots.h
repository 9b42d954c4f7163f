// Screenshots of window parts for a look by eye: written only when
// KAL_TEST_SHOTS names a folder, never in an ordinary run.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "tools/support/kal-screen-shot.h"

namespace kal::test {

// The screen area that holds the toplevel and every visible popup window
// (menus, completion lists) saved as NAME.png in $KAL_TEST_SHOTS.
inline void save_shot(GtkWidget* toplevel, const std::string& name) {
  const char* dir = g_getenv("KAL_TEST_SHOTS");
  if (dir == nullptr || *dir == '\0') return;
  gdk_window_process_all_updates();
  while (gtk_events_pending()) gtk_main_iteration();
  kal::save_screen(toplevel, (std::string(dir) + "/" + name + ".png").c_str());
}

}  // namespace kal::test

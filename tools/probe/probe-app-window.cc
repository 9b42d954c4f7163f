// The main window as the program opens it: which view shows a folder and
// where that view puts each item, so that a test driving the real program
// with the pointer knows where to click.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "app/core/dravik-application.h"
#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-options.h"
#include "app/core/dravik-stock.h"
#include "app/core/dravik-value-transforms.h"
#include "app/core/dravik-view.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "widgets/ruk-icon-view.h"

namespace {

struct Box {
  gint x0, y0, x1, y1;
};

// The rows of the icon view by where they are drawn: every point of the
// visible view is asked which item it falls on, so the answer is what a
// click there would hit whatever the layout.
std::map<gint, Box> item_boxes(RukIconView* icon_view) {
  std::map<gint, Box> boxes;
  GtkAllocation allocation;
  gtk_widget_get_allocation(GTK_WIDGET(icon_view), &allocation);
  for (gint y = 0; y < allocation.height; y += 2) {
    for (gint x = 0; x < allocation.width; x += 2) {
      GtkTreePath* path = ruk_icon_view_get_path_at_pos(icon_view, x, y);
      if (path == nullptr) continue;
      gint index = gtk_tree_path_get_indices(path)[0];
      gtk_tree_path_free(path);
      auto [it, fresh] = boxes.try_emplace(index, Box{x, y, x, y});
      if (!fresh) {
        Box& box = it->second;
        box.x0 = std::min(box.x0, x);
        box.y0 = std::min(box.y0, y);
        box.x1 = std::max(box.x1, x);
        box.y1 = std::max(box.y1, y);
      }
    }
  }
  return boxes;
}

// Opens DIR in a main window as the program does and prints the view type
// ("view<TAB>TYPE"), then one line per item the view shows,
// "item<TAB>NAME<TAB>X<TAB>Y", the middle of the item in the coordinates of
// the window.
// With --desktop the window is the desktop window.
int cmd_window_items(int argc, char** argv) {
  bool desktop = argc == 3 && std::strcmp(argv[1], "--desktop") == 0;
  if (argc != 2 && !desktop) return kal::probe::usage_error(argv[0]);
  if (desktop) {
    opt_desktop = TRUE;
    ++argv;
  }
  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  dravik_register_value_transforms();
  dravik_stock_init();
  kal::Error error;
  auto directory = kal::adopt(dravik_file_get_for_uri(argv[1], error.out()));
  if (!directory) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[1], error.message());
    return 1;
  }
  auto application = kal::adopt(dravik_application_get());
  GtkWidget* window = dravik_application_open_window(application.get(), directory.get(), gdk_screen_get_default());
  if (window == nullptr) return 1;
  g_object_ref(window);
  kal::probe::run_until_quiet(5000);
  GtkWidget* view = _dravik_window_get_view(DRAVIK_WINDOW(window));
  std::printf("view\t%s\n", view != nullptr ? G_OBJECT_TYPE_NAME(view) : "none");
  GtkWidget* child = view != nullptr && GTK_IS_BIN(view) ? gtk_bin_get_child(GTK_BIN(view)) : nullptr;
  int status = 0;
  if (child != nullptr && RUK_IS_ICON_VIEW(child)) {
    RukIconView* icon_view = RUK_ICON_VIEW(child);
    GtkTreeModel* model = ruk_icon_view_get_model(icon_view);
    for (const auto& [index, box] : item_boxes(icon_view)) {
      GtkTreeIter iter;
      if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) continue;
      DravikFile* file = nullptr;
      gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_FILE, &file, -1);
      auto hold = kal::adopt(file);
      if (file == nullptr) continue;
      gint x = 0, y = 0;
      gtk_widget_translate_coordinates(child, window, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, &x, &y);
      std::printf("item\t%s\t%d\t%d\n", file->info->display_name, x, y);
    }
  } else if (view != nullptr) {
    std::fprintf(stderr, "kalmora-probe: the %s shows no icon grid\n", G_OBJECT_TYPE_NAME(view));
    status = 1;
  }
  std::fflush(stdout);
  gtk_widget_destroy(window);
  g_object_unref(window);
  kal::probe::run_until_quiet(2000);
  return status;
}

}  // namespace

KAL_PROBE_COMMAND("window-items", "[--desktop] DIR", cmd_window_items);

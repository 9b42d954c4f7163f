// The main window as the program opens it: which view shows a folder and
// where that view puts each item, so that a test driving the real program
// with the pointer knows where to click.
#include <gtk/gtk.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "app/views/dravik-standard-view.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "widgets/ruk-gtk-extensions.h"
#include "widgets/ruk-icon-view-private.h"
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

// What the window shows now: the view type, the items under the pointer's
// reach ("item" lines), and with WATCH also the status bar text, the
// vertical scroll state ("scroll<TAB>VALUE<TAB>UPPER<TAB>PAGE<TAB>ORIGIN",
// ORIGIN the offset at which the item window is really drawn) and every
// item's cell in content coordinates ("cell<TAB>NAME<TAB>X0<TAB>Y0<TAB>X1<TAB>Y1").
// With CAPTIONS each item line is followed by "caption<TAB>NAME<TAB>TEXT",
// the text its meta renderer draws. Answers FALSE when the view shows no
// icon grid.
bool print_window_items(GtkWidget* window, bool watch, bool captions) {
  GtkWidget* view = _dravik_window_get_view(DRAVIK_WINDOW(window));
  std::printf("view\t%s\n", view != nullptr ? G_OBJECT_TYPE_NAME(view) : "none");
  if (watch && view != nullptr && DRAVIK_IS_VIEW(view)) {
    const gchar* text = dravik_view_get_statusbar_text(DRAVIK_VIEW(view));
    std::printf("statusbar\t%s\n", text != nullptr ? text : "");
  }
  GtkWidget* child = view != nullptr && GTK_IS_BIN(view) ? gtk_bin_get_child(GTK_BIN(view)) : nullptr;
  if (child == nullptr || !RUK_IS_ICON_VIEW(child)) {
    if (view != nullptr) std::fprintf(stderr, "kalmora-probe: the %s shows no icon grid\n", G_OBJECT_TYPE_NAME(view));
    std::fflush(stdout);
    return view == nullptr;
  }
  RukIconView* icon_view = RUK_ICON_VIEW(child);
  GtkTreeModel* model = ruk_icon_view_get_model(icon_view);
  auto file_at = [&](gint index) -> kal::Ref<DravikFile> {
    GtkTreeIter iter;
    if (model == nullptr || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, index)) return {};
    DravikFile* file = nullptr;
    gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_FILE, &file, -1);
    return kal::adopt(file);
  };
  auto name_at = [&](gint index) -> std::string {
    auto file = file_at(index);
    return file ? file->info->display_name : "";
  };
  for (const auto& [index, box] : item_boxes(icon_view)) {
    auto file = file_at(index);
    std::string name = file ? file->info->display_name : "";
    if (name.empty()) continue;
    gint x = 0, y = 0;
    gtk_widget_translate_coordinates(child, window, (box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, &x, &y);
    std::printf("item\t%s\t%d\t%d\n", name.c_str(), x, y);
    if (captions) {
      GtkCellRenderer* meta = DRAVIK_STANDARD_VIEW(view)->meta_renderer;
      g_object_set(meta, "file", file.get(), nullptr);
      gchar* text = nullptr;
      g_object_get(meta, "text", &text, nullptr);
      std::printf("caption\t%s\t%s\n", name.c_str(), text != nullptr ? text : "");
      g_free(text);
    }
  }
  if (watch) {
    RukIconViewPrivate* priv = icon_view->priv;
    GtkAdjustment* v = priv->vadjustment.get();
    gint bx = 0, by = 0;
    if (priv->bin_window != nullptr) gdk_window_get_position(priv->bin_window, &bx, &by);
    std::printf("scroll\t%d\t%d\t%d\t%d\n", gint(ruk_adjustment_get_value(v)), gint(ruk_adjustment_get_upper(v)),
                gint(ruk_adjustment_get_page_size(v)), -by);
    for (size_t i = 0; i < priv->items.size(); i++) {
      RukIconViewItem* item = priv->items[i];
      std::printf("cell\t%s\t%d\t%d\t%d\t%d\n", name_at(gint(i)).c_str(), item->x, item->y, item->x + item->width,
                  item->y + item->height);
    }
  }
  std::fflush(stdout);
  return true;
}

// Keeps the window working while it waits for a line on standard input.
bool read_command(std::string* line) {
  line->clear();
  for (;;) {
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    struct pollfd fd = {STDIN_FILENO, POLLIN, 0};
    if (poll(&fd, 1, 5) <= 0) continue;
    char c;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n <= 0) return false;
    if (c == '\n') return true;
    line->push_back(c);
  }
}

// Opens DIR in a main window as the program does and prints the view type
// ("view<TAB>TYPE"), then one line per item the view shows,
// "item<TAB>NAME<TAB>X<TAB>Y", the middle of the item in the coordinates of
// the window.
// With --desktop the window is the desktop window. --zoom-out N zooms out
// N times as the menu item does, waiting until the window is quiet after
// each step; --captions adds "caption<TAB>NAME<TAB>TEXT" for each item, the
// text its meta renderer draws (the image size and file size of the
// thumbnails view).
int cmd_window_items(int argc, char** argv) {
  bool desktop = false;
  bool watch = false;
  bool captions = false;
  int zoom_out = 0;
  const char* name = argv[0];
  while (argc > 2 && std::strncmp(argv[1], "--", 2) == 0) {
    if (std::strcmp(argv[1], "--desktop") == 0) {
      desktop = true;
    } else if (std::strcmp(argv[1], "--watch") == 0) {
      watch = true;
    } else if (std::strcmp(argv[1], "--captions") == 0) {
      captions = true;
    } else if (std::strcmp(argv[1], "--zoom-out") == 0 && argc > 3) {
      zoom_out = std::atoi(argv[2]);
      ++argv;
      --argc;
    } else {
      return kal::probe::usage_error(name);
    }
    ++argv;
    --argc;
  }
  if (argc != 2) return kal::probe::usage_error(name);
  if (desktop) opt_desktop = TRUE;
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
  for (int step = 0; step < zoom_out; ++step) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(window, "zoom-out", &handled);
    kal::probe::run_until_quiet(5000);
  }
  int status = print_window_items(window, watch, captions) ? 0 : 1;
  if (watch) {
    // Each line asks for the state again once the window is quiet; the
    // caller drives the window with real input in between.
    std::printf("end\n");
    std::fflush(stdout);
    std::fprintf(stderr, "ready\n");
    std::string line;
    while (read_command(&line)) {
      kal::probe::run_until_quiet(5000);
      print_window_items(window, true, captions);
      std::printf("end\n");
      std::fflush(stdout);
    }
  }
  gtk_widget_destroy(window);
  g_object_unref(window);
  kal::probe::run_until_quiet(2000);
  return status;
}

}  // namespace

KAL_PROBE_COMMAND("window-items", "[--desktop] [--watch] [--zoom-out N] [--captions] DIR", cmd_window_items);

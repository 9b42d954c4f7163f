// A main window kept open for a test that drives it with xdotool as a user
// would, reporting as it changes what its view shows: whether it is
// loading, its rows in order with their sizes, the status-bar text, and
// the message dialogs it raises.
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/core/dravik-application.h"
#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-stock.h"
#include "app/core/dravik-value-transforms.h"
#include "app/core/dravik-view.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// What the main window of window-watch shows, as one report.
struct Watch {
  GtkWidget* window = nullptr;
  std::string last;  // the report printed last
  bool mapped = false;
  bool emblems = false;  // the rows name their emblems too
};

Watch watch;

// The model the view's child shows (no new reference), or NULL.
GtkTreeModel* shown_model(GtkWidget* view) {
  GtkWidget* child = view != nullptr && GTK_IS_BIN(view) ? gtk_bin_get_child(GTK_BIN(view)) : nullptr;
  if (child == nullptr || g_object_class_find_property(G_OBJECT_GET_CLASS(child), "model") == nullptr) return nullptr;
  GtkTreeModel* model = nullptr;
  g_object_get(child, "model", &model, nullptr);
  if (model != nullptr) g_object_unref(model);
  return model;
}

// "state<TAB>LOADING<TAB>ROWS", "status<TAB>TEXT" and a "row<TAB>NAME<TAB>SIZE"
// line for each of the first rows (with --emblems a third field, the
// emblems the icon shows joined by commas), ended by ".".
std::string watch_report() {
  GtkWidget* view = _dravik_window_get_view(DRAVIK_WINDOW(watch.window));
  if (view == nullptr) return "state\tnone\n.\n";
  GtkTreeModel* model = shown_model(view);
  gint rows = model != nullptr ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
  std::string report = "state\t" + std::string(dravik_view_get_loading(DRAVIK_VIEW(view)) ? "1" : "0") + "\t" +
                       std::to_string(rows) + "\n";
  const gchar* status = dravik_view_get_statusbar_text(DRAVIK_VIEW(view));
  report += "status\t" + kal::probe::escape_field(status != nullptr ? status : "") + "\n";
  GtkTreeIter iter;
  gint n = 0;
  for (gboolean valid = model != nullptr && gtk_tree_model_get_iter_first(model, &iter); valid && n < 40;
       valid = gtk_tree_model_iter_next(model, &iter), ++n) {
    gchar* name = nullptr;
    gchar* size = nullptr;
    gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_NAME, &name, DRAVIK_COLUMN_SIZE, &size, -1);
    report += "row\t" + kal::probe::escape_field(name != nullptr ? name : "") + "\t" +
              kal::probe::escape_field(size != nullptr ? size : "");
    g_free(name);
    g_free(size);
    if (watch.emblems) {
      DravikFile* file = nullptr;
      gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_FILE, &file, -1);
      auto hold = kal::adopt(file);
      std::string joined;
      GList* emblems = file != nullptr ? dravik_file_get_emblem_names(file) : nullptr;
      for (GList* l = emblems; l != nullptr; l = l->next)
        joined += (joined.empty() ? "" : ",") + std::string(static_cast<const gchar*>(l->data));
      g_list_free(emblems);
      report += "\t" + joined;
    }
    report += "\n";
  }
  return report + ".\n";
}

gboolean watch_tick(gpointer) {
  if (watch.window == nullptr) return G_SOURCE_REMOVE;
  std::string report = watch_report();
  if (report != watch.last) {
    std::printf("%s", report.c_str());
    std::fflush(stdout);
    watch.last = report;
  }
  return G_SOURCE_CONTINUE;
}

// A main window as it maps: whether its view was loading, how many rows
// it had and the pointer's shape over it. A message dialog as it maps:
// its two texts.
gboolean watch_mapped(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer) {
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  if (object != nullptr && DRAVIK_IS_WINDOW(object) && !watch.mapped) {
    watch.mapped = true;
    GtkWidget* view = _dravik_window_get_view(DRAVIK_WINDOW(object));
    GtkTreeModel* model = shown_model(view);
    GdkWindow* gdk_window = ruk_widget_get_window(GTK_WIDGET(object));
    GdkCursor* cursor = gdk_window != nullptr ? gdk_window_get_cursor(gdk_window) : nullptr;
    std::printf("mapped\t%d\t%d\t%s\n", view != nullptr && dravik_view_get_loading(DRAVIK_VIEW(view)) ? 1 : 0,
                model != nullptr ? gtk_tree_model_iter_n_children(model, nullptr) : 0,
                cursor != nullptr && gdk_cursor_get_cursor_type(cursor) == GDK_WATCH ? "watch" : "default");
    std::fflush(stdout);
  } else if (object != nullptr && GTK_IS_MESSAGE_DIALOG(object)) {
    gchar* text = nullptr;
    gchar* secondary = nullptr;
    g_object_get(object, "text", &text, "secondary-text", &secondary, nullptr);
    std::printf("dialog\t%s\t%s\n", kal::probe::escape_field(text != nullptr ? text : "").c_str(),
                kal::probe::escape_field(secondary != nullptr ? secondary : "").c_str());
    std::fflush(stdout);
    g_free(text);
    g_free(secondary);
  }
  return TRUE;
}

// Opens DIR in a main window as the program does and keeps it open for a
// test that drives it with the keyboard and the pointer, until it is
// closed, or for MS milliseconds with --for MS. Prints "mapped<TAB>LOADING<TAB>ROWS<TAB>CURSOR" as the window
// maps, "dialog<TAB>TEXT<TAB>SECONDARY" for each message dialog, and a
// report of the view (see watch_report) whenever it changes; "ready" on
// standard error once the window is up.
int cmd_window_watch(int argc, char** argv) {
  const char* command = argv[0];
  guint lifetime = 0;
  for (; argc > 2; --argc, ++argv) {
    if (std::strcmp(argv[1], "--emblems") == 0) {
      watch.emblems = true;
    } else if (argc > 3 && std::strcmp(argv[1], "--for") == 0) {
      lifetime = guint(std::strtoul(argv[2], nullptr, 10));
      --argc;
      ++argv;
    } else {
      return kal::probe::usage_error(command);
    }
  }
  if (argc != 2) return kal::probe::usage_error(command);
  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  dravik_register_value_transforms();
  dravik_stock_init();
  auto directory = kal::probe::file_argument(argv[1]);
  if (!directory) return 1;
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
  gulong hook = g_signal_add_emission_hook(map_signal, 0, watch_mapped, nullptr, nullptr);
  auto application = kal::adopt(dravik_application_get());
  watch.window = dravik_application_open_window(application.get(), directory.get(), gdk_screen_get_default());
  if (watch.window == nullptr) return 1;
  g_object_add_weak_pointer(G_OBJECT(watch.window), reinterpret_cast<gpointer*>(&watch.window));
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  guint tick = g_timeout_add(50, watch_tick, nullptr);
  // Time is up even inside a dialog's own main loop: the last report goes
  // out and the process ends.
  if (lifetime > 0)
    g_timeout_add(lifetime,
                  [](gpointer) -> gboolean {
                    watch_tick(nullptr);
                    std::fflush(stdout);
                    _exit(0);
                  },
                  nullptr);
  while (watch.window != nullptr) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  g_signal_remove_emission_hook(map_signal, hook);
  kal::probe::run_until_quiet(500);
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("window-watch", "[--emblems] [--for MS] DIR", cmd_window_watch);

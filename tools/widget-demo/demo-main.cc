// widget-demo [PAGE] [--option...]: shows one page (or all of them in a
// notebook) in a window.
#include <glib.h>
#include <locale.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "tools/widget-demo/demo.h"
#include "widgets/ruk-utils.h"

namespace kal::demo {
namespace {

// Collects the demo pages, parses the command line, shows one page or a notebook of all of them,
// and runs the GTK main loop. Pages are added to a list that is created on first use, so
// registration works even during static initialisation, before main starts. Main turns the
// arguments into options, looks up the page, prepares the environment, initialises GTK and calls
// the page's build function with those options. Timers can then save a screenshot or end the loop,
// and the screenshot's status becomes the exit code.
std::vector<Page>& pages() {
  static std::vector<Page> all;
  return all;
}

// Sorts a copy by name, because the order in which static initialisers of different source files
// run is not fixed.
std::vector<Page> sorted_pages() {
  std::vector<Page> sorted = pages();
  std::sort(sorted.begin(), sorted.end(), [](const Page& a, const Page& b) { return std::strcmp(a.name, b.name) < 0; });
  return sorted;
}

// The pointer refers into the list itself, so it stays valid only while no further page is
// registered.
const Page* find(const char* name) {
  for (const auto& p : pages())
    if (std::strcmp(p.name, name) == 0) return &p;
  return nullptr;
}

void print_help(FILE* out) {
  std::fprintf(out,
               "usage: widget-demo [PAGE] [--option...]\n"
               "  Without a page, every page in a notebook.\n"
               "options of every page:\n"
               "  --fixture-theme      the test suite's gtkrc and icon theme \"kaltest\"\n"
               "  --screenshot=FILE    save the window as PNG once drawn, then quit\n"
               "  --quit-after=MS      quit after MS milliseconds\n"
               "  --geometry=WxH       window size\n"
               "pages:\n");
  for (const auto& p : sorted_pages()) std::fprintf(out, "  %s %s\n", p.name, p.usage);
}

// Lives in main's stack frame, which outlasts the main loop, so the timer can safely hold its
// address.
struct Screenshot {
  GtkWidget* window;
  std::string file;
  int status = 0;
};

gboolean take_screenshot(gpointer data) {
  auto* shot = static_cast<Screenshot*>(data);
  GdkWindow* window = gtk_widget_get_window(shot->window);
  // Carries out pending redraws first, so the pixels read back below are current.
  gdk_window_process_all_updates();
  gint width, height;
  gdk_drawable_get_size(window, &width, &height);
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, width, height);
  GError* error = nullptr;
  if (pixbuf == nullptr || !gdk_pixbuf_save(pixbuf, shot->file.c_str(), "png", &error, nullptr)) {
    // Without an image there was no attempt to save and so no error to quote, hence the fallback
    // text.
    std::fprintf(stderr, "widget-demo: cannot save %s: %s\n", shot->file.c_str(), error ? error->message : "no image");
    g_clear_error(&error);
    shot->status = 1;
  } else {
    report("screenshot\t%s", shot->file.c_str());
  }
  if (pixbuf != nullptr) g_object_unref(pixbuf);
  gtk_main_quit();
  return FALSE;
}

// Under the test X server there is no window manager: the focus is given
// explicitly once the window is mapped.
gboolean focus_window(GtkWidget* window, GdkEvent*, gpointer) {
  gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
  return FALSE;
}

}  // namespace

// The fallback applies only when the option is absent; an option given with an empty value returns
// the empty string.
std::string Options::get(const std::string& name, const std::string& fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : it->second;
}

// Text that does not start with a number gives 0, not the fallback, and trailing text is ignored:
// "12px" gives 12.
int Options::get_int(const std::string& name, int fallback) const {
  auto it = values_.find(name);
  return it == values_.end() ? fallback : int(g_ascii_strtoll(it->second.c_str(), nullptr, 10));
}

// Only these four lowercase words mean false. Any other value, even an empty one, counts as true,
// so a bare "--open", stored as "1", switches the option on.
bool Options::get_bool(const std::string& name, bool fallback) const {
  auto it = values_.find(name);
  if (it == values_.end()) return fallback;
  const std::string& v = it->second;
  return !(v == "0" || v == "no" || v == "false" || v == "off");
}

bool register_page(const Page& page) {
  pages().push_back(page);
  return true;
}

// Adds the newline itself and flushes at once, because output to a pipe is otherwise held back in
// a buffer and a reading program would not see the line in time.
void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stdout, format, args);
  va_end(args);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace kal::demo

int main(int argc, char** argv) {
  using namespace kal::demo;
  setlocale(LC_ALL, "");

  const char* page_name = nullptr;
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      print_help(stdout);
      return 0;
    }
    // "--rows=12" is cut at the first equals sign into "rows" and "12", and a bare "--open" stores
    // "1". A repeated option keeps its last value.
    if (g_str_has_prefix(argv[i], "--")) {
      const char* eq = std::strchr(argv[i], '=');
      if (eq != nullptr)
        values[std::string(argv[i] + 2, size_t(eq - (argv[i] + 2)))] = eq + 1;
      else
        values[argv[i] + 2] = "1";
    } else if (page_name == nullptr) {
      page_name = argv[i];
    } else {
      std::fprintf(stderr, "widget-demo: unexpected argument '%s'\n", argv[i]);
      print_help(stderr);
      return 2;
    }
  }
  Options options(values);
  const Page* page = nullptr;
  if (page_name != nullptr && (page = find(page_name)) == nullptr) {
    std::fprintf(stderr, "widget-demo: unknown page '%s'\n", page_name);
    print_help(stderr);
    return 2;
  }

  // Must come before GTK is initialised, since GTK reads these variables as it starts. The fixture
  // directory goes first so that its icons are found ahead of the system's, and the usual system
  // directories stand in when the variable is unset or empty.
  if (options.has("fixture-theme")) {
    std::string data = std::string(KAL_SOURCE_DIR) + "/tests/data";
    g_setenv("GTK2_RC_FILES", (data + "/gtkrc").c_str(), TRUE);
    const char* old = g_getenv("XDG_DATA_DIRS");
    std::string dirs = data + "/share:" + (old && *old ? old : "/usr/local/share:/usr/share");
    g_setenv("XDG_DATA_DIRS", dirs.c_str(), TRUE);
  }
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "widget-demo: cannot open display\n");
    return 1;
  }
  // Not installed: the thumbnail frame comes from the source tree.
  static const std::string data_dir = std::string(KAL_SOURCE_DIR) + "/data";
  ruk_set_data_dir(data_dir.c_str());

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  std::string title = std::string("widget-demo") + (page ? std::string(": ") + page->name : std::string());
  gtk_window_set_title(GTK_WINDOW(window), title.c_str());
  gtk_window_set_role(GTK_WINDOW(window), page ? page->name : "all");
  int width = 480, height = 360;
  // "800x600" sets both numbers. With just "800" the height stays at 360, since a failed match
  // leaves its variable unchanged.
  if (options.has("geometry")) std::sscanf(options.get("geometry").c_str(), "%dx%d", &width, &height);
  gtk_window_set_default_size(GTK_WINDOW(window), width, height);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(focus_window), nullptr);

  if (page != nullptr) {
    gtk_container_add(GTK_CONTAINER(window), page->build(options));
  } else {
    GtkWidget* notebook = gtk_notebook_new();
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);
    for (const auto& p : sorted_pages())
      gtk_notebook_append_page(GTK_NOTEBOOK(notebook), p.build(options), gtk_label_new(p.name));
    gtk_container_add(GTK_CONTAINER(window), notebook);
  }
  gtk_widget_show_all(window);

  Screenshot shot{window, options.get("screenshot")};
  // The delay, 500 ms unless overridden, gives the window time to be drawn after the main loop
  // starts.
  if (!shot.file.empty()) g_timeout_add(options.get_int("screenshot-delay", 500), take_screenshot, &shot);
  if (options.has("quit-after"))
    g_timeout_add(guint(options.get_int("quit-after", 0)), [](gpointer) -> gboolean {
      gtk_main_quit();
      return FALSE;
    }, nullptr);
  // Printed after the page is built and the window shown, so a program reading the output can wait
  // for this line.
  report("ready\t%s", page ? page->name : "all");
  gtk_main();
  // Stays 0 unless saving a screenshot failed.
  return shot.status;
}

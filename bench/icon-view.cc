// bench-icon-view: RukIconView beside the toolkit's GtkIconView on the same
// kind of list store, at 1 000, 10 000 and 100 000 rows: fill plus first
// paint, relayout after a resize, select-all, a rubber band over everything,
// one type-ahead keystroke and pointer motion over the last row.
//
// Times are the CPU time of this process (the X server's drawing is not
// counted for either widget, and the icon view's deliberate 100 ms
// coalescing of relayouts is waiting, not work). "items shown" is how many
// items one screenful holds in each view: the icon view packs its items
// more densely (no padding inside items, free width shared out), and a
// band over everything costs mostly the repaints of that screenful, so its
// ratio is best read per item shown. Run under a display:
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench-icon-view
#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "widgets/ruk-icon-view.h"

namespace {

double cpu_now() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

void settle() {
  for (int round = 0; round < 3; round++) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    gdk_window_process_all_updates();
    gdk_display_sync(gdk_display_get_default());
  }
}

// Waits (blocking, so it costs no CPU) until the predicate holds.
template <typename F>
void wait_for(F done, int timeout_ms = 600000) {
  gint64 end = g_get_monotonic_time() + gint64(timeout_ms) * 1000;
  // A wake-up now and then, so the time limit is noticed while nothing else happens.
  guint tick = g_timeout_add(50, [](gpointer) -> gboolean { return TRUE; }, nullptr);
  while (!done() && g_get_monotonic_time() < end) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  settle();
}

struct Kind {
  const char* name;
  bool ruk;
};

struct Result {
  double fill = 0, resize = 0, select_all = 0, band = 0, typeahead = -1, motion = 0;
  int band_selected = 0;
  int page_items = 0;  // items a screenful shows: what each repaint costs
};

// Both views draw their items into the one child window of their own.
GdkWindow* bin_window_of(GtkWidget* view, bool) {
  GList* children = gdk_window_peek_children(gtk_widget_get_window(view));
  return children ? GDK_WINDOW(children->data) : nullptr;
}

void send_button(GdkWindow* window, GdkEventType type, int x, int y) {
  GdkEvent* event = gdk_event_new(type);
  event->button.window = GDK_WINDOW(g_object_ref(window));
  event->button.send_event = TRUE;
  event->button.time = GDK_CURRENT_TIME;
  event->button.x = x;
  event->button.y = y;
  event->button.button = 1;
  event->button.device = gdk_device_get_core_pointer();
  gint ox, oy;
  gdk_window_get_origin(window, &ox, &oy);
  event->button.x_root = ox + x;
  event->button.y_root = oy + y;
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void send_motion(GdkWindow* window, int x, int y) {
  GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
  event->motion.window = GDK_WINDOW(g_object_ref(window));
  event->motion.send_event = TRUE;
  event->motion.time = GDK_CURRENT_TIME;
  event->motion.x = x;
  event->motion.y = y;
  event->motion.device = gdk_device_get_core_pointer();
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void send_key(GtkWidget* toplevel, guint keyval) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(toplevel)));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = keyval;
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_default(), keyval, &keys, &n) && n > 0) {
    event->key.hardware_keycode = guint16(keys[0].keycode);
    event->key.group = guint8(keys[0].group);
  }
  g_free(keys);
  gunichar c = gdk_keyval_to_unicode(keyval);
  gchar buf[8] = {0};
  g_unichar_to_utf8(c, buf);
  event->key.string = g_strdup(buf);
  event->key.length = gint(strlen(buf));
  gtk_main_do_event(event);
  gdk_event_free(event);
}

void warp(GdkWindow* window, int x, int y) {
  gint ox, oy;
  gdk_window_get_origin(window, &ox, &oy);
  gdk_display_warp_pointer(gdk_display_get_default(), gdk_screen_get_default(), ox + x, oy + y);
  gdk_display_sync(gdk_display_get_default());
  settle();
}

int count_selected(GtkWidget* view, bool ruk) {
  GList* list = ruk ? ruk_icon_view_get_selected_items(RUK_ICON_VIEW(view))
                    : gtk_icon_view_get_selected_items(GTK_ICON_VIEW(view));
  int n = int(g_list_length(list));
  g_list_free_full(list, GDestroyNotify(gtk_tree_path_free));
  return n;
}

Result run(const Kind& kind, int rows, GdkPixbuf* icon) {
  Result r;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scroller, 800, 600);
  gtk_container_add(GTK_CONTAINER(window), scroller);

  GtkListStore* store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  GtkWidget* view;
  if (kind.ruk) {
    view = ruk_icon_view_new_with_model(GTK_TREE_MODEL(store));
    RukIconView* v = RUK_ICON_VIEW(view);
    ruk_icon_view_set_pixbuf_column(v, 0);
    ruk_icon_view_set_text_column(v, 1);
    ruk_icon_view_set_item_width(v, 120);
    ruk_icon_view_set_selection_mode(v, GTK_SELECTION_MULTIPLE);
  } else {
    view = gtk_icon_view_new_with_model(GTK_TREE_MODEL(store));
    GtkIconView* v = GTK_ICON_VIEW(view);
    gtk_icon_view_set_pixbuf_column(v, 0);
    gtk_icon_view_set_text_column(v, 1);
    gtk_icon_view_set_item_width(v, 120);
    gtk_icon_view_set_selection_mode(v, GTK_SELECTION_MULTIPLE);
  }
  gtk_container_add(GTK_CONTAINER(scroller), view);
  gtk_widget_show_all(window);
  wait_for([&] { return gtk_widget_get_mapped(window); }, 5000);
  gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
  gtk_widget_grab_focus(view);
  settle();
  GtkAdjustment* vadj = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scroller));
  GtkAdjustment* hadj = gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(scroller));

  // Fill plus first paint.
  if (g_getenv("BENCH_DEBUG"))
    fprintf(stderr, "%s before: upper %.0f page %.0f\n", kind.name, gtk_adjustment_get_upper(vadj),
            gtk_adjustment_get_page_size(vadj));
  double t0 = cpu_now();
  for (int i = 0; i < rows; i++) {
    char name[32];
    if (i == rows - 1)
      snprintf(name, sizeof name, "zz last file");
    else
      snprintf(name, sizeof name, "file %06d.txt", i);
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, icon, 1, name, -1);
  }
  wait_for([&] { return gtk_adjustment_get_upper(vadj) > 2 * gtk_adjustment_get_page_size(vadj); });
  r.fill = cpu_now() - t0;
  if (g_getenv("BENCH_DEBUG"))
    fprintf(stderr, "%s %d: upper %.0f page %.0f\n", kind.name, rows, gtk_adjustment_get_upper(vadj),
            gtk_adjustment_get_page_size(vadj));

  // Relayout after a resize.
  double old_upper = gtk_adjustment_get_upper(vadj);
  t0 = cpu_now();
  gtk_widget_set_size_request(scroller, 1000, 600);
  wait_for([&] { return gtk_adjustment_get_upper(vadj) != old_upper; }, 10000);
  r.resize = cpu_now() - t0;

  // Select all.
  t0 = cpu_now();
  if (kind.ruk)
    ruk_icon_view_select_all(RUK_ICON_VIEW(view));
  else
    gtk_icon_view_select_all(GTK_ICON_VIEW(view));
  settle();
  r.select_all = cpu_now() - t0;
  if (kind.ruk)
    ruk_icon_view_unselect_all(RUK_ICON_VIEW(view));
  else
    gtk_icon_view_unselect_all(GTK_ICON_VIEW(view));
  settle();

  // The screenful each full repaint draws; the two layouts differ in density.
  {
    GtkTreePath *first = nullptr, *last = nullptr;
    gboolean any = kind.ruk ? ruk_icon_view_get_visible_range(RUK_ICON_VIEW(view), &first, &last)
                            : gtk_icon_view_get_visible_range(GTK_ICON_VIEW(view), &first, &last);
    if (any && first && last) r.page_items = gtk_tree_path_get_indices(last)[0] - gtk_tree_path_get_indices(first)[0] + 1;
    if (first) gtk_tree_path_free(first);
    if (last) gtk_tree_path_free(last);
  }

  // A rubber band from the top-left corner to the far end of the content.
  GdkWindow* bin = bin_window_of(view, kind.ruk);
  GtkAllocation alloc;
  gtk_widget_get_allocation(view, &alloc);
  gtk_adjustment_set_value(vadj, 0);
  gtk_adjustment_set_value(hadj, 0);
  settle();
  warp(bin, 2, 2);
  send_button(bin, GDK_BUTTON_PRESS, 2, 2);
  settle();
  t0 = cpu_now();
  warp(gtk_widget_get_window(view), alloc.width - 2, alloc.height - 2);
  gtk_adjustment_set_value(vadj, gtk_adjustment_get_upper(vadj) - gtk_adjustment_get_page_size(vadj));
  gtk_adjustment_set_value(hadj, gtk_adjustment_get_upper(hadj) - gtk_adjustment_get_page_size(hadj));
  settle();
  gint px, py;
  gdk_window_get_pointer(bin, &px, &py, nullptr);
  send_motion(bin, px, py);
  settle();
  r.band = cpu_now() - t0;
  send_button(bin, GDK_BUTTON_RELEASE, px, py);
  settle();
  r.band_selected = count_selected(view, kind.ruk);

  // One type-ahead keystroke: "z" matches only the last row, so the search
  // walks every row. The toolkit's icon view has no type-ahead search.
  if (kind.ruk) {
    ruk_icon_view_unselect_all(RUK_ICON_VIEW(view));
    gtk_adjustment_set_value(vadj, 0);
    settle();
    t0 = cpu_now();
    send_key(window, GDK_z);
    settle();
    r.typeahead = cpu_now() - t0;
    GtkTreePath* cursor = nullptr;
    ruk_icon_view_get_cursor(RUK_ICON_VIEW(view), &cursor, nullptr);
    if (cursor == nullptr || gtk_tree_path_get_indices(cursor)[0] != rows - 1)
      fprintf(stderr, "type-ahead did not reach the last row\n");
    if (cursor) gtk_tree_path_free(cursor);
  }

  // Pointer motion over the last row: 200 moves between two of its items.
  gtk_adjustment_set_value(vadj, gtk_adjustment_get_upper(vadj) - gtk_adjustment_get_page_size(vadj));
  settle();
  gint bx, by;
  gdk_window_get_position(bin, &bx, &by);
  int content_bottom = int(gtk_adjustment_get_upper(vadj));
  const int kMoves = 200;
  t0 = cpu_now();
  for (int i = 0; i < kMoves; i++) {
    send_motion(bin, 60 + (i % 2) * 110, content_bottom - 40);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  }
  settle();
  r.motion = (cpu_now() - t0) / kMoves;

  gtk_widget_destroy(window);
  g_object_unref(store);
  settle();
  return r;
}

std::string ms(double seconds) {
  char buf[32];
  if (seconds < 0) return "n/a";
  snprintf(buf, sizeof buf, "%.2f", seconds * 1000.0);
  return buf;
}

std::string ratio(double a, double b) {
  char buf[32];
  if (a < 0 || b <= 0) return "n/a";
  snprintf(buf, sizeof buf, "%.2f", a / b);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    fprintf(stderr, "bench-icon-view: cannot open the display\n");
    return 1;
  }
  std::vector<int> sizes = {1000, 10000, 100000};
  if (argc > 1) {
    sizes.clear();
    for (int i = 1; i < argc; i++) sizes.push_back(atoi(argv[i]));
  }
  GdkPixbuf* icon = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 48, 48);
  gdk_pixbuf_fill(icon, 0x3465a4ff);

  const Kind kinds[] = {{"RukIconView", true}, {"GtkIconView", false}};
  const char* tests[] = {"fill+paint", "relayout", "select-all", "rubber band", "type-ahead", "motion/event"};
  std::vector<Result> ruk, gtk;
  setvbuf(stdout, nullptr, _IOLBF, 0);
  printf("%-8s %-13s %14s %14s %10s\n", "rows", "operation", "Ruk ms", "Gtk ms", "Gtk/Ruk");
  for (int rows : sizes) {
    Result a = run(kinds[0], rows, icon);
    Result b = run(kinds[1], rows, icon);
    ruk.push_back(a);
    gtk.push_back(b);
    double av[] = {a.fill, a.resize, a.select_all, a.band, a.typeahead, a.motion};
    double bv[] = {b.fill, b.resize, b.select_all, b.band, b.typeahead, b.motion};
    for (int t = 0; t < 6; t++)
      printf("%-8d %-13s %14s %14s %10s\n", rows, tests[t], ms(av[t]).c_str(), ms(bv[t]).c_str(),
             ratio(bv[t], av[t]).c_str());
    printf("%-8d %-13s %14d %14d\n", rows, "band selects", a.band_selected, b.band_selected);
    printf("%-8d %-13s %14d %14d\n", rows, "items shown", a.page_items, b.page_items);
    fflush(stdout);
  }
  // Growth of the icon view's cost from one size to the next (tenfold rows).
  for (size_t i = 1; i < sizes.size(); i++) {
    const Result& p = ruk[i - 1];
    const Result& c = ruk[i];
    double pv[] = {p.fill, p.resize, p.select_all, p.band, p.typeahead, p.motion};
    double cv[] = {c.fill, c.resize, c.select_all, c.band, c.typeahead, c.motion};
    printf("growth %d -> %d (RukIconView):", sizes[i - 1], sizes[i]);
    for (int t = 0; t < 6; t++) printf(" %s %s", tests[t], ratio(cv[t], pv[t]).c_str());
    printf("\n");
  }
  g_object_unref(icon);
  return 0;
}

// view-demo: one folder in one of the folder views, in a plain window with
// the menus a main window gives its view, for checks by eye and by xdotool.
// Not installed.
//
// Events go to standard output, one line each, so that scripts can follow
// them:
//   ready                       the window is mapped and focused
//   loaded<TAB>N                the folder finished loading with N rows
//   rows<TAB>A/B/C              the names in display order (folders of at
//                               most --max-rows rows), after every change
//   selection<TAB>N<TAB>A/B     the selected names
//   status<TAB>TEXT             the status text, when it changes
//   zoom<TAB>LEVEL              the zoom level, when it changes
//   sort<TAB>COLUMN<TAB>ORDER   the sort column and order, when they change
//   menu<TAB>NAME<TAB>ITEMS     a context menu mapped; its visible items,
//                               "-" before an insensitive one
//   action<TAB>NAME<TAB>FILES   a window action ran (open, back, ...)
//   location<TAB>TEXT           the view asked for the location bar
//   view<TAB>TYPE               the view type shown
//   first-paint<TAB>MS          the view's first expose with rows, in ms
//                               from the start of the program
//   status-final<TAB>MS         the first status text after loading ended
//   select-all<TAB>MS<TAB>TEXT  --select-all: the time one select-all took,
//                               the status text and the redraw included
//   screenshot<TAB>FILE         the screenshot was written
//   layout<TAB>COLUMNS          details view: the shown columns left to
//                               right, each TITLE:WIDTH:MODE (MODE "fixed",
//                               "grow-only" or "autosize"), joined by "/",
//                               when they change
//   centre<TAB>NAME<TAB>POINTS  details view, after a zoom: the row in the
//                               middle once laid out, and the font size
//   header<TAB>TITLE<TAB>X<TAB>Y<TAB>RIGHT
//                               details view: the middle of a shown
//                               column's header and the x of its right
//                               border, after each layout change
//
// --thumbnails=on|off sets the view flag that shows thumbnails (default on
// only in the thumbnails view, as a folder's settings would).
#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/views/dravik-column-model.h"
#include "app/views/dravik-compact-view.h"
#include "app/views/dravik-details-view.h"
#include "app/views/dravik-icon-view.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-thumbnails-view.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-icon-view.h"

namespace {

// The bar and popup that the demo brings itself. Placeholders are named slots that other
// definitions merged into the same UI manager can fill; each view is handed that manager in
// create_view. An element without a name takes its action's name, which is why the popup is later
// found at "/file-context-menu".
const gchar window_ui[] =
    "<ui>"
    "<menubar name=\"main-menu\">"
    "<menu action=\"file-menu\">"
    "<placeholder name=\"placeholder-launcher\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-create-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-file-properties\"/>"
    "<separator/>"
    "<menuitem action=\"close\"/>"
    "</menu>"
    "<menu action=\"edit-menu\">"
    "<placeholder name=\"placeholder-edit-clipboard-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-edit-select-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-edit-alter-actions\"/>"
    "</menu>"
    "<menu action=\"view-menu\">"
    "<menuitem action=\"reload\"/>"
    "<separator/>"
    "<menuitem action=\"show-hidden\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-view-items-actions\"/>"
    "<separator/>"
    "<menuitem action=\"zoom-in\"/>"
    "<menuitem action=\"zoom-out\"/>"
    "<menuitem action=\"zoom-reset\"/>"
    "<separator/>"
    "<menuitem action=\"view-as-icons\"/>"
    "<menuitem action=\"view-as-detailed-list\"/>"
    "<menuitem action=\"view-as-compact-list\"/>"
    "<menuitem action=\"view-as-thumbnails\"/>"
    "</menu>"
    "<menu action=\"go-menu\">"
    "<menuitem action=\"open-parent-in-same-window\"/>"
    "<menuitem action=\"back\"/>"
    "<menuitem action=\"forward\"/>"
    "</menu>"
    "</menubar>"
    "<popup action=\"file-context-menu\">"
    "<placeholder name=\"placeholder-launcher\">"
    "<menuitem action=\"open\"/>"
    "<menuitem action=\"open-in-same-window\"/>"
    "<menuitem action=\"open-in-new-window\"/>"
    "</placeholder>"
    "<separator/>"
    "<placeholder name=\"placeholder-clipboard-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-edit-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-custom-actions\"/>"
    "<separator/>"
    "<placeholder name=\"placeholder-file-actions\"/>"
    "</popup>"
    "</ui>";

// The state that the signal handlers, idles and actions share, as most of them get no user data.
// One view exists at a time, and create_view replaces it. The directory, the UI manager and the
// action group are references that main releases at the end.
struct Demo {
  GtkWidget* window = nullptr;
  GtkWidget* box = nullptr;
  GtkWidget* view = nullptr;
  GtkUIManager* ui_manager = nullptr;
  GtkActionGroup* actions = nullptr;
  DravikFile* directory = nullptr;
  gint max_rows = 200;
  // Set when the global object is initialised, before main, so the reported times include the
  // start of GTK and the parsing of options.
  gint64 start_us = g_get_monotonic_time();
  // Never reset, so "first-paint" comes once per run, while loaded and status_final start again
  // with every folder.
  bool painted = false;
  bool status_final = false;
  bool loaded = false;
  std::string last_status;
  std::string screenshot;
  bool select_all = false;
  bool quit_after = false;
  int thumbnails = -1;  // -1: in the thumbnails view only
  // Source id of the queued idle, 0 when none is waiting. The idle clears it, and the queue
  // functions test it so that a burst of signals gives one report.
  guint rows_idle = 0;
  guint layout_idle = 0;
  std::string last_layout;
};

Demo demo;

// Declared apart from the definition because GCC does not take the format attribute on a function
// definition. With it the compiler checks the arguments of every report call.
void report(const char* format, ...) G_GNUC_PRINTF(1, 2);
void report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vfprintf(stdout, format, args);
  va_end(args);
  fputc('\n', stdout);
  // Scripts follow the events through a pipe, where output is block buffered; without the flush
  // they would wait for lines already written.
  fflush(stdout);
}

gint64 elapsed_ms() { return (g_get_monotonic_time() - demo.start_us) / 1000; }

// Looked up anew on each call, because the model changes with the view. Needs a view in place, so
// the idles test demo.view before they call it.
DravikListModel* model_of() { return DRAVIK_STANDARD_VIEW(demo.view)->model; }

std::string names_of(GList* files) {
  std::string names;
  for (GList* lp = files; lp; lp = lp->next) {
    if (!names.empty()) names += "/";
    names += DRAVIK_FILE(lp->data)->info->display_name;
  }
  return names;
}

// Where each item is on the screen, found by probing the icon view: the
// middle of the bounding box of the points that hit it, in coordinates of
// the root window (the demo's window sits at 0,0 without decorations).
// The details view: each row's name cell and each shown header.
void report_tree_items() {
  auto* tree_view = GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(demo.view)));
  // Without its windows the tree view has no origins to measure from.
  if (!gtk_widget_get_realized(GTK_WIDGET(tree_view))) return;
  GList* columns = gtk_tree_view_get_columns(tree_view);
  GtkTreeViewColumn* name_column = nullptr;
  for (GList* lp = columns; lp; lp = lp->next) {
    auto* column = GTK_TREE_VIEW_COLUMN(lp->data);
    if (!gtk_tree_view_column_get_visible(column)) continue;
    // Found by sort column rather than by title or position, since columns can be moved and titles
    // translated. It stays NULL while the name column is hidden.
    if (gtk_tree_view_column_get_sort_column_id(column) == DRAVIK_COLUMN_NAME) name_column = column;
    // The headers sit in the tree view's own window above the rows.
    GdkRectangle area;
    // With a NULL path GTK fills in only x and width and leaves y and height 0, so the vertical
    // place of the header has to come from the windows below.
    gtk_tree_view_get_background_area(tree_view, nullptr, column, &area);
    // Three origins on the screen: the bin window that holds the rows, the tree view's own window
    // and the demo's window. The difference by - ty is the height of the headers. With wy 0, ty 30
    // and by 54 the middle of the header is at 30 + 24 / 2 = 42.
    gint bx = 0, by = 0, tx = 0, ty = 0, wx = 0, wy = 0;
    gdk_window_get_origin(gtk_tree_view_get_bin_window(tree_view), &bx, &by);
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(tree_view)), &tx, &ty);
    gdk_window_get_origin(gtk_widget_get_window(demo.window), &wx, &wy);
    // Subtracting the window's origin makes the positions relative to the demo's window. For a
    // column at x 100 with width 80, and bx equal to wx, the middle is 140 and the right border
    // 179.
    report("header\t%s\t%d\t%d\t%d", gtk_tree_view_column_get_title(column), bx - wx + area.x + area.width / 2,
           ty - wy + (by - ty) / 2, bx - wx + area.x + area.width - 1);
  }
  g_list_free(columns);
  // The headers are reported even so; only the item lines need the name column.
  if (!name_column) return;
  GdkWindow* bin = gtk_tree_view_get_bin_window(tree_view);
  GtkTreeIter iter;
  gint i = 0;
  for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model_of()), &iter); ok;
       ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(model_of()), &iter), i++) {
    // The model is a flat list, so the running index alone makes the row's path. It must advance
    // together with the iterator, as the loop header does.
    GtkTreePath* path = gtk_tree_path_new_from_indices(i, -1);
    GdkRectangle cell;
    gtk_tree_view_get_cell_area(tree_view, path, name_column, &cell);
    gtk_tree_path_free(path);
    // The model hands out a reference of its own, which adopt releases at the end of each round.
    kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(model_of(), &iter));
    gint bx = 0, by = 0, wx = 0, wy = 0;
    gdk_window_get_origin(bin, &bx, &by);
    gdk_window_get_origin(gtk_widget_get_window(demo.window), &wx, &wy);
    // The x is at most 40 pixels into the cell, so that in a wide column the point stays near the
    // start of the name: a cell 200 wide gives 40, one 50 wide gives 25. Rows are not tested for
    // being scrolled out, so a y may lie outside the window.
    report("item\t%s\t%d\t%d", file->info->display_name, bx - wx + cell.x + MIN(cell.width / 2, 40),
           by - wy + cell.y + cell.height / 2);
  }
}

gboolean report_layout(gpointer) {
  // Cleared first, so that a change from here on can queue a new report.
  demo.layout_idle = 0;
  // The view may have been replaced by another type, or taken down by main, between the queueing
  // and this call.
  if (!demo.view || !DRAVIK_IS_DETAILS_VIEW(demo.view)) return FALSE;
  std::string layout;
  GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(demo.view))));
  for (GList* lp = columns; lp; lp = lp->next) {
    auto* column = GTK_TREE_VIEW_COLUMN(lp->data);
    if (!gtk_tree_view_column_get_visible(column)) continue;
    GtkTreeViewColumnSizing sizing = gtk_tree_view_column_get_sizing(column);
    if (!layout.empty()) layout += "/";
    // A column titled "Name", 200 pixels wide and sized by its content, gives "Name:200:autosize".
    layout += std::string(gtk_tree_view_column_get_title(column)) + ":" +
              std::to_string(gtk_tree_view_column_get_width(column)) + ":" +
              (sizing == GTK_TREE_VIEW_COLUMN_FIXED ? "fixed" : sizing == GTK_TREE_VIEW_COLUMN_GROW_ONLY ? "grow-only" : "autosize");
  }
  g_list_free(columns);
  // Width, visibility and sizing signals often end in the layout already printed; only a different
  // text makes a line.
  if (layout != demo.last_layout) {
    demo.last_layout = layout;
    report("layout\t%s", layout.c_str());
    // The row limit is the same as in report_rows and keeps a large folder from printing a line
    // per file at every width change.
    if (dravik_list_model_get_num_files(model_of()) <= 50) report_tree_items();
  }
  return FALSE;
}

// Runs from a timeout set by the zoom handler. By then the view may be of another type, so the
// type is checked again.
gboolean report_centre(gpointer) {
  if (!demo.view || !DRAVIK_IS_DETAILS_VIEW(demo.view)) return FALSE;
  GtkWidget* tree_view = gtk_bin_get_child(GTK_BIN(demo.view));
  GtkAllocation allocation;
  gtk_widget_get_allocation(tree_view, &allocation);
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree_view), allocation.width / 2, allocation.height / 2, &path, nullptr,
                                nullptr, nullptr);
  GtkTreeIter iter;
  std::string name = "-";
  // The path comes from the tree view but is looked up in the model, which relies on both
  // numbering the rows alike. Where no row lies under the point, path stays NULL and the name
  // prints as "-".
  if (path && gtk_tree_model_get_iter(GTK_TREE_MODEL(model_of()), &iter, path)) {
    kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(model_of(), &iter));
    name = file->info->display_name;
  }
  if (path) gtk_tree_path_free(path);
  const PangoFontDescription* font = pango_context_get_font_description(gtk_widget_get_pango_context(tree_view));
  // Pango keeps sizes in units of PANGO_SCALE, 1024 to a point: 10240 prints as 10. The integer
  // division drops fractions, so 10.5 points also print as 10.
  report("centre\t%s\t%d", name.c_str(), pango_font_description_get_size(font) / PANGO_SCALE);
  return FALSE;
}

// Folds all changes until the next idle into one report. The low priority puts it behind GTK's own
// resize and redraw work, so the widths it reads are the settled ones.
void queue_layout() {
  if (!demo.layout_idle) demo.layout_idle = g_idle_add_full(G_PRIORITY_LOW, report_layout, nullptr, nullptr);
}

// Prints an "item" line per file found, with a point that a script can click. The tree view can be
// asked for its cells; the icon views are scanned point by point instead.
void report_items() {
  if (DRAVIK_IS_DETAILS_VIEW(demo.view)) {
    report_tree_items();
    return;
  }
  auto* icon_view = RUK_ICON_VIEW(gtk_bin_get_child(GTK_BIN(demo.view)));
  GtkWidget* widget = GTK_WIDGET(icon_view);
  if (!gtk_widget_get_realized(widget)) return;
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  struct Box {
    // Starts inside out, so the first hit sets all four edges through MIN and MAX. An x1 still at
    // -1 marks a row that no point hit.
    gint x0 = G_MAXINT, y0 = G_MAXINT, x1 = -1, y1 = -1;
  };
  // One box per row, indexed like the model, so the loop at the end can pair boxes and files by
  // position.
  std::vector<Box> boxes(size_t(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model_of()), nullptr)));
  // A grid of every third pixel, starting at 1, costs a ninth of the lookups of a full scan. The
  // edges found can be a few pixels short, which hardly moves the middle, but an item smaller than
  // the step could be missed.
  for (gint y = 1; y < allocation.height; y += 3)
    for (gint x = 1; x < allocation.width; x += 3) {
      GtkTreePath* path = ruk_icon_view_get_path_at_pos(icon_view, x, y);
      if (!path) continue;
      // The path belongs to the caller, so its index is read before it is freed.
      size_t i = size_t(gtk_tree_path_get_indices(path)[0]);
      gtk_tree_path_free(path);
      if (i >= boxes.size()) continue;
      Box& b = boxes[i];
      b.x0 = MIN(b.x0, x), b.y0 = MIN(b.y0, y), b.x1 = MAX(b.x1, x), b.y1 = MAX(b.y1, y);
    }
  GtkTreeIter iter;
  size_t i = 0;
  for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model_of()), &iter); ok;
       ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(model_of()), &iter), i++) {
    const Box& b = boxes[i];
    // A row without a hit has no place to report and is left out, though the counter still moves
    // on with the iterator.
    if (b.x1 < 0) continue;
    kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(model_of(), &iter));
    gint rx = 0, ry = 0;
    // The middle is in the icon view's coordinates and is moved to those of the window: hits from
    // x 31 to 91 give 61 before the menu bar and other widgets are added in.
    gtk_widget_translate_coordinates(widget, demo.window, (b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2, &rx, &ry);
    report("item\t%s\t%d\t%d", file->info->display_name, rx, ry);
  }
}

gboolean report_rows(gpointer) {
  // Cleared before anything else, so that row changes after this report can queue the next one,
  // also when the function returns early.
  demo.rows_idle = 0;
  // main sets the view to NULL and then runs the pending events, where an idle queued earlier can
  // still arrive.
  if (!demo.view) return FALSE;
  GtkTreeModel* model = GTK_TREE_MODEL(model_of());
  gint n = gtk_tree_model_iter_n_children(model, nullptr);
  // With more rows than the limit nothing is printed, neither names nor items. A limit of 0 leaves
  // only an empty folder its line.
  if (n > demo.max_rows) return FALSE;
  std::string names;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    kal::Ref<DravikFile> file = kal::adopt(dravik_list_model_get_file(model_of(), &iter));
    if (!names.empty()) names += "/";
    names += file->info->display_name;
  }
  report("rows\t%s", names.c_str());
  // Item positions have a tighter limit of their own: a folder of 100 rows gets its "rows" line
  // under the default limit but no "item" lines.
  if (n <= 50) report_items();
  return FALSE;
}

// Sorting or filling a folder emits many row signals; the stored id folds them into one idle,
// which sees the final order.
void queue_rows() {
  if (!demo.rows_idle) demo.rows_idle = g_idle_add_full(G_PRIORITY_LOW, report_rows, nullptr, nullptr);
}

gboolean select_all_files(gpointer) {
  // Redraws still waiting from the loading are done before the clock starts, so that they do not
  // count towards the selection.
  gdk_window_process_all_updates();
  gint64 start = g_get_monotonic_time();
  dravik_standard_view_select_all_files(DRAVIK_STANDARD_VIEW(demo.view));
  // Asked for within the timed span, since working out the text for the new selection is part of
  // the cost measured.
  const gchar* text = dravik_view_get_statusbar_text(DRAVIK_VIEW(demo.view));
  gdk_window_process_all_updates();
  report("select-all\t%" G_GINT64_FORMAT "\t%s", (g_get_monotonic_time() - start) / 1000, text ? text : "");
  // The only place that reads quit_after, so --quit has an effect only together with --select-all.
  if (demo.quit_after) gtk_main_quit();
  return FALSE;
}

// Called whenever the view announces its status text. It serves two lines: "status" for each new
// text, and "status-final" once per folder for the first text seen after loading.
void report_status() {
  const gchar* text = dravik_view_get_statusbar_text(DRAVIK_VIEW(demo.view));
  // The announcement may come with the same text as before. A NULL text is skipped here and below.
  if (text && demo.last_status != text) {
    demo.last_status = text;
    report("status\t%s", text);
  }
  // Tested apart from the text comparison, because the first text after loading may equal the last
  // one printed and must still end the measurement.
  if (demo.loaded && !demo.status_final && text) {
    demo.status_final = true;
    report("status-final\t%" G_GINT64_FORMAT, elapsed_ms());
    // Left to a low-priority idle, so the view finishes its own signal handling and pending
    // redraws before everything is selected.
    if (demo.select_all) g_idle_add_full(G_PRIORITY_LOW, select_all_files, nullptr, nullptr);
  }
}

// The last step of a run with --screenshot. The program quits whether or not the file was written;
// a failure shows by the missing "screenshot" line.
gboolean save_screenshot(gpointer) {
  gdk_window_process_all_updates();
  GdkWindow* window = gtk_widget_get_window(demo.window);
  gint width = 0, height = 0;
  gdk_drawable_get_size(window, &width, &height);
  // Copies the pixels from the window on the screen, so the window must be mapped and not covered
  // by another one. A NULL first argument makes GDK allocate the pixbuf, which is released below.
  GdkPixbuf* pixbuf = gdk_pixbuf_get_from_drawable(nullptr, window, nullptr, 0, 0, 0, 0, width, height);
  if (pixbuf && gdk_pixbuf_save(pixbuf, demo.screenshot.c_str(), "png", nullptr, nullptr))
    report("screenshot\t%s", demo.screenshot.c_str());
  if (pixbuf) g_object_unref(pixbuf);
  gtk_main_quit();
  return FALSE;
}

void on_loading(GObject*, GParamSpec*, gpointer) {
  // The property changes when loading starts and again when it ends; only the end matters.
  // set_directory also calls this by hand with NULL arguments, so the parameters must stay unused.
  if (dravik_view_get_loading(DRAVIK_VIEW(demo.view))) return;
  demo.loaded = true;
  report("loaded\t%d", dravik_list_model_get_num_files(model_of()));
  // As a status bar would: the text is read when the view announces it.
  queue_rows();
  // Thumbnails come from worker threads: give them a moment before the
  // picture is taken.
  if (!demo.screenshot.empty()) g_timeout_add(1500, save_screenshot, nullptr);
}

// Connected to run after the widget's own expose handler, so the rows have been drawn when the
// time is taken. An expose of a view that is still empty does not count.
gboolean on_expose(GtkWidget*, GdkEventExpose*, gpointer) {
  if (!demo.painted && demo.view && dravik_list_model_get_num_files(model_of()) > 0) {
    demo.painted = true;
    report("first-paint\t%" G_GINT64_FORMAT, elapsed_ms());
  }
  return FALSE;
}

// Lists the menu as the user sees it: hidden items and separators are left out. A usable "Open"
// and a greyed "Paste" give "Open/-Paste".
void on_menu_map(GtkWidget* menu, gpointer name) {
  std::string items;
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* lp = children; lp; lp = lp->next) {
    auto* item = GTK_WIDGET(lp->data);
    if (!gtk_widget_get_visible(item) || GTK_IS_SEPARATOR_MENU_ITEM(item)) continue;
    GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
    // Items without a text label of their own cannot be named and are passed over.
    if (!GTK_IS_LABEL(label)) continue;
    if (!items.empty()) items += "/";
    if (!gtk_widget_is_sensitive(item)) items += "-";
    // The label's text comes without the mnemonic underscore: "_Open" prints as "Open".
    items += gtk_label_get_text(GTK_LABEL(label));
  }
  g_list_free(children);
  report("menu\t%s\t%s", static_cast<const gchar*>(name), items.c_str());
}

void set_directory(DravikFile* directory);

// Shared by all plain window actions, which it tells apart by name. Each one is reported; only
// opening a folder in place, going to the parent, reload and close also do something here, while
// the others, such as "back", just leave their line.
void on_window_action(GtkAction* action, gpointer) {
  const gchar* name = gtk_action_get_name(action);
  GList* files = dravik_component_get_selected_files(DRAVIK_COMPONENT(demo.view));
  // Printed before the action is carried out, so the line comes ahead of the "loaded" and "rows"
  // lines that follow from it.
  report("action\t%s\t%s", name, names_of(files).c_str());
  // Only the first selected file counts, and only if it is a folder. An empty selection is a NULL
  // list and does nothing.
  if (g_str_equal(name, "open-in-same-window") && files && dravik_file_is_directory(DRAVIK_FILE(files->data))) {
    set_directory(DRAVIK_FILE(files->data));
  } else if (g_str_equal(name, "open-parent-in-same-window") && demo.directory) {
    kal::Ref<DravikFile> parent = kal::adopt(dravik_file_get_parent(demo.directory, nullptr));
    // No parent means the folder stays as it is.
    if (parent) set_directory(parent.get());
  } else if (g_str_equal(name, "reload")) {
    dravik_view_reload(DRAVIK_VIEW(demo.view));
  } else if (g_str_equal(name, "close")) {
    gtk_main_quit();
  }
}

void on_zoom(GtkAction* action, gpointer) {
  const gchar* name = gtk_action_get_name(action);
  auto* view = DRAVIK_VIEW(demo.view);
  gint level = dravik_view_get_zoom_level(view);
  // Which level is normal is the view's own matter, so reset does not go through the step below.
  if (g_str_equal(name, "zoom-reset")) {
    dravik_view_reset_zoom_level(view);
    return;
  }
  level += g_str_equal(name, "zoom-in") ? 1 : -1;
  // A step past either end is dropped rather than clamped: zooming out at the smallest level
  // computes one below it and leaves the view alone.
  if (level >= DRAVIK_ZOOM_LEVEL_SMALLEST && level <= DRAVIK_ZOOM_LEVEL_WAV4)
    dravik_view_set_zoom_level(view, DravikZoomLevel(level));
}

void on_show_hidden(GtkToggleAction* action, gpointer) {
  if (demo.view) dravik_view_set_show_hidden(DRAVIK_VIEW(demo.view), gtk_toggle_action_get_active(action));
}

void create_view(GType type);

// Called when another radio item becomes current. The numbers are the values in view_entries and
// the ones main picks from --view; all three places must agree. Anything but 1 to 3 gives the icon
// view.
void on_view_type(GtkRadioAction*, GtkRadioAction* current, gpointer) {
  switch (gtk_radio_action_get_current_value(current)) {
    case 1: create_view(DRAVIK_TYPE_COMPACT_VIEW); break;
    case 2: create_view(DRAVIK_TYPE_THUMBNAILS_VIEW); break;
    case 3: create_view(DRAVIK_TYPE_DETAILS_VIEW); break;
    default: create_view(DRAVIK_TYPE_ICON_VIEW); break;
  }
}

// The entries without a callback only give the menus their titles. The names must match the action
// names in window_ui and the strings compared in on_window_action and on_zoom.
const GtkActionEntry window_entries[] = {
    {"file-menu", nullptr, "_File", nullptr, nullptr, nullptr},
    {"edit-menu", nullptr, "_Edit", nullptr, nullptr, nullptr},
    {"view-menu", nullptr, "_View", nullptr, nullptr, nullptr},
    {"go-menu", nullptr, "_Go", nullptr, nullptr, nullptr},
    {"close", GTK_STOCK_CLOSE, "_Close", "<control>W", nullptr, G_CALLBACK(on_window_action)},
    {"reload", GTK_STOCK_REFRESH, "_Reload", "<control>R", nullptr, G_CALLBACK(on_window_action)},
    {"zoom-in", GTK_STOCK_ZOOM_IN, "Zoom _In", "<control>plus", nullptr, G_CALLBACK(on_zoom)},
    {"zoom-out", GTK_STOCK_ZOOM_OUT, "Zoom _Out", "<control>minus", nullptr, G_CALLBACK(on_zoom)},
    {"zoom-reset", GTK_STOCK_ZOOM_100, "Normal Si_ze", "<control>0", nullptr, G_CALLBACK(on_zoom)},
    {"empty-trash", nullptr, "_Empty Trash", nullptr, nullptr, G_CALLBACK(on_window_action)},
    {"open", GTK_STOCK_OPEN, "_Open", "<control>O", nullptr, G_CALLBACK(on_window_action)},
    {"open-in-same-window", nullptr, "Open in Same Window", nullptr, nullptr, G_CALLBACK(on_window_action)},
    {"open-in-new-window", nullptr, "Open in New Window", nullptr, nullptr, G_CALLBACK(on_window_action)},
    {"open-parent-in-same-window", GTK_STOCK_GO_UP, "Open _Parent", "<alt>Up", nullptr,
     G_CALLBACK(on_window_action)},
    {"back", GTK_STOCK_GO_BACK, "_Back", "<alt>Left", nullptr, G_CALLBACK(on_window_action)},
    {"forward", GTK_STOCK_GO_FORWARD, "_Forward", "<alt>Right", nullptr, G_CALLBACK(on_window_action)},
};

const GtkToggleActionEntry toggle_entries[] = {
    {"show-hidden", nullptr, "Show _Hidden Files", "<control>H", nullptr, G_CALLBACK(on_show_hidden), FALSE},
};

// The last number is the value on_view_type switches on. It does not follow the shortcuts: the
// detailed list is on control and 2 but has the value 3.
const GtkRadioActionEntry view_entries[] = {
    {"view-as-icons", nullptr, "View as _Icons", "<control>1", nullptr, 0},
    {"view-as-compact-list", nullptr, "View as _Compact List", "<control>3", nullptr, 1},
    {"view-as-thumbnails", nullptr, "View as _Thumbnails", "<control>4", nullptr, 2},
    {"view-as-detailed-list", nullptr, "View as _Detailed List", "<control>2", nullptr, 3},
};

// Wires up a new view. create_view calls it before it sets the folder, so that the signals of the
// first load are heard.
void connect_view() {
  GObject* view = G_OBJECT(demo.view);
  g_signal_connect(view, "notify::loading", G_CALLBACK(on_loading), nullptr);
  g_signal_connect(view, "notify::statusbar-text",
                   G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { report_status(); }), nullptr);
  g_signal_connect(view, "notify::selected-files", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) {
                     GList* files = dravik_component_get_selected_files(DRAVIK_COMPONENT(demo.view));
                     guint n = g_list_length(files);
                     // Beyond the row limit only the count is given: 300 files under a limit of
                     // 200 print 300 and an empty field. The temporary string lives until the
                     // report call has ended, so its c_str can be passed straight on.
                     report("selection\t%u\t%s", n, n <= guint(demo.max_rows) ? names_of(files).c_str() : "");
                   }),
                   nullptr);
  g_signal_connect(view, "notify::zoom-level", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) {
                     report("zoom\t%d", dravik_view_get_zoom_level(DRAVIK_VIEW(demo.view)));
                     // After the view has laid the rows out again and put
                     // the middle row back.
                     g_timeout_add(300, report_centre, nullptr);
                   }),
                   nullptr);
  g_signal_connect(view, "start-open-location", G_CALLBACK(+[](GtkWidget*, const gchar* text, gpointer) {
                     report("location\t%s", text);
                   }),
                   nullptr);
  GObject* model = G_OBJECT(model_of());
  g_signal_connect(model, "sort-column-changed", G_CALLBACK(+[](GtkTreeSortable* sortable, gpointer) {
                     gint column = 0;
                     GtkSortType order = GTK_SORT_ASCENDING;
                     gtk_tree_sortable_get_sort_column_id(sortable, &column, &order);
                     // The column arrives as a number and is turned into its enum name for the
                     // output; one that the enum does not know prints as "?".
                     GEnumValue* value = g_enum_get_value(G_ENUM_CLASS(g_type_class_peek(DRAVIK_TYPE_COLUMN)), column);
                     report("sort\t%s\t%s", value ? value->value_name : "?",
                            order == GTK_SORT_ASCENDING ? "ascending" : "descending");
                     // A new sort order moves the rows, so their names and places are reported
                     // again.
                     queue_rows();
                   }),
                   nullptr);
  // Only when the rows are reported: a listener makes the model announce
  // every row of a new folder.
  if (demo.max_rows > 0)
    for (const char* signal : {"row-inserted", "row-deleted", "rows-reordered"})
      g_signal_connect(model, signal, G_CALLBACK(+[]() { queue_rows(); }), nullptr);
  // Connected to the child that draws the rows, not to the view around it.
  g_signal_connect_after(gtk_bin_get_child(GTK_BIN(demo.view)), "expose-event", G_CALLBACK(on_expose), nullptr);
  if (DRAVIK_IS_DETAILS_VIEW(demo.view)) {
    // A new view must print its layout even when it equals that of the last details view.
    demo.last_layout.clear();
    GList* columns = gtk_tree_view_get_columns(GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(demo.view))));
    for (GList* lp = columns; lp; lp = lp->next)
      for (const char* signal : {"notify::width", "notify::visible", "notify::sizing"})
        g_signal_connect(lp->data, signal, G_CALLBACK(+[]() { queue_layout(); }), nullptr);
    g_list_free(columns);
    // Sent when columns are added, removed or moved. Moving one shifts the name cells as well,
    // hence the rows are queued too.
    g_signal_connect(gtk_bin_get_child(GTK_BIN(demo.view)), "columns-changed", G_CALLBACK(+[]() {
                       queue_layout();
                       queue_rows();
                     }),
                     nullptr);
    // The columns may already have their final widths, with no signal to come, so the first report
    // is asked for here.
    queue_layout();
  }
}

// Shows a folder in the current view and starts its reports afresh. It takes its own reference,
// and the caller keeps the one it has.
void set_directory(DravikFile* directory) {
  // The argument can be demo.directory itself, as create_view passes it, or a file out of the
  // selection, which the change of folder may let go. This reference keeps it alive to the end of
  // the function.
  kal::Ref<DravikFile> keep = kal::ref(directory);
  if (demo.directory) g_object_unref(demo.directory);
  demo.directory = DRAVIK_FILE(g_object_ref(directory));
  // Both are cleared before the view gets the folder, because loading may already end inside that
  // call and its handler sets them again.
  demo.loaded = false;
  demo.status_final = false;
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(demo.view), directory);
  // A folder that needs no loading may bring no change of the property, so the end of loading is
  // then handled directly.
  if (!dravik_view_get_loading(DRAVIK_VIEW(demo.view))) on_loading(nullptr, nullptr, nullptr);
}

// Replaces the current view with one of the given type and shows the same folder in it. Only the
// show-hidden setting is carried over; the new view starts with a zoom level of its own.
void create_view(GType type) {
  gboolean show_hidden = FALSE;
  if (demo.view) {
    // Must be read before the old view is destroyed.
    show_hidden = dravik_view_get_show_hidden(DRAVIK_VIEW(demo.view));
    gtk_widget_destroy(demo.view);
  }
  // The new object's reference is floating, and the box takes it over when the view is packed.
  demo.view = GTK_WIDGET(g_object_new(type, "ui-manager", demo.ui_manager, nullptr));
  gtk_box_pack_start(GTK_BOX(demo.box), demo.view, TRUE, TRUE, 0);
  gtk_widget_show(demo.view);
  report("view\t%s", g_type_name(type));
  // The zoom signal is not connected yet, so the starting level is printed by hand.
  report("zoom\t%d", dravik_view_get_zoom_level(DRAVIK_VIEW(demo.view)));
  dravik_view_set_show_hidden(DRAVIK_VIEW(demo.view), show_hidden);
  // The window takes the flags from the folder's settings; here thumbnails
  // are on in the thumbnails view unless asked otherwise.
  bool thumbnails = demo.thumbnails == -1 ? type == DRAVIK_TYPE_THUMBNAILS_VIEW : demo.thumbnails == 1;
  // Icons and names are shown in every case; only the thumbnail flag varies.
  g_object_set(demo.view, "view-flags",
               DRAVIK_STANDARD_VIEW_FLAG_ICON | DRAVIK_STANDARD_VIEW_FLAG_NAME |
                   (thumbnails ? DRAVIK_STANDARD_VIEW_FLAG_THUMBNAIL : 0),
               nullptr);
  connect_view();
  // The manager merges changes in an idle. Forcing it now makes the menus exist before they are
  // looked up below.
  gtk_ui_manager_ensure_update(demo.ui_manager);
  for (const char* name : {"file-context-menu", "folder-context-menu"}) {
    std::string path = std::string("/") + name;
    GtkWidget* menu = gtk_ui_manager_get_widget(demo.ui_manager, path.c_str());
    // The second popup is not part of window_ui, so it may be NULL. A menu can survive a change of
    // view; the mark keeps it from being connected twice, which would print each "menu" line
    // twice.
    if (menu && !g_object_get_data(G_OBJECT(menu), "view-demo-watched")) {
      g_object_set_data(G_OBJECT(menu), "view-demo-watched", GINT_TO_POINTER(1));
      // The name points to a string literal, so it stays valid for as long as the menu can be
      // mapped.
      g_signal_connect(menu, "map", G_CALLBACK(on_menu_map), const_cast<char*>(name));
    }
  }
  // main stores the folder before it creates the first view, so this also starts the first load.
  if (demo.directory) set_directory(demo.directory);
  gtk_widget_grab_focus(demo.view);
}

gboolean on_mapped(GtkWidget* window, GdkEvent*, gpointer) {
  // Without a window manager nothing else would give the window the keyboard focus, and typed keys
  // would not reach the view.
  gdk_window_focus(gtk_widget_get_window(window), GDK_CURRENT_TIME);
  gtk_widget_grab_focus(demo.view);
  report("ready");
  // The items have their places once the window is laid out.
  g_timeout_add(100, [](gpointer) -> gboolean { queue_rows(); return FALSE; }, nullptr);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gchar* view_type = nullptr;
  gchar* folder = nullptr;
  gchar* geometry = nullptr;
  gchar* screenshot = nullptr;
  // A negative value means that no level was asked for and the view keeps its own.
  gint zoom = -1;
  gint max_rows = 200;
  // The option parser writes through pointers to gboolean, which is an int; the bool members of
  // Demo are too small for that, so the values are copied over after parsing.
  gboolean show_hidden = FALSE;
  gboolean text_beside = FALSE;
  gboolean select_all = FALSE;
  gboolean quit_after = FALSE;
  gchar* thumbnails = nullptr;
  // The empty entry at the end stops the parser.
  GOptionEntry entries[] = {
      {"view", 0, 0, G_OPTION_ARG_STRING, &view_type, "icon (default), compact, thumbnails or details", "TYPE"},
      {"folder", 0, 0, G_OPTION_ARG_FILENAME, &folder, "the folder to show (default: the current one)", "DIR"},
      {"geometry", 0, 0, G_OPTION_ARG_STRING, &geometry, "window size (default 800x600)", "WxH"},
      {"zoom", 0, 0, G_OPTION_ARG_INT, &zoom, "zoom level 0 to 10", "N"},
      {"show-hidden", 0, 0, G_OPTION_ARG_NONE, &show_hidden, "show hidden files", nullptr},
      {"text-beside-icons", 0, 0, G_OPTION_ARG_NONE, &text_beside, "icon view: text beside the icons", nullptr},
      {"max-rows", 0, 0, G_OPTION_ARG_INT, &max_rows, "report the rows of folders up to N rows", "N"},
      {"thumbnails", 0, 0, G_OPTION_ARG_STRING, &thumbnails, "on or off (default: on in the thumbnails view)",
       "on|off"},
      {"select-all", 0, 0, G_OPTION_ARG_NONE, &select_all, "once loaded, select all files and report the time", nullptr},
      {"quit", 0, 0, G_OPTION_ARG_NONE, &quit_after, "quit after --select-all", nullptr},
      {"screenshot", 0, 0, G_OPTION_ARG_FILENAME, &screenshot, "save the window as PNG once loaded, then quit",
       "FILE"},
      {},
  };
  kal::Error error;
  if (!gtk_init_with_args(&argc, &argv, const_cast<char*>("- a folder in a folder view"), entries, nullptr, error.out())) {
    // When the display cannot be opened the call can fail without setting an error, hence the text
    // of our own.
    fprintf(stderr, "view-demo: %s\n", error ? error.message() : "cannot open the display");
    return 1;
  }
  dravik_register_value_transforms();
  dravik_vfs_init();
  demo.max_rows = max_rows;
  if (screenshot) demo.screenshot = screenshot;
  demo.select_all = select_all;
  // Any value but "on" means off. Without the option the member stays at -1 and the view type
  // decides.
  if (thumbnails) demo.thumbnails = g_str_equal(thumbnails, "on") ? 1 : 0;
  demo.quit_after = quit_after;

  kal::GChars cwd(g_get_current_dir());
  // A relative folder is joined to the current one: "docs" in /home gives /home/docs. Without
  // --folder it is the current folder followed by "/.". The NULL test comes first because
  // g_path_is_absolute needs a string.
  kal::GChars absolute(folder && g_path_is_absolute(folder) ? g_strdup(folder)
                                                            : g_build_filename(cwd.get(), folder ? folder : ".", nullptr));
  kal::Ref<DravikFile> directory = kal::adopt(dravik_file_get_for_uri(absolute.get(), error.out()));
  if (!directory) {
    fprintf(stderr, "view-demo: %s\n", error.message());
    return 1;
  }

  DravikPreferences* preferences = dravik_preferences_get_default();
  // Set on every run, also to FALSE, so that a value stored by an earlier run does not linger.
  g_object_set(preferences, "misc-text-beside-icons", text_beside, nullptr);

  demo.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_move(GTK_WINDOW(demo.window), 0, 0);
  gtk_window_set_title(GTK_WINDOW(demo.window), "view-demo");
  gint width = 800, height = 600;
  // sscanf fills in as much as it can read: "1024x768" sets both, "1024" only the width, and the
  // height stays 600.
  if (geometry) sscanf(geometry, "%dx%d", &width, &height);
  gtk_window_set_default_size(GTK_WINDOW(demo.window), width, height);
  g_signal_connect(demo.window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(demo.window, "map-event", G_CALLBACK(on_mapped), nullptr);

  demo.ui_manager = gtk_ui_manager_new();
  demo.actions = gtk_action_group_new("view-demo");
  gtk_action_group_add_actions(demo.actions, window_entries, G_N_ELEMENTS(window_entries), nullptr);
  gtk_action_group_add_toggle_actions(demo.actions, toggle_entries, G_N_ELEMENTS(toggle_entries), nullptr);
  // An unknown type falls through to 0, the icon view, like no type at all.
  gint view_value = view_type && g_str_equal(view_type, "compact")       ? 1
                    : view_type && g_str_equal(view_type, "thumbnails") ? 2
                    : view_type && g_str_equal(view_type, "details")    ? 3
                                                                        : 0;
  // GTK connects the callback only after it has made the initial value current, so on_view_type
  // does not run here and the first view is created by hand below.
  gtk_action_group_add_radio_actions(demo.actions, view_entries, G_N_ELEMENTS(view_entries), view_value,
                                     G_CALLBACK(on_view_type), nullptr);
  // The manager finds the actions named in window_ui through this group, so it goes in before the
  // menus are built.
  gtk_ui_manager_insert_action_group(demo.ui_manager, demo.actions, 0);
  gtk_ui_manager_add_ui_from_string(demo.ui_manager, window_ui, -1, nullptr);
  // Without this the shortcuts of the entries would show in the menus but not react to keys.
  gtk_window_add_accel_group(GTK_WINDOW(demo.window), gtk_ui_manager_get_accel_group(demo.ui_manager));

  demo.box = gtk_vbox_new(FALSE, 0);
  gtk_container_add(GTK_CONTAINER(demo.window), demo.box);

  // A second reference, owned by demo: set_directory drops it when the folder changes, while the
  // local one stays until the end of main.
  demo.directory = DRAVIK_FILE(g_object_ref(directory.get()));
  create_view(view_value == 1   ? DRAVIK_TYPE_COMPACT_VIEW
              : view_value == 2 ? DRAVIK_TYPE_THUMBNAILS_VIEW
              : view_value == 3 ? DRAVIK_TYPE_DETAILS_VIEW
                                : DRAVIK_TYPE_ICON_VIEW);
  // Done through the action, not the view, so that the menu's check mark agrees. Its callback
  // passes the setting on, which needs the view to exist already.
  if (show_hidden)
    gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(gtk_action_group_get_action(demo.actions, "show-hidden")), TRUE);
  // After connect_view, so that the change is also reported as a "zoom" line.
  if (zoom >= 0) dravik_view_set_zoom_level(DRAVIK_VIEW(demo.view), DravikZoomLevel(zoom));

  gtk_ui_manager_ensure_update(demo.ui_manager);
  GtkWidget* menubar = gtk_ui_manager_get_widget(demo.ui_manager, "/main-menu");
  gtk_box_pack_start(GTK_BOX(demo.box), menubar, FALSE, FALSE, 0);
  // The view was packed first; moving the bar to place 0 puts it on top.
  gtk_box_reorder_child(GTK_BOX(demo.box), menubar, 0);
  // Comes last, so that the window is mapped with the bar and the view in place.
  gtk_widget_show_all(demo.window);

  gtk_main();

  if (demo.view) {
    gtk_widget_destroy(demo.view);
  }
  // Idles still queued run in the loop further down; they see NULL here and return without
  // touching the destroyed view.
  demo.view = nullptr;
  g_object_unref(demo.directory);
  directory.reset();
  g_object_unref(demo.actions);
  g_object_unref(demo.ui_manager);
  g_object_unref(preferences);
  // The preferences store writes in an idle: let it finish.
  while (gtk_events_pending()) gtk_main_iteration();
  g_free(view_type);
  g_free(folder);
  g_free(geometry);
  g_free(screenshot);
  return 0;
}

// Probe commands of the side panes: the shortcuts model with its bookmarks
// file, and the folder tree model loaded as a view would load it.
#include <glib-unix.h>
#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/window/dravik-shortcuts-model.h"
#include "app/window/dravik-tree-model.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-side-pane.h"
#include "app/core/dravik-stock.h"
#include "app/window/dravik-shortcuts-pane.h"
#include "app/window/dravik-tree-pane.h"
#include "app/core/dravik-application.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-location-bar.h"
#include "app/window/dravik-window.h"
#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-app-util.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "tools/support/kal-screen-shot.h"

namespace {

using kal::probe::run_until_quiet;

using kal::probe::escape_field;

// ---- Shortcuts ---------------------------------------------------------------

std::string shortcut_record(GtkTreeModel* model, GtkTreeIter* iter) {
  gchar* name = nullptr;
  DravikFile* file = nullptr;
  GObject* volume = nullptr;
  gboolean is_bookmark = FALSE;
  gboolean is_separator = FALSE;
  gtk_tree_model_get(model, iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME, &name, DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE, &file,
                     DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME, &volume, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK,
                     &is_bookmark, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &is_separator, -1);
  kal::GChars hold_name(name);
  auto hold_file = kal::adopt(file);
  auto hold_volume = kal::adopt(volume);
  const char* kind = is_separator ? "separator" : volume != nullptr ? "volume" : is_bookmark ? "bookmark" : "fixed";
  kal::GChars uri(file != nullptr ? dravik_vfs_path_dup_uri(file->info->path) : nullptr);
  return std::string(kind) + "\t" + escape_field(name) + "\t" + escape_field(uri.get());
}

void print_shortcuts(GtkTreeModel* model) {
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_get_iter_first(model, &iter); valid;
       valid = gtk_tree_model_iter_next(model, &iter))
    std::printf("%s\n", shortcut_record(model, &iter).c_str());
  std::fflush(stdout);
}

// Counts the model's warnings, so that a failed write shows in the status.
struct WarningCount {
  WarningCount() {
    handler = g_log_set_handler("Dravik", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_FLAG_FATAL), on_log, this);
  }
  ~WarningCount() { g_log_remove_handler("Dravik", handler); }
  static void on_log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data) {
    ++static_cast<WarningCount*>(data)->count;
    g_log_default_handler(domain, level, message, nullptr);
  }
  guint handler = 0;
  int count = 0;
};

bool parse_index(const char* text, gint* index) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 0 || value > G_MAXINT) return false;
  *index = gint(value);
  return true;
}

// Runs one edit on the model; FALSE (having said why) when its arguments
// are wrong.
bool run_edit(DravikShortcutsModel* model, const std::vector<std::string>& args) {
  auto* tree_model = GTK_TREE_MODEL(model);
  const gint rows = gtk_tree_model_iter_n_children(tree_model, nullptr);
  auto index_arg = [&](gsize i, gint limit, gint* index) {
    if (i < args.size() && parse_index(args[i].c_str(), index) && *index < limit) return true;
    std::fprintf(stderr, "kalmora-probe: bad row index '%s'\n", i < args.size() ? args[i].c_str() : "");
    return false;
  };
  const std::string& verb = args.empty() ? std::string() : args[0];
  gint a = 0;
  gint b = 0;
  if (verb == "add" && args.size() == 3) {
    if (!index_arg(2, G_MAXINT, &a)) return false;
    kal::Error error;
    auto file = kal::adopt(dravik_file_get_for_uri(args[1].c_str(), error.out()));
    if (!file) {
      std::fprintf(stderr, "kalmora-probe: %s: %s\n", args[1].c_str(), error.message());
      return false;
    }
    if (!dravik_file_is_directory(file.get())) {
      std::fprintf(stderr, "kalmora-probe: %s is not a folder\n", args[1].c_str());
      return false;
    }
    GtkTreePath* path = gtk_tree_path_new_from_indices(a, -1);
    dravik_shortcuts_model_add(model, path, file.get());
    gtk_tree_path_free(path);
    return true;
  }
  if (verb == "remove" && args.size() == 2) {
    if (!index_arg(1, rows, &a)) return false;
    GtkTreePath* path = gtk_tree_path_new_from_indices(a, -1);
    dravik_shortcuts_model_remove(model, path);
    gtk_tree_path_free(path);
    return true;
  }
  if (verb == "move" && args.size() == 3) {
    if (!index_arg(1, rows, &a) || !index_arg(2, rows, &b)) return false;
    GtkTreePath* from = gtk_tree_path_new_from_indices(a, -1);
    GtkTreePath* to = gtk_tree_path_new_from_indices(b, -1);
    dravik_shortcuts_model_move(model, from, to);
    gtk_tree_path_free(from);
    gtk_tree_path_free(to);
    return true;
  }
  if (verb == "rename" && args.size() == 3) {
    if (!index_arg(1, rows, &a)) return false;
    GtkTreeIter iter;
    gtk_tree_model_iter_nth_child(tree_model, &iter, nullptr, a);
    dravik_shortcuts_model_rename(model, &iter, args[2].c_str());
    return true;
  }
  std::fprintf(stderr, "kalmora-probe: unknown edit\n");
  return false;
}

// The rows of the shortcuts model: KIND, NAME and URI.
int cmd_shortcuts(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  auto model = kal::adopt(dravik_shortcuts_model_get_default());
  print_shortcuts(GTK_TREE_MODEL(model.get()));
  return 0;
}

// One edit of the shortcuts model, then its rows. Status 1 when the edit
// could not be made or the bookmarks file could not be written.
int cmd_shortcuts_edit(int argc, char** argv) {
  if (argc < 3) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  WarningCount warnings;
  auto model = kal::adopt(dravik_shortcuts_model_get_default());
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!run_edit(model.get(), args)) return 1;
  print_shortcuts(GTK_TREE_MODEL(model.get()));
  return warnings.count > 0 ? 1 : 0;
}

struct Watch {
  GMainLoop* loop;
  DravikShortcutsModel* model;
  std::string pending;
};

void print_row_signal(const char* signal, GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter) {
  std::string record = std::string(signal) + "\t" + std::to_string(gtk_tree_path_get_indices(path)[0]);
  if (iter != nullptr) record += "\t" + shortcut_record(model, iter);
  std::printf("%s\n", record.c_str());
  std::fflush(stdout);
}

gboolean on_input(gint fd, GIOCondition, gpointer data) {
  auto* watch = static_cast<Watch*>(data);
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0) {
    g_main_loop_quit(watch->loop);
    return FALSE;
  }
  watch->pending.append(buffer, gsize(n));
  gsize end;
  while ((end = watch->pending.find('\n')) != std::string::npos) {
    std::string line = watch->pending.substr(0, end);
    watch->pending.erase(0, end + 1);
    kal::GStrv words(g_strsplit(line.c_str(), "\t", -1));
    std::vector<std::string> args;
    for (gchar** w = words.get(); *w != nullptr; ++w) args.push_back(*w);
    bool ok = run_edit(watch->model, args);
    std::printf("done\t%s\n", ok ? "ok" : "failed");
    std::fflush(stdout);
  }
  return TRUE;
}

// The model's row signals as they come: "row-inserted", "row-changed"
// (INDEX, then the row as `shortcuts` prints it), "row-deleted" (INDEX),
// "rows-reordered" (the new order). Edits (as for shortcuts-edit, words
// separated by tabs) come one a line on standard input, each answered by
// "done"; the watch ends at the end of the input or on an interrupt.
int cmd_shortcuts_watch(int argc, char** argv) {
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  auto model = kal::adopt(dravik_shortcuts_model_get_default());
  GtkTreeModel* tree_model = GTK_TREE_MODEL(model.get());
  print_shortcuts(tree_model);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  Watch watch{loop, model.get(), {}};
  kal::Connection connections[4];
  connections[0] = kal::Connection(
      tree_model, g_signal_connect(tree_model, "row-inserted",
                                   G_CALLBACK(+[](GtkTreeModel* m, GtkTreePath* p, GtkTreeIter* i, gpointer) {
                                     print_row_signal("row-inserted", m, p, i);
                                   }),
                                   nullptr));
  connections[1] = kal::Connection(
      tree_model, g_signal_connect(tree_model, "row-changed",
                                   G_CALLBACK(+[](GtkTreeModel* m, GtkTreePath* p, GtkTreeIter* i, gpointer) {
                                     print_row_signal("row-changed", m, p, i);
                                   }),
                                   nullptr));
  connections[2] =
      kal::Connection(tree_model, g_signal_connect(tree_model, "row-deleted",
                                                   G_CALLBACK(+[](GtkTreeModel* m, GtkTreePath* p, gpointer) {
                                                     print_row_signal("row-deleted", m, p, nullptr);
                                                   }),
                                                   nullptr));
  connections[3] = kal::Connection(
      tree_model,
      g_signal_connect(tree_model, "rows-reordered",
                       G_CALLBACK(+[](GtkTreeModel* m, GtkTreePath*, GtkTreeIter*, gint* order, gpointer) {
                         std::string record = "rows-reordered\t";
                         gint n = gtk_tree_model_iter_n_children(m, nullptr);
                         for (gint i = 0; i < n; ++i) record += (i > 0 ? " " : "") + std::to_string(order[i]);
                         std::printf("%s\n", record.c_str());
                         std::fflush(stdout);
                       }),
                       nullptr));
  auto quit = [](gpointer main_loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(main_loop));
    return TRUE;
  };
  kal::Source on_int(g_unix_signal_add(SIGINT, quit, loop));
  kal::Source on_term(g_unix_signal_add(SIGTERM, quit, loop));
  kal::Source on_stdin(g_unix_fd_add(0, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, &watch));
  std::fprintf(stderr, "ready\n");
  std::fflush(stderr);
  g_main_loop_run(loop);
  if (g_main_context_find_source_by_id(nullptr, on_stdin.id()) == nullptr) on_stdin.forget();
  for (auto& connection : connections) connection.disconnect();
  g_main_loop_unref(loop);
  return 0;
}

// ---- Folder tree ------------------------------------------------------------

struct TreeProbe {
  gboolean show_hidden = FALSE;
  std::vector<kal::Ref<DravikFile>> targets;
  // The rows referenced as a view referencing what it shows would.
  std::vector<GtkTreeIter> referenced;
};

// The tree view's own rule: hidden folders only on the way to a target.
gboolean probe_visible(DravikTreeModel*, DravikFile* file, gpointer data) {
  auto* probe = static_cast<TreeProbe*>(data);
  if (probe->show_hidden || (file->info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN) == 0) return TRUE;
  for (const auto& target : probe->targets)
    if (target.get() == file || dravik_vfs_path_is_ancestor(target->info->path, file->info->path)) return TRUE;
  return FALSE;
}

void run_pending() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

// References the children of ROW as a view that expands it does, and lets
// the model load them.
void expand(TreeProbe* probe, GtkTreeModel* model, GtkTreeIter* row) {
  GtkTreeIter child;
  for (gboolean valid = gtk_tree_model_iter_children(model, &child, row); valid;
       valid = gtk_tree_model_iter_next(model, &child)) {
    gtk_tree_model_ref_node(model, &child);
    probe->referenced.push_back(child);
  }
  run_pending();
  // Rows that came meanwhile are shown too.
  for (gboolean valid = gtk_tree_model_iter_children(model, &child, row); valid;
       valid = gtk_tree_model_iter_next(model, &child)) {
    bool known = false;
    for (const GtkTreeIter& iter : probe->referenced) known = known || iter.user_data == child.user_data;
    if (!known) {
      gtk_tree_model_ref_node(model, &child);
      probe->referenced.push_back(child);
    }
  }
  run_pending();
}

DravikFile* row_file(GtkTreeModel* model, GtkTreeIter* iter) {
  DravikFile* file = nullptr;
  gtk_tree_model_get(model, iter, DRAVIK_TREE_MODEL_COLUMN_FILE, &file, -1);
  if (file != nullptr) g_object_unref(file);  // the model keeps it
  return file;
}

// Expands the way down to TARGET; FALSE when a level has no row on it.
bool reach(TreeProbe* probe, GtkTreeModel* model, DravikFile* target) {
  GtkTreeIter level;
  GtkTreeIter* parent = nullptr;
  for (;;) {
    GtkTreeIter iter;
    GtkTreeIter found;
    bool have = false;
    for (gboolean valid = gtk_tree_model_iter_children(model, &iter, parent); valid && !have;
         valid = gtk_tree_model_iter_next(model, &iter)) {
      DravikFile* file = row_file(model, &iter);
      if (file == nullptr) continue;
      if (file == target || dravik_vfs_path_is_ancestor(target->info->path, file->info->path)) {
        found = iter;
        have = true;
      }
    }
    if (!have) return false;
    if (row_file(model, &found) == target) return true;
    expand(probe, model, &found);
    level = found;
    parent = &level;
  }
}

void print_tree(GtkTreeModel* model, GtkTreeIter* parent, int depth) {
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_iter_children(model, &iter, parent); valid;
       valid = gtk_tree_model_iter_next(model, &iter)) {
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, DRAVIK_TREE_MODEL_COLUMN_NAME, &name, -1);
    std::printf("%d\t%s\n", depth, escape_field(name).c_str());
    g_free(name);
    print_tree(model, &iter, depth + 1);
  }
}

// Loads the rows down to each PATH as a tree view showing it would, then
// prints every row of the tree: DEPTH (0 for the top level) and NAME.
// Status 1 when a PATH cannot be read or its row cannot be reached.
int cmd_tree(int argc, char** argv) {
  int first = argc > 1 && std::strcmp(argv[1], "--show-hidden") == 0 ? 2 : 1;
  if (argc <= first) return kal::probe::usage_error(argv[0]);
  kal::probe::VfsLayer layer;
  TreeProbe probe;
  probe.show_hidden = first == 2;
  for (int i = first; i < argc; ++i) {
    kal::Error error;
    auto file = kal::adopt(dravik_file_get_for_uri(argv[i], error.out()));
    if (!file) {
      std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i], error.message());
      return 1;
    }
    probe.targets.push_back(file);
  }
  auto model = kal::adopt(dravik_tree_model_get_default());
  auto* tree_model = GTK_TREE_MODEL(model.get());
  dravik_tree_model_add_visible_func(model.get(), probe_visible, &probe);
  dravik_tree_model_refilter(model.get());
  int status = 0;
  // The top level is always shown.
  GtkTreeIter top;
  for (gboolean valid = gtk_tree_model_get_iter_first(tree_model, &top); valid;
       valid = gtk_tree_model_iter_next(tree_model, &top)) {
    gtk_tree_model_ref_node(tree_model, &top);
    probe.referenced.push_back(top);
  }
  for (int i = first; i < argc; ++i)
    if (!reach(&probe, tree_model, probe.targets[gsize(i - first)].get())) {
      std::fprintf(stderr, "kalmora-probe: %s: no row on the way\n", argv[i]);
      status = 1;
    }
  print_tree(tree_model, nullptr, 0);
  std::fflush(stdout);
  dravik_tree_model_remove_visible_func(model.get(), probe_visible, &probe);
  return status;
}

// ---- A side pane on the screen -----------------------------------------------

// The names of the selected row and its ancestors, joined by "/".
std::string selected_row(GtkTreeView* view, gint name_column) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(view), &model, &iter)) return "";
  std::string out;
  for (bool more = true; more;) {
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, name_column, &name, -1);
    out = std::string(name != nullptr ? name : "") + (out.empty() ? "" : "/" + out);
    g_free(name);
    GtkTreeIter parent;
    more = gtk_tree_model_iter_parent(model, &parent, &iter);
    iter = parent;
  }
  return out;
}

struct MenuProbe {
  GtkWidget* toplevel;
  const char* shot;
  bool shown = false;
  bool saved = true;
};

// Prints the items of the menu that is up (LABEL and 1 or 0 for its
// sensitivity, "-" for a separator), then closes it.
gboolean print_menu(gpointer data) {
  auto* probe = static_cast<MenuProbe*>(data);
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* lp = toplevels; lp != nullptr; lp = lp->next) {
    GtkWidget* window = GTK_WIDGET(lp->data);
    GtkWidget* child = GTK_IS_BIN(window) ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_visible(window)) continue;
    probe->shown = true;
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    for (GList* ip = items; ip != nullptr; ip = ip->next) {
      GtkWidget* item = GTK_WIDGET(ip->data);
      if (!gtk_widget_get_visible(item)) continue;
      GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
      if (GTK_IS_SEPARATOR_MENU_ITEM(item) || label == nullptr || !GTK_IS_LABEL(label))
        std::printf("menu\t-\n");
      else
        std::printf("menu\t%s\t%d\n", gtk_label_get_label(GTK_LABEL(label)), gtk_widget_is_sensitive(item) ? 1 : 0);
    }
    g_list_free(items);
    if (probe->shot != nullptr) probe->saved = kal::save_screen(probe->toplevel, probe->shot);
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(child));
  }
  g_list_free(toplevels);
  std::fflush(stdout);
  return FALSE;
}

// Shows DIR in a shortcuts or tree pane in a window of its own, waits until
// the pane has settled, and prints the selected row ("selected" and the
// names down to it). With --menu the context menu of that row follows, and
// --shot saves the screen (with the menu) as a PNG. Status 1 when the pane
// does not settle within 10 s or a file cannot be read or written.
int cmd_side_pane(int argc, char** argv) {
  bool show_hidden = false;
  bool menu = false;
  const char* shot = nullptr;
  int i = 1;
  for (; i < argc && g_str_has_prefix(argv[i], "--"); ++i) {
    if (std::strcmp(argv[i], "--show-hidden") == 0)
      show_hidden = true;
    else if (std::strcmp(argv[i], "--menu") == 0)
      menu = true;
    else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
      shot = argv[++i];
    else
      return kal::probe::usage_error(argv[0]);
  }
  if (argc - i != 2 || (std::strcmp(argv[i], "shortcuts") != 0 && std::strcmp(argv[i], "tree") != 0))
    return kal::probe::usage_error(argv[0]);
  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  // As at start-up: the preferences file's values are read through these.
  dravik_register_value_transforms();
  dravik_stock_init();
  kal::Error error;
  auto directory = kal::adopt(dravik_file_get_for_uri(argv[i + 1], error.out()));
  if (!directory) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i + 1], error.message());
    return 1;
  }
  bool tree = std::strcmp(argv[i], "tree") == 0;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 260, 420);
  GtkWidget* pane = GTK_WIDGET(g_object_new(tree ? DRAVIK_TYPE_TREE_PANE : DRAVIK_TYPE_SHORTCUTS_PANE, nullptr));
  gtk_container_add(GTK_CONTAINER(window), pane);
  dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(pane), show_hidden);
  dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(pane), directory.get());
  gtk_widget_show_all(window);
  int status = run_until_quiet(10000) ? 0 : 1;
  if (status != 0) std::printf("busy\n");
  GtkWidget* view = gtk_bin_get_child(GTK_BIN(pane));
  const gint name_column = tree ? gint(DRAVIK_TREE_MODEL_COLUMN_NAME) : gint(DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME);
  std::printf("selected\t%s\n", escape_field(selected_row(GTK_TREE_VIEW(view), name_column).c_str()).c_str());
  std::fflush(stdout);
  MenuProbe probe{window, shot};
  if (menu) {
    g_timeout_add(300, print_menu, &probe);
    gboolean handled = FALSE;
    g_signal_emit_by_name(view, "popup-menu", &handled);
    if (!probe.shown) std::printf("menu\tnone\n");
  } else if (shot != nullptr) {
    probe.saved = kal::save_screen(window, shot);
  }
  if (!probe.saved) {
    std::fprintf(stderr, "kalmora-probe: cannot save %s\n", shot);
    status = 1;
  }
  gtk_widget_destroy(window);
  run_pending();
  return status;
}

// ---- The parts of a window ---------------------------------------------------

const char* type_name(GtkWidget* widget) { return widget != nullptr ? G_OBJECT_TYPE_NAME(widget) : "none"; }

// The location bar inside WIDGET (a tool item of the toolbar), or NULL.
GtkWidget* location_bar_in(GtkWidget* widget) {
  if (g_type_is_a(G_OBJECT_TYPE(widget), DRAVIK_TYPE_LOCATION_BAR)) return widget;
  if (!GTK_IS_CONTAINER(widget)) return nullptr;
  GtkWidget* found = nullptr;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* lp = children; lp != nullptr && found == nullptr; lp = lp->next)
    found = location_bar_in(GTK_WIDGET(lp->data));
  g_list_free(children);
  return found;
}

// Where the window placed its bars, pane and status bar, one record each:
// "row N" with what sits in that row of the window's table (the toolbar
// with the location bar it hosts, "empty" for none), "above-view" for each
// bar over the folder view in order, "side-pane" and "statusbar".
void print_parts(GtkWidget* window) {
  GtkWidget* table = gtk_bin_get_child(GTK_BIN(window));
  GList* children = gtk_container_get_children(GTK_CONTAINER(table));
  std::vector<std::pair<guint, GtkWidget*>> rows;
  for (GList* lp = children; lp != nullptr; lp = lp->next) {
    guint top = 0;
    gtk_container_child_get(GTK_CONTAINER(table), GTK_WIDGET(lp->data), "top-attach", &top, nullptr);
    if (gtk_widget_get_visible(GTK_WIDGET(lp->data))) rows.emplace_back(top, GTK_WIDGET(lp->data));
  }
  g_list_free(children);
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  GtkWidget* paned = nullptr;
  GtkWidget* statusbar = nullptr;
  for (const auto& [top, widget] : rows) {
    if (GTK_IS_PANED(widget)) paned = widget;
    if (GTK_IS_STATUSBAR(widget) || std::strcmp(type_name(widget), "DravikStatusbar") == 0) statusbar = widget;
    std::string what = type_name(widget);
    if (GTK_IS_TOOLBAR(widget)) {
      GtkWidget* bar = location_bar_in(widget);
      what += std::string("\t") + (bar != nullptr ? type_name(bar) : "empty");
    }
    std::printf("row\t%u\t%s\n", top, what.c_str());
  }
  if (paned != nullptr) {
    GtkWidget* view_box = gtk_paned_get_child2(GTK_PANED(paned));
    GList* boxed = view_box != nullptr ? gtk_container_get_children(GTK_CONTAINER(view_box)) : nullptr;
    for (GList* lp = boxed; lp != nullptr; lp = lp->next)
      if (g_type_is_a(G_OBJECT_TYPE(lp->data), DRAVIK_TYPE_LOCATION_BAR) &&
          gtk_widget_get_visible(GTK_WIDGET(lp->data)))
        std::printf("above-view\t%s\n", type_name(GTK_WIDGET(lp->data)));
    g_list_free(boxed);
    GtkWidget* pane = gtk_paned_get_child1(GTK_PANED(paned));
    std::printf("side-pane\t%s\n", pane != nullptr && gtk_widget_get_visible(pane) ? type_name(pane) : "none");
  }
  std::printf("statusbar\t%s\n", statusbar != nullptr ? "shown" : "none");
  std::fflush(stdout);
}

// Opens DIR in a main window as the program does, applies the steps in
// order (--f9 as the key does, --toggle NAME flips that toggle action),
// and prints where the parts sit; --shot saves the window as a PNG. The
// choices are stored in the preferences as the program stores them.
int cmd_window_parts(int argc, char** argv) {
  // The path bar watches every folder above DIR, where other programs may
  // be busy: the window is given a while to settle, not quiet.
  constexpr int kSettle = 2000;
  std::vector<std::pair<std::string, std::string>> steps;
  const char* shot = nullptr;
  int i = 1;
  for (; i < argc && g_str_has_prefix(argv[i], "--"); ++i) {
    if (std::strcmp(argv[i], "--f9") == 0)
      steps.emplace_back("f9", "");
    else if (std::strcmp(argv[i], "--toggle") == 0 && i + 1 < argc)
      steps.emplace_back("toggle", argv[++i]);
    else if (std::strcmp(argv[i], "--shot") == 0 && i + 1 < argc)
      shot = argv[++i];
    else
      return kal::probe::usage_error(argv[0]);
  }
  if (argc - i != 1) return kal::probe::usage_error(argv[0]);
  if (!kal::probe::open_display()) return 1;
  kal::probe::VfsLayer layer;
  // As at start-up: the preferences file's values are read through these.
  dravik_register_value_transforms();
  dravik_stock_init();
  kal::Error error;
  auto directory = kal::adopt(dravik_file_get_for_uri(argv[i], error.out()));
  if (!directory) {
    std::fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i], error.message());
    return 1;
  }
  auto application = kal::adopt(dravik_application_get());
  GtkWidget* window = dravik_application_open_window(application.get(), directory.get(), gdk_screen_get_default());
  if (window == nullptr) return 1;
  g_object_ref(window);
  run_until_quiet(kSettle);
  int status = 0;
  for (const auto& [step, name] : steps) {
    if (step == "f9") {
      gboolean handled = FALSE;
      g_signal_emit_by_name(window, "toggle-sidepane", &handled);
    } else {
      GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(DRAVIK_WINDOW(window)),
                                                                   name.c_str());
      if (action == nullptr || !GTK_IS_TOGGLE_ACTION(action)) {
        std::fprintf(stderr, "kalmora-probe: no toggle action '%s'\n", name.c_str());
        status = 1;
        continue;
      }
      gtk_toggle_action_set_active(GTK_TOGGLE_ACTION(action), !gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(action)));
    }
    run_until_quiet(kSettle);
  }
  print_parts(window);
  if (shot != nullptr && !kal::save_screen(window, shot)) {
    std::fprintf(stderr, "kalmora-probe: cannot save %s\n", shot);
    status = 1;
  }
  gtk_widget_destroy(window);
  g_object_unref(window);
  // The preferences store writes its file from an idle.
  run_until_quiet(kSettle);
  return status;
}

}  // namespace

KAL_PROBE_COMMAND("shortcuts", "", cmd_shortcuts);
KAL_PROBE_COMMAND("shortcuts-edit", "add PATH INDEX|remove INDEX|move FROM TO|rename INDEX NAME", cmd_shortcuts_edit);
KAL_PROBE_COMMAND("shortcuts-watch", "", cmd_shortcuts_watch);
KAL_PROBE_COMMAND("tree", "[--show-hidden] PATH...", cmd_tree);
KAL_PROBE_COMMAND("window-parts", "[--f9] [--toggle ACTION]... [--shot PNG] DIR", cmd_window_parts);
KAL_PROBE_COMMAND("side-pane", "[--show-hidden] [--menu] [--shot PNG] shortcuts|tree DIR", cmd_side_pane);

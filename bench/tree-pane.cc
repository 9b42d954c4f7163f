// bench-tree-pane: expanding a folder of 1 000 and of 10 000 sub-folders
// in the tree pane, until the first paint after every row is there, beside
// a GtkTreeStore filled the plain way in the same run: readdir, the same
// file objects and natural order, a dummy child under every row, the same
// renderers in a tree view of the same size.
//
// Runs under an X server (xvfb-run). Makes its trees in a folder of its own
// in the temporary directory, which also serves as the home, and removes
// them afterwards.
//
//   bench-tree-pane [--rounds N] [--sizes A,B,...]
//
// Each size runs N rounds (default 5) after one unreported round of 100
// folders on each side, which loads the icons and fonts both use; the
// medians and the best times are printed with the ratio ours/theirs.
#include <dirent.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-stock.h"
#include "app/window/dravik-shortcuts-icon-renderer.h"
#include "app/window/dravik-tree-model.h"
#include "app/window/dravik-tree-pane.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"

namespace {

double now_ms() { return double(g_get_monotonic_time()) / 1000.0; }

void run_pending() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// A folder of N sub-folders named in no order the disk would keep.
void make_tree(const std::string& dir, int n) {
  g_mkdir_with_parents(dir.c_str(), 0755);
  std::vector<int> order(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
  GRand* rand = g_rand_new_with_seed(guint32(n));
  for (int i = n - 1; i > 0; --i) std::swap(order[size_t(i)], order[size_t(g_rand_int_range(rand, 0, i + 1))]);
  g_rand_free(rand);
  for (int i : order) {
    gchar name[64];
    g_snprintf(name, sizeof name, "%s/Folder %d", dir.c_str(), i);
    g_mkdir(name, 0755);
  }
}

void remove_tree(const std::string& dir) {
  const gchar* argv[] = {"rm", "-rf", dir.c_str(), nullptr};
  g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr);
}

GtkWidget* window_with(GtkWidget* child) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 300, 700);
  gtk_container_add(GTK_CONTAINER(window), child);
  gtk_widget_show_all(window);
  run_pending();
  return window;
}

// Paints what is due and reports when it is done.
double paint() {
  gdk_window_process_all_updates();
  gdk_flush();
  run_pending();
  return now_ms();
}

GtkTreePath* find_child(GtkTreeModel* model, GtkTreeIter* parent, const std::string& name, gint column) {
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_iter_children(model, &iter, parent); valid;
       valid = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, column, &text, -1);
    bool found = text != nullptr && name == text;
    g_free(text);
    if (found) return gtk_tree_model_get_path(model, &iter);
  }
  return nullptr;
}

// Ours: the tree pane, its Home row expanded; the time from asking to
// expand the folder's row until the paint after its last row arrived.
double time_tree_pane(const std::string& folder_name, int n) {
  GtkWidget* pane = GTK_WIDGET(g_object_new(DRAVIK_TYPE_TREE_PANE, nullptr));
  GtkWidget* window = window_with(pane);
  GtkTreeView* view = GTK_TREE_VIEW(gtk_bin_get_child(GTK_BIN(pane)));
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  GtkTreePath* home = gtk_tree_path_new_first();
  gtk_tree_view_expand_row(view, home, FALSE);
  GtkTreePath* path = nullptr;
  for (double give_up = now_ms() + 10000; path == nullptr; g_usleep(1000)) {
    run_pending();
    // The filter's iterators last only until it changes.
    GtkTreeIter home_iter;
    if (gtk_tree_model_get_iter(model, &home_iter, home))
      path = find_child(model, &home_iter, folder_name, DRAVIK_TREE_MODEL_COLUMN_NAME);
    if (path == nullptr && now_ms() > give_up) {
      std::fprintf(stderr, "bench-tree-pane: no row for %s\n", folder_name.c_str());
      return -1;
    }
  }
  paint();
  double start = now_ms();
  gtk_tree_view_expand_row(view, path, FALSE);
  GtkTreeIter iter;
  for (;;) {
    gtk_main_iteration_do(FALSE);
    if (gtk_tree_model_get_iter(model, &iter, path) && gtk_tree_model_iter_n_children(model, &iter) == n) break;
  }
  double end = paint();
  gtk_tree_path_free(path);
  gtk_tree_path_free(home);
  gtk_widget_destroy(window);
  run_pending();
  return end - start;
}

enum { COLUMN_FILE, COLUMN_NAME, COLUMN_ATTR, COLUMN_VOLUME, N_COLUMNS };

struct Baseline {
  std::string dir;
  gboolean case_sensitive = FALSE;
};

// The plain way: on expansion, read the folder, order the files, append
// each with a dummy child and drop the dummy of the row.
gboolean fill_on_expand(GtkTreeView* view, GtkTreeIter* iter, GtkTreePath*, Baseline* baseline) {
  auto* store = GTK_TREE_STORE(gtk_tree_view_get_model(view));
  GtkTreeIter dummy;
  if (!gtk_tree_model_iter_children(GTK_TREE_MODEL(store), &dummy, iter)) return FALSE;
  DravikFile* first = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(store), &dummy, COLUMN_FILE, &first, -1);
  if (first != nullptr) {
    g_object_unref(first);
    return FALSE;
  }
  gtk_tree_store_remove(store, &dummy);
  DravikFile* parent = nullptr;
  gtk_tree_model_get(GTK_TREE_MODEL(store), iter, COLUMN_FILE, &parent, -1);
  auto hold_parent = kal::adopt(parent);

  std::vector<DravikFile*> files;
  DIR* dir = opendir(baseline->dir.c_str());
  while (struct dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
    if (entry->d_type != DT_DIR || std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
      continue;
    auto path = kal::adopt(dravik_vfs_path_relative(parent->info->path, entry->d_name));
    if (DravikFile* file = dravik_file_get_for_path(path.get(), nullptr)) files.push_back(file);
  }
  if (dir != nullptr) closedir(dir);
  const gboolean case_sensitive = baseline->case_sensitive;
  std::sort(files.begin(), files.end(), [case_sensitive](DravikFile* a, DravikFile* b) {
    return dravik_file_compare_by_name(a, b, case_sensitive) < 0;
  });
  for (DravikFile* file : files) {
    GtkTreeIter row;
    gtk_tree_store_insert_with_values(store, &row, iter, -1, COLUMN_FILE, file, COLUMN_NAME, file->info->display_name,
                                      -1);
    GtkTreeIter child;
    gtk_tree_store_insert_with_values(store, &child, &row, -1, COLUMN_NAME, "Loading...", -1);
    g_object_unref(file);
  }
  return FALSE;
}

double time_tree_store(const std::string& dir, int n) {
  GtkTreeStore* store = gtk_tree_store_new(N_COLUMNS, DRAVIK_TYPE_FILE, G_TYPE_STRING, PANGO_TYPE_ATTR_LIST,
                                           G_TYPE_OBJECT);
  auto folder = kal::adopt(dravik_file_get_for_uri(dir.c_str(), nullptr));
  GtkTreeIter top;
  gtk_tree_store_insert_with_values(store, &top, nullptr, -1, COLUMN_FILE, folder.get(), COLUMN_NAME,
                                    folder->info->display_name, -1);
  GtkTreeIter dummy;
  gtk_tree_store_insert_with_values(store, &dummy, &top, -1, COLUMN_NAME, "Loading...", -1);

  GtkWidget* view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
  g_object_unref(store);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_AUTOSIZE);
  gtk_tree_view_column_set_spacing(column, 2);
  GtkCellRenderer* icon = dravik_shortcuts_icon_renderer_new();
  g_object_set(icon, "size", 16, nullptr);
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_set_attributes(column, icon, "file", COLUMN_FILE, "volume", COLUMN_VOLUME, nullptr);
  GtkCellRenderer* text = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, text, TRUE);
  gtk_tree_view_column_set_attributes(column, text, "attributes", COLUMN_ATTR, "text", COLUMN_NAME, nullptr);
  gtk_tree_view_append_column(GTK_TREE_VIEW(view), column);
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(view), FALSE);
  Baseline baseline{dir};
  g_signal_connect(view, "test-expand-row", G_CALLBACK(fill_on_expand), &baseline);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(scrolled), view);
  GtkWidget* window = window_with(scrolled);
  paint();

  GtkTreePath* path = gtk_tree_path_new_first();
  double start = now_ms();
  gtk_tree_view_expand_row(GTK_TREE_VIEW(view), path, FALSE);
  GtkTreeIter iter;
  while (!(gtk_tree_model_get_iter(GTK_TREE_MODEL(store), &iter, path) &&
           gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), &iter) == n))
    gtk_main_iteration_do(FALSE);
  double end = paint();
  gtk_tree_path_free(path);
  gtk_widget_destroy(window);
  run_pending();
  return end - start;
}

// Lets the program take in what the removal of a round's folders caused,
// so that no round pays for the one before.
void settle() {
  double quiet_since = now_ms();
  for (double give_up = now_ms() + 30000; now_ms() < give_up && now_ms() - quiet_since < 700;) {
    if (gtk_events_pending()) {
      gtk_main_iteration_do(FALSE);
      quiet_since = now_ms();
    } else {
      g_usleep(2000);
    }
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double best(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<int> sizes = {1000, 10000};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      sizes.clear();
      kal::GStrv parts(g_strsplit(argv[++i], ",", -1));
      for (gchar** p = parts.get(); *p != nullptr; ++p) sizes.push_back(std::max(1, std::atoi(*p)));
    } else {
      std::fprintf(stderr, "usage: bench-tree-pane [--rounds N] [--sizes A,B,...]\n");
      return 2;
    }
  }

  // Everything below one temporary folder, which is also the home, so that
  // the real home's settings play no part and stay untouched.
  kal::GChars root(g_dir_make_tmp("bench-tree-pane-XXXXXX", nullptr));
  if (root == nullptr) return 1;
  const std::string base = root.get();
  const std::string home = base + "/home";
  g_mkdir_with_parents(home.c_str(), 0755);
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    g_setenv(variable, (variable == std::string("HOME") ? home : home + "/." + variable).c_str(), TRUE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bench-tree-pane: cannot open the display (run it under xvfb-run)\n");
    remove_tree(base);
    return 1;
  }
  dravik_vfs_init();
  dravik_stock_init();
  // The shared model lives through all rounds, as in the program.
  auto model = kal::adopt(dravik_tree_model_get_default());

  // Warming up: icons, fonts and the shared model's first rows.
  make_tree(home + "/warm", 100);
  make_tree(base + "/warm", 100);
  time_tree_pane("warm", 100);
  time_tree_store(base + "/warm", 100);
  remove_tree(home + "/warm");
  remove_tree(base + "/warm");
  settle();

  std::printf("%-8s %7s %14s %14s %8s %12s %12s\n", "rows", "round", "tree pane ms", "tree store ms", "ratio",
              "pane us/row", "store us/row");
  for (int n : sizes) {
    std::vector<double> ours;
    std::vector<double> theirs;
    for (int round = 0; round < rounds; ++round) {
      // Fresh folders each round, so that no file object is cached yet;
      // the two sides take turns going first.
      std::string name = "ours-" + std::to_string(n) + "-" + std::to_string(round);
      std::string plain = base + "/plain-" + std::to_string(n) + "-" + std::to_string(round);
      make_tree(home + "/" + name, n);
      make_tree(plain, n);
      settle();
      double a = 0;
      double b = 0;
      if (round % 2 == 0) {
        a = time_tree_pane(name, n);
        b = time_tree_store(plain, n);
      } else {
        b = time_tree_store(plain, n);
        a = time_tree_pane(name, n);
      }
      ours.push_back(a);
      theirs.push_back(b);
      std::printf("%-8d %7d %14.1f %14.1f %8.2f %12.2f %12.2f\n", n, round + 1, a, b, a / b, 1000.0 * a / n,
                  1000.0 * b / n);
      std::fflush(stdout);
      remove_tree(home + "/" + name);
      remove_tree(plain);
      settle();
    }
    for (const auto& [label, a, b] : {std::tuple<const char*, double, double>{"median", median(ours), median(theirs)},
                                      std::tuple<const char*, double, double>{"best", best(ours), best(theirs)}})
      std::printf("%-8d %7s %14.1f %14.1f %8.2f %12.2f %12.2f\n", n, label, a, b, a / b, 1000.0 * a / n,
                  1000.0 * b / n);
  }
  model.reset();
  dravik_vfs_shutdown();
  remove_tree(base);
  return 0;
}

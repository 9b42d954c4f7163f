// The folder list model against a GtkListStore holding the same rows (the
// file, its name, size and type), in one run, for folders of 10 000 and
// 100 000 files made here in /tmp: filling either from a DravikFolder while
// sorted by name, sorting by size, by type and by name again, taking 1 000
// files out and putting them back (as a folder's news does), and emptying.
// A handler listens to the row signals on both, as a view would, so every
// row signal is emitted.
//
// The orders: by name both use the natural name order of the file objects
// (the store through a sort function over its file column); by size both
// compare the numbers; by type the model compares the comments ignoring
// ASCII case, the store with its default string order (g_utf8_collate).
// Usage: bench-list-model [COUNT...] [--keep]
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-folder.h"
#include "app/views/dravik-list-model.h"
#include "vfs/dravik-vfs-init.h"

namespace {

double now() { return double(g_get_monotonic_time()) / 1e6; }

const char* const kSuffixes[] = {".txt", ".png", ".jpg", ".pdf", ".mp3", ".csv", ".odt", ".c", ".html", ""};

std::string make_name(int i) {
  char name[128];
  const char* suffix = kSuffixes[(i * 7) % G_N_ELEMENTS(kSuffixes)];
  switch (i % 5) {
    case 0: snprintf(name, sizeof name, "file%d%s", i, suffix); break;
    case 1: snprintf(name, sizeof name, "IMG_%05d%s", i, suffix); break;
    case 2: snprintf(name, sizeof name, "Track %d - Song%s", i, suffix); break;
    case 3: snprintf(name, sizeof name, "Résumé %d%s", i, suffix); break;
    default: snprintf(name, sizeof name, "notes_%06d%s", i, suffix); break;
  }
  return name;
}

void populate(const std::string& dir, int count) {
  guint32 size = 12345;
  for (int i = 0; i < count; ++i) {
    std::string file = dir + "/" + make_name(i);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      perror(file.c_str());
      exit(1);
    }
    // Sparse files of scattered sizes.
    size = size * 1103515245u + 12345u;
    if (ftruncate(fd, off_t(size % 5000000)) != 0) perror("ftruncate");
    close(fd);
  }
}

struct Counter {
  guint signals = 0;
};

void count_signal(Counter* counter) { ++counter->signals; }

void listen(gpointer model, Counter* counter) {
  for (const char* signal : {"row-inserted", "row-deleted", "row-changed", "rows-reordered"})
    g_signal_connect_swapped(model, signal, G_CALLBACK(count_signal), counter);
}

struct Times {
  double fill = 0, by_size = 0, by_type = 0, by_name = 0, churn = 0, clear = 0;
  guint signals = 0;
};

void keep_best(Times* best, const Times& t) {
  best->fill = std::min(best->fill, t.fill);
  best->by_size = std::min(best->by_size, t.by_size);
  best->by_type = std::min(best->by_type, t.by_type);
  best->by_name = std::min(best->by_name, t.by_name);
  best->churn = std::min(best->churn, t.churn);
  best->clear = std::min(best->clear, t.clear);
  best->signals = t.signals;
}

// Every 100th file of the folder: the ones taken out and put back.
GList* churn_files(DravikFolder* folder) {
  GList* files = nullptr;
  int i = 0;
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next, ++i)
    if (i % 100 == 0) files = g_list_prepend(files, lp->data);
  return files;
}

Times run_model(DravikFolder* folder) {
  Times t;
  Counter counter;
  double t0 = now();
  DravikListModel* model = dravik_list_model_new();
  listen(model, &counter);
  GtkTreeSortable* sortable = GTK_TREE_SORTABLE(model);
  gtk_tree_sortable_set_sort_column_id(sortable, DRAVIK_COLUMN_NAME, GTK_SORT_ASCENDING);
  dravik_list_model_set_folder(model, folder);
  t.fill = now() - t0;

  t0 = now();
  gtk_tree_sortable_set_sort_column_id(sortable, DRAVIK_COLUMN_SIZE, GTK_SORT_ASCENDING);
  t.by_size = now() - t0;
  t0 = now();
  gtk_tree_sortable_set_sort_column_id(sortable, DRAVIK_COLUMN_TYPE, GTK_SORT_ASCENDING);
  t.by_type = now() - t0;
  t0 = now();
  gtk_tree_sortable_set_sort_column_id(sortable, DRAVIK_COLUMN_NAME, GTK_SORT_ASCENDING);
  t.by_name = now() - t0;

  GList* churn = churn_files(folder);
  t0 = now();
  g_signal_emit_by_name(folder, "files-removed", churn);
  g_signal_emit_by_name(folder, "files-added", churn);
  t.churn = now() - t0;
  g_list_free(churn);

  t0 = now();
  dravik_list_model_set_folder(model, nullptr);
  t.clear = now() - t0;
  g_object_unref(model);
  t.signals = counter.signals;
  return t;
}

enum { STORE_FILE, STORE_NAME, STORE_SIZE, STORE_TYPE, STORE_N_COLUMNS };

gint store_compare_names(GtkTreeModel* model, GtkTreeIter* a, GtkTreeIter* b, gpointer) {
  DravikFile* file_a = nullptr;
  DravikFile* file_b = nullptr;
  gtk_tree_model_get(model, a, STORE_FILE, &file_a, -1);
  gtk_tree_model_get(model, b, STORE_FILE, &file_b, -1);
  gint result = dravik_file_compare_by_name(file_a, file_b, TRUE);
  g_object_unref(file_a);
  g_object_unref(file_b);
  return result;
}

void store_append(GtkListStore* store, DravikFile* file, std::unordered_map<DravikFile*, GtkTreeIter>* rows) {
  GtkTreeIter iter;
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file);
  const gchar* comment = mime_info != nullptr ? dravik_vfs_mime_info_get_comment(mime_info) : "";
  gtk_list_store_insert_with_values(store, &iter, -1, STORE_FILE, file, STORE_NAME, file->info->display_name,
                                    STORE_SIZE, file->info->size, STORE_TYPE, comment, -1);
  (*rows)[file] = iter;
}

Times run_store(DravikFolder* folder) {
  Times t;
  Counter counter;
  std::unordered_map<DravikFile*, GtkTreeIter> rows;
  double t0 = now();
  GtkListStore* store =
      gtk_list_store_new(STORE_N_COLUMNS, DRAVIK_TYPE_FILE, G_TYPE_STRING, G_TYPE_UINT64, G_TYPE_STRING);
  listen(store, &counter);
  GtkTreeSortable* sortable = GTK_TREE_SORTABLE(store);
  gtk_tree_sortable_set_sort_func(sortable, STORE_NAME, store_compare_names, nullptr, nullptr);
  gtk_tree_sortable_set_sort_column_id(sortable, STORE_NAME, GTK_SORT_ASCENDING);
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next)
    store_append(store, DRAVIK_FILE(lp->data), &rows);
  t.fill = now() - t0;

  t0 = now();
  gtk_tree_sortable_set_sort_column_id(sortable, STORE_SIZE, GTK_SORT_ASCENDING);
  t.by_size = now() - t0;
  t0 = now();
  gtk_tree_sortable_set_sort_column_id(sortable, STORE_TYPE, GTK_SORT_ASCENDING);
  t.by_type = now() - t0;
  t0 = now();
  gtk_tree_sortable_set_sort_column_id(sortable, STORE_NAME, GTK_SORT_ASCENDING);
  t.by_name = now() - t0;

  GList* churn = churn_files(folder);
  t0 = now();
  for (GList* lp = churn; lp != nullptr; lp = lp->next) {
    auto found = rows.find(DRAVIK_FILE(lp->data));
    gtk_list_store_remove(store, &found->second);
    rows.erase(found);
  }
  for (GList* lp = churn; lp != nullptr; lp = lp->next) store_append(store, DRAVIK_FILE(lp->data), &rows);
  t.churn = now() - t0;
  g_list_free(churn);

  t0 = now();
  gtk_list_store_clear(store);
  t.clear = now() - t0;
  g_object_unref(store);
  t.signals = counter.signals;
  return t;
}

void print_row(const char* what, double ours, double store) {
  printf("  %-38s %10.1f ms %10.1f ms %8.2fx\n", what, ours * 1e3, store * 1e3, store / ours);
}

void run_size(int count, bool keep) {
  gchar* dir = g_strdup("/tmp/kalmora-bench-list-model-XXXXXX");
  if (g_mkdtemp(dir) == nullptr) {
    perror("mkdtemp");
    exit(1);
  }
  printf("\n%d files in %s\n", count, dir);
  populate(dir, count);

  DravikFile* dir_file = dravik_file_get_for_uri(dir, nullptr);
  double t0 = now();
  DravikFolder* folder = dravik_folder_get_for_file(dir_file);
  double listing = now() - t0;
  // Both sides get files with their full information, which the listing
  // leaves for later (the model reads it when an order needs it).
  t0 = now();
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next)
    dravik_file_refresh_if_stale(DRAVIK_FILE(lp->data));
  double full_info = now() - t0;
  printf("  folder listing %.1f ms, full information of every file %.1f ms\n", listing * 1e3, full_info * 1e3);

  // One untimed pass each, then the best of three.
  run_model(folder);
  run_store(folder);
  Times ours, store;
  ours.fill = ours.by_size = ours.by_type = ours.by_name = ours.churn = ours.clear = 1e9;
  store = ours;
  for (int run = 0; run < 3; ++run) {
    keep_best(&ours, run_model(folder));
    keep_best(&store, run_store(folder));
  }

  printf("  %-38s %13s %13s %9s\n", "", "DravikListModel", "GtkListStore", "ratio");
  print_row("fill from the folder, sorted by name", ours.fill, store.fill);
  print_row("sort by size", ours.by_size, store.by_size);
  print_row("sort by type", ours.by_type, store.by_type);
  print_row("sort by name", ours.by_name, store.by_name);
  print_row("1 000 files out and back in", ours.churn, store.churn);
  print_row("empty", ours.clear, store.clear);
  double ours_total = ours.fill + ours.by_size + ours.by_type + ours.by_name + ours.churn + ours.clear;
  double store_total = store.fill + store.by_size + store.by_type + store.by_name + store.churn + store.clear;
  print_row("all of the above", ours_total, store_total);
  printf("  row signals: model %u, store %u\n", ours.signals, store.signals);

  g_object_unref(folder);
  g_object_unref(dir_file);
  if (!keep) {
    std::string command = std::string("rm -rf '") + dir + "'";
    if (system(command.c_str()) != 0) fprintf(stderr, "could not remove %s\n", dir);
  }
  g_free(dir);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> counts;
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--keep") == 0)
      keep = true;
    else
      counts.push_back(atoi(argv[i]));
  }
  if (counts.empty()) counts = {10000, 100000};
  if (setlocale(LC_ALL, "") == nullptr || strstr(setlocale(LC_ALL, nullptr), "UTF-8") == nullptr) {
    if (setlocale(LC_ALL, "C.UTF-8") != nullptr) g_setenv("LC_ALL", "C.UTF-8", TRUE);
  }
  printf("locale %s\n", setlocale(LC_ALL, nullptr));

  dravik_vfs_init();
  for (int count : counts) run_size(count, keep);
  dravik_vfs_shutdown();
  return 0;
}

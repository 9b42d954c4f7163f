// bench-bulk-rename: 1 000 and 10 000 files through the bulk renamer's model
// and rename progress with the Numbering renamer, beside a shell loop of
// "mv -n" making the same names, in one run.
//
// Ours: the files listed in a model shown in a tree view of the dialog's
// size; the time until "can-rename" holds (every new name computed and
// checked), the longest stall of the main loop meanwhile (the longest gap
// between two runs of a 1 ms timer), then the rename run and its longest
// stall. Theirs: "sh" running one "mv -n -- OLD NEW" per file.
//
// Runs under an X server (xvfb-run). Works in a folder of its own in the
// temporary directory, which also serves as the home, removed afterwards.
//
//   bench-bulk-rename [--sizes A,B,...]
#include <glib/gstdio.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-renamer-model.h"
#include "app/dialogs/dravik-renamer-progress.h"
#include "config/kal-holders.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tools/support/kal-renamers.h"
#include "vfs/dravik-vfs-init.h"

namespace {

// Compares two ways of renaming the same files: for each size, main fills two folders with
// identical empty files, gives one to run_ours and the other to run_theirs, and prints one row of
// times in milliseconds. run_ours turns the main loop until the model has settled, then hands the
// model's pairs to the progress widget, with a StallMeter running through each phase. The home and
// XDG variables are set before GTK and the VFS start, so that neither picks up the user's own
// folders. One renamer serves all sizes, so run_ours detaches it from its model before returning.
double now_ms() { return double(g_get_monotonic_time()) / 1000.0; }

// Creates empty files, since a rename never touches the contents. The zero-padded number makes
// sorting by name agree with the counting order up to 100 000 files.
void make_files(const std::string& dir, int n) {
  g_mkdir_with_parents(dir.c_str(), 0755);
  for (int i = 0; i < n; ++i) {
    gchar name[64];
    g_snprintf(name, sizeof name, "%s/file-%05d.txt", dir.c_str(), i);
    FILE* f = std::fopen(name, "w");
    if (f != nullptr) std::fclose(f);
  }
}

// Passes the path as an argument of its own, so it needs no shell quoting, and waits for rm to
// exit before the next size begins.
void remove_tree(const std::string& dir) {
  const gchar* argv[] = {"rm", "-rf", dir.c_str(), nullptr};
  g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr);
}

// The longest gap between two runs of a 1 ms timer at default priority.
struct StallMeter {
  double last = 0;
  double longest = 0;
  guint id = 0;
  // The timer keeps a pointer to this object, so the meter must stay in place and alive until
  // stop. Starting again resets both values, which lets run_ours use one meter for its two phases.
  void start() {
    last = now_ms();
    longest = 0;
    id = g_timeout_add(1, tick, this);
  }
  double stop() {
    g_source_remove(id);
    return longest;
  }
  // Ticks at 0, 1 and 41 ms leave longest at 40: the timer cannot run while other code holds the
  // main loop, so the gap shows how long it was held.
  static gboolean tick(gpointer data) {
    auto* meter = static_cast<StallMeter*>(data);
    double t = now_ms();
    meter->longest = std::max(meter->longest, t - meter->last);
    meter->last = t;
    // TRUE keeps the source installed, so the id that stop removes is still valid.
    return TRUE;
  }
};

struct Ours {
  double to_can_rename = 0;
  double settle_stall = 0;
  double run = 0;
  double run_stall = 0;
  int renamed = 0;
};

Ours run_ours(const std::string& dir, int n, DravikxRenamer* renamer) {
  Ours ours;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 510, 490);
  GtkWidget* box = gtk_vbox_new(FALSE, 6);
  gtk_container_add(GTK_CONTAINER(window), box);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_box_pack_start(GTK_BOX(box), scrolled, TRUE, TRUE, 0);
  auto model = kal::adopt(dravik_renamer_model_new());
  GtkWidget* tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(model.get()));
  for (gint column_id : {int(DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME), int(DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME)}) {
    GtkTreeViewColumn* column = gtk_tree_view_column_new();
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(column, 250);
    GtkCellRenderer* renderer = gtk_cell_renderer_text_new();
    gtk_tree_view_column_pack_start(column, renderer, TRUE);
    gtk_tree_view_column_add_attribute(column, renderer, "text", column_id);
    if (column_id == DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME)
      gtk_tree_view_column_add_attribute(column, renderer, "foreground-set", DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT);
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree_view), column);
  }
  // GTK allows fixed height mode only when every column has fixed sizing, which the loop above
  // sets. The view then need not measure each row.
  gtk_tree_view_set_fixed_height_mode(GTK_TREE_VIEW(tree_view), TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), tree_view);
  GtkWidget* progress = dravik_renamer_progress_new();
  gtk_box_pack_start(GTK_BOX(box), progress, FALSE, FALSE, 0);
  // The window is shown and its pending events are handled before any clock starts, so that first
  // layout and drawing stay out of the figures.
  gtk_widget_show_all(window);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);

  std::vector<kal::Ref<DravikFile>> files;
  // The file objects are looked up ahead of the timed part, so the figures cover the model's work
  // and not the lookups.
  for (int i = 0; i < n; ++i) {
    gchar name[64];
    g_snprintf(name, sizeof name, "%s/file-%05d.txt", dir.c_str(), i);
    auto file = kal::adopt(dravik_file_get_for_uri(name, nullptr));
    if (file) files.push_back(file);
  }

  StallMeter meter;
  meter.start();
  double start = now_ms();
  for (auto& file : files) dravik_renamer_model_append(model.get(), file.get());
  dravik_renamer_model_set_renamer(model.get(), renamer);
  // Both conditions are needed: the names must be acceptable and no update may still be running.
  // The blocking iteration cannot sleep for long, because the meter's 1 ms timer keeps waking it.
  while (!dravik_renamer_model_get_can_rename(model.get()) || _dravik_renamer_model_is_updating(model.get()))
    gtk_main_iteration_do(TRUE);
  ours.to_can_rename = now_ms() - start;
  ours.settle_stall = meter.stop();

  // The list is this function's to free. It stays alive past the run because the check below reads
  // the wanted names from it.
  GList* pairs = _dravik_renamer_model_get_pairs(model.get());
  dravik_renamer_model_set_frozen(model.get(), TRUE);
  meter.start();
  start = now_ms();
  dravik_renamer_progress_run(DRAVIK_RENAMER_PROGRESS(progress), pairs);
  ours.run = now_ms() - start;
  ours.run_stall = meter.stop();
  for (GList* lp = pairs; lp != nullptr; lp = lp->next) {
    auto* pair = static_cast<DravikRenamerPair*>(lp->data);
    // Counts a file only if its own info now carries the wanted name, so a skipped or failed
    // rename shows up as a lower total.
    if (std::strcmp(pair->file->info->display_name, pair->name) == 0) ++ours.renamed;
  }
  dravik_renamer_pair_list_free(pairs);
  dravik_renamer_model_set_renamer(model.get(), nullptr);
  gtk_widget_destroy(window);
  return ours;
}

// Wraps the text in single quotes and writes each inner quote as '\'' (close, escaped quote,
// reopen), so it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The same new names made by "mv -n", one process per file.
double run_theirs(const std::string& dir, const std::vector<std::pair<std::string, std::string>>& names) {
  // The script lies beside the folder, not in it, so the renamed folder holds nothing but the test
  // files.
  std::string script = dir + ".sh";
  {
    // The inner block closes the stream, which flushes the whole script to disk before sh reads
    // it.
    std::ofstream out(script);
    // Without the exit, a failed cd would let the mv lines run in whatever folder the benchmark
    // was started from.
    out << "cd " << shell_quote(dir) << " || exit 1\n";
    for (const auto& [from, to] : names) out << "mv -n -- " << shell_quote(from) << " " << shell_quote(to) << "\n";
  }
  const gchar* argv[] = {"sh", script.c_str(), nullptr};
  double start = now_ms();
  g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr);
  double took = now_ms() - start;
  g_unlink(script.c_str());
  return took;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes = {1000, 10000};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sizes") == 0 && i + 1 < argc) {
      // A given list replaces the defaults: "--sizes 500,2000" yields two rows, for 500 and 2000
      // files.
      sizes.clear();
      kal::GStrv parts(g_strsplit(argv[++i], ",", -1));
      for (gchar** p = parts.get(); *p != nullptr; ++p) sizes.push_back(std::atoi(*p));
    }
  }
  kal::GChars root(g_dir_make_tmp("bench-bulk-rename-XXXXXX", nullptr));
  if (!root) return 1;
  g_setenv("HOME", root.get(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (std::string(root.get()) + "/.config").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (std::string(root.get()) + "/.cache").c_str(), TRUE);
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "bench-bulk-rename: cannot open the display\n");
    return 1;
  }
  dravik_vfs_init();
  dravik_register_value_transforms();
  dravik_builtin_extensions_register();
  {
    // The renamer lives in an inner block, so its reference is dropped before dravik_vfs_shutdown
    // runs.
    auto renamer = kal::renamer_of_type("DravikSbrNumberRenamer");
    if (!renamer) return 1;
    std::printf("%8s  %14s  %12s  %10s  %12s  %12s  %8s\n", "files", "to can-rename", "longest stall", "run",
                "run stall", "mv -n loop", "run/mv");
    for (int n : sizes) {
      std::string ours_dir = std::string(root.get()) + "/ours-" + std::to_string(n);
      std::string theirs_dir = std::string(root.get()) + "/theirs-" + std::to_string(n);
      make_files(ours_dir, n);
      make_files(theirs_dir, n);
      Ours ours = run_ours(ours_dir, n, renamer.get());
      std::vector<std::pair<std::string, std::string>> names;
      for (int i = 0; i < n; ++i) {
        gchar from[64], to[64];
        g_snprintf(from, sizeof from, "file-%05d.txt", i);
        // Numbers start at 1 while the files start at 0: i = 0 gives "1. file-00000.txt". This
        // pattern has to match what the renamer produces, or the two sides do different work.
        g_snprintf(to, sizeof to, "%d. file-%05d.txt", i + 1, i);
        names.emplace_back(from, to);
      }
      double theirs = run_theirs(theirs_dir, names);
      // The last column divides only the rename run by the mv loop, so a value below 1 means ours
      // was faster; the time to can-rename is not in it.
      std::printf("%8d  %11.1f ms  %10.1f ms  %7.1f ms  %9.1f ms  %9.1f ms  %8.2f\n", n, ours.to_can_rename,
                  ours.settle_stall, ours.run, ours.run_stall, theirs, ours.run / theirs);
      if (ours.renamed != n) std::printf("  (ours renamed %d of %d)\n", ours.renamed, n);
      std::fflush(stdout);
      remove_tree(ours_dir);
      remove_tree(theirs_dir);
    }
    gtk_widget_destroy(GTK_WIDGET(renamer.get()));
  }
  dravik_vfs_shutdown();
  remove_tree(root.get());
  return 0;
}

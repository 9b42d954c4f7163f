// The "Open With" list: time until a chooser model for text/plain is loaded
// over 2 000 synthetic desktop entries (in a user data folder made here,
// with the cache update-desktop-database writes) plus the machine's own,
// and the longest stall of the main loop meanwhile, side by side with GIO
// reading the same folders (g_app_info_get_all, then
// g_app_info_get_recommended_for_type). Each measurement runs in a fresh
// process, so no cache of an earlier run helps. Needs a display (xvfb-run).
// Usage: bench-chooser-model [COUNT] [ROUNDS]
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/dialogs/dravik-chooser-model.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace {

// Runs itself as its own child: the parent writes the synthetic desktop entries, points
// XDG_DATA_HOME at them, and in every round starts this program once with --ours and once with
// --gio. Each child does its measurement and prints one line with the time, the longest stall and
// a count, which run_child reads back into a Sample. The output of run_ours and run_gio and the
// pattern in run_child must therefore change together. The parent collects the samples per mode
// and prints medians and ratios.
constexpr const char* kType = "text/plain";

gint64 now_us() { return g_get_monotonic_time(); }

// The longest gap between two ticks of a 1 ms timeout.
struct StallMeter {
  gint64 last = now_us();
  gint64 longest = 0;
  static gboolean tick(gpointer data) {
    auto* m = static_cast<StallMeter*>(data);
    gint64 t = now_us();
    m->longest = std::max(m->longest, t - m->last);
    m->last = t;
    return TRUE;
  }
};

int run_ours() {
  gtk_init(nullptr, nullptr);
  dravik_vfs_init();
  StallMeter meter;
  guint timer = g_timeout_add(1, StallMeter::tick, &meter);
  gint64 start = now_us();
  // Restarts the gap at the same instant as the clock, so the set-up before it is not counted as a
  // stall.
  meter.last = start;
  auto* database = dravik_vfs_mime_database_get_default();
  DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(database, kType);
  DravikChooserModel* model = dravik_chooser_model_new(info);
  while (dravik_chooser_model_get_loading(model)) g_main_context_iteration(nullptr, TRUE);
  gint64 loaded = now_us();
  // Called by hand to close the gap still open when loading ends, which the timer may not have
  // seen yet.
  StallMeter::tick(&meter);
  int rows = 0;
  GtkTreeIter group;
  // Top-level rows are groups, so only their children are added up and the groups themselves are
  // not counted.
  for (gboolean g = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model), &group); g;
       g = gtk_tree_model_iter_next(GTK_TREE_MODEL(model), &group))
    rows += gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model), &group);
  printf("%.3f %.3f %d\n", double(loaded - start) / 1e3, double(meter.longest) / 1e3, rows);
  g_source_remove(timer);
  g_object_unref(model);
  dravik_vfs_mime_info_unref(info);
  g_object_unref(database);
  dravik_vfs_shutdown();
  return 0;
}

// The main loop never runs here, so the timer never fires and the one tick made by hand records
// the whole span: two calls taking 80 ms together give a time and a stall of about 80 ms each.
int run_gio() {
  gtk_init(nullptr, nullptr);
  StallMeter meter;
  guint timer = g_timeout_add(1, StallMeter::tick, &meter);
  gint64 start = now_us();
  meter.last = start;
  // Both calls block: the main loop stands still for all of it.
  GList* all = g_app_info_get_all();
  GList* recommended = g_app_info_get_recommended_for_type(kType);
  gint64 loaded = now_us();
  StallMeter::tick(&meter);
  // The count is the sum of both list lengths, so an application found in both counts twice.
  printf("%.3f %.3f %u\n", double(loaded - start) / 1e3, double(meter.longest) / 1e3,
         g_list_length(all) + g_list_length(recommended));
  g_list_free_full(all, g_object_unref);
  g_list_free_full(recommended, g_object_unref);
  g_source_remove(timer);
  return 0;
}

struct Sample {
  double ms = 0, stall = 0;
  int rows = 0;
};

// Returns false if the child cannot be started, ends with a non-zero status or prints something
// other than three numbers. envp only borrows the strings of env, which must stay unchanged until
// the child has exited.
bool run_child(const char* self, const char* mode, const std::vector<std::string>& env, Sample* sample) {
  std::vector<gchar*> envp;
  for (const auto& e : env) envp.push_back(const_cast<gchar*>(e.c_str()));
  envp.push_back(nullptr);
  gchar* argv[] = {const_cast<gchar*>(self), const_cast<gchar*>(mode), nullptr};
  gchar* out = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, argv, envp.data(), G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out, nullptr, &status,
                    nullptr) ||
      status != 0) {
    g_free(out);
    return false;
  }
  bool ok = sscanf(out, "%lf %lf %d", &sample->ms, &sample->stall, &sample->rows) == 3;
  g_free(out);
  return ok;
}

// Takes a copy, so sorting leaves the caller's samples in their order. With an even number of
// samples it returns the upper middle one: 1, 2, 3, 4 gives 3.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes are tested before the numbers are parsed, since atoi would turn "--ours" into
  // 0 and end in the usage message.
  if (argc == 2 && g_strcmp0(argv[1], "--ours") == 0) return run_ours();
  if (argc == 2 && g_strcmp0(argv[1], "--gio") == 0) return run_gio();
  int count = argc > 1 ? atoi(argv[1]) : 2000;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  if (count <= 0 || rounds <= 0) {
    fprintf(stderr, "usage: bench-chooser-model [COUNT] [ROUNDS]\n");
    return 2;
  }

  gchar* root = g_dir_make_tmp("bench-chooser-XXXXXX", nullptr);
  std::string apps = std::string(root) + "/data/applications";
  g_mkdir_with_parents(apps.c_str(), 0755);
  // Two of the five types include text/plain, so 2000 entries give 800 that match kType.
  const char* types[] = {"text/plain;", "image/png;", "application/pdf;text/plain;", "audio/mpeg;", "video/mp4;"};
  for (int i = 0; i < count; ++i) {
    gchar* text = g_strdup_printf(
        "[Desktop Entry]\nType=Application\nName=Synthetic %d\nName[de]=Künstlich %d\nComment=Entry %d\n"
        "Exec=true %%f\nIcon=synthetic-%d\nMimeType=%s\nCategories=Utility;\n",
        i, i, i, i, types[i % G_N_ELEMENTS(types)]);
    // Every tenth entry goes into a subfolder, so both sides also have to search below the top
    // folder: i = 20 becomes sub/synthetic-00020.desktop.
    gchar* file = g_strdup_printf("%s/%s/synthetic-%05d.desktop", apps.c_str(), i % 10 == 0 ? "sub" : ".", i);
    gchar* dir = g_path_get_dirname(file);
    g_mkdir_with_parents(dir, 0755);
    g_file_set_contents(file, text, -1, nullptr);
    g_free(dir);
    g_free(file);
    g_free(text);
  }
  std::string update = "update-desktop-database '" + apps + "'";
  if (system(update.c_str()) != 0) fprintf(stderr, "update-desktop-database failed\n");

  std::vector<std::string> env;
  gchar** environment = g_get_environ();
  // The inherited values are left out, so that the two variables appended below occur once each in
  // the child's environment.
  for (gchar** p = environment; *p != nullptr; ++p)
    if (!g_str_has_prefix(*p, "XDG_DATA_HOME=") && !g_str_has_prefix(*p, "XDG_DATA_DIRS=")) env.push_back(*p);
  g_strfreev(environment);
  env.push_back("XDG_DATA_HOME=" + std::string(root) + "/data");
  env.push_back("XDG_DATA_DIRS=/usr/local/share:/usr/share");

  printf("%d synthetic entries plus the machine's, %d rounds, each in a fresh process\n", count, rounds);
  std::vector<double> ours_ms, ours_stall, gio_ms, gio_stall;
  int ours_rows = 0, gio_rows = 0;
  // The two modes alternate within a round, so a slow spell of the machine tends to affect both. A
  // failed child only loses its own sample; the run gives up only if one mode has none at all.
  for (int r = 0; r < rounds; ++r) {
    Sample s;
    if (run_child(argv[0], "--ours", env, &s)) {
      ours_ms.push_back(s.ms);
      ours_stall.push_back(s.stall);
      ours_rows = s.rows;
    }
    if (run_child(argv[0], "--gio", env, &s)) {
      gio_ms.push_back(s.ms);
      gio_stall.push_back(s.stall);
      gio_rows = s.rows;
    }
  }
  if (ours_ms.empty() || gio_ms.empty()) {
    fprintf(stderr, "a child failed (is there a display?)\n");
    return 1;
  }
  printf("%-44s %9.1f ms   longest stall %7.1f ms   %d rows\n", "chooser model (loaded, median)", median(ours_ms),
         median(ours_stall), ours_rows);
  printf("%-44s %9.1f ms   longest stall %7.1f ms   %d infos\n", "GIO get_all + get_recommended (median)",
         median(gio_ms), median(gio_stall), gio_rows);
  printf("ratio GIO / ours (time to loaded):  %.2fx\n", median(gio_ms) / median(ours_ms));
  // The lower bound of 0.001 ms keeps the ratio finite when the median stall is zero.
  printf("ratio GIO / ours (longest stall):   %.2fx\n", median(gio_stall) / std::max(median(ours_stall), 0.001));

  std::string remove = "rm -rf '" + std::string(root) + "'";
  if (system(remove.c_str()) != 0) fprintf(stderr, "could not remove %s\n", root);
  g_free(root);
  return 0;
}

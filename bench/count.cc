// Counting a tree of 100 000 files, side by side with du -s.
#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

int main(int argc, char** argv) {
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  dravik_vfs_init();
  std::string dir = temp_dir(base, "count");
  const int files = 100000;
  make_tree(dir + "/tree", files, 500, 16);
  run_tool("du -s '" + dir + "/tree' > /dev/null");

  double ours = 1e9, du = 1e9;
  guint counted = 0;
  for (int round = 0; round < 3; ++round) {
    DravikVfsPath* p = path(dir + "/tree");
    double started = now();
    DravikVfsJob* job = dravik_vfs_deep_count(p, DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE, nullptr);
    g_signal_connect(job, "status-ready",
                     G_CALLBACK(+[](DravikVfsJob*, guint64, guint f, guint, guint, guint* out) { *out = f; }),
                     &counted);
    dravik_vfs_path_unref(p);
    ours = std::min(ours, run_job(job, started).seconds);
    du = std::min(du, run_tool("du -s '" + dir + "/tree' > /dev/null"));
  }
  std::printf("count benchmark in %s (best of 3, %u files counted)\n", dir.c_str(), counted);
  report("100000 files", ours, du, "du -s", files, "files");
  remove_tree(dir);
  dravik_vfs_shutdown();
  return counted == (guint)files ? 0 : 1;
}

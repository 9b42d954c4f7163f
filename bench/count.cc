// Counting a tree of 100 000 files, side by side with du -s; medians of
// interleaved rounds.
#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

// Builds one tree, then in each round times a deep-count job and a du -s run over it. The
// status-ready handler overwrites counted at each report, so it ends up holding the last total
// reported. That total decides the exit status, which is 0 only if it equals 100000.
int main(int argc, char** argv) {
  int rounds = rounds_from(&argc, argv);
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  dravik_vfs_init();
  std::string dir = temp_dir(base, "count");
  const int files = 100000;
  make_tree(dir + "/tree", files, 500, 16);
  // An untimed first pass brings the tree's metadata into the kernel's cache, so the first round
  // does not pay for reading it.
  run_tool("du -s '" + dir + "/tree' > /dev/null");

  Series count;
  guint counted = 0;
  for (int round = 0; round < rounds; ++round) {
    DravikVfsPath* p = path(dir + "/tree");
    sync();  // nobody pays for the writes of the set-up
    double cpu = self_cpu();
    double started = now();
    DravikVfsJob* job = dravik_vfs_deep_count(p, DRAVIK_VFS_DEEP_COUNT_FLAGS_NONE, nullptr);
    g_signal_connect(job, "status-ready",
                     G_CALLBACK(+[](DravikVfsJob*, guint64, guint f, guint, guint, guint* out) { *out = f; }),
                     &counted);
    dravik_vfs_path_unref(p);
    count.ours.push_back(run_job(job, started, cpu));
    count.theirs.push_back(run_tool("du -s '" + dir + "/tree' > /dev/null"));
  }
  std::printf("count benchmark in %s (%u files counted)\n", dir.c_str(), counted);
  print_header(rounds);
  report("100000 files", count, "du -s");
  remove_tree(dir);
  dravik_vfs_shutdown();
  return counted == (guint)files ? 0 : 1;
}

// Copying one 1 GiB file and a tree of 20 000 small files, side by side
// with cp. Prints medians of interleaved rounds, the ratio (kalmora / cp,
// lower is faster) and the longest gap between two progress reports.
#include <fcntl.h>

#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

namespace {

JobRun copy_with_job(const std::string& source, const std::string& target) {
  DravikVfsPath* s = path(source);
  DravikVfsPath* t = path(target);
  sync();  // nobody pays for the writes of the set-up
  double cpu = self_cpu();
  double started = now();
  DravikVfsJob* job = dravik_vfs_copy_file(s, t, nullptr);
  dravik_vfs_path_unref(s);
  dravik_vfs_path_unref(t);
  return run_job(job, started, cpu);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = rounds_from(&argc, argv);
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  dravik_vfs_init();
  std::string dir = temp_dir(base, "copy");

  // One big file of non-repeating data, written once.
  const size_t big_size = size_t(1) << 30;
  {
    std::string big = dir + "/big";
    int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<guint32> block(1 << 20);
    GRand* rand = g_rand_new_with_seed(7);
    for (size_t written = 0; written < big_size; written += block.size() * 4) {
      for (auto& word : block) word = g_rand_int(rand);
      if (write(fd, block.data(), block.size() * 4) < 0) return 1;
    }
    g_rand_free(rand);
    fsync(fd);
    close(fd);
  }
  make_tree(dir + "/tree", 20000, 200, 2048);
  run_tool("cat '" + dir + "/big' > /dev/null");

  Series big, tree;
  double gap = 0;
  for (int round = 0; round < rounds; ++round) {
    JobRun r = copy_with_job(dir + "/big", dir + "/big-ours");
    gap = std::max(gap, r.max_progress_gap);
    big.ours.push_back(r);
    big.theirs.push_back(run_tool("cp '" + dir + "/big' '" + dir + "/big-cp'"));
    remove_tree(dir + "/big-ours");
    remove_tree(dir + "/big-cp");

    tree.ours.push_back(copy_with_job(dir + "/tree", dir + "/tree-ours"));
    tree.theirs.push_back(run_tool("cp -r '" + dir + "/tree' '" + dir + "/tree-cp'"));
    remove_tree(dir + "/tree-ours");
    remove_tree(dir + "/tree-cp");
  }

  std::printf("copy benchmark in %s\n", dir.c_str());
  print_header(rounds);
  report("1 GiB file", big, "cp");
  report("20000 files of 2 KiB", tree, "cp -r");
  std::printf("longest gap between progress reports during the 1 GiB copies: %.0f ms\n", gap * 1000);

  remove_tree(dir);
  dravik_vfs_shutdown();
  return 0;
}

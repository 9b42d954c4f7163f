// Moving a tree across file systems (to /dev/shm), side by side with mv;
// medians of interleaved rounds.
#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

int main(int argc, char** argv) {
  int rounds = rounds_from(&argc, argv);
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  const char* other = argc > 2 ? argv[2] : "/dev/shm";
  dravik_vfs_init();
  std::string dir = temp_dir(base, "move");
  std::string shm = temp_dir(other, "move");
  struct stat a, b;
  stat(dir.c_str(), &a);
  stat(shm.c_str(), &b);
  // On one file system a move can be a plain rename, with no data copied, so the figures would not
  // show what is meant to be measured. The run still goes on.
  if (a.st_dev == b.st_dev) std::printf("warning: %s and %s are on the same file system\n", base, other);

  const int files = 10000;
  // Holds one result per side and round; taking turns within a round spreads a drift in machine
  // load over both.
  Series across;
  for (int round = 0; round < rounds; ++round) {
    // A move uses up its source, so the tree is built anew for each side.
    make_tree(dir + "/tree", files, 100, 4096);
    DravikVfsPath* s = path(dir + "/tree");
    DravikVfsPath* t = path(shm + "/tree-ours");
    sync();  // nobody pays for the writes of the set-up
    // Both clocks are read before the job is created, so creating it counts towards our time.
    double cpu = self_cpu();
    double started = now();
    DravikVfsJob* job = dravik_vfs_move_file(s, t, nullptr);
    dravik_vfs_path_unref(s);
    dravik_vfs_path_unref(t);
    across.ours.push_back(run_job(job, started, cpu));
    remove_tree(shm + "/tree-ours");
    remove_tree(dir + "/tree");

    make_tree(dir + "/tree", files, 100, 4096);
    across.theirs.push_back(run_tool("mv '" + dir + "/tree' '" + shm + "/tree-mv'"));
    remove_tree(shm + "/tree-mv");
  }
  std::printf("move benchmark %s -> %s\n", dir.c_str(), shm.c_str());
  print_header(rounds);
  report("10000 files of 4 KiB across", across, "mv");
  remove_tree(dir);
  remove_tree(shm);
  dravik_vfs_shutdown();
  return 0;
}

// Moving a tree across file systems (to /dev/shm), side by side with mv.
#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

int main(int argc, char** argv) {
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  const char* other = argc > 2 ? argv[2] : "/dev/shm";
  dravik_vfs_init();
  std::string dir = temp_dir(base, "move");
  std::string shm = temp_dir(other, "move");
  struct stat a, b;
  stat(dir.c_str(), &a);
  stat(shm.c_str(), &b);
  if (a.st_dev == b.st_dev) std::printf("warning: %s and %s are on the same file system\n", base, other);

  const int files = 10000;
  double ours = 1e9, mv = 1e9;
  for (int round = 0; round < 2; ++round) {
    make_tree(dir + "/tree", files, 100, 4096);
    DravikVfsPath* s = path(dir + "/tree");
    DravikVfsPath* t = path(shm + "/tree-ours");
    double started = now();
    DravikVfsJob* job = dravik_vfs_move_file(s, t, nullptr);
    dravik_vfs_path_unref(s);
    dravik_vfs_path_unref(t);
    ours = std::min(ours, run_job(job, started).seconds);
    remove_tree(shm + "/tree-ours");

    make_tree(dir + "/tree", files, 100, 4096);
    mv = std::min(mv, run_tool("mv '" + dir + "/tree' '" + shm + "/tree-mv'"));
    remove_tree(shm + "/tree-mv");
  }
  std::printf("move benchmark %s -> %s (best of 2)\n", dir.c_str(), shm.c_str());
  report("10000 files of 4 KiB across", ours, mv, "mv", files, "files");
  remove_tree(dir);
  remove_tree(shm);
  dravik_vfs_shutdown();
  return 0;
}

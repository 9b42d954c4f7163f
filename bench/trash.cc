// Trashing 10 000 files, side by side with trash-put. Each side gets its
// own home folder, so each trash starts empty.
#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

int main(int argc, char** argv) {
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  std::string dir = temp_dir(base, "trash");
  std::string ours_home = dir + "/home-ours";
  std::string cli_home = dir + "/home-cli";
  g_mkdir_with_parents(ours_home.c_str(), 0700);
  g_mkdir_with_parents(cli_home.c_str(), 0700);
  // The layer reads its home and data folders once: set them up first.
  g_setenv("HOME", ours_home.c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (ours_home + "/.local/share").c_str(), TRUE);
  dravik_vfs_init();

  const int files = 10000;
  std::string ours_files = ours_home + "/files";
  std::string cli_files = cli_home + "/files";
  make_tree(ours_files, files, files, 512);
  make_tree(cli_files, files, files, 512);

  GList* sources = nullptr;
  GList* targets = nullptr;
  DravikVfsPath* trash = dravik_vfs_path_get_for_trash();
  for (int i = 0; i < files; ++i) {
    std::string name = "f";
    name += std::to_string(i);
    sources = g_list_prepend(sources, path(ours_files + "/d0/" + name));
    targets = g_list_prepend(targets, dravik_vfs_path_relative(trash, name.c_str()));
  }
  dravik_vfs_path_unref(trash);
  double started = now();
  DravikVfsJob* job = dravik_vfs_move_files(sources, targets, nullptr);
  JobRun ours = run_job(job, started);
  dravik_vfs_path_list_free(sources);
  dravik_vfs_path_list_free(targets);

  std::string command = "cd '" + cli_files + "/d0' && HOME='" + cli_home + "' XDG_DATA_HOME='" + cli_home +
                        "/.local/share' find . -type f -print0 | HOME='" + cli_home + "' XDG_DATA_HOME='" + cli_home +
                        "/.local/share' xargs -0 trash-put";
  double cli = run_tool(command);

  std::printf("trash benchmark in %s\n", dir.c_str());
  report("10000 files into the trash", ours.seconds, cli, "trash-put", files, "files");
  dravik_vfs_shutdown();
  remove_tree(dir);
  return ours.failed ? 1 : 0;
}

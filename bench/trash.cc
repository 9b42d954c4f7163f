// Trashing 10 000 files side by side with trash-put; deleting a tree of
// 20 000 files and emptying a trash of 20 000 items side by side with
// rm -rf of the same trees. Each side has its own home folder.
#include <string.h>

#include "bench/jobs-bench.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

using namespace kal::bench;

namespace {

// Fills the trash below DATA_HOME with FILES items and their records, as
// trashing them would have.
void make_trash(const std::string& data_home, int files, const std::string& origin) {
  std::string trash = data_home + "/Trash";
  g_mkdir_with_parents((trash + "/files").c_str(), 0700);
  g_mkdir_with_parents((trash + "/info").c_str(), 0700);
  std::string data(512, 'k');
  for (int i = 0; i < files; ++i) {
    std::string id = "f" + std::to_string(i);
    g_file_set_contents((trash + "/files/" + id).c_str(), data.data(), data.size(), nullptr);
    std::string record = "[Trash Info]\nPath=" + origin + "/" + id + "\nDeletionDate=2026-12-31T12:00:00\n";
    g_file_set_contents((trash + "/info/" + id + ".trashinfo").c_str(), record.data(), record.size(), nullptr);
  }
}

std::string env_for(const std::string& home) {
  return "HOME='" + home + "' XDG_DATA_HOME='" + home + "/.local/share' ";
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = rounds_from(&argc, argv);
  const char* base = argc > 1 ? argv[1] : g_get_tmp_dir();
  std::string dir = temp_dir(base, "trash");
  std::string ours_home = dir + "/home-ours";
  g_mkdir_with_parents(ours_home.c_str(), 0700);
  // The layer reads its home and data folders once: set them up first.
  g_setenv("HOME", ours_home.c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (ours_home + "/.local/share").c_str(), TRUE);
  dravik_vfs_init();
  std::string ours_trash = ours_home + "/.local/share/Trash";

  const int trashed = 10000;
  const int deleted = 20000;
  Series into_trash, remove, empty;
  for (int round = 0; round < rounds; ++round) {
    // Into the trash: ours, then trash-put in a fresh home of its own.
    remove_tree(ours_trash);
    std::string ours_files = ours_home + "/files";
    make_tree(ours_files, trashed, trashed, 512);
    GList* sources = nullptr;
    GList* targets = nullptr;
    DravikVfsPath* trash = dravik_vfs_path_get_for_trash();
    for (int i = 0; i < trashed; ++i) {
      std::string name = "f" + std::to_string(i);
      sources = g_list_prepend(sources, path(ours_files + "/d0/" + name));
      targets = g_list_prepend(targets, dravik_vfs_path_relative(trash, name.c_str()));
    }
    dravik_vfs_path_unref(trash);
    sync();  // nobody pays for the writes of the set-up
    double cpu = self_cpu();
    double started = now();
    DravikVfsJob* job = dravik_vfs_move_files(sources, targets, nullptr);
    into_trash.ours.push_back(run_job(job, started, cpu));
    dravik_vfs_path_list_free(sources);
    dravik_vfs_path_list_free(targets);
    remove_tree(ours_files);

    std::string cli_home = dir + "/home-cli-" + std::to_string(round);
    std::string cli_files = cli_home + "/files";
    g_mkdir_with_parents(cli_home.c_str(), 0700);
    make_tree(cli_files, trashed, trashed, 512);
    // The names are listed before the clock starts: the figure is trash-put's.
    std::string list = cli_home + "/names";
    if (system(("cd '" + cli_files + "/d0' && find . -type f -print0 > '" + list + "'").c_str()) != 0)
      fprintf(stderr, "could not list %s\n", cli_files.c_str());
    into_trash.theirs.push_back(
        run_tool("cd '" + cli_files + "/d0' && " + env_for(cli_home) + "xargs -0 -a '" + list + "' trash-put"));
    remove_tree(cli_home);

    // Permanent delete of a tree, then rm -rf of the same tree.
    std::string tree = dir + "/tree";
    make_tree(tree, deleted, 200, 512);
    GList* doomed = g_list_prepend(nullptr, path(tree));
    sync();
    cpu = self_cpu();
    started = now();
    remove.ours.push_back(run_job(dravik_vfs_unlink_files(doomed), started, cpu));
    dravik_vfs_path_list_free(doomed);
    remove_tree(tree);
    make_tree(tree, deleted, 200, 512);
    remove.theirs.push_back(run_tool("rm -rf '" + tree + "'"));

    // Empty Trash, then rm -rf of a trash laid out the same way.
    remove_tree(ours_trash);
    make_trash(ours_home + "/.local/share", deleted, ours_home + "/gone");
    GList* root = g_list_prepend(nullptr, dravik_vfs_path_get_for_trash());
    sync();
    cpu = self_cpu();
    started = now();
    empty.ours.push_back(run_job(dravik_vfs_unlink_files(root), started, cpu));
    dravik_vfs_path_list_free(root);
    std::string other = dir + "/other-trash";
    make_trash(other, deleted, ours_home + "/gone");
    empty.theirs.push_back(run_tool("rm -rf '" + other + "/Trash'"));
    remove_tree(other);
  }

  std::printf("trash benchmark in %s\n", dir.c_str());
  print_header(rounds);
  report("10000 files into the trash", into_trash, "trash-put");
  report("permanent delete, 20000 files", remove, "rm -rf");
  report("Empty Trash, 20000 items", empty, "rm -rf");
  dravik_vfs_shutdown();
  remove_tree(dir);
  return 0;
}

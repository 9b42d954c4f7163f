// Thumbnails of a fresh cache, side by side with gdk-pixbuf-thumbnailer:
// camera-size JPEGs with an embedded Exif preview, the same without, and
// PNGs, each set thumbnailed at the normal size by the thumbnail factory
// and by one gdk-pixbuf-thumbnailer run per file, both at the nice value
// the factory gives its thumbnailer programs.
//
//   bench-thumbnails [--count N]
//
// Images are generated (ImageMagick, exiftool), nothing is downloaded.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/image-bench.h"
#include "commands/dravik-internal-commands.h"
#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"

using namespace kal::bench;

namespace {

bool copy_file(const std::string& from, const std::string& to) {
  gchar* data = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(from.c_str(), &data, &length, nullptr)) return false;
  bool ok = g_file_set_contents(to.c_str(), data, gssize(length), nullptr);
  g_free(data);
  return ok;
}

struct Set {
  const char* name;
  std::vector<std::string> files;
};

// A few different base pictures, each copied to many names: every file is
// a separate source for both tools.
bool make_set(Set& set, const std::string& dir, const std::vector<std::string>& bases,
              const char* extension, int count) {
  g_mkdir_with_parents(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    std::string file = dir + "/img-" + std::to_string(i) + extension;
    if (!copy_file(bases[size_t(i) % bases.size()], file)) return false;
    set.files.push_back(file);
  }
  return true;
}

struct FactoryRun {
  const Set* set;
  DravikVfsThumbFactory* factory;
  int made = 0;
  double seconds = 0;
};

// As the application's thumbnail worker does: a thread of its own at the
// thumbnailers' nice value (what the factory does in the calling thread
// runs at the priority a separate thumbnailer would).
gpointer factory_thread(gpointer data) {
  auto* run = static_cast<FactoryRun*>(data);
  errno = 0;
  (void)setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), 5);
  gint64 start = g_get_monotonic_time();
  for (const std::string& file : run->set->files) {
    auto path = kal::adopt(dravik_vfs_path_new(file.c_str(), nullptr));
    if (!path) continue;
    auto info = kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr));
    if (!info) continue;
    auto pixbuf = kal::adopt(dravik_vfs_thumb_factory_generate_thumbnail(run->factory, info.get()));
    if (pixbuf) ++run->made;
  }
  run->seconds = seconds_since(start);
  return nullptr;
}

double run_factory(const Set& set, DravikVfsThumbFactory* factory, int* made) {
  FactoryRun run{&set, factory};
  g_thread_join(g_thread_new("thumbnails", factory_thread, &run));
  *made = run.made;
  return run.seconds;
}

double run_gdk_pixbuf_thumbnailer(const Set& set, const std::string& out_dir, int* made) {
  *made = 0;
  g_mkdir_with_parents(out_dir.c_str(), 0700);
  gint64 start = g_get_monotonic_time();
  int n = 0;
  for (const std::string& file : set.files) {
    std::string out = out_dir + "/" + std::to_string(n++) + ".png";
    if (run({"gdk-pixbuf-thumbnailer", "-s", "128", file, out}, true)) ++*made;
  }
  return seconds_since(start);
}


}  // namespace

int main(int argc, char** argv) {
  // The factory runs the image thumbnailer as this very executable.
  dravik_internal_commands_register();
  if (int status = 0; internal_command(argc, argv, &status)) return status;
  int count = 200;
  if (argc == 3 && strcmp(argv[1], "--count") == 0) count = std::max(1, atoi(argv[2]));

  // A fresh cache: the home is a new folder.
  const std::string dir = scratch_with_fresh_home("kalmora-bench-thumbs-XXXXXX");
  if (dir.empty()) return 1;

  std::printf("generating %d camera-size JPEGs with previews, %d without, %d PNGs in %s\n", count,
              count, count, dir.c_str());
  std::fflush(stdout);
  const std::string convert = convert_program();
  std::vector<std::string> jpeg_bases, preview_bases, png_bases;
  const char* seeds[] = {"1", "2", "3", "4"};
  for (const char* seed : seeds) {
    std::string jpeg = dir + "/base-" + seed + ".jpg";
    std::string preview = dir + "/preview-" + seed + ".jpg";
    std::string with = dir + "/base-" + seed + "-preview.jpg";
    std::string png = dir + "/base-" + seed + ".png";
    // 12 megapixels, a little texture so the coders have work to do.
    if (!run({convert, "-seed", seed, "-size", "1000x750", "plasma:fractal", "-blur", "0x1",
              "-resize", "4000x3000!", "-attenuate", "0.3", "+noise", "Gaussian", "-quality",
              "90", jpeg}) ||
        !run({convert, jpeg, "-resize", "160x120", preview}) || !copy_file(jpeg, with) ||
        !run({"exiftool", "-q", "-q", "-overwrite_original", "-n", "-Orientation=1",
              "-ThumbnailImage<=" + preview, with}) ||
        !run({convert, jpeg, "-resize", "1920x1080", png})) {
      std::fprintf(stderr, "bench-thumbnails: generating the images failed (ImageMagick, exiftool)\n");
      return 1;
    }
    jpeg_bases.push_back(jpeg);
    preview_bases.push_back(with);
    png_bases.push_back(png);
  }
  Set sets[] = {{"JPEG 4000x3000 with Exif preview", {}},
                {"JPEG 4000x3000 without preview", {}},
                {"PNG 1920x1080", {}}};
  if (!make_set(sets[0], dir + "/with-preview", preview_bases, ".jpg", count) ||
      !make_set(sets[1], dir + "/without-preview", jpeg_bases, ".jpg", count) ||
      !make_set(sets[2], dir + "/png", png_bases, ".png", count))
    return 1;

  dravik_vfs_init();
  auto factory = kal::adopt(dravik_vfs_thumb_factory_new(DRAVIK_VFS_THUMB_SIZE_NORMAL));
  std::printf("\n%-34s %10s %14s %16s %8s\n", "set (normal size, fresh cache)", "files", "Kalmora f/s",
              "gdk-pixbuf f/s", "ratio");
  int n = 0;
  for (const Set& set : sets) {
    int ours_made = 0, theirs_made = 0;
    double ours = run_factory(set, factory.get(), &ours_made);
    double theirs = run_gdk_pixbuf_thumbnailer(set, dir + "/gdk-pixbuf-" + std::to_string(n++), &theirs_made);
    double ours_rate = ours_made / ours, theirs_rate = theirs_made / theirs;
    std::printf("%-34s %10d %14.1f %16.1f %7.2fx\n", set.name, int(set.files.size()), ours_rate,
                theirs_rate, theirs_rate > 0 ? ours_rate / theirs_rate : 0.0);
    if (ours_made != int(set.files.size()) || theirs_made != int(set.files.size()))
      std::printf("  (made: Kalmora %d, gdk-pixbuf-thumbnailer %d)\n", ours_made, theirs_made);
    std::fflush(stdout);
  }
  factory.reset();
  dravik_vfs_shutdown();
  kal::remove_tree(dir);
  return 0;
}

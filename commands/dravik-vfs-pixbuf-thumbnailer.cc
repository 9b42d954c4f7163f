// "kalmora --internal-command kalmora-vfs-pixbuf-thumbnailer-1 WIDTH IN OUT
// [HEIGHT]": turns one image file into a PNG of bounded size, so that the
// thumbnail factory decodes images in a child process of their own.
#include "commands/dravik-internal-commands.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "config/kal-holders.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/thumbs/dravik-vfs-thumb-factory.h"
#include "widgets/ruk-pixbuf.h"

namespace {

constexpr long kMaxSide = 8192;

// The JPEG road of an internal factory (which decodes the photo itself and
// uses no preview embedded in it); TRUE when it gave an image at OUTPUT.
bool thumbnail_jpeg(const gchar* input, const gchar* output, long width, long height) {
  dravik_vfs_init();
  bool produced = false;
  {
    auto factory = kal::adopt(dravik_vfs_thumb_factory_new_at_size(gint(width), gint(height), TRUE));
    auto path = kal::adopt(dravik_vfs_path_new(input, nullptr));
    kal::Ref<DravikVfsInfo> info;
    if (path) info = kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr));
    if (factory && info && info->mime_info != nullptr &&
        strcmp(dravik_vfs_mime_info_get_name(info->mime_info), "image/jpeg") == 0) {
      auto pixbuf = kal::adopt(
          dravik_vfs_thumb_factory_generate_thumbnail_at(factory.get(), info.get(), output));
      produced = bool(pixbuf);
    }
  }
  dravik_vfs_shutdown();
  return produced;
}

}  // namespace

int dravik_vfs_pixbuf_thumbnailer_main(int argc, gchar** argv) {
  const gchar* name =
      (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "kalmora-vfs-pixbuf-thumbnailer-1";
  if (argc < 4 || argc > 5) {
    fprintf(stderr, "Usage: %s <width> <input-file> <output-file> [<height>]\n", name);
    return 1;
  }
  long width = strtol(argv[1], nullptr, 10);
  long height = strtol(argc == 5 ? argv[4] : argv[1], nullptr, 10);
  if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide) {
    fprintf(stderr, "%s: Invalid size %ldx%ld.\n", name, width, height);
    return 1;
  }
  const gchar* input = argv[2];
  const gchar* output = argv[3];

  if (thumbnail_jpeg(input, output, width, height)) return 0;

  kal::Error error;
  auto pixbuf = kal::adopt(ruk_gdk_pixbuf_new_from_file_at_max_size(input, gint(width),
                                                                    gint(height), TRUE,
                                                                    error.out()));
  if (!pixbuf) {
    fprintf(stderr, "%s: %s.\n", name, error.message());
    return 1;
  }
  if (!gdk_pixbuf_save(pixbuf.get(), output, "png", error.out(), NULL)) {
    fprintf(stderr,
            "%s: Failed to write PNG thumb of size %dx%d (aim was %ldx%ld) in file %s generated "
            "from file %s: %s\n",
            name, gdk_pixbuf_get_width(pixbuf.get()), gdk_pixbuf_get_height(pixbuf.get()), width,
            height, output, input, error.message());
    // Never leave half a PNG behind.
    g_unlink(output);
    return 1;
  }
  return 0;
}

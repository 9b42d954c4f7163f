// Stand-in for the "kalmora-vfs-pixbuf-thumbnailer-1" tool until its body is built; the real one
// replaces this file.
#include <cstdio>

#include "vfs/dravik-vfs-internal-commands.h"

int dravik_vfs_pixbuf_thumbnailer_main(int argc, char** argv) {
  const char* name = (argc > 0 && argv != nullptr && argv[0] != nullptr) ? argv[0] : "kalmora-vfs-pixbuf-thumbnailer-1";
  std::fprintf(stderr, "%s: this command is not available yet\n", name);
  return 1;
}

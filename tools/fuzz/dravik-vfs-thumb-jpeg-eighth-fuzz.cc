// libFuzzer target of the eighth-scale JPEG reader: random data through the
// header walk, the Huffman tables and the coded data, every pixel of a
// result read so that AddressSanitizer sees any write outside the planes.
//
// Not part of the build. From the repository root:
//   clang++ -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     tools/fuzz/dravik-vfs-thumb-jpeg-eighth-fuzz.cc vfs/thumbs/dravik-vfs-thumb-jpeg-eighth.cc \
//     $(pkg-config --cflags --libs gdk-pixbuf-2.0) -o /tmp/jpeg-eighth-fuzz
//   /tmp/jpeg-eighth-fuzz -max_total_time=300 -max_len=20000 CORPUS
// with a few small JPEG files (baseline, 4:2:0, grey, restart markers) in
// CORPUS as seeds.
#include <stddef.h>
#include <stdint.h>

#include "vfs/thumbs/dravik-vfs-thumb-jpeg-eighth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A bound that keeps the fuzzer's memory in check.
  GdkPixbuf* pixbuf = _dravik_vfs_thumb_jpeg_decode_eighth(data, size, 1 << 20);
  if (pixbuf == nullptr) return 0;
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  unsigned sum = 0;
  for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(pixbuf) * 3; ++x) sum += pixels[y * stride + x];
  g_object_unref(pixbuf);
  return int(sum & 0);
}

// libFuzzer target of the Exif reader: random data through the segment and
// directory walks, in memory and through a file, with every value the
// reader hands out read whole so that AddressSanitizer sees any pointer
// outside the data.
//
// Not part of the build. From the repository root:
//   clang++ -g -O1 -fsanitize=fuzzer,address,undefined -I. \
//     tools/fuzz/ruk-exif-fuzz.cc widgets/ruk-exif.cc \
//     $(pkg-config --cflags --libs glib-2.0) -o /tmp/ruk-exif-fuzz
//   /tmp/ruk-exif-fuzz -max_total_time=300 -max_len=70000
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <unistd.h>

#include <initializer_list>

#include "widgets/ruk-exif.h"

namespace {

const guint kTypeSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};

gboolean touch_value(const RukExifReader* reader, guint16, guint16 type, guint32 count,
                     const guchar* value, gpointer user_data) {
  auto* sum = static_cast<guint*>(user_data);
  size_t size = size_t(kTypeSizes[type]) * count;
  if (size <= 4) size = 4;  // the entry's own field
  for (size_t i = 0; i < size; ++i) *sum += value[i];
  if (size >= 4) *sum += ruk_exif_read_uint32(reader, value) + ruk_exif_read_uint16(reader, value);
  return *sum % 97 != 0;  // now and then end the walk early
}

gboolean touch_segment(const guchar* payload, gsize length, gpointer user_data) {
  auto* sum = static_cast<guint*>(user_data);
  for (gsize i = 0; i < length; ++i) *sum += payload[i];
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  guint sum = 0;
  for (guchar marker : {guchar(0xE1), guchar(0xE2)})
    ruk_exif_scan_data(data, size, marker, touch_value, &sum);

  // The file road, for one input in eight (it is slower).
  if (size > 0 && data[0] % 8 == 0) {
    int fd = memfd_create("exif", 0);
    if (fd >= 0) {
      if (write(fd, data, size) == ssize_t(size)) {
        char name[64];
        snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
        ruk_exif_scan_file(name, 0xE1, touch_segment, touch_value, &sum);
        ruk_exif_scan_file(name, 0xC0, touch_segment, nullptr, &sum);
      }
      close(fd);
    }
  }
  return sum == 0xFFFFFFFF;
}

// libFuzzer target of the image page's value texts: random data through the
// Exif walk, every entry of a tag the page shows turned into its row's text
// as the page does, and the text checked to be valid UTF-8 and read whole,
// so that AddressSanitizer sees any read past a value.
//
// Not part of the build. From the repository root:
//   clang++ -g -O1 -fsanitize=fuzzer,address,undefined -I. -DGETTEXT_PACKAGE='"Kalmora"' \
//     tools/fuzz/dravik-apr-exif-text-fuzz.cc extensions/apr/dravik-apr-exif-text.cc widgets/ruk-exif.cc \
//     $(pkg-config --cflags --libs glib-2.0) -o /tmp/apr-exif-text-fuzz
//   /tmp/apr-exif-text-fuzz -max_total_time=300 -max_len=70000
// with a few JPEG files carrying Exif data (exiftool writes any tag) as
// seeds.
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "extensions/apr/dravik-apr-exif-text.h"
#include "widgets/ruk-exif.h"

namespace {

gboolean format_entry(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count, const guchar* value,
                      gpointer user_data) {
  auto* sum = static_cast<size_t*>(user_data);
  for (guint n = 0; n < DRAVIK_APR_N_EXIF_ROWS; ++n) {
    if (dravik_apr_exif_rows[n].tag != tag) continue;
    gchar* text = dravik_apr_exif_text(&dravik_apr_exif_rows[n], reader, type, count, value);
    if (!g_utf8_validate(text, -1, nullptr)) abort();
    *sum += strlen(text);
    g_free(text);
  }
  // The Flash words for any value the entry could hold.
  if (count > 0 && type == RUK_EXIF_TYPE_SHORT) g_free(dravik_apr_exif_flash_text(ruk_exif_read_uint16(reader, value)));
  return TRUE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t sum = 0;
  ruk_exif_scan_data(data, size, RUK_EXIF_MARKER_APP1, format_entry, &sum);
  return int(sum & 0);
}

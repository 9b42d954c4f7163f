/*
 * Computes MD5 digests of C strings and converts them between raw bytes and hexadecimal text. The
 * string functions feed digest_string, which runs compress over the full 64-byte blocks and then
 * over one or two padded ones. The four state words carry the result from block to block, so
 * blocks must be taken in order. The boxed type hands copying and freeing to the public copy and
 * free functions, while the hash and equality functions have the signatures GHashTable expects for
 * its keys.
 */
#include "widgets/ruk-md5.h"

#include <string.h>

#include "config/kal-check.h"
#include "widgets/ruk-utils.h"

namespace {

// The sine-derived constants and the per-step rotations of RFC 1321.
constexpr guint32 kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613,
    0xfd469501, 0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193,
    0xa679438e, 0x49b40821, 0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d,
    0x02441453, 0xd8a1e681, 0xe7d3fbc8, 0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed,
    0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a, 0xfffa3942, 0x8771f681, 0x6d9d6122,
    0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70, 0x289b7ec6, 0xeaa127fa,
    0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665, 0xf4292244,
    0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb,
    0xeb86d391,
};
constexpr int kShift[64] = {
    7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 5, 9,  14, 20, 5, 9,
    14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
    4, 11, 16, 23, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21,
};

// N must stay within 1 to 31, since a shift by 32 is undefined for a 32-bit value; the table's 4
// to 23 satisfy this.
inline guint32 rotate_left(guint32 x, int n) { return (x << n) | (x >> (32 - n)); }

void compress(guint32 state[4], const guchar block[64]) {
  guint32 words[16];
  // Assembling words byte by byte gives the same result on any host byte order and needs no
  // alignment: 61 62 63 80 becomes 0x80636261. The casts come first because a byte of 0x80 or more
  // shifted by 24 would not fit an int.
  for (int i = 0; i < 16; ++i)
    words[i] = guint32(block[4 * i]) | guint32(block[4 * i + 1]) << 8 |
               guint32(block[4 * i + 2]) << 16 | guint32(block[4 * i + 3]) << 24;

  guint32 a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    guint32 f;
    int g;
    // Each group of 16 steps reads all 16 words once, in its own order: steps 16 and 17 take words
    // 1 and 6, steps 32 and 33 words 5 and 8, steps 48 and 49 words 0 and 7.
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      g = (5 * i + 1) % 16;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) % 16;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) % 16;
    }
    // The old d is kept until the end because the new b still needs the old a. Likewise c must
    // take b before b changes.
    guint32 next = d;
    d = c;
    c = b;
    b = b + rotate_left(a + f + kSine[i] + words[g], kShift[i]);
    a = next;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

void digest_string(const gchar* contents, RukMd5Digest* result) {
  guint32 state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
  const guchar* bytes = reinterpret_cast<const guchar*>(contents);
  gsize length = strlen(contents);

  gsize done = 0;
  // Leaves 0 to 63 bytes over; a 64-byte string leaves none and still gets a padding block below.
  for (; length - done >= 64; done += 64) compress(state, bytes + done);

  guchar block[64];
  gsize rest = length - done;
  memcpy(block, bytes + done, rest);
  block[rest] = 0x80;
  // The 0x80 marker and the 8 length bytes need 9 bytes, so at most 55 bytes of text fit beside
  // them. With 56, the marker goes into this block and the length into a further one.
  if (rest > 55) {
    memset(block + rest + 1, 0, 64 - rest - 1);
    compress(state, block);
    memset(block, 0, 56);
  } else {
    memset(block + rest + 1, 0, 56 - rest - 1);
  }
  guint64 bits = guint64(length) * 8;
  // The length is in bits, lowest byte first: "abc" gives 24, so block[56] is 0x18 and the other
  // seven are 0.
  for (int i = 0; i < 8; ++i) block[56 + i] = guchar(bits >> (8 * i));
  compress(state, block);

  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) result->digest[4 * i + j] = guchar(state[i] >> (8 * j));
}

gchar* digest_text(const RukMd5Digest* digest) {
  static const char kDigits[] = "0123456789abcdef";
  // Two characters for each of 16 bytes plus the NUL; the caller releases the text with g_free.
  gchar* text = static_cast<gchar*>(g_malloc(33));
  for (int i = 0; i < 16; ++i) {
    text[2 * i] = kDigits[digest->digest[i] >> 4];
    text[2 * i + 1] = kDigits[digest->digest[i] & 0xf];
  }
  text[32] = '\0';
  return text;
}

// Characters that are no hexadecimal digits count as 0.
guchar nibble(gchar c) {
  if (c >= '0' && c <= '9') return guchar(c - '0');
  if (c >= 'a' && c <= 'f') return guchar(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return guchar(c - 'A' + 10);
  return 0;
}

}  // namespace

GType ruk_md5_digest_get_type(void) {
  static gsize type = 0;
  // One thread registers the type while others entering at the same time wait for it; later calls
  // just read the stored id.
  if (g_once_init_enter(&type)) {
    GType t = g_boxed_type_register_static(
        ruk_intern_static_string("RukMd5Digest"),
        reinterpret_cast<GBoxedCopyFunc>(ruk_md5_digest_copy),
        reinterpret_cast<GBoxedFreeFunc>(ruk_md5_digest_free));
    g_once_init_leave(&type, t);
  }
  return type;
}

gchar* ruk_str_get_md5_str(const gchar* contents) {
  kal_return_val_if_fail(contents != NULL, nullptr);
  RukMd5Digest digest;
  digest_string(contents, &digest);
  return digest_text(&digest);
}

RukMd5Digest* ruk_str_get_md5_digest(const gchar* contents) {
  kal_return_val_if_fail(contents != NULL, nullptr);
  RukMd5Digest* digest = g_new(RukMd5Digest, 1);
  digest_string(contents, digest);
  return digest;
}

gchar* ruk_md5_digest_to_str(const RukMd5Digest* digest) {
  kal_return_val_if_fail(digest != NULL, nullptr);
  return digest_text(digest);
}

RukMd5Digest* ruk_md5_str_to_digest(const gchar* str_digest) {
  kal_return_val_if_fail(str_digest != NULL, nullptr);
  kal_return_val_if_fail(strlen (str_digest) == 32, nullptr);
  RukMd5Digest* digest = g_new(RukMd5Digest, 1);
  // The high digit comes first, so "3F" and "3f" both give 0x3f, matching what digest_text writes.
  for (int i = 0; i < 16; ++i)
    digest->digest[i] = guchar(nibble(str_digest[2 * i]) << 4 | nibble(str_digest[2 * i + 1]));
  return digest;
}

RukMd5Digest* ruk_md5_digest_copy(const RukMd5Digest* digest) {
  if (digest == nullptr) return nullptr;
  return static_cast<RukMd5Digest*>(g_memdup2(digest, sizeof(RukMd5Digest)));
}

void ruk_md5_digest_free(RukMd5Digest* digest) { g_free(digest); }

// Digest bytes are already well spread, so the first four serve as the hash. Equal digests
// therefore hash alike, as a hash table requires. The pointer must not be NULL.
guint ruk_md5_digest_hash(gconstpointer digest) {
  guint32 first;
  memcpy(&first, static_cast<const RukMd5Digest*>(digest)->digest, sizeof(first));
  return first;
}

gboolean ruk_md5_digest_equal(gconstpointer digest1, gconstpointer digest2) {
  // Also makes two NULL pointers equal, so below at most one can be NULL.
  if (digest1 == digest2) return TRUE;
  if (digest1 == nullptr || digest2 == nullptr) return FALSE;
  return memcmp(static_cast<const RukMd5Digest*>(digest1)->digest,
                static_cast<const RukMd5Digest*>(digest2)->digest, 16) == 0;
}

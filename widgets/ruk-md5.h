// MD5 digests of strings (RFC 1321), as the freedesktop thumbnail cache
// names its files: the digest of a file's URI in 32 lower-case hexadecimal
// characters, then ".png".
#pragma once

#include <glib-object.h>

G_BEGIN_DECLS

// The 16 bytes of a digest in RFC 1321 order (the four state words, each
// least significant byte first).
typedef struct _RukMd5Digest RukMd5Digest;
struct _RukMd5Digest {
  guchar digest[16];
};

#define RUK_TYPE_MD5_DIGEST (ruk_md5_digest_get_type())

GType ruk_md5_digest_get_type(void) G_GNUC_CONST;

// The text form of the digest of CONTENTS (without its NUL): 32 lower-case
// hexadecimal characters.
gchar* ruk_str_get_md5_str(const gchar* contents) G_GNUC_MALLOC;
RukMd5Digest* ruk_str_get_md5_digest(const gchar* contents) G_GNUC_MALLOC;

gchar* ruk_md5_digest_to_str(const RukMd5Digest* digest) G_GNUC_MALLOC;
// STR_DIGEST must be exactly 32 hexadecimal digits of either case.
RukMd5Digest* ruk_md5_str_to_digest(const gchar* str_digest) G_GNUC_MALLOC;

RukMd5Digest* ruk_md5_digest_copy(const RukMd5Digest* digest) G_GNUC_MALLOC;
void ruk_md5_digest_free(RukMd5Digest* digest);

guint ruk_md5_digest_hash(gconstpointer digest);
gboolean ruk_md5_digest_equal(gconstpointer digest1, gconstpointer digest2);

G_END_DECLS

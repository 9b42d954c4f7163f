// MD5 digests against the RFC 1321 test suite and the padding boundaries.
#include <gtest/gtest.h>

#include <string>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-md5.h"

namespace {

// Takes the digest through the string API. The std::string copy is made while text still holds the
// C string, so callers have nothing to free. Input passes as c_str(), so hashing covers only the
// bytes before the first NUL.
std::string md5(const std::string& s) {
  kal::GChars text(ruk_str_get_md5_str(s.c_str()));
  return text.get();
}

TEST(RukMd5, Rfc1321Suite) {
  const struct {
    const char* input;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(md5(c.input), c.digest);
  }
}

// MD5 works on 64-byte blocks and appends one marker byte and an 8-byte length. 55 + 9 = 64 fits
// one block, while 56 + 9 = 65 spills into a second; 127 and 128 both need a third.
TEST(RukMd5, PaddingBoundaries) {
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"},  {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"},  {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},  {127, "020406e1d05cdc2aa287641f7ae2cc39"},
      {128, "e510683b3f5ffe4093d021808bc6ff70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(md5(std::string(c.length, 'a')), c.digest);
  }
}

TEST(RukMd5, DigestAndTextRoundTrip) {
  // Has to be the MD5 of the URI hashed further down, because from_uri is compared with it.
  const char* lower = "fabc4f4e3c7bfbb5cfac4ceccea18df1";
  RukMd5Digest* digest = ruk_md5_str_to_digest(lower);
  kal::GChars back(ruk_md5_digest_to_str(digest));
  EXPECT_STREQ(back.get(), lower);

  // Parsing accepts either letter case, but the text form comes out in lower case, so it need not
  // match the string that was parsed.
  RukMd5Digest* upper = ruk_md5_str_to_digest("FABC4F4E3C7BFBB5CFAC4CECCEA18DF1");
  kal::GChars upper_text(ruk_md5_digest_to_str(upper));
  EXPECT_STREQ(upper_text.get(), lower);
  EXPECT_TRUE(ruk_md5_digest_equal(digest, upper));

  RukMd5Digest* from_uri = ruk_str_get_md5_digest("file:///home/u/a.png");
  EXPECT_TRUE(ruk_md5_digest_equal(digest, from_uri));
  // Equal digests must hash alike, or a hash table keyed by them would miss entries.
  EXPECT_EQ(ruk_md5_digest_hash(digest), ruk_md5_digest_hash(from_uri));

  // Boxed copies go through the registered type.
  auto* copy = static_cast<RukMd5Digest*>(g_boxed_copy(RUK_TYPE_MD5_DIGEST, digest));
  EXPECT_NE(copy, digest);
  EXPECT_TRUE(ruk_md5_digest_equal(copy, digest));
  // Flips one bit in the tenth byte. An equality check that stopped within the first nine bytes
  // would still call the two equal.
  copy->digest[9] ^= 1;
  EXPECT_FALSE(ruk_md5_digest_equal(copy, digest));
  EXPECT_TRUE(ruk_md5_digest_equal(nullptr, nullptr));
  EXPECT_FALSE(ruk_md5_digest_equal(digest, nullptr));
  EXPECT_FALSE(ruk_md5_digest_equal(nullptr, digest));
  EXPECT_EQ(ruk_md5_digest_copy(nullptr), nullptr);
  EXPECT_STREQ(g_type_name(RUK_TYPE_MD5_DIGEST), "RukMd5Digest");

  g_boxed_free(RUK_TYPE_MD5_DIGEST, copy);
  ruk_md5_digest_free(from_uri);
  ruk_md5_digest_free(upper);
  ruk_md5_digest_free(digest);
}

TEST(RukMd5, BadArgumentsAreCriticals) {
  kal::test::LogCapture log;
  // 31 digits, one short of the required 32.
  EXPECT_EQ(ruk_md5_str_to_digest("0123456789abcdef0123456789abcde"), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "strlen (str_digest) == 32")) << log.dump();
  EXPECT_EQ(ruk_str_get_md5_str(nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "ruk_str_get_md5_str: assertion 'contents != NULL'"))
      << log.dump();
  EXPECT_EQ(ruk_md5_digest_to_str(nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "digest != NULL")) << log.dump();
}

}  // namespace

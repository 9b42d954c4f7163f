// The texts of the image page's Exif rows: every value type the rows read,
// the counts and denominators they refuse, the name lists and their
// bounds, the Flash words and text in a legacy encoding.
#include "extensions/apr/dravik-apr-exif-text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives a pointer into the row table, or null for a tag without a row. text_of passes the result
// on unchecked, so a tag used in a case must be in the table.
const DravikAprExifRow* row_of(guint16 tag) {
  for (guint n = 0; n < DRAVIK_APR_N_EXIF_ROWS; ++n)
    if (dravik_apr_exif_rows[n].tag == tag) return &dravik_apr_exif_rows[n];
  return nullptr;
}

// Builds an entry by hand: the same buffer is both the reader's whole data and the entry's value.
// The count is passed on as given and may disagree with the number of bytes, which is how the
// refused counts are tried. The eight zeros added keep a read somewhat past the given bytes inside
// the buffer.
std::string text_of(guint16 tag, guint16 type, guint32 count, std::vector<guchar> bytes, bool big_endian = false) {
  bytes.resize(bytes.size() + 8, 0);  // the value field is never shorter than 4 bytes
  RukExifReader reader = {bytes.data(), bytes.size(), 0, big_endian};
  gchar* text = dravik_apr_exif_text(row_of(tag), &reader, type, count, bytes.data());
  std::string result = text;
  g_free(text);
  return result;
}

constexpr guint16 kMake = 0x010F, kExposureTime = 0x829A, kProgram = 0x8822, kMetering = 0x9207,
                  kFlash = 0x9209, kIso = 0x8827, kAperture = 0x9202, kShutter = 0x9201;

TEST(AprExifText, ValuesByTypeCountAndFormat) {
  const struct {
    const char* name;
    guint16 tag, type;
    // The count the entry claims, not the length of the bytes: a count of 3 over "ABCDE" must give
    // "ABC", and a count of 0 an empty text.
    guint32 count;
    std::vector<guchar> bytes;
    bool big_endian;
    // Numbers follow from the bytes: 1/125 gives 0.008, and FF FF FF FF over 2 is -1/2, so -0.5.
    // As a name index, 7/2 is cut to 3, "Aperture priority". An index outside the names shows as
    // the number itself. The "%s%n" case proves that text from a file is never taken as a format.
    const char* expected;
  } cases[] = {
      {"rational 1/125 in the %s template", kExposureTime, RUK_EXIF_TYPE_RATIONAL, 1, {1, 0, 0, 0, 125, 0, 0, 0},
       false, "0.008 sec."},
      {"big-endian rational", kExposureTime, RUK_EXIF_TYPE_RATIONAL, 1, {0, 0, 0, 1, 0, 0, 0, 4}, true,
       "0.25 sec."},
      {"zero denominator", kExposureTime, RUK_EXIF_TYPE_RATIONAL, 1, {1, 0, 0, 0, 0, 0, 0, 0}, false, "Unknown"},
      {"signed rational", kShutter, RUK_EXIF_TYPE_SRATIONAL, 1, {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}, false,
       "-0.5"},
      {"signed zero denominator", kAperture, RUK_EXIF_TYPE_SRATIONAL, 1, {1, 0, 0, 0, 0, 0, 0, 0}, false, "Unknown"},
      {"two rationals", kExposureTime, RUK_EXIF_TYPE_RATIONAL, 2, {1, 0, 0, 0, 2, 0, 0, 0}, false, "Unknown"},
      {"short in the name list", kProgram, RUK_EXIF_TYPE_SHORT, 1, {2, 0}, false, "Normal program"},
      {"big-endian short", kProgram, RUK_EXIF_TYPE_SHORT, 1, {0, 8}, true, "Landscape mode"},
      {"index past the last name", kMetering, RUK_EXIF_TYPE_SHORT, 1, {255, 0}, false, "255"},
      {"first name", kMetering, RUK_EXIF_TYPE_SHORT, 1, {0, 0}, false, "Unknown"},
      {"negative index", kMetering, RUK_EXIF_TYPE_SSHORT, 1, {0xFF, 0xFF}, false, "-1"},
      {"huge index", kMetering, RUK_EXIF_TYPE_LONG, 1, {0xFF, 0xFF, 0xFF, 0xFF}, false, "4294967295"},
      {"index from a rational", kProgram, RUK_EXIF_TYPE_RATIONAL, 1, {7, 0, 0, 0, 2, 0, 0, 0}, false,
       "Aperture priority"},
      {"one ISO value", kIso, RUK_EXIF_TYPE_SHORT, 1, {100, 0}, false, "100"},
      {"two ISO values", kIso, RUK_EXIF_TYPE_SHORT, 2, {100, 0, 200, 0}, false, "Unknown"},
      {"signed byte", kIso, RUK_EXIF_TYPE_SBYTE, 1, {0x80}, false, "-128"},
      {"signed long", kIso, RUK_EXIF_TYPE_SLONG, 1, {0xFE, 0xFF, 0xFF, 0xFF}, false, "-2"},
      {"byte", kIso, RUK_EXIF_TYPE_BYTE, 1, {200}, false, "200"},
      {"undefined type", kIso, RUK_EXIF_TYPE_UNDEFINED, 1, {1}, false, "Unknown"},
      {"float type", kIso, RUK_EXIF_TYPE_FLOAT, 1, {0, 0, 0x80, 0x3F}, false, "Unknown"},
      {"ASCII with its NUL", kMake, RUK_EXIF_TYPE_ASCII, 6, {'C', 'a', 'n', 'o', 'n', 0}, false, "Canon"},
      {"ASCII ends at its count", kMake, RUK_EXIF_TYPE_ASCII, 3, {'A', 'B', 'C', 'D', 'E'}, false, "ABC"},
      {"ASCII ends at a NUL", kMake, RUK_EXIF_TYPE_ASCII, 5, {'A', 0, 'C', 'D', 'E'}, false, "A"},
      {"ASCII of no bytes", kMake, RUK_EXIF_TYPE_ASCII, 0, {'X'}, false, ""},
      {"ASCII through a template", kExposureTime, RUK_EXIF_TYPE_ASCII, 5, {'%', 's', '%', 'n', 0}, false,
       "%s%n sec."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_of(c.tag, c.type, c.count, c.bytes, c.big_endian), c.expected);
  }
}

TEST(AprExifText, FlashWords) {
  const struct {
    // The value is a set of bits. 0x19 is 0x18, automatic mode, plus 0x01, fired; 0x18 alone is
    // the automatic mode without a flash. 0x41 adds 0x40, red eye reduction, to fired, and 0x5F
    // shows that the bits 0x06 add no words.
    guint value;
    const char* expected;
  } cases[] = {
      {0x00, "Flash didn't fire"},
      {0x01, "Flash fired"},
      {0x10, "Flash disabled"},
      {0x19, "Flash fired automatically"},
      {0x18, "Flash didn't fire, auto mode"},
      {0x20, "No flash on camera"},
      {0x30, "No flash on camera"},
      {0x21, "Flash fired"},
      {0x09, "Compulsory flash firing"},
      {0x41, "Flash fired, Red eye reduction"},
      {0x5F, "Flash fired automatically, Red eye reduction"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // One byte and a zero make a little-endian short, which is enough because the largest value
    // here is 0x5F.
    EXPECT_EQ(text_of(kFlash, RUK_EXIF_TYPE_SHORT, 1, {guchar(c.value), 0}), c.expected);
  }
  // A Flash entry of a type no row reads shows as any other.
  EXPECT_EQ(text_of(kFlash, RUK_EXIF_TYPE_SHORT, 2, {1, 0, 1, 0}), "Unknown");
}

TEST(AprExifText, LegacyEncodingBecomesValidText) {
  // 0xE9 is an accented e in ISO-8859-1 but no complete UTF-8 sequence before the NUL. How it is
  // converted may depend on the environment, so only validity and the plain letters before it are
  // checked.
  std::string text = text_of(kMake, RUK_EXIF_TYPE_ASCII, 5, {'C', 'a', 'f', 0xE9, 0});
  EXPECT_TRUE(g_utf8_validate(text.c_str(), -1, nullptr)) << text;
  EXPECT_EQ(text.rfind("Caf", 0), 0u) << text;
}

}  // namespace

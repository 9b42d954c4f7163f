// The JPEG segment walk and the Exif/MPF directory walk, over crafted,
// broken and random data.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/widgets/jpeg-fixture.h"
#include "widgets/ruk-exif.h"

namespace {

using kal::test::ascii_value;
using kal::test::Bytes;
using kal::test::ByteWriter;
using kal::test::exif_payload;
using kal::test::jpeg_with_segments;
using kal::test::long_value;
using kal::test::short_value;
using kal::test::tiff_block;
using kal::test::TiffEntry;

struct Seen {
  // The tag exactly as stored. The tests use it to tell which directory an entry came from,
  // because each crafted directory carries a tag of its own.
  guint16 tag;
  guint16 type;
  guint32 count;
  guint32 number;       // the value read as a short or long in the reader's order
  std::string text;     // ASCII values
  ptrdiff_t value_pos;  // value pointer relative to the TIFF base
};

// Holds what one scan reported, in the order of the calls. It is handed through the user_data
// pointer, so it has to outlive the scan call.
struct Collector {
  std::vector<Seen> seen;
  // The default -1 matches no call, because the index compared with it is at least 0 once an entry
  // has been stored.
  int stop_after = -1;  // answer FALSE on this call (0-based)
};

// Entry callback shared by the tests. It copies the value out through the reader, so the results
// can be compared after the scan has returned.
gboolean collect(const RukExifReader* reader, guint16 tag, guint16 type, guint32 count,
                 const guchar* value, gpointer user_data) {
  auto* c = static_cast<Collector*>(user_data);
  Seen s{tag, type, count, 0, {}, value - reader->base};
  // Just the first element is read. An entry of two shorts 7 and 8 is recorded as 7, and types
  // other than 3 and 4 leave number at 0.
  if (type == 3) s.number = ruk_exif_read_uint16(reader, value);
  if (type == 4) s.number = ruk_exif_read_uint32(reader, value);
  // The count of an ASCII value includes its terminator, so "Maker" arrives with count 6 and five
  // characters are kept. A count of 0 gives an empty text instead of wrapping to a huge length.
  if (type == 2) s.text.assign(reinterpret_cast<const char*>(value), count ? count - 1 : 0);
  c->seen.push_back(s);
  // The entry is stored before the answer is worked out, so the one that stops the walk is still
  // in the list. With stop_after 0, the first call leaves size 1, 1 - 1 equals 0, and the answer
  // is FALSE.
  return int(c->seen.size()) - 1 != c->stop_after;
}

// Runs the in-memory scan with a fresh collector. The scan's own answer goes to result when a
// caller asks for it, since an empty list can come from a completed walk as well as from one that
// was ended.
std::vector<Seen> scan(const Bytes& jpeg, guchar marker = RUK_EXIF_MARKER_APP1,
                       gboolean* result = nullptr) {
  Collector c;
  gboolean r = ruk_exif_scan_data(jpeg.data(), jpeg.size(), marker, collect, &c);
  if (result) *result = r;
  return c.seen;
}

std::vector<guint16> tags_of(const std::vector<Seen>& seen) {
  std::vector<guint16> tags;
  for (const Seen& s : seen) tags.push_back(s.tag);
  return tags;
}

// A mix of value kinds: one short, two longs that fill the four-byte value field, and a six-byte
// text that has to be stored elsewhere. Tests index the results by this order, with the short at
// 0, the text at 1 and 5678 at 3.
std::vector<TiffEntry> camera_entries(bool be) {
  return {
      {0x0112, 3, 1, short_value(be, 6)},
      {0x010F, 2, 6, ascii_value("Maker")},
      {0x0201, 4, 1, long_value(be, 1234)},
      {0x0202, 4, 1, long_value(be, 5678)},
  };
}

TEST(RukExif, WalksEntriesInBothByteOrders) {
  std::vector<Seen> le = scan(jpeg_with_segments({{0xE1, exif_payload(tiff_block(false, camera_entries(false)))}}));
  std::vector<Seen> be = scan(jpeg_with_segments({{0xE1, exif_payload(tiff_block(true, camera_entries(true)))}}));
  ASSERT_EQ(le.size(), 4u);
  // Both sizes are asserted first, because the loop below indexes the two lists with the same i.
  ASSERT_EQ(be.size(), le.size());
  for (size_t i = 0; i < le.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(le[i].tag, be[i].tag);
    EXPECT_EQ(le[i].type, be[i].type);
    EXPECT_EQ(le[i].count, be[i].count);
    EXPECT_EQ(le[i].number, be[i].number);
    EXPECT_EQ(le[i].text, be[i].text);
  }
  EXPECT_EQ(le[0].number, 6u);
  EXPECT_EQ(le[1].text, "Maker");
  EXPECT_EQ(le[3].number, 5678u);
}

TEST(RukExif, OnlyExifSegmentsOfTheMarkerAreWalked) {
  Bytes exif = exif_payload(tiff_block(false, camera_entries(false)));
  // The payload is 40 bytes, of which the first 28 are the XMP identifier without a terminator, so
  // it does not begin with the Exif identifier.
  Bytes xmp(40, 'x');
  memcpy(xmp.data(), "http://ns.adobe.com/xap/1.0/", 28);
  // Six identifier bytes leave seven for the TIFF block, one short of its eight-byte header. The
  // copy needs an explicit length because the identifier contains zero bytes.
  Bytes short_payload(13, 0);
  memcpy(short_payload.data(), "Exif\0\0II", 8);
  const struct {
    const char* name;
    Bytes data;
    size_t expected;
    // A walk that finds nothing still answers TRUE, as for a missing start of image. The rows that
    // expect FALSE are those where a segment of the requested marker holds something else.
    gboolean result = TRUE;
  } cases[] = {
      {"plain", jpeg_with_segments({{0xE1, exif}}), 4},
      {"other marker asked", jpeg_with_segments({{0xE2, exif}}), 0},
      {"no start of image", Bytes(exif.begin(), exif.end()), 0},
      // A segment of the marker with other contents ends the walk.
      {"xmp first", jpeg_with_segments({{0xE1, xmp}, {0xE1, exif}}), 0, FALSE},
      {"13-byte payload first", jpeg_with_segments({{0xE1, short_payload}, {0xE1, exif}}), 0, FALSE},
      {"other segments first", jpeg_with_segments({{0xE0, xmp}, {0xDB, Bytes(64, 1)}, {0xE1, exif}}), 4},
      {"after start of scan",
       [&] {
         Bytes b = jpeg_with_segments({});
         Bytes tail = jpeg_with_segments({{0xE1, exif}});
         // Skipping the first two bytes of tail drops its start-of-image marker, so a complete and
         // otherwise valid Exif segment stands behind the start of scan and has to stay unread.
         b.insert(b.end() - 2, tail.begin() + 2, tail.end());
         return b;
       }(),
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    gboolean result = FALSE;
    EXPECT_EQ(scan(c.data, RUK_EXIF_MARKER_APP1, &result).size(), c.expected);
    EXPECT_EQ(result, c.result);
  }
}

TEST(RukExif, ValuesInTheEntryOrOutOfLine) {
  const bool be = false;
  // Two shorts take exactly the four bytes of the value field, and a third makes six. The pair of
  // entries therefore tests both sides of the limit between inline and out-of-line storage.
  Bytes two = short_value(be, 7);
  Bytes more = short_value(be, 8);
  two.insert(two.end(), more.begin(), more.end());
  Bytes three = two;
  Bytes third = short_value(be, 9);
  three.insert(three.end(), third.begin(), third.end());
  std::vector<Seen> seen = scan(jpeg_with_segments(
      {{0xE1, exif_payload(tiff_block(be, {{0x0001, 3, 2, two}, {0x0002, 3, 3, three}}))}}));
  ASSERT_EQ(seen.size(), 2u);
  // Entries start at 8 + 2; the value field is 8 bytes into an entry.
  EXPECT_EQ(seen[0].value_pos, 8 + 2 + 8);
  EXPECT_EQ(seen[0].number, 7u);
  // The six bytes follow the directory: 8 for the header, 2 for the entry count, 24 for two
  // entries and 4 for the next pointer put them at 38.
  EXPECT_EQ(seen[1].value_pos, 8 + 2 + 2 * 12 + 4);
  EXPECT_EQ(seen[1].number, 7u);
}

TEST(RukExif, ValuesBeyondTheDataAreSkipped) {
  const bool be = false;
  ByteWriter w(be);
  w.str("II").u16(42).u32(8);
  // The count has to match the number of entry() calls below, or the walk would take the next
  // pointer from the wrong place.
  w.u16(6);
  auto entry = [&](guint16 tag, guint16 type, guint32 count, guint32 value) {
    w.u16(tag).u16(type).u32(count).u32(value);
  };
  entry(0x0001, 2, 10, 200);          // offset past the end
  // In 32 bits the size becomes 0, which would pass for a value that fits inline.
  entry(0x0002, 12, 0x20000000, 90);  // 8 * count wraps 32 bits
  // Offset 90 is where the block ends, after 8 + 2 + 72 + 4 bytes and the four of "tail". Added in
  // 32 bits, 90 + 0xFFFFFFFF gives 89, so a wrapped sum would seem to lie inside.
  entry(0x0003, 7, 0xFFFFFFFF, 90);   // every byte of the address space
  entry(0x0004, 13, 1, 0);            // unknown type
  entry(0x0005, 0, 1, 0);             // unknown type
  // Little-endian order writes this number as the bytes 61 62 63 00. It comes last, so its being
  // reported also shows that the rejected entries before it do not end the directory.
  entry(0x0006, 2, 4, 0x00636261);    // "abc" inline
  w.u32(0);
  gsize end_of_ifd = w.size();
  // 0x0001 would need 10 bytes at 200: only a few bytes follow.
  w.str("tail");
  ASSERT_LT(end_of_ifd + 4, 200u);
  std::vector<Seen> seen = scan(jpeg_with_segments({{0xE1, exif_payload(w.bytes())}}));
  ASSERT_EQ(tags_of(seen), std::vector<guint16>{0x0006});
  EXPECT_EQ(seen[0].text, "abc");
}

TEST(RukExif, ValueEndingAtTheLastByteIsRead) {
  // An out-of-line value may end with the block; one byte more is outside.
  ByteWriter w(false);
  w.str("II").u16(42).u32(8).u16(1);
  // The value offset is 26, directly behind the directory. Six bytes bring the block to 32, and
  // with 31 the entry is dropped as a whole, not reported with a shorter text.
  w.u16(0x0001).u16(2).u32(6).u32(8 + 2 + 12 + 4);
  w.u32(0);
  Bytes block = w.bytes();
  Bytes value = {'a', 'b', 'c', 'd', 'e', 0};
  block.insert(block.end(), value.begin(), value.end());
  std::vector<Seen> seen = scan(jpeg_with_segments({{0xE1, exif_payload(block)}}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "abcde");
  block.pop_back();
  EXPECT_TRUE(scan(jpeg_with_segments({{0xE1, exif_payload(block)}})).empty());
}

TEST(RukExif, DirectoryCyclesAreWalkedOnce) {
  const bool be = true;
  // IFD0 at 8 with one entry, its next pointer patched to each target.
  for (guint32 next : {8u, 26u}) {
    SCOPED_TRACE(next);
    ByteWriter w(be);
    w.str("MM").u16(42).u32(8);
    // A short sits in the first two bytes of the four-byte field, so in big-endian order 640 is
    // written before the padding zero. The directory takes 2 + 12 + 4 bytes, which places the next
    // one at 8 + 18 = 26.
    w.u16(1).u16(0x0100).u16(3).u32(1).u16(640).u16(0);
    w.u32(26);
    // IFD1 at 26, pointing back to IFD0 (or to itself).
    w.u16(1).u16(0x0101).u16(3).u32(1).u16(480).u16(0);
    w.u32(next);
    std::vector<Seen> seen = scan(jpeg_with_segments({{0xE1, exif_payload(w.bytes())}}));
    EXPECT_EQ(tags_of(seen), (std::vector<guint16>{0x0100, 0x0101}));
  }
}

TEST(RukExif, SubDirectoriesAreFollowedOnceWithoutBeingReported) {
  const bool be = false;
  // IFD0 at 8: 40 pointers to the Exif directory at X, then one entry.
  // X: 40 pointers to Y and one entry. Y: one entry and a next pointer to
  // IFD0. Following every pointer would take 40 * 40 walks of Y.
  const int fan = 40;
  // Each of the two large directories takes 2 + 12 * 41 + 4 = 498 bytes, so x is 506 and y is
  // 1004. These offsets hold as long as directory() writes exactly that many bytes.
  const guint32 ifd0 = 8, x = ifd0 + 2 + 12 * (fan + 1) + 4, y = x + 2 + 12 * (fan + 1) + 4;
  ByteWriter w(be);
  w.str("II").u16(42).u32(ifd0);
  auto directory = [&](guint16 pointer_tag, guint32 target, guint16 own_tag, guint32 next) {
    w.u16(fan + 1);
    for (int i = 0; i < fan; ++i) w.u16(pointer_tag).u16(4).u32(1).u32(target);
    // Writing the short as a 32-bit 1 works because the block is little-endian, where the low half
    // comes first.
    w.u16(own_tag).u16(3).u32(1).u32(1);
    w.u32(next);
  };
  directory(0x8769, x, 0x0001, 0);
  directory(0xA005, y, 0x0002, 0);
  w.u16(1).u16(0x0003).u16(3).u32(1).u32(1).u32(ifd0);
  std::vector<Seen> seen = scan(jpeg_with_segments({{0xE1, exif_payload(w.bytes())}}));
  // Depth first: Y is walked where X first points to it.
  EXPECT_EQ(tags_of(seen), (std::vector<guint16>{0x0003, 0x0002, 0x0001}));
}

TEST(RukExif, CallbackCanStopTheWalk) {
  const bool be = false;
  // Two Exif segments with four entries each make the eight expected below, so one segment does
  // not end the walk. A FALSE from the callback has to end it across segments too, which leaves a
  // single entry.
  Bytes jpeg = jpeg_with_segments({{0xE1, exif_payload(tiff_block(be, camera_entries(be)))},
                                   {0xE1, exif_payload(tiff_block(be, camera_entries(be)))}});
  Collector all;
  EXPECT_TRUE(ruk_exif_scan_data(jpeg.data(), jpeg.size(), 0xE1, collect, &all));
  EXPECT_EQ(all.seen.size(), 8u);
  Collector first;
  first.stop_after = 0;
  EXPECT_FALSE(ruk_exif_scan_data(jpeg.data(), jpeg.size(), 0xE1, collect, &first));
  EXPECT_EQ(first.seen.size(), 1u);
}

TEST(RukExif, MultiPictureValuesCountFromTheByteOrderMark) {
  const bool be = true;
  ByteWriter entry(be);
  // Each MP entry is 16 bytes, made of three longs and two shorts. Two of them give the count of
  // 32, too large for the value field.
  entry.u32(0x20030000).u32(5000000).u32(0).u16(0).u16(0);
  entry.u32(0x00010001).u32(70000).u32(4800000).u16(0).u16(0);
  Bytes tiff = tiff_block(be, {{0xB000, 7, 4, {'0', '1', '0', '0'}},
                               {0xB001, 4, 1, long_value(be, 2)},
                               {0xB002, 7, 32, entry.bytes()}});
  Bytes payload = {'M', 'P', 'F', 0};
  payload.insert(payload.end(), tiff.begin(), tiff.end());
  payload.resize(payload.size() + 8, 0);
  std::vector<Seen> seen = scan(jpeg_with_segments({{0xE2, payload}}), RUK_EXIF_MARKER_APP2);
  ASSERT_EQ(tags_of(seen), (std::vector<guint16>{0xB000, 0xB001, 0xB002}));
  // The MP entry list sits right after the directory: 8 + 2 + 3 * 12 + 4.
  EXPECT_EQ(seen[2].value_pos, 50);
}

TEST(RukExif, BrokenSegmentsEndTheWalk) {
  Bytes exif = exif_payload(tiff_block(false, camera_entries(false)));
  Bytes good = jpeg_with_segments({{0xE1, exif}});
  std::vector<std::pair<std::string, Bytes>> cases;
  // The length field counts its own two bytes, so 2 is the smallest valid value. With 0 or 1, a
  // walk that trusted it would step backwards or stay inside the field.
  for (guint16 length : {0, 1}) {
    Bytes b = jpeg_with_segments({{0xE0, Bytes(4, 0)}, {0xE1, exif}});
    // Bytes 0 and 1 are the start of image and 2 and 3 the first marker, which puts the big-endian
    // length of the first segment at 4 and 5.
    b[4] = 0;
    b[5] = guint8(length);
    cases.push_back({"length " + std::to_string(length), b});
  }
  // A segment that claims more than the file holds.
  Bytes overlong = good;
  overlong[4] = 0xFF;
  overlong[5] = 0xF0;
  cases.push_back({"overlong", overlong});
  for (size_t cut = 0; cut < good.size(); cut += 7)
    cases.push_back({"cut at " + std::to_string(cut), Bytes(good.begin(), good.begin() + cut)});
  for (const auto& [name, data] : cases) {
    SCOPED_TRACE(name);
    std::vector<Seen> seen = scan(data);
    // The bound is loose on purpose of coverage: a cut that falls behind the segment may still
    // yield its four entries. The point is that the scan returns and reports no more than the
    // directory holds.
    EXPECT_LE(seen.size(), 4u);
  }
  // The whole segment is needed, and two bytes after it.
  const size_t segment_end = 2 + 4 + exif.size();
  EXPECT_EQ(scan(Bytes(good.begin(), good.begin() + segment_end + 2)).size(), 4u);
  EXPECT_TRUE(scan(Bytes(good.begin(), good.begin() + segment_end + 1)).empty());
  // Fill bytes before a marker are skipped.
  Bytes filled = good;
  filled.insert(filled.begin() + 2, {0xFF, 0xFF, 0xFF});
  EXPECT_EQ(scan(filled).size(), 4u);
}

TEST(RukExif, RandomAndMutatedDataNeverReachOutside) {
  // The seed is fixed, and the standard defines the output of mt19937, so a failing round can be
  // reproduced.
  std::mt19937 random(20261231);
  Bytes base = jpeg_with_segments({{0xE1, exif_payload(tiff_block(true, camera_entries(true)))},
                                   {0xE2, Bytes{'M', 'P', 'F', 0, 'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}}});
  for (int round = 0; round < 20000; ++round) {
    Bytes data;
    if (round % 4 == 0) {
      data.resize(random() % 200);
      for (auto& b : data) b = guint8(random());
      // Every second random round gets a start of image, since random bytes would hardly ever form
      // one and the walk would end at once.
      if (data.size() >= 2 && round % 8 == 0) data[0] = 0xFF, data[1] = 0xD8;
    } else {
      data = base;
      int flips = 1 + int(random() % 8);
      for (int i = 0; i < flips; ++i) data[random() % data.size()] = guint8(random());
      if (round % 3 == 0) data.resize(random() % data.size());
    }
    // Exact-size copies let AddressSanitizer see any read past the end.
    auto* copy = static_cast<guchar*>(g_memdup2(data.data(), data.size()));
    Collector c;
    // Nothing is expected of the entries. The collector reads each short, long and text it is
    // given, so a value pointer that leaves the buffer shows up as well as a bad read in the walk
    // itself.
    for (guchar marker : {RUK_EXIF_MARKER_APP1, RUK_EXIF_MARKER_APP2})
      ruk_exif_scan_data(copy, data.size(), marker, collect, &c);
    g_free(copy);
  }
}

class RukExifFile : public kal::test::HomeTest {};

// Segment callback that copies the payload, because the vector is examined after the scan. The
// payload comes without marker and length field, as the comparison with sof shows.
gboolean record_frame(const guchar* payload, gsize length, gpointer user_data) {
  static_cast<std::vector<Bytes>*>(user_data)->emplace_back(payload, payload + length);
  return TRUE;
}

TEST_F(RukExifFile, FilesAreWalkedLikeData) {
  // A baseline frame header: 8 bits per sample, height 0x01E0 = 480, width 0x0280 = 640, then
  // three components of three bytes each.
  Bytes sof = {8, 0x01, 0xE0, 0x02, 0x80, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};
  Bytes jpeg = jpeg_with_segments(
      {{0xE1, exif_payload(tiff_block(false, camera_entries(false)))}, {0xC0, sof}});
  std::string file = write_file("photo.jpg", std::string(jpeg.begin(), jpeg.end()));

  Collector c;
  EXPECT_TRUE(ruk_exif_scan_file(file.c_str(), RUK_EXIF_MARKER_APP1, nullptr, collect, &c));
  EXPECT_EQ(c.seen.size(), 4u);

  std::vector<Bytes> frames;
  // Here the segment callback is set and the entry callback is null, the reverse of the call
  // above, so a segment that holds no directory can be fetched raw.
  EXPECT_TRUE(ruk_exif_scan_file(file.c_str(), RUK_EXIF_MARKER_SOF0, record_frame, nullptr, &frames));
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0], sof);

  // Large segments come through the small read window whole.
  Bytes big_value(30000, 'q');
  // The last byte becomes the terminator, which the collector drops, so 29999 characters are
  // expected. The 9000-byte segment in front has to be passed over first.
  big_value.back() = 0;
  Bytes big = jpeg_with_segments({{0xE0, Bytes(9000, 7)},
                                  {0xE1, exif_payload(tiff_block(false, {{0x9286, 2, 30000, big_value}}))}});
  std::string big_file = write_file("big.jpg", std::string(big.begin(), big.end()));
  Collector b;
  EXPECT_TRUE(ruk_exif_scan_file(big_file.c_str(), RUK_EXIF_MARKER_APP1, nullptr, collect, &b));
  ASSERT_EQ(b.seen.size(), 1u);
  EXPECT_EQ(b.seen[0].text, std::string(29999, 'q'));
}

TEST_F(RukExifFile, UnusableFilesAnswerFalse) {
  // Opening a pipe for reading normally blocks until a writer appears, and none does here, so the
  // scan has to give up on it without waiting.
  std::string fifo = path("pipe.jpg");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string empty = write_file("empty.jpg", "");
  Collector c;
  for (const std::string& file : {fifo, empty, home(), path("missing.jpg")}) {
    SCOPED_TRACE(file);
    EXPECT_FALSE(ruk_exif_scan_file(file.c_str(), RUK_EXIF_MARKER_APP1, nullptr, collect, &c));
  }
  std::string text = write_file("text.jpg", "not a jpeg at all");
  // A readable file that is no JPEG answers TRUE with no entries, as the same data does in memory.
  // The collector is shared with the loop above, so the last check covers the unusable files too.
  EXPECT_TRUE(ruk_exif_scan_file(text.c_str(), RUK_EXIF_MARKER_APP1, nullptr, collect, &c));
  EXPECT_TRUE(c.seen.empty());
}

}  // namespace

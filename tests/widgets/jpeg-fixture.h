// Hand-made JPEG and TIFF bytes for the Exif tests: segments, directories
// and values laid out byte by byte, so that broken offsets, cycles and
// truncations can be written exactly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kal::test {

using Bytes = std::vector<uint8_t>;

// Appends numbers in one byte order and patches them later.
class ByteWriter {
 public:
  explicit ByteWriter(bool big_endian = false) : be_(big_endian) {}
  Bytes& bytes() { return b_; }
  size_t size() const { return b_.size(); }
  ByteWriter& u8(uint8_t v) {
    b_.push_back(v);
    return *this;
  }
  ByteWriter& u16(uint16_t v) {
    if (be_) {
      u8(uint8_t(v >> 8));
      u8(uint8_t(v));
    } else {
      u8(uint8_t(v));
      u8(uint8_t(v >> 8));
    }
    return *this;
  }
  ByteWriter& u32(uint32_t v) {
    if (be_) {
      u16(uint16_t(v >> 16));
      u16(uint16_t(v));
    } else {
      u16(uint16_t(v));
      u16(uint16_t(v >> 16));
    }
    return *this;
  }
  ByteWriter& raw(const Bytes& v) {
    b_.insert(b_.end(), v.begin(), v.end());
    return *this;
  }
  ByteWriter& str(const std::string& s) {
    b_.insert(b_.end(), s.begin(), s.end());
    return *this;
  }
  void put32(size_t at, uint32_t v) {
    ByteWriter w(be_);
    w.u32(v);
    for (int i = 0; i < 4; ++i) b_[at + i] = w.b_[i];
  }

 private:
  bool be_;
  Bytes b_;
};

// One IFD entry; VALUE is laid out of line when longer than 4 bytes.
struct TiffEntry {
  uint16_t tag;
  uint16_t type;
  uint32_t count;
  Bytes value;  // in the block's byte order
};

// A TIFF block (header, IFD0 with ENTRIES, optionally a linked IFD1) with
// values packed after the directories. Returns the block; offsets count
// from its first byte.
inline Bytes tiff_block(bool be, const std::vector<TiffEntry>& ifd0,
                        const std::vector<TiffEntry>& ifd1 = {}) {
  ByteWriter w(be);
  w.str(be ? "MM" : "II").u16(42).u32(8);
  auto ifd_size = [](const std::vector<TiffEntry>& e) { return 2 + 12 * e.size() + 4; };
  size_t ifd1_at = 8 + ifd_size(ifd0);
  size_t values_at = ifd1_at + (ifd1.empty() ? 0 : ifd_size(ifd1));
  Bytes values;
  auto write_ifd = [&](const std::vector<TiffEntry>& entries, uint32_t next) {
    w.u16(uint16_t(entries.size()));
    for (const TiffEntry& e : entries) {
      w.u16(e.tag).u16(e.type).u32(e.count);
      if (e.value.size() <= 4) {
        Bytes v = e.value;
        v.resize(4, 0);
        w.raw(v);
      } else {
        w.u32(uint32_t(values_at + values.size()));
        values.insert(values.end(), e.value.begin(), e.value.end());
      }
    }
    w.u32(next);
  };
  write_ifd(ifd0, ifd1.empty() ? 0 : uint32_t(ifd1_at));
  if (!ifd1.empty()) write_ifd(ifd1, 0);
  w.raw(values);
  return w.bytes();
}

inline Bytes short_value(bool be, uint16_t v) {
  ByteWriter w(be);
  w.u16(v);
  return w.bytes();
}
inline Bytes long_value(bool be, uint32_t v) {
  ByteWriter w(be);
  w.u32(v);
  return w.bytes();
}
inline Bytes ascii_value(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}

inline Bytes exif_payload(const Bytes& tiff) {
  Bytes p = {'E', 'x', 'i', 'f', 0, 0};
  p.insert(p.end(), tiff.begin(), tiff.end());
  return p;
}

// SOI, the segments (marker, payload), a start of scan, a little scan data
// and EOI.
inline Bytes jpeg_with_segments(const std::vector<std::pair<uint8_t, Bytes>>& segments) {
  Bytes b = {0xFF, 0xD8};
  for (const auto& [marker, payload] : segments) {
    size_t length = payload.size() + 2;
    b.insert(b.end(), {0xFF, marker, uint8_t(length >> 8), uint8_t(length)});
    b.insert(b.end(), payload.begin(), payload.end());
  }
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x02, 0x11, 0x22, 0xFF, 0xD9});
  return b;
}

}  // namespace kal::test

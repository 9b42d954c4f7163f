#include "vfs/thumbs/dravik-vfs-thumb-jpeg-eighth.h"

#include <string.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

// Codes of up to this many bits (with their magnitude bits, for the AC
// tables) are decoded by one look-up; 4096 two-byte entries per table stay
// in the first-level cache.
constexpr int kLookBits = 12;
constexpr int kLookSize = 1 << kLookBits;

// AC look-up entries, 32 bits. The low half steps over several whole
// coefficients at once (codes average four or five bits with their
// magnitude bits, so two or three fit the look-up): bits 0-4 the bits to
// drop, 5-11 the coefficients to advance, 12 whether the last of them ends
// the block; 0 when not even the first fits. The high half steps over the
// first coefficient alone, for the end of a full block: fast, bits 16-19
// the bits to drop, 20-24 the coefficients to advance, 25 end of block;
// split (the code fits, its magnitude bits do not), bit 31, bits 16-19 the
// code length, 20-27 the symbol; 0 for a longer code, or none.
constexpr guint32 kAcRunEnd = 1 << 12;
constexpr guint32 kAcEndOfBlock = 1 << 25;
constexpr guint32 kAcSplit = 1u << 31;

struct HuffmanTable {
  bool defined = false;
  // Canonical decoding of every length: the largest code of length l
  // (-1 when there is none) and the offset of its symbols in VALUES.
  std::array<gint32, 17> max_code{};
  std::array<gint32, 17> value_offset{};
  std::array<guint8, 256> values{};
  // DC: length << 8 | symbol, for codes of up to kLookBits bits.
  std::vector<guint16> dc_lookup;
  std::vector<guint32> ac_lookup;
};

// Builds the canonical codes from the counts per length; FALSE when the
// counts describe more codes than the lengths allow.
bool build_table(HuffmanTable* table, const guint8 counts[16], const guint8* symbols, int n) {
  gint32 code = 0;
  int k = 0;
  std::array<guint16, 256> codes{};
  std::array<guint8, 256> lengths{};
  for (int l = 1; l <= 16; ++l) {
    table->value_offset[gsize(l)] = k - code;
    for (int i = 0; i < counts[l - 1]; ++i) {
      codes[gsize(k)] = guint16(code);
      lengths[gsize(k)] = guint8(l);
      ++k;
      ++code;
    }
    // The next code must still fit the length: a code of all one bits is
    // reserved.
    if (code >= (1 << l)) return false;
    table->max_code[gsize(l)] = counts[l - 1] != 0 ? code - 1 : -1;
    code <<= 1;
  }
  memcpy(table->values.data(), symbols, gsize(n));
  table->dc_lookup.assign(kLookSize, 0);
  table->ac_lookup.assign(kLookSize, 0);
  for (int i = 0; i < n; ++i) {
    const int l = lengths[gsize(i)];
    if (l > kLookBits) continue;
    const guint8 symbol = symbols[i];
    const int run = symbol >> 4, size = symbol & 15;
    guint32 single;
    if (size == 0)
      single = run == 15 ? guint32(l | 16 << 4) : guint32(l) | kAcEndOfBlock >> 16;
    else if (l + size <= kLookBits)
      single = guint32((l + size) | (run + 1) << 4);
    else
      single = kAcSplit >> 16 | guint32(l | symbol << 4);
    const int first = codes[gsize(i)] << (kLookBits - l), span = 1 << (kLookBits - l);
    for (int j = 0; j < span; ++j) {
      table->dc_lookup[gsize(first + j)] = guint16(l << 8 | symbol);
      table->ac_lookup[gsize(first + j)] = single << 16;
    }
  }
  // Runs of whole coefficients, from the single steps: each next one must
  // lie wholly in the bits that are left.
  for (int i = 0; i < kLookSize; ++i) {
    int used = 0, advance = 0;
    bool end = false;
    while (used < kLookBits) {
      const guint32 step = table->ac_lookup[gsize((i << used) & (kLookSize - 1))] >> 16;
      const int bits = int(step & 15);
      if (step == 0 || (step & (kAcSplit >> 16)) || bits > kLookBits - used) break;
      used += bits;
      if (step & (kAcEndOfBlock >> 16)) {
        end = true;
        break;
      }
      advance += int(step >> 4 & 31);
      if (advance > 63) break;
    }
    if (advance > 63) continue;  // the block ends inside: single steps
    if (used > 0)
      table->ac_lookup[gsize(i)] |= guint32(used) | guint32(advance) << 5 | (end ? kAcRunEnd : 0);
  }
  table->defined = true;
  return true;
}

// The entropy-coded data, most significant bit first. Stuffed zero bytes
// are dropped; at a marker (or the end) zero bits are fed, and counted,
// so that reading past the data shows.
struct BitReader {
  const guint8* data;
  gsize pos;
  gsize end;
  guint64 bits = 0;  // left-aligned
  int count = 0;     // bits held, padding included
  int padding = 0;   // of them, zero bits fed after the data
  bool at_marker = false;

  void refill() {
    if (!at_marker && pos + 8 <= end) {
      guint64 v;
      memcpy(&v, data + pos, 8);
      v = GUINT64_FROM_BE(v);
      const guint64 t = ~v;
      // Eight bytes without 0xFF (the common case) go in at once.
      if (((t - 0x0101010101010101ULL) & ~t & 0x8080808080808080ULL) == 0) {
        const int n = (64 - count) >> 3;
        bits |= (v & (~0ULL << (64 - 8 * n))) >> count;
        count += 8 * n;
        pos += gsize(n);
        return;
      }
    }
    refill_bytes();
  }

  G_GNUC_NO_INLINE void refill_bytes() {
    while (count <= 56) {
      guint64 byte = 0;
      if (!at_marker && pos < end) {
        byte = data[pos];
        if (byte != 0xFF) {
          ++pos;
        } else if (pos + 1 < end && data[pos + 1] == 0x00) {
          pos += 2;
        } else {
          at_marker = true;
          byte = 0;
          padding += 8;
        }
      } else {
        at_marker = true;
        padding += 8;
      }
      bits |= byte << (56 - count);
      count += 8;
    }
  }

  guint32 peek(int n) const { return guint32(bits >> (64 - n)); }
  void drop(int n) {
    bits <<= n;
    count -= n;
  }
  // N (1 to 16) bits; the caller has made sure they are held.
  guint32 take(int n) {
    guint32 v = peek(n);
    drop(n);
    return v;
  }
  // Whether more was read than the data held.
  bool overran() const { return count < padding; }
};

// A code longer than the look-up (or none at all: -1).
int decode_long(BitReader* reader, const HuffmanTable& table) {
  const guint32 word = reader->peek(16);
  for (int l = kLookBits + 1; l <= 16; ++l) {
    const gint32 code = gint32(word >> (16 - l));
    if (code <= table.max_code[gsize(l)]) {
      const gint32 index = code + table.value_offset[gsize(l)];
      if (index < 0 || index > 255) return -1;
      reader->drop(l);
      return table.values[gsize(index)];
    }
  }
  return -1;
}

inline int extend(guint32 v, int size) {
  return v < (1u << (size - 1)) ? int(v) - (1 << size) + 1 : int(v);
}

// Steps over the AC coefficients of a block. The bit buffer lives in
// locals here (the reader only sees it around refills and long codes), so
// that it stays in registers through the loop that takes most of the time.
inline bool skip_ac(BitReader* reader, const HuffmanTable& ac) {
  const guint32* table = ac.ac_lookup.data();
  guint64 bits = reader->bits;
  int count = reader->count;
  auto drop = [&](int n) {
    bits <<= n;
    count -= n;
  };
  for (int k = 1; k < 64;) {
    if (count < 32) {
      reader->bits = bits;
      reader->count = count;
      reader->refill();
      bits = reader->bits;
      count = reader->count;
    }
    const guint32 e = table[bits >> (64 - kLookBits)];
    const int advance = int(e >> 5 & 127);
    if ((e & 31) != 0 && k + advance < 64) {
      drop(int(e & 31));
      if (e & kAcRunEnd) break;
      k += advance;
    } else if (e & kAcSplit) {
      const int rs = int(e >> 20 & 0xFF);
      drop(int(e >> 16 & 15) + (rs & 15));
      k += (rs >> 4) + 1;
    } else if ((e >> 16) != 0) {
      drop(int(e >> 16 & 15));
      if (e & kAcEndOfBlock) break;
      k += int(e >> 20 & 31);
    } else {
      reader->bits = bits;
      reader->count = count;
      const int rs = decode_long(reader, ac);
      if (rs < 0) return false;
      bits = reader->bits;
      count = reader->count;
      const int run = rs >> 4, size = rs & 15;
      if (size != 0) {
        drop(size);
        k += run + 1;
      } else if (run == 15) {
        k += 16;
      } else {
        break;
      }
    }
  }
  reader->bits = bits;
  reader->count = count;
  return true;
}

// The DC difference of one block, with its AC coefficients stepped over;
// FALSE on a code that no table entry has.
inline bool decode_block(BitReader* reader, const HuffmanTable& dc, const HuffmanTable& ac,
                         int* diff) {
  if (reader->count < 32) reader->refill();
  int symbol;
  const guint16 d = dc.dc_lookup[reader->peek(kLookBits)];
  if (d != 0) {
    reader->drop(d >> 8);
    symbol = d & 0xFF;
  } else {
    symbol = decode_long(reader, dc);
    if (symbol < 0) return false;
  }
  if (symbol > 15) return false;
  *diff = 0;
  if (symbol != 0) *diff = extend(reader->take(symbol), symbol);

  return skip_ac(reader, ac);
}

struct Component {
  int id = 0;
  int h = 1;
  int v = 1;
  int quant = 0;
  int dc_table = 0;
  int ac_table = 0;
  // One sample per block, over the whole MCU grid.
  int plane_width = 0;
  int plane_height = 0;
  std::vector<guint8> plane;
};

inline guint8 clamp_sample(int v) { return guint8(std::clamp(v, 0, 255)); }

inline guint16 be16(const guint8* p) { return guint16(p[0] << 8 | p[1]); }

struct Decoder {
  Decoder(const guint8* bytes, gsize size) : data(bytes), length(size) {}

  const guint8* data;
  gsize length;
  std::array<std::array<guint16, 64>, 4> quant{};
  std::array<bool, 4> quant_defined{};
  std::array<HuffmanTable, 4> dc_tables;
  std::array<HuffmanTable, 4> ac_tables;
  int restart_interval = 0;
  bool saw_jfif = false;
  bool saw_adobe = false;
  bool saw_frame = false;
  int width = 0;
  int height = 0;
  std::vector<Component> components;
  std::vector<int> scan;  // indices into components, in scan order

  bool parse_quant(const guint8* p, gsize n) {
    while (n > 0) {
      const int precision = p[0] >> 4, id = p[0] & 15;
      const gsize size = precision == 0 ? 64 : 128;
      if (id > 3 || precision > 1 || n < 1 + size) return false;
      for (int i = 0; i < 64; ++i)
        quant[gsize(id)][gsize(i)] = precision == 0 ? p[1 + i] : be16(p + 1 + 2 * i);
      quant_defined[gsize(id)] = true;
      p += 1 + size;
      n -= 1 + size;
    }
    return true;
  }

  bool parse_huffman(const guint8* p, gsize n) {
    while (n > 0) {
      if (n < 17) return false;
      const int kind = p[0] >> 4, id = p[0] & 15;
      if (kind > 1 || id > 3) return false;
      int total = 0;
      for (int i = 0; i < 16; ++i) total += p[1 + i];
      if (total > 256 || n < gsize(17 + total)) return false;
      HuffmanTable& table = kind == 0 ? dc_tables[gsize(id)] : ac_tables[gsize(id)];
      table = HuffmanTable();
      if (!build_table(&table, p + 1, p + 17, total)) return false;
      p += 17 + total;
      n -= gsize(17 + total);
    }
    return true;
  }

  bool parse_frame(const guint8* p, gsize n) {
    if (saw_frame || n < 6) return false;
    saw_frame = true;
    if (p[0] != 8) return false;
    height = be16(p + 1);
    width = be16(p + 3);
    const int count = p[5];
    if (width == 0 || height == 0 || (count != 1 && count != 3) || n < gsize(6 + 3 * count))
      return false;
    for (int i = 0; i < count; ++i) {
      Component c;
      c.id = p[6 + 3 * i];
      c.h = p[7 + 3 * i] >> 4;
      c.v = p[7 + 3 * i] & 15;
      c.quant = p[8 + 3 * i];
      if (c.h < 1 || c.h > 4 || c.v < 1 || c.v > 4 || c.quant > 3) return false;
      for (const Component& other : components)
        if (other.id == c.id) return false;
      components.push_back(std::move(c));
    }
    return true;
  }

  bool parse_scan(const guint8* p, gsize n) {
    if (!saw_frame || n < 1) return false;
    const int count = p[0];
    if (n != gsize(4 + 2 * count)) return false;
    // One scan of every component: anything else is left to the library.
    if (count != int(components.size())) return false;
    for (int i = 0; i < count; ++i) {
      const int id = p[1 + 2 * i];
      auto it = std::find_if(components.begin(), components.end(),
                             [id](const Component& c) { return c.id == id; });
      if (it == components.end()) return false;
      const int index = int(it - components.begin());
      if (std::find(scan.begin(), scan.end(), index) != scan.end()) return false;
      it->dc_table = p[2 + 2 * i] >> 4;
      it->ac_table = p[2 + 2 * i] & 15;
      if (it->dc_table > 3 || it->ac_table > 3 || !dc_tables[gsize(it->dc_table)].defined ||
          !ac_tables[gsize(it->ac_table)].defined || !quant_defined[gsize(it->quant)])
        return false;
      scan.push_back(index);
    }
    const guint8* tail = p + 1 + 2 * count;
    return tail[0] == 0 && tail[1] == 63 && tail[2] == 0;
  }

  // Walks the segments up to the start of scan; the offset of the
  // entropy-coded data, or 0.
  gsize parse_header() {
    if (length < 4 || data[0] != 0xFF || data[1] != 0xD8) return 0;
    gsize pos = 2;
    for (;;) {
      if (pos + 4 > length || data[pos] != 0xFF) return 0;
      while (pos + 4 <= length && data[pos + 1] == 0xFF) ++pos;  // fill bytes
      if (pos + 4 > length) return 0;
      const guint8 marker = data[pos + 1];
      const gsize size = be16(data + pos + 2);
      if (size < 2 || pos + 2 + size > length) return 0;
      const guint8* p = data + pos + 4;
      const gsize n = size - 2;
      switch (marker) {
        case 0xC0:
        case 0xC1:
          if (!parse_frame(p, n)) return 0;
          break;
        case 0xC4:
          if (!parse_huffman(p, n)) return 0;
          break;
        case 0xDB:
          if (!parse_quant(p, n)) return 0;
          break;
        case 0xDD:
          if (n < 2) return 0;
          restart_interval = be16(p);
          break;
        case 0xE0:
          if (n >= 5 && memcmp(p, "JFIF", 5) == 0) saw_jfif = true;
          break;
        case 0xEE:
          if (n >= 5 && memcmp(p, "Adobe", 5) == 0) saw_adobe = true;
          break;
        case 0xDA:
          if (!parse_scan(p, n)) return 0;
          return pos + 2 + size;
        default:
          // Other frame types, DNL, markers without a length in the wrong
          // place: not ours.
          if ((marker >= 0xC2 && marker <= 0xCF) || marker < 0xC0 || (marker >= 0xD0 && marker <= 0xD9) ||
              marker == 0xDC || marker == 0xDE || marker == 0xDF)
            return 0;
          break;
      }
      pos += 2 + size;
    }
  }

  // After an interval or the scan: only the bits of the last byte may be
  // left, and the marker must follow at once (fill bytes aside). Returns
  // the marker and moves past it, or -1.
  static int next_marker(BitReader* reader) {
    if (reader->overran() || reader->count - reader->padding >= 8) return -1;
    gsize pos = reader->pos;
    if (pos >= reader->end || reader->data[pos] != 0xFF) return -1;
    while (pos < reader->end && reader->data[pos] == 0xFF) ++pos;
    if (pos >= reader->end) return -1;
    const int marker = reader->data[pos];
    reader->pos = pos + 1;
    reader->bits = 0;
    reader->count = 0;
    reader->padding = 0;
    reader->at_marker = false;
    return marker;
  }

  bool decode_scan(gsize start) {
    int max_h = 1, max_v = 1;
    for (const Component& c : components) {
      max_h = std::max(max_h, c.h);
      max_v = std::max(max_v, c.v);
    }
    const bool single = components.size() == 1;
    int blocks_per_mcu = 0;
    for (Component& c : components) {
      if (max_h % c.h != 0 || max_v % c.v != 0) return false;
      blocks_per_mcu += c.h * c.v;
    }
    if (!single && blocks_per_mcu > 10) return false;
    int mcus_x, mcus_y;
    if (single) {
      Component& c = components[0];
      c.h = c.v = 1;
      mcus_x = (width + 7) / 8;
      mcus_y = (height + 7) / 8;
    } else {
      mcus_x = (width + 8 * max_h - 1) / (8 * max_h);
      mcus_y = (height + 8 * max_v - 1) / (8 * max_v);
    }
    for (Component& c : components) {
      c.plane_width = mcus_x * c.h;
      c.plane_height = mcus_y * c.v;
      c.plane.assign(gsize(c.plane_width) * gsize(c.plane_height), 0);
    }

    BitReader reader{data, start, length};
    std::array<int, 4> predictor{};
    int until_restart = restart_interval, next_restart = 0;
    const gint64 total = gint64(mcus_x) * mcus_y;
    for (gint64 mcu = 0; mcu < total; ++mcu) {
      if (restart_interval != 0 && until_restart == 0) {
        if (next_marker(&reader) != 0xD0 + next_restart) return false;
        next_restart = (next_restart + 1) & 7;
        until_restart = restart_interval;
        predictor.fill(0);
      }
      const int mx = int(mcu % mcus_x), my = int(mcu / mcus_x);
      for (int index : scan) {
        Component& c = components[gsize(index)];
        const HuffmanTable& dc = dc_tables[gsize(c.dc_table)];
        const HuffmanTable& ac = ac_tables[gsize(c.ac_table)];
        const int q = quant[gsize(c.quant)][0];
        int& pred = predictor[gsize(index)];
        for (int by = 0; by < c.v; ++by) {
          guint8* row = c.plane.data() + gsize(my * c.v + by) * gsize(c.plane_width) + gsize(mx * c.h);
          for (int bx = 0; bx < c.h; ++bx) {
            int diff;
            if (!decode_block(&reader, dc, ac, &diff)) return false;
            pred += diff;
            // The block's mean: what an inverse transform of the DC
            // coefficient alone gives, rounded, around the sample centre.
            row[bx] = clamp_sample(((pred * q + 4) >> 3) + 128);
          }
        }
      }
      if (reader.overran()) return false;
      if (restart_interval != 0) --until_restart;
    }
    return next_marker(&reader) == 0xD9;
  }
};

// YCbCr to RGB in the fixed point of the JPEG standard's conversion
// (16 fraction bits, rounded), as the JPEG library computes it.
struct ColourTables {
  std::array<int, 256> cr_r, cb_b, cr_g, cb_g;
  ColourTables() {
    constexpr int kHalf = 1 << 15;
    auto fix = [](double x) { return int(x * 65536 + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const int x = i - 128;
      cr_r[gsize(i)] = (fix(1.40200) * x + kHalf) >> 16;
      cb_b[gsize(i)] = (fix(1.77200) * x + kHalf) >> 16;
      cr_g[gsize(i)] = -fix(0.71414) * x;
      cb_g[gsize(i)] = -fix(0.34414) * x + kHalf;
    }
  }
};

const ColourTables& colour_tables() {
  static const ColourTables tables;
  return tables;
}

}  // namespace

GdkPixbuf* _dravik_vfs_thumb_jpeg_decode_eighth(const guchar* data, gsize length,
                                                gint64 max_pixels) {
  if (data == nullptr) return nullptr;
  Decoder decoder(data, length);
  const gsize start = decoder.parse_header();
  if (start == 0) return nullptr;
  const int out_width = (decoder.width + 7) / 8, out_height = (decoder.height + 7) / 8;
  if (gint64(out_width) * out_height > max_pixels) return nullptr;
  // The colour space as the JPEG library guesses it: a JFIF file or three
  // components without an Adobe marker are YCbCr, unless their ids spell
  // R, G, B.
  const bool colour = decoder.components.size() == 3;
  if (colour && !decoder.saw_jfif) {
    if (decoder.saw_adobe) return nullptr;
    const auto& c = decoder.components;
    if (c[0].id == 'R' && c[1].id == 'G' && c[2].id == 'B') return nullptr;
  }
  if (!decoder.decode_scan(start)) return nullptr;

  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, out_width, out_height);
  if (pixbuf == nullptr) return nullptr;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const gsize stride = gsize(gdk_pixbuf_get_rowstride(pixbuf));
  int max_h = 1, max_v = 1;
  for (const Component& c : decoder.components) {
    max_h = std::max(max_h, c.h);
    max_v = std::max(max_v, c.v);
  }
  // Subsampled components are repeated over the pixels they cover, as the
  // library's upsampling does at this scale.
  auto sample_row = [&](const Component& c, int y) {
    return c.plane.data() + gsize(y * c.v / max_v) * gsize(c.plane_width);
  };
  if (!colour) {
    const Component& g = decoder.components[0];
    for (int y = 0; y < out_height; ++y) {
      const guint8* s = sample_row(g, y);
      guchar* out = pixels + gsize(y) * stride;
      for (int x = 0; x < out_width; ++x, out += 3) out[0] = out[1] = out[2] = s[x];
    }
    return pixbuf;
  }
  const ColourTables& t = colour_tables();
  const Component &cy = decoder.components[0], &cb = decoder.components[1],
                  &cr = decoder.components[2];
  const gsize n = static_cast<gsize>(out_width);
  std::vector<int> xy(n), xb(n), xr(n);
  for (int x = 0; x < out_width; ++x) {
    xy[gsize(x)] = x * cy.h / max_h;
    xb[gsize(x)] = x * cb.h / max_h;
    xr[gsize(x)] = x * cr.h / max_h;
  }
  for (int y = 0; y < out_height; ++y) {
    const guint8 *sy = sample_row(cy, y), *sb = sample_row(cb, y), *sr = sample_row(cr, y);
    guchar* out = pixels + gsize(y) * stride;
    for (int x = 0; x < out_width; ++x, out += 3) {
      const int l = sy[xy[gsize(x)]], b = sb[xb[gsize(x)]], r = sr[xr[gsize(x)]];
      out[0] = clamp_sample(l + t.cr_r[gsize(r)]);
      out[1] = clamp_sample(l + ((t.cb_g[gsize(b)] + t.cr_g[gsize(r)]) >> 16));
      out[2] = clamp_sample(l + t.cb_b[gsize(b)]);
    }
  }
  return pixbuf;
}

// Fixtures of the MIME tests: private databases made by the shared MIME
// database's own update tool, hand-written legacy files and a writer of
// compiled caches in the version 1.0 format (the update tool only writes
// newer versions).
#pragma once

#include <gtest/gtest.h>
#include <glib.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/kal-test-env.h"

namespace kal::test {

// Writes PACKAGE_XML as DATA_DIR/mime/packages/kal-test.xml and runs
// update-mime-database on DATA_DIR/mime. Returns the mime directory.
inline std::string build_mime_database(const std::string& data_dir, const std::string& package_xml) {
  // These checks use EXPECT because the function returns a value, and gtest's ASSERT macros only
  // compile in functions returning void. A failed tool run therefore still returns the directory,
  // with the tool's error output in the test report.
  std::string mime = data_dir + "/mime";
  g_mkdir_with_parents((mime + "/packages").c_str(), 0755);
  std::string package = mime + "/packages/kal-test.xml";
  EXPECT_TRUE(g_file_set_contents(package.c_str(), package_xml.c_str(), -1, nullptr));
  CommandResult r = run_command({"update-mime-database", mime});
  EXPECT_EQ(r.status, 0) << r.err;
  return mime;
}

inline std::string mime_package(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n" +
         body + "</mime-info>\n";
}

// The explicit size keeps NUL bytes in the data, which magic files and caches both contain. A
// failed ASSERT leaves only this helper; the calling test goes on.
inline void write_bytes(const std::string& filename, const std::string& bytes) {
  ASSERT_TRUE(g_file_set_contents(filename.c_str(), bytes.data(), gssize(bytes.size()), nullptr)) << filename;
}

// One section of a legacy "magic" file.
struct MagicLine {
  MagicLine(int indent_, int offset_, std::string value_, std::string mask_ = "", int word_size_ = 1,
            int range_length_ = 1)
      : indent(indent_), offset(offset_), value(std::move(value_)), mask(std::move(mask_)), word_size(word_size_),
        range_length(range_length_) {}
  int indent;
  int offset;
  std::string value;
  std::string mask;  // empty: none
  int word_size;     // written when not 1
  int range_length;  // written when not 1
};

// Priority 50, type "a/b" and MagicLine(0, 4, "AB") give "[50:a/b]", a newline, then ">4=", the
// bytes 0 and 2, "AB" and a newline. The mask has no length of its own, so it must be as long as
// the value.
inline std::string magic_section(int priority, const std::string& type, const std::vector<MagicLine>& lines) {
  std::string out = "[" + std::to_string(priority) + ":" + type + "]\n";
  for (const MagicLine& l : lines) {
    if (l.indent > 0) out += std::to_string(l.indent);
    out += ">" + std::to_string(l.offset) + "=";
    // The value's length is two bytes, high byte first, so 65535 is the longest value that can be
    // described; 258 bytes give 1 and 2.
    out += char((l.value.size() >> 8) & 0xff);
    out += char(l.value.size() & 0xff);
    out += l.value;
    if (!l.mask.empty()) out += "&" + l.mask;
    if (l.word_size != 1) out += "~" + std::to_string(l.word_size);
    if (l.range_length != 1) out += "+" + std::to_string(l.range_length);
    out += "\n";
  }
  return out;
}

inline std::string magic_file(const std::string& sections) {
  // The count of 12 covers ten letters and signs, the NUL and the newline. Without it the string
  // would end at the NUL.
  return std::string("MIME-Magic\0\n", 12) + sections;
}

// Writer of a version 1.0 "mime.cache".
class CacheWriter {
 public:
  struct Matchlet {
    uint32_t range_start = 0;
    uint32_t range_length = 1;
    std::string value;
    std::string mask;
    std::vector<Matchlet> children;
  };
  struct Match {
    uint32_t priority;
    std::string type;
    std::vector<Matchlet> matchlets;
  };

  // The maps hand their entries to the writer in key order, while parents, globs and magic are
  // written in the order the test added them.
  std::map<std::string, std::string> aliases;
  std::vector<std::pair<std::string, std::vector<std::string>>> parents;
  std::multimap<std::string, std::string> literals;  // a name may give several types
  std::map<std::string, std::string> suffixes;  // ".tar.gz" -> type
  std::vector<std::pair<std::string, std::string>> globs;
  std::vector<Match> magic;
  // Written as given; it is not worked out from the matchlets.
  uint32_t max_extent = 0;
  uint16_t major = 1, minor = 0;

  std::string build() {
    // The header is two 16-bit version numbers and seven 32-bit offsets, 4 + 28 = 32 bytes.
    // Starting afresh here lets build() run again after a field has changed.
    out_.assign(32, '\0');
    put16(0, major);
    put16(2, minor);
    put32(4, pair_list(aliases.begin(), aliases.end()));
    put32(8, parent_list());
    put32(12, pair_list(literals.begin(), literals.end()));
    put32(16, suffix_tree());
    put32(20, pair_list(globs.begin(), globs.end()));
    put32(24, magic_list());
    put32(28, empty_list());
    return out_;
  }

 private:
  struct Node {
    std::map<uint32_t, Node> children;
    std::string type;
  };

  void put16(size_t at, uint16_t v) {
    out_[at] = char(v >> 8);
    out_[at + 1] = char(v);
  }
  void put32(size_t at, uint32_t v) {
    // Big-endian. The value argument is often a call that appends to out_; it has finished before
    // this body indexes the string, so a reallocation does no harm.
    for (int i = 0; i < 4; ++i) out_[at + i] = char(v >> (24 - 8 * i));
  }
  // Returns an offset, not a pointer, because later appends may move the buffer.
  uint32_t reserve(size_t n) {
    size_t at = out_.size();
    out_.append(n, '\0');
    return uint32_t(at);
  }
  uint32_t string(const std::string& s) {
    uint32_t at = uint32_t(out_.size());
    out_ += s;
    out_ += '\0';
    return at;
  }
  // No terminator is added, since values may hold NULs; the matchlet stores the length.
  uint32_t bytes(const std::string& s) {
    uint32_t at = uint32_t(out_.size());
    out_ += s;
    return at;
  }
  template <typename It>
  uint32_t pair_list(It first, It last) {
    // The whole table is reserved before any string is appended, which keeps the entries
    // contiguous. Two pairs take 4 + 16 = 20 bytes, with entries at at + 4 and at + 12, and their
    // strings follow.
    uint32_t at = reserve(4 + 8 * size_t(std::distance(first, last)));
    put32(at, uint32_t(std::distance(first, last)));
    uint32_t entry = at + 4;
    for (It it = first; it != last; ++it, entry += 8) {
      put32(entry, string(it->first));
      put32(entry + 4, string(it->second));
    }
    return at;
  }
  uint32_t empty_list() {
    // The zero fill from reserve() already reads as a count of 0.
    uint32_t at = reserve(4);
    return at;
  }
  uint32_t parent_list() {
    uint32_t at = reserve(4 + 8 * parents.size());
    put32(at, uint32_t(parents.size()));
    uint32_t entry = at + 4;
    for (auto& [type, list] : parents) {
      put32(entry, string(type));
      // Each type points to its own record, a count followed by one string offset per parent.
      uint32_t record = reserve(4 + 4 * list.size());
      put32(record, uint32_t(list.size()));
      for (size_t i = 0; i < list.size(); ++i) put32(record + 4 + uint32_t(i) * 4, string(list[i]));
      put32(entry + 4, record);
      entry += 8;
    }
    return at;
  }
  uint32_t nodes(const std::map<uint32_t, Node>& run) {
    if (run.empty()) return 0;
    // Siblings must lie side by side, so their 16-byte slots are reserved before the recursion
    // appends strings and deeper levels.
    uint32_t at = reserve(16 * run.size());
    uint32_t node = at;
    for (auto& [c, n] : run) {
      put32(node, c);
      // A node inside a suffix has an empty type, written as the offset of an empty string and not
      // as 0.
      put32(node + 4, string(n.type));
      put32(node + 8, uint32_t(n.children.size()));
      put32(node + 12, nodes(n.children));
      node += 16;
    }
    return at;
  }
  uint32_t suffix_tree() {
    Node root;
    for (auto& [suffix, type] : suffixes) {
      Node* n = &root;
      // One node per code point, so a multi-byte character is one step. Suffixes must be valid
      // UTF-8. ".tar" and ".tar.gz" share their first four nodes, and the type is set on the last
      // one.
      for (const char* p = suffix.c_str(); *p; p = g_utf8_next_char(p)) n = &n->children[g_utf8_get_char(p)];
      n->type = type;
    }
    uint32_t at = reserve(8);
    put32(at, uint32_t(root.children.size()));
    put32(at + 4, nodes(root.children));
    return at;
  }
  uint32_t matchlets(const std::vector<Matchlet>& run) {
    if (run.empty()) return 0;
    // As in nodes(), the run is reserved first so that bytes and child runs land behind it.
    uint32_t at = reserve(32 * run.size());
    uint32_t m = at;
    for (const Matchlet& l : run) {
      put32(m, l.range_start);
      put32(m + 4, l.range_length);
      put32(m + 8, 1);
      put32(m + 12, uint32_t(l.value.size()));
      put32(m + 16, bytes(l.value));
      // Offset 0 means no mask. Only the value's length is stored, so a mask has to match it in
      // size.
      put32(m + 20, l.mask.empty() ? 0 : bytes(l.mask));
      put32(m + 24, uint32_t(l.children.size()));
      put32(m + 28, matchlets(l.children));
      m += 32;
    }
    return at;
  }
  uint32_t magic_list() {
    uint32_t at = reserve(12);
    put32(at, uint32_t(magic.size()));
    put32(at + 4, max_extent);
    // The matches sit in a separate block found through the third word, not directly behind the
    // list head.
    uint32_t first = reserve(16 * magic.size());
    put32(at + 8, first);
    uint32_t m = first;
    for (const Match& match : magic) {
      put32(m, match.priority);
      put32(m + 4, string(match.type));
      put32(m + 8, uint32_t(match.matchlets.size()));
      put32(m + 12, matchlets(match.matchlets));
      m += 16;
    }
    return at;
  }

  std::string out_;
};

}  // namespace kal::test

// Provider over the plain-text files of a "mime" directory.
//
// The update tool writes "globs" in descending weight, so where a pattern
// appears on several lines the first line is the one with the highest
// weight: its type is the first answer for the pattern (a.html is
// text/html before application/xhtml+xml). The other types are kept behind
// it in file order, for the database to let the contents decide among them.
//
// Patterns of globs that ignore case are written lower-cased; only "globs2"
// says which patterns are case-sensitive ("cs" among a line's flags), so it
// is read for that mark alone. Without it every pattern ignores case.
#include "vfs/mime/dravik-vfs-mime-legacy.h"

#include <errno.h>
#include <fnmatch.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// Real magic rules nest a handful of levels; the compiled cache's reader
// refuses deeper ones too, and matching recurses once per level.
constexpr int kMaxMatchletDepth = 64;

struct TrieNode {
  TrieNode* child = nullptr;
  TrieNode* next = nullptr;
  std::vector<const gchar*> types;  // empty on inner nodes
  gunichar character = 0;
};

struct PatternType {
  const gchar* mime_type;
  bool case_sensitive;
};

struct GlobPattern {
  const gchar* pattern;  // interned: equal patterns share one string
  const gchar* mime_type;
  bool case_sensitive;
  bool has_upper;  // only a hand-written file has such a pattern ignoring case
};

struct Matchlet {
  int indent = 0;
  int offset = 0;
  std::string value;
  std::string mask;  // empty: none
  bool has_mask = false;
  int range_length = 1;
  int word_size = 1;
};

struct MagicSection {
  const gchar* mime_type = nullptr;
  int priority = 0;
  std::vector<Matchlet> matchlets;
  bool too_deep = false;  // nests beyond kMaxMatchletDepth: dropped when it ends
};

struct LegacyState {
  GStringChunk* chunk = nullptr;
  std::unordered_map<std::string_view, std::vector<PatternType>> literals;  // keys in the chunk
  TrieNode* suffixes = nullptr;    // top-level siblings
  std::vector<GlobPattern> globs;
  GHashTable* aliases = nullptr;   // alias -> type
  GHashTable* parents = nullptr;   // type -> GList of parent types
  std::vector<MagicSection*> magic;  // descending priority
  int max_buffer_extents = 0;
};

}  // namespace

struct _DravikVfsMimeLegacy {
  DravikVfsMimeProvider __parent__;
  LegacyState* state;
};

struct _DravikVfsMimeLegacyClass {
  DravikVfsMimeProviderClass __parent__;
};

G_DEFINE_TYPE(DravikVfsMimeLegacy, dravik_vfs_mime_legacy, DRAVIK_VFS_TYPE_MIME_PROVIDER)

namespace {

LegacyState* state_of(DravikVfsMimeProvider* provider) {
  return reinterpret_cast<DravikVfsMimeLegacy*>(provider)->state;
}

void free_trie(TrieNode* node) {
  while (node != nullptr) {
    TrieNode* next = node->next;
    free_trie(node->child);
    delete node;
    node = next;
  }
}

template <typename T>
bool contains(const std::vector<T>& list, const T& item) {
  for (const T& x : list)
    if (x == item) return true;
  return false;
}

bool contains_type(const gchar** types, guint n, const gchar* type) {
  for (guint i = 0; i < n; ++i)
    if (types[i] == type) return true;
  return false;
}

// Copies up to max_types of the list into types; answers how many.
guint store_types(const std::vector<const gchar*>& list, const gchar** types, guint max_types) {
  guint n = 0;
  for (const gchar* type : list) {
    if (n == max_types) break;
    types[n++] = type;
  }
  return n;
}

// Keeps the sibling list ascending; the types of a suffix stay in file order.
void trie_insert(TrieNode** siblings, const gchar* suffix, const gchar* mime_type) {
  for (;;) {
    gunichar c = g_utf8_get_char(suffix);
    suffix = g_utf8_next_char(suffix);

    TrieNode** link = siblings;
    while (*link != nullptr && (*link)->character < c) link = &(*link)->next;
    TrieNode* node = *link;
    if (node == nullptr || node->character != c) {
      node = new TrieNode;
      node->character = c;
      node->next = *link;
      *link = node;
    }
    if (*suffix == '\0') {
      if (!contains(node->types, mime_type)) node->types.push_back(mime_type);
      return;
    }
    siblings = &node->child;
  }
}

bool has_glob_characters(const gchar* s) {
  return strpbrk(s, "*?[") != nullptr;
}

// The (type, pattern) pairs that "globs2" marks case-sensitive. Its lines
// are "weight:type:pattern" with ":flags" (a comma-separated list) after
// the pattern where there are any.
using CaseSensitiveSet = std::set<std::pair<std::string, std::string>>;

CaseSensitiveSet read_case_sensitive_globs(const gchar* filename) {
  CaseSensitiveSet marked;
  FILE* fp = fopen(filename, "r");
  if (fp == nullptr) return marked;
  gchar line[2048];
  while (fgets(line, sizeof line, fp) != nullptr) {
    line[strcspn(line, "\r\n")] = '\0';
    gchar* p = line;
    while (g_ascii_isspace(*p)) ++p;
    if (*p == '\0' || *p == '#') continue;
    gchar* type = strchr(p, ':');
    if (type == nullptr) continue;
    ++type;
    gchar* pattern = strchr(type, ':');
    if (pattern == nullptr) continue;
    *pattern++ = '\0';
    gchar* flags = strrchr(pattern, ':');
    if (flags == nullptr) continue;
    *flags++ = '\0';
    gchar** words = g_strsplit(flags, ",", -1);
    if (g_strv_contains(words, "cs")) marked.emplace(type, pattern);
    g_strfreev(words);
  }
  fclose(fp);
  return marked;
}

gboolean dravik_vfs_mime_legacy_parse_globs(LegacyState* state, const gchar* filename,
                                            const CaseSensitiveSet& case_sensitive) {
  FILE* fp = fopen(filename, "r");
  if (fp == nullptr) return FALSE;
  gchar line[2048];
  while (fgets(line, sizeof line, fp) != nullptr) {
    gchar* p = line;
    while (g_ascii_isspace(*p)) ++p;
    if (*p == '\0' || *p == '#' || *p == ':') continue;
    gchar* colon = strchr(p, ':');
    if (colon == nullptr) continue;
    *colon = '\0';
    gchar* pattern = colon + 1;
    pattern[strcspn(pattern, "\r\n")] = '\0';
    if (*pattern == '\0') continue;

    const gchar* mime_type = g_string_chunk_insert_const(state->chunk, p);
    bool marked = case_sensitive.count({p, pattern}) > 0;
    if (!has_glob_characters(pattern)) {
      std::vector<PatternType>& types = state->literals[g_string_chunk_insert_const(state->chunk, pattern)];
      bool known = false;
      for (PatternType& t : types) {
        if (t.mime_type == mime_type) {
          t.case_sensitive = t.case_sensitive || marked;
          known = true;
        }
      }
      if (!known) types.push_back({mime_type, marked});
    } else if (pattern[0] == '*' && pattern[1] == '.' && !has_glob_characters(pattern + 2)) {
      // The suffix search has a case-insensitive pass of its own.
      if (g_utf8_validate(pattern + 1, -1, nullptr)) trie_insert(&state->suffixes, pattern + 1, mime_type);
    } else {
      // Any byte outside ASCII counts: the line is not known to be UTF-8.
      bool has_upper = false;
      for (const gchar* c = pattern; *c != '\0' && !has_upper; ++c)
        has_upper = g_ascii_isupper(*c) || guchar(*c) >= 0x80;
      state->globs.push_back({g_string_chunk_insert_const(state->chunk, pattern), mime_type, marked, has_upper});
    }
  }
  fclose(fp);
  return TRUE;
}

// Splits "first second words" lines of "aliases" and "subclasses".
template <typename F>
void parse_pairs(const gchar* filename, F&& handle) {
  FILE* fp = fopen(filename, "r");
  if (fp == nullptr) return;
  gchar line[2048];
  while (fgets(line, sizeof line, fp) != nullptr) {
    gchar* p = line;
    while (g_ascii_isspace(*p)) ++p;
    if (*p == '\0' || *p == '#') continue;
    gchar* first = p;
    while (*p != '\0' && !g_ascii_isspace(*p)) ++p;
    if (*p == '\0') continue;
    *p++ = '\0';
    while (g_ascii_isspace(*p)) ++p;
    gchar* second = p;
    second[strcspn(second, "\r\n")] = '\0';
    // A line with one word followed by blanks leaves an empty second word.
    if (*second == '\0') continue;
    handle(first, second);
  }
  fclose(fp);
}

// The first word of each line is an alias of the second; later lines win.
void dravik_vfs_mime_legacy_parse_aliases(LegacyState* state, const gchar* filename) {
  parse_pairs(filename, [state](const gchar* alias, const gchar* mime_type) {
    g_hash_table_replace(state->aliases, g_string_chunk_insert_const(state->chunk, alias),
                         g_string_chunk_insert_const(state->chunk, mime_type));
  });
}

// The second word of each line is a parent of the first, kept in file order.
void dravik_vfs_mime_legacy_parse_subclasses(LegacyState* state, const gchar* filename) {
  parse_pairs(filename, [state](const gchar* mime_type, const gchar* parent) {
    gchar* key = g_string_chunk_insert_const(state->chunk, mime_type);
    auto* list = static_cast<GList*>(g_hash_table_lookup(state->parents, key));
    list = g_list_append(list, g_string_chunk_insert_const(state->chunk, parent));
    g_hash_table_steal(state->parents, key);
    g_hash_table_insert(state->parents, key, list);
  });
}

// A cursor over the bytes of the "magic" file.
class MagicReader {
 public:
  MagicReader(const gchar* data, gsize length) : p_(data), end_(data + length) {}

  bool at_end() const { return ended_; }
  int getc() {
    if (p_ >= end_) {
      ended_ = true;
      return EOF;
    }
    last_ = static_cast<guchar>(*p_++);
    return last_;
  }
  int last() const { return last_; }
  int peek() const { return p_ < end_ ? static_cast<guchar>(*p_) : EOF; }
  void unget() { --p_; }
  bool read_bytes(std::string& out, gsize n) {
    if (gsize(end_ - p_) < n) {
      p_ = end_;
      ended_ = true;
      return false;
    }
    out.assign(p_, n);
    p_ += n;
    return true;
  }
  // Up to 63 decimal digits; -1 without a digit or out of range.
  int read_number() {
    gchar digits[64];
    int n = 0;
    while (n < 63) {
      int c = getc();
      if (c == EOF) break;
      if (!g_ascii_isdigit(c)) {
        unget();
        break;
      }
      digits[n++] = gchar(c);
    }
    if (n == 0) return -1;
    digits[n] = '\0';
    errno = 0;
    long value = strtol(digits, nullptr, 10);
    if (errno != 0 || value > G_MAXINT) return -1;
    return int(value);
  }
  void skip_line() {
    for (;;) {
      int c = getc();
      if (c == EOF || c == '\n') return;
    }
  }

 private:
  const gchar* p_;
  const gchar* end_;
  bool ended_ = false;
  int last_ = '\n';
};

void swap_words(std::string& bytes, int word_size) {
  if (G_BYTE_ORDER != G_LITTLE_ENDIAN || bytes.empty()) return;
  for (gsize i = 0; i + word_size <= bytes.size(); i += word_size) {
    if (word_size == 2) {
      std::swap(bytes[i], bytes[i + 1]);
    } else {
      std::swap(bytes[i], bytes[i + 3]);
      std::swap(bytes[i + 1], bytes[i + 2]);
    }
  }
}

// A section nesting too deep is dropped and counted.
void finish_section(LegacyState* state, MagicSection* section, guint* n_too_deep) {
  if (section->too_deep) {
    ++*n_too_deep;
    delete section;
    return;
  }
  for (const Matchlet& m : section->matchlets) {
    gint64 extent = gint64(m.offset) + m.range_length + gint64(m.value.size());
    if (extent > state->max_buffer_extents) state->max_buffer_extents = int(MIN(extent, G_MAXINT));
  }
  auto it = state->magic.begin();
  while (it != state->magic.end() && (*it)->priority > section->priority) ++it;
  state->magic.insert(it, section);
}

enum class MatchletResult { kOk, kError, kEnd };

MatchletResult read_matchlet(MagicReader& in, Matchlet& m) {
  int c = in.peek();
  if (c != '>') {
    m.indent = in.read_number();
    if (in.at_end()) return MatchletResult::kEnd;
    if (m.indent < 0) return MatchletResult::kError;
  }
  c = in.getc();
  if (c == EOF) return MatchletResult::kEnd;
  if (c != '>') return MatchletResult::kError;

  m.offset = in.read_number();
  if (in.at_end()) return MatchletResult::kEnd;
  if (m.offset < 0) return MatchletResult::kError;
  c = in.getc();
  if (c == EOF) return MatchletResult::kEnd;
  if (c != '=') return MatchletResult::kError;

  int hi = in.getc();
  int lo = in.getc();
  if (lo == EOF) return MatchletResult::kEnd;
  gsize length = (gsize(hi) << 8) | gsize(lo);
  if (!in.read_bytes(m.value, length)) return MatchletResult::kEnd;

  c = in.getc();
  if (c == '&') {
    if (!in.read_bytes(m.mask, length)) return MatchletResult::kEnd;
    m.has_mask = true;
    c = in.getc();
  }
  if (c == '~') {
    m.word_size = in.read_number();
    if (in.at_end()) return MatchletResult::kEnd;
    if (m.word_size != 0 && m.word_size != 1 && m.word_size != 2 && m.word_size != 4) return MatchletResult::kError;
    c = in.getc();
  }
  if (c == '+') {
    m.range_length = in.read_number();
    if (in.at_end()) return MatchletResult::kEnd;
    if (m.range_length < 0) return MatchletResult::kError;
    c = in.getc();
  }
  if (c == EOF) return MatchletResult::kEnd;
  if (c != '\n') return MatchletResult::kError;

  if (m.word_size == 2 || m.word_size == 4) {
    if (length % gsize(m.word_size) != 0) return MatchletResult::kError;
    swap_words(m.value, m.word_size);
    if (m.has_mask) swap_words(m.mask, m.word_size);
  }
  return MatchletResult::kOk;
}

void dravik_vfs_mime_legacy_parse_magic(LegacyState* state, const gchar* filename) {
  gchar* contents = nullptr;
  gsize length = 0;
  if (!g_file_get_contents(filename, &contents, &length, nullptr)) return;
  if (length < 12 || memcmp(contents, "MIME-Magic\0\n", 12) != 0) {
    g_free(contents);
    return;
  }

  MagicReader in(contents + 12, length - 12);
  MagicSection* section = nullptr;
  guint n_too_deep = 0;
  while (!in.at_end()) {
    if (section == nullptr) {
      // Looking for a section header; anything else is skipped by lines.
      int c = in.getc();
      if (c == EOF) break;
      if (c != '[') {
        if (c != '\n') in.skip_line();
        continue;
      }
      int priority = in.read_number();
      if (in.at_end()) break;
      if (priority < 0 || in.getc() != ':') {
        in.skip_line();
        continue;
      }
      std::string header;
      for (;;) {
        c = in.getc();
        if (c == EOF || c == '\n' || c == '\0') break;
        header.push_back(gchar(c));
      }
      if (c == EOF) break;
      gsize bracket = header.find(']');
      if (bracket == std::string::npos) {
        // The newline is gone already, so this also takes the next line.
        in.skip_line();
        continue;
      }
      if (c == '\0') in.skip_line();
      header.resize(bracket);
      section = new MagicSection;
      section->priority = priority;
      section->mime_type = g_string_chunk_insert_const(state->chunk, header.c_str());
      continue;
    }

    int c = in.peek();
    if (c == EOF) break;
    if (c == '[') {
      finish_section(state, section, &n_too_deep);
      section = nullptr;
      continue;
    }
    if (c == '\n') {
      in.getc();
      continue;
    }
    Matchlet m;
    MatchletResult result = read_matchlet(in, m);
    if (result == MatchletResult::kOk) {
      // Only indent levels 0 to 63 can be matched; the rest of a deeper
      // section is still read, so that the next section is found.
      if (m.indent >= kMaxMatchletDepth) section->too_deep = true;
      if (!section->too_deep) section->matchlets.push_back(std::move(m));
    } else if (result == MatchletResult::kError) {
      delete section;
      section = nullptr;
      if (in.last() != '\n') in.skip_line();
    } else {
      break;
    }
  }
  if (section != nullptr) finish_section(state, section, &n_too_deep);
  g_free(contents);
  if (n_too_deep > 0)
    g_warning("%s: %u magic rule(s) nesting deeper than %d levels ignored", filename, n_too_deep,
              kMaxMatchletDepth);
}

bool matchlet_value_matches(const Matchlet& m, const guchar* data, gsize length) {
  if (m.range_length <= 0) return false;
  gsize value_length = m.value.size();
  if (gsize(m.offset) + value_length > length) return false;
  const guchar* value = reinterpret_cast<const guchar*>(m.value.data());
  const guchar* mask = reinterpret_cast<const guchar*>(m.mask.data());
  for (int i = 0; i < m.range_length; ++i) {
    gsize start = gsize(m.offset) + gsize(i);
    if (start + value_length > length) break;
    // Without a mask a match can only start at the value's first byte:
    // long ranges over the data are skipped to its next occurrence.
    if (!m.has_mask && value_length > 0 && data[start] != value[0]) {
      gsize last = MIN(gsize(m.offset) + gsize(m.range_length), length - value_length + 1);
      if (start + 1 >= last) break;
      const void* found = memchr(data + start + 1, value[0], last - start - 1);
      if (found == nullptr) break;
      i = int(static_cast<const guchar*>(found) - data - gsize(m.offset));
      start = gsize(m.offset) + gsize(i);
    }
    gsize k = 0;
    if (m.has_mask) {
      while (k < value_length && ((data[start + k] ^ value[k]) & mask[k]) == 0) ++k;
    } else {
      while (k < value_length && data[start + k] == value[k]) ++k;
    }
    if (k == value_length) return true;
  }
  return false;
}

// Matches the run of matchlets starting at index at the given indent level.
// Sections deeper than kMaxMatchletDepth were dropped when read, which
// bounds the recursion.
bool dravik_vfs_mime_legacy_magic_compare(const std::vector<Matchlet>& list, gsize index, const guchar* data,
                                          gsize length, int level) {
  if (index >= list.size() || list[index].indent != level) return false;
  while (index < list.size()) {
    const Matchlet& m = list[index];
    if (matchlet_value_matches(m, data, length)) {
      gsize next = index + 1;
      if (next >= list.size() || list[next].indent <= level) return true;
      if (dravik_vfs_mime_legacy_magic_compare(list, next, data, length, level + 1)) return true;
    }
    // Skip this matchlet's children and try the next one at this level.
    ++index;
    while (index < list.size() && list[index].indent > level) ++index;
    if (index >= list.size() || list[index].indent < level) return false;
  }
  return false;
}

const gchar* legacy_lookup_data(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                gint* priority_return) {
  LegacyState* state = state_of(provider);
  for (const MagicSection* section : state->magic) {
    if (dravik_vfs_mime_legacy_magic_compare(section->matchlets, 0, static_cast<const guchar*>(data), length, 0)) {
      if (priority_return != nullptr) *priority_return = section->priority;
      return section->mime_type;
    }
  }
  return nullptr;
}

gboolean legacy_match_data_for_type(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                    const gchar* mime_type, gint* priority_return) {
  // The list is in descending priority: the first section that matches has
  // the highest.
  for (const MagicSection* section : state_of(provider)->magic) {
    if (strcmp(section->mime_type, mime_type) != 0) continue;
    if (dravik_vfs_mime_legacy_magic_compare(section->matchlets, 0, static_cast<const guchar*>(data), length, 0)) {
      if (priority_return != nullptr) *priority_return = section->priority;
      return TRUE;
    }
  }
  return FALSE;
}

guint legacy_lookup_literal(DravikVfsMimeProvider* provider, const gchar* filename, const gchar* lower_filename,
                            const gchar** types, guint max_types) {
  const auto& literals = state_of(provider)->literals;
  guint n = 0;
  auto it = literals.find(filename);
  if (it != literals.end()) {
    for (const PatternType& t : it->second)
      if (n < max_types) types[n++] = t.mime_type;
    return n;
  }
  if (lower_filename == nullptr || (it = literals.find(lower_filename)) == literals.end()) return 0;
  for (const PatternType& t : it->second)
    if (!t.case_sensitive && n < max_types) types[n++] = t.mime_type;
  return n;
}

guint legacy_lookup_suffix(DravikVfsMimeProvider* provider, const gchar* suffix, gboolean ignore_case,
                           const gchar** types, guint max_types) {
  const TrieNode* siblings = state_of(provider)->suffixes;
  const gchar* p = suffix;
  while (*p != '\0') {
    gunichar c = g_utf8_get_char(p);
    if (ignore_case) c = g_unichar_tolower(c);
    p = g_utf8_next_char(p);
    const TrieNode* node = siblings;
    while (node != nullptr && node->character < c) node = node->next;
    if (node == nullptr || node->character != c) return 0;
    if (*p == '\0') return store_types(node->types, types, max_types);
    siblings = node->child;
  }
  return 0;
}

guint legacy_lookup_glob(DravikVfsMimeProvider* provider, const gchar* filename, const gchar* lower_filename,
                         const gchar** types, guint max_types) {
  const std::vector<GlobPattern>& globs = state_of(provider)->globs;
  for (gsize i = 0; i < globs.size(); ++i) {
    const gchar* pattern = globs[i].pattern;
    // Two questions about one pattern, each asked at most once.
    int as_is = -1;
    int lowered = -1;
    auto holds_as_is = [&] {
      if (as_is < 0) as_is = fnmatch(pattern, filename, 0) == 0;
      return as_is == 1;
    };
    auto holds_lowered = [&] {
      if (lowered < 0) lowered = fnmatch(pattern, lower_filename, 0) == 0;
      return lowered == 1;
    };
    // A pattern that ignores case is lower-case itself: it is compared with
    // the lower-cased name, and with the name as it is only where it holds
    // capitals (a hand-written file).
    auto holds = [&](const GlobPattern& glob) {
      if (glob.case_sensitive || lower_filename == nullptr) return holds_as_is();
      return holds_lowered() || (glob.has_upper && holds_as_is());
    };
    if (!holds(globs[i])) continue;
    // The first pattern that matches decides; each of its lines that the
    // match holds for gives a type.
    guint n = 0;
    for (gsize k = i; k < globs.size() && n < max_types; ++k) {
      const GlobPattern& glob = globs[k];
      if (glob.pattern == pattern && holds(glob) && !contains_type(types, n, glob.mime_type))
        types[n++] = glob.mime_type;
    }
    return n;
  }
  return 0;
}

const gchar* legacy_unalias(DravikVfsMimeProvider* provider, const gchar* mime_type) {
  return static_cast<const gchar*>(g_hash_table_lookup(state_of(provider)->aliases, mime_type));
}

guint legacy_get_parents(DravikVfsMimeProvider* provider, const gchar* mime_type, const gchar** parents,
                         guint max_parents) {
  guint n = 0;
  auto* list = static_cast<GList*>(g_hash_table_lookup(state_of(provider)->parents, mime_type));
  for (; list != nullptr && n < max_parents; list = list->next) parents[n++] = static_cast<const gchar*>(list->data);
  return n;
}

GList* legacy_get_stop_characters(DravikVfsMimeProvider* provider) {
  GList* list = nullptr;
  for (const TrieNode* node = state_of(provider)->suffixes; node != nullptr; node = node->next)
    if (node->character <= 127) list = g_list_prepend(list, GUINT_TO_POINTER(node->character));
  return list;
}

gsize legacy_get_max_buffer_extents(DravikVfsMimeProvider* provider) {
  return gsize(state_of(provider)->max_buffer_extents);
}

void legacy_finalize(GObject* object) {
  LegacyState* state = reinterpret_cast<DravikVfsMimeLegacy*>(object)->state;
  for (MagicSection* section : state->magic) delete section;
  free_trie(state->suffixes);
  g_hash_table_destroy(state->aliases);
  g_hash_table_destroy(state->parents);
  g_string_chunk_free(state->chunk);
  delete state;
  G_OBJECT_CLASS(dravik_vfs_mime_legacy_parent_class)->finalize(object);
}

}  // namespace

static void dravik_vfs_mime_legacy_class_init(DravikVfsMimeLegacyClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = legacy_finalize;
  DravikVfsMimeProviderClass* provider_class = DRAVIK_VFS_MIME_PROVIDER_CLASS(klass);
  provider_class->lookup_data = legacy_lookup_data;
  provider_class->lookup_literal = legacy_lookup_literal;
  provider_class->lookup_suffix = legacy_lookup_suffix;
  provider_class->lookup_glob = legacy_lookup_glob;
  provider_class->unalias = legacy_unalias;
  provider_class->get_parents = legacy_get_parents;
  provider_class->get_stop_characters = legacy_get_stop_characters;
  provider_class->get_max_buffer_extents = legacy_get_max_buffer_extents;
  provider_class->match_data_for_type = legacy_match_data_for_type;
}

static void dravik_vfs_mime_legacy_init(DravikVfsMimeLegacy* legacy) {
  auto* state = new LegacyState;
  state->chunk = g_string_chunk_new(1024);
  state->aliases = g_hash_table_new(g_str_hash, g_str_equal);
  state->parents =
      g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, reinterpret_cast<GDestroyNotify>(g_list_free));
  legacy->state = state;
}

DravikVfsMimeProvider* dravik_vfs_mime_legacy_new(const gchar* directory) {
  auto* legacy = static_cast<DravikVfsMimeLegacy*>(g_object_new(DRAVIK_VFS_TYPE_MIME_LEGACY, nullptr));
  LegacyState* state = legacy->state;

  gchar* filename = g_build_filename(directory, "globs2", nullptr);
  CaseSensitiveSet case_sensitive = read_case_sensitive_globs(filename);
  g_free(filename);

  filename = g_build_filename(directory, "globs", nullptr);
  gboolean ok = dravik_vfs_mime_legacy_parse_globs(state, filename, case_sensitive);
  g_free(filename);
  if (!ok) {
    g_object_unref(legacy);
    return nullptr;
  }

  filename = g_build_filename(directory, "aliases", nullptr);
  dravik_vfs_mime_legacy_parse_aliases(state, filename);
  g_free(filename);

  filename = g_build_filename(directory, "subclasses", nullptr);
  dravik_vfs_mime_legacy_parse_subclasses(state, filename);
  g_free(filename);

  filename = g_build_filename(directory, "magic", nullptr);
  dravik_vfs_mime_legacy_parse_magic(state, filename);
  g_free(filename);

  return DRAVIK_VFS_MIME_PROVIDER(legacy);
}

// Provider over the compiled "mime.cache" (format version 1.0), answered by
// walking its big-endian tables in place.
//
// The cache lives in a directory the user may write to, so nothing in it is
// trusted: before the provider is handed out every offset, count and string
// of the tables it reads is checked against the mapped size (and the trees
// for cycles and depth). A file that fails any check is refused as a whole
// and the database falls back to the plain-text files.
//
// This format marks no pattern case-sensitive, so every literal and glob
// also matches the lower-cased name. A pattern may stand in several entries
// with one type each; the name look-ups answer all of them.
#include "vfs/mime/dravik-vfs-mime-cache.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "config/kal-check.h"

// The provider instance. Its parent must stay the first member, as GObject requires and as the
// plain pointer casts in cache_of and cache_finalize rely on.
struct _DravikVfsMimeCache {
  DravikVfsMimeProvider __parent__;
  // The whole file, mapped read-only and unmapped in cache_finalize. The type names the look-ups
  // return point into it, so they hold only as long as the provider lives and callers must not
  // free them.
  const guchar* mapping;
  gsize length;
};

struct _DravikVfsMimeCacheClass {
  DravikVfsMimeProviderClass __parent__;
};

// Also defines dravik_vfs_mime_cache_parent_class, through which cache_finalize chains up.
G_DEFINE_TYPE(DravikVfsMimeCache, dravik_vfs_mime_cache, DRAVIK_VFS_TYPE_MIME_PROVIDER)

namespace {

// Byte positions in the header of the words that hold each table's offset from the start of the
// file. The four bytes before them are the version, compared in dravik_vfs_mime_cache_new.
enum HeaderField {
  kAliasList = 4,
  kParentList = 8,
  kLiteralList = 12,
  kSuffixTree = 16,
  kGlobList = 20,
  kMagicList = 24,
  kNamespaceList = 28,
};

// Four version bytes and seven table offsets of four bytes each: 4 + 7 * 4 = 32.
constexpr gsize kHeaderSize = 32;
// A node is four words: character, type name offset, number of children, offset of the first
// child.
constexpr gsize kSuffixNodeSize = 16;
// A match is four words: priority, type name offset, number of matchlets, offset of the first
// matchlet.
constexpr gsize kMatchSize = 16;
// A matchlet is eight words, of which the one at byte 8 is not read here. The others are range
// start and length, value length, value and mask offsets, then the number of children and the
// offset of the first.
constexpr gsize kMatchletSize = 32;
// Real magic rules nest a handful of levels; anything deeper is refused so
// that matching can recurse safely.
constexpr int kMaxMatchletDepth = 64;

// Reads byte by byte, so neither the host's byte order nor the alignment of the offset matters: 00
// 00 01 2c gives 300. It checks no bounds; the offset must lie in a region the Validator has
// passed.
inline guint32 read32(const guchar* mapping, gsize offset) {
  const guchar* p = mapping + offset;
  return (guint32(p[0]) << 24) | (guint32(p[1]) << 16) | (guint32(p[2]) << 8) | guint32(p[3]);
}

// Walks every table the look-ups use, once, before a provider exists. The look-ups repeat none of
// these checks, so a new read of the mapping there needs its check added here.
class Validator {
 public:
  Validator(const guchar* mapping, gsize length) : m_(mapping), length_(length) {
    // Any offset at or before the last NUL byte has its terminator inside
    // the mapping, which makes every string check O(1).
    const void* nul = memrchr(mapping, 0, length);
    // A mapping without any NUL gives -1, and then every string offset fails, even 0.
    last_nul_ = nul ? gint64(static_cast<const guchar*>(nul) - mapping) : -1;
  }

  bool run() {
    // The length test must stay first: the reads after it take header words up to byte 32. The
    // checks stop at the first failure.
    return length_ >= kHeaderSize && pair_list(read32(m_, kAliasList)) && parent_list(read32(m_, kParentList)) &&
           pair_list(read32(m_, kLiteralList)) && suffix_tree(read32(m_, kSuffixTree)) &&
           pair_list(read32(m_, kGlobList)) && magic_list(read32(m_, kMagicList)) &&
           word(read32(m_, kNamespaceList));
  }

 private:
  // Subtracting from the length, after the offset is known not to exceed it, keeps the sum from
  // wrapping. With 100 bytes, offset 96 and size 4 fit, offset 97 and size 4 do not.
  bool fits(guint64 offset, guint64 size) const { return offset <= length_ && size <= length_ - offset; }
  bool word(guint64 offset) const { return fits(offset, 4); }
  bool string(guint32 offset) const { return gint64(offset) <= last_nul_; }

  // count, then count entries of two string offsets.
  bool pair_list(guint32 offset) {
    if (!word(offset)) return false;
    guint32 count = read32(m_, offset);
    // The count is widened before it is multiplied; in 32 bits a count of 0x20000000 times 8 would
    // wrap to 0 and pass.
    if (!fits(guint64(offset) + 4, guint64(count) * 8)) return false;
    for (guint32 i = 0; i < count; ++i) {
      gsize entry = gsize(offset) + 4 + gsize(i) * 8;
      if (!string(read32(m_, entry)) || !string(read32(m_, entry + 4))) return false;
    }
    return true;
  }

  // Each entry leads from a type name to a record elsewhere in the file: a count, then that many
  // name offsets. The record's own count is checked before its names are read.
  bool parent_list(guint32 offset) {
    if (!word(offset)) return false;
    guint32 count = read32(m_, offset);
    if (!fits(guint64(offset) + 4, guint64(count) * 8)) return false;
    for (guint32 i = 0; i < count; ++i) {
      gsize entry = gsize(offset) + 4 + gsize(i) * 8;
      if (!string(read32(m_, entry))) return false;
      guint32 record = read32(m_, entry + 4);
      if (!word(record)) return false;
      guint32 n = read32(m_, record);
      if (!fits(guint64(record) + 4, guint64(n) * 4)) return false;
      for (guint32 k = 0; k < n; ++k)
        if (!string(read32(m_, gsize(record) + 4 + gsize(k) * 4))) return false;
    }
    return true;
  }

  // A run of count records of the given size starting at first; visited
  // records are counted so that a cycle cannot make the walk endless.
  bool run_fits(guint32 count, guint32 first, gsize record_size, guint64& budget) {
    // An empty run passes whatever its offset says, since nothing is read through it; leaves
    // therefore need no valid child offset.
    if (count == 0) return true;
    if (count > budget) return false;
    budget -= count;
    return fits(first, guint64(count) * record_size);
  }

  // Goes through the tree with a list of pending runs instead of recursion, so a deep tree cannot
  // exhaust the call stack.
  bool suffix_tree(guint32 offset) {
    if (!fits(offset, 8)) return false;
    // Nodes that do not overlap can number no more than this: 160 bytes hold at most 10. A tree
    // whose runs lead back to themselves uses the budget up and is refused.
    guint64 budget = length_ / kSuffixNodeSize;
    std::vector<std::pair<guint32, guint32>> runs;  // (count, first)
    runs.emplace_back(read32(m_, offset), read32(m_, offset + 4));
    while (!runs.empty()) {
      auto [count, first] = runs.back();
      runs.pop_back();
      // The run must be checked before the loop below reads its nodes, and this also limits how
      // many runs are pushed.
      if (!run_fits(count, first, kSuffixNodeSize, budget)) return false;
      for (guint32 i = 0; i < count; ++i) {
        gsize node = gsize(first) + gsize(i) * kSuffixNodeSize;
        if (!string(read32(m_, node + 4))) return false;
        runs.emplace_back(read32(m_, node + 8), read32(m_, node + 12));
      }
    }
    return true;
  }

  // The table starts with three words: the number of matches, the buffer extent that
  // cache_get_max_buffer_extents returns, and the offset of the first match.
  bool magic_list(guint32 offset) {
    if (!fits(offset, 12)) return false;
    guint32 count = read32(m_, offset);
    guint32 first = read32(m_, offset + 8);
    if (!fits(first, guint64(count) * kMatchSize)) return false;
    // One budget serves all matches together, so a matchlet reached from two places counts twice.
    guint64 budget = length_ / kMatchletSize;
    struct Run {
      guint32 count, first;
      int depth;
    };
    std::vector<Run> runs;
    for (guint32 i = 0; i < count; ++i) {
      gsize match = gsize(first) + gsize(i) * kMatchSize;
      if (!string(read32(m_, match + 4))) return false;
      runs.push_back({read32(m_, match + 8), read32(m_, match + 12), 1});
    }
    while (!runs.empty()) {
      Run run = runs.back();
      runs.pop_back();
      // Bounds the recursion of dravik_vfs_mime_cache_matchlet_compare, which follows the same
      // child links on the call stack.
      if (run.depth > kMaxMatchletDepth) return false;
      if (!run_fits(run.count, run.first, kMatchletSize, budget)) return false;
      for (guint32 i = 0; i < run.count; ++i) {
        gsize matchlet = gsize(run.first) + gsize(i) * kMatchletSize;
        guint32 value_length = read32(m_, matchlet + 12);
        guint32 value = read32(m_, matchlet + 16);
        guint32 mask = read32(m_, matchlet + 20);
        if (!fits(value, value_length)) return false;
        // A mask offset of 0 means no mask. Otherwise the mask must be as long as the value,
        // because the two are read side by side.
        if (mask != 0 && !fits(mask, value_length)) return false;
        runs.push_back({read32(m_, matchlet + 24), read32(m_, matchlet + 28), run.depth + 1});
      }
    }
    return true;
  }

  const guchar* m_;
  gsize length_;
  gint64 last_nul_;
};

// An unchecked cast: it holds because these functions are installed only in this class, so the
// provider they get is a DravikVfsMimeCache.
DravikVfsMimeCache* cache_of(DravikVfsMimeProvider* provider) {
  return reinterpret_cast<DravikVfsMimeCache*>(provider);
}

const gchar* string_at(const DravikVfsMimeCache* cache, guint32 offset) {
  return reinterpret_cast<const gchar*>(cache->mapping + offset);
}

gsize pair_entry(guint32 list, gint64 index) {
  // The first word of a list is its count and entries take 8 bytes: entry 3 of a list at 100 is at
  // 100 + 4 + 24 = 128.
  return gsize(list) + 4 + gsize(index) * 8;
}

const gchar* pair_key(const DravikVfsMimeCache* cache, guint32 list, gint64 index) {
  return string_at(cache, read32(cache->mapping, pair_entry(list, index)));
}

const gchar* pair_type(const DravikVfsMimeCache* cache, guint32 list, gint64 index) {
  return string_at(cache, read32(cache->mapping, pair_entry(list, index) + 4));
}

// Binary search of a sorted (key offset, type offset) list: the index of
// an entry with the key, or -1.
gint64 search_pairs(const DravikVfsMimeCache* cache, guint32 list, const gchar* key) {
  guint32 count = read32(cache->mapping, list);
  // Signed 64-bit bounds let an empty list start with high at -1, which skips the loop, and let
  // high fall below 0 when the key sorts before the first entry.
  gint64 low = 0;
  gint64 high = gint64(count) - 1;
  while (high >= low) {
    gint64 middle = (low + high) / 2;
    // The order must be that of strcmp, byte by byte. Validator does not check the order; in an
    // unsorted list a key may be missed, but the reads stay inside the list.
    int cmp = strcmp(pair_key(cache, list, middle), key);
    if (cmp < 0)
      low = middle + 1;
    else if (cmp > 0)
      high = middle - 1;
    else
      return middle;
  }
  return -1;
}

// Any byte outside ASCII counts: the strings are not known to be UTF-8.
bool has_upper(const gchar* s) {
  for (; *s != '\0'; ++s)
    if (g_ascii_isupper(*s) || guchar(*s) >= 0x80) return true;
  return false;
}

// Compares the text, not the pointers, since the same type name may be stored at several offsets.
bool contains_type(const gchar** types, guint n, const gchar* type) {
  for (guint i = 0; i < n; ++i)
    if (strcmp(types[i], type) == 0) return true;
  return false;
}

// The types of every entry of a sorted list that holds the key: equal keys
// stand next to each other, around the one the search found.
guint search_pair_types(const DravikVfsMimeCache* cache, guint32 list, const gchar* key, const gchar** types,
                        guint max_types) {
  // The search may land anywhere among equal keys. For keys a, b, b, b, c it finds b at index 2,
  // the step back goes to 1, and the loop then collects 1 to 3.
  gint64 at = search_pairs(cache, list, key);
  if (at < 0) return 0;
  gint64 count = read32(cache->mapping, list);
  while (at > 0 && strcmp(pair_key(cache, list, at - 1), key) == 0) --at;
  guint n = 0;
  for (; at < count && n < max_types && strcmp(pair_key(cache, list, at), key) == 0; ++at) {
    const gchar* type = pair_type(cache, list, at);
    if (!contains_type(types, n, type)) types[n++] = type;
  }
  return n;
}

// True if the value stands at one of the allowed positions in the data and, where the matchlet has
// children, at least one child matches too. Siblings are thus alternatives and nesting means "and
// also".
bool dravik_vfs_mime_cache_matchlet_compare(const DravikVfsMimeCache* cache, gsize matchlet, const guchar* data,
                                            gsize length) {
  const guchar* m = cache->mapping;
  guint64 range_start = read32(m, matchlet);
  guint64 range_length = read32(m, matchlet + 4);
  guint64 value_length = read32(m, matchlet + 12);
  guint32 value_offset = read32(m, matchlet + 16);
  guint32 mask_offset = read32(m, matchlet + 20);
  guint32 n_children = read32(m, matchlet + 24);
  guint32 first_child = read32(m, matchlet + 28);

  // A value that does not fit even at the first position cannot match: start 8 and 4 value bytes
  // need 12 bytes of data. Being 64-bit, the sums do not wrap.
  if (range_start + range_length > G_MAXUINT32 || range_start + value_length > length) return false;
  const guchar* value = m + value_offset;
  const guchar* mask = mask_offset ? m + mask_offset : nullptr;

  // A range length of 1 tries range_start alone, and 0 matches nothing. Later positions only move
  // further right, so the first one that runs past the data ends the loop.
  for (guint64 i = 0; i < range_length; ++i) {
    guint64 start = range_start + i;
    if (start + value_length > length) break;
    guint64 k = 0;
    // Only bits set in the mask count: data 0x4a against value 0x4f under mask 0xf0 differs by
    // 0x05, which the mask clears, so the byte matches.
    if (mask != nullptr) {
      while (k < value_length && ((data[start + k] ^ value[k]) & mask[k]) == 0) ++k;
    } else {
      while (k < value_length && data[start + k] == value[k]) ++k;
    }
    if (k != value_length) continue;
    if (n_children == 0) return true;
    // Children carry their own ranges, counted from the start of the data and not from where this
    // value was found. A later position could not change their answer, so the first hit decides.
    for (guint32 c = 0; c < n_children; ++c)
      if (dravik_vfs_mime_cache_matchlet_compare(cache, gsize(first_child) + gsize(c) * kMatchletSize, data, length))
        return true;
    return false;
  }
  return false;
}

// The first match in file order answers, and priorities are reported but not compared, so the
// result depends on the order in which the file lists its matches.
const gchar* cache_lookup_data(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                               gint* priority_return) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  const guchar* m = cache->mapping;
  guint32 list = read32(m, kMagicList);
  guint32 n_matches = read32(m, list);
  guint32 first = read32(m, list + 8);
  for (guint32 i = 0; i < n_matches; ++i) {
    gsize match = gsize(first) + gsize(i) * kMatchSize;
    guint32 n_matchlets = read32(m, match + 8);
    guint32 first_matchlet = read32(m, match + 12);
    // The top-level matchlets of a match are alternatives; one is enough.
    for (guint32 k = 0; k < n_matchlets; ++k) {
      if (dravik_vfs_mime_cache_matchlet_compare(cache, gsize(first_matchlet) + gsize(k) * kMatchletSize,
                                                 static_cast<const guchar*>(data), length)) {
        if (priority_return != nullptr) *priority_return = gint(read32(m, match));
        return string_at(cache, read32(m, match + 4));
      }
    }
  }
  return nullptr;
}

// Unlike cache_lookup_data, this looks through all matches, since a type may have several, and
// reports the highest priority among those that fit the data.
gboolean cache_match_data_for_type(DravikVfsMimeProvider* provider, gconstpointer data, gsize length,
                                   const gchar* mime_type, gint* priority_return) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  const guchar* m = cache->mapping;
  guint32 list = read32(m, kMagicList);
  guint32 n_matches = read32(m, list);
  guint32 first = read32(m, list + 8);
  bool found = false;
  guint32 best = 0;
  for (guint32 i = 0; i < n_matches; ++i) {
    gsize match = gsize(first) + gsize(i) * kMatchSize;
    guint32 priority = read32(m, match);
    // A match that could not raise the result is skipped before the data is compared: after a hit
    // at 50, one at 40 is passed over and one at 80 is tried. The found flag lets a first match of
    // priority 0 count.
    if ((found && priority <= best) || strcmp(string_at(cache, read32(m, match + 4)), mime_type) != 0) continue;
    guint32 n_matchlets = read32(m, match + 8);
    guint32 first_matchlet = read32(m, match + 12);
    for (guint32 k = 0; k < n_matchlets; ++k) {
      if (dravik_vfs_mime_cache_matchlet_compare(cache, gsize(first_matchlet) + gsize(k) * kMatchletSize,
                                                 static_cast<const guchar*>(data), length)) {
        found = true;
        best = priority;
        break;
      }
    }
  }
  // Without a hit the caller's priority is left as it was.
  if (found && priority_return != nullptr) *priority_return = gint(best);
  return found;
}

guint cache_lookup_literal(DravikVfsMimeProvider* provider, const gchar* filename, const gchar* lower_filename,
                           const gchar** types, guint max_types) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  guint32 list = read32(cache->mapping, kLiteralList);
  guint n = search_pair_types(cache, list, filename, types, max_types);
  // The lower-cased name is tried only when the exact one gave nothing, so types for the two
  // spellings are never mixed.
  if (n == 0 && lower_filename != nullptr) n = search_pair_types(cache, list, lower_filename, types, max_types);
  return n;
}

// Null means that the name is not listed as an alias, not that the type is unknown.
const gchar* cache_unalias(DravikVfsMimeProvider* provider, const gchar* mime_type) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  guint32 list = read32(cache->mapping, kAliasList);
  gint64 at = search_pairs(cache, list, mime_type);
  return at >= 0 ? pair_type(cache, list, at) : nullptr;
}

// Globs cannot be searched by key, so every pattern is tried in file order and the first that
// matches decides; other patterns that would match as well are not considered.
guint cache_lookup_glob(DravikVfsMimeProvider* provider, const gchar* filename, const gchar* lower_filename,
                        const gchar** types, guint max_types) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  guint32 list = read32(cache->mapping, kGlobList);
  gint64 count = read32(cache->mapping, list);
  for (gint64 i = 0; i < count; ++i) {
    // The update tool writes patterns that ignore case lower-cased: the
    // name as it is matters besides only for a pattern with capitals.
    const gchar* pattern = pair_key(cache, list, i);
    if (lower_filename == nullptr ? fnmatch(pattern, filename, 0) != 0
                                  : fnmatch(pattern, lower_filename, 0) != 0 &&
                                        (!has_upper(pattern) || fnmatch(pattern, filename, 0) != 0))
      continue;
    // The same pattern in later entries holds for the name as well.
    guint n = 0;
    // Starting at i is enough: an earlier entry with the same pattern would have matched already.
    // The list need not be sorted, so the scan goes on to its end.
    for (gint64 k = i; k < count && n < max_types; ++k) {
      const gchar* type = pair_type(cache, list, k);
      if (strcmp(pair_key(cache, list, k), pattern) == 0 && !contains_type(types, n, type)) types[n++] = type;
    }
    return n;
  }
  return 0;
}

// Scans the whole list instead of searching it, so it needs no order and gathers the parents from
// every entry of the type, up to max_parents. A parent listed twice is returned twice.
guint cache_get_parents(DravikVfsMimeProvider* provider, const gchar* mime_type, const gchar** parents,
                        guint max_parents) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  const guchar* m = cache->mapping;
  guint32 list = read32(m, kParentList);
  guint32 count = read32(m, list);
  guint n = 0;
  if (count == 0 || max_parents == 0) return 0;
  for (guint32 i = 0; i < count && n < max_parents; ++i) {
    gsize entry = gsize(list) + 4 + gsize(i) * 8;
    if (strcmp(string_at(cache, read32(m, entry)), mime_type) != 0) continue;
    guint32 record = read32(m, entry + 4);
    guint32 n_parents = read32(m, record);
    for (guint32 k = 0; k < n_parents && n < max_parents; ++k)
      parents[n++] = string_at(cache, read32(m, gsize(record) + 4 + gsize(k) * 4));
  }
  return n;
}

// Walks the tree from the first character of the suffix to the last, one level for each. For "gz"
// it finds g among the roots, then z among the children of g, and answers with the type at z.
guint dravik_vfs_mime_cache_lookup_suffix(DravikVfsMimeProvider* provider, const gchar* suffix, gboolean ignore_case,
                                          const gchar** types, guint max_types) {
  // g_utf8_get_char and g_utf8_next_char below need valid UTF-8; other text is answered with 0.
  kal_return_val_if_fail(g_utf8_validate (suffix, -1, NULL), 0);
  const DravikVfsMimeCache* cache = cache_of(provider);
  const guchar* m = cache->mapping;
  guint32 tree = read32(m, kSuffixTree);
  guint32 count = read32(m, tree);
  guint32 first = read32(m, tree + 4);
  const gchar* p = suffix;
  while (*p != '\0') {
    gunichar c = g_utf8_get_char(p);
    // Only the suffix is lower-cased, not the tree, so a node with a capital is not reached when
    // case is ignored.
    if (ignore_case) c = g_unichar_tolower(c);
    p = g_utf8_next_char(p);

    // Siblings are searched by halves and so must be sorted by character. A node without children
    // has count 0, which puts high at -1 and ends the look-up without a hit.
    gint64 low = 0;
    gint64 high = gint64(count) - 1;
    gsize found = 0;
    bool hit = false;
    while (high >= low) {
      gint64 middle = (low + high) / 2;
      gsize node = gsize(first) + gsize(middle) * kSuffixNodeSize;
      guint32 character = read32(m, node);
      if (character < c) {
        low = middle + 1;
      } else if (character > c) {
        high = middle - 1;
      } else {
        found = node;
        hit = true;
        break;
      }
    }
    if (!hit) return 0;
    if (*p == '\0') {
      const gchar* mime_type = string_at(cache, read32(m, found + 4));
      // A node with an empty type name is only a step towards longer suffixes: if just "tar" is
      // listed, "ta" ends at such a node and gives 0.
      if (*mime_type == '\0' || max_types == 0) return 0;
      types[0] = mime_type;
      return 1;
    }
    count = read32(m, found + 8);
    first = read32(m, found + 12);
  }
  return 0;
}

// Gathers the characters suffixes can begin with, from the top level of the tree alone. Those
// above 127 are left out.
GList* cache_get_stop_characters(DravikVfsMimeProvider* provider) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  const guchar* m = cache->mapping;
  guint32 tree = read32(m, kSuffixTree);
  guint32 count = read32(m, tree);
  guint32 first = read32(m, tree + 4);
  GList* list = nullptr;
  for (guint32 i = 0; i < count; ++i) {
    guint32 character = read32(m, gsize(first) + gsize(i) * kSuffixNodeSize);
    // The characters are stored in the list's data pointers themselves, so only the list needs
    // freeing, not its elements.
    if (character <= 127 && g_list_find(list, GUINT_TO_POINTER(character)) == nullptr)
      list = g_list_prepend(list, GUINT_TO_POINTER(character));
  }
  return list;
}

// This number is handed on as the file states it; Validator checks that it can be read, not how
// large it is.
gsize cache_get_max_buffer_extents(DravikVfsMimeProvider* provider) {
  const DravikVfsMimeCache* cache = cache_of(provider);
  return read32(cache->mapping, read32(cache->mapping, kMagicList) + 4);
}

void cache_finalize(GObject* object) {
  DravikVfsMimeCache* cache = reinterpret_cast<DravikVfsMimeCache*>(object);
  // The mapping is null if the object was created without dravik_vfs_mime_cache_new. The parent's
  // finalize comes last because it ends the instance.
  if (cache->mapping != nullptr) munmap(const_cast<guchar*>(cache->mapping), cache->length);
  G_OBJECT_CLASS(dravik_vfs_mime_cache_parent_class)->finalize(object);
}

}  // namespace

// Connects the look-ups to the provider's virtual methods, through which callers reach them
// without knowing which kind of provider answers.
static void dravik_vfs_mime_cache_class_init(DravikVfsMimeCacheClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = cache_finalize;
  DravikVfsMimeProviderClass* provider_class = DRAVIK_VFS_MIME_PROVIDER_CLASS(klass);
  provider_class->lookup_data = cache_lookup_data;
  provider_class->lookup_literal = cache_lookup_literal;
  provider_class->lookup_suffix = dravik_vfs_mime_cache_lookup_suffix;
  provider_class->lookup_glob = cache_lookup_glob;
  provider_class->unalias = cache_unalias;
  provider_class->get_parents = cache_get_parents;
  provider_class->get_stop_characters = cache_get_stop_characters;
  provider_class->get_max_buffer_extents = cache_get_max_buffer_extents;
  provider_class->match_data_for_type = cache_match_data_for_type;
}

static void dravik_vfs_mime_cache_init(DravikVfsMimeCache* cache) {
  cache->mapping = nullptr;
  cache->length = 0;
}

// Returns a new reference, or null if the file is absent, unreadable, not a regular file, of
// another version or refused by Validator. The object is created last, so no failure has to undo
// it.
DravikVfsMimeProvider* dravik_vfs_mime_cache_new(const gchar* directory) {
  gchar* filename = g_build_filename(directory, "mime.cache", nullptr);
  int fd = open(filename, O_RDONLY | O_CLOEXEC);
  g_free(filename);
  if (fd < 0) return nullptr;

  struct stat st;
  // Four bytes are the least the version test below reads; the full header size is left to
  // Validator. An empty file must not reach mmap either, which fails for length 0.
  if (fstat(fd, &st) < 0 || st.st_size < 4 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  gsize length = gsize(st.st_size);
  void* mapping = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (mapping == MAP_FAILED) {
    close(fd);
    return nullptr;
  }
  const guchar* bytes = static_cast<const guchar*>(mapping);
  // Two big-endian 16-bit numbers, major 1 and minor 0. The version is compared before Validator
  // runs, since the table layout it assumes belongs to this version.
  if (bytes[0] != 0 || bytes[1] != 1 || bytes[2] != 0 || bytes[3] != 0 || !Validator(bytes, length).run()) {
    munmap(mapping, length);
    close(fd);
    return nullptr;
  }
  posix_madvise(mapping, length, POSIX_MADV_WILLNEED);
  // A mapping stays valid after its descriptor is closed, so only the mapping has to be kept.
  close(fd);

  auto* cache = static_cast<DravikVfsMimeCache*>(g_object_new(DRAVIK_VFS_TYPE_MIME_CACHE, nullptr));
  // From here the object owns the mapping, and cache_finalize unmaps it with this same length.
  cache->mapping = bytes;
  cache->length = length;
  return DRAVIK_VFS_MIME_PROVIDER(cache);
}

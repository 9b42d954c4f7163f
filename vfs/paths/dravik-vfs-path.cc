/*
 * Represents a file or trash path as a chain of reference-counted nodes, each holding one
 * component and a reference to its parent. Strings and URIs are parsed into nodes from the root
 * down and written back by walking from the leaf up, first to measure and then to fill the buffer
 * from its end. The nodes from the root to the home folder are made once by _dravik_vfs_path_init
 * and shared, so that call must precede the other uses, and _dravik_vfs_path_shutdown must come
 * after the last path is released. Reference counts are atomic.
 */
#include "vfs/paths/dravik-vfs-path.h"
#include "vfs/paths/dravik-vfs-path-private.h"

#include <errno.h>
#include <glib/gi18n-lib.h>
#include <string.h>

#include <utility>
#include <vector>

#include "config/kal-check.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"

// A node is one allocation: the three words below, then the name, padded
// with NULs to whole 32-bit words (at least one NUL), so that two names can
// be compared four bytes at a time.
struct _DravikVfsPath {
  // Adding or subtracting 1 leaves the scheme bit alone as long as the count stays below 2^30, so
  // both can live in one atomic word.
  gint ref_count;  // bits 0-29 the count, bit 30 the scheme
  // Holds a reference for nodes made by new_node. NULL marks a root, either the file-system root
  // or the trash root.
  DravikVfsPath* parent;
  // Zero until set through _dravik_vfs_path_set_type_hint. It takes no part in hashing or
  // equality.
  guint type_hint;
};

// Has its own allocation, apart from the home block, and is NULL outside the span between init and
// shutdown.
DravikVfsPath* _dravik_vfs_path_trash_root = nullptr;

namespace {

// Strips the scheme bit, so that a trash node with one holder also compares equal to 1.
constexpr gint kCountMask = ~DRAVIK_VFS_PATH_SCHEME_MASK;

// Root, then one node per component of the home folder; the last is the
// home folder itself. The array and the nodes are one allocation.
DravikVfsPath** home_components = nullptr;
// Counts the root too: a home of "/home/u" gives 3, with the home folder at index 2. If the home
// is "/", the count is 1 and the root doubles as the home.
guint n_home_components = 0;

// The name begins directly behind the struct in the same allocation, so it lives exactly as long
// as its node.
inline gchar* node_name(const DravikVfsPath* path) {
  return reinterpret_cast<gchar*>(const_cast<DravikVfsPath*>(path)) + sizeof(DravikVfsPath);
}

// Rounds up to a multiple: align_up(28, 8) is 35 / 8 * 8 = 32, and 32 stays 32.
inline gsize align_up(gsize n, gsize to) {
  return (n + to - 1) / to * to;
}

// The + 1 guarantees room for a NUL even if the length is a multiple of four: 3 gives 4, but 4
// gives 8.
inline gsize padded_size(gsize length) {
  return (length / 4 + 1) * 4;
}

// Takes the length without the NUL. With 8-byte pointers the struct has 24 bytes, so "home" needs
// 24 + 8 = 32.
inline gsize node_size(gsize name_length) {
  return sizeof(DravikVfsPath) + padded_size(name_length);
}

// Fills a node at MEMORY; the caller has taken the reference on PARENT.
DravikVfsPath* init_node(gpointer memory, gint ref_count, DravikVfsPath* parent, const gchar* name,
                         gsize length) {
  // The name may be a slice of a longer string, so the length is decisive and no NUL is expected
  // at its end.
  auto* node = static_cast<DravikVfsPath*>(memory);
  node->ref_count = ref_count;
  node->parent = parent;
  node->type_hint = 0;
  gchar* dest = node_name(node);
  memcpy(dest, name, length);
  // The whole padding is cleared because names_equal reads complete words; leftover bytes after
  // the first NUL would make equal names differ.
  memset(dest + length, 0, padded_size(length) - length);
  return node;
}

// A new node below PARENT taking over the caller's reference on PARENT.
DravikVfsPath* new_node(DravikVfsPath* parent, const gchar* name, gsize length) {
  // A child inherits the scheme of its parent, so a whole chain has one scheme and checking the
  // leaf is enough.
  gint scheme = g_atomic_int_get(&parent->ref_count) & DRAVIK_VFS_PATH_SCHEME_MASK;
  // The count starts at 1, which is the reference handed to the caller.
  return init_node(g_malloc(node_size(length)), scheme | 1, parent, name, length);
}

// Read atomically because other threads may be changing the count in the same word.
inline gint scheme_of(const DravikVfsPath* path) {
  return g_atomic_int_get(&path->ref_count) & DRAVIK_VFS_PATH_SCHEME_MASK;
}

// Word-wise comparison up to and including the word whose last byte is
// the padding NUL.
gboolean names_equal(const DravikVfsPath* a, const DravikVfsPath* b) {
  const auto* wa = reinterpret_cast<const guint32*>(node_name(a));
  const auto* wb = reinterpret_cast<const guint32*>(node_name(b));
  for (;; ++wa, ++wb) {
    // For "home" and "home2" the first words agree and end in 'e', so the loop goes on; the second
    // words, four NULs against '2' and three NULs, differ.
    if (*wa != *wb) return FALSE;
    // Names contain no NUL of their own, so one in the last byte can come from the padding alone.
    // The words are equal at this point, so looking at one side covers both, and neither pointer
    // runs past its node.
    if (reinterpret_cast<const gchar*>(wa)[3] == '\0') return TRUE;
  }
}

// Bytes of a name that stay as they are in a URI.
inline bool uri_char_allowed(guchar c) {
  // The percent sign is outside these ranges and is therefore escaped itself; left as it is, a
  // file named "a%20" would read back with a space. Space, '#', '?' and bytes from 0x80 up are
  // escaped too.
  return c == 0x21 || c == 0x24 || (c >= 0x26 && c <= 0x3A) || c == 0x3D ||
         (c >= 0x40 && c <= 0x5A) || c == 0x5F || (c >= 0x61 && c <= 0x7A) || c == 0x7E;
}

// Must agree byte for byte with write_escaped_backwards, since buffers are sized from it: "a b"
// counts 1 + 3 + 1 = 5.
gsize escaped_length(const gchar* name) {
  gsize n = 0;
  for (const guchar* s = reinterpret_cast<const guchar*>(name); *s != '\0'; ++s)
    n += uri_char_allowed(*s) ? 1 : 3;
  return n;
}

// Writes the escaped NAME ending just before END; returns its start.
gchar* write_escaped_backwards(gchar* end, const gchar* name, gsize escaped) {
  // The start is found by stepping back by the known length, and the text is then written
  // forwards. No NUL is written, because the byte at END already belongs to the following
  // component or the terminator. A space (0x20) becomes "%20".
  static const char hex[] = "0123456789ABCDEF";
  gchar* out = end - escaped;
  gchar* p = out;
  for (const guchar* s = reinterpret_cast<const guchar*>(name); *s != '\0'; ++s) {
    if (uri_char_allowed(*s)) {
      *p++ = static_cast<gchar>(*s);
    } else {
      *p++ = '%';
      *p++ = hex[*s >> 4];
      *p++ = hex[*s & 0xF];
    }
  }
  return out;
}

// Includes the NUL. For "/etc/fstab" it is 1 + 6 + 4 = 11; the root alone needs 2, for its slash
// and the NUL.
gsize string_size(const DravikVfsPath* path) {
  if (path->parent == nullptr) return 2;
  gsize size = 1;
  for (const DravikVfsPath* p = path; p->parent != nullptr; p = p->parent)
    size += strlen(node_name(p)) + 1;
  return size;
}

// The size must be the result of string_size for the same path: the text is laid down from the
// end, and a larger size would leave a gap at the front of the buffer.
void write_string(const DravikVfsPath* path, gchar* buffer, gsize size) {
  // The loop below skips a node without parent, so the root would otherwise come out as an empty
  // string.
  if (path->parent == nullptr) {
    buffer[0] = '/';
    buffer[1] = '\0';
    return;
  }
  gchar* pos = buffer + size - 1;
  *pos = '\0';
  for (const DravikVfsPath* p = path; p->parent != nullptr; p = p->parent) {
    gsize length = strlen(node_name(p));
    pos -= length;
    memcpy(pos, node_name(p), length);
    *--pos = '/';
  }
}

// URI length without the NUL.
gsize uri_length(const DravikVfsPath* path) {
  gsize length = scheme_of(path) == DRAVIK_VFS_PATH_SCHEME_TRASH ? 9 : 8;
  gsize below_root = 0;
  for (const DravikVfsPath* p = path; p->parent != nullptr; p = p->parent) {
    length += escaped_length(node_name(p));
    ++below_root;
  }
  // The prefix ends in a slash already, so n components need n - 1 separators. "/etc/fstab" gives
  // 8 + 5 + 3 + 1 = 17 characters.
  if (below_root > 1) length += below_root - 1;
  return length;
}

// Writes length + 1 bytes, where length must come from uri_length for this path. For a root the
// loop does nothing and the prefix is the complete URI.
void write_uri(const DravikVfsPath* path, gchar* buffer, gsize length) {
  const gchar* prefix = scheme_of(path) == DRAVIK_VFS_PATH_SCHEME_TRASH ? "trash:///" : "file:///";
  gsize prefix_length = strlen(prefix);
  memcpy(buffer, prefix, prefix_length);
  gchar* pos = buffer + length;
  *pos = '\0';
  for (const DravikVfsPath* p = path; p->parent != nullptr; p = p->parent) {
    const gchar* name = node_name(p);
    pos = write_escaped_backwards(pos, name, escaped_length(name));
    // A component directly below the root gets its slash from the prefix; a second one would add a
    // byte that uri_length did not count.
    if (p->parent->parent != nullptr) *--pos = '/';
  }
}

void set_bad_uri(GError** error, const gchar* identifier) {
  g_set_error(error, G_CONVERT_ERROR, G_CONVERT_ERROR_BAD_URI, _("The URI \"%s\" is invalid"),
              identifier);
}

// A trash path must stay inside the trash: no "." or ".." component, and
// no first-level item whose file id (after the "N-") is "." or "..".
gboolean trash_relative_is_safe(const gchar* relative) {
  // The item rule applies to the first component alone; deeper names belong to the contents of a
  // trashed folder and are checked just for being "." or ".." themselves.
  gboolean first = TRUE;
  for (const gchar* s = relative; *s != '\0';) {
    while (*s == '/') ++s;
    if (*s == '\0') break;
    // strchrnul yields the terminating NUL if there is no further slash, so the last component
    // needs no special case.
    const gchar* end = strchrnul(s, '/');
    gsize length = end - s;
    if ((length == 1 && s[0] == '.') || (length == 2 && s[0] == '.' && s[1] == '.'))
      return FALSE;
    if (first) {
      const gchar* dash = static_cast<const gchar*>(memchr(s, '-', length));
      if (dash != nullptr) {
        // The id is what follows the first dash: "3-.." has an id of two dots and is refused,
        // while "3-..a" has three characters and passes.
        gsize id_length = end - (dash + 1);
        if ((id_length == 1 && dash[1] == '.') ||
            (id_length == 2 && dash[1] == '.' && dash[2] == '.'))
          return FALSE;
      }
      first = FALSE;
    }
    s = end;
  }
  return TRUE;
}

}  // namespace

// Boxed copies are references. Copying a list makes new links but shares the path nodes.
G_DEFINE_BOXED_TYPE(DravikVfsPath, dravik_vfs_path, dravik_vfs_path_ref, dravik_vfs_path_unref)
G_DEFINE_BOXED_TYPE(DravikVfsPathList, dravik_vfs_path_list, dravik_vfs_path_list_copy,
                    dravik_vfs_path_list_free)

void _dravik_vfs_path_init(void) {
  // A second init without a shutdown would replace the block that living paths still point into.
  g_return_if_fail(home_components == nullptr);

  const gchar* home = g_get_home_dir();
  // Splitting "/home/u" gives an empty first part, then "home" and "u". The empty parts, also
  // those from doubled slashes, are skipped in both passes below.
  kal::GStrv parts(g_strsplit(home != nullptr ? home : "/", "/", -1));
  guint n = 1;
  gsize bytes = 0;
  for (gchar** p = parts.get(); *p != nullptr; ++p) {
    if (**p == '\0') continue;
    ++n;
    // First pass: count and measure. Each node is rounded to pointer size, because the next one
    // follows directly and holds a pointer that must be aligned.
    bytes += align_up(node_size(strlen(*p)), sizeof(gpointer));
  }
  gsize array_bytes = align_up(n * sizeof(DravikVfsPath*), sizeof(gpointer));
  gsize root_bytes = align_up(node_size(1), sizeof(gpointer));
  // For "/home/u" with 8-byte pointers this is 24 for the array, 32 for the root and 32 for each
  // of the two names, 120 in all.
  auto* block = static_cast<gchar*>(g_malloc(array_bytes + root_bytes + bytes));

  home_components = reinterpret_cast<DravikVfsPath**>(block);
  gchar* pos = block + array_bytes;
  // The single reference belongs to the array. It keeps dravik_vfs_path_unref from calling g_free
  // on a node inside the block, provided that callers balance their references.
  home_components[0] = init_node(pos, 1, nullptr, "/", 1);
  pos += root_bytes;
  guint i = 1;
  for (gchar** p = parts.get(); *p != nullptr; ++p) {
    if (**p == '\0') continue;
    gsize length = strlen(*p);
    // The parent is stored without an extra reference. Shared nodes are freed as a block, so they
    // never release their parents, and shutdown can expect a count of exactly 1.
    home_components[i] = init_node(pos, 1, home_components[i - 1], *p, length);
    // The step must match the measure of the first pass, or the nodes would run past the block.
    pos += align_up(node_size(length), sizeof(gpointer));
    ++i;
  }
  n_home_components = n;

  // Bears the same name "/" as the file-system root; the scheme bit is what tells the two apart.
  _dravik_vfs_path_trash_root = init_node(g_malloc(node_size(1)), 1 | DRAVIK_VFS_PATH_SCHEME_TRASH,
                                          nullptr, "/", 1);
}

// Must run after the last path has been released: a leftover reference on a shared node aborts the
// program here.
void _dravik_vfs_path_shutdown(void) {
  g_return_if_fail(home_components != nullptr);
  // A path still alive below the shared nodes would point into freed
  // memory; that is a leak elsewhere and must not pass silently.
  for (guint n = 0; n < n_home_components; ++n)
    if (G_UNLIKELY(g_atomic_int_get(&home_components[n]->ref_count) != 1))
      g_assertion_message_expr(G_LOG_DOMAIN, "dravik-vfs-path", __LINE__, __func__,
                               "home_components[n]->ref_count == 1");
  if (G_UNLIKELY(g_atomic_int_get(&_dravik_vfs_path_trash_root->ref_count) !=
                 (1 | DRAVIK_VFS_PATH_SCHEME_TRASH)))
    g_assertion_message_expr(G_LOG_DOMAIN, "dravik-vfs-path", __LINE__, __func__,
                             "_dravik_vfs_path_trash_root->ref_count == (1 | "
                             "DRAVIK_VFS_PATH_SCHEME_TRASH)");
  // Frees the array together with the shared nodes, which lie in the same block.
  g_free(home_components);
  home_components = nullptr;
  n_home_components = 0;
  g_free(_dravik_vfs_path_trash_root);
  _dravik_vfs_path_trash_root = nullptr;
}

DravikVfsPath* _dravik_vfs_path_new_relative(DravikVfsPath* parent, const gchar* relative_path) {
  // This reference passes to the first new node as its parent link, so the caller's own reference
  // stays untouched. With an empty relative name it is returned directly, and the result is PARENT
  // itself.
  DravikVfsPath* current = dravik_vfs_path_ref(parent);
  const gchar* s = relative_path;
  while (*s == '/') ++s;
  while (*s != '\0') {
    const gchar* end = strchrnul(s, '/');
    // Dots are not interpreted here; "." would become a component like any other.
    current = new_node(current, s, end - s);  // takes over current's reference
    s = end;
    while (*s == '/') ++s;
  }
  return current;
}

DravikVfsPath* dravik_vfs_path_new(const gchar* identifier, GError** error) {
  kal_return_val_if_fail(identifier != NULL, nullptr);
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);

  // The root is the default starting point; a trash URI or a match with the home folder replaces
  // it below.
  DravikVfsPath* base = home_components[0];
  kal::GChars filename;
  if (identifier[0] == '/') {
    // An absolute file name is cleaned of "." and ".." first, so that spellings such as "/a/./b"
    // and "/a/b" give equal paths.
    filename.reset(dravik_vfs_canonicalize_filename(identifier));
  } else {
    // Handles file URIs including their escapes. Its error is dropped, because a failure may just
    // mean that this is a trash URI.
    filename.reset(g_filename_from_uri(identifier, nullptr, nullptr));
    if (!filename) {
      if (strncmp(identifier, "trash:", 6) != 0) {
        set_bad_uri(error, identifier);
        return nullptr;
      }
      const gchar* rest = identifier + 6;
      while (*rest == '/') ++rest;
      // "trash:" with nothing but slashes behind it is the trash itself.
      if (*rest == '\0') return dravik_vfs_path_ref(_dravik_vfs_path_trash_root);
      kal::GChars file_uri(g_strconcat("file:/", rest, nullptr));
      filename.reset(g_filename_from_uri(file_uri.get(), nullptr, nullptr));
      if (!filename) {
        set_bad_uri(error, identifier);
        return nullptr;
      }
      // Checked after the unescaping, so that "%2E%2E" is recognised as "..".
      if (!trash_relative_is_safe(filename.get())) {
        g_set_error(error, G_FILE_ERROR, G_FILE_ERROR_INVAL,
                    _("The URI \"%s\" does not refer to a valid resource in the trash"), identifier);
        return nullptr;
      }
      base = _dravik_vfs_path_trash_root;
    }
  }

  const gchar* s = filename.get();
  while (*s == '/') ++s;
  // Trash paths skip this step, since their nodes must hang below the trash root.
  if (base == home_components[0]) {
    // Paths at or below the home folder share its nodes.
    for (guint i = 1; i < n_home_components; ++i) {
      while (*s == '/') ++s;
      // The path ends at or above the home folder, and base is already the node for it.
      if (*s == '\0') break;
      const gchar* name = node_name(home_components[i]);
      gsize length = strlen(name);
      // The match must end at a component boundary: with a shared node "home", the name "home2"
      // agrees in four characters but goes on with '2', so it is not taken.
      if (strncmp(s, name, length) != 0 || (s[length] != '/' && s[length] != '\0')) break;
      base = home_components[i];
      s += length;
    }
  }
  // The part beyond the shared nodes gets new ones. For "/home/u/doc" with the home "/home/u" a
  // single node is allocated; for the home itself, none.
  return _dravik_vfs_path_new_relative(base, s);
}

// Returns a new reference that the caller must release, as the two functions below do.
DravikVfsPath* dravik_vfs_path_get_for_home(void) {
  return dravik_vfs_path_ref(home_components[n_home_components - 1]);
}

DravikVfsPath* dravik_vfs_path_get_for_root(void) {
  return dravik_vfs_path_ref(home_components[0]);
}

DravikVfsPath* dravik_vfs_path_get_for_trash(void) {
  return dravik_vfs_path_ref(_dravik_vfs_path_trash_root);
}

// Accepts exactly one component. A slash inside a name would make a node that prints like two
// components but compares as one.
DravikVfsPath* dravik_vfs_path_relative(DravikVfsPath* parent, const gchar* name) {
  kal_return_val_if_fail(parent != NULL, nullptr);
  kal_return_val_if_fail(name != NULL, nullptr);
  kal_return_val_if_fail(*name != '\0', nullptr);
  kal_return_val_if_fail(strchr (name, '/') == NULL, nullptr);
  return _dravik_vfs_path_child(parent, name);
}

DravikVfsPath* _dravik_vfs_path_child(DravikVfsPath* parent, const gchar* name) {
  // Starts at the second to last entry, because the home folder has no shared child. The signed
  // cast matters: with one component the start is -1 and the loop is skipped, where an unsigned
  // value would wrap.
  for (gint i = static_cast<gint>(n_home_components) - 2; i >= 0; --i) {
    if (home_components[i] != parent) continue;
    if (strcmp(node_name(home_components[i + 1]), name) == 0)
      return dravik_vfs_path_ref(home_components[i + 1]);
    // The parent occurs once in the array, so after a different child name there is nothing more
    // to find.
    break;
  }
  // The fresh reference is taken over by the new node; the caller keeps its own.
  return new_node(dravik_vfs_path_ref(parent), name, strlen(name));
}

DravikVfsPath* dravik_vfs_path_ref(DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, nullptr);
  g_atomic_int_inc(&path->ref_count);
  return path;
}

void dravik_vfs_path_unref(DravikVfsPath* path) {
  kal_return_if_fail(path != NULL);
  // Frees the chain from the leaf up to the first node still referenced.
  while (path != nullptr) {
    // Returns the value before the subtraction, so the thread that saw a count of 1 is the one
    // that frees the node.
    gint before = g_atomic_int_add(&path->ref_count, -1);
    if ((before & kCountMask) != 1) break;
    // Read before the node is freed. The next round then drops the reference that this node held:
    // if "b" in "/a/b" dies and "a" has another holder, "a" falls by one and the loop stops.
    DravikVfsPath* parent = path->parent;
    g_free(path);
    path = parent;
  }
}

gboolean dravik_vfs_path_is_home(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, FALSE);
  // A pointer comparison is enough for paths from dravik_vfs_path_new and _dravik_vfs_path_child,
  // which hand out the shared home node itself.
  return home_components != nullptr && path == home_components[n_home_components - 1];
}

gboolean dravik_vfs_path_is_ancestor(const DravikVfsPath* path, const DravikVfsPath* ancestor) {
  kal_return_val_if_fail(path != NULL, FALSE);
  kal_return_val_if_fail(ancestor != NULL, FALSE);
  // Starts at the parent, so a path is not its own ancestor. Nodes are compared by value, since
  // equal folders may exist as separate chains.
  for (const DravikVfsPath* p = path->parent; p != nullptr; p = p->parent)
    if (dravik_vfs_path_equal(p, ancestor)) return TRUE;
  return FALSE;
}

// Hashes the scheme and the last component without visiting the parents. Equal paths get equal
// hashes; files of the same name in different folders collide and are separated by
// dravik_vfs_path_equal.
guint dravik_vfs_path_hash(gconstpointer data) {
  const auto* path = static_cast<const DravikVfsPath*>(data);
  const signed char* s = reinterpret_cast<const signed char*>(node_name(path));
  guint h = static_cast<guint>(scheme_of(path)) + static_cast<guint>(static_cast<gint>(*s));
  for (++s; *s != 0; ++s) h = h * 31 + static_cast<guint>(static_cast<gint>(*s));
  return h;
}

gboolean dravik_vfs_path_equal(gconstpointer pa, gconstpointer pb) {
  const auto* a = static_cast<const DravikVfsPath*>(pa);
  const auto* b = static_cast<const DravikVfsPath*>(pb);
  // Compared once for the leaves, as a chain has one scheme. Without it, the root and the trash
  // root would be equal by name.
  if (scheme_of(a) != scheme_of(b)) return FALSE;
  for (;;) {
    // Chains often meet in a shared node, and from there on the ancestors are the same, so the
    // walk can stop early.
    if (a == b) return TRUE;
    if (!names_equal(a, b)) return FALSE;
    a = a->parent;
    b = b->parent;
    // The paths are equal if both chains end at the same step; otherwise one is deeper than the
    // other.
    if (a == nullptr) return b == nullptr;
    if (b == nullptr) return FALSE;
  }
}

const gchar* dravik_vfs_path_get_name(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, nullptr);
  // Points into the node and is valid as long as the path is; it must not be freed. For a root it
  // is "/".
  return node_name(path);
}

DravikVfsPath* dravik_vfs_path_get_parent(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, nullptr);
  // Borrowed: no reference is added, so a caller that keeps the parent beyond the life of the path
  // must take one. NULL for a root.
  return path->parent;
}

DravikVfsPathScheme dravik_vfs_path_get_scheme(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, DRAVIK_VFS_PATH_SCHEME_FILE);
  return static_cast<DravikVfsPathScheme>(scheme_of(path));
}

gboolean dravik_vfs_path_is_root(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, FALSE);
  // Also true for the trash root.
  return path->parent == nullptr;
}

void _dravik_vfs_path_set_type_hint(DravikVfsPath* path, guint d_type) {
  path->type_hint = d_type;
}

guint _dravik_vfs_path_get_type_hint(const DravikVfsPath* path) {
  return path->type_hint;
}

// Returns the number of bytes written including the NUL, or -1. For a trash path the text is the
// position inside the trash, not the name of the local file; dravik_vfs_path_dup_local_name gives
// that.
gssize dravik_vfs_path_to_string(const DravikVfsPath* path, gchar* buffer, gsize bufsize,
                                 GError** error) {
  kal_return_val_if_fail(path != NULL, -1);
  kal_return_val_if_fail(buffer != NULL, -1);
  kal_return_val_if_fail(bufsize > 0, -1);
  kal_return_val_if_fail(error == NULL || *error == NULL, -1);
  gsize size = string_size(path);
  // Measured before writing, so a buffer that is too small stays unchanged.
  if (bufsize < size) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG,
                        _("Path too long to fit into buffer"));
    return -1;
  }
  write_string(path, buffer, size);
  return static_cast<gssize>(size);
}

// The result is newly allocated and must be released with g_free.
gchar* dravik_vfs_path_dup_string(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, nullptr);
  gsize size = string_size(path);
  auto* buffer = static_cast<gchar*>(g_malloc(size));
  write_string(path, buffer, size);
  return buffer;
}

gssize dravik_vfs_path_to_uri(const DravikVfsPath* path, gchar* buffer, gsize bufsize,
                              GError** error) {
  kal_return_val_if_fail(path != NULL, -1);
  kal_return_val_if_fail(buffer != NULL, -1);
  kal_return_val_if_fail(error == NULL || *error == NULL, -1);
  gsize length = uri_length(path);
  // uri_length leaves out the NUL, unlike string_size, hence the + 1 here and in the returned
  // size.
  if (bufsize < length + 1) {
    g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_NAMETOOLONG,
                        _("URI too long to fit into buffer"));
    return -1;
  }
  write_uri(path, buffer, length);
  return static_cast<gssize>(length + 1);
}

gchar* dravik_vfs_path_dup_uri(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, nullptr);
  gsize length = uri_length(path);
  auto* buffer = static_cast<gchar*>(g_malloc(length + 1));
  write_uri(path, buffer, length);
  return buffer;
}

gchar* dravik_vfs_path_dup_display_name(const DravikVfsPath* path) {
  kal_return_val_if_fail(path != NULL, nullptr);
  // A file name need not be valid UTF-8; GLib converts it for display, so the result may differ
  // from the real name and should not be used to open the file.
  return g_filename_display_name(node_name(path));
}

DravikVfsPath* _dravik_vfs_path_translate(DravikVfsPath* path, DravikVfsPathScheme scheme,
                                          GError** error) {
  // Even an unchanged path is returned with a new reference, so the caller releases the result the
  // same way in either case.
  if (scheme_of(path) == scheme) return dravik_vfs_path_ref(path);
  if (scheme_of(path) == DRAVIK_VFS_PATH_SCHEME_TRASH && scheme == DRAVIK_VFS_PATH_SCHEME_FILE) {
    kal::GChars filename(_dravik_vfs_io_trash_path_resolve(path, error));
    if (!filename) return nullptr;
    // Going through the parser lets the resulting path share the home nodes.
    return dravik_vfs_path_new(filename.get(), error);
  }
  // The remaining direction, from a local file to the trash, has no translation.
  g_set_error_literal(error, G_FILE_ERROR, G_FILE_ERROR_INVAL, g_strerror(EINVAL));
  return nullptr;
}

gchar* _dravik_vfs_path_translate_dup_string(DravikVfsPath* path, DravikVfsPathScheme scheme,
                                             GError** error) {
  if (scheme == DRAVIK_VFS_PATH_SCHEME_FILE) {
    // Strings for the file scheme are made directly, without building path nodes just to print
    // them.
    if (scheme_of(path) == DRAVIK_VFS_PATH_SCHEME_FILE) return dravik_vfs_path_dup_string(path);
    return _dravik_vfs_io_trash_path_resolve(path, error);
  }
  auto translated = kal::adopt(_dravik_vfs_path_translate(path, scheme, error));
  if (!translated) return nullptr;
  return dravik_vfs_path_dup_string(translated.get());
}

gchar* dravik_vfs_path_dup_local_name(DravikVfsPath* path, GError** error) {
  kal_return_val_if_fail(path != NULL, nullptr);
  return _dravik_vfs_path_translate_dup_string(path, DRAVIK_VFS_PATH_SCHEME_FILE, error);
}

// Works on the text alone: nothing is looked up on disk and symbolic links are not followed.
// "/a/./b/../c/" becomes "/a/c/". The caller frees the result.
gchar* dravik_vfs_canonicalize_filename(const gchar* filename) {
  kal_return_val_if_fail(filename != NULL, nullptr);
  gsize length = strlen(filename);
  gboolean absolute = filename[0] == '/';
  // The length test excludes "/" itself, whose one slash is the leading one.
  gboolean trailing_slash = length > 1 && filename[length - 1] == '/';

  // Components kept so far, as (start, length) into the input.
  std::vector<std::pair<gsize, gsize>> kept;
  for (gsize i = 0; i < length;) {
    while (i < length && filename[i] == '/') ++i;
    if (i >= length) break;
    gsize start = i;
    while (i < length && filename[i] != '/') ++i;
    gsize n = i - start;
    if (n == 1 && filename[start] == '.') continue;
    if (n == 2 && filename[start] == '.' && filename[start + 1] == '.') {
      // ".." removes the last component kept; with nothing left to remove it is dropped, so
      // "/../a" becomes "/a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.emplace_back(start, n);
  }

  GString* out = g_string_sized_new(length + 1);
  for (gsize k = 0; k < kept.size(); ++k) {
    const auto& c = kept[k];
    // A relative input stays relative: its first component gets no slash.
    if (k > 0 || absolute) g_string_append_c(out, '/');
    g_string_append_len(out, filename + c.first, c.second);
  }
  // An absolute name whose components cancel out, such as "/a/..", is the root and not an empty
  // string.
  if (out->len == 0 && absolute) g_string_append_c(out, '/');
  // The check of the last character keeps "/a/../" from ending in two slashes.
  if (trailing_slash && out->len > 0 && out->str[out->len - 1] != '/') g_string_append_c(out, '/');
  return g_string_free(out, FALSE);
}

// Parses one path or URI per line; lines starting with '#' are comments. NULL is returned for an
// empty list as well as for a failure, so the caller must look at error to tell them apart.
DravikVfsPathList* dravik_vfs_path_list_from_string(const gchar* text, GError** error) {
  kal_return_val_if_fail(error == NULL || *error == NULL, nullptr);
  if (text == nullptr) return nullptr;

  auto is_space = [](gchar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
  };
  GList* list = nullptr;
  const gchar* s = text;
  while (*s != '\0') {
    if (*s == '#') {
      const gchar* nl = strchr(s, '\n');
      if (nl == nullptr) break;
      s = nl + 1;
      continue;
    }
    while (is_space(*s)) ++s;
    const gchar* start = s;
    const gchar* end = start;
    while (*end != '\0' && *end != '\n' && *end != '\r') ++end;
    // Trailing blanks are cut; a carriage return has already ended the content above, which takes
    // care of lines ending in CR LF.
    const gchar* content_end = end;
    while (content_end > start && is_space(content_end[-1])) --content_end;
    if (content_end - start >= 2) {
      kal::GChars identifier(g_strndup(start, content_end - start));
      DravikVfsPath* path = dravik_vfs_path_new(identifier.get(), error);
      // One bad entry fails the whole text, and the paths collected so far are released.
      if (path == nullptr) {
        dravik_vfs_path_list_free(list);
        return nullptr;
      }
      // Prepending takes constant time, while appending would walk the list for each entry; the
      // reversal at the end restores the order of the text.
      list = g_list_prepend(list, path);
    }
    const gchar* nl = strchr(start, '\n');
    if (nl == nullptr) break;
    s = nl + 1;
  }
  return g_list_reverse(list);
}

gchar* dravik_vfs_path_list_to_string(DravikVfsPathList* list) {
  GString* out = g_string_sized_new(512);
  for (GList* l = list; l != nullptr; l = l->next) {
    auto* path = static_cast<DravikVfsPath*>(l->data);
    gsize length = uri_length(path);
    // An offset and not a pointer, because growing the string may move its buffer.
    gsize at = out->len;
    g_string_set_size(out, at + length);
    // The NUL that write_uri adds falls on the terminator that GString keeps behind its text, so
    // it stays within the buffer.
    write_uri(path, out->str + at, length);
    // Separators stand between entries; there is none after the last, and an empty list gives an
    // empty string.
    if (l->next != nullptr) g_string_append_c(out, '\n');
  }
  return g_string_free(out, FALSE);
}

DravikVfsPathList* dravik_vfs_path_list_append(DravikVfsPathList* list, DravikVfsPath* path) {
  // The list takes its own reference, and the caller keeps the one it has. The returned head must
  // be stored, since it changes when the list was empty.
  return g_list_append(list, dravik_vfs_path_ref(path));
}

DravikVfsPathList* dravik_vfs_path_list_prepend(DravikVfsPathList* list, DravikVfsPath* path) {
  return g_list_prepend(list, dravik_vfs_path_ref(path));
}

DravikVfsPathList* dravik_vfs_path_list_copy(DravikVfsPathList* list) {
  // Copies just the links, so the loop must add a reference per path; otherwise freeing both lists
  // would release each path twice.
  GList* copy = g_list_copy(list);
  for (GList* l = copy; l != nullptr; l = l->next)
    dravik_vfs_path_ref(static_cast<DravikVfsPath*>(l->data));
  return copy;
}

void dravik_vfs_path_list_free(DravikVfsPathList* list) {
  // The paths are released first, while the links that lead to them still exist.
  for (GList* l = list; l != nullptr; l = l->next)
    dravik_vfs_path_unref(static_cast<DravikVfsPath*>(l->data));
  g_list_free(list);
}

#include "app/core/dravik-metafile.h"

#include <fcntl.h>
#include <tdb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-resource.h"

namespace {

// Room for the path's text and its NUL; a longer path is neither read nor
// written.
constexpr gsize kPathTextSize = 4102;

constexpr const char* kScopeSuffixes[] = {"", "/*/", "/**/"};  // scope bits 1, 2, 4
constexpr gsize kLongestSuffix = 4;

constexpr guint kScopeSelf = 1;
constexpr guint kScopeChildren = 2;
constexpr guint kScopeDescendants = 4;

const char* suffix_of(guint scope) {
  switch (scope) {
    case kScopeChildren: return kScopeSuffixes[1];
    case kScopeDescendants: return kScopeSuffixes[2];
    default: return kScopeSuffixes[0];
  }
}

// The record key of a path and scope: the absolute file name (the URI for
// a trash path) followed by the scope's suffix, without a NUL.
struct RecordKey {
  gchar text[kPathTextSize + kLongestSuffix];
  gsize length = 0;

  bool build(DravikVfsPath* path, guint scope) {
    gssize n = dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH
                   ? dravik_vfs_path_to_uri(path, text, kPathTextSize, nullptr)
                   : dravik_vfs_path_to_string(path, text, kPathTextSize, nullptr);
    if (n <= 0) return false;
    length = gsize(n) - 1;
    const char* suffix = suffix_of(scope);
    gsize suffix_length = std::strlen(suffix);
    std::memcpy(text + length, suffix, suffix_length);
    length += suffix_length;
    return true;
  }
  TDB_DATA data() { return TDB_DATA{reinterpret_cast<unsigned char*>(text), length}; }
};

// Entries take the key id byte, the text and its NUL, padded with zeros to
// a multiple of four bytes.
gsize entry_size(gsize text_length) { return (text_length + 2 + 3) & ~gsize(3); }

// Where the entry starting at `at` ends: the first four-byte boundary whose
// preceding byte is NUL. Valid data ends with a NUL, so this never runs
// past the end.
gsize entry_end(const unsigned char* data, gsize size, gsize at) {
  gsize end = at + 4;
  while (end < size && data[end - 1] != '\0') end += 4;
  return end;
}

DravikMetafile* default_metafile = nullptr;

}  // namespace

struct _DravikMetafile {
  GObject parent;
  TDB_CONTEXT* database;  // none when it cannot be opened
  unsigned char* buffer;  // the data of the last record read, from the library's malloc
  gsize buffer_size;
};

G_DEFINE_TYPE(DravikMetafile, dravik_metafile, G_TYPE_OBJECT)

namespace {

void drop_buffer(DravikMetafile* metafile) {
  std::free(metafile->buffer);
  metafile->buffer = nullptr;
  metafile->buffer_size = 0;
}

// Replaces the fetch buffer with the record under the key. Data that cannot
// be a list of entries (too short, not whole four-byte units, or not ending
// in NUL) counts as none.
void read_record(DravikMetafile* metafile, RecordKey& key) {
  drop_buffer(metafile);
  TDB_DATA data = tdb_fetch(metafile->database, key.data());
  if (data.dptr == nullptr) return;
  if (data.dsize < 4 || data.dsize % 4 != 0 || data.dptr[data.dsize - 1] != '\0') {
    std::free(data.dptr);
    return;
  }
  metafile->buffer = data.dptr;
  metafile->buffer_size = data.dsize;
}

// The text of the key's entry in the path's record of that scope, or NULL.
const gchar* read_scope(DravikMetafile* metafile, DravikVfsPath* path, DravikMetafileKey key, guint scope) {
  if (metafile->database == nullptr) return nullptr;
  RecordKey record_key;
  if (!record_key.build(path, scope)) return nullptr;
  read_record(metafile, record_key);
  const unsigned char* data = metafile->buffer;
  for (gsize at = 0; at < metafile->buffer_size; at = entry_end(data, metafile->buffer_size, at))
    if (data[at] == guint8(key)) return reinterpret_cast<const gchar*>(data + at + 1);
  return nullptr;
}

void store_scope(DravikMetafile* metafile, DravikVfsPath* path, DravikMetafileKey key, const gchar* value,
                 const gchar* default_value, guint scope) {
  if (metafile->database == nullptr) return;
  RecordKey record_key;
  if (!record_key.build(path, scope)) return;
  read_record(metafile, record_key);

  gsize value_length = std::strlen(value);
  auto* buffer = static_cast<unsigned char*>(g_malloc0(metafile->buffer_size + entry_size(value_length)));
  gsize used = 0;
  // The newest entry comes first.
  if (std::strcmp(value, default_value) != 0) {
    buffer[0] = guint8(key);
    std::memcpy(buffer + 1, value, value_length);  // the NUL and padding stay zero
    used = entry_size(value_length);
  }
  const unsigned char* data = metafile->buffer;
  for (gsize at = 0, end; at < metafile->buffer_size; at = end) {
    end = entry_end(data, metafile->buffer_size, at);
    if (data[at] == guint8(key)) continue;
    std::memcpy(buffer + used, data + at, end - at);
    used += end - at;
  }
  drop_buffer(metafile);

  if (used == 0)
    tdb_delete(metafile->database, record_key.data());
  else
    tdb_store(metafile->database, record_key.data(), TDB_DATA{buffer, used}, TDB_REPLACE);
  g_free(buffer);
}

}  // namespace

static void dravik_metafile_init(DravikMetafile* metafile) {
  kal::GChars filename(velk_resource_save_location(VELK_RESOURCE_CACHE, "Dravik/metafile.tdb", TRUE));
  if (!filename) {
    kal::GChars folder(velk_resource_save_location(VELK_RESOURCE_CACHE, "Dravik/", FALSE));
    g_warning("Failed to create the Kalmora cache directory in %s", folder ? folder.get() : "(null)");
    return;
  }
  metafile->database = tdb_open(filename.get(), 0, TDB_DEFAULT, O_CREAT | O_RDWR, 0600);
  if (metafile->database == nullptr) {
    int saved = errno;
    g_warning("Failed to open metafile database in %s: %s.", filename.get(), g_strerror(saved));
  }
}

static void dravik_metafile_finalize(GObject* object) {
  auto* metafile = DRAVIK_METAFILE(object);
  if (metafile->database != nullptr) tdb_close(metafile->database);
  drop_buffer(metafile);
  G_OBJECT_CLASS(dravik_metafile_parent_class)->finalize(object);
}

static void dravik_metafile_class_init(DravikMetafileClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_metafile_finalize;
}

DravikMetafile* dravik_metafile_get_default(void) {
  if (default_metafile == nullptr) {
    default_metafile = DRAVIK_METAFILE(g_object_new(DRAVIK_TYPE_METAFILE, nullptr));
    g_object_add_weak_pointer(G_OBJECT(default_metafile), reinterpret_cast<gpointer*>(&default_metafile));
  } else {
    g_object_ref(default_metafile);
  }
  return default_metafile;
}

const gchar* dravik_metafile_fetch(DravikMetafile* metafile, DravikVfsPath* path, DravikMetafileKey key,
                                   const gchar* default_value) {
  kal_return_val_if_fail(DRAVIK_IS_METAFILE (metafile), NULL);
  kal_return_val_if_fail(path != NULL, NULL);

  if (const gchar* value = read_scope(metafile, path, key, kScopeSelf)) return value;
  // Emblems and trust belong to one file; a folder's children do not
  // share them.
  if (key == DRAVIK_METAFILE_KEY_EMBLEMS || key == DRAVIK_METAFILE_KEY_LAUNCHER_TRUST) return default_value;

  DravikVfsPath* parent = dravik_vfs_path_get_parent(path);
  if (parent == nullptr) return default_value;
  if (const gchar* value = read_scope(metafile, parent, key, kScopeChildren)) return value;
  for (DravikVfsPath* ancestor = dravik_vfs_path_get_parent(parent); ancestor != nullptr;
       ancestor = dravik_vfs_path_get_parent(ancestor))
    if (const gchar* value = read_scope(metafile, ancestor, key, kScopeDescendants)) return value;
  return default_value;
}

void dravik_metafile_store(DravikMetafile* metafile, DravikVfsPath* path, DravikMetafileKey key,
                           const gchar* value, const gchar* default_value, guint scope_mask) {
  kal_return_if_fail(DRAVIK_IS_METAFILE (metafile));
  kal_return_if_fail(path != NULL);
  kal_return_if_fail(value != NULL);
  kal_return_if_fail(default_value != NULL);

  // Callers pass on what a fetch returned (the settings of one folder saved
  // for another), which lives in the buffer that reading each record
  // replaces: keep copies for the whole store.
  kal::GChars value_copy(g_strdup(value));
  kal::GChars default_copy(g_strdup(default_value));
  for (guint scope : {kScopeSelf, kScopeChildren, kScopeDescendants})
    if (scope_mask & scope) store_scope(metafile, path, key, value_copy.get(), default_copy.get(), scope);
}

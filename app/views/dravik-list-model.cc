/*
 * Presents a folder's files as a flat, sorted list of rows for GTK views. Files arrive all at once
 * when a folder is set, or in later batches, and each goes either to the rows or to a side list of
 * hidden files, with one reference held in either place. Two comparison paths share one order: a
 * single insertion compares files directly, a whole sort compares keys taken beforehand. Stubs
 * have to be read before an order looks at what they lack, and the rows are changed before the
 * signal that tells of the change.
 */
#include "app/views/dravik-list-model.h"

#include <glib/gi18n-lib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <list>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-file-private.h"
#include "app/core/dravik-model-rows.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"

namespace {

enum {
  PROP_0,
  PROP_CASE_SENSITIVE,
  PROP_DATE_STYLE,
  PROP_FOLDER,
  PROP_FOLDERS_FIRST,
  PROP_NUM_FILES,
  PROP_SHOW_HIDDEN,
};

enum { ERROR, LAST_SIGNAL };

guint model_signals[LAST_SIGNAL];

using SortFunc = gint (*)(DravikFile* a, DravikFile* b, gboolean case_sensitive);

gint compare_by_name(DravikFile* a, DravikFile* b, gboolean case_sensitive) {
  return dravik_file_compare_by_name(a, b, case_sensitive);
}

// Ties of the columns below are broken by the name.
gint or_by_name(gint result, DravikFile* a, DravikFile* b, gboolean case_sensitive) {
  // Two files of 4096 bytes give 0 for the size, so their names decide. The sort sign is applied
  // to the final result, so a descending order turns round the names within such ties too.
  return result != 0 ? result : dravik_file_compare_by_name(a, b, case_sensitive);
}

template <typename T>
gint three_way(T a, T b) {
  // Comparing instead of subtracting cannot overflow, however far apart two 64-bit values lie, and
  // a result between -1 and 1 can be multiplied by the sort sign without trouble.
  return a < b ? -1 : (a > b ? 1 : 0);
}

gint compare_by_file_name(DravikFile* a, DravikFile* b, gboolean case_sensitive) {
  const gchar* name_a = dravik_vfs_path_get_name(a->info->path);
  const gchar* name_b = dravik_vfs_path_get_name(b->info->path);
  // Works on the name in the path, not on the display name. Without case only ASCII letters are
  // folded, so "README" and "readme" tie. No second criterion follows here, so such files keep the
  // order the stable sort found them in.
  return case_sensitive ? strcmp(name_a, name_b) : g_ascii_strcasecmp(name_a, name_b);
}

gint compare_by_size(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(three_way(gint64(a->info->size), gint64(b->info->size)), a, b, cs);
}

gint compare_by_date_modified(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(three_way(a->info->mtime, b->info->mtime), a, b, cs);
}

gint compare_by_date_accessed(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(three_way(a->info->atime, b->info->atime), a, b, cs);
}

gint compare_by_permissions(DravikFile* a, DravikFile* b, gboolean cs) {
  // The mask keeps the permission, set-id and sticky bits and drops the file type. A folder and a
  // regular file that both have mode 0755 therefore tie and are ordered by name.
  return or_by_name(three_way(guint(a->info->mode & 07777), guint(b->info->mode & 07777)), a, b, cs);
}

gint compare_by_owner(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(three_way(a->info->uid, b->info->uid), a, b, cs);
}

gint compare_by_group(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(three_way(a->info->gid, b->info->gid), a, b, cs);
}

const gchar* mime_name(DravikFile* file) {
  // g_ascii_strcasecmp takes no NULL, so a file without a type counts as having an empty one. In
  // ascending order such files come before those with a named type.
  return file->info->mime_info != nullptr ? dravik_vfs_mime_info_get_name(file->info->mime_info) : "";
}

const gchar* mime_comment(DravikFile* file) {
  // A missing type and a type without a comment both end up as the empty text, so such files tie
  // and fall back to their names.
  const gchar* comment = file->info->mime_info != nullptr ? dravik_vfs_mime_info_get_comment(file->info->mime_info)
                                                          : nullptr;
  return comment != nullptr ? comment : "";
}

gint compare_by_mime_type(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(g_ascii_strcasecmp(mime_name(a), mime_name(b)), a, b, cs);
}

gint compare_by_type(DravikFile* a, DravikFile* b, gboolean cs) {
  return or_by_name(g_ascii_strcasecmp(mime_comment(a), mime_comment(b)), a, b, cs);
}

// Calls every pair equal. Neither sort() nor fill_from_folder runs a whole sort for this column;
// both test for it first.
gint compare_natural(DravikFile*, DravikFile*, gboolean) { return 0; }

// A whole sort works on keys taken from each file once: a number for the
// columns that compare numbers, the rank of the MIME type's name or
// comment for those that compare texts of a few distinct types. Comparing
// keys gives the order of the sort function itself, ties going to the name
// as they do there.
enum class Key { NONE, NUMBER, MIME_NAME, MIME_COMMENT };

// These keys must have the same values as the comparison functions above use. A whole sort orders
// the rows by the keys, while insert_sorted searches them with the functions; if the two
// disagreed, the binary search would run over rows in another order and misplace new files.
gint64 size_key(DravikFile* file) { return gint64(file->info->size); }
gint64 mtime_key(DravikFile* file) { return file->info->mtime; }
gint64 atime_key(DravikFile* file) { return file->info->atime; }
gint64 mode_key(DravikFile* file) { return file->info->mode & 07777; }
gint64 uid_key(DravikFile* file) { return file->info->uid; }
gint64 gid_key(DravikFile* file) { return file->info->gid; }

// What the model knows about sorting by one column. The entries live in a static table and are
// passed around by address, so comparing two pointers tells whether two columns are the same.
struct SortColumn {
  DravikColumn column;
  SortFunc func;
  // Whether the order needs a file's full information: files listed fast
  // are stubs whose sizes, dates, modes and owners are not known yet.
  bool needs_full_info;
  // Tells a whole sort which precomputed key to use. NONE means that the function itself, or the
  // prepared names for the name column, does the comparing.
  Key key;
  // Must be set where the key is NUMBER, since sort_entries calls it without a check. It stays
  // NULL for the other kinds.
  gint64 (*number)(DravikFile* file);
};

// The two name columns and natural order make do with a stub; the others wait for a full read. A
// column that has no entry cannot become the active one, because set_sort_column_id keeps the old
// column when the lookup finds nothing.
const SortColumn kSortColumns[] = {
    {DRAVIK_COLUMN_NAME, compare_by_name, false, Key::NONE, nullptr},
    {DRAVIK_COLUMN_FILE_NAME, compare_by_file_name, false, Key::NONE, nullptr},
    {DRAVIK_COLUMN_SIZE, compare_by_size, true, Key::NUMBER, size_key},
    {DRAVIK_COLUMN_DATE_MODIFIED, compare_by_date_modified, true, Key::NUMBER, mtime_key},
    {DRAVIK_COLUMN_DATE_ACCESSED, compare_by_date_accessed, true, Key::NUMBER, atime_key},
    {DRAVIK_COLUMN_PERMISSIONS, compare_by_permissions, true, Key::NUMBER, mode_key},
    {DRAVIK_COLUMN_OWNER, compare_by_owner, true, Key::NUMBER, uid_key},
    {DRAVIK_COLUMN_GROUP, compare_by_group, true, Key::NUMBER, gid_key},
    {DRAVIK_COLUMN_MIME_TYPE, compare_by_mime_type, true, Key::MIME_NAME, nullptr},
    {DRAVIK_COLUMN_TYPE, compare_by_type, true, Key::MIME_COMMENT, nullptr},
    {DRAVIK_COLUMN_NONE, compare_natural, false, Key::NONE, nullptr},
};

const SortColumn* sort_column_for(gint column) {
  for (const SortColumn& entry : kSortColumns)
    if (entry.column == column) return &entry;
  return nullptr;
}

// Gives the address of the same table entry each time, which is why callers may test for natural
// order with a plain pointer comparison.
const SortColumn* natural_order() { return sort_column_for(DRAVIK_COLUMN_NONE); }

// As dravik_file_is_directory_no_refresh, without its argument check in
// the middle of a sort.
bool is_dir(DravikFile* file) { return file->info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY; }

bool is_hidden(DravikFile* file) { return (file->info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN) != 0; }

bool is_stub(DravikFile* file) { return (file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0; }

// A known file is in one of two places: among the rows, with an entry in row_of, or in the hidden
// list, with an entry in hidden_at. Container, table and count have to change together. The small
// helpers further down do that; files_added and fill_from_folder do it by hand where they append
// or prepend.
struct Private {
  // The visible rows in display order; each holds one reference to its file.
  GSequence* rows = nullptr;
  // Has to match the length of the sequence. The loop in drop_rows and the bounds checks of
  // get_iter rely on it, and a count too high would make them treat the end iterator as a row.
  gint n_rows = 0;
  // Where each file of the rows sits.
  std::unordered_map<DravikFile*, GSequenceIter*> row_of;

  // Hidden files kept out of the rows, one reference each, in the order
  // they came; the table finds and takes out any of them at once.
  std::list<DravikFile*> hidden;
  // List iterators stay valid while other elements come and go, so they can be stored here.
  // Positions in a vector would shift with each removal.
  std::unordered_map<DravikFile*, std::list<DravikFile*>::iterator> hidden_at;

  kal::Ref<DravikFolder> folder;
  // "destroy", "error", "files-added" and "files-removed" of the folder.
  kal::Connection folder_handlers[4];
  gboolean show_hidden = FALSE;
  DravikDateStyle date_style = DRAVIK_DATE_STYLE_SIMPLE;
  // Not referenced; a weak pointer clears it.
  GtkWidget* view = nullptr;
  // Set while the rows are rebuilt for natural order: no row-inserted then.
  gboolean refilling = FALSE;
  kal::Ref<DravikFileMonitor> file_monitor;
  kal::Connection files_changed;
  // Both signal ids are looked up once in init, so asking for listeners needs no search by name
  // for each row.
  guint row_inserted_id = 0;
  guint row_deleted_id = 0;
  gboolean case_sensitive = TRUE;
  gboolean folders_first = TRUE;
  // 1 for ascending, -1 for descending. It multiplies the result of the column's comparison, never
  // the decision that puts folders first.
  gint sort_sign = 1;
  const SortColumn* sort = natural_order();
  // Picked at random in init and not changed afterwards. Iterators carry a copy, which lets the
  // model tell its own from those of another model and from one that iter_next has ended by
  // setting its stamp to 0.
  gint stamp = 0;
};

}  // namespace

// GObject allocates the instance as plain zeroed memory and runs no C++ constructors, so the
// members that need them live in a Private made with new in init and deleted in finalize.
struct _DravikListModel {
  GObject parent;
  Private* priv;
};

static void dravik_list_model_tree_model_init(GtkTreeModelIface* iface);
static void dravik_list_model_drag_dest_init(GtkTreeDragDestIface* iface);
static void dravik_list_model_sortable_init(GtkTreeSortableIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikListModel, dravik_list_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, dravik_list_model_tree_model_init)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_DRAG_DEST, dravik_list_model_drag_dest_init)
                                G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_SORTABLE, dravik_list_model_sortable_init))

namespace {

Private* priv_of(gpointer model) { return DRAVIK_LIST_MODEL(model)->priv; }

DravikFile* file_at(GSequenceIter* row) { return static_cast<DravikFile*>(g_sequence_get(row)); }

// The model's order: folders first when asked (whatever the direction),
// then the active column in the active direction.
gint compare(const Private* priv, DravikFile* a, DravikFile* b) {
  // Returns before the sign is applied: a folder against a file gives -1 in ascending and in
  // descending order alike.
  if (priv->folders_first) {
    bool a_dir = is_dir(a);
    bool b_dir = is_dir(b);
    if (a_dir && !b_dir) return -1;
    if (!a_dir && b_dir) return 1;
  }
  // Has to order files just as the comparison in sort_entries does, as insert_sorted uses this one
  // to search rows that the other has sorted.
  return priv->sort_sign * priv->sort->func(a, b, priv->case_sensitive);
}

// One file on its way through a sort. Sorting moves the entries about, so each carries the row it
// stands for and the position it came from, which sort() needs afterwards. When a model is being
// filled there are no rows yet, and these stay NULL and 0.
struct SortEntry {
  DravikFile* file;
  gint64 key;
  bool dir;
  gint old_index;
  GSequenceIter* row;
  // The name as the name order compares it, or NULL where only the full
  // comparison of the two names gives that order.
  const gchar* name_key = nullptr;
};

// The names of a sort's files as the name order compares them, made once
// per file rather than in every comparison: the name itself when case
// matters; when it does not, the name in lower case where it is all ASCII
// (comparing those with case is then the same order as comparing the names
// without). Other names keep no key.
class NameKeys {
 public:
  // The keys point into the files' display names or into this object's buffer. The object must
  // therefore outlive the sort, and no file may be refreshed in between; callers do their full
  // reads before they call sort_entries.
  void fill(std::vector<SortEntry>& entries, gboolean case_sensitive) {
    if (case_sensitive) {
      for (SortEntry& entry : entries) entry.name_key = entry.file->info->display_name;
      return;
    }
    gsize bytes = 0;
    for (const SortEntry& entry : entries) bytes += strlen(entry.file->info->display_name) + 1;
    // The buffer gets its final size before any pointer into it is handed out. Growing it inside
    // the loop could move it and leave the earlier keys dangling. The names "Ab" and "c" need 3 +
    // 2 = 5 bytes, terminators included.
    folded_.resize(bytes);
    gchar* out = folded_.data();
    for (SortEntry& entry : entries) {
      const gchar* name = entry.file->info->display_name;
      gchar* start = out;
      bool ascii = true;
      for (const gchar* p = name; *p != '\0'; ++p) {
        // One byte from 0x80 up settles that the name gets no key. Its bytes are still copied,
        // which keeps the write position moving within the space counted for it.
        ascii = ascii && static_cast<guchar>(*p) < 0x80;
        *out++ = g_ascii_tolower(*p);
      }
      *out++ = '\0';
      entry.name_key = ascii ? start : nullptr;
    }
  }

 private:
  std::vector<gchar> folded_;
};

gint compare_entry_names(const SortEntry& a, const SortEntry& b, gboolean case_sensitive) {
  // Without case, "Beta" has become "beta" beforehand, so the comparison with case gives the
  // wanted order. Both sides need a key: as soon as one name has none, the pair is compared in
  // full.
  if (a.name_key != nullptr && b.name_key != nullptr) return _dravik_file_compare_names(a.name_key, b.name_key, TRUE);
  return dravik_file_compare_by_name(a.file, b.file, case_sensitive);
}

// The rank of each distinct MIME text among the entries' types.
void rank_mime_texts(std::vector<SortEntry>& entries, Key key) {
  auto text = [key](DravikVfsMimeInfo* info) -> const gchar* {
    if (info == nullptr) return "";
    const gchar* t = key == Key::MIME_NAME ? dravik_vfs_mime_info_get_name(info) : dravik_vfs_mime_info_get_comment(info);
    return t != nullptr ? t : "";
  };
  std::unordered_map<DravikVfsMimeInfo*, gint64> rank;
  // Adding a type already in the table does nothing, so a thousand files of three types leave
  // three entries. Files without a type share the NULL entry, whose text is empty.
  for (const SortEntry& entry : entries) rank.emplace(entry.file->info->mime_info, 0);
  std::vector<std::pair<const gchar*, DravikVfsMimeInfo*>> distinct;
  for (const auto& pair : rank) distinct.emplace_back(text(pair.first), pair.first);
  std::sort(distinct.begin(), distinct.end(),
            [](const auto& a, const auto& b) { return g_ascii_strcasecmp(a.first, b.first) < 0; });
  gint64 r = 0;
  for (gsize i = 0; i < distinct.size(); ++i) {
    // Texts that differ only in case share a rank: "Text", "text" and "Video" get 0, 0 and 1. With
    // separate ranks the first two would be ordered by type, where the comparison functions call
    // them equal and go on to the names.
    if (i > 0 && g_ascii_strcasecmp(distinct[i - 1].first, distinct[i].first) != 0) ++r;
    rank[distinct[i].second] = r;
  }
  for (SortEntry& entry : entries) entry.key = rank[entry.file->info->mime_info];
}

// Sorts the entries in the model's order; stable, so that rows that compare
// equal keep their order.
void sort_entries(const Private* priv, std::vector<SortEntry>& entries) {
  const SortColumn* sort = priv->sort;
  for (SortEntry& entry : entries) {
    // Whether a file is a folder and what its key is are settled once here, so the many
    // comparisons that follow need not go back to the file for them.
    entry.dir = is_dir(entry.file);
    if (sort->key == Key::NUMBER) entry.key = sort->number(entry.file);
  }
  if (sort->key == Key::MIME_NAME || sort->key == Key::MIME_COMMENT) rank_mime_texts(entries, sort->key);

  const bool folders_first = priv->folders_first;
  const gint sign = priv->sort_sign;
  const gboolean case_sensitive = priv->case_sensitive;
  const bool by_name = sort->func == compare_by_name;
  NameKeys keys;
  // Names are prepared when they are the order itself or may have to break ties between keys. The
  // file name column has the key NONE and its own function, so it needs none.
  if (by_name || sort->key != Key::NONE) keys.fill(entries, case_sensitive);
  auto before = [=](const SortEntry& a, const SortEntry& b) {
    // Exactly one of the two is a folder at this point, and a goes first if it is the one. The
    // sign plays no part, so folders stay on top in a descending order.
    if (folders_first && a.dir != b.dir) return a.dir;
    gint order;
    if (by_name)
      order = compare_entry_names(a, b, case_sensitive);
    else if (sort->key == Key::NONE)
      order = sort->func(a.file, b.file, case_sensitive);
    else if (a.key != b.key)
      order = a.key < b.key ? -1 : 1;
    else
      order = compare_entry_names(a, b, case_sensitive);
    // Equal entries give 0 and thus false, as std::stable_sort demands of a strict ordering.
    // Descending, an order of 1 becomes -1 and puts a first.
    return sign * order < 0;
  };
  std::stable_sort(entries.begin(), entries.end(), before);
}

gint compare_for_sequence(gconstpointer row_file, gconstpointer new_file, gpointer user_data) {
  return compare(static_cast<const Private*>(user_data), DRAVIK_FILE(const_cast<gpointer>(row_file)),
                 DRAVIK_FILE(const_cast<gpointer>(new_file)));
}

// Whether the active order needs more of the file than its stub knows: the
// column's full information, or, for folders first, whether a link (or an
// entry of unknown type) leads to a folder.
bool needs_read(const Private* priv, DravikFile* file) {
  // A file whose information is complete needs no read, whatever the order.
  if (!is_stub(file)) return false;
  if (priv->sort->needs_full_info) return true;
  if (!priv->folders_first) return false;
  // A stub already listed as a regular file or a folder is settled. A link to a folder is not:
  // until it is read, is_dir would be false for it and it would be placed among the files.
  return file->info->type == DRAVIK_VFS_FILE_TYPE_SYMLINK || file->info->type == DRAVIK_VFS_FILE_TYPE_UNKNOWN;
}

// Reads the full information of a stub before the active order looks at it.
void prepare_for_order(const Private* priv, DravikFile* file) {
  if (needs_read(priv, file)) dravik_file_refresh_if_stale(file);
}

// Below this many stubs the reads stay in the main thread: starting the
// readers would cost more than it saves.
constexpr gsize kParallelReadMin = 256;
// The main thread counts as one of these, so at most seven threads are started.
constexpr guint kMaxReaders = 8;

// The main thread prepares the reloads in chunks while the readers take
// them: READY is how many are prepared, NEXT the next one to take. A reader
// that catches up waits on the condition rather than spinning.
struct ReadBatch {
  // The vector has its full size before the first reader starts and must not be resized while they
  // run, because they work on its elements through their addresses.
  std::vector<DravikFileDeferredReload>* reloads;
  std::atomic<gsize> ready{0};
  std::atomic<gsize> next{0};
  GMutex lock{};
  GCond prepared{};
};

// For 300 stubs, READY goes to 128, 256 and then 300, so the readers can begin while the rest is
// still being prepared.
constexpr gsize kPrepareChunk = 128;

gpointer read_reloads(gpointer data) {
  auto* batch = static_cast<ReadBatch*>(data);
  const gsize n = batch->reloads->size();
  // fetch_add hands each index to one reader only, so no record is loaded twice. Relaxed order is
  // enough, as the index merely claims a record; its contents become visible through READY. The
  // first index at or past the end stops the loop.
  for (gsize i; (i = batch->next.fetch_add(1, std::memory_order_relaxed)) < n;) {
    // The acquire load pairs with the release store in read_all_in_full: a reader that sees an
    // index below READY also sees that record fully prepared. In that case the lock is not
    // touched.
    if (i >= batch->ready.load(std::memory_order_acquire)) {
      // READY is tested again under the lock that the main thread holds while raising it.
      // Otherwise the broadcast could fall between the test and the wait, and the reader would
      // sleep through it. The loop also covers spurious wake-ups.
      g_mutex_lock(&batch->lock);
      while (i >= batch->ready.load(std::memory_order_acquire)) g_cond_wait(&batch->prepared, &batch->lock);
      g_mutex_unlock(&batch->lock);
    }
    dravik_file_deferred_reload_load(&(*batch->reloads)[i]);
  }
  return nullptr;
}

// prepare_for_order for many files at once. Reading a stub's information
// waits on the disk and sniffs the contents, which made re-sorting a large
// freshly listed folder by size or date most of a second: the reads go to a
// few worker threads (each on a private copy of the path) and the records
// are put in place here in the main thread, with the same result as one
// dravik_file_refresh_if_stale after the other.
void read_all_in_full(const std::vector<DravikFile*>& files);

void prepare_all_for_order(const Private* priv, const std::vector<DravikFile*>& files) {
  // With neither condition set, needs_read would be false for each file, so the walk over them is
  // spared.
  if (!priv->sort->needs_full_info && !priv->folders_first) return;
  std::vector<DravikFile*> wanted;
  for (DravikFile* file : files)
    if (needs_read(priv, file)) wanted.push_back(file);
  read_all_in_full(wanted);
}

// Reads the full information of the stubs among FILES, in worker threads
// when there are many (see prepare_all_for_order).
void read_all_in_full(const std::vector<DravikFile*>& files) {
  // Only files of the local file system go to the readers; those of the
  // trash are read in the main thread, as they always were.
  std::vector<DravikFile*> stubs;
  for (DravikFile* file : files) {
    // A file that is already complete is left as it is, so callers may pass whole folders.
    if (!is_stub(file)) continue;
    if (dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH)
      dravik_file_refresh_if_stale(file);
    else
      stubs.push_back(file);
  }
  // On four processors this gives four readers: three threads and the main thread. On a single
  // processor all files are read here, one after the other.
  const guint readers = MIN(guint(MAX(g_get_num_processors(), 1)), kMaxReaders);
  if (stubs.size() < kParallelReadMin || readers < 2) {
    for (DravikFile* file : stubs) dravik_file_refresh_if_stale(file);
    return;
  }
  // Sized in full at once, so that elements keep their addresses while the readers use them.
  std::vector<DravikFileDeferredReload> reloads(stubs.size());
  // The batch lives on this stack frame, which is why the threads are joined before the function
  // can return.
  ReadBatch batch{&reloads};
  g_mutex_init(&batch.lock);
  g_cond_init(&batch.prepared);
  std::vector<GThread*> threads;
  // A thread that cannot be started is simply left out. The shared index gives its portion to the
  // others, and the main thread alone would still get through the whole batch.
  for (guint k = 1; k < readers; ++k)
    if (GThread* thread = g_thread_try_new("dravik-list-read", read_reloads, &batch, nullptr))
      threads.push_back(thread);
  for (gsize i = 0; i < stubs.size(); ++i) {
    // Done in the main thread, so the readers are handed a prepared record and not the file.
    dravik_file_deferred_reload_init(&reloads[i], stubs[i]);
    // The second condition publishes the last, incomplete chunk. For 300 stubs READY would
    // otherwise stop at 256, and readers holding a later index would wait for good.
    if ((i + 1) % kPrepareChunk == 0 || i + 1 == stubs.size()) {
      g_mutex_lock(&batch.lock);
      batch.ready.store(i + 1, std::memory_order_release);
      g_cond_broadcast(&batch.prepared);
      g_mutex_unlock(&batch.lock);
    }
  }
  // The main thread now helps as one more reader. All records are prepared by this point, so it
  // never waits on the condition itself.
  read_reloads(&batch);
  // Joining comes before the results are used and before the lock and the condition are cleared,
  // since a reader may still be loading its last record or holding the lock.
  for (GThread* thread : threads) g_thread_join(thread);
  g_cond_clear(&batch.prepared);
  g_mutex_clear(&batch.lock);
  // A record that could not be read is tried once more the usual way, which
  // also stamps the file as that way does.
  for (gsize i = 0; i < stubs.size(); ++i)
    if (!dravik_file_deferred_reload_apply(&reloads[i], stubs[i])) dravik_file_refresh_if_stale(stubs[i]);
}

void set_iter(const Private* priv, GtkTreeIter* iter, GSequenceIter* row) {
  _dravik_model_rows_set_iter(iter, priv->stamp, row);
}

GtkTreePath* path_for_index(gint index) {
  GtkTreePath* path = gtk_tree_path_new();
  gtk_tree_path_append_index(path, index);
  return path;
}

bool has_handlers(DravikListModel* model, guint signal_id) {
  // Blocked handlers do not count. The answer lets callers skip building a path and finding a
  // position for each row when nobody would receive the signal.
  return g_signal_has_handler_pending(model, signal_id, 0, FALSE);
}

// INDEX: the row's position when the caller knows it, else -1.
void emit_row_inserted(DravikListModel* model, GSequenceIter* row, gint index = -1) {
  Private* priv = model->priv;
  if (!has_handlers(model, priv->row_inserted_id)) return;
  // Asking the sequence for a position means a walk through its tree, so callers that already know
  // the index pass it in.
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_inserted,
                          path_for_index(index >= 0 ? index : g_sequence_iter_get_position(row)), priv->stamp, row);
}

// Called after the row has gone, so the index must be the position the row had just before its
// removal.
void emit_row_deleted(DravikListModel* model, gint index) {
  if (!has_handlers(model, model->priv->row_deleted_id)) return;
  GtkTreePath* path = path_for_index(index);
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
  gtk_tree_path_free(path);
}

void emit_row_changed(DravikListModel* model, GSequenceIter* row) {
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_changed,
                          path_for_index(g_sequence_iter_get_position(row)), model->priv->stamp, row);
}

bool is_known(const Private* priv, DravikFile* file) {
  return priv->row_of.count(file) != 0 || priv->hidden_at.count(file) != 0;
}

// The model takes over the caller's reference.
void keep_hidden(Private* priv, DravikFile* file) {
  // The file must not be known yet. A second entry in the list would leave the table pointing at
  // the first one.
  priv->hidden.push_back(file);
  priv->hidden_at.emplace(file, std::prev(priv->hidden.end()));
}

// Takes the file out of the hidden list; the caller gets its reference.
void take_hidden(Private* priv, DravikFile* file) {
  // The file must be in the table, as the result of the search is used unchecked; on_files_removed
  // tests for it beforehand.
  auto at = priv->hidden_at.find(file);
  priv->hidden.erase(at->second);
  priv->hidden_at.erase(at);
}

void drop_hidden(Private* priv) {
  // The references go first, while the list still names the files; then list and table are emptied
  // together.
  for (DravikFile* file : priv->hidden) g_object_unref(file);
  priv->hidden.clear();
  priv->hidden_at.clear();
}

// A new row of the file (the model takes over the caller's reference)
// before the first row that compares greater.
GSequenceIter* insert_sorted(Private* priv, DravikFile* file) {
  // The rows must be in the active order and the new file prepared for it, or the binary search
  // means nothing. With sizes 10, 20 and 40, ascending, a file of 30 goes before the 40. If no row
  // is greater, the search ends at the end iterator and the file becomes the last row.
  GSequenceIter* before = g_sequence_search(priv->rows, file, compare_for_sequence, priv);
  GSequenceIter* row = g_sequence_insert_before(before, file);
  priv->row_of.emplace(file, row);
  ++priv->n_rows;
  return row;
}

// Removes a row; returns its file with the row's reference.
DravikFile* take_row(Private* priv, GSequenceIter* row) {
  // The file is fetched while the iterator is valid; g_sequence_remove ends that. The sequence has
  // no destroy function, so the reference survives the removal and the caller has to drop it or
  // pass it on.
  DravikFile* file = file_at(row);
  priv->row_of.erase(file);
  g_sequence_remove(row);
  --priv->n_rows;
  return file;
}

void sort(DravikListModel* model) {
  Private* priv = model->priv;
  // One row cannot be out of order, and natural order has nothing to sort by. In both cases no
  // rows-reordered signal goes out.
  if (priv->n_rows < 2 || priv->sort == natural_order()) return;

  std::vector<SortEntry> entries;
  entries.reserve(priv->n_rows);
  std::vector<DravikFile*> files;
  files.reserve(priv->n_rows);
  gint index = 0;
  for (GSequenceIter* row = g_sequence_get_begin_iter(priv->rows); !g_sequence_iter_is_end(row);
       row = g_sequence_iter_next(row)) {
    DravikFile* file = file_at(row);
    files.push_back(file);
    entries.push_back({file, 0, false, index++, row});
  }
  // Must precede sort_entries, which takes sizes, dates, types and names from the files'
  // information.
  prepare_all_for_order(priv, files);
  sort_entries(priv, entries);

  // Rows move as they are, so iterators handed out stay valid.
  GSequenceIter* end = g_sequence_get_end_iter(priv->rows);
  std::vector<gint> new_order(entries.size());
  for (gsize i = 0; i < entries.size(); ++i) {
    // Moving each row to the end in sorted order leaves the whole sequence sorted. To turn A B C
    // into C A B, C is moved first and gives A B C, then A gives B C A, then B gives C A B.
    g_sequence_move(entries[i].row, end);
    // GTK expects the old position at each new one: for C A B, made from A B C, the array is 2, 0,
    // 1.
    new_order[i] = entries[i].old_index;
  }

  // An empty path with a NULL iterator names the root, under which all the rows of a flat list
  // lie.
  GtkTreePath* path = gtk_tree_path_new();
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), path, nullptr, new_order.data());
  gtk_tree_path_free(path);
}

// The folder's batch of new files; also the natural-order refill.
void files_added(DravikListModel* model, GList* files) {
  Private* priv = model->priv;
  // Fixed before the loop, since the first file added would change the answer. A batch for an
  // empty model is appended as it comes and sorted once at the end; a batch for a filled one is
  // inserted file by file.
  const bool was_empty = priv->n_rows == 0;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    // Also catches a file that occurs twice in the same batch, since its first occurrence has been
    // recorded by then.
    if (is_known(priv, file)) continue;
    // This one reference goes with the file, either into the hidden list or into its row.
    g_object_ref(file);
    if (is_hidden(file) && !priv->show_hidden) {
      keep_hidden(priv, file);
      continue;
    }
    GSequenceIter* row;
    gint index = -1;
    if (was_empty) {
      row = g_sequence_append(priv->rows, file);
      priv->row_of.emplace(file, row);
      // The count before the increment is the position of the row just appended: 0 for the first,
      // 1 for the next.
      index = priv->n_rows++;
    } else {
      // The search in insert_sorted compares this file with the rows, so whatever its stub lacks
      // has to be read first.
      prepare_for_order(priv, file);
      row = insert_sorted(priv, file);
    }
    // Sequence, table and count agree by now, so a handler may query the model from within the
    // signal.
    if (!priv->refilling) emit_row_inserted(model, row, index);
  }
  if (was_empty) sort(model);
  // Goes out once for each batch, even if its files were all hidden or known and the number stayed
  // the same.
  g_object_notify(G_OBJECT(model), "num-files");
}

void on_files_added(DravikFolder*, GList* files, gpointer model) { files_added(DRAVIK_LIST_MODEL(model), files); }

void on_files_removed(DravikFolder*, GList* files, gpointer user_data) {
  auto* model = DRAVIK_LIST_MODEL(user_data);
  Private* priv = model->priv;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto* file = DRAVIK_FILE(lp->data);
    auto found = priv->row_of.find(file);
    if (found != priv->row_of.end()) {
      // Has to be asked for before take_row, which makes the iterator unusable.
      gint index = g_sequence_iter_get_position(found->second);
      g_object_unref(take_row(priv, found->second));
      emit_row_deleted(model, index);
      g_object_notify(G_OBJECT(model), "num-files");
    } else if (priv->hidden_at.count(file) != 0) {
      // A hidden file has no row, so it leaves without any row signal or change in the number of
      // files.
      take_hidden(priv, file);
      g_object_unref(file);
    }
    // A file the model never took holds no reference of the model's.
  }
}

void on_files_changed(DravikFileMonitor*, GList* files, gpointer user_data) {
  auto* model = DRAVIK_LIST_MODEL(user_data);
  Private* priv = model->priv;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    auto found = priv->row_of.find(DRAVIK_FILE(lp->data));
    // Hidden files have no row and are passed over. The changed row is drawn again but keeps its
    // place.
    if (found != priv->row_of.end()) emit_row_changed(model, found->second);
  }
}

void on_folder_destroy(DravikFolder*, gpointer model) {
  dravik_list_model_set_folder(DRAVIK_LIST_MODEL(model), nullptr);
}

void on_folder_error(DravikFolder*, const GError* error, gpointer model) {
  // A handler of the signal may drop the last outside reference; this one keeps the model alive
  // until the folder has been let go.
  auto keep = kal::ref(DRAVIK_LIST_MODEL(model));
  g_signal_emit(model, model_signals[ERROR], 0, error);
  // Follows the signal, so handlers of "error" can still ask the model for the folder that failed.
  dravik_list_model_set_folder(DRAVIK_LIST_MODEL(model), nullptr);
}

// Empties the rows from the top, telling about each when asked and when
// somebody listens, and forgets the hidden files.
void drop_rows(DravikListModel* model, bool tell) {
  Private* priv = model->priv;
  tell = tell && has_handlers(model, priv->row_deleted_id);
  while (priv->n_rows > 0) {
    // The first row is the cheapest to find, and each removal can be reported with index 0,
    // because the next row moves up to the top.
    g_object_unref(take_row(priv, g_sequence_get_begin_iter(priv->rows)));
    if (tell) emit_row_deleted(model, 0);
  }
  drop_hidden(priv);
}

void detach_folder(DravikListModel* model, bool tell) {
  Private* priv = model->priv;
  if (!priv->folder) return;
  // The rows go first, then the handlers, then the folder itself, so the model still holds the
  // folder while its handlers are disconnected.
  drop_rows(model, tell);
  for (kal::Connection& handler : priv->folder_handlers) handler.disconnect();
  priv->folder.reset();
}

// The files of the folder as the rows of a model that has none: sorted
// once, then put at the top from the last to the first, so that each
// row-inserted names row 0. In natural order the rows keep the folder's
// own order, as after a switch to natural order.
void fill_from_folder(DravikListModel* model) {
  Private* priv = model->priv;
  std::vector<SortEntry> entries;
  for (GList* lp = dravik_folder_get_files(priv->folder.get()); lp != nullptr; lp = lp->next)
    entries.push_back({DRAVIK_FILE(lp->data), 0, false, 0, nullptr});
  if (entries.empty()) return;

  // Hidden files take part in the read and the sort as well; they are only set apart in the loop
  // below.
  if (priv->sort != natural_order()) {
    std::vector<DravikFile*> files;
    files.reserve(entries.size());
    for (const SortEntry& entry : entries) files.push_back(entry.file);
    prepare_all_for_order(priv, files);
    sort_entries(priv, entries);
  }

  const bool tell = has_handlers(model, priv->row_inserted_id);
  // With the sorted files A B C, row C is put in first, then B above it, then A, which ends as A B
  // C. Each insertion is at the top, so its index is known to be 0.
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    DravikFile* file = it->file;
    if (is_known(priv, file)) continue;
    g_object_ref(file);
    if (is_hidden(file) && !priv->show_hidden) {
      // Added at the front because the walk runs backwards; the hidden list thus ends up in the
      // order of the entries.
      priv->hidden.push_front(file);
      priv->hidden_at.emplace(file, priv->hidden.begin());
      continue;
    }
    GSequenceIter* row = g_sequence_prepend(priv->rows, file);
    priv->row_of.emplace(file, row);
    ++priv->n_rows;
    if (tell) emit_row_inserted(model, row, 0);
  }
}

GtkWidget* view_child(Private* priv) {
  // The child is usable only if it has a "model" property. For any other view the result is NULL,
  // and the refill runs without detaching anything.
  if (priv->view == nullptr || !GTK_IS_BIN(priv->view)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(priv->view));
  if (child == nullptr || g_object_class_find_property(G_OBJECT_GET_CLASS(child), "model") == nullptr)
    return nullptr;
  return child;
}

// Natural order has no order of its own to keep: the rows are rebuilt from
// the folder, with the view's child detached so that no per-row signal
// reaches it.
void refill_in_natural_order(DravikListModel* model) {
  Private* priv = model->priv;
  // The reference keeps the child alive from the moment it is detached until the model is given
  // back to it.
  auto child = kal::ref(view_child(priv));
  if (child) g_object_set(child.get(), "model", nullptr, nullptr);
  // files_added sees this flag and leaves out its row-inserted signals, just as drop_rows is told
  // to send no row-deleted. The child learns of the new rows when it gets the model again.
  priv->refilling = TRUE;
  drop_rows(model, false);
  // The caller has made natural order the active one already, so the sort that closes files_added
  // returns at once. The folder must be set, as it is used here without a check.
  files_added(model, dravik_folder_get_files(priv->folder.get()));
  priv->refilling = FALSE;
  if (child) g_object_set(child.get(), "model", model, nullptr);
}

gchar* owner_text(DravikFile* file) {
  auto user = kal::adopt(dravik_file_get_user(file));
  if (!user) return g_strdup(_("Unknown"));
  const gchar* login = dravik_vfs_user_get_name(user.get());
  const gchar* real_name = dravik_vfs_user_get_real_name(user.get());
  // A user with the login "guest" and the real name "Guest User" reads "Guest User (guest)";
  // without a real name the login stands alone.
  if (real_name != nullptr && *real_name != '\0') return g_strdup_printf("%s (%s)", real_name, login);
  return g_strdup(login);
}

gchar* group_text(DravikFile* file) {
  auto group = kal::adopt(dravik_file_get_group(file));
  return g_strdup(group ? dravik_vfs_group_get_name(group.get()) : _("Unknown"));
}

gchar* type_text(DravikFile* file) {
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file);
  // A link that leads to an existing file has the type of its target, so a file still typed as a
  // symlink is shown as a broken one.
  if (mime_info != nullptr && strcmp(dravik_vfs_mime_info_get_name(mime_info), "inode/symlink") == 0)
    return g_strdup(_("broken link"));
  const gchar* comment = mime_info != nullptr ? dravik_vfs_mime_info_get_comment(mime_info) : nullptr;
  if (comment == nullptr) comment = "";
  if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0) return g_strdup_printf(_("link to %s"), comment);
  return g_strdup(comment);
}

// Names on disk may be in any encoding, while the view needs UTF-8; g_filename_display_name always
// returns some valid text.
gchar* own_name_text(DravikFile* file) { return g_filename_display_name(dravik_vfs_path_get_name(file->info->path)); }

// GtkTreeModel

GtkTreeModelFlags get_flags(GtkTreeModel*) {
  // The promise of lasting iterators holds because the stamp does not change and a sort moves rows
  // instead of creating them anew.
  return GtkTreeModelFlags(GTK_TREE_MODEL_ITERS_PERSIST | GTK_TREE_MODEL_LIST_ONLY);
}

gint get_n_columns(GtkTreeModel*) { return DRAVIK_LIST_MODEL_N_COLUMNS; }

// Sizes and dates are strings too: the model hands out finished texts, and sorting works on the
// files and not on these values.
GType get_column_type(GtkTreeModel*, gint column) {
  if (column == DRAVIK_COLUMN_FILE) return DRAVIK_TYPE_FILE;
  if (column >= 0 && column < DRAVIK_LIST_MODEL_N_COLUMNS) return G_TYPE_STRING;
  return G_TYPE_INVALID;
}

gboolean get_iter(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreePath* path) {
  Private* priv = priv_of(tree_model);
  // Only the first index of the path counts in a flat list. An empty path or an index outside the
  // rows gives FALSE and leaves the iterator untouched.
  if (gtk_tree_path_get_depth(path) < 1) return FALSE;
  gint index = gtk_tree_path_get_indices(path)[0];
  if (index < 0 || index >= priv->n_rows) return FALSE;
  set_iter(priv, iter, g_sequence_get_iter_at_pos(priv->rows, index));
  return TRUE;
}

// Checks whose iterator it is, not whether its row still exists. Holders must give up an iterator
// when its row is deleted.
bool iter_is_valid(const Private* priv, const GtkTreeIter* iter) {
  return iter != nullptr && iter->stamp == priv->stamp && iter->user_data != nullptr;
}

GtkTreePath* get_path(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  Private* priv = priv_of(tree_model);
  if (!iter_is_valid(priv, iter)) return nullptr;
  auto* row = static_cast<GSequenceIter*>(iter->user_data);
  // The end iterator belongs to the sequence but stands for no row, so it has no path.
  if (g_sequence_iter_get_sequence(row) != priv->rows || g_sequence_iter_is_end(row)) return nullptr;
  return path_for_index(g_sequence_iter_get_position(row));
}

void get_value(GtkTreeModel* tree_model, GtkTreeIter* iter, gint column, GValue* value) {
  Private* priv = priv_of(tree_model);
  kal_return_if_fail(iter_is_valid(priv, iter));
  DravikFile* file = file_at(static_cast<GSequenceIter*>(iter->user_data));
  // A column out of range leaves the value uninitialised.
  if (column < 0 || column >= DRAVIK_LIST_MODEL_N_COLUMNS) return;

  g_value_init(value, get_column_type(tree_model, column));
  // This comes before the texts are made, as they are read from the file's information. The name
  // columns are not listed, so showing a freshly listed folder by name costs no read here.
  switch (column) {
    case DRAVIK_COLUMN_DATE_ACCESSED:
    case DRAVIK_COLUMN_DATE_MODIFIED:
    case DRAVIK_COLUMN_GROUP:
    case DRAVIK_COLUMN_OWNER:
    case DRAVIK_COLUMN_PERMISSIONS:
    case DRAVIK_COLUMN_SIZE:
      // A stub from a fast listing knows none of these yet.
      dravik_file_refresh_if_stale(file);
      break;
    default:
      break;
  }
  switch (column) {
    case DRAVIK_COLUMN_DATE_ACCESSED:
      g_value_take_string(value, dravik_file_get_date_string(file, DRAVIK_FILE_DATE_ACCESSED, priv->date_style));
      break;
    case DRAVIK_COLUMN_DATE_MODIFIED:
      g_value_take_string(value, dravik_file_get_date_string(file, DRAVIK_FILE_DATE_MODIFIED, priv->date_style));
      break;
    case DRAVIK_COLUMN_GROUP: g_value_take_string(value, group_text(file)); break;
    case DRAVIK_COLUMN_MIME_TYPE: {
      DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file);
      g_value_set_string(value, mime_info != nullptr ? dravik_vfs_mime_info_get_name(mime_info) : "");
      break;
    }
    // Strings owned by the file or its type are copied into the value, while freshly made ones are
    // handed over with g_value_take_string, so they are not copied again or leaked.
    case DRAVIK_COLUMN_NAME: g_value_set_string(value, file->info->display_name); break;
    case DRAVIK_COLUMN_OWNER: g_value_take_string(value, owner_text(file)); break;
    case DRAVIK_COLUMN_PERMISSIONS: g_value_take_string(value, dravik_file_get_mode_string(file)); break;
    case DRAVIK_COLUMN_SIZE: g_value_take_string(value, dravik_file_get_size_string(file)); break;
    case DRAVIK_COLUMN_TYPE: g_value_take_string(value, type_text(file)); break;
    case DRAVIK_COLUMN_NONE:
    case DRAVIK_COLUMN_FILE_NAME: g_value_take_string(value, own_name_text(file)); break;
    case DRAVIK_COLUMN_FILE: g_value_set_object(value, file); break;
    case DRAVIK_COLUMN_METAINFO: g_value_take_string(value, dravik_file_get_metainfo_string(file)); break;
  }
}

gboolean iter_next(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  Private* priv = priv_of(tree_model);
  if (!iter_is_valid(priv, iter)) return FALSE;
  GSequenceIter* next = g_sequence_iter_next(static_cast<GSequenceIter*>(iter->user_data));
  if (g_sequence_iter_is_end(next)) {
    // At the end the iterator is made invalid, as GTK prescribes, and later calls with it fail the
    // stamp test.
    iter->stamp = 0;
    return FALSE;
  }
  iter->user_data = next;
  return TRUE;
}

gboolean iter_nth_child(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  Private* priv = priv_of(tree_model);
  // Only the root, given as a NULL parent, has children; rows have none.
  if (parent != nullptr || n < 0 || n >= priv->n_rows) return FALSE;
  set_iter(priv, iter, g_sequence_get_iter_at_pos(priv->rows, n));
  return TRUE;
}

gboolean iter_children(GtkTreeModel* tree_model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return iter_nth_child(tree_model, iter, parent, 0);
}

gboolean iter_has_child(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint iter_n_children(GtkTreeModel* tree_model, GtkTreeIter* iter) {
  // A NULL iterator asks for the root, and so for the number of rows.
  return iter == nullptr ? priv_of(tree_model)->n_rows : 0;
}

gboolean iter_parent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

// GtkTreeDragDest: nothing is ever dropped into the model itself.

gboolean drag_data_received(GtkTreeDragDest*, GtkTreePath*, GtkSelectionData*) { return FALSE; }

gboolean row_drop_possible(GtkTreeDragDest*, GtkTreePath*, GtkSelectionData*) { return FALSE; }

// GtkTreeSortable

gboolean get_sort_column_id(GtkTreeSortable* sortable, gint* sort_column_id, GtkSortType* order) {
  Private* priv = priv_of(sortable);
  if (sort_column_id != nullptr) *sort_column_id = priv->sort->column;
  if (order != nullptr) *order = priv->sort_sign > 0 ? GTK_SORT_ASCENDING : GTK_SORT_DESCENDING;
  return TRUE;
}

void set_sort_column_id(GtkTreeSortable* sortable, gint sort_column_id, GtkSortType order) {
  auto* model = DRAVIK_LIST_MODEL(sortable);
  Private* priv = model->priv;
  const SortColumn* old_sort = priv->sort;
  const gint old_sign = priv->sort_sign;

  // An unknown column id leaves the active column alone, but the direction below still takes
  // effect.
  if (const SortColumn* sort = sort_column_for(sort_column_id)) priv->sort = sort;
  priv->sort_sign = order == GTK_SORT_ASCENDING ? 1 : -1;

  // A switch to natural order rebuilds the rows from the folder. Without a view or a folder it
  // goes to sort(), which does nothing in natural order, so the rows stay as they are.
  if (priv->sort != old_sort && priv->sort == natural_order() && priv->view != nullptr && priv->folder)
    refill_in_natural_order(model);
  else if (priv->sort != old_sort || priv->sort_sign != old_sign)
    sort(model);

  // Sent on each call, even when column and direction are the same as before.
  gtk_tree_sortable_sort_column_changed(sortable);
}

void refuse_sort_func(GtkTreeSortable*, gint, GtkTreeIterCompareFunc, gpointer, GDestroyNotify) {
  // g_error ends the program, so calling this counts as a programming error and not as a request
  // that may fail.
  g_error("DravikListModel has sorting facilities built-in!");
}

void refuse_default_sort_func(GtkTreeSortable*, GtkTreeIterCompareFunc, gpointer, GDestroyNotify) {
  g_error("DravikListModel has sorting facilities built-in!");
}

gboolean has_default_sort_func(GtkTreeSortable*) { return FALSE; }

// Status-bar texts

gchar* humanize(guint64 size) { return dravik_vfs_humanize_size(size, nullptr, 0); }

guint64 size_of(DravikFile* file) {
  // Sizes of stubs are not known yet.
  if (is_stub(file)) dravik_file_refresh_if_stale(file);
  return file->info->size;
}

gchar* folder_text(DravikListModel* model) {
  Private* priv = model->priv;
  const gint n = priv->n_rows;
  DravikFile* directory = priv->folder ? dravik_folder_get_corresponding_file(priv->folder.get()) : nullptr;
  guint64 free_space = 0;
  // Without a folder, its file or a known amount of free space, the text is only the number of
  // items.
  if (directory == nullptr || !dravik_vfs_info_get_free_space(directory->info, &free_space))
    return g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%d item", "%d items", n), n);

  kal::GChars free_text(humanize(free_space));
  if (n <= 0)
    return g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%d item, Free space: %s", "%d items, Free space: %s", n),
                           n, free_text.get());
  guint64 total = 0;
  // The sizes of a folder just listed are not known yet: its stubs are read
  // in full together, by the readers a sort uses, rather than one after the
  // other in the main thread.
  std::vector<DravikFile*> files;
  files.reserve(gsize(n));
  for (GSequenceIter* row = g_sequence_get_begin_iter(priv->rows); !g_sequence_iter_is_end(row);
       row = g_sequence_iter_next(row))
    files.push_back(file_at(row));
  read_all_in_full(files);
  // Most sizes are known by now; size_of reads again only those files that are still stubs.
  for (DravikFile* file : files) total += size_of(file);
  kal::GChars total_text(humanize(total));
  return g_strdup_printf(
      g_dngettext(GETTEXT_PACKAGE, "%d item (%s), Free space: %s", "%d items (%s), Free space: %s", n), n,
      total_text.get(), free_text.get());
}

gchar* one_file_text(DravikFile* file) {
  // Reads a stub's full information first, so that the name below belongs
  // to the information that stays.
  DravikVfsMimeInfo* mime_info = dravik_file_get_mime_info(file);
  const gchar* display_name = file->info->display_name;
  kal::GChars text;
  // A broken link has no target to describe, so its text carries neither size nor type.
  if (mime_info != nullptr && strcmp(dravik_vfs_mime_info_get_name(mime_info), "inode/symlink") == 0) {
    text.reset(g_strdup_printf(_("\"%s\" broken link"), display_name));
  } else {
    kal::GChars size(dravik_file_get_size_string(file));
    const gchar* comment = mime_info != nullptr ? dravik_vfs_mime_info_get_comment(mime_info) : nullptr;
    if (comment == nullptr) comment = "";
    if ((file->info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0)
      text.reset(g_strdup_printf(_("\"%s\" (%s) link to %s"), display_name, size.get(), comment));
    else
      text.reset(g_strdup_printf(_("\"%s\" (%s) %s"), display_name, size.get(), comment));
  }

  const bool in_trash = dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
  if (in_trash) {
    // Files in the trash get their original path added when it is known. They never get an image
    // size, as the branch that looks for one is for files outside the trash.
    kal::GChars original(dravik_file_get_original_path(file));
    if (original) {
      kal::GChars display(g_filename_display_name(original.get()));
      return g_strdup_printf("%s, %s %s", text.get(), _("Original Path:"), display.get());
    }
  } else if (file->info->type == DRAVIK_VFS_FILE_TYPE_REGULAR) {
    kal::GChars filename(dravik_vfs_path_dup_string(file->info->path));
    gint width = 0, height = 0;
    // Returns NULL for a file that is no image it can recognise, and the text then stays as it is.
    // A picture gets something like "Image Size: 640x480" at its end.
    if (filename && gdk_pixbuf_get_file_info(filename.get(), &width, &height) != nullptr)
      return g_strdup_printf("%s, %s %dx%d", text.get(), _("Image Size:"), width, height);
  }
  // Gives the string to the caller; on the earlier returns the holder frees it.
  return text.release();
}

gchar* selection_text(DravikListModel* model, GList* selected_items) {
  gint n = 0;
  guint64 total = 0;
  for (GList* lp = selected_items; lp != nullptr; lp = lp->next) {
    GtkTreeIter iter;
    // Paths that no longer lead to a row are neither counted nor summed.
    if (!get_iter(GTK_TREE_MODEL(model), &iter, static_cast<GtkTreePath*>(lp->data))) continue;
    ++n;
    total += size_of(file_at(static_cast<GSequenceIter*>(iter.user_data)));
  }
  // With a total of 0, as for empty files or no valid path at all, the size is left out.
  if (total == 0)
    return g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%d item selected", "%d items selected", n), n);
  kal::GChars total_text(humanize(total));
  return g_strdup_printf(g_dngettext(GETTEXT_PACKAGE, "%d item selected (%s)", "%d items selected (%s)", n), n,
                         total_text.get());
}

}  // namespace

static void dravik_list_model_init(DravikListModel* model) {
  auto* priv = new Private();
  model->priv = priv;
  // No destroy notify: a row's reference moves with its file when the row
  // goes (take_row), so it is dropped by hand.
  priv->rows = g_sequence_new(nullptr);
  // A random stamp makes it very unlikely that an iterator of another model passes for one of this
  // model.
  priv->stamp = gint(g_random_int());
  priv->row_inserted_id = g_signal_lookup("row-inserted", GTK_TYPE_TREE_MODEL);
  priv->row_deleted_id = g_signal_lookup("row-deleted", GTK_TYPE_TREE_MODEL);
  priv->file_monitor = kal::adopt(dravik_file_monitor_get_default());
  priv->files_changed = kal::Connection(
      priv->file_monitor.get(),
      g_signal_connect(priv->file_monitor.get(), "files-changed", G_CALLBACK(on_files_changed), model));
}

static void dravik_list_model_finalize(GObject* object) {
  auto* model = DRAVIK_LIST_MODEL(object);
  Private* priv = model->priv;
  // Nobody listens any more: the rows go without signals.
  detach_folder(model, false);
  // Finds nothing left when detach_folder has already emptied the model, since a folder was set.
  // Without a folder detach_folder returns early, and this call does the clearing.
  drop_rows(model, false);
  // The weak pointer refers to a field of the Private deleted below. If it stayed registered, the
  // view would write into freed memory when it goes away later.
  if (priv->view != nullptr) g_object_remove_weak_pointer(G_OBJECT(priv->view), reinterpret_cast<gpointer*>(&priv->view));
  // Frees the nodes only; the references of the rows have been dropped by now.
  g_sequence_free(priv->rows);
  delete priv;
  G_OBJECT_CLASS(dravik_list_model_parent_class)->finalize(object);
}

static void dravik_list_model_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_LIST_MODEL(object);
  switch (id) {
    case PROP_CASE_SENSITIVE: g_value_set_boolean(value, dravik_list_model_get_case_sensitive(model)); break;
    case PROP_DATE_STYLE: g_value_set_enum(value, dravik_list_model_get_date_style(model)); break;
    case PROP_FOLDER: g_value_set_object(value, dravik_list_model_get_folder(model)); break;
    case PROP_FOLDERS_FIRST: g_value_set_boolean(value, dravik_list_model_get_folders_first(model)); break;
    case PROP_NUM_FILES: g_value_set_uint(value, guint(dravik_list_model_get_num_files(model))); break;
    case PROP_SHOW_HIDDEN: g_value_set_boolean(value, dravik_list_model_get_show_hidden(model)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_list_model_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  auto* model = DRAVIK_LIST_MODEL(object);
  switch (id) {
    case PROP_CASE_SENSITIVE: dravik_list_model_set_case_sensitive(model, g_value_get_boolean(value)); break;
    case PROP_DATE_STYLE: dravik_list_model_set_date_style(model, DravikDateStyle(g_value_get_enum(value))); break;
    case PROP_FOLDER: dravik_list_model_set_folder(model, DRAVIK_FOLDER(g_value_get_object(value))); break;
    case PROP_FOLDERS_FIRST: dravik_list_model_set_folders_first(model, g_value_get_boolean(value)); break;
    case PROP_SHOW_HIDDEN: dravik_list_model_set_show_hidden(model, g_value_get_boolean(value)); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_list_model_class_init(DravikListModelClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_list_model_finalize;
  gobject_class->get_property = dravik_list_model_get_property;
  gobject_class->set_property = dravik_list_model_set_property;

  const auto rw = GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_property(
      gobject_class, PROP_CASE_SENSITIVE,
      g_param_spec_boolean("case-sensitive", "case-sensitive", "case-sensitive", TRUE, rw));
  g_object_class_install_property(gobject_class, PROP_DATE_STYLE,
                                  g_param_spec_enum("date-style", "date-style", "date-style",
                                                    DRAVIK_TYPE_DATE_STYLE, DRAVIK_DATE_STYLE_SIMPLE, rw));
  g_object_class_install_property(
      gobject_class, PROP_FOLDER,
      g_param_spec_object("folder", "folder", "folder", DRAVIK_TYPE_FOLDER, rw));
  g_object_class_install_property(
      gobject_class, PROP_FOLDERS_FIRST,
      g_param_spec_boolean("folders-first", "folders-first", "folders-first", TRUE, rw));
  // Read-only, because the number follows from the rows. The model notifies it itself wherever
  // rows come or go.
  g_object_class_install_property(
      gobject_class, PROP_NUM_FILES,
      g_param_spec_uint("num-files", "num-files", "num-files", 0, G_MAXUINT, 0,
                        GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(
      gobject_class, PROP_SHOW_HIDDEN,
      g_param_spec_boolean("show-hidden", "show-hidden", "show-hidden", FALSE, rw));

  model_signals[ERROR] = g_signal_new(g_intern_static_string("error"), G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST,
                                      G_STRUCT_OFFSET(DravikListModelClass, error), nullptr, nullptr,
                                      g_cclosure_marshal_VOID__POINTER, G_TYPE_NONE, 1, G_TYPE_POINTER);
}

static void dravik_list_model_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = get_flags;
  iface->get_n_columns = get_n_columns;
  iface->get_column_type = get_column_type;
  iface->get_iter = get_iter;
  iface->get_path = get_path;
  iface->get_value = get_value;
  iface->iter_next = iter_next;
  iface->iter_children = iter_children;
  iface->iter_has_child = iter_has_child;
  iface->iter_n_children = iter_n_children;
  iface->iter_nth_child = iter_nth_child;
  iface->iter_parent = iter_parent;
}

static void dravik_list_model_drag_dest_init(GtkTreeDragDestIface* iface) {
  iface->drag_data_received = drag_data_received;
  iface->row_drop_possible = row_drop_possible;
}

static void dravik_list_model_sortable_init(GtkTreeSortableIface* iface) {
  iface->get_sort_column_id = get_sort_column_id;
  iface->set_sort_column_id = set_sort_column_id;
  // Callers cannot install their own order. Both setters end the program, and
  // has_default_sort_func answers FALSE, so GTK does not offer an unsorted default.
  iface->set_sort_func = refuse_sort_func;
  iface->set_default_sort_func = refuse_default_sort_func;
  iface->has_default_sort_func = has_default_sort_func;
}

DravikListModel* dravik_list_model_new(void) {
  return DRAVIK_LIST_MODEL(g_object_new(DRAVIK_TYPE_LIST_MODEL, nullptr));
}

DravikListModel* dravik_list_model_new_with_folder(DravikFolder* folder) {
  kal_return_val_if_fail(folder == NULL || DRAVIK_IS_FOLDER (folder), NULL);
  return DRAVIK_LIST_MODEL(g_object_new(DRAVIK_TYPE_LIST_MODEL, "folder", folder, nullptr));
}

DravikFolder* dravik_list_model_get_folder(DravikListModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), NULL);
  // The folder is returned without a new reference, so a caller that keeps it has to take one.
  return model->priv->folder.get();
}

void dravik_list_model_set_folder(DravikListModel* model, DravikFolder* folder) {
  kal_return_if_fail(DRAVIK_IS_LIST_MODEL (model));
  kal_return_if_fail(folder == NULL || DRAVIK_IS_FOLDER (folder));
  Private* priv = model->priv;
  // Setting the same folder again, or NULL when there is none, changes nothing and notifies
  // nobody.
  if (priv->folder.get() == folder) return;
  // Handlers of the row and property signals below may drop the caller's reference; this one lasts
  // until the function returns.
  auto keep = kal::ref(model);

  // Reports the old rows as deleted, so views are empty before the new folder's rows are
  // announced.
  detach_folder(model, true);

  if (folder != nullptr) {
    priv->folder = kal::ref(folder);
    // Runs before the handlers are connected. The files present now are taken from the folder's
    // list, and later ones arrive through "files-added".
    fill_from_folder(model);
    priv->folder_handlers[0] =
        kal::Connection(folder, g_signal_connect(folder, "destroy", G_CALLBACK(on_folder_destroy), model));
    priv->folder_handlers[1] =
        kal::Connection(folder, g_signal_connect(folder, "error", G_CALLBACK(on_folder_error), model));
    priv->folder_handlers[2] =
        kal::Connection(folder, g_signal_connect(folder, "files-added", G_CALLBACK(on_files_added), model));
    priv->folder_handlers[3] =
        kal::Connection(folder, g_signal_connect(folder, "files-removed", G_CALLBACK(on_files_removed), model));
  }

  // Both notifications are held back until the thaw, so a handler sees the new folder together
  // with the new number.
  g_object_freeze_notify(G_OBJECT(model));
  g_object_notify(G_OBJECT(model), "folder");
  g_object_notify(G_OBJECT(model), "num-files");
  g_object_thaw_notify(G_OBJECT(model));
}

gboolean dravik_list_model_get_case_sensitive(DravikListModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), FALSE);
  return model->priv->case_sensitive;
}

void dravik_list_model_set_case_sensitive(DravikListModel* model, gboolean case_sensitive) {
  kal_return_if_fail(DRAVIK_IS_LIST_MODEL (model));
  // Turns any non-zero value into 1, so that a caller passing 2 does not look like a change from
  // TRUE.
  case_sensitive = !!case_sensitive;
  if (model->priv->case_sensitive == case_sensitive) return;
  model->priv->case_sensitive = case_sensitive;
  // The names are compared differently now, also where they only break ties, so the rows are
  // sorted again before the change is notified.
  sort(model);
  g_object_notify(G_OBJECT(model), "case-sensitive");
}

DravikDateStyle dravik_list_model_get_date_style(DravikListModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), DRAVIK_DATE_STYLE_SIMPLE);
  return model->priv->date_style;
}

void dravik_list_model_set_date_style(DravikListModel* model, DravikDateStyle date_style) {
  kal_return_if_fail(DRAVIK_IS_LIST_MODEL (model));
  Private* priv = model->priv;
  if (priv->date_style == date_style) return;
  priv->date_style = date_style;
  g_object_notify(G_OBJECT(model), "date-style");
  // The date texts are made on request in get_value, so each row is reported as changed to have
  // them fetched in the new style.
  for (GSequenceIter* row = g_sequence_get_begin_iter(priv->rows); !g_sequence_iter_is_end(row);
       row = g_sequence_iter_next(row))
    emit_row_changed(model, row);
}

gboolean dravik_list_model_get_folders_first(DravikListModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), FALSE);
  return model->priv->folders_first;
}

void dravik_list_model_set_folders_first(DravikListModel* model, gboolean folders_first) {
  kal_return_if_fail(DRAVIK_IS_LIST_MODEL (model));
  folders_first = !!folders_first;
  if (model->priv->folders_first == folders_first) return;
  model->priv->folders_first = folders_first;
  g_object_notify(G_OBJECT(model), "folders-first");
  // Moves rows unless natural order is active, in which case sort() returns at once.
  sort(model);
}

gboolean dravik_list_model_get_show_hidden(DravikListModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), FALSE);
  return model->priv->show_hidden;
}

void dravik_list_model_set_show_hidden(DravikListModel* model, gboolean show_hidden) {
  kal_return_if_fail(DRAVIK_IS_LIST_MODEL (model));
  Private* priv = model->priv;
  show_hidden = !!show_hidden;
  if (priv->show_hidden == show_hidden) return;
  priv->show_hidden = show_hidden;

  if (show_hidden) {
    std::list<DravikFile*> hidden;
    // The files are moved to a local list and the table is emptied, so the model does not list a
    // file as hidden while it gets its row.
    hidden.swap(priv->hidden);
    priv->hidden_at.clear();
    for (DravikFile* file : hidden) {
      // The hidden list's reference goes to the row.
      prepare_for_order(priv, file);
      emit_row_inserted(model, insert_sorted(priv, file));
    }
  } else {
    gint index = 0;
    // INDEX counts the rows kept so far, which is the position of the row at hand. With a, .b, .c
    // and d, both hidden rows are reported as deleted at 1, because .c has moved up after .b went.
    for (GSequenceIter* row = g_sequence_get_begin_iter(priv->rows); !g_sequence_iter_is_end(row);) {
      // Fetched before the row may be removed, as a removed row cannot lead to its successor.
      GSequenceIter* next = g_sequence_iter_next(row);
      DravikFile* file = file_at(row);
      if (is_hidden(file)) {
        // The row's reference goes to the hidden list.
        g_object_ref(file);
        g_object_unref(take_row(priv, row));
        keep_hidden(priv, file);
        emit_row_deleted(model, index);
        g_object_notify(G_OBJECT(model), "num-files");
      } else {
        ++index;
      }
      row = next;
    }
  }

  g_object_freeze_notify(G_OBJECT(model));
  g_object_notify(G_OBJECT(model), "num-files");
  g_object_notify(G_OBJECT(model), "show-hidden");
  g_object_thaw_notify(G_OBJECT(model));
}

gint dravik_list_model_get_num_files(DravikListModel* model) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), 0);
  return model->priv->n_rows;
}

DravikFile* dravik_list_model_get_file(DravikListModel* model, GtkTreeIter* iter) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), NULL);
  kal_return_val_if_fail(iter != NULL && iter->stamp == model->priv->stamp, NULL);
  // The caller owns the reference returned. Only the stamp is checked, so the iterator must stand
  // on an existing row.
  return DRAVIK_FILE(g_object_ref(file_at(static_cast<GSequenceIter*>(iter->user_data))));
}

GList* dravik_list_model_get_paths_for_files(DravikListModel* model, GList* files) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), NULL);
  Private* priv = model->priv;
  std::vector<gint> indices;
  for (GList* lp = files; lp != nullptr; lp = lp->next) {
    // The pointer serves only as a key for the lookup. Files that are hidden or not in this model
    // are left out without notice.
    auto found = priv->row_of.find(static_cast<DravikFile*>(lp->data));
    if (found != priv->row_of.end()) indices.push_back(g_sequence_iter_get_position(found->second));
  }
  // std::unique removes only neighbours that are equal, so sorting has to come first. The
  // positions 5, 2 and 5 become 2 and 5, and the list then holds the paths 5 and 2.
  std::sort(indices.begin(), indices.end());
  indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
  // As if walked from the top and prepended: the bottom-most row first.
  GList* paths = nullptr;
  for (gint index : indices) paths = g_list_prepend(paths, path_for_index(index));
  return paths;
}

GList* dravik_list_model_get_paths_for_pattern(DravikListModel* model, const gchar* pattern) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), NULL);
  kal_return_val_if_fail(pattern != NULL && g_utf8_validate(pattern, -1, NULL), NULL);
  Private* priv = model->priv;
  GPatternSpec* spec = g_pattern_spec_new(pattern);
  GList* paths = nullptr;
  gint index = 0;
  for (GSequenceIter* row = g_sequence_get_begin_iter(priv->rows); !g_sequence_iter_is_end(row);
       row = g_sequence_iter_next(row), ++index) {
    // The pattern, with * and ? as wildcards, has to match the whole display name, and case
    // matters. Hidden files have no row and are not searched.
    if (g_pattern_spec_match_string(spec, file_at(row)->info->display_name))
      paths = g_list_prepend(paths, path_for_index(index));
  }
  g_pattern_spec_free(spec);
  return paths;
}

gchar* dravik_list_model_get_statusbar_text(DravikListModel* model, GList* selected_items) {
  kal_return_val_if_fail(DRAVIK_IS_LIST_MODEL (model), NULL);
  if (selected_items == nullptr) return folder_text(model);
  // A single selected file is described in detail; several are only counted and summed. If the one
  // path no longer leads to a row, the empty selection gives a text for 0 items.
  if (selected_items->next == nullptr) {
    GtkTreeIter iter;
    if (!get_iter(GTK_TREE_MODEL(model), &iter, static_cast<GtkTreePath*>(selected_items->data)))
      return selection_text(model, nullptr);
    return one_file_text(file_at(static_cast<GSequenceIter*>(iter.user_data)));
  }
  return selection_text(model, selected_items);
}

void dravik_list_model_set_view(DravikListModel* model, GtkWidget* view) {
  kal_return_if_fail(DRAVIK_IS_LIST_MODEL (model));
  kal_return_if_fail(view == NULL || GTK_IS_WIDGET (view));
  Private* priv = model->priv;
  // The weak pointer of the old view is taken back first. Otherwise that view would clear the
  // field when it is destroyed, even though the field already names the new view.
  if (priv->view != nullptr) g_object_remove_weak_pointer(G_OBJECT(priv->view), reinterpret_cast<gpointer*>(&priv->view));
  priv->view = view;
  if (view != nullptr) g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&priv->view));
}

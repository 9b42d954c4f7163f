// The folder list model: sorting by every column, folders first, hidden
// files, a folder followed as it changes, the status-bar texts, and the row
// signals as a GtkTreeModel consumer sees them.
#include <gtest/gtest.h>

#include <glib/gstdio.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-folder.h"
#include "app/views/dravik-list-model.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

using Names = std::vector<std::string>;

std::string name_of(DravikFile* file) { return file->info->display_name; }

// Returns a borrowed pointer. gtk_tree_model_get() hands out a reference, which is dropped at once
// so that callers need not unref. The pointer is good for as long as the model or someone else
// holds the file.
DravikFile* file_of(GtkTreeModel* model, GtkTreeIter* iter) {
  DravikFile* file = nullptr;
  gtk_tree_model_get(model, iter, DRAVIK_COLUMN_FILE, &file, -1);
  if (file != nullptr) g_object_unref(file);  // the model keeps its own
  return file;
}

// The display names of a model's rows, top to bottom.
Names rows_of(GtkTreeModel* model) {
  // Goes by iterators from the first row on, as a view would. Each text is a copy that belongs to
  // the caller and is freed, and a null text is kept as "(null)" so that it shows up in a failed
  // comparison.
  Names names;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    gchar* name = nullptr;
    gtk_tree_model_get(model, &iter, DRAVIK_COLUMN_NAME, &name, -1);
    names.push_back(name != nullptr ? name : "(null)");
    g_free(name);
  }
  return names;
}

Names rows_of(DravikListModel* model) { return rows_of(GTK_TREE_MODEL(model)); }

// A whole-text match of a GLib regular expression.
bool matches(const std::string& pattern, const std::string& text) {
  // The anchors bind tighter than a bar, so alternatives in a pattern need brackets: "a|b" would
  // become "^a|b$" and match a mere beginning or end.
  return g_regex_match_simple(("^" + pattern + "$").c_str(), text.c_str(), GRegexCompileFlags(0),
                              GRegexMatchFlags(0));
}

// The model is a flat list, so the first index of a path is the row number.
gint index_of(GtkTreePath* path) { return gtk_tree_path_get_indices(path)[0]; }

// A consumer that knows only what the row signals tell it: it keeps its own
// copy of the rows and checks at every signal that the model already is in
// the state the signal describes.
class RowMirror {
 public:
  explicit RowMirror(DravikListModel* model) : model_(GTK_TREE_MODEL(model)) {
    ids_.push_back(g_signal_connect(model_, "row-inserted", G_CALLBACK(on_inserted), this));
    ids_.push_back(g_signal_connect(model_, "row-deleted", G_CALLBACK(on_deleted), this));
    ids_.push_back(g_signal_connect(model_, "row-changed", G_CALLBACK(on_changed), this));
    ids_.push_back(g_signal_connect(model_, "rows-reordered", G_CALLBACK(on_reordered), this));
  }
  ~RowMirror() {
    // Takes no reference to the model, so the mirror has to be declared after the model's
    // reference and thus be destroyed before it.
    for (gulong id : ids_) g_signal_handler_disconnect(model_, id);
  }

  Names names() const {
    Names names;
    for (DravikFile* file : rows) names.push_back(name_of(file));
    return names;
  }
  // Clears the counts alone; the rows stay, as they have to go on matching the model.
  void reset_counts() { inserted = deleted = changed = reordered = 0; }

  // Borrowed pointers in the order the signals have described so far. They are compared by
  // identity in on_changed() and read for their names in names().
  std::vector<DravikFile*> rows;
  int inserted = 0, deleted = 0, changed = 0, reordered = 0;

 private:
  static void on_inserted(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter, RowMirror* self) {
    ++self->inserted;
    // An ASSERT in a handler ends the handler and not the test. It keeps an index outside the copy
    // from being used on the vector.
    gint index = index_of(path);
    ASSERT_GE(index, 0);
    ASSERT_LE(size_t(index), self->rows.size());
    // One row more than the copy knows, no fewer and no more: rows have to be put in and announced
    // one at a time. A model that filled itself first and signalled afterwards would fail here at
    // the first row.
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), gint(self->rows.size()) + 1);
    // Path and iterator describe the same row twice, so the path made from the iterator has to
    // lead to the same index.
    GtkTreePath* iter_path = gtk_tree_model_get_path(model, iter);
    EXPECT_EQ(index_of(iter_path), index);
    gtk_tree_path_free(iter_path);
    self->rows.insert(self->rows.begin() + index, file_of(model, iter));
  }
  static void on_deleted(GtkTreeModel* model, GtkTreePath* path, RowMirror* self) {
    ++self->deleted;
    gint index = index_of(path);
    ASSERT_GE(index, 0);
    ASSERT_LT(size_t(index), self->rows.size());
    // By the time of the signal the row is gone from the model and still in the copy, so the model
    // is one short. The file cannot be asked for any more, and the path alone says which row went.
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), gint(self->rows.size()) - 1);
    self->rows.erase(self->rows.begin() + index);
  }
  static void on_changed(GtkTreeModel* model, GtkTreePath* path, GtkTreeIter* iter, RowMirror* self) {
    ++self->changed;
    gint index = index_of(path);
    ASSERT_LT(size_t(index), self->rows.size());
    // The same file object has to be at that index on both sides; a change signalled with the path
    // of a neighbouring row is caught here.
    EXPECT_EQ(self->rows[index], file_of(model, iter));
  }
  static void on_reordered(GtkTreeModel* model, GtkTreePath*, GtkTreeIter*, gint* new_order, RowMirror* self) {
    ++self->reordered;
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), gint(self->rows.size()));
    std::vector<DravikFile*> reordered(self->rows.size());
    // In GTK the entry at a new position holds the old position of the row that is there now. With
    // rows a, b, c and an order of 2, 0, 1 the result is c, a, b. It is built in a second vector,
    // since writing in place would overwrite rows still to be read.
    for (size_t i = 0; i < self->rows.size(); ++i) reordered[i] = self->rows[new_order[i]];
    self->rows = reordered;
  }

  GtkTreeModel* model_;
  std::vector<gulong> ids_;
};

// Tests fill the directory with touch() and make_dir(), take its folder from folder() and give
// that to a model. They then compare rows_of() with the expected names, often next to a RowMirror
// that follows the signals.
class ListModelTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    dir_ = make_dir("dir");
  }

  std::string touch(const std::string& name, const std::string& contents = "", int mode = 0644) {
    return make_file("dir/" + name, contents, mode);
  }

  // The reference to the directory's file ends on return and the one to the folder passes to the
  // caller. As long as the folder is alive, a further call gives the same object, which the test
  // of setting the same folder twice relies on.
  kal::Ref<DravikFolder> folder() {
    auto dir = file_for(dir_);
    return kal::adopt(dravik_folder_get_for_file(dir.get()));
  }

  static void sort_by(DravikListModel* model, DravikColumn column, GtkSortType order = GTK_SORT_ASCENDING) {
    gtk_tree_sortable_set_sort_column_id(GTK_TREE_SORTABLE(model), column, order);
  }

  static gint num_files_property(DravikListModel* model) {
    // The property is unsigned and is read into a variable of that type, since the value is
    // written through the pointer. It is cast afterwards to compare with the signed counts.
    guint n = 0;
    g_object_get(model, "num-files", &n, nullptr);
    return gint(n);
  }

  // The mirror and the model agree, and the property counts the rows.
  static void expect_mirrored(DravikListModel* model, const RowMirror& mirror) {
    EXPECT_EQ(mirror.names(), rows_of(model));
    EXPECT_EQ(num_files_property(model), gint(mirror.rows.size()));
    EXPECT_EQ(dravik_list_model_get_num_files(model), gint(mirror.rows.size()));
  }

  std::string dir_;
};

// Two folders and four files whose sizes, modes, times, owners and groups
// each order them differently; the stat-like facts are put into the file
// objects, so that no file system can change them.
class SortTest : public ListModelTest {
 protected:
  struct Facts {
    const char* name;
    guint64 size;
    guint mode;
    gint64 mtime, atime;
    guint32 uid, gid;
  };

  void SetUp() override {
    ListModelTest::SetUp();
    const Facts facts[] = {
        {"a10.txt", 300, 0644, 1000, 5000, 3, 1}, {"a9.txt", 20, 0755, 3000, 4000, 1, 3},
        {"B.png", 100, 04755, 2000, 6000, 2, 2},  {"c.tar", 20, 0600, 2000, 1000, 1, 2},
        {"sub", 0, 0755, 100, 100, 0, 0},         {"Beta", 0, 0755, 200, 300, 0, 0},
    };
    for (const Facts& f : facts) {
      std::string name = f.name;
      if (name == "sub" || name == "Beta")
        make_dir("dir/" + name);
      else
        touch(name);
      // The files are held until TearDown() because the facts exist only in these objects and not
      // on the disk. The listing has to meet the same objects, or the model would sort by what the
      // file system says.
      held_.push_back(file_with(dir_ + "/" + name, [&f](DravikVfsInfo* info) {
        info->size = f.size;
        info->mode = f.mode;
        info->mtime = f.mtime;
        info->atime = f.atime;
        info->uid = f.uid;
        info->gid = f.gid;
      }));
    }
    // Appears in none of the expected lists: a new model does not show hidden files.
    touch(".hidden");
  }
  void TearDown() override {
    // Dropped before the base class tears down the directory the files are in.
    held_.clear();
    ListModelTest::TearDown();
  }

  std::vector<kal::Ref<DravikFile>> held_;
};

// Folders above files in both directions; the direction reverses the order
// inside each group only.
Names descending_of(const Names& ascending, size_t n_folders) {
  // With two folders, Beta, sub, B.png, a9.txt becomes sub, Beta, a9.txt, B.png. The count must
  // not be larger than the list, as it is used to split it without a check.
  Names folders(ascending.begin(), ascending.begin() + n_folders);
  Names files(ascending.begin() + n_folders, ascending.end());
  std::reverse(folders.begin(), folders.end());
  std::reverse(files.begin(), files.end());
  folders.insert(folders.end(), files.begin(), files.end());
  return folders;
}

// One model is taken through all columns, so each sort starts from the descending order of the
// column before. The expected descending order is derived from the ascending one and not written
// out.
TEST_F(SortTest, EachColumnInBothDirectionsWithFoldersFirst) {
  struct Case {
    DravikColumn column;
    Names ascending;
  } cases[] = {
      // Natural order, case-sensitive: upper case before lower, 9 before 10.
      {DRAVIK_COLUMN_NAME, {"Beta", "sub", "B.png", "a9.txt", "a10.txt", "c.tar"}},
      // Byte-wise: "1" before "9".
      {DRAVIK_COLUMN_FILE_NAME, {"Beta", "sub", "B.png", "a10.txt", "a9.txt", "c.tar"}},
      // Equal sizes fall back to the name.
      {DRAVIK_COLUMN_SIZE, {"Beta", "sub", "a9.txt", "c.tar", "B.png", "a10.txt"}},
      {DRAVIK_COLUMN_DATE_MODIFIED, {"sub", "Beta", "a10.txt", "B.png", "c.tar", "a9.txt"}},
      {DRAVIK_COLUMN_DATE_ACCESSED, {"sub", "Beta", "c.tar", "a9.txt", "a10.txt", "B.png"}},
      // 0600, 0644, 0755, then 0755 with the set-user-id bit.
      {DRAVIK_COLUMN_PERMISSIONS, {"Beta", "sub", "c.tar", "a10.txt", "a9.txt", "B.png"}},
      {DRAVIK_COLUMN_OWNER, {"Beta", "sub", "a9.txt", "c.tar", "B.png", "a10.txt"}},
      {DRAVIK_COLUMN_GROUP, {"Beta", "sub", "a10.txt", "B.png", "c.tar", "a9.txt"}},
      // application/x-tar, image/png, text/plain twice.
      {DRAVIK_COLUMN_MIME_TYPE, {"Beta", "sub", "c.tar", "B.png", "a9.txt", "a10.txt"}},
  };
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  RowMirror mirror(model.get());
  // The mirror starts from the rows as they are.
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model.get()), &iter); ok;
       ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(model.get()), &iter))
    mirror.rows.push_back(file_of(GTK_TREE_MODEL(model.get()), &iter));

  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    mirror.reset_counts();
    sort_by(model.get(), c.column);
    EXPECT_EQ(rows_of(model.get()), c.ascending);
    sort_by(model.get(), c.column, GTK_SORT_DESCENDING);
    // The tie-break turns round as well. By size a9.txt and c.tar, both 20, come in this order
    // going up, and as c.tar, a9.txt at the end going down.
    EXPECT_EQ(rows_of(model.get()), descending_of(c.ascending, 2));
    // Each change of column or direction reorders, and nothing else.
    EXPECT_EQ(mirror.reordered, 2);
    EXPECT_EQ(mirror.inserted + mirror.deleted, 0);
    expect_mirrored(model.get(), mirror);

    gint column = -1;
    GtkSortType order = GTK_SORT_ASCENDING;
    // The model has to report what was set last, since views read their header arrow from here.
    EXPECT_TRUE(gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model.get()), &column, &order));
    EXPECT_EQ(column, c.column);
    EXPECT_EQ(order, GTK_SORT_DESCENDING);
  }
}

// The type texts come from the MIME database of the system and may differ between machines. The
// test therefore checks how neighbours compare and does not name the texts.
TEST_F(SortTest, TypeColumnFollowsTheCommentsIgnoringCase) {
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  sort_by(model.get(), DRAVIK_COLUMN_TYPE);
  std::vector<std::pair<std::string, std::string>> rows;  // (type, name) of the files
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(tree, &iter); ok; ok = gtk_tree_model_iter_next(tree, &iter)) {
    DravikFile* file = file_of(tree, &iter);
    // Folders form a group of their own above the files, and their type would break the comparison
    // of neighbours.
    if (dravik_file_is_directory(file)) continue;
    gchar* type = nullptr;
    gtk_tree_model_get(tree, &iter, DRAVIK_COLUMN_TYPE, &type, -1);
    rows.emplace_back(type, name_of(file));
    g_free(type);
  }
  ASSERT_EQ(rows.size(), 4u);
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].second);
    int order = g_ascii_strcasecmp(rows[i - 1].first.c_str(), rows[i].first.c_str());
    EXPECT_LE(order, 0);
    // The two text files tie and go by name.
    if (order == 0) {
      // Both names are compared in one string, so any other pair with equal type texts, or the
      // text files the wrong way round, fails with the names in the message.
      EXPECT_EQ(rows[i - 1].second + "," + rows[i].second, "a9.txt,a10.txt");
    }
  }
}

TEST_F(SortTest, FoldersFirstCaseSensitivityAndColumnsWithoutOrder) {
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  sort_by(model.get(), DRAVIK_COLUMN_NAME);

  g_object_set(model.get(), "folders-first", FALSE, nullptr);
  // Case-sensitive order has the upper case in front, and B.png comes before Beta because the dot
  // sorts before the letter e. With folders no longer first, Beta and sub take their places among
  // the files.
  EXPECT_EQ(rows_of(model.get()), (Names{"B.png", "Beta", "a9.txt", "a10.txt", "c.tar", "sub"}));
  g_object_set(model.get(), "case-sensitive", FALSE, nullptr);
  EXPECT_EQ(rows_of(model.get()), (Names{"a9.txt", "a10.txt", "B.png", "Beta", "c.tar", "sub"}));
  g_object_set(model.get(), "folders-first", TRUE, nullptr);
  EXPECT_EQ(rows_of(model.get()), (Names{"Beta", "sub", "a9.txt", "a10.txt", "B.png", "c.tar"}));

  // The file object and the meta line have no order: the column stays,
  // only the direction follows.
  for (DravikColumn column : {DRAVIK_COLUMN_FILE, DRAVIK_COLUMN_METAINFO}) {
    SCOPED_TRACE(column);
    // The request names a column that cannot be sorted by, and yet the rows turn round: the name
    // stays the sort column and takes the new direction. Case is still ignored, as set above.
    sort_by(model.get(), column, GTK_SORT_DESCENDING);
    gint active = -1;
    GtkSortType order = GTK_SORT_ASCENDING;
    gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model.get()), &active, &order);
    EXPECT_EQ(active, DRAVIK_COLUMN_NAME);
    EXPECT_EQ(order, GTK_SORT_DESCENDING);
    EXPECT_EQ(rows_of(model.get()), (Names{"sub", "Beta", "c.tar", "B.png", "a10.txt", "a9.txt"}));
    // Back to ascending, so that the second column starts from the same state and its change of
    // direction can be seen.
    sort_by(model.get(), DRAVIK_COLUMN_NAME);
  }
}

// A listing makes stubs that do not know their sizes. The names in their own order would give big,
// medium, small, so the expected order can only come from sizes that were read for the sort.
TEST_F(ListModelTest, StubsFromTheListingAreReadBeforeSortingByWhatTheyDoNotKnow) {
  touch("big", std::string(3000, 'x'));
  touch("small", std::string(10, 'x'));
  touch("medium", std::string(200, 'x'));
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  sort_by(model.get(), DRAVIK_COLUMN_SIZE);
  EXPECT_EQ(rows_of(model.get()), (Names{"small", "medium", "big"}));
  // A file added later is read before it takes its place.
  touch("tiny", "x");
  // A reload finds the new file at once, where the watch on the directory would report it at some
  // later turn of the main loop.
  dravik_folder_reload(dravik_list_model_get_folder(model.get()));
  EXPECT_EQ(rows_of(model.get()), (Names{"tiny", "small", "medium", "big"}));
}

// Enough stubs for the reads to go to several threads: the order is still
// that of the sizes read in full, in both directions, and a file gone from
// the disk before the sort neither stops it nor takes the place of another.
TEST_F(ListModelTest, AManyStubListingIsReadInFullBeforeSortingBySize) {
  constexpr int kFiles = 700;
  Names by_size(kFiles);
  for (int i = 0; i < kFiles; ++i) {
    // Distinct sizes in an order unlike the names'; no extension, so that
    // the type comes from the contents.
    const int size = (i * 263) % kFiles + 1;
    const std::string name = "f" + std::to_string(i);
    touch(name, std::string(size_t(size), 'x'));
    // Size n goes to slot n - 1, which builds the ascending order without sorting.
    by_size[size_t(size - 1)] = name;
  }
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  ASSERT_EQ(dravik_list_model_get_num_files(model.get()), kFiles);
  const std::string gone = by_size[kFiles / 2];
  // Deleted after the listing and before the sort, so the model has a row for a file that can no
  // longer be read. The folder is not told, and the row has to stay.
  ASSERT_EQ(g_unlink((dir_ + "/" + gone).c_str()), 0);

  sort_by(model.get(), DRAVIK_COLUMN_SIZE);
  Names rows = rows_of(model.get());
  ASSERT_EQ(rows.size(), size_t(kFiles));
  Names others;
  // Where the lost file ends up is left open. It is taken out of both lists, and the remaining 699
  // have to be in exact order.
  for (const std::string& name : rows)
    if (name != gone) others.push_back(name);
  Names expected;
  for (const std::string& name : by_size)
    if (name != gone) expected.push_back(name);
  EXPECT_EQ(others, expected);

  GtkTreeModel* tree_model = GTK_TREE_MODEL(model.get());
  GtkTreeIter iter;
  gint n_full = 0;
  for (gboolean ok = gtk_tree_model_get_iter_first(tree_model, &iter); ok;
       ok = gtk_tree_model_iter_next(tree_model, &iter)) {
    DravikFile* file = file_of(tree_model, &iter);
    // The flag marks a stub that was never read in full. After the sort just the deleted file may
    // still have it, which the count below confirms.
    if ((file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0) continue;
    ++n_full;
    EXPECT_EQ(dravik_vfs_mime_info_get_name(file->info->mime_info), std::string("text/plain")) << name_of(file);
  }
  EXPECT_EQ(n_full, kFiles - 1);

  sort_by(model.get(), DRAVIK_COLUMN_SIZE, GTK_SORT_DESCENDING);
  // Here the lost file counts as well: descending has to be the exact mirror of the ascending
  // rows, wherever it stood.
  std::reverse(rows.begin(), rows.end());
  EXPECT_EQ(rows_of(model.get()), rows);
}

// Folders first goes by where a link leads, however the rows come in: a
// link to a folder sorts among the folders, a link to a file or a broken
// link among the files, before anything has read the links.
TEST_F(ListModelTest, LinksToFoldersSortAmongTheFoldersHoweverTheRowsComeIn) {
  struct Case {
    const char* name;
    int n_more_links;  // links to folders beyond the three below
    bool in_background;
    bool added_later;
  } const cases[] = {
      {"a fresh fill", 0, false, false},
      {"a background listing", 0, true, false},
      {"added to a shown folder", 0, false, true},
      {"enough links for the readers", 300, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The index of the case goes into the directory name, so that no round sees the files or the
    // cached folder of another.
    std::string base = "links-" + std::to_string(&c - cases);
    std::string target = make_dir(base + "-target");
    std::string dir = make_dir(base);
    make_dir(base + "/zeta");
    make_file(base + "/a.txt", "x");
    make_file(base + "/m.txt", "x");
    Names expected = {"dir-link", "zeta", "a.txt", "broken", "file-link", "m.txt"};
    for (int i = 0; i < c.n_more_links; ++i) {
      std::string name = "more-" + std::to_string(1000 + i);
      ASSERT_EQ(symlink(target.c_str(), (dir + "/" + name).c_str()), 0);
      // The extra links lead to folders and sort between dir-link and zeta, so link i goes to
      // position 1 + i. Numbering from 1000 gives all names four digits and thus the same order
      // whether digits are compared as numbers or as text.
      expected.insert(expected.begin() + 1 + i, name);
    }
    auto link = [&] {
      EXPECT_EQ(symlink(target.c_str(), (dir + "/dir-link").c_str()), 0);
      EXPECT_EQ(symlink((dir + "/a.txt").c_str(), (dir + "/file-link").c_str()), 0);
      EXPECT_EQ(symlink((dir + "/nowhere").c_str(), (dir + "/broken").c_str()), 0);
    };
    if (!c.added_later) link();

    auto directory = file_for(dir);
    auto folder = kal::adopt(c.in_background ? dravik_folder_get_for_file_in_background(directory.get())
                                             : dravik_folder_get_for_file(directory.get()));
    auto model = kal::adopt(dravik_list_model_new());
    // Chosen while the model is still empty, so the order under test is the one the rows come in
    // with and not that of a later sort.
    sort_by(model.get(), DRAVIK_COLUMN_NAME);
    // Never compared at the end of the round; it is here for the checks its handlers make at each
    // signal while the rows come in.
    RowMirror mirror(model.get());
    dravik_list_model_set_folder(model.get(), folder.get());
    if (c.in_background) {
      gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
      // The background listing is delivered through the main context, so the test has to turn it
      // until the folder no longer says it is loading.
      while (dravik_folder_get_loading(folder.get()) && g_get_monotonic_time() < end)
        g_main_context_iteration(nullptr, TRUE);
      ASSERT_FALSE(dravik_folder_get_loading(folder.get()));
    }
    if (c.added_later) {
      link();
      // The links are made after the folder was first shown, and the reload brings them in as new
      // files of an existing list.
      dravik_folder_reload(folder.get());
    }
    EXPECT_EQ(rows_of(model.get()), expected);
    // A re-sort keeps that order: fresh fills and re-sorts agree.
    g_object_set(model.get(), "folders-first", FALSE, nullptr);
    g_object_set(model.get(), "folders-first", TRUE, nullptr);
    EXPECT_EQ(rows_of(model.get()), expected);
    dravik_list_model_set_folder(model.get(), nullptr);
  }
}

// Sorting by the name, and breaking ties of other columns by it, gives the
// order of the name comparison itself in both case modes, whatever the
// names hold: case, digits, leading zeros, letters beyond ASCII.
TEST_F(ListModelTest, TiesAndTheNameOrderAreThoseOfTheNameComparison) {
  // One literal is split in two because a hexadecimal escape takes in every hexadecimal digit
  // after it: written in one piece, the letters b and e would become part of the escape.
  const char* names[] = {"b",    "B",     "a10", "A9",   "a9",    "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89",
                         "Zeta", "zeta2", "x01", "x1",   "x001",  "\xc3\xbf",           "ab",
                         "aB",   "Ab",    "a b", "a_b",  "\xc3\x9c" "ber", "uber", "Uber"};
  for (const char* name : names) touch(name);
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  for (gboolean case_sensitive : {gboolean(TRUE), gboolean(FALSE)}) {
    for (DravikColumn column : {DRAVIK_COLUMN_NAME, DRAVIK_COLUMN_SIZE, DRAVIK_COLUMN_DATE_ACCESSED}) {
      SCOPED_TRACE(std::to_string(case_sensitive) + " " + std::to_string(column));
      g_object_set(model.get(), "case-sensitive", case_sensitive, nullptr);
      // Gives every round the same starting order, by file name, and makes the sort below a real
      // change of column.
      sort_by(model.get(), DRAVIK_COLUMN_FILE_NAME);
      // Every file the same size and access time: the names decide.
      GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
      std::vector<DravikFile*> files;
      GtkTreeIter iter;
      for (gboolean ok = gtk_tree_model_get_iter_first(tree, &iter); ok; ok = gtk_tree_model_iter_next(tree, &iter)) {
        DravikFile* file = file_of(tree, &iter);
        // Read in full first and changed afterwards: a stub read later, during the sort, would put
        // the real access time over the 1000 set here.
        dravik_file_refresh_if_stale(file);
        file->info->atime = 1000;
        files.push_back(file);
      }
      // The expected order uses the name comparison itself in the same case mode, so the test
      // holds no opinion of its own about letters or digits. The sort is stable, so names that
      // compare as equal would keep their file-name order.
      std::stable_sort(files.begin(), files.end(), [&](DravikFile* a, DravikFile* b) {
        return dravik_file_compare_by_name(a, b, case_sensitive) < 0;
      });
      Names expected;
      for (DravikFile* file : files) expected.push_back(name_of(file));
      sort_by(model.get(), column);
      EXPECT_EQ(rows_of(model.get()), expected);
    }
  }
}

// The folder's text sums sizes that a fresh listing does not know yet;
// enough stubs for the readers to share the work, the sum is still exact.
TEST_F(ListModelTest, TheFolderTextOfAManyStubListingSumsTheSizesReadInFull) {
  constexpr int kFiles = 600;
  guint64 total = 0;
  for (int i = 0; i < kFiles; ++i) {
    // Sizes run from 1 to 97 and start again. Six full rounds give 6 * 4753 = 28518 and the last
    // 18 files 171 more, 28689 bytes in all.
    touch("f" + std::to_string(i), std::string(size_t(i % 97 + 1), 'x'));
    total += guint64(i % 97 + 1);
  }
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  // The model has not been sorted, so nothing has asked for the sizes before. A null list of paths
  // asks for the text about the whole folder.
  kal::GChars text(dravik_list_model_get_statusbar_text(model.get(), nullptr));
  kal::GChars sum(dravik_vfs_humanize_size(total, nullptr, 0));
  // The free space changes from one run to the next and is cut off. Should that part be missing,
  // find() gives npos and the whole text is compared.
  EXPECT_EQ(std::string(text.get()).substr(0, std::string(text.get()).find(", Free")),
            std::to_string(kFiles) + " items (" + sum.get() + ")");
  // Every row now knows its information in full.
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(tree, &iter); ok; ok = gtk_tree_model_iter_next(tree, &iter))
    EXPECT_EQ(file_of(tree, &iter)->info->flags & DRAVIK_VFS_INFO_FLAG_FAST, 0u) << name_of(file_of(tree, &iter));
}

TEST_F(ListModelTest, DefaultsAndTheTreeModelShape) {
  touch("one");
  touch("two");
  auto model = kal::adopt(dravik_list_model_new());
  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  EXPECT_EQ(gtk_tree_model_get_flags(tree), GTK_TREE_MODEL_ITERS_PERSIST | GTK_TREE_MODEL_LIST_ONLY);
  EXPECT_EQ(gtk_tree_model_get_n_columns(tree), 13);
  for (gint column = 0; column < 13; ++column) {
    SCOPED_TRACE(column);
    // Every column but the file object is handed out as text, sizes and dates included, so a plain
    // text renderer can show any of them.
    EXPECT_EQ(gtk_tree_model_get_column_type(tree, column),
              column == DRAVIK_COLUMN_FILE ? DRAVIK_TYPE_FILE : G_TYPE_STRING);
  }
  EXPECT_EQ(gtk_tree_model_get_column_type(tree, 13), G_TYPE_INVALID);

  // Each variable starts with the opposite of the expected value, or with one that cannot occur,
  // so a property that is not written fails the test.
  gboolean case_sensitive = FALSE, folders_first = FALSE, show_hidden = TRUE;
  gint date_style = -1;
  g_object_get(model.get(), "case-sensitive", &case_sensitive, "folders-first", &folders_first, "show-hidden",
               &show_hidden, "date-style", &date_style, nullptr);
  EXPECT_TRUE(case_sensitive);
  EXPECT_TRUE(folders_first);
  EXPECT_FALSE(show_hidden);
  EXPECT_EQ(date_style, DRAVIK_DATE_STYLE_SIMPLE);
  gint column = -1;
  GtkSortType order = GTK_SORT_DESCENDING;
  // The call returns true even before any sort was asked for, with the column given as
  // DRAVIK_COLUMN_NONE in ascending order.
  EXPECT_TRUE(gtk_tree_sortable_get_sort_column_id(GTK_TREE_SORTABLE(model.get()), &column, &order));
  EXPECT_EQ(column, DRAVIK_COLUMN_NONE);
  EXPECT_EQ(order, GTK_SORT_ASCENDING);
  EXPECT_FALSE(gtk_tree_sortable_has_default_sort_func(GTK_TREE_SORTABLE(model.get())));
  // The model implements the interface for drops and yet turns down a drop on its first row. Empty
  // selection data is enough to ask both questions.
  GtkSelectionData dragged = {};
  GtkTreePath* top = gtk_tree_path_new_first();
  EXPECT_FALSE(gtk_tree_drag_dest_row_drop_possible(GTK_TREE_DRAG_DEST(model.get()), top, &dragged));
  EXPECT_FALSE(gtk_tree_drag_dest_drag_data_received(GTK_TREE_DRAG_DEST(model.get()), top, &dragged));
  gtk_tree_path_free(top);

  dravik_list_model_set_folder(model.get(), folder().get());
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  GtkTreeIter iter, child;
  EXPECT_EQ(gtk_tree_model_iter_n_children(tree, nullptr), 2);
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(tree, &iter, nullptr, 1));
  EXPECT_EQ(name_of(file_of(tree, &iter)), "two");
  // A row has no children and no parent, and only a null parent stands for the list itself. Each
  // function that could descend from a row has to say no.
  EXPECT_FALSE(gtk_tree_model_iter_nth_child(tree, &child, &iter, 0));
  EXPECT_FALSE(gtk_tree_model_iter_children(tree, &child, &iter));
  EXPECT_FALSE(gtk_tree_model_iter_has_child(tree, &iter));
  EXPECT_EQ(gtk_tree_model_iter_n_children(tree, &iter), 0);
  EXPECT_FALSE(gtk_tree_model_iter_parent(tree, &child, &iter));
  // Two rows have the indices 0 and 1, so 2 is the first one past the end, both for the n-th child
  // and for a path.
  EXPECT_FALSE(gtk_tree_model_iter_nth_child(tree, &iter, nullptr, 2));
  GtkTreePath* past = gtk_tree_path_new_from_indices(2, -1);
  EXPECT_FALSE(gtk_tree_model_get_iter(tree, &iter, past));
  gtk_tree_path_free(past);

  // get_file hands out a reference of its own.
  ASSERT_TRUE(gtk_tree_model_get_iter_first(tree, &iter));
  DravikFile* file = dravik_list_model_get_file(model.get(), &iter);
  guint refs = G_OBJECT(file)->ref_count;
  g_object_unref(file);
  // Reading the count after the unref works because the file is still held by others. One less
  // shows that the call had added a reference which the caller has to release.
  EXPECT_EQ(G_OBJECT(file)->ref_count, refs - 1);
}

TEST_F(ListModelTest, ColumnValues) {
  touch("notes.txt", std::string(1500, 'n'), 0640);
  make_link("notes.txt", "dir/link");
  make_link("gone", "dir/dangling");
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  // Fixes the row numbers used below: 0 is the broken link, 1 the link and 2 the file itself.
  ASSERT_EQ(rows_of(model.get()), (Names{"dangling", "link", "notes.txt"}));

  GtkTreeModel* tree = GTK_TREE_MODEL(model.get());
  auto text_at = [&](gint row, gint column) {
    GtkTreeIter iter;
    EXPECT_TRUE(gtk_tree_model_iter_nth_child(tree, &iter, nullptr, row));
    gchar* text = nullptr;
    gtk_tree_model_get(tree, &iter, column, &text, -1);
    std::string result = text != nullptr ? text : "(null)";
    g_free(text);
    return result;
  };
  DravikFile* notes = nullptr;
  GtkTreeIter iter;
  gtk_tree_model_iter_nth_child(tree, &iter, nullptr, 2);
  notes = file_of(tree, &iter);
  std::string comment = dravik_vfs_mime_info_get_comment(dravik_file_get_mime_info(notes));

  // 1500 bytes divided by 1024 is 1.46, shown with one decimal. The meta line of a file that is no
  // image has the same text.
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_SIZE), "1.5 kB");
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_PERMISSIONS), "-rw-r-----");
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_MIME_TYPE), "text/plain");
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_TYPE), comment);
  EXPECT_EQ(text_at(1, DRAVIK_COLUMN_TYPE), "link to " + comment);
  EXPECT_EQ(text_at(0, DRAVIK_COLUMN_TYPE), "broken link");
  EXPECT_EQ(text_at(0, DRAVIK_COLUMN_MIME_TYPE), "inode/symlink");
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_NONE), "notes.txt");
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_FILE_NAME), "notes.txt");
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_METAINFO), "1.5 kB");
  // The expected text is taken from the file in the ISO style; the model is then switched to the
  // same style and has to agree.
  kal::GChars modified(dravik_file_get_date_string(notes, DRAVIK_FILE_DATE_MODIFIED, DRAVIK_DATE_STYLE_ISO));
  g_object_set(model.get(), "date-style", DRAVIK_DATE_STYLE_ISO, nullptr);
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_DATE_MODIFIED), modified.get());

  // The owner as "full name (login)", or the login alone without a full
  // name; the group by its name.
  auto user = kal::adopt(dravik_file_get_user(notes));
  ASSERT_TRUE(user);
  std::string login = dravik_vfs_user_get_name(user.get());
  const gchar* real_name = dravik_vfs_user_get_real_name(user.get());
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_OWNER),
            real_name != nullptr && *real_name ? std::string(real_name) + " (" + login + ")" : login);
  // The group of a new file is expected to be the effective group of the process. The entry
  // belongs to the C library and is not freed.
  struct group* group = getgrgid(getegid());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(text_at(2, DRAVIK_COLUMN_GROUP), group->gr_name);
}

TEST_F(ListModelTest, HiddenFilesStayAsideUntilShown) {
  for (const char* name : {"b", "d", ".a", ".c", "e~"}) touch(name);
  auto model = kal::adopt(dravik_list_model_new());
  // Connected while the model is empty, so the copy can be compared without filling it by hand.
  RowMirror mirror(model.get());
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  dravik_list_model_set_folder(model.get(), folder().get());
  // Besides the names with a leading dot, e~ is missing as well: a trailing tilde counts as
  // hidden.
  EXPECT_EQ(rows_of(model.get()), (Names{"b", "d"}));
  expect_mirrored(model.get(), mirror);

  // One that arrives while hidden files are not shown is counted nowhere.
  touch(".bb");
  dravik_folder_reload(dravik_list_model_get_folder(model.get()));
  EXPECT_EQ(rows_of(model.get()), (Names{"b", "d"}));
  expect_mirrored(model.get(), mirror);

  // Four rows come in below, and the number of files is announced once for all of them and not
  // once for each row.
  kal::test::SignalCount num_files(model.get(), "notify::num-files");
  g_object_set(model.get(), "show-hidden", TRUE, nullptr);
  EXPECT_EQ(rows_of(model.get()), (Names{".a", ".bb", ".c", "b", "d", "e~"}));
  expect_mirrored(model.get(), mirror);
  EXPECT_EQ(num_files.count, 1);

  g_object_set(model.get(), "show-hidden", FALSE, nullptr);
  EXPECT_EQ(rows_of(model.get()), (Names{"b", "d"}));
  expect_mirrored(model.get(), mirror);

  // Removed while aside, it does not come back.
  ASSERT_EQ(g_unlink((dir_ + "/.c").c_str()), 0);
  // The file is in the set put aside and has no row, so its removal must not signal anything, and
  // it has to be gone from that set when hidden files are shown again.
  dravik_folder_reload(dravik_list_model_get_folder(model.get()));
  g_object_set(model.get(), "show-hidden", TRUE, nullptr);
  EXPECT_EQ(rows_of(model.get()), (Names{".a", ".bb", "b", "d", "e~"}));
  expect_mirrored(model.get(), mirror);
}

TEST_F(ListModelTest, FollowsTheFolderAsFilesComeGoAndChange) {
  for (const char* name : {"b", "d", "f"}) touch(name);
  make_dir("dir/zz");
  auto model = kal::adopt(dravik_list_model_new());
  RowMirror mirror(model.get());
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  dravik_list_model_set_folder(model.get(), folder().get());
  // Borrowed from the model, which keeps the folder through all the steps below.
  DravikFolder* folder = dravik_list_model_get_folder(model.get());
  EXPECT_EQ(rows_of(model.get()), (Names{"zz", "b", "d", "f"}));
  expect_mirrored(model.get(), mirror);

  // Each step works on the result of the one before, and together they cover the middle, both
  // ends, the top of each group, and arrivals and removals in one reload.
  struct Step {
    const char* name;
    std::vector<std::string> create, remove;
    Names expected;
  } steps[] = {
      {"one between", {"c"}, {}, {"zz", "b", "c", "d", "f"}},
      {"at both ends and a folder", {"a", "g", "yy"}, {}, {"yy", "zz", "a", "b", "c", "d", "f", "g"}},
      {"gone from the middle and the top", {}, {"c", "yy"}, {"zz", "a", "b", "d", "f", "g"}},
      {"one in, two out", {"e"}, {"a", "g"}, {"zz", "b", "d", "e", "f"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    for (const auto& name : step.create) {
      if (name.size() == 2)
        make_dir("dir/" + name);
      else
        touch(name);
    }
    // Two-letter names are folders.
    for (const auto& name : step.remove) {
      std::string gone = dir_ + "/" + name;
      ASSERT_EQ(name.size() == 2 ? g_rmdir(gone.c_str()) : g_unlink(gone.c_str()), 0) << gone;
    }
    dravik_folder_reload(folder);
    EXPECT_EQ(rows_of(model.get()), step.expected);
    expect_mirrored(model.get(), mirror);
  }

  // A change of a shown file names its row; one of a file elsewhere nothing.
  mirror.reset_counts();
  auto d = file_for(dir_ + "/d");
  dravik_file_reload(d.get());
  // Looking up the path gives the very object the model has in its row, so reloading it here
  // reaches that row.
  EXPECT_EQ(mirror.changed, 1);
  auto elsewhere = file_for(make_file("elsewhere"));
  dravik_file_reload(elsewhere.get());
  EXPECT_EQ(mirror.changed, 1);
  // A batch names each of its rows once.
  auto b = file_for(dir_ + "/b");
  auto f = file_for(dir_ + "/f");
  // The batch is neither in row order nor all from this folder: f, a stranger, b. Two of the three
  // have rows, which takes the count from 1 to 3.
  GList* batch = g_list_append(g_list_append(g_list_append(nullptr, f.get()), elsewhere.get()), b.get());
  dravik_file_monitor_files_changed(batch);
  g_list_free(batch);
  EXPECT_EQ(mirror.changed, 3);
}

// There is no reload here: the watch on the directory alone has to bring the news, and wait_for()
// gives it the time.
TEST_F(ListModelTest, ANewFileOnDiskShowsUpThroughTheWatch) {
  touch("a");
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  RowMirror mirror(model.get());
  GtkTreeIter iter;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model.get()), &iter));
  // The model had its one row before the mirror was connected, so the row is copied in by hand.
  mirror.rows.push_back(file_of(GTK_TREE_MODEL(model.get()), &iter));
  sort_by(model.get(), DRAVIK_COLUMN_NAME);

  touch("b");
  ASSERT_TRUE(wait_for([&] { return dravik_list_model_get_num_files(model.get()) == 2; }));
  EXPECT_EQ(rows_of(model.get()), (Names{"a", "b"}));
  ASSERT_EQ(g_unlink((dir_ + "/a").c_str()), 0);
  ASSERT_TRUE(wait_for([&] { return dravik_list_model_get_num_files(model.get()) == 1; }));
  EXPECT_EQ(rows_of(model.get()), (Names{"b"}));
  expect_mirrored(model.get(), mirror);
}

TEST_F(ListModelTest, FiltersAndViewsOverTheModelStayInStep) {
  for (const char* name : {"m", "c", "x", ".h"}) touch(name);
  auto model = kal::adopt(dravik_list_model_new());
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  auto filter = kal::adopt(gtk_tree_model_filter_new(GTK_TREE_MODEL(model.get()), nullptr));
  // A tree view checks every signal against its own tree and complains at
  // the first that does not fit.
  GtkWidget* window = nullptr;
  GtkWidget* tree_view = nullptr;
  // The view is an extra: without a display the test still runs with the filter alone.
  if (kal::test::ensure_gtk()) {
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(model.get()));
    gtk_tree_view_insert_column_with_attributes(GTK_TREE_VIEW(tree_view), -1, "Name", gtk_cell_renderer_text_new(),
                                                "text", DRAVIK_COLUMN_NAME, nullptr);
    gtk_container_add(GTK_CONTAINER(window), tree_view);
    gtk_widget_show_all(window);
  }
  kal::test::LogCapture log;
  // The filter keeps iterators of the model, which persist.
  auto expect_same = [&] {
    EXPECT_EQ(rows_of(filter.get()), rows_of(model.get()));
    if (tree_view != nullptr) {
      kal::test::run_until_idle();
      // A height above 0 for the last row shows that the tree view knows as many rows as the
      // model. The model must not be empty here: an index of -1 would give an empty path, which is
      // why the empty model is checked at the end without this helper.
      GtkTreePath* last = gtk_tree_path_new_from_indices(dravik_list_model_get_num_files(model.get()) - 1, -1);
      GdkRectangle area = {0, 0, 0, 0};
      gtk_tree_view_get_background_area(GTK_TREE_VIEW(tree_view), last, nullptr, &area);
      EXPECT_GT(area.height, 0);
      gtk_tree_path_free(last);
    }
  };
  dravik_list_model_set_folder(model.get(), folder().get());
  expect_same();
  touch("a");
  touch("z");
  dravik_folder_reload(dravik_list_model_get_folder(model.get()));
  expect_same();
  sort_by(model.get(), DRAVIK_COLUMN_NAME, GTK_SORT_DESCENDING);
  expect_same();
  g_object_set(model.get(), "show-hidden", TRUE, nullptr);
  expect_same();
  g_object_set(model.get(), "show-hidden", FALSE, nullptr);
  // Hiding and a removal come together before the next comparison, so both have to pass through
  // the filter without a look in between.
  ASSERT_EQ(g_unlink((dir_ + "/m").c_str()), 0);
  dravik_folder_reload(dravik_list_model_get_folder(model.get()));
  expect_same();
  EXPECT_EQ(rows_of(filter.get()), (Names{"z", "x", "c", "a"}));
  dravik_list_model_set_folder(model.get(), nullptr);
  EXPECT_EQ(rows_of(filter.get()), Names{});
  // A signal that does not fit makes GTK log a warning or a critical message and go on, so a clean
  // log is part of the result.
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL) + log.count(G_LOG_LEVEL_WARNING), 0) << log.dump();
  if (window != nullptr) gtk_widget_destroy(window);
}

TEST_F(ListModelTest, NaturalOrderAddsAfterItsGroupAndRefillsWithTheViewDetached) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  for (const char* name : {"q", "p", ".h1", ".h2"}) touch(name);
  make_dir("dir/sub");
  auto model = kal::adopt(dravik_list_model_new());
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // No window takes the widget, so the test owns it and drops its reference at the end, after
  // destroying it.
  g_object_ref_sink(scrolled);
  GtkWidget* tree_view = gtk_tree_view_new_with_model(GTK_TREE_MODEL(model.get()));
  gtk_container_add(GTK_CONTAINER(scrolled), tree_view);
  dravik_list_model_set_view(model.get(), scrolled);
  dravik_list_model_set_folder(model.get(), folder().get());
  DravikFolder* folder = dravik_list_model_get_folder(model.get());

  // In natural order the rows are the folder's own order.
  Names folder_order;
  // The folder lists hidden files as well; they are left out here because the model does not show
  // them.
  for (GList* lp = dravik_folder_get_files(folder); lp != nullptr; lp = lp->next)
    if (!(DRAVIK_FILE(lp->data)->info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN))
      folder_order.push_back(name_of(DRAVIK_FILE(lp->data)));
  EXPECT_EQ(rows_of(model.get()), folder_order);

  // A new file goes after the rows of its group (the files), a new folder
  // after the folders.
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  touch("a");
  make_dir("dir/aa");
  dravik_folder_reload(folder);
  EXPECT_EQ(rows_of(model.get()), (Names{"aa", "sub", "a", "p", "q"}));

  std::vector<std::string> models_seen;
  // The plus turns the lambda into a plain function pointer, which the callback macro needs. The
  // vector is declared outside the inner block, because destroying the view later may notify once
  // more.
  g_signal_connect(tree_view, "notify::model", G_CALLBACK(+[](GtkTreeView* view, GParamSpec*, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(
                         gtk_tree_view_get_model(view) == nullptr ? "none" : "model");
                   }),
                   &models_seen);
  {
    // This mirror has not copied the five rows, as only its counts matter. The block ends its life
    // before hidden files are shown, whose insertions would fail the checks of an empty copy.
    RowMirror mirror(model.get());
    sort_by(model.get(), DRAVIK_COLUMN_NONE);
    // The view has its model taken away and given back around the refill. That is what allows the
    // rows to change without a signal for each: no view is there to miss them.
    EXPECT_EQ(models_seen, (std::vector<std::string>{"none", "model"}));
    EXPECT_EQ(mirror.inserted + mirror.deleted, 0);
  }
  Names refilled = rows_of(model.get());
  EXPECT_EQ(refilled.size(), 5u);
  EXPECT_EQ(gtk_tree_model_iter_n_children(gtk_tree_view_get_model(GTK_TREE_VIEW(tree_view)), nullptr), 5);

  // The hidden files were put aside once only.
  g_object_set(model.get(), "show-hidden", TRUE, nullptr);
  // Five visible rows and the two put aside. Had the refill put them aside a second time, the
  // count would be 9.
  EXPECT_EQ(dravik_list_model_get_num_files(model.get()), 7);
  Names all = rows_of(model.get());
  EXPECT_EQ(std::count(all.begin(), all.end(), ".h1"), 1);
  EXPECT_EQ(std::count(all.begin(), all.end(), ".h2"), 1);

  gtk_widget_destroy(scrolled);
  g_object_unref(scrolled);
}

TEST_F(ListModelTest, FolderChangesDestroyAndError) {
  touch("a");
  touch("b");
  make_dir("other");
  make_file("other/x");
  auto model = kal::adopt(dravik_list_model_new());
  RowMirror mirror(model.get());
  // Counts how often the folder is announced, so that setting the same folder again can be told
  // from a real change.
  kal::test::SignalCount folder_notes(model.get(), "notify::folder");
  dravik_list_model_set_folder(model.get(), folder().get());
  EXPECT_EQ(mirror.names().size(), 2u);
  EXPECT_EQ(folder_notes.count, 1);
  // The same folder again changes nothing.
  dravik_list_model_set_folder(model.get(), folder().get());
  EXPECT_EQ(folder_notes.count, 1);

  auto other_dir = file_for(home() + "/other");
  auto other = kal::adopt(dravik_folder_get_for_file(other_dir.get()));
  // This time through the property, which has to do the same as the function: the old rows go, the
  // new ones come, and one notification follows.
  g_object_set(model.get(), "folder", other.get(), nullptr);
  EXPECT_EQ(rows_of(model.get()), Names{"x"});
  expect_mirrored(model.get(), mirror);
  EXPECT_EQ(folder_notes.count, 2);

  // The folder's end detaches the model.
  ruk_object_destroy(GTK_OBJECT(other.get()));
  EXPECT_EQ(dravik_list_model_get_folder(model.get()), nullptr);
  expect_mirrored(model.get(), mirror);
  EXPECT_EQ(mirror.rows.size(), 0u);

  // A failing folder is told about, then let go.
  dravik_list_model_set_folder(model.get(), folder().get());
  std::string seen;
  // The message is copied, because the error belongs to the one who emits the signal and is freed
  // below.
  g_signal_connect(model.get(), "error", G_CALLBACK(+[](DravikListModel*, GError* error, gpointer data) {
                     *static_cast<std::string*>(data) = error->message;
                   }),
                   &seen);
  GError* error = g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_ACCES, "Permission denied");
  // Sent by hand in place of a real failure to read. The model passes the error on to its own
  // listeners and has dropped the folder and its rows when the emission returns.
  g_signal_emit_by_name(dravik_list_model_get_folder(model.get()), "error", error);
  g_error_free(error);
  EXPECT_EQ(seen, "Permission denied");
  EXPECT_EQ(dravik_list_model_get_folder(model.get()), nullptr);
  expect_mirrored(model.get(), mirror);
}

TEST_F(ListModelTest, ARemovedFileTheModelNeverHadKeepsItsReferences) {
  touch("a");
  touch(".h");
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  auto stranger = file_for(make_file("stranger"));
  auto hidden = file_for(dir_ + "/.h");
  // Counted after all local references have been taken, so that any later difference comes from
  // the model.
  guint stranger_refs = G_OBJECT(stranger.get())->ref_count;
  guint hidden_refs = G_OBJECT(hidden.get())->ref_count;

  GList* removed = g_list_append(nullptr, stranger.get());
  // Emitted by hand: neither the folder's own list nor the disk changes. For a file without a row
  // the model must not release a reference it never took.
  g_signal_emit_by_name(dravik_list_model_get_folder(model.get()), "files-removed", removed);
  g_list_free(removed);
  EXPECT_EQ(G_OBJECT(stranger.get())->ref_count, stranger_refs);
  EXPECT_EQ(dravik_list_model_get_num_files(model.get()), 1);

  // A hidden one the model put aside gives back the model's reference.
  removed = g_list_append(nullptr, hidden.get());
  g_signal_emit_by_name(dravik_list_model_get_folder(model.get()), "files-removed", removed);
  g_list_free(removed);
  EXPECT_EQ(G_OBJECT(hidden.get())->ref_count, hidden_refs - 1);
  // ...and only once.
  removed = g_list_append(nullptr, hidden.get());
  g_signal_emit_by_name(dravik_list_model_get_folder(model.get()), "files-removed", removed);
  g_list_free(removed);
  EXPECT_EQ(G_OBJECT(hidden.get())->ref_count, hidden_refs - 1);
  // The folder still holds its own; the model holds none of it any more.
  g_object_set(model.get(), "show-hidden", TRUE, nullptr);
  EXPECT_EQ(rows_of(model.get()), Names{"a"});
}

TEST_F(ListModelTest, DateStyleChangesEveryRow) {
  // Three rows are to give three changes and one notification, as the text of the date columns
  // differs in each row while the rows themselves stay.
  for (const char* name : {"a", "b", "c"}) touch(name);
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  RowMirror mirror(model.get());
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(GTK_TREE_MODEL(model.get()), &iter); ok;
       ok = gtk_tree_model_iter_next(GTK_TREE_MODEL(model.get()), &iter))
    mirror.rows.push_back(file_of(GTK_TREE_MODEL(model.get()), &iter));
  kal::test::SignalCount notes(model.get(), "notify::date-style");
  dravik_list_model_set_date_style(model.get(), DRAVIK_DATE_STYLE_LONG);
  EXPECT_EQ(mirror.changed, 3);
  EXPECT_EQ(notes.count, 1);
  // Setting the style that is already in use must not make a view redraw every row, so the count
  // stays at 3.
  dravik_list_model_set_date_style(model.get(), DRAVIK_DATE_STYLE_LONG);
  EXPECT_EQ(mirror.changed, 3);
  EXPECT_EQ(dravik_list_model_get_date_style(model.get()), DRAVIK_DATE_STYLE_LONG);
}

TEST_F(ListModelTest, PathsForFilesAndPatternsComeBottomFirst) {
  for (const char* name : {"a.txt", "b.png", "c.txt", "d.txt"}) touch(name);
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  // Takes over the list and frees both the paths and the cells, so each result can be passed
  // straight in. A null list gives an empty vector.
  auto indices = [](GList* paths) {
    std::vector<gint> result;
    for (GList* lp = paths; lp != nullptr; lp = lp->next) result.push_back(index_of(static_cast<GtkTreePath*>(lp->data)));
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return result;
  };
  // The highest row comes first. Whoever removes rows in this order does not shift those still to
  // be handled.
  EXPECT_EQ(indices(dravik_list_model_get_paths_for_pattern(model.get(), "*.txt")), (std::vector<gint>{3, 2, 0}));
  EXPECT_EQ(indices(dravik_list_model_get_paths_for_pattern(model.get(), "?.png")), (std::vector<gint>{1}));
  EXPECT_EQ(indices(dravik_list_model_get_paths_for_pattern(model.get(), "none*")), (std::vector<gint>{}));

  auto a = file_for(dir_ + "/a.txt");
  auto c = file_for(dir_ + "/c.txt");
  auto elsewhere = file_for(make_file("elsewhere"));
  GList* files = g_list_append(g_list_append(g_list_append(nullptr, a.get()), elsewhere.get()), c.get());
  // The order is that of the rows from the bottom up and not that of the files handed in, and the
  // file from elsewhere is left out without a gap.
  EXPECT_EQ(indices(dravik_list_model_get_paths_for_files(model.get(), files)), (std::vector<gint>{2, 0}));
  g_list_free(files);
}

// Sizes of "%d items (%s)" go through the humanizer: 3000 bytes are 2.9 kB.
TEST_F(ListModelTest, StatusbarTexts) {
  touch("one.txt", std::string(1000, '1'));
  touch("two.txt", std::string(2000, '2'));
  touch(".hidden", std::string(5000, 'h'));
  touch("empty1");
  touch("empty2");
  make_link("one.txt", "dir/link");
  make_link("gone", "dir/dangling");
  GdkPixbuf* picture = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 3, 2);
  gdk_pixbuf_fill(picture, 0);
  ASSERT_TRUE(gdk_pixbuf_save(picture, (dir_ + "/pic.png").c_str(), "png", nullptr, nullptr));
  g_object_unref(picture);
  // The encoder decides how large the picture's file becomes, so its size is read from the disk
  // and not written down here.
  struct stat st;
  ASSERT_EQ(stat((dir_ + "/pic.png").c_str(), &st), 0);

  auto model = kal::adopt(dravik_list_model_new());
  // Without a folder there is no file system to ask, so the text ends after the count. An empty
  // folder, tested further down, does name its free space.
  auto none = kal::GChars(dravik_list_model_get_statusbar_text(model.get(), nullptr));
  EXPECT_STREQ(none.get(), "0 items");

  dravik_list_model_set_folder(model.get(), folder().get());
  sort_by(model.get(), DRAVIK_COLUMN_NAME);
  // The row numbers in the cases below refer to this order, from 0 for the broken link to 6 for
  // two.txt.
  ASSERT_EQ(rows_of(model.get()),
            (Names{"dangling", "empty1", "empty2", "link", "one.txt", "pic.png", "two.txt"}));
  // Paths are made for the given rows and freed after the text is built. No rows leave the list
  // null, which asks for the text about the folder.
  auto text_for = [&](std::vector<gint> rows) {
    GList* paths = nullptr;
    for (gint row : rows) paths = g_list_append(paths, gtk_tree_path_new_from_indices(row, -1));
    kal::GChars text(dravik_list_model_get_statusbar_text(model.get(), paths));
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    return std::string(text.get());
  };
  // Links count with their targets' sizes: 1000 + 1000 + 2000 + the picture.
  std::string total = kal::GChars(dravik_vfs_humanize_size(4000 + st.st_size, nullptr, 0)).get();
  std::string folder_text = text_for({});
  // Escaped because the size has a dot in it, which would match any character in the expression
  // below.
  kal::GChars quoted(g_regex_escape_string(total.c_str(), -1));
  EXPECT_TRUE(matches("7 items \\(" + std::string(quoted.get()) + "\\), Free space: [0-9.]+ (B|kB|MB|GB)", folder_text))
      << folder_text;

  auto text_file = file_for(dir_ + "/one.txt");
  std::string text_type = dravik_vfs_mime_info_get_comment(dravik_file_get_mime_info(text_file.get()));
  auto png_file = file_for(dir_ + "/pic.png");
  std::string png_type = dravik_vfs_mime_info_get_comment(dravik_file_get_mime_info(png_file.get()));
  // One selected row gets its name, size and type, with the measures added for an image. Several
  // get a count and the sum of their sizes, which is left out when it is 0, as for the two empty
  // files.
  struct Case {
    std::vector<gint> rows;
    std::string expected;
  } cases[] = {
      {{4}, "\"one.txt\" (1000 B) " + text_type},
      {{3}, "\"link\" (1000 B) link to " + text_type},
      {{0}, "\"dangling\" broken link"},
      {{5}, "\"pic.png\" (" + std::to_string(st.st_size) + " B) " + png_type + ", Image Size: 3x2"},
      {{1, 2}, "2 items selected"},
      {{4, 6}, "2 items selected (2.9 kB)"},
      {{1, 4}, "2 items selected (1000 B)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(text_for(c.rows), c.expected);
  }
}

// A sum of 0 leaves out the brackets with the size, while the free space stays: it belongs to the
// file system and not to the files.
TEST_F(ListModelTest, AnEmptyFolderWithKnownFreeSpace) {
  auto model = kal::adopt(dravik_list_model_new_with_folder(folder().get()));
  kal::GChars text(dravik_list_model_get_statusbar_text(model.get(), nullptr));
  EXPECT_TRUE(matches("0 items, Free space: [0-9.]+ (B|kB|MB|GB)", text.get())) << text.get();
}

TEST_F(ListModelTest, CustomSortFunctionsEndTheProgram) {
  // In this style the child process starts the test program afresh and does not go on from a fork,
  // which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto model = kal::adopt(dravik_list_model_new());
  auto never = [](GtkTreeModel*, GtkTreeIter*, GtkTreeIter*, gpointer) { return 0; };
  // The call runs in a child process, so its end leaves the model here untouched and the second
  // call can use it again. The text is matched against what the child wrote to its error output.
  EXPECT_DEATH(gtk_tree_sortable_set_sort_func(GTK_TREE_SORTABLE(model.get()), DRAVIK_COLUMN_NAME, never, nullptr,
                                               nullptr),
               "DravikListModel has sorting facilities built-in!");
  EXPECT_DEATH(gtk_tree_sortable_set_default_sort_func(GTK_TREE_SORTABLE(model.get()), never, nullptr, nullptr),
               "DravikListModel has sorting facilities built-in!");
}

}  // namespace

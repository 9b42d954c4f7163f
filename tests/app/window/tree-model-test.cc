// The folder tree model: the fixed top level, folders loaded as views show
// them and unloaded after, natural order, volumes, and the filters of
// several views.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "app/core/dravik-util.h"
#include "app/window/dravik-tree-model.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-test-volumes.h"

namespace kal::test {
namespace {

// Drives the default folder tree model through the GtkTreeModel calls a view would make, with no
// widget in between. show() takes node references as an expanding view does, which makes the model
// load; hide() gives them back so that a cleanup can unload; children() reads the row names the
// tests compare. Folders made or removed on disk reach the model later, through the main loop, so
// those checks wait, while a refilter or a direct report of a changed file is checked at once.
class TreeModelTest : public FileTest {
 protected:
  // Row references go first: each holds the model and the nodes along its path, so one left over
  // would keep the model alive into the next test. The filter is then taken out by the same
  // function and data it was added with, while model_ still holds the model.
  void TearDown() override {
    for (GtkTreeRowReference* row : referenced_) gtk_tree_row_reference_free(row);
    referenced_.clear();
    if (model_) dravik_tree_model_remove_visible_func(model_.get(), not_hidden, nullptr);
    model_.reset();
    FileTest::TearDown();
  }

  // As a view that does not show hidden folders. (The home holds .cache,
  // .config and .local.)
  static gboolean not_hidden(DravikTreeModel*, DravikFile* file, gpointer) {
    return (file->info->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN) == 0;
  }

  // The model is built at the first call, so a test can set up folders or volumes before it
  // exists. adopt() takes over the reference that get_default returns. The filter is followed by a
  // refilter, as adding one does not by itself go over the rows already there.
  DravikTreeModel* model() {
    if (!model_) {
      model_ = adopt(dravik_tree_model_get_default());
      dravik_tree_model_add_visible_func(model_.get(), not_hidden, nullptr);
      dravik_tree_model_refilter(model_.get());
    }
    return model_.get();
  }
  GtkTreeModel* tree() { return GTK_TREE_MODEL(model()); }

  // The model hands out a copy of the name, freed here; a row without a name reads as an empty
  // string.
  static std::string name_of(GtkTreeModel* model, GtkTreeIter* iter) {
    gchar* name = nullptr;
    gtk_tree_model_get(model, iter, DRAVIK_TREE_MODEL_COLUMN_NAME, &name, -1);
    std::string out = name != nullptr ? name : "";
    g_free(name);
    return out;
  }
  // The names of the children of the row at PATH ("" for the top level).
  std::vector<std::string> children(const std::string& path = "") {
    // Walking with iterators takes no node reference, so reading the rows of a folder does not
    // load it: an unloaded one reads as its single "Loading..." row.
    std::vector<std::string> out;
    GtkTreeIter parent;
    GtkTreeIter iter;
    bool top = path.empty();
    // A path without a row gives a marker that no expected list contains, so the comparison fails
    // and prints the path instead of passing as an empty folder.
    if (!top && !gtk_tree_model_get_iter_from_string(tree(), &parent, path.c_str())) return {"<no row " + path + ">"};
    for (gboolean valid = gtk_tree_model_iter_children(tree(), &iter, top ? nullptr : &parent); valid;
         valid = gtk_tree_model_iter_next(tree(), &iter))
      out.push_back(name_of(tree(), &iter));
    return out;
  }
  // References a row as a view showing it does; rows that go take their
  // references along, as in a view.
  void ref(GtkTreeIter* iter) {
    // The node reference is what the model counts. The row reference beside it follows the row
    // when others are inserted, removed or sorted around it, so hide() can still find it by its
    // present path.
    gtk_tree_model_ref_node(tree(), iter);
    GtkTreePath* path = gtk_tree_model_get_path(tree(), iter);
    referenced_.push_back(gtk_tree_row_reference_new(tree(), path));
    gtk_tree_path_free(path);
  }
  // References the children of the row at PATH, as a view that expands it,
  // and lets the model load.
  void show(const std::string& path) {
    // Only the rows present at the call are referenced. For a folder not yet loaded that is the
    // placeholder, and its reference starts the loading; the main loop runs after the walk, so the
    // rows do not change under the iterator.
    GtkTreeIter parent;
    ASSERT_TRUE(gtk_tree_model_get_iter_from_string(tree(), &parent, path.c_str())) << path;
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_iter_children(tree(), &iter, &parent); valid;
         valid = gtk_tree_model_iter_next(tree(), &iter))
      ref(&iter);
    run_pending();
  }
  // Drops the references of the row at PATH and of the rows below it.
  void hide(const std::string& path) {
    // A reference whose row is gone has no path: it is skipped, without an unref, and stays in the
    // list for TearDown to free.
    for (auto it = referenced_.begin(); it != referenced_.end();) {
      GtkTreePath* row = gtk_tree_row_reference_get_path(*it);
      GChars text(row != nullptr ? gtk_tree_path_to_string(row) : g_strdup(""));
      // The colon keeps neighbours apart: hiding "0:1" takes "0:1" and "0:1:0" but not "0:10".
      if (row != nullptr && (text.get() == path || g_str_has_prefix(text.get(), (path + ":").c_str()))) {
        GtkTreeIter iter;
        gtk_tree_model_get_iter(tree(), &iter, row);
        gtk_tree_model_unref_node(tree(), &iter);
        // Both holds must go, as the row reference keeps node references of its own besides the
        // one from ref(). With either left, the row would still count as shown.
        gtk_tree_row_reference_free(*it);
        it = referenced_.erase(it);
      } else {
        ++it;
      }
      if (row != nullptr) gtk_tree_path_free(row);
    }
  }
  // Runs what is ready and never blocks, so it covers work the model has queued but not news of
  // the disk that is still on its way; that needs wait_children().
  static void run_pending() {
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }
  // The value of the row's text attribute of TYPE, -1 without one.
  int attribute(GtkTreeIter* iter, PangoAttrType type) {
    // Looks at the first text range only. The cast holds for attributes with an integer value,
    // such as weight and style. The attribute belongs to the list, so its value is taken before
    // the list is released.
    PangoAttrList* list = nullptr;
    gtk_tree_model_get(tree(), iter, DRAVIK_TREE_MODEL_COLUMN_ATTR, &list, -1);
    if (list == nullptr) return -1;
    PangoAttrIterator* it = pango_attr_list_get_iterator(list);
    auto* attr = reinterpret_cast<PangoAttrInt*>(pango_attr_iterator_get(it, type));
    int value = attr != nullptr ? attr->value : -1;
    pango_attr_iterator_destroy(it);
    pango_attr_list_unref(list);
    return value;
  }
  // Compares the whole list, so a wrong order or an extra row keeps it waiting as much as a
  // missing one.
  bool wait_children(const std::string& path, const std::vector<std::string>& expected) {
    return wait_for([&] { return children(path) == expected; });
  }

  Ref<DravikTreeModel> model_;
  std::vector<GtkTreeRowReference*> referenced_;
};

TEST_F(TreeModelTest, FreshModelHasTheFixedTopLevelNotLoaded) {
  EXPECT_EQ(children(), (std::vector<std::string>{"home", "Trash", "File System"}));
  for (const char* row : {"0", "1", "2"}) {
    SCOPED_TRACE(row);
    EXPECT_EQ(children(row), std::vector<std::string>{"Loading..."});
    GtkTreeIter iter;
    gtk_tree_model_get_iter_from_string(tree(), &iter, row);
    EXPECT_EQ(attribute(&iter, PANGO_ATTR_WEIGHT), PANGO_WEIGHT_BOLD);
    GtkTreeIter child;
    gtk_tree_model_iter_children(tree(), &child, &iter);
    EXPECT_EQ(attribute(&child, PANGO_ATTR_STYLE), PANGO_STYLE_ITALIC);
    // The bold of a top level row is not passed on to its placeholder.
    EXPECT_EQ(attribute(&child, PANGO_ATTR_WEIGHT), -1);
    DravikFile* file = nullptr;
    gtk_tree_model_get(tree(), &child, DRAVIK_TREE_MODEL_COLUMN_FILE, &file, -1);
    // A placeholder stands for no folder, so code reading the file column has to expect null.
    EXPECT_EQ(file, nullptr);
  }
  EXPECT_EQ(gtk_tree_model_get_flags(tree()) & GTK_TREE_MODEL_ITERS_PERSIST, GTK_TREE_MODEL_ITERS_PERSIST);
}

TEST_F(TreeModelTest, ShowingAFolderLoadsItsSubFoldersInNaturalOrder) {
  // The names cover the ties and the numbers: case is ignored, digits count by value (2 before
  // 10), and a001 and a01, both 1, still need a fixed order between them.
  for (const char* name : {"Music10", "Music2", "empty", "b", "A", "Music", "music", "a01", "a001"}) make_dir(name);
  make_file("file.txt");
  show("0");
  EXPECT_EQ(children("0"),
            (std::vector<std::string>{"A", "a001", "a01", "b", "empty", "Music", "music", "Music2", "Music10"}))
      << "folders with equal names (without case, or with leading zeros) each get a row";
  // The placeholder of a folder without sub-folders goes when it is shown.
  SignalCount toggled(model(), "row-has-child-toggled");
  // Row 4 is "empty", after A, a001, a01 and b.
  show("0:4");
  EXPECT_EQ(children("0:4"), std::vector<std::string>{});
  EXPECT_EQ(toggled.count, 1);

  // Case-sensitive order puts capitals first.
  SignalCount reordered(model(), "rows-reordered");
  // Digits still count by value in this order: Music2 stays before Music10, while a001 now comes
  // after all the capitals.
  g_object_set(model(), "case-sensitive", TRUE, nullptr);
  EXPECT_EQ(children("0"),
            (std::vector<std::string>{"A", "Music", "Music2", "Music10", "a001", "a01", "b", "empty", "music"}));
  EXPECT_EQ(reordered.count, 1);
  g_object_set(model(), "case-sensitive", TRUE, nullptr);
  EXPECT_EQ(reordered.count, 1) << "the same value re-sorted";
}

TEST_F(TreeModelTest, FoldersMadeAndRemovedOnDiskShowAtTheirPlace) {
  make_dir("b");
  make_dir("d/sub");
  show("0");
  // Loads d as well, so that its row has a real child when the folder is removed.
  show("0:1");
  ASSERT_EQ(children("0"), (std::vector<std::string>{"b", "d"}));
  make_dir("c");
  // A plain file gets no row; the wait below would never match if it did.
  make_file("c.txt");
  ASSERT_TRUE(wait_children("0", {"b", "c", "d"}));
  SignalCount deleted(model(), "row-deleted");
  // rmdir takes only empty folders, so the inner one goes first.
  ASSERT_EQ(g_rmdir((home() + "/d/sub").c_str()), 0);
  ASSERT_EQ(g_rmdir((home() + "/d").c_str()), 0);
  ASSERT_TRUE(wait_children("0", {"b", "c"}));
  EXPECT_GE(deleted.count, 2) << "the row and what was below it";
}

TEST_F(TreeModelTest, ChangedFoldersAreMergedOnceFromTheRoot) {
  make_dir("a");
  show("0");
  show("2");
  ASSERT_EQ(children("0"), std::vector<std::string>{"a"});
  // A changed folder continues below File System: the first level missing
  // there gets its row (here the folder below the root's first component,
  // which is not loaded), nothing deeper.
  GStrv parts(g_strsplit(root().c_str() + 1, "/", -1));
  // The first component is looked up as a row and the second is expected below it. A root of
  // /tmp/t would give "tmp" and "t", the leading slash being skipped before the split.
  ASSERT_GE(g_strv_length(parts.get()), 2u);
  std::vector<std::string> top = children("2");
  auto first = std::find(top.begin(), top.end(), parts.get()[0]);
  ASSERT_NE(first, top.end());
  // Row 2 is File System, and its children depend on the machine, so the index is looked up. If
  // "tmp" were the fifth folder there, the path would be "2:4".
  const std::string first_row = "2:" + std::to_string(first - top.begin());
  ASSERT_EQ(children(first_row), std::vector<std::string>{"Loading..."});

  auto file = file_for(make_dir("new"));
  // A list of one built on the stack: data, next and prev. It must not be passed to g_list_free.
  GList one = {file.get(), nullptr, nullptr};
  dravik_file_monitor_files_changed(&one);
  // The report is handled within the call. The placeholder gives way to the one folder on the
  // path, and the other folders beside it on disk are not listed.
  EXPECT_EQ(children(first_row), std::vector<std::string>{parts.get()[1]});
  // No main loop has run since the folder was made, so the monitor of the home folder has not
  // spoken yet. Running it before this line would let "new" in.
  EXPECT_EQ(children("0"), std::vector<std::string>{"a"}) << "the Home row follows its own folder";
  ASSERT_TRUE(wait_children("0", {"a", "new"}));
  // By now both places have their row, and a second report must not add another.
  dravik_file_monitor_files_changed(&one);
  EXPECT_EQ(children(first_row), std::vector<std::string>{parts.get()[1]});
  EXPECT_EQ(children("0"), (std::vector<std::string>{"a", "new"}));
}

TEST_F(TreeModelTest, CleanupUnloadsFoldersNoViewShows) {
  make_dir("x/inner");
  make_dir("y/inner");
  show("0");
  show("0:0");
  show("0:1");
  ASSERT_EQ(children("0:0"), std::vector<std::string>{"inner"});
  // Only x and the rows below it are no longer shown.
  hide("0:0");
  // Two calls in a row have to end as one would, with x back to a single placeholder.
  dravik_tree_model_cleanup(model());
  dravik_tree_model_cleanup(model());
  ASSERT_TRUE(wait_children("0:0", {"Loading..."}));
  // y keeps its rows because the references taken by its show() are still held.
  EXPECT_EQ(children("0:1"), std::vector<std::string>{"inner"});
  EXPECT_EQ(children("0"), (std::vector<std::string>{"x", "y"}));
  // Shown again, it loads again.
  GtkTreeIter x;
  gtk_tree_model_get_iter_from_string(tree(), &x, "0:0");
  // A view holds a row before it expands it, so x gets its own reference again before its child
  // does.
  ref(&x);
  show("0:0");
  EXPECT_EQ(children("0:0"), std::vector<std::string>{"inner"});
}

TEST_F(TreeModelTest, VolumesGetRowsBeforeFileSystemAndLoadWhenMounted) {
  std::string stick_dir = make_dir("media/stick");
  make_dir("media/stick/photos");
  TestVolumes volumes;
  DravikVfsVolume* stick = volumes.add({"Stick", DRAVIK_VFS_VOLUME_KIND_USBSTICK, DRAVIK_VFS_VOLUME_STATUS_PRESENT,
                                        stick_dir});
  // A present hard disk gets no row, unlike the stick, so the kind counts as well as the status.
  volumes.add({"Disk", DRAVIK_VFS_VOLUME_KIND_HARDDISK, DRAVIK_VFS_VOLUME_STATUS_PRESENT, ""});
  // With status 0 there is no disc in the drive, and no row until a later step sets it present.
  DravikVfsVolume* cd = volumes.add({"CD", DRAVIK_VFS_VOLUME_KIND_CDROM, 0, ""});
  EXPECT_EQ(children(), (std::vector<std::string>{"home", "Trash", "Stick", "File System"}));

  // The steps build on each other: each starts from the volumes as the one before left them, so
  // their order matters. stick_children is compared only while Stick has a row.
  struct Step {
    const char* name;
    DravikVfsVolume* volume;
    guint status;
    std::vector<std::string> top;
    std::vector<std::string> stick_children;
  };
  const guint present = DRAVIK_VFS_VOLUME_STATUS_PRESENT;
  // The folder with photos is on disk all along; only this flag decides whether the model reads
  // it.
  const guint mounted = present | DRAVIK_VFS_VOLUME_STATUS_MOUNTED;
  const Step steps[] = {
      // Mounted volumes load without a view asking.
      {"mounted", stick, mounted, {"home", "Trash", "Stick", "File System"}, {"photos"}},
      {"a disc arrives", cd, present, {"home", "Trash", "Stick", "CD", "File System"}, {"photos"}},
      {"unmounted", stick, present, {"home", "Trash", "Stick", "CD", "File System"}, {"Loading..."}},
      {"the stick leaves", stick, 0, {"home", "Trash", "CD", "File System"}, {}},
      {"it comes back", stick, mounted, {"home", "Trash", "CD", "Stick", "File System"}, {"photos"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    test_volume_set_status(step.volume, step.status);
    run_pending();
    EXPECT_EQ(children(), step.top);
    std::vector<std::string> top = children();
    // The row is found by name because it moves: Stick is row 2 at first, but row 3 once it comes
    // back after the CD. Rows follow the order of arrival, not the order in which the volumes were
    // added.
    auto at = std::find(top.begin(), top.end(), "Stick");
    if (at != top.end()) {
      EXPECT_EQ(children(std::to_string(at - top.begin())), step.stick_children);
    }
  }
  // What is loaded goes before the volume is unmounted.
  EXPECT_TRUE(dravik_vfs_volume_unmount(stick, nullptr, nullptr));
  // Checked without running the main loop: the rows are gone when the unmount call returns.
  EXPECT_EQ(children("3"), std::vector<std::string>{"Loading..."});
  volumes.remove(cd);
  EXPECT_EQ(children(), (std::vector<std::string>{"home", "Trash", "Stick", "File System"}));
}

// DATA points at the test's own set, so a test changes what is wanted by assigning to the set and
// then refiltering.
gboolean named(DravikTreeModel*, DravikFile* file, gpointer data) {
  return static_cast<std::set<std::string>*>(data)->count(file->info->display_name) != 0;
}

TEST_F(TreeModelTest, FoldersNoFilterWantsAreKeptAsideUntilOneDoes) {
  // The home also holds the hidden .cache, .config and .local.
  for (const char* name : {"a", ".hid", "c"}) make_dir(name);
  std::set<std::string> wanted = {"a"};
  show("0");
  ASSERT_EQ(children("0"), (std::vector<std::string>{"a", "c"}));
  // A folder made while nobody wants it gets no row.
  make_dir(".late");
  dravik_tree_model_add_visible_func(model(), named, &wanted);
  wanted = {".late"};
  dravik_tree_model_refilter(model());
  // A refilter goes over the folders the model knows and does not read the disk, so .late has to
  // wait for the monitor.
  EXPECT_EQ(children("0"), (std::vector<std::string>{"a", "c"})) << ".late was not seen yet";
  ASSERT_TRUE(wait_children("0", {".late", "a", "c"}));

  // Two filters: a row while either wants it.
  wanted = {".hid"};
  // .hid comes back from the folders kept aside. .late goes, as neither filter wants it now: it is
  // hidden and no longer in the set.
  dravik_tree_model_refilter(model());
  EXPECT_EQ(children("0"), (std::vector<std::string>{".hid", "a", "c"}));
  dravik_tree_model_remove_visible_func(model(), not_hidden, nullptr);
  dravik_tree_model_refilter(model());
  EXPECT_EQ(children("0"), std::vector<std::string>{".hid"});
  dravik_tree_model_remove_visible_func(model(), named, &wanted);
  dravik_tree_model_refilter(model());
  const std::vector<std::string> all = {".cache", ".config", ".hid", ".late", ".local", "a", "c"};
  EXPECT_EQ(children("0"), all) << "no filter: all folders";

  // Reported again, a folder is still listed once.
  auto file = file_for(home() + "/a");
  // The folder is reported while it already has a row, which has to be found instead of added
  // again.
  GList one = {file.get(), nullptr, nullptr};
  dravik_file_monitor_files_changed(&one);
  EXPECT_EQ(children("0"), all);
}

gboolean everything(DravikTreeModel*, DravikFile*, gpointer) { return TRUE; }

// The flag is read through the pointer at each call, so flipping it and refiltering the layer is
// enough.
gboolean no_dot_unless(DravikTreeModel*, DravikFile* file, gpointer data) {
  return *static_cast<bool*>(data) || file->info->display_name[0] != '.';
}

// The names of the children of the row at PATH in a layer.
std::vector<std::string> layer_children(GtkTreeModel* layer, const std::string& path) {
  // Paths are those of the layer, not of the model: with the dot folders hidden, a is "0:0" here
  // but "0:4" in the model.
  std::vector<std::string> out;
  GtkTreeIter parent;
  GtkTreeIter iter;
  if (!gtk_tree_model_get_iter_from_string(layer, &parent, path.c_str())) return {"<no row " + path + ">"};
  for (gboolean valid = gtk_tree_model_iter_children(layer, &iter, &parent); valid;
       valid = gtk_tree_model_iter_next(layer, &iter)) {
    gchar* name = nullptr;
    gtk_tree_model_get(layer, &iter, DRAVIK_TREE_MODEL_COLUMN_NAME, &name, -1);
    out.push_back(name != nullptr ? name : "");
    g_free(name);
  }
  return out;
}

TEST_F(TreeModelTest, LayersShowEachViewItsOwnRowsAndLoadOnlyWhatIsShown) {
  for (const char* name : {"a/inner", ".hid/inner", "c"}) make_dir(name);
  // A layer can only narrow what the model has, so the model's own filter goes for the other layer
  // to show the dot folders.
  dravik_tree_model_remove_visible_func(model(), not_hidden, nullptr);
  dravik_tree_model_refilter(model());
  bool show_dots = false;
  auto hides = adopt(dravik_tree_model_layer_new(model(), no_dot_unless, &show_dots));
  auto shows = adopt(dravik_tree_model_layer_new(model(), everything, nullptr));
  GtkTreeModel* hiding = hides.get();

  // Home shown through the hiding layer: its references reach the model.
  GtkTreeIter home;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(hiding, &home));
  GtkTreeIter child;
  ASSERT_TRUE(gtk_tree_model_iter_children(hiding, &child, &home));
  gtk_tree_model_ref_node(hiding, &child);
  run_pending();
  EXPECT_EQ(layer_children(hiding, "0"), (std::vector<std::string>{"a", "c"}));
  // This layer took no reference at all; it shows what the hiding one made the shared model load.
  EXPECT_EQ(layer_children(shows.get(), "0"),
            (std::vector<std::string>{".cache", ".config", ".hid", ".local", "a", "c"}));
  GtkTreeIter c;
  ASSERT_TRUE(gtk_tree_model_get_iter_from_string(hiding, &c, "0:1"));
  GChars c_path(gtk_tree_model_get_string_from_iter(hiding, &c));
  EXPECT_STREQ(c_path.get(), "0:1");

  // Asking whether a row has children loads nothing.
  GtkTreeIter a;
  ASSERT_TRUE(gtk_tree_model_get_iter_from_string(hiding, &a, "0:0"));
  // True because of the placeholder, which answers for a folder that has not been read.
  EXPECT_TRUE(gtk_tree_model_iter_has_child(hiding, &a));
  run_pending();
  EXPECT_EQ(children("0:4"), std::vector<std::string>{"Loading..."}) << "a was listed without a view showing it";

  // News reaches each layer as it sees it.
  SignalCount hiding_inserted(hiding, "row-inserted");
  SignalCount showing_inserted(shows.get(), "row-inserted");
  make_dir(".new");
  make_dir("b");
  ASSERT_TRUE(wait_for([&] { return layer_children(hiding, "0") == std::vector<std::string>{"a", "b", "c"}; }));
  ASSERT_TRUE(wait_for([&] { return layer_children(shows.get(), "0").size() == 8; }));
  // .new is filtered out here, which leaves b and its placeholder. The other layer gets both
  // folders with a placeholder each, so 4.
  EXPECT_EQ(hiding_inserted.count, 2) << "b and its placeholder";
  EXPECT_EQ(showing_inserted.count, 4);

  // Its own filter asked again.
  show_dots = true;
  dravik_tree_model_layer_refilter(hiding);
  EXPECT_EQ(layer_children(hiding, "0"), layer_children(shows.get(), "0"));
  show_dots = false;
  dravik_tree_model_layer_refilter(hiding);
  EXPECT_EQ(layer_children(hiding, "0"), (std::vector<std::string>{"a", "b", "c"}));

  // A new order reaches the layer in its own terms.
  std::vector<gint> order;
  Connection reordered(hiding, g_signal_connect(hiding, "rows-reordered",
                                                G_CALLBACK(+[](GtkTreeModel* m, GtkTreePath*, GtkTreeIter* parent,
                                                               gint* new_order, std::vector<gint>* out) {
                                                  // The array carries no length; it has one entry for
                                                  // each child the layer shows below the parent.
                                                  out->assign(new_order,
                                                              new_order + gtk_tree_model_iter_n_children(m, parent));
                                                }),
                                                &order));
  make_dir("B");
  ASSERT_TRUE(wait_for([&] { return layer_children(hiding, "0").size() == 4; }));
  g_object_set(model(), "case-sensitive", TRUE, nullptr);
  EXPECT_EQ(layer_children(hiding, "0"), (std::vector<std::string>{"B", "a", "b", "c"}));
  // Each entry is the old position of the row now there. The layer showed a, B, b, c, so B comes
  // from 1 and a from 0. The hidden rows before them are not counted.
  EXPECT_EQ(order, (std::vector<gint>{1, 0, 2, 3}));
  // Gives back the reference taken above, through the same layer and while it still exists.
  gtk_tree_model_unref_node(hiding, &child);
}

}  // namespace
}  // namespace kal::test

// The shortcuts model: fixed places, volumes, the separator and the
// bookmarks of the shared bookmarks file, with the file's changes by this
// model and by others.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/window/dravik-shortcuts-model.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-test-volumes.h"

namespace kal::test {
namespace {

class ShortcutsModelTest : public FileTest {
 protected:
  void TearDown() override {
    model_.reset();
    FileTest::TearDown();
  }

  DravikShortcutsModel* model() {
    if (!model_) model_ = adopt(dravik_shortcuts_model_get_default());
    return model_.get();
  }
  GtkTreeModel* tree() { return GTK_TREE_MODEL(model()); }

  std::string bookmarks() const { return home() + "/.gtk-bookmarks"; }
  std::string contents() const { return read_file(bookmarks()); }
  std::string uri(const std::string& dir) const {
    auto path = adopt(dravik_vfs_path_new(dir.c_str(), nullptr));
    return GChars(dravik_vfs_path_dup_uri(path.get())).get();
  }

  // "KIND NAME" of every row; KIND is the first letter of fixed, volume,
  // bookmark or separator.
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    GtkTreeIter iter;
    for (gboolean valid = gtk_tree_model_get_iter_first(tree(), &iter); valid;
         valid = gtk_tree_model_iter_next(tree(), &iter)) {
      gchar* name = nullptr;
      GObject* volume = nullptr;
      gboolean bookmark = FALSE;
      gboolean separator = FALSE;
      gtk_tree_model_get(tree(), &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME, &name,
                         DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME, &volume, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK,
                         &bookmark, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &separator, -1);
      std::string kind = separator ? "s" : volume != nullptr ? "v" : bookmark ? "b" : "f";
      out.push_back(kind + " " + name);
      g_free(name);
      if (volume != nullptr) g_object_unref(volume);
    }
    return out;
  }
  gint n_rows() { return gtk_tree_model_iter_n_children(tree(), nullptr); }

  static GtkTreePath* at(gint index) { return gtk_tree_path_new_from_indices(index, -1); }
  void add(const std::string& dir, gint index) {
    GtkTreePath* path = at(index);
    dravik_shortcuts_model_add(model(), path, file_for(dir).get());
    gtk_tree_path_free(path);
  }
  void rename(gint index, const char* name) {
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(tree(), &iter, nullptr, index));
    dravik_shortcuts_model_rename(model(), &iter, name);
  }
  // Runs the main loop for a while, so that late news would have come.
  static void settle(int ms) {
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (g_get_monotonic_time() < end) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(2000);
    }
  }
  ino_t inode() const {
    struct stat st {};
    return stat(bookmarks().c_str(), &st) == 0 ? st.st_ino : 0;
  }

  Ref<DravikShortcutsModel> model_;
};

TEST_F(ShortcutsModelTest, FixedRowsAreThePlacesThatExist) {
  struct Case {
    const char* name;
    bool desktop;
    std::vector<std::string> rows;
  };
  const Case cases[] = {
      {"no Desktop folder", false, {"f home", "f Trash", "f File System", "s "}},
      {"with a Desktop folder", true, {"f home", "f Trash", "f Desktop", "f File System", "s "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.desktop) make_dir("Desktop");
    EXPECT_EQ(rows(), c.rows);
    model_.reset();
  }
}

TEST_F(ShortcutsModelTest, PresentRemovableVolumesGetRowsBeforeTheSeparator) {
  TestVolumes volumes;
  std::string stick_dir = make_dir("media/stick");
  DravikVfsVolume* stick =
      volumes.add({"Stick", DRAVIK_VFS_VOLUME_KIND_USBSTICK,
                   DRAVIK_VFS_VOLUME_STATUS_PRESENT | DRAVIK_VFS_VOLUME_STATUS_MOUNTED, stick_dir});
  volumes.add({"Disk", DRAVIK_VFS_VOLUME_KIND_HARDDISK, DRAVIK_VFS_VOLUME_STATUS_PRESENT, ""});
  DravikVfsVolume* cd = volumes.add({"CD", DRAVIK_VFS_VOLUME_KIND_CDROM, 0, ""});
  write_file("home/.gtk-bookmarks", uri(make_dir("work")) + "\n");
  EXPECT_EQ(rows(), (std::vector<std::string>{"f home", "f Trash", "f File System", "v Stick", "s ", "b work"}));

  // The stick's row shows its mount point's folder and is the row of it.
  GtkTreeIter iter;
  ASSERT_TRUE(dravik_shortcuts_model_iter_for_file(model(), file_for(stick_dir).get(), &iter));
  DravikFile* file = nullptr;
  gtk_tree_model_get(tree(), &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE, &file, -1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file, file_for(stick_dir).get());
  g_object_unref(file);

  // A medium arrives, leaves, and a volume goes.
  test_volume_set_status(cd, DRAVIK_VFS_VOLUME_STATUS_PRESENT);
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"f home", "f Trash", "f File System", "v Stick", "v CD", "s ", "b work"}));
  test_volume_set_status(stick, DRAVIK_VFS_VOLUME_STATUS_PRESENT);
  EXPECT_FALSE(dravik_shortcuts_model_iter_for_file(model(), file_for(stick_dir).get(), &iter))
      << "an unmounted volume is no row of its mount point";
  test_volume_set_status(cd, 0);
  volumes.remove(stick);
  EXPECT_EQ(rows(), (std::vector<std::string>{"f home", "f Trash", "f File System", "s ", "b work"}));
  test_volume_set_status(cd, DRAVIK_VFS_VOLUME_STATUS_PRESENT);
  EXPECT_EQ(rows()[3], "v CD");
  EXPECT_EQ(contents(), uri(home() + "/work") + "\n") << "volume rows never reach the file";
}

TEST_F(ShortcutsModelTest, OwnWriteIsNoNewsAndAnotherProgramsEditReloadsOnce) {
  std::string a = make_dir("a");
  std::string b = make_dir("b");
  std::string c = make_dir("c");
  ASSERT_EQ(n_rows(), 4);
  SignalCount inserted(model(), "row-inserted");
  SignalCount deleted(model(), "row-deleted");

  add(a, 4);
  EXPECT_EQ(contents(), uri(a) + "\n");
  settle(700);
  EXPECT_EQ(inserted.count, 1);
  EXPECT_EQ(deleted.count, 0) << "the echo of the model's own write read the file again";

  // Another program replaces the file by a rename, as GTK does.
  std::string text = uri(b) + "\n" + uri(c) + " See\n";
  ASSERT_TRUE(g_file_set_contents(bookmarks().c_str(), text.c_str(), -1, nullptr));
  ASSERT_TRUE(wait_for([&] { return inserted.count == 3; }));
  settle(700);
  EXPECT_EQ(deleted.count, 1);
  EXPECT_EQ(inserted.count, 3) << "one edit read more than once";
  EXPECT_EQ(rows()[5], "b See");

  // The watch outlived the rename: edits in place, removal and a new file.
  struct Step {
    const char* name;
    std::function<void()> edit;
    std::vector<std::string> bookmarks;
  };
  const Step steps[] = {
      {"written in place", [&] { write_file("home/.gtk-bookmarks", uri(a) + " Eh\n"); }, {"b Eh"}},
      {"deleted", [&] { g_unlink(bookmarks().c_str()); }, {}},
      {"made again", [&] { write_file("home/.gtk-bookmarks", uri(c) + "\n" + uri(b) + "\n"); }, {"b c", "b b"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    ASSERT_TRUE(wait_for([&] {
      std::vector<std::string> all = rows();
      return std::vector<std::string>(all.begin() + 4, all.end()) == step.bookmarks;
    }));
  }
}

TEST_F(ShortcutsModelTest, FolderThatGoesTakesItsRowButNotItsLine) {
  std::string a = make_dir("a");
  std::string gone = make_dir("gone");
  std::string text = uri(gone) + " Gone\n" + uri(a) + "\n";
  write_file("home/.gtk-bookmarks", text);
  ASSERT_EQ(n_rows(), 6);
  ino_t before = inode();
  ASSERT_EQ(g_rmdir(gone.c_str()), 0);
  ASSERT_TRUE(wait_for([&] { return n_rows() == 5; }));
  EXPECT_EQ(rows()[4], "b a");
  EXPECT_EQ(contents(), text);
  EXPECT_EQ(inode(), before) << "a write that changed no byte";

  // The folder comes back and is bookmarked again: one line of it only.
  make_dir("gone");
  add(gone, 5);
  EXPECT_EQ(contents(), uri(a) + "\n" + uri(gone) + "\n");
}

TEST_F(ShortcutsModelTest, RemoveTakesTheFirstBookmarkOfTheFolderNeverAPlace) {
  std::string x = make_dir("x");
  write_file("home/.gtk-bookmarks", uri(home()) + "\n" + uri(x) + " one\n" + uri(x) + " two\n");
  ASSERT_EQ(rows(), (std::vector<std::string>{"f home", "f Trash", "f File System", "s ", "b home", "b one", "b two"}));

  GtkTreePath* path = at(6);
  dravik_shortcuts_model_remove(model(), path);
  gtk_tree_path_free(path);
  EXPECT_EQ(contents(), uri(home()) + "\n" + uri(x) + " two\n");

  path = at(4);
  dravik_shortcuts_model_remove(model(), path);
  gtk_tree_path_free(path);
  EXPECT_EQ(rows(), (std::vector<std::string>{"f home", "f Trash", "f File System", "s ", "b two"}));
  EXPECT_EQ(contents(), uri(x) + " two\n");

  // Places stay.
  path = at(0);
  dravik_shortcuts_model_remove(model(), path);
  gtk_tree_path_free(path);
  EXPECT_EQ(n_rows(), 5);
}

TEST_F(ShortcutsModelTest, MoveReportsTheNewOrderAndMovesOnlyThatLine) {
  std::string text;
  for (const char* name : {"b1", "b2", "b3", "b4", "b5"}) {
    text += uri(make_dir(name)) + "\n";
    if (std::string(name) == "b2") text += "sftp://host/kept\n";
  }
  write_file("home/.gtk-bookmarks", text);
  ASSERT_EQ(n_rows(), 9);
  std::vector<gint> order;
  Connection reordered(
      model(), g_signal_connect(model(), "rows-reordered",
                                G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gint* new_order,
                                               std::vector<gint>* out) { out->assign(new_order, new_order + 9); }),
                                &order));
  GtkTreePath* from = at(5);
  GtkTreePath* to = at(7);
  dravik_shortcuts_model_move(model(), from, to);
  EXPECT_EQ(order, (std::vector<gint>{0, 1, 2, 3, 4, 6, 7, 5, 8}));
  EXPECT_EQ(contents(), uri(home() + "/b1") + "\nsftp://host/kept\n" + uri(home() + "/b3") + "\n" +
                            uri(home() + "/b4") + "\n" + uri(home() + "/b2") + "\n" + uri(home() + "/b5") + "\n");
  order.clear();
  dravik_shortcuts_model_move(model(), to, to);
  EXPECT_TRUE(order.empty()) << "a move onto itself";
  gtk_tree_path_free(from);
  gtk_tree_path_free(to);
}

TEST_F(ShortcutsModelTest, DropsArePossibleOnBookmarksAndPastTheEnd) {
  write_file("home/.gtk-bookmarks", uri(make_dir("a")) + "\n");
  for (gint index = 0; index <= 6; ++index) {
    SCOPED_TRACE(index);
    GtkTreePath* path = at(index);
    EXPECT_EQ(dravik_shortcuts_model_drop_possible(model(), path), index >= 4);
    gtk_tree_path_free(path);
  }
}

TEST_F(ShortcutsModelTest, RenameRewritesOnlyItsOwnLine) {
  std::string a = make_dir("a");
  std::string b = make_dir("b");
  const std::string kept = "\t" + uri(b) + "   Bee  \n";
  write_file("home/.gtk-bookmarks", uri(a) + "\n" + kept);
  struct Case {
    const char* name;
    const char* new_name;
    std::string row;
    std::string first_line;
  };
  const Case cases[] = {
      {"a name", "Ay", "b Ay", uri(a) + " Ay\n"},
      {"a pasted line break", "one\ntwo\r", "b one two ", uri(a) + " one two \n"},
      {"no name", "", "b a", uri(a) + "\n"},
      {"NULL", nullptr, "b a", uri(a) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rename(4, c.new_name);
    EXPECT_EQ(rows()[4], c.row);
    EXPECT_EQ(contents(), c.first_line + kept);
  }
  ino_t before = inode();
  rename(5, "Bee");
  EXPECT_EQ(inode(), before) << "the same name again rewrote the file";
  rename(0, "Start");
  EXPECT_EQ(rows()[0], "f Start");
  EXPECT_EQ(inode(), before) << "names of places are not kept in the file";
}

// A child process with a file size limit: every write of the file fails.
TEST_F(ShortcutsModelTest, FailedWriteLeavesTheOldFile) {
  std::string a = make_dir("a");
  const std::string text = uri(a) + "\n";
  write_file("home/.gtk-bookmarks", text);
  ASSERT_EQ(n_rows(), 5);
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture log;
    add(make_dir("b"), 5);
    _exit(log.count(G_LOG_LEVEL_WARNING, "Failed to write `" + bookmarks() + "': ") == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no warning of the failed write";
  EXPECT_EQ(contents(), text);
  GDir* dir = g_dir_open(home().c_str(), 0, nullptr);
  while (const gchar* name = g_dir_read_name(dir))
    EXPECT_FALSE(g_str_has_prefix(name, ".gtk-bookmarks.")) << "temporary file left: " << name;
  g_dir_close(dir);
}

}  // namespace
}  // namespace kal::test

// The shortcuts model: fixed places, volumes, the separator and the
// bookmarks of the shared bookmarks file, with the file's changes by this
// model and by others.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "app/window/dravik-shortcuts-model.h"
#include "config/kal-io.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-test-bookmarks.h"
#include "tests/support/kal-test-env.h"
#include "tests/support/kal-test-volumes.h"

namespace kal::test {
namespace {

// Drives the real shortcuts model against a home folder of the test's own and compares its rows
// with the text of the bookmarks file. The model is made on the first call of a helper that needs
// it, so a test writes the file it wants read at the start before it calls rows(), n_rows() or
// add(). With no Desktop folder and no volumes, rows 0 to 3 are home, Trash, File System and the
// separator, which is why bookmarks start at index 4 in nearly all tests here.
class ShortcutsModelTest : public FileTest {
 protected:
  // The reference is dropped by hand, because a member would otherwise be released only when the
  // fixture object is destroyed, which is after FileTest::TearDown() has run.
  void TearDown() override {
    model_.reset();
    FileTest::TearDown();
  }

  // Asks for the model on first use and keeps the reference. After model_.reset() the next call
  // asks again, which is how the tests with several cases make the model read the files anew.
  DravikShortcutsModel* model() {
    if (!model_) model_ = adopt(dravik_shortcuts_model_get_default());
    return model_.get();
  }
  GtkTreeModel* tree() { return GTK_TREE_MODEL(model()); }

  std::string bookmarks() const { return home() + "/.gtk-bookmarks"; }
  std::string contents() const { return read_file(bookmarks()); }
  // Goes through the path type of the program instead of joining strings, so that the lines the
  // tests write and the lines they expect are spelled in one way.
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
      // gtk_tree_model_get() hands out a copy of the string and a new reference to the object, so
      // both are released below for every row. A row without a volume leaves the pointer null.
      gtk_tree_model_get(tree(), &iter, DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME, &name,
                         DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME, &volume, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK,
                         &bookmark, DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR, &separator, -1);
      // The separator is asked first and the volume before the bookmark flag; what is left is a
      // fixed place. The separator's name is empty, so its entry is "s " with the space at the
      // end.
      std::string kind = separator ? "s" : volume != nullptr ? "v" : bookmark ? "b" : "f";
      out.push_back(kind + " " + name);
      g_free(name);
      if (volume != nullptr) g_object_unref(volume);
    }
    return out;
  }
  gint n_rows() { return gtk_tree_model_iter_n_children(tree(), nullptr); }

  // The caller owns the path and frees it. The index isn't checked against the rows, as adding and
  // dropping also use the place just past the last row.
  static GtkTreePath* at(gint index) { return gtk_tree_path_new_from_indices(index, -1); }
  // INDEX is the place the new row is to take: with the four rows of an empty list, add(dir, 4)
  // makes the first bookmark.
  void add(const std::string& dir, gint index) {
    GtkTreePath* path = at(index);
    dravik_shortcuts_model_add(model(), path, file_for(dir).get());
    gtk_tree_path_free(path);
  }
  // INDEX must be that of an existing row. A null NAME is passed on as it is, since one of the
  // rename cases is about it.
  void rename(gint index, const char* name) {
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_model_iter_nth_child(tree(), &iter, nullptr, index));
    dravik_shortcuts_model_rename(model(), &iter, name);
  }
  // Runs the main loop for a while, so that late news would have come.
  static void settle(int ms) {
    // The clock counts microseconds, so 700 ms become 700000. The iteration doesn't block, so the
    // loop also ends in time when no event comes, and the short sleep keeps it from spinning.
    gint64 end = g_get_monotonic_time() + ms * 1000;
    while (g_get_monotonic_time() < end) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(2000);
    }
  }
  // Tells whether the file was replaced: a new file renamed over the old one brings another inode
  // number, even if the bytes are the same. A file that can't be examined gives 0.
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
  // The order matters: the Desktop folder made for the second case stays, so the case without it
  // has to run first.
  const Case cases[] = {
      {"no Desktop folder", false, {"f home", "f Trash", "f File System", "s "}},
      {"with a Desktop folder", true, {"f home", "f Trash", "f Desktop", "f File System", "s "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.desktop) make_dir("Desktop");
    EXPECT_EQ(rows(), c.rows);
    // Lets go of the model, so that the next case asks for it after its folder was made or left
    // out.
    model_.reset();
  }
}

TEST_F(ShortcutsModelTest, PresentRemovableVolumesGetRowsBeforeTheSeparator) {
  TestVolumes volumes;
  std::string stick_dir = make_dir("media/stick");
  DravikVfsVolume* stick =
      volumes.add({"Stick", DRAVIK_VFS_VOLUME_KIND_USBSTICK,
                   DRAVIK_VFS_VOLUME_STATUS_PRESENT | DRAVIK_VFS_VOLUME_STATUS_MOUNTED, stick_dir});
  // Neither of these two gets a row at first: the hard disk is present but is left out for its
  // kind, and the CD drive has status 0, which stands for no medium.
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
  // This compares pointers, not paths: the model and file_for() must give the same object for one
  // folder. The reference held in "file" keeps that object alive during the comparison.
  EXPECT_EQ(file, file_for(stick_dir).get());
  g_object_unref(file);

  // A medium arrives, leaves, and a volume goes.
  test_volume_set_status(cd, DRAVIK_VFS_VOLUME_STATUS_PRESENT);
  EXPECT_EQ(rows(),
            (std::vector<std::string>{"f home", "f Trash", "f File System", "v Stick", "v CD", "s ", "b work"}));
  // Only the mounted flag is taken away. The stick is still present, yet a lookup by its former
  // mount point must find nothing.
  test_volume_set_status(stick, DRAVIK_VFS_VOLUME_STATUS_PRESENT);
  EXPECT_FALSE(dravik_shortcuts_model_iter_for_file(model(), file_for(stick_dir).get(), &iter))
      << "an unmounted volume is no row of its mount point";
  test_volume_set_status(cd, 0);
  volumes.remove(stick);
  EXPECT_EQ(rows(), (std::vector<std::string>{"f home", "f Trash", "f File System", "s ", "b work"}));
  // With the stick gone, the three places take rows 0 to 2, so the disc's row comes back at index
  // 3, ahead of the separator.
  test_volume_set_status(cd, DRAVIK_VFS_VOLUME_STATUS_PRESENT);
  EXPECT_EQ(rows()[3], "v CD");
  EXPECT_EQ(contents(), uri(home() + "/work") + "\n") << "volume rows never reach the file";
}

TEST_F(ShortcutsModelTest, OwnWriteIsNoNewsAndAnotherProgramsEditReloadsOnce) {
  std::string a = make_dir("a");
  std::string b = make_dir("b");
  std::string c = make_dir("c");
  // Besides checking the start, this call makes the model read its files before the signals are
  // counted, so the counts below hold changes only.
  ASSERT_EQ(n_rows(), 4);
  SignalCount inserted(model(), "row-inserted");
  SignalCount deleted(model(), "row-deleted");

  add(a, 4);
  EXPECT_EQ(contents(), uri(a) + "\n");
  // Long enough for news of the model's own write to arrive. Had it caused a reload, the row would
  // have been taken out and put in again, and the counts would differ from one insertion and no
  // deletion.
  settle(700);
  EXPECT_EQ(inserted.count, 1);
  EXPECT_EQ(deleted.count, 0) << "the echo of the model's own write read the file again";

  // Another program replaces the file by a rename, as GTK does.
  std::string text = uri(b) + "\n" + uri(c) + " See\n";
  ASSERT_TRUE(g_file_set_contents(bookmarks().c_str(), text.c_str(), -1, nullptr));
  // One insertion came from add() and two come from the reload, for b and c, which makes 3. The
  // row of a is the single deletion checked below.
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
  // The steps build on each other: the file is changed where it is, then removed, then created
  // again. A watch that held on to the first file would miss the later ones.
  const Step steps[] = {
      {"written in place", [&] { write_file("home/.gtk-bookmarks", uri(a) + " Eh\n"); }, {"b Eh"}},
      {"deleted", [&] { g_unlink(bookmarks().c_str()); }, {}},
      {"made again", [&] { write_file("home/.gtk-bookmarks", uri(c) + "\n" + uri(b) + "\n"); }, {"b c", "b b"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.edit();
    // Waits for the resulting rows and doesn't count signals here, because a write in place can be
    // seen halfway, for instance while the file is still empty. The first four rows are skipped,
    // so after the deletion the rest is an empty list.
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
  // Taken before the folder goes, to show later that losing a row didn't make the model write the
  // file.
  ino_t before = inode();
  ASSERT_EQ(g_rmdir(gone.c_str()), 0);
  ASSERT_TRUE(wait_for([&] { return n_rows() == 5; }));
  EXPECT_EQ(rows()[4], "b a");
  EXPECT_EQ(contents(), text);
  EXPECT_EQ(inode(), before) << "a write that changed no byte";

  // The folder comes back and is bookmarked again: one line of it only.
  make_dir("gone");
  // Five rows are left, so index 5 is the end. The line "Gone", which had no row any more, is
  // replaced by the new one: the file goes from gone, a to a, gone, and the old name isn't kept.
  add(gone, 5);
  EXPECT_EQ(contents(), uri(a) + "\n" + uri(gone) + "\n");
}

TEST_F(ShortcutsModelTest, RemoveTakesTheFirstBookmarkOfTheFolderNeverAPlace) {
  std::string x = make_dir("x");
  // The home folder is bookmarked too, so it has row 0 as a place and row 4 as a bookmark. The
  // folder x has two lines, told apart by their names.
  write_file("home/.gtk-bookmarks", uri(home()) + "\n" + uri(x) + " one\n" + uri(x) + " two\n");
  ASSERT_EQ(rows(), (std::vector<std::string>{"f home", "f Trash", "f File System", "s ", "b home", "b one", "b two"}));

  // Row 6 is "two", but the line that goes is "one": removal looks for the folder and takes its
  // first bookmark, whichever of the two rows was given.
  GtkTreePath* path = at(6);
  dravik_shortcuts_model_remove(model(), path);
  gtk_tree_path_free(path);
  EXPECT_EQ(contents(), uri(home()) + "\n" + uri(x) + " two\n");

  // Row 4 is the bookmark of the home folder. It goes from the rows and the file, while the place
  // of the same folder at row 0 stays.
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
    // A line that gives no row, put between b2 and b3. The nine rows counted below are the four
    // fixed ones and five bookmarks, without this line.
    if (std::string(name) == "b2") text += "sftp://host/kept\n";
  }
  write_file("home/.gtk-bookmarks", text);
  ASSERT_EQ(n_rows(), 9);
  std::vector<gint> order;
  // The handler gets the vector as its user data, since a lambda turned into a plain function
  // pointer can't capture it. The signal's array has no length of its own; it has one entry for
  // each row, hence the 9.
  Connection reordered(
      model(), g_signal_connect(model(), "rows-reordered",
                                G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gint* new_order,
                                               std::vector<gint>* out) { out->assign(new_order, new_order + 9); }),
                                &order));
  GtkTreePath* from = at(5);
  GtkTreePath* to = at(7);
  dravik_shortcuts_model_move(model(), from, to);
  // Each entry names the old row that now stands at that position. Moving b2 from 5 to 7 shifts
  // the old rows 6 and 7 up by one and puts old row 5 at position 7, which gives b1, b3, b4, b2,
  // b5.
  EXPECT_EQ(order, (std::vector<gint>{0, 1, 2, 3, 4, 6, 7, 5, 8}));
  EXPECT_EQ(contents(), uri(home() + "/b1") + "\nsftp://host/kept\n" + uri(home() + "/b3") + "\n" +
                            uri(home() + "/b4") + "\n" + uri(home() + "/b2") + "\n" + uri(home() + "/b5") + "\n");
  // Emptied first, so that a signal sent for the move onto itself would show.
  order.clear();
  dravik_shortcuts_model_move(model(), to, to);
  EXPECT_TRUE(order.empty()) << "a move onto itself";
  gtk_tree_path_free(from);
  gtk_tree_path_free(to);
}

TEST_F(ShortcutsModelTest, DropsArePossibleOnBookmarksAndPastTheEnd) {
  write_file("home/.gtk-bookmarks", uri(make_dir("a")) + "\n");
  // There are five rows, 0 to 4, and row 4 is the only bookmark. Index 5 is the end and 6 lies
  // beyond it; both are accepted, while the places and the separator are not.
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
  // Odd spacing on purpose: a tab in front, several spaces before the name and more after it. If
  // the model wrote this line out again from its row, these bytes would hardly survive.
  const std::string kept = "\t" + uri(b) + "   Bee  \n";
  write_file("home/.gtk-bookmarks", uri(a) + "\n" + kept);
  struct Case {
    const char* name;
    const char* new_name;
    std::string row;
    std::string first_line;
  };
  // Each line break character becomes one space, so "one\ntwo\r" ends as "one two " with a space
  // at the end. An empty name and a null one both take the name off the line, and the row then
  // shows the folder's own name again.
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
  // Row 5 already shows "Bee", so there is nothing to write and the file keeps its inode.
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
  // The model has to exist before the fork, so that the child works on its own copy of a model
  // that has already read the file.
  ASSERT_EQ(n_rows(), 5);
  pid_t pid = fork();
  if (pid == 0) {
    // Ignoring the signal turns a write past the limit into an error returned to the writer; by
    // default the signal would end the process. The limit of 4 bytes is far below one line, and it
    // is set in the child because the test itself still has files to write.
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = {4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    LogCapture log;
    add(make_dir("b"), 5);
    // _exit() leaves without running the rest of the test or the exit handlers a second time. The
    // exit status is what the parent checks: 0 if the warning was logged exactly once, otherwise
    // 1.
    _exit(log.count(G_LOG_LEVEL_WARNING, "Failed to write `" + bookmarks() + "': ") == 1 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no warning of the failed write";
  EXPECT_EQ(contents(), text);
  // The bookmarks file itself doesn't match the prefix, which ends in a dot. The lock file does
  // match and is allowed to stay.
  GDir* dir = g_dir_open(home().c_str(), 0, nullptr);
  while (const gchar* name = g_dir_read_name(dir))
    EXPECT_FALSE(g_str_has_prefix(name, ".gtk-bookmarks.") && std::string(name) != ".gtk-bookmarks.lock")
        << "temporary file left: " << name;
  g_dir_close(dir);
}

// The file of today's desktop is the one read when it exists; changes go
// to the file read, and to both when both exist. The old file is never
// removed.
TEST_F(ShortcutsModelTest, ReadsTodaysFileFirstAndKeepsBothInStep) {
  std::string a = make_dir("a");
  std::string b = make_dir("b");
  const std::string gtk3 = home() + "/.config/gtk-3.0/bookmarks";
  // The line stands before a in the old file and after it in the new one, so the expected texts
  // also show that each file keeps its own order.
  const std::string other = uri(home()) + "/elsewhere\n";  // a line that gives no row
  struct Case {
    const char* name;
    bool old_file;
    bool new_file;
    std::string shown;     // the bookmark rows after reading
    std::string old_then;  // the files after adding b at the end ("-": none)
    std::string new_then;
  };
  // With both files present the row is named "A3", from the new file, and not "A". Adding b then
  // appends a line to each file and copies nothing from one to the other.
  const Case cases[] = {
      {"only the old file", true, false, "A", other + uri(a) + " A\n" + uri(b) + "\n", "-"},
      {"only the new file", false, true, "A3", "-", uri(a) + " A3\n" + other + uri(b) + "\n"},
      {"both", true, true, "A3", other + uri(a) + " A\n" + uri(b) + "\n", uri(a) + " A3\n" + other + uri(b) + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts without a model and without either file, so nothing is left over from the
    // case before.
    model_.reset();
    g_unlink(bookmarks().c_str());
    g_unlink(gtk3.c_str());
    if (c.old_file) write_file("home/.gtk-bookmarks", other + uri(a) + " A\n");
    if (c.new_file) write_file("home/.config/gtk-3.0/bookmarks", uri(a) + " A3\n" + other);
    std::vector<std::string> all = rows();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[4], "b " + c.shown);
    add(b, 5);
    EXPECT_EQ(c.old_file ? contents() : "-", c.old_then);
    EXPECT_EQ(c.new_file ? read_file(gtk3) : "-", c.new_then);
    EXPECT_EQ(g_file_test(bookmarks().c_str(), G_FILE_TEST_EXISTS), c.old_file) << "the old file made or removed";
    EXPECT_EQ(g_file_test(gtk3.c_str(), G_FILE_TEST_EXISTS), c.new_file);
    // Removing and renaming reach the same files the same way.
    GtkTreePath* first = at(4);
    // Row 4 is a. Once it is gone, b moves up from row 5 to row 4, which is why the rename below
    // uses index 4 again.
    dravik_shortcuts_model_remove(model(), first);
    gtk_tree_path_free(first);
    rename(4, "Bee");
    if (c.old_file) {
      EXPECT_EQ(contents(), other + uri(b) + " Bee\n");
    }
    if (c.new_file) {
      EXPECT_EQ(read_file(gtk3), other + uri(b) + " Bee\n");
    }
  }
}

// A GTK 3 chooser replaces its file by a rename, making its folder with
// the first bookmark: the rows follow it from then on, and a bookmark added
// here goes into that file.
TEST_F(ShortcutsModelTest, FollowsTheFileAGtk3ChooserMakesAndWrites) {
  std::string a = make_dir("a");
  std::string b = make_dir("b");
  std::string c = make_dir("c");
  const std::string gtk3 = home() + "/.config/gtk-3.0/bookmarks";
  // As GTK 3 saves: its list with the new bookmark, into the new file
  // (its folder made with the first one), through a rename.
  auto gtk3_save = [&](const std::string& text) {
    g_mkdir_with_parents((home() + "/.config/gtk-3.0").c_str(), 0700);
    std::string temporary = home() + "/.config/gtk-3.0/.goutputstream-T1";
    write_file(temporary, text);
    // The leading :: is needed, as the plain name would find the fixture's own rename() here.
    ASSERT_EQ(::rename(temporary.c_str(), gtk3.c_str()), 0);
  };
  for (const BookmarksHome& k : kBookmarksHomes) {
    SCOPED_TRACE(k.name);
    model_.reset();
    g_unlink(bookmarks().c_str());
    kal::remove_tree(home() + "/.config/gtk-3.0");
    if (k.old_file) write_file("home/.gtk-bookmarks", uri(a) + "\n");
    if (k.new_file) write_file("home/.config/gtk-3.0/bookmarks", uri(a) + "\n");
    ASSERT_EQ(rows().size(), 5u);
    // The chooser's list has a and b, so there are six rows. The next save has b alone, and the
    // rows must shrink to five, also where the file of GTK 3 didn't exist at the start.
    gtk3_save(uri(a) + "\n" + uri(b) + " Bee\n");
    ASSERT_TRUE(wait_for([&] { return rows().size() == 6u && rows()[5] == "b Bee"; })) << rows().size();
    gtk3_save(uri(b) + " Bee\n");
    ASSERT_TRUE(wait_for([&] { return rows().size() == 5u && rows()[4] == "b Bee"; })) << rows().size();
    add(c, 5);
    EXPECT_EQ(read_file(gtk3), uri(b) + " Bee\n" + uri(c) + "\n");
    if (k.old_file) {
      // The old file still has a, though the chooser dropped it from its own file: what another
      // program does to one file isn't copied to the other. Only the bookmark added here goes into
      // both.
      EXPECT_EQ(contents(), uri(a) + "\n" + uri(c) + "\n") << "the old file is kept in step";
    } else {
      EXPECT_FALSE(g_file_test(bookmarks().c_str(), G_FILE_TEST_EXISTS));
    }
    // Gives late news of this round's writes time to arrive before the next round deletes the
    // files.
    settle(200);
  }
}

// Another program changed the file after the model read it, and the news
// has not come yet: the change is made to the file as it is now.
TEST_F(ShortcutsModelTest, ChangesAreMadeToTheFileAsItIsOnDisk) {
  std::string a = make_dir("a");
  std::string b = make_dir("b");
  std::string c = make_dir("c");
  write_file("home/.gtk-bookmarks", uri(a) + "\n");
  ASSERT_EQ(rows().size(), 5u);
  struct Step {
    const char* name;
    std::string outside;  // what the other program leaves
    std::function<void()> edit;
    std::string file;
    std::vector<std::string> bookmarks;
  };
  // The row index refers to the rows the model still shows, not to the new file. In "rename", row
  // 4 is a although a has become the last line, so that last line gets the name. In "remove", row
  // 5 is b, whose line is already gone, so the file stays as the other program left it.
  const Step steps[] = {
      {"add", uri(a) + "\n" + uri(c) + " Sea\n", [&] { add(b, 5); }, uri(a) + "\n" + uri(c) + " Sea\n" + uri(b) + "\n",
       {"b a", "b Sea", "b b"}},
      {"rename", uri(c) + " Sea\n" + uri(b) + "\n" + uri(a) + "\n", [&] { rename(4, "Eh"); },
       uri(c) + " Sea\n" + uri(b) + "\n" + uri(a) + " Eh\n", {"b Sea", "b b", "b Eh"}},
      {"remove", uri(a) + "\n" + uri(c) + " Sea\n",
       [&] {
         GtkTreePath* path = at(5);
         dravik_shortcuts_model_remove(model(), path);
         gtk_tree_path_free(path);
       },
       uri(a) + "\n" + uri(c) + " Sea\n", {"b a", "b Sea"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Written behind the model's back, with no main loop to bring the news.
    std::string temporary = home() + "/outside";
    write_file(temporary, step.outside);
    // The renamed file is in place at once, and the edit follows with no main loop run in between,
    // so the model can't have heard of the change.
    ASSERT_EQ(::rename(temporary.c_str(), bookmarks().c_str()), 0);
    step.edit();
    EXPECT_EQ(contents(), step.file);
    std::vector<std::string> all = rows();
    EXPECT_EQ(std::vector<std::string>(all.begin() + 4, all.end()), step.bookmarks);
    // Here the news may come. The model and the file then agree again before the next step starts.
    settle(300);
  }
}

// A window's model and another program adding bookmarks at the same time:
// nothing is lost, in the file or in the rows.
TEST_F(ShortcutsModelTest, AWindowAndAnotherProgramAddingAtOnceLoseNothing) {
  const int kRounds = 40;
  for (const char* side : {"w", "p"})
    for (int i = 0; i < kRounds; ++i) make_dir(std::string("adds/") + side + std::to_string(i));
  write_file("home/.gtk-bookmarks", "");
  ASSERT_EQ(n_rows(), 4);
  // In the script $1 is the probe program, $2 the folder and $3 the number of rounds. Each
  // bookmark is added by a new process at index 4, the front of the list, while this test adds at
  // the end. The first failure ends the script with status 1.
  const std::string script =
      "i=0; while [ $i -lt \"$3\" ]; do \"$1\" shortcuts-edit add \"$2/p$i\" 4 >/dev/null || exit 1; "
      "i=$((i+1)); done\n";
  // The second "sh" becomes $0 of the script, so that the arguments after it start at $1. The argv
  // built below points into these strings, which must stay unchanged until the program is started.
  std::vector<std::string> args = {"sh", "-c", script, "sh", probe_program(), home() + "/adds", std::to_string(kRounds)};
  std::vector<gchar*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  GPid pid = 0;
  Error error;
  ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), nullptr, GSpawnFlags(G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_SEARCH_PATH), nullptr, nullptr,
                            &pid, error.out()))
      << error.message();
  for (int i = 0; i < kRounds; ++i) {
    // The row count is asked again in each round, because rows of the other program can have
    // arrived during settle().
    add(home() + "/adds/w" + std::to_string(i), n_rows());
    settle(20);
  }
  int status = 0;
  // Needs the spawn flag that leaves the child to be reaped here. The wait runs no main loop, so
  // news of the child's last lines may still be pending; the row count at the end therefore waits.
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string text = contents();
  // The line break is part of the text searched for; without it, "w1" would also be found in
  // "w10". All 80 lines must be there, and the count of line breaks shows that there are no
  // others.
  int kept = 0;
  for (const char* side : {"w", "p"})
    for (int i = 0; i < kRounds; ++i)
      if (text.find(uri(home() + "/adds/" + side + std::to_string(i)) + "\n") != std::string::npos) ++kept;
  EXPECT_EQ(kept, 2 * kRounds) << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * kRounds) << text;
  EXPECT_TRUE(wait_for([&] { return n_rows() == 4 + 2 * kRounds; })) << n_rows();
}

}  // namespace
}  // namespace kal::test

// "kalmora-probe shortcuts", "shortcuts-edit", "shortcuts-watch" and "tree"
// end to end: the bookmarks file as the model reads and writes it, shared
// with GTK's own file chooser, and the folder tree loaded as a view would.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-bookmarks.h"
#include "tests/support/kal-test-env.h"
#include "tests/tools/probe-process.h"

namespace kal::test {
namespace {

// Runs the probe as a separate process against bookmarks, folders and preferences laid out in the
// test home, then compares its rows, its exit status and the files left behind. The bookmarks
// tests edit by row index and check the file byte for byte, also with other programs writing it,
// with writes that fail and with a watcher left running. The tree tests check which folders are
// loaded on the way to a target and what an unprivileged user gets. The window tests start one
// window after another, where choices pass on through the stored preferences. Paths become URIs
// through one shared helper, since both the bookmarks file and the rows hold URIs.
std::string uri_of(const std::string& path) {
  GChars uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri.get();
}

class ProbeShortcutsTest : public HomeTest {
 protected:
  std::string bookmarks() const { return home() + "/.gtk-bookmarks"; }
  std::string dir(const std::string& name) {
    std::string full = home() + "/" + name;
    g_mkdir_with_parents(full.c_str(), 0755);
    return full;
  }
  // "@name" in TEXT becomes the URI of that folder of the home.
  std::string expand(const std::string& text) {
    std::string out;
    // A name runs to the first character that is no letter, digit or hyphen, so in "@b Bee\n" the
    // name is b and " Bee\n" is copied as it is. The index moves past the name in one step.
    for (gsize i = 0; i < text.size();) {
      if (text[i] != '@') {
        out += text[i++];
        continue;
      }
      gsize end = i + 1;
      while (end < text.size() && (g_ascii_isalnum(text[end]) || text[end] == '-')) ++end;
      std::string name = text.substr(i + 1, end - i - 1);
      // Names listed in names_ win over the folder of that name directly below the home.
      out += names_.count(name) != 0 ? names_[name] : uri_of(home() + "/" + name);
      i = end;
    }
    return out;
  }
  CommandResult probe(std::vector<std::string> args, const std::vector<std::string>& env = {}) {
    args.insert(args.begin(), probe_program());
    return run_command(args, env);
  }
  // The bookmark rows the probe prints: their names.
  static std::vector<std::string> bookmark_names(const std::string& out) {
    std::vector<std::string> names;
    GStrv lines(g_strsplit(out.c_str(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line) {
      GStrv fields(g_strsplit(*line, "\t", -1));
      // A bookmark row is "bookmark", name, URI: exactly three fields. The fixed rows and the
      // separator fail the test of the first field, and the empty piece after the last line end
      // fails the count.
      if (g_strv_length(fields.get()) == 3 && std::string(fields.get()[0]) == "bookmark")
        names.push_back(fields.get()[1]);
    }
    return names;
  }

  // URIs for "@name" that are not simply a folder of the home, such as the nested "long" one. They
  // must be entered before expand() is called.
  std::map<std::string, std::string> names_;
};

TEST_F(ProbeShortcutsTest, PrintsThePlacesAndBookmarks) {
  // The Desktop row takes index 2, which moves the first bookmark to 5. The tests that make no
  // Desktop folder have home 0, Trash 1, File System 2, separator 3 and their first bookmark at 4.
  dir("Desktop");
  write_file("home/.gtk-bookmarks", uri_of(dir("a")) + " Ay\n");
  auto result = probe({"shortcuts"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "fixed\thome\t" + uri_of(home()) + "\nfixed\tTrash\ttrash:///\nfixed\tDesktop\t" +
                            uri_of(home() + "/Desktop") +
                            "\nfixed\tFile System\tfile:///\nseparator\t\t\nbookmark\tAy\t" + uri_of(home() + "/a") +
                            "\n");
}

// The rows and the file after one edit, from the file before it. Lines the
// model gives no row stay where they are; only the intended bytes change.
TEST_F(ProbeShortcutsTest, EditsChangeOnlyWhatTheyAreFor) {
  dir("a");
  dir("b");
  dir("c");
  write_file("home/notes.txt", "plain file\n");
  // A folder whose URI is longer than 2047 bytes.
  std::string long_dir = home();
  // Twelve levels of 250 characters and a slash add 3012 bytes to the home's path. Each single
  // name stays below the usual limit of 255 bytes, which is why one long name would not do.
  for (int i = 0; i < 12; ++i) long_dir += "/" + std::string(250, 'x');
  g_mkdir_with_parents(long_dir.c_str(), 0755);
  names_["long"] = uri_of(long_dir);
  ASSERT_GT(names_["long"].size(), 3000u);
  // A bookmark without a name of its own shows the last part of its path.
  const std::string long_name(250, 'x');

  struct Case {
    const char* name;
    std::string before;
    std::vector<std::string> edit;  // empty: no edit
    std::vector<std::string> rows;  // the bookmarks' names afterwards
    std::string after;              // the file afterwards ("=" for unchanged)
  };
  const std::string a_path = home() + "/a";
  const std::string b_path = home() + "/b";
  const std::string c_path = home() + "/c";
  const Case cases[] = {
      {"blanks around a name", "@a   My Temp  \n", {}, {"My Temp"}, "="},
      {"blanks kept while another line comes", "@a   My Temp  \n", {"add", b_path, "5"}, {"My Temp", "b"},
       "@a   My Temp  \n@b\n"},
      {"a renamed line gets one blank", "@a   My Temp  \n", {"rename", "4", "Our Temp"}, {"Our Temp"}, "@a Our Temp\n"},
      {"no name", "@a\n", {"add", b_path, "5"}, {"a", "b"}, "@a\n@b\n"},
      {"other schemes, missing folders and plain files stay", "sftp://host/x\n@gone\n@notes\n\n@a\n",
       {"add", b_path, "5"}, {"a", "b"}, "sftp://host/x\n@gone\n@notes\n\n@a\n@b\n"},
      {"a new bookmark goes before the next one's line", "@a\nsftp://host/x\n@b\n", {"add", c_path, "5"},
       {"a", "c", "b"}, "@a\nsftp://host/x\n@c\n@b\n"},
      {"adding home changes nothing", "@a\n", {"add", home(), "5"}, {"a"}, "="},
      {"adding a bookmarked folder changes nothing", "@a\n", {"add", a_path, "4"}, {"a"}, "="},
      {"renaming to nothing clears the name", "@a Named\n", {"rename", "4", ""}, {"a"}, "@a\n"},
      {"a pasted line break becomes a blank", "@a\n", {"rename", "4", "x\ny"}, {"x y"}, "@a x y\n"},
      {"duplicates give two rows", "@a one\n@a two\n", {}, {"one", "two"}, "="},
      {"removing either duplicate removes the first", "@a one\n@a two\n", {"remove", "5"}, {"two"}, "@a two\n"},
      {"removing drops only that line", "@a\nsftp://host/x\n@b\n", {"remove", "4"}, {"b"}, "sftp://host/x\n@b\n"},
      {"CRLF lines", "@a\r\n@b Bee\r\n", {"add", c_path, "6"}, {"a", "Bee", "c"}, "@a\r\n@b Bee\r\n@c\n"},
      {"a 3000-byte URI is one line", "@long\n@a\n", {"remove", "5"}, {long_name}, "@long\n"},
      {"no line end after the last line", "@a\n@b", {"rename", "5", "Bee"}, {"a", "Bee"}, "@a\n@b Bee"},
      {"a line after an unended one", "@a\n@b", {"add", c_path, "6"}, {"a", "b", "c"}, "@a\n@b\n@c\n"},
      {"moving moves only that line", "@a\nsftp://host/x\n@b\n", {"move", "5", "4"}, {"b", "a"},
       "@b\n@a\nsftp://host/x\n"},
      {"no file and no bookmark to write", "", {"rename", "0", "Start"}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string before = expand(c.before);
    // An empty "before" stands for no file at all, so the one the previous case left has to go.
    if (c.before.empty())
      g_unlink(bookmarks().c_str());
    else
      write_file("home/.gtk-bookmarks", before);
    // Taken before the probe runs, to compare the inode afterwards. Where no file exists the
    // fields stay zero, and such a case ends before they are used.
    struct stat old_stat {};
    stat(bookmarks().c_str(), &old_stat);
    // A case without an edit just lists the rows, and the checks below then show that reading
    // leaves the file alone.
    std::vector<std::string> args = {"shortcuts"};
    if (!c.edit.empty()) {
      args = c.edit;
      args.insert(args.begin(), "shortcuts-edit");
    }
    auto result = probe(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(bookmark_names(result.out), c.rows);
    if (c.before.empty()) {
      EXPECT_FALSE(g_file_test(bookmarks().c_str(), G_FILE_TEST_EXISTS)) << "an empty file was made";
      continue;
    }
    EXPECT_EQ(read_file(bookmarks()), c.after == "=" ? before : expand(c.after));
    struct stat new_stat {};
    stat(bookmarks().c_str(), &new_stat);
    // A write puts a new file in the old one's place, so an unchanged inode shows that none took
    // place, which equal contents alone could not tell. A file that was replaced must be readable
    // and writable by its owner alone.
    if (c.after == "=") {
      EXPECT_EQ(new_stat.st_ino, old_stat.st_ino) << "a write that changed no byte";
    } else {
      EXPECT_EQ(new_stat.st_mode & 0777, 0600u);
    }
  }
}

TEST_F(ProbeShortcutsTest, WrongEditsAreRefused) {
  write_file("home/notes.txt", "x");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Status 1 is for an edit that was understood as a command and turned down, 2 for a missing
  // edit, which gets the usage text.
  const Case cases[] = {
      {{"shortcuts-edit", "remove", "9"}, 1, "bad row index '9'"},
      {{"shortcuts-edit", "move", "0", "x"}, 1, "bad row index 'x'"},
      {{"shortcuts-edit", "add", home() + "/nowhere", "4"}, 1, "No such file or directory"},
      {{"shortcuts-edit", "add", home() + "/notes.txt", "4"}, 1, "is not a folder"},
      {{"shortcuts-edit", "shuffle", "1"}, 1, "unknown edit"},
      {{"shortcuts-edit"}, 2, "usage: kalmora-probe shortcuts-edit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    auto result = probe(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
}

// An unprivileged user who may not write the home folder, and one whose
// rename is refused (a sticky home where the file belongs to another).
TEST_F(ProbeShortcutsTest, WritesThatFailLeaveTheOldFile) {
  if (!running_as_root()) GTEST_SKIP() << "needs root to make a file the unprivileged user may not replace";
  struct Case {
    const char* name;
    int home_mode;
    std::string warning;
  };
  // The home belongs to root in both cases. With 0755 the user cannot create a file in it, so the
  // write fails at the start. With 01777 the temporary file can be made, but the sticky bit
  // forbids replacing root's file, so the rename at the end fails.
  const Case cases[] = {
      {"no temporary file", 0755, "Failed to open `"},
      {"the rename refused", 01777, "Failed to write `"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The mode is printed in decimal, so the folders are "locked-493" and "locked-1023"; what
    // matters is that they differ.
    std::string h = path(std::string("locked-") + std::to_string(c.home_mode));
    // The empty entry makes the home itself before the folders below it.
    for (const char* sub : {"", "/a", "/b", "/.config", "/.cache", "/.local/share"})
      g_mkdir_with_parents((h + sub).c_str(), 0755);
    // The settings, cache and data folders go to the user, so that the bookmarks file is what the
    // refusal is about. The home and the file in it stay root's.
    give_to_unprivileged(h + "/.config");
    give_to_unprivileged(h + "/.cache");
    give_to_unprivileged(h + "/.local");
    // A mode given when a folder is made is cut by the umask; chmod sets it exactly, sticky bit
    // included.
    g_chmod(h.c_str(), c.home_mode);
    const std::string text = uri_of(h + "/a") + "\n";
    write_file(h + "/.gtk-bookmarks", text);
    auto result = run_command_unprivileged(
        {probe_program(), "shortcuts-edit", "add", h + "/b", "4"},
        {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/.config", "XDG_CACHE_HOME=" + h + "/.cache",
         "XDG_DATA_HOME=" + h + "/.local/share"});
    EXPECT_EQ(result.status, 1) << result.out << result.err;
    EXPECT_NE(result.err.find(c.warning + h + "/.gtk-bookmarks"), std::string::npos) << result.err;
    EXPECT_EQ(read_file(h + "/.gtk-bookmarks"), text);
    GDir* folder = g_dir_open(h.c_str(), 0, nullptr);
    // The prefix ends in a dot, so the bookmarks file itself does not match; of the names that do,
    // the lock file alone may remain.
    while (const gchar* name = g_dir_read_name(folder))
      EXPECT_FALSE(g_str_has_prefix(name, ".gtk-bookmarks.") && std::string(name) != ".gtk-bookmarks.lock")
          << "temporary file left: " << name;
    g_dir_close(folder);
  }
}

// A home on a full tmpfs, mounted in a mount namespace of its own.
TEST_F(ProbeShortcutsTest, FullHomeLeavesTheOldFile) {
  std::string h = path("full");
  g_mkdir_with_parents(h.c_str(), 0755);
  // Arguments are $1 the mount point, $2 the URI of a, $3 the probe. Status 77 says the mount was
  // not possible and 3 that the preparation failed. The dd is meant to run out of space, so its
  // failure is ignored. The closing "exit 0" is needed because grep -c ends with 1 when it counts
  // nothing, which is the good result here.
  const std::string script =
      "mount -t tmpfs -o size=256k tmpfs \"$1\" 2>/dev/null || exit 77\n"
      "mkdir \"$1/a\" \"$1/b\" && printf '%s\\n' \"$2\" > \"$1/.gtk-bookmarks\" || exit 3\n"
      "dd if=/dev/zero of=\"$1/fill\" bs=4096 2>/dev/null\n"
      "HOME=\"$1\" XDG_CONFIG_HOME=\"$1\" XDG_CACHE_HOME=\"$1\" XDG_DATA_HOME=\"$1\" \"$3\" shortcuts-edit add "
      "\"$1/b\" 4 >/dev/null\n"
      "echo \"status $?\"; cat \"$1/.gtk-bookmarks\"\n"
      // The lock file stays by design; any other file of that name is a
      // temporary one left behind.
      "ls -a \"$1\" | grep -v '^.gtk-bookmarks.lock$' | grep -c '^.gtk-bookmarks\\.' ; exit 0\n";
  auto result = run_command({"unshare", "-m", "sh", "-c", script, "sh", h, uri_of(h + "/a"), probe_program()});
  // Besides the script's own 77, 127 is the usual status for a command not found and 1 what
  // unshare gives when it is refused. The probe's own status is printed as text, so its expected 1
  // is not mistaken for one of these.
  if (result.status == 77 || result.status == 127 || result.status == 1)
    GTEST_SKIP() << "cannot mount a tmpfs here: " << result.err;
  ASSERT_EQ(result.status, 0) << result.err;
  // Three parts: the probe's status, the old file unchanged, and the count of temporary files, 0.
  EXPECT_EQ(result.out, "status 1\n" + uri_of(h + "/a") + "\n0\n");
  EXPECT_NE(result.err.find("Failed to write `" + h + "/.gtk-bookmarks': No space left on device"), std::string::npos)
      << result.err;
}

// The probe watching in the background, fed edits on its standard input.
class Watcher : public kal::test::ProbeProcess {
 public:
  Watcher() : ProbeProcess({"shortcuts-watch"}, true) {}
  // The output since the last call, once it holds TEXT (or after 10 s).
  std::string take_until(const std::string& text) {
    // A wait that times out is not reported here: the caller gets what has come so far, and its
    // comparison fails on that.
    wait_for([&] { return out().find(text) != std::string::npos; });
    return take();
  }
};

// Without the news of the home folder itself, which every write in it
// changes (its row is reported changed).
std::string without_home_news(const std::string& text) {
  std::string out;
  GStrv lines(g_strsplit(text.c_str(), "\n", -1));
  // Row 0 is the home. The empty piece after the last line end is dropped too, so no output at all
  // gives an empty string.
  for (gchar** line = lines.get(); *line != nullptr; ++line)
    if (**line != '\0' && !g_str_has_prefix(*line, "row-changed\t0\t")) out += std::string(*line) + "\n";
  return out;
}

TEST_F(ProbeShortcutsTest, WatchSeesOutsideEditsOnceAndItsOwnWriteNever) {
  std::string a = dir("a");
  std::string b = dir("b");
  write_file("home/.gtk-bookmarks", uri_of(a) + "\n");
  Watcher watch;
  ASSERT_TRUE(watch.ok());
  // Waits for the first listing and throws it away, so that the later calls see news alone.
  watch.take_until("bookmark\ta\t");

  // Its own edit: one row, and nothing when the file's news comes.
  watch.send("add\t" + b + "\t5\n");
  std::string own = watch.take_until("done\t");
  EXPECT_EQ(without_home_news(own), "row-inserted\t5\tbookmark\tb\t" + uri_of(b) + "\ndone\tok\n");
  // Time for the file monitor to report the write. If the watcher took its own write for another
  // program's, rows deleted and inserted again would turn up here.
  watch.pause(800);
  EXPECT_EQ(without_home_news(watch.take()), "");

  // Another program's edit: all bookmarks read again, once.
  auto result = probe({"shortcuts-edit", "rename", "4", "Ay"});
  ASSERT_EQ(result.status, 0) << result.err;
  // The insertion at 5 is the last of the four lines expected. Output is collected for another 800
  // ms after it, so that a second reading of the file would be seen as extra lines.
  std::string outside = watch.take_until("row-inserted\t5\t");
  watch.pause(800);
  outside += watch.take();
  EXPECT_EQ(without_home_news(outside), "row-deleted\t5\nrow-deleted\t4\nrow-inserted\t4\tbookmark\tAy\t" +
                                            uri_of(a) + "\nrow-inserted\t5\tbookmark\tb\t" + uri_of(b) + "\n");

  watch.send("move\t5\t4\n");
  // Places 4 and 5 trade, while the three fixed rows and the separator keep theirs, and the move
  // is told as one reordering instead of a deletion and an insertion.
  EXPECT_EQ(without_home_news(watch.take_until("done\t")), "rows-reordered\t0 1 2 3 5 4\ndone\tok\n");
  watch.pause(800);
  EXPECT_EQ(without_home_news(watch.take()), "");
  // The name "Ay" came from the other process; its being here shows that the move wrote the file
  // as last read, not as it was at the start.
  EXPECT_EQ(read_file(bookmarks()), uri_of(b) + "\n" + uri_of(a) + " Ay\n");
}

// GTK's file chooser, last to write the file, then each edit of ours: cmp
// finds only the intended change, and the chooser shows the result.
TEST_F(ProbeShortcutsTest, SharesTheFileWithGtksFileChooser) {
  if (!ensure_gtk()) GTEST_SKIP() << "no display";
  // With that newer file present, reading and writing would go there, and this test is about the
  // old one.
  ASSERT_FALSE(g_file_test((home() + "/.config/gtk-3.0/bookmarks").c_str(), G_FILE_TEST_EXISTS));
  const std::string peer = build_dir() + "/tools/chooser-peer/chooser-peer";
  // Keeps names and messages untranslated for both programs, as the listing is compared as text.
  const std::vector<std::string> c_locale = {"LANG=C", "LC_ALL=C", "LANGUAGE="};
  std::string long_dir = home();
  for (int i = 0; i < 12; ++i) long_dir += "/" + std::string(250, 'y');
  g_mkdir_with_parents(long_dir.c_str(), 0755);
  std::string a = dir("alpha");
  std::string b = dir("beta");
  // Two lines without a row, another scheme and a missing folder, stand first; they have to
  // survive the edits of both programs.
  write_file("home/.gtk-bookmarks", "sftp://host/srv\n" + uri_of(home() + "/missing") + "\n" + uri_of(long_dir) + "\n");

  // Runs one command and gives back the file as it stands afterwards, so that each edit is
  // compared with the state just before it.
  auto step = [&](const std::vector<std::string>& command) {
    auto result = run_command(command, c_locale);
    EXPECT_EQ(result.status, 0) << command[1] << ": " << result.err;
    return read_file(bookmarks());
  };
  // What GTK wrote is the base for the expectations below, which are made from it by one insertion
  // or removal each. The test thus does not depend on how GTK itself lays the file out.
  std::string by_gtk = step({peer, "add", a});
  ASSERT_NE(by_gtk.find(uri_of(a) + "\n"), std::string::npos) << by_gtk;
  ASSERT_NE(by_gtk.find("sftp://host/srv\n"), std::string::npos) << "GTK dropped a line itself: " << by_gtk;

  // Rows: home, trash, root, separator, then the long folder and alpha.
  std::string added = step({probe_program(), "shortcuts-edit", "add", b, "6"});
  EXPECT_EQ(added, by_gtk + uri_of(b) + "\n");
  std::string renamed = step({probe_program(), "shortcuts-edit", "rename", "6", "Second"});
  EXPECT_EQ(renamed, by_gtk + uri_of(b) + " Second\n");
  // The moved line goes before the long folder's; the others keep their
  // places.
  std::string moved = step({probe_program(), "shortcuts-edit", "move", "6", "4"});
  const std::string long_line = uri_of(long_dir) + "\n";
  // Starts from the text without beta's line, so inserting it before the long folder's gives the
  // move from row 6 to row 4 with nothing else touched.
  std::string expected_moved = by_gtk;
  expected_moved.insert(expected_moved.find(long_line), uri_of(b) + " Second\n");
  EXPECT_EQ(moved, expected_moved);
  // After the move the rows are beta 4, the long folder 5 and alpha 6, so it is alpha that goes.
  std::string removed = step({probe_program(), "shortcuts-edit", "remove", "6"});
  std::string expected_removed = expected_moved;
  // The extra 1 takes the line end with the URI; otherwise an empty line would be expected.
  expected_removed.erase(expected_removed.find(uri_of(a) + "\n"), uri_of(a).size() + 1);
  EXPECT_EQ(removed, expected_removed);

  auto listed = run_command({peer, "list"}, c_locale);
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The chooser's bookmarks follow the last separator, printed as "-", so the search runs from the
  // end.
  gsize bookmarks_start = listed.out.rfind("-\n");
  ASSERT_NE(bookmarks_start, std::string::npos) << listed.out;
  EXPECT_EQ(listed.out.substr(bookmarks_start), "-\nSecond\n" + std::string(250, 'y') + "\n");
}

// A GTK 3 file chooser (zenity's), driven with the keyboard as a user
// would: its "Add to Bookmarks" reaches the side pane's rows, and a
// bookmark added here goes into the file it reads, in homes with only the
// old file, only the new one, or both (the old file kept in step).
TEST_F(ProbeShortcutsTest, SharesTheFileWithAGtk3FileChooser) {
  if (!ensure_gtk()) GTEST_SKIP() << "no display";
  if (g_find_program_in_path("zenity") == nullptr || g_find_program_in_path("xdotool") == nullptr)
    FAIL() << "zenity and xdotool are needed (scripts/install-deps)";
  const std::string gtk3 = home() + "/.config/gtk-3.0/bookmarks";
  for (const BookmarksHome& c : kBookmarksHomes) {
    SCOPED_TRACE(c.name);
    // Both files go before each case, which then writes just those its kind of home has.
    g_unlink(bookmarks().c_str());
    g_unlink(gtk3.c_str());
    // Gives each kind of home folders of its own: "gtk3-o", "gtk3-n" or "gtk3-on".
    const std::string top = std::string("gtk3-") + (c.old_file ? "o" : "") + (c.new_file ? "n" : "");
    const std::string drafts = dir(top + "/drafts");
    const std::string pics = dir(top + "/pics");
    const std::string reports = dir(top + "/reports");
    if (c.old_file) write_file("home/.gtk-bookmarks", uri_of(drafts) + "\n");
    if (c.new_file) write_file("home/.config/gtk-3.0/bookmarks", uri_of(drafts) + "\n");

    // zenity opens on the folder with "pics" selected; its menu's third
    // item is "Add to Bookmarks".
    std::vector<std::string> args = {"zenity", "--file-selection", "--filename=" + pics};
    // The pointers lead into the strings of args, which must stay unchanged until the program is
    // started; the null pointer ends the list as the call requires.
    std::vector<gchar*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    GStrv env(g_environ_setenv(g_get_environ(), "LANG", "C", TRUE));
    // g_environ_setenv takes over the array and may return another one. The holder therefore
    // releases the old array first and then holds the result, so nothing is freed twice.
    env.reset(g_environ_setenv(env.release(), "LC_ALL", "C", TRUE));
    GPid pid = 0;
    Error error;
    // Without DO_NOT_REAP_CHILD GLib would not leave the child to be waited for, and the kill and
    // waitpid below rely on its number.
    ASSERT_TRUE(g_spawn_async(nullptr, argv.data(), env.get(),
                              GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD | G_SPAWN_STDOUT_TO_DEV_NULL |
                                          G_SPAWN_STDERR_TO_DEV_NULL),
                              nullptr, nullptr, &pid, error.out()))
        << error.message();
    // "--sync" waits until a window turns up, so timeout ends the search after 20 seconds. Several
    // windows may be listed; the first line is used.
    CommandResult found =
        run_command({"timeout", "20", "xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)});
    std::string window = found.out.substr(0, found.out.find('\n'));
    bool added = false;
    if (!window.empty()) {
      g_usleep(2500000);  // the folder listed and its row selected
      run_command({"xdotool", "windowfocus", "--sync", window});
      run_command({"xdotool", "key", "shift+F10"});
      g_usleep(800000);
      // Two steps down from the menu's first item reach the third.
      run_command({"xdotool", "key", "Down", "Down", "Return"});
      gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
      // Looks ten times a second, for up to 10 s, whether the URI has reached the file. The result
      // is kept in "added" for the check made after zenity has ended.
      while (!(added = read_file(gtk3).find(uri_of(pics) + "\n") != std::string::npos) &&
             g_get_monotonic_time() < end)
        g_usleep(100000);
    }
    // zenity is ended and waited for before the assertions, because a failing ASSERT leaves the
    // test at once and would leave it running.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    ASSERT_FALSE(window.empty()) << "no zenity window: " << found.err;
    ASSERT_TRUE(added) << read_file(gtk3);

    // GTK 3 writes its own file (the new bookmark first); it is the one
    // read from then on, in its order.
    const std::string by_gtk = read_file(gtk3);
    // This also holds for the home that had the old file alone: its bookmark must have come over
    // into the new file.
    ASSERT_NE(by_gtk.find(uri_of(drafts) + "\n"), std::string::npos) << by_gtk;
    // The test accepts either place for the new bookmark, and asks that the probe's rows follow
    // the file's order.
    const bool pics_first = by_gtk.find(uri_of(pics)) < by_gtk.find(uri_of(drafts));
    CommandResult listed = probe({"shortcuts"});
    EXPECT_EQ(bookmark_names(listed.out), pics_first ? (std::vector<std::string>{"pics", "drafts"})
                                                     : (std::vector<std::string>{"drafts", "pics"}))
        << listed.out;
    // Rows 4 and 5 are the two bookmarks, so 6 appends.
    CommandResult edited = probe({"shortcuts-edit", "add", reports, "6"});
    ASSERT_EQ(edited.status, 0) << edited.err;
    EXPECT_EQ(read_file(gtk3), by_gtk + uri_of(reports) + "\n");
    if (c.old_file) {
      // The line for pics, which GTK 3 put into its own file, is absent here: the old file
      // receives the same edit, not a copy of the new file.
      EXPECT_EQ(read_file(bookmarks()), uri_of(drafts) + "\n" + uri_of(reports) + "\n") << "kept in step";
    } else {
      EXPECT_FALSE(g_file_test(bookmarks().c_str(), G_FILE_TEST_EXISTS));
    }
  }
}

// Two programs adding bookmarks at the same time: each change is made to
// the file as the other one left it, under the lock, so none is lost; in a
// home with either file or both.
TEST_F(ProbeShortcutsTest, TwoProgramsAddingAtOnceLoseNothing) {
  const int kRounds = 40;
  const std::string gtk3 = home() + "/.config/gtk-3.0/bookmarks";
  for (const BookmarksHome& c : kBookmarksHomes) {
    SCOPED_TRACE(c.name);
    g_unlink(bookmarks().c_str());
    g_unlink(gtk3.c_str());
    const std::string top = dir(std::string("adds-") + (c.old_file ? "o" : "") + (c.new_file ? "n" : ""));
    // The 80 folders, a0 to a39 and b0 to b39, are made beforehand since adding a missing folder
    // is refused. dir() wants a name relative to the home, hence the home and its slash cut off.
    for (const char* side : {"a", "b"})
      for (int i = 0; i < kRounds; ++i) dir(top.substr(home().size() + 1) + "/" + side + std::to_string(i));
    // An empty file is enough to make the home one that has this file.
    if (c.old_file) write_file("home/.gtk-bookmarks", "");
    if (c.new_file) write_file("home/.config/gtk-3.0/bookmarks", "");
    // Both loops insert at row 4, the first bookmark's place, so they compete for the same spot in
    // the file. An "exit 1" inside a loop ends that background shell alone; the two waits turn it
    // into the status of the whole script.
    const std::string script =
        "loop() { i=0; while [ $i -lt \"$3\" ]; do \"$1\" shortcuts-edit add \"$2/$4$i\" 4 >/dev/null || exit 1; "
        "i=$((i+1)); done; }\n"
        "loop \"$1\" \"$2\" \"$3\" a & first=$!\n"
        "loop \"$1\" \"$2\" \"$3\" b & second=$!\n"
        "wait $first || exit 1; wait $second || exit 1\n";
    auto result = run_command({"sh", "-c", script, "sh", probe_program(), top, std::to_string(kRounds)});
    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> files;
    if (c.old_file) files.push_back(bookmarks());
    if (c.new_file) files.push_back(gtk3);
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      std::string text = read_file(file);
      int kept = 0;
      for (const char* side : {"a", "b"})
        for (int i = 0; i < kRounds; ++i) {
          std::string line = uri_of(top + "/" + side + std::to_string(i)) + "\n";
          gsize at = text.find(line);
          // Counts a line found exactly once, so a lost bookmark and a doubled one both lower the
          // number. The line end in the search keeps a1 from matching a10.
          if (at != std::string::npos && text.find(line, at + 1) == std::string::npos) ++kept;
        }
      EXPECT_EQ(kept, 2 * kRounds) << text;
      // The number of line ends, 80, rules out further lines that the search above would not
      // notice.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * kRounds) << text;
    }
  }
}

class ProbeTreeTest : public HomeTest {
 protected:
  std::string dir(const std::string& name) {
    std::string full = home() + "/" + name;
    g_mkdir_with_parents(full.c_str(), 0755);
    return full;
  }
  // The rows below Home, as "DEPTH NAME" lines.
  static std::string home_rows(const std::string& out) {
    // Cuts off the first line, "0\thome", and everything from Trash on. If there is no Trash row
    // the whole output is returned, so the comparison fails with all of it shown.
    gsize end = out.find("0\tTrash\n");
    gsize start = out.find('\n') + 1;
    return end == std::string::npos ? out : out.substr(start, end - start);
  }
};

TEST_F(ProbeTreeTest, LoadsTheWayDownToEachFolder) {
  // The names test the order: a001 before a01, then music1, Music2, Music10, so case does not
  // separate them and 2 sorts before 10. The plain file must get no row.
  dir(".config/foo/deep");
  dir(".config/Dravik");
  dir("Music2");
  dir("Music10");
  dir("music1");
  dir("a01");
  dir("a001");
  write_file("home/file.txt", "not a folder");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string rows;
  };
  // A folder not yet opened has one "Loading..." row below it. On the way to .config/foo, .config
  // is opened and so lists Dravik too, while foo, the target, is reached but stays closed: its
  // child "deep" has no row.
  const Case cases[] = {
      {"hidden folders only on the way",
       {"tree", home() + "/.config/foo"},
       "1\t.config\n2\tDravik\n3\tLoading...\n2\tfoo\n3\tLoading...\n1\ta001\n2\tLoading...\n1\ta01\n"
       "2\tLoading...\n1\tmusic1\n2\tLoading...\n"
       "1\tMusic2\n2\tLoading...\n1\tMusic10\n2\tLoading...\n"},
      {"every hidden folder when asked",
       {"tree", "--show-hidden", home() + "/a01"},
       "1\t.cache\n2\tLoading...\n1\t.config\n2\tLoading...\n1\t.local\n2\tLoading...\n1\ta001\n2\tLoading...\n1\ta01\n"
       "2\tLoading...\n1\tmusic1\n2\tLoading...\n1\tMusic2\n2\tLoading...\n1\tMusic10\n2\tLoading...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), probe_program());
    auto result = run_command(args);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out.substr(0, result.out.find('\n') + 1), "0\thome\n");
    EXPECT_EQ(home_rows(result.out), c.rows);
    EXPECT_NE(result.out.find("0\tTrash\n1\tLoading...\n0\tFile System\n"), std::string::npos) << result.out;
  }
}

// A folder the user may enter but not list: the way down ends there, and
// the probe ends too.
TEST_F(ProbeTreeTest, UnreachableFoldersFail) {
  dir("shut/inner");
  give_to_unprivileged(home());
  // Execute permission alone lets the user pass through to "inner" but not list "shut". It comes
  // after the folder has been made and handed over.
  g_chmod((home() + "/shut").c_str(), 0111);
  struct Case {
    const char* name;
    std::string target;
    std::string err;
  };
  // The first target does not exist. The second does, and fails because its parent's listing can
  // give no row that leads to it.
  const Case cases[] = {
      {"missing", home() + "/nowhere", "No such file or directory"},
      {"inside a folder that cannot be listed", home() + "/shut/inner", "no row on the way"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_command_unprivileged({probe_program(), "tree", c.target});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find(c.err), std::string::npos) << result.err;
  }
  // Made listable again so that the folder can be emptied when the test home is removed, also by a
  // user who is not root.
  g_chmod((home() + "/shut").c_str(), 0755);
}

// The tree pane as an unprivileged user: a folder that cannot be listed
// ends the way down there and the program goes quiet; the menu follows
// what the user may change.
TEST_F(ProbeTreeTest, PaneAsAnUnprivilegedUser) {
  if (!ensure_gtk()) GTEST_SKIP() << "no display";
  dir("shut/inner");
  dir("mine/sub");
  give_to_unprivileged(home() + "/mine");
  // Others may enter "shut" and not list it, while its owner keeps full access.
  g_chmod((home() + "/shut").c_str(), 0711);
  const std::vector<std::string> env = {"LANG=C", "LC_ALL=C"};

  auto quiet = run_command_unprivileged({probe_program(), "side-pane", "tree", home() + "/shut/inner"}, env);
  EXPECT_EQ(quiet.status, 0) << quiet.out << quiet.err;
  // Unlike the "tree" command, the pane ends with status 0 and selects the last folder it could
  // reach, shut instead of inner.
  EXPECT_NE(quiet.out.find("selected\thome/shut\n"), std::string::npos) << quiet.out;
  EXPECT_EQ(quiet.out.find("busy"), std::string::npos);

  struct Case {
    const char* name;
    std::string folder;
    std::string menu;
  };
  // The number after a label is 1 when the item can be used. Creating a folder depends on the
  // folder itself, so it is 1 for mine and 0 for shut. Cut and delete would change the parent,
  // root's home, and are 0 for both.
  const Case cases[] = {
      {"a folder of the user's own in a home of root's", home() + "/mine",
       "menu\t_Open\t1\nmenu\tOpen in New Window\t1\nmenu\t-\nmenu\tCreate _Folder...\t1\nmenu\t-\nmenu\tCu_t\t0\n"
       "menu\t_Copy\t1\nmenu\t_Paste Into Folder\t0\nmenu\t_Delete\t0\nmenu\t-\nmenu\t_Rename...\t1\nmenu\t-\n"
       "menu\tP_roperties...\t1\n"},
      {"a folder of root's", home() + "/shut",
       "menu\t_Open\t1\nmenu\tOpen in New Window\t1\nmenu\t-\nmenu\tCreate _Folder...\t0\nmenu\t-\nmenu\tCu_t\t0\n"
       "menu\t_Copy\t1\nmenu\t_Paste Into Folder\t0\nmenu\t_Delete\t0\nmenu\t-\nmenu\t_Rename...\t0\nmenu\t-\n"
       "menu\tP_roperties...\t1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_command_unprivileged({probe_program(), "side-pane", "--menu", "tree", c.folder}, env);
    EXPECT_EQ(result.status, 0) << result.err;
    // Compares from the first menu record to the end of the output, so anything printed after the
    // menu would fail the test too.
    gsize menu = result.out.find("menu\t");
    ASSERT_NE(menu, std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(menu), c.menu);
  }
  g_chmod((home() + "/shut").c_str(), 0755);
}

// The window's parts as the preferences place them, and the toggles that
// the next window remembers.
class ProbeWindowPartsTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // A skip here returns from SetUp and keeps the test body from running.
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    g_mkdir_with_parents((home() + "/shown").c_str(), 0755);
  }
  void preferences(const std::string& lines) {
    // Replaces the whole file, so settings of an earlier case are gone and those not named fall
    // back to their defaults.
    write_file("home/.config/Dravik/dravikrc", "[Configuration]\n" + lines);
  }
  // The records of the parts, without the menu bar's and the paned's rows.
  std::string parts(const std::vector<std::string>& steps = {}) {
    // The steps go before the folder to open. Each call is a new process with a new window, so
    // whatever carries over from one to the next has gone through the stored file.
    std::vector<std::string> args = {probe_program(), "window-parts"};
    args.insert(args.end(), steps.begin(), steps.end());
    args.push_back(home() + "/shown");
    auto result = run_command(args, {"LANG=C", "LC_ALL=C"});
    EXPECT_EQ(result.status, 0) << result.err;
    std::string out;
    GStrv lines(g_strsplit(result.out.c_str(), "\n", -1));
    for (gchar** line = lines.get(); *line != nullptr; ++line)
      if (**line != '\0' && !g_str_has_prefix(*line, "row\t0\t") && !g_str_has_prefix(*line, "row\t4\t"))
        out += std::string(*line) + "\n";
    return out;
  }
  std::string stored(const std::string& key) {
    GStrv lines(g_strsplit(read_file(home() + "/.config/Dravik/dravikrc").c_str(), "\n", -1));
    // For "LastSidePane=void" it skips the 12 letters of the key and the "=", leaving "void". The
    // returned string is a copy made before the lines are freed. A key that is absent gives the
    // empty string.
    for (gchar** line = lines.get(); *line != nullptr; ++line)
      if (g_str_has_prefix(*line, (key + "=").c_str())) return *line + key.size() + 1;
    return "";
  }
};

TEST_F(ProbeWindowPartsTest, BarsAndPaneAsThePreferencesPlaceThem) {
  struct Case {
    const char* name;
    std::string preferences;
    std::string parts;
  };
  // The toolbar has room for one bar: the entry when both are on, otherwise the path buttons, and
  // the other bar goes above the view. Without a toolbar there is no row 1 and both go above the
  // view. The last case names no side pane and no status bar setting, so it also checks their
  // defaults.
  const Case cases[] = {
      {"both bars and the toolbar: the entry in it",
       "ShowToolbar=TRUE\nShowButtonsLocationBar=TRUE\nShowEntryLocationBar=TRUE\nLastSidePane=DravikShortcutsPane\n",
       "row\t1\tGtkToolbar\tDravikLocationEntry\nrow\t6\tDravikStatusbar\nabove-view\tDravikLocationButtons\n"
       "side-pane\tDravikShortcutsPane\nstatusbar\tshown\n"},
      {"the toolbar without bars",
       "ShowToolbar=TRUE\nShowButtonsLocationBar=FALSE\nShowEntryLocationBar=FALSE\nLastSidePane=DravikTreePane\n",
       "row\t1\tGtkToolbar\tempty\nrow\t6\tDravikStatusbar\nside-pane\tDravikTreePane\nstatusbar\tshown\n"},
      {"only the path bar: in the toolbar",
       "ShowToolbar=TRUE\nShowButtonsLocationBar=TRUE\nShowEntryLocationBar=FALSE\nLastSidePane=void\n"
       "LastStatusbarVisible=FALSE\n",
       "row\t1\tGtkToolbar\tDravikLocationButtons\nside-pane\tnone\nstatusbar\tnone\n"},
      {"no toolbar: both bars over the view",
       "ShowToolbar=FALSE\nShowButtonsLocationBar=TRUE\nShowEntryLocationBar=TRUE\n",
       "row\t6\tDravikStatusbar\nabove-view\tDravikLocationButtons\nabove-view\tDravikLocationEntry\n"
       "side-pane\tDravikShortcutsPane\nstatusbar\tshown\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    preferences(c.preferences);
    EXPECT_EQ(parts(), c.parts);
  }
}

TEST_F(ProbeWindowPartsTest, SidePaneAndStatusBarChoicesLastIntoTheNextWindow) {
  struct Step {
    const char* name;
    std::vector<std::string> steps;
    std::string pane;
    std::string statusbar;
    std::string stored_pane;
  };
  // Written once, before the loop: the steps are a chain in which each window starts from what the
  // previous one stored, so they cannot be reordered or run alone.
  preferences("LastSidePane=DravikTreePane\n");
  // Within one window a second F9 brings back the pane that the first one hid, here the tree. Once
  // "void" is stored and a new window starts, that memory is gone and F9 opens the shortcuts.
  const Step steps[] = {
      {"F9 twice brings the tree back", {"--f9", "--f9"}, "DravikTreePane", "shown", "DravikTreePane"},
      {"F9 hides the pane", {"--f9"}, "none", "shown", "void"},
      {"so the next window has none", {}, "none", "shown", "void"},
      {"and its F9 shows the shortcuts", {"--f9"}, "DravikShortcutsPane", "shown", "DravikShortcutsPane"},
      {"the tree chosen", {"--toggle", "view-side-pane-tree"}, "DravikTreePane", "shown", "DravikTreePane"},
      {"the status bar hidden", {"--toggle", "view-statusbar"}, "DravikTreePane", "none", "DravikTreePane"},
      {"stays hidden in the next window", {}, "DravikTreePane", "none", "DravikTreePane"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    std::string out = parts(step.steps);
    EXPECT_NE(out.find("side-pane\t" + step.pane + "\n"), std::string::npos) << out;
    EXPECT_NE(out.find("statusbar\t" + step.statusbar + "\n"), std::string::npos) << out;
    // Checked after each step, as the window may look right while the wrong choice is stored for
    // the next one.
    EXPECT_EQ(stored("LastSidePane"), step.stored_pane);
  }
  EXPECT_EQ(stored("LastStatusbarVisible"), "FALSE");
}

}  // namespace
}  // namespace kal::test
